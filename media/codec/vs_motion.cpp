/*
 * Finds the rectangles in which a frame differs from a reference picture. DetectMotion shrinks
 * both pictures in auto mode, marks changed pixels in a mask, joins them into labelled rectangles,
 * filters, enlarges and merges these, and brings them back to frame coordinates. Areas of the pass
 * before are then mixed in, so motion does not flicker off at once. AnalyzeFrame is the outer
 * step: it takes over changed settings, runs the detection and refreshes the reference afterwards.
 * The settings classes at the end keep the values and push them into the detector.
 */
#include "media/codec/vs_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/core/vs_graphics.h"

namespace {

constexpr std::uint32_t kFrameRed = 0xFFFF0000u;  // blue 0, green 0, red 255, alpha 255

std::uint8_t ByteOf(std::uint32_t Pixel, int I) { return static_cast<std::uint8_t>(Pixel >> (8 * I)); }

// Target's size becomes the given one, then the whole source is copied scaled into it.
void ScaleInto(TVsMCustomBitmap& Source, TVsMCustomBitmap& Target, int W, int H) {
  Target.SetSize(W, H);
  Target.CopyRect(Target.GetBounds(), Source, Source.GetBounds());
}

// The product is taken in 64 bits so that large sides cannot overflow. The comparison is strict: a
// 5 x 2 rectangle is not below 10.
bool AreaBelow(const TRect& R, long long Size) {
  return static_cast<long long>(R.Right - R.Left) * (R.Bottom - R.Top) < Size;
}

int RoundHalfEven(double V) { return static_cast<int>(std::nearbyint(V)); }

}  // namespace

TVsMotionDetector::TVsMotionDetector() = default;

TVsMotionDetector::~TVsMotionDetector() { Reset(); }

// Only marks the change; the scaled bitmaps are made or freed at the start of the next
// DetectMotion.
void TVsMotionDetector::SetProcessingMode(TVsChangedAreaProcessingMode Mode) {
  mode_ = Mode;
  reinit_ = true;
}

// Areas held from the last frame are forgotten, so they cannot show up in the first result of the
// new mode.
void TVsMotionDetector::SetTestMode(TVsBoundsTestMode Value) {
  testMode_ = Value;
  prevCount_ = 0;
  prevAreas_.clear();
}

// Does nothing before PrepareBuffers has run. The sizes go to -1, which no real picture has, so
// the next pass sets the buffers up again and scales its previous picture afresh.
void TVsMotionDetector::Reset() {
  if (!maskExists_) return;
  mask_.clear();
  mask_.shrink_to_fit();
  labelRects_.clear();
  areaRects_.clear();
  indexList_.clear();
  curAreas_.clear();
  maskExists_ = false;
  bufferWidth_ = bufferHeight_ = -1;
  lastWidth_ = lastHeight_ = -1;
}

// An index is looked up in two steps: the result entry names a slot, and the slot holds the
// rectangle. Anything out of range gives an empty rectangle, as does an entry that was merged into
// another.
TRect TVsMotionDetector::GetArea(int I) const {
  if (I < 0 || I >= resultCount_ || I >= static_cast<int>(indexList_.size())) return TRect{};
  const int k = indexList_[I];
  if (k < 0 || k >= static_cast<int>(areaRects_.size())) return TRect{};
  return areaRects_[k];
}

// Merged entries stay in the list as empty rectangles, so a caller that walks the result count has
// to ask this for each index.
bool TVsMotionDetector::IsAreaValid(int I) const {
  if (I < 0 || I >= resultCount_) return false;
  return !RectIsEmpty(GetArea(I));
}

// Halves the longer side until it is at most 320 and scales the other by the same ratio, rounded
// to nearest. For 1366 x 768 the long side goes 683, 341, 170 and the short one is 95.58, so 96. A
// very thin picture can end with a short side of 0.
void TVsMotionDetector::ComputeAnalysisSize(int W, int H, int& AW, int& AH) {
  const int m = std::max(W, H);
  int s = m;
  while (s > 320) s >>= 1;
  if (m <= 0) {
    AW = std::max(W, 0);
    AH = std::max(H, 0);
    return;
  }
  auto scaled = [&](int side) { return static_cast<int>((static_cast<long long>(side) * s * 2 + m) / (2LL * m)); };
  if (W == m) {
    AW = s;
    AH = scaled(H);
  } else {
    AH = s;
    AW = scaled(W);
  }
}

void TVsMotionDetector::PrepareScaledBuffers(int W, int H) {
  if (mode_ == vscapmAuto) {
    int aw = 0, ah = 0;
    ComputeAnalysisSize(W, H, aw, ah);
    if (!scaledCur_) scaledCur_ = std::make_unique<TVsMBitmap>(aw, ah);
    if (!scaledPrev_) scaledPrev_ = std::make_unique<TVsMBitmap>(aw, ah);
  } else {
    scaledCur_.reset();
    scaledPrev_.reset();
  }
}

// Does nothing while the analysis size stays the same. On a new size it also clears the last-size
// marks DetectMotion has just set, so the following pass scales its Previous once more instead of
// reusing the shrunk frame.
void TVsMotionDetector::PrepareBuffers(int AW, int AH) {
  if (AW == bufferWidth_ && AH == bufferHeight_) return;
  // Every array holds one entry per analysed pixel and one more, so that label numbers (which
  // start at 1) always have their slot; they only grow.
  const std::size_t n = static_cast<std::size_t>(std::max(AW, 0)) * std::max(AH, 0) + 1;
  if (mask_.size() < n) mask_.resize(n, 0);
  if (labelRects_.size() < n) labelRects_.resize(n);
  if (areaRects_.size() < n) areaRects_.resize(n);
  if (!maskExists_) indexList_.clear();
  maskExists_ = true;
  bufferWidth_ = AW;
  bufferHeight_ = AH;
  lastWidth_ = lastHeight_ = -1;
}

// Writes 0 for a changed pixel and -1 for an unchanged one, the values LabelChangedPixels starts
// from. When the sizes differ the mask is left as it is; a newly made one is all 0, so the whole
// picture then counts as changed.
void TVsMotionDetector::BuildChangeMask(const TVsMCustomBitmap& Cur, const TVsMCustomBitmap& Prev,
                                        TVsMCustomBitmap* Diff) {
  const int w = Cur.Width(), h = Cur.Height();
  if (w <= 0 || h <= 0 || Prev.Width() != w || Prev.Height() != h) return;
  if (Diff != nullptr) Diff->CopyFrom(Prev);
  // A threshold of 0 or more selects the mean of the three differences, a negative one the
  // per-byte thresholds. Differences of 10, 20 and 33 have the mean 21, which is a change at
  // threshold 20 but not at 21.
  const bool mean = PixelColorThreshold >= 0;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* c = Cur.ScanLine(y);
    const std::uint32_t* p = Prev.ScanLine(y);
    std::uint32_t* d = Diff != nullptr ? Diff->ScanLine(y) : nullptr;
    int* m = mask_.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const int db = std::abs(ByteOf(c[x], 0) - ByteOf(p[x], 0));
      const int dg = std::abs(ByteOf(c[x], 1) - ByteOf(p[x], 1));
      const int dr = std::abs(ByteOf(c[x], 2) - ByteOf(p[x], 2));
      const int avg = (db + dg + dr) / 3;
      // With per-byte thresholds byte 0 (blue) meets the R threshold and byte 2 (red) the B one.
      const bool changed = mean ? avg > PixelColorThreshold
                                : (db > PixelColorThresholdR || dg > PixelColorThresholdG || dr > PixelColorThresholdB);
      m[x] = changed ? 0 : -1;
      if (d != nullptr) {
        const std::uint32_t alpha = mean ? 0xFF000000u : (d[x] & 0xFF000000u);
        if (changed) {
          // Changed pixels become yellowish with the mean difference in the blue byte, unchanged
          // ones black. With per-byte thresholds the mean can round down to 0, so blue is raised
          // to at least 1.
          const std::uint32_t b = static_cast<std::uint32_t>(mean ? avg : std::max(avg, 1));
          d[x] = alpha | (204u << 16) | (204u << 8) | b;
        } else {
          d[x] = alpha;
        }
      }
    }
  }
  if (Diff != nullptr) Diff->MarkPixelsChanged();
}

// Works in two passes. The first gives a changed pixel the label of its left neighbour, else of
// the one above, else a new one, and grows that label's rectangle. The second unites overlapping
// rectangles, since one shape may have got several labels. In a U three pixels wide the right arm
// starts as label 2, the bottom row carries label 1 across, and the rectangle of label 1 then
// swallows that of label 2.
int TVsMotionDetector::LabelChangedPixels(int AW, int AH) {
  int labels = 0;
  int* m = mask_.data();
  auto start = [&](int& entry, int x, int y) {
    ++labels;
    entry = labels;
    labelRects_[labels] = TRect{x, y, x + 1, y + 1};
  };
  auto take = [&](int& entry, int label, int x, int y) {
    entry = label;
    TRect& r = labelRects_[label];
    r = TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
  };
  for (int y = 0; y < AH; ++y) {
    int* row = m + static_cast<std::size_t>(y) * AW;
    const int* up = y > 0 ? row - AW : nullptr;
    for (int x = 0; x < AW; ++x) {
      if (row[x] != 0) continue;
      if (x > 0 && row[x - 1] >= 1) take(row[x], row[x - 1], x, y);
      else if (up != nullptr && up[x] >= 1) take(row[x], up[x], x, y);
      else start(row[x], x, y);
    }
  }
  int k = 0;
  for (int i = 1; i <= labels; ++i) {
    if (RectIsEmpty(labelRects_[i])) continue;
    TRect r = labelRects_[i];
    // Looks only a limited number of labels ahead, which keeps a noisy picture from comparing
    // every pair: at width 240, label 1 meets labels 2 to 122.
    const int last = std::min(i + 1 + AW / 2, labels);
    for (int e = i + 1; e <= last; ++e) {
      TRect& other = labelRects_[e];
      if (RectIsEmpty(other)) continue;
      if (RectsOverlap(r, other)) {
        r = TRect{std::min(r.Left, other.Left), std::min(r.Top, other.Top), std::max(r.Right, other.Right),
                  std::max(r.Bottom, other.Bottom)};
        // Emptied so that its own turn in the outer loop skips it.
        other = TRect{};
      }
    }
    // Results are packed from slot 0 while labels start at 1, so k stays below i and no unread
    // label is overwritten.
    labelRects_[k++] = r;
  }
  labelCount_ = k;
  return k;
}

// Starts over after each merge, because the grown rectangle may now touch one that was passed
// before. It ends because each merge empties one entry. Entries are not removed, so the count N
// stays valid and callers skip the empty ones.
void TVsMotionDetector::MergeNearAreas(int N) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (int a = 0; a < N && !merged; ++a) {
      for (int b = a + 1; b < N; ++b) {
        TRect& ra = EntryArea(a);
        TRect& rb = EntryArea(b);
        if (RectIsEmpty(ra) || RectIsEmpty(rb)) continue;
        TRect overlap;
        if (!RectsTouch(overlap, ra, rb)) continue;
        ra = TRect{std::min(ra.Left, rb.Left), std::min(ra.Top, rb.Top), std::max(ra.Right, rb.Right),
                   std::max(ra.Bottom, rb.Bottom)};
        const int k = indexList_[b];
        // Areas held from the last frame can have slots beyond the label array, hence the check.
        if (k < static_cast<int>(labelRects_.size())) labelRects_[k] = TRect{};
        rb = TRect{};
        merged = true;
        break;
      }
    }
  }
}

int TVsMotionDetector::FindAreas(TVsMCustomBitmap* Target, int EnlargeSide, int AW, int AH) {
  const int k = LabelChangedPixels(AW, AH);
  if (static_cast<int>(indexList_.size()) < k + 1) indexList_.resize(k + 1);
  int n = 0;
  for (int i = 0; i < k; ++i) {
    TRect& r = labelRects_[i];
    // The size test comes before enlarging, so a speck cannot pass by being grown. The area counts
    // analysed pixels: with 1920 x 1080 shrunk to 240 x 135, one of them stands for 64 frame
    // pixels.
    if (AreaBelow(r, MinChangeAreaSize)) {
      r = TRect{};
      continue;
    }
    indexList_[n++] = i;
    // Too many areas are replaced by a single one covering the whole analysed picture, and the
    // remaining labels are not looked at.
    if (n > MaxChangeAreaCount) {
      labelRects_[0] = areaRects_[0] = TRect{0, 0, AW, AH};
      indexList_[0] = 0;
      n = 1;
      break;
    }
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Small or narrow areas grow around their centre to at least EnlargeSide each way. With 15,
    // the rectangle 100,50 to 110,54 becomes 97,44 to 112,59. The union with the old rectangle
    // keeps the found pixels inside after the clamping at the border.
    if (AreaBelow(r, static_cast<long long>(EnlargeSide) * EnlargeSide) || w < EnlargeSide || h < EnlargeSide) {
      const int nw = std::max(w, EnlargeSide), nh = std::max(h, EnlargeSide);
      TRect g = MakeBounds((r.Left + r.Right - nw) / 2, (r.Top + r.Bottom - nh) / 2, nw, nh);
      ClampRect(g, AW, AH);
      r = TRect{std::min(r.Left, g.Left), std::min(r.Top, g.Top), std::max(r.Right, g.Right),
                std::max(r.Bottom, g.Bottom)};
    }
    areaRects_[i] = r;
  }
  MergeNearAreas(n);
  if (Target != nullptr) {
    const int tw = Target->Width(), th = Target->Height();
    auto put = [&](int x, int y) {
      if (x >= 0 && x < tw && y >= 0 && y < th) Target->ScanLine(y)[x] = kFrameRed;
    };
    for (int e = 0; e < n; ++e) {
      const TRect r = EntryArea(e);
      if (RectIsEmpty(r)) continue;
      // Right and bottom are exclusive, so the last column and row of the outline lie one pixel
      // before them.
      for (int x = r.Left; x < r.Right; ++x) {
        put(x, r.Top);
        put(x, r.Bottom - 1);
      }
      for (int y = r.Top; y < r.Bottom; ++y) {
        put(r.Left, y);
        put(r.Right - 1, y);
      }
    }
    Target->MarkPixelsChanged();
  }
  return n;
}

// Adds the areas of the frame before to the N found now and returns the new count. An area is held
// for one frame only: if frame 1 finds it and frames 2 and 3 find nothing, frame 2 still reports
// it and frame 3 does not.
int TVsMotionDetector::HoldPreviousAreas(int N) {
  // Taken before the old areas are mixed in; otherwise a held area would be remembered again and
  // never go away.
  curAreas_.clear();
  for (int i = 0; i < N; ++i)
    if (!RectIsEmpty(EntryArea(i))) curAreas_.push_back(EntryArea(i));
  // Room for the case that no old area meets a new one and each needs an entry.
  const std::size_t needed = static_cast<std::size_t>(N) + prevAreas_.size() + 1;
  if (indexList_.size() < needed) indexList_.resize(needed);
  for (const TRect& p : prevAreas_) {
    if (RectIsEmpty(p)) continue;
    bool joined = false;
    // The first entry that meets the old area takes it in; if this makes it reach others, the
    // merge below unites them.
    for (int i = 0; i < N && !joined; ++i) {
      TRect& a = EntryArea(i);
      TRect overlap;
      if (RectIsEmpty(a) || !IntersectRects(overlap, a, p)) continue;
      a = TRect{std::min(a.Left, p.Left), std::min(a.Top, p.Top), std::max(a.Right, p.Right),
                std::max(a.Bottom, p.Bottom)};
      joined = true;
    }
    if (joined) continue;
    // A held area gets an area slot of its own behind the ones this frame's labels use.
    areaRects_.push_back(p);
    indexList_[N++] = static_cast<int>(areaRects_.size()) - 1;
  }
  MergeNearAreas(N);
  prevAreas_ = curAreas_;
  prevCount_ = static_cast<int>(prevAreas_.size());
  return N;
}

int TVsMotionDetector::DetectMotion(TVsMCustomBitmap& Frame, TVsMCustomBitmap& Previous,
                                    std::unique_ptr<TVsMBitmap>& DiffImage) {
  DiffImage.reset();
  const int w = Frame.Width(), h = Frame.Height();
  if (reinit_) {
    reinit_ = false;
    PrepareScaledBuffers(w, h);
  }
  // Held slots from the last frame go; the arrays keep one slot per analysed pixel.
  if (bufferWidth_ >= 0) {
    const std::size_t n = static_cast<std::size_t>(bufferWidth_) * bufferHeight_ + 1;
    if (areaRects_.size() > n) areaRects_.resize(n);
  }
  // The integer division comes first: a minimum of 10 gives 25, while 7 gives 3 * 5 = 15.
  const int enlarge = std::max((MinChangeAreaSize / 2) * 5, 15);
  TVsMCustomBitmap* cur = &Frame;
  TVsMCustomBitmap* prev = &Previous;
  int aw = w, ah = h;
  double xs = 1, ys = 1;
  if (mode_ == vscapmAuto) {
    ComputeAnalysisSize(w, h, aw, ah);
    // A side that was scaled down to 0 gives the factor 0 instead of a division by zero.
    xs = aw != 0 ? static_cast<double>(w) / aw : 0;
    ys = aw != 0 && ah != 0 ? static_cast<double>(h) / ah : 0;
    if (!scaledCur_) scaledCur_ = std::make_unique<TVsMBitmap>();
    if (!scaledPrev_) scaledPrev_ = std::make_unique<TVsMBitmap>();
    // At an unchanged size the last pass's shrunk frame becomes the comparison picture and
    // Previous is not read. This has to happen before the new frame overwrites that bitmap.
    if (aw == lastWidth_ && ah == lastHeight_) scaledPrev_->CopyFrom(*scaledCur_);
    else ScaleInto(Previous, *scaledPrev_, aw, ah);
    ScaleInto(Frame, *scaledCur_, aw, ah);
    lastWidth_ = aw;
    lastHeight_ = ah;
    cur = scaledCur_.get();
    prev = scaledPrev_.get();
  } else {
    lastWidth_ = lastHeight_ = -1;
  }
  PrepareBuffers(aw, ah);

  if (testMode_ == vsstmChangedFragments) {
    auto diff = std::make_unique<TVsMBitmap>();
    BuildChangeMask(*cur, *prev, diff.get());
    resultCount_ = FindAreas(diff.get(), enlarge, aw, ah);
    // The difference picture has the analysis size here and is stretched back to the frame's.
    if (mode_ == vscapmAuto) {
      auto full = std::make_unique<TVsMBitmap>(w, h);
      full->CopyRect(full->GetBounds(), *diff, diff->GetBounds());
      diff = std::move(full);
    }
    DiffImage = std::move(diff);
    // In this mode the result is the picture, reported as one item whatever number of areas was
    // outlined; no areas are held for the next frame.
    resultCount_ = 1;
    return 1;
  }

  BuildChangeMask(*cur, *prev, nullptr);
  int n = FindAreas(nullptr, enlarge, aw, ah);
  if (mode_ == vscapmAuto) {
    // Areas come back to frame coordinates; right and bottom stay exclusive, so an area at the
    // far edge of the analysis still covers the frame's last column and row.
    for (int i = 0; i < n; ++i) {
      TRect& r = EntryArea(i);
      if (RectIsEmpty(r)) continue;
      r.Left = std::clamp(RoundHalfEven(r.Left * xs), 0, std::max(w - 1, 0));
      r.Right = std::clamp(RoundHalfEven(r.Right * xs), 0, w);
      r.Top = std::clamp(RoundHalfEven(r.Top * ys), 0, std::max(h - 1, 0));
      r.Bottom = std::clamp(RoundHalfEven(r.Bottom * ys), 0, h);
    }
  }
  resultCount_ = n;
  n = HoldPreviousAreas(n);
  resultCount_ = n;
  return n;
}

// Settings.

void TCustomVsMotionDetectorProperties::SetSearchRegion(bool Value) {
  searchRegion_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetMinChangeAreaSize(int Value) {
  minChangeAreaSize_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetMaxChangeAreaCount(int Value) {
  maxChangeAreaCount_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetChangedAreaProcessingMode(TVsChangedAreaProcessingMode Value) {
  // Setting the same mode again must not raise the changed flag, which AnalyzeFrame passes on as
  // the request to set the buffers up anew.
  if (Value == processingMode_) return;
  changed_ = true;
  processingMode_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetPixelColorThreshold(int Value) {
  threshold_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetPixelColorThresholdR(int Value) {
  thresholdR_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetPixelColorThresholdG(int Value) {
  thresholdG_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetPixelColorThresholdB(int Value) {
  thresholdB_ = Value;
  SettingsChanged();
}
void TCustomVsMotionDetectorProperties::SetTestMode(TVsBoundsTestMode Value) {
  testMode_ = Value;
  SettingsChanged();
}

// A null source or one of another class is left to the base class.
void TCustomVsMotionDetectorProperties::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TCustomVsMotionDetectorProperties*>(Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  searchRegion_ = other->searchRegion_;
  minChangeAreaSize_ = other->minChangeAreaSize_;
  maxChangeAreaCount_ = other->maxChangeAreaCount_;
  processingMode_ = other->processingMode_;
  threshold_ = other->threshold_;
  thresholdR_ = other->thresholdR_;
  thresholdG_ = other->thresholdG_;
  thresholdB_ = other->thresholdB_;
  testMode_ = other->testMode_;
  changed_ = true;
}

// Setting the test mode also drops the areas held from the last frame, so a change of any one
// setting that comes through here does too.
void TCustomVsMotionDetectorProperties::ApplyTo(TVsMotionDetector* Detector) const {
  if (Detector == nullptr) return;
  Detector->SetProcessingMode(processingMode_);
  Detector->SetTestMode(testMode_);
  Detector->PixelColorThreshold = threshold_;
  Detector->PixelColorThresholdR = thresholdR_;
  Detector->PixelColorThresholdG = thresholdG_;
  Detector->PixelColorThresholdB = thresholdB_;
  Detector->MaxChangeAreaCount = maxChangeAreaCount_;
  Detector->MinChangeAreaSize = minChangeAreaSize_;
}

// The detector is made at the first request with the current values. It keeps a pointer back to
// these settings, from which AnalyzeFrame reads the changed flag.
TVsMotionDetector* TVsGlobalMotionDetectorProperties::GetDetector() {
  if (!detector_) {
    detector_ = std::make_unique<TVsMotionDetector>();
    ApplyTo(detector_.get());
    detector_->SetSettings(this);
  }
  return detector_.get();
}

// Before the detector exists this passes null, which ApplyTo ignores; GetDetector applies the
// values later.
void TVsGlobalMotionDetectorProperties::SettingsChanged() { ApplyTo(detector_.get()); }

int TVsMotionDetector::AnalyzeFrame(TVsMCustomBitmap& Frame) {
  if (settings_ != nullptr) {
    // The flag is handed over and cleared, so one change of the settings counts for one frame.
    SetReinitialiseFlag(settings_->Changed());
    settings_->SetChanged(false);
  }
  std::unique_ptr<TVsMBitmap> diff;
  const int n = DetectMotion(Frame, ReferenceFrame, diff);
  if (testMode_ == vsstmChangedFragments) {
    ReferenceFrame.CopyFrom(Frame);
  } else {
    // Only reported areas are refreshed; elsewhere the reference keeps its older pixels. Without
    // auto mode a slow drift therefore adds up: 5 levels per frame pass a threshold of 20 at the
    // fifth frame, with 25.
    for (int i = 0; i < n; ++i) {
      if (!IsAreaValid(i)) continue;
      const TRect r = GetArea(i);
      ReferenceFrame.CopyRect(r, Frame, r);
    }
  }
  // A reference that is still empty, or of another size, takes the whole frame: area copies
  // only write where the reference has pixels.
  if (ReferenceFrame.Width() != Frame.Width() || ReferenceFrame.Height() != Frame.Height())
    ReferenceFrame.CopyFrom(Frame);
  return n;
}
