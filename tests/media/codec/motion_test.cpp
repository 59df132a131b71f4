/*
 * Feeds the motion detector with plain grey frames, paints rectangles into them and compares the
 * changed areas it reports, written out as text. Most tests hand DetectMotion the frame and the
 * previous one themselves, while the last one goes through AnalyzeFrame, which compares with the
 * detector's own ReferenceFrame and then updates it. A detector also holds the areas of the last
 * frame for one more, so the order of calls on one detector decides the result, and table cases
 * each use a new one.
 */
#include "media/codec/vs_motion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each colour channel is 80, so white differs by 175 and there is room to add small steps without
// a carry into the next channel.
constexpr std::uint32_t kGrey = 0xFF505050u;

TVsMBitmap Solid(int w, int h, std::uint32_t pixel = kGrey) {
  TVsMBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = pixel;
  return b;
}

// Right and Bottom are exclusive and nothing is clipped, so the rectangle must lie inside the
// bitmap.
void Paint(TVsMBitmap& b, const TRect& r, std::uint32_t pixel = 0xFFFFFFFFu) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) b.ScanLine(y)[x] = pixel;
}

// The detector's count may include dropped areas, so n is only the range of indices to look at and
// IsAreaValid decides what is kept.
std::vector<TRect> ValidAreas(const TVsMotionDetector& d, int n) {
  std::vector<TRect> out;
  for (int i = 0; i < n; ++i)
    if (d.IsAreaValid(i)) out.push_back(d.GetArea(i));
  return out;
}

// Keeps the detector's order, so an expected string pins the order of the areas too. No areas give
// an empty string.
std::string Text(const std::vector<TRect>& areas) {
  std::string s;
  for (const TRect& r : areas)
    s += "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
  return s;
}

struct Case {
  const char* name;
  int w, h;
  // Painted in this order into the new frame only; the previous frame stays plain grey.
  std::vector<std::pair<TRect, std::uint32_t>> changes;
  int threshold;  // PixelColorThreshold; -1 uses R 255, G 255, B 8
  std::string expected;
};

// Blobs of 2 x 5 pixels (area 10), 30 pixels apart, so that their grown areas stay apart.
std::vector<std::pair<TRect, std::uint32_t>> Blobs(int count) {
  std::vector<std::pair<TRect, std::uint32_t>> out;
  for (int i = 0; i < count; ++i) {
    // Seven blobs to a row. Number 30, the 31st, lands at x = 15 + 2 * 30 = 75, y = 15 + 4 * 30 =
    // 135, still inside the 220 x 160 frame.
    const int x = 15 + (i % 7) * 30, y = 15 + (i / 7) * 30;
    out.push_back({TRect{x, y, x + 2, y + 5}, 0xFFFFFFFFu});
  }
  return out;
}

std::string GridText(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    // Must stay the same grid as in Blobs, or the expected text no longer belongs to the painted
    // picture.
    const int x = 15 + (i % 7) * 30, y = 15 + (i / 7) * 30;
    // 2 x 5 grown to 25 x 25 about its centre: left (2x + 2 - 25) / 2, top (2y + 5 - 25) / 2.
    const int l = (2 * x + 2 - 25) / 2, t = (2 * y + 5 - 25) / 2;
    // The first blob, at (15,15), gives left 7 / 2 = 3 and top 10 / 2 = 5, so "(3,5,28,30)". The
    // next one starts at 33, which leaves a gap of 5 pixels.
    s += "(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(l + 25) + "," +
         std::to_string(t + 25) + ")";
  }
  return s;
}

TEST(MotionDetector, ChangedAreasOnFullSizeFrames) {
  const std::uint32_t plus8 = kGrey + 0x080808u, plus9 = kGrey + 0x090909u;
  // The small blobs mark the limits: 3 x 3 has area 9 and is dropped, 2 x 5 has area 10 and stays.
  // A blob of 4 x 3 at (0,0) would grow to left -10, top -11, right 15, bottom 14, and clamping
  // makes that (0,0,15,14). In the gap cases, columns 40, or 40 and 41, are left unchanged between
  // the two squares.
  const std::vector<Case> cases = {
      {"identical", 100, 80, {}, 8, ""},
      {"single pixel dropped", 100, 80, {{TRect{50, 40, 51, 41}, 0xFFFFFFFFu}}, 8, ""},
      {"4x3 grown about its centre", 100, 80, {{TRect{40, 30, 44, 33}, 0xFFFFFFFFu}}, 8, "(29,19,54,44)"},
      {"4x3 grown, clamped at the corner", 100, 80, {{TRect{0, 0, 4, 3}, 0xFFFFFFFFu}}, 8, "(0,0,15,14)"},
      {"mean equal to the threshold", 100, 80, {{TRect{30, 30, 60, 60}, plus8}}, 8, ""},
      {"mean one above the threshold", 100, 80, {{TRect{30, 30, 60, 60}, plus9}}, 8, "(30,30,60,60)"},
      {"per byte: red above 8 counts", 100, 80, {{TRect{30, 30, 60, 60}, kGrey + 0x090000u}}, -1, "(30,30,60,60)"},
      {"per byte: blue and green do not", 100, 80, {{TRect{30, 30, 60, 60}, kGrey + 0x00AFAFu}}, -1, ""},
      {"3x3 blob dropped", 100, 80, {{TRect{50, 40, 53, 43}, 0xFFFFFFFFu}}, 8, ""},
      {"2x5 blob stays", 100, 80, {{TRect{50, 40, 52, 45}, 0xFFFFFFFFu}}, 8, "(38,30,63,55)"},
      {"one-pixel gap merges",
       100,
       80,
       {{TRect{10, 10, 40, 40}, 0xFFFFFFFFu}, {TRect{41, 10, 71, 40}, 0xFFFFFFFFu}},
       8,
       "(10,10,71,40)"},
      {"two-pixel gap keeps two",
       100,
       80,
       {{TRect{10, 10, 40, 40}, 0xFFFFFFFFu}, {TRect{42, 10, 72, 40}, 0xFFFFFFFFu}},
       8,
       "(10,10,40,40)(42,10,72,40)"},
      {"U shape is one area",
       100,
       80,
       {{TRect{10, 10, 16, 50}, 0xFFFFFFFFu},
        {TRect{40, 10, 46, 50}, 0xFFFFFFFFu},
        {TRect{10, 44, 46, 50}, 0xFFFFFFFFu}},
       8,
       "(10,10,46,50)"},
      {"30 blobs stay 30", 220, 160, Blobs(30), 8, GridText(30)},
      {"31 blobs become the whole picture", 220, 160, Blobs(31), 8, "(0,0,220,160)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new detector for each case, as areas held from the case before would show up in this one.
    TVsMotionDetector d;
    d.SetProcessingMode(vscapmOriginalSize);
    d.PixelColorThreshold = c.threshold;
    // A negative threshold switches from the mean to one limit per byte. With these limits a rise
    // of 9 in bits 16 to 23, the red byte, counts, and rises of 175 in the two lower bytes do not,
    // so the B limit is the one that meets red.
    if (c.threshold < 0) {
      d.PixelColorThresholdR = 255;
      d.PixelColorThresholdG = 255;
      d.PixelColorThresholdB = 8;
    }
    TVsMBitmap previous = Solid(c.w, c.h), frame = Solid(c.w, c.h);
    for (const auto& [r, pixel] : c.changes) Paint(frame, r, pixel);
    std::unique_ptr<TVsMBitmap> diff;
    const int n = d.DetectMotion(frame, previous, diff);
    EXPECT_EQ(Text(ValidAreas(d, n)), c.expected);
    // Without a test mode no difference picture is made.
    EXPECT_EQ(diff, nullptr);
  }
}

TEST(MotionDetector, AnalysisSizeOfLargeFrames) {
  const struct {
    // In these rows both sides are halved together until the width is at most 320: 800 x 600 goes
    // over 400 x 300 to 200 x 150, and 320 x 240 stays.
    int w, h, aw, ah;
  } sizes[] = {{640, 480, 320, 240}, {1920, 1080, 240, 135}, {800, 600, 200, 150},
               {320, 240, 320, 240}, {640, 320, 320, 160},   {100, 50, 100, 50}};
  for (const auto& s : sizes) {
    int aw = 0, ah = 0;
    TVsMotionDetector::ComputeAnalysisSize(s.w, s.h, aw, ah);
    EXPECT_EQ(aw, s.aw) << s.w << "x" << s.h;
    EXPECT_EQ(ah, s.ah) << s.w << "x" << s.h;
  }
}

TEST(MotionDetector, AreasOfHalfSizeAnalysisComeBackInFrameCoordinates) {
  TVsMotionDetector d;  // auto mode
  TVsMBitmap previous = Solid(640, 480), frame = Solid(640, 480);
  // Analysed at half size this square is (10,10,40,40); the reported area is scaled back by two.
  Paint(frame, TRect{20, 20, 80, 80});
  // A change that reaches the frame's far corner stays covered to its last column and row.
  Paint(frame, TRect{560, 400, 640, 480});
  std::unique_ptr<TVsMBitmap> diff;
  const int n = d.DetectMotion(frame, previous, diff);
  EXPECT_EQ(Text(ValidAreas(d, n)), "(20,20,80,80)(560,400,640,480)");
}

TEST(MotionDetector, AreasAreHeldForOneFrame) {
  TVsMotionDetector d;
  d.SetProcessingMode(vscapmOriginalSize);
  TVsMBitmap base = Solid(200, 100);
  TVsMBitmap first = Solid(200, 100);
  Paint(first, TRect{10, 10, 40, 40});
  // Starts as a copy of the first frame, so the two differ only in the rectangle painted next.
  TVsMBitmap second = first;
  Paint(second, TRect{120, 50, 160, 90});
  std::unique_ptr<TVsMBitmap> diff;
  EXPECT_EQ(Text(ValidAreas(d, d.DetectMotion(first, base, diff))), "(10,10,40,40)");
  // The second frame changes elsewhere: its own area and the held one.
  EXPECT_EQ(Text(ValidAreas(d, d.DetectMotion(second, first, diff))), "(120,50,160,90)(10,10,40,40)");
  // Nothing changes: only the area of the second frame is held; the first is gone.
  EXPECT_EQ(Text(ValidAreas(d, d.DetectMotion(second, second, diff))), "(120,50,160,90)");
  // Held areas are not held again, so a second still frame reports nothing.
  EXPECT_EQ(Text(ValidAreas(d, d.DetectMotion(second, second, diff))), "");
}

TEST(MotionDetector, FreshFullSizeDetectorWithEmptyReferenceReportsTheWholeFrame) {
  TVsMotionDetector d;
  d.SetProcessingMode(vscapmOriginalSize);
  TVsMBitmap frame = Solid(60, 40);
  std::unique_ptr<TVsMBitmap> diff;
  EXPECT_EQ(Text(ValidAreas(d, d.DetectMotion(frame, d.ReferenceFrame, diff))), "(0,0,60,40)");
}

TEST(MotionDetector, TestModeDrawsTheChangesAndTheirFramesAtFrameSize) {
  TVsMotionDetector d;  // auto: analysed at 320 x 240, drawn back at 640 x 480
  d.SetTestMode(vsstmChangedFragments);
  TVsMBitmap previous = Solid(640, 480), frame = Solid(640, 480);
  Paint(frame, TRect{100, 100, 200, 200});
  std::unique_ptr<TVsMBitmap> diff;
  // The return value is the number of areas; the test mode also fills diff, which stays null in
  // the other tests.
  ASSERT_EQ(d.DetectMotion(frame, previous, diff), 1);
  ASSERT_NE(diff, nullptr);
  ASSERT_EQ(diff->Width(), 640);
  ASSERT_EQ(diff->Height(), 480);
  EXPECT_EQ(diff->Pixel(100, 150), 0xFFFF0000u);  // red frame on the left edge
  const std::uint32_t inside = diff->Pixel(150, 150);
  // The shift and mask keep green in the low byte and red in the high byte, and leave blue out.
  EXPECT_EQ((inside >> 8) & 0xFFFF, 0xCCCCu);  // changed: green and red 204
  EXPECT_EQ(diff->Pixel(400, 300), 0xFF000000u);  // unchanged: black, opaque
  // Areas stay in analysis coordinates.
  EXPECT_EQ(Text(ValidAreas(d, 1)), "(50,50,100,100)");
}

TEST(MotionDetector, SettingsReachTheHeldDetector) {
  TVsGlobalMotionDetectorProperties settings;
  settings.SetPixelColorThreshold(-1);
  settings.SetMinChangeAreaSize(4);
  // The pointer is fetched once and read again after later setters, which shows that they reach
  // this same detector.
  TVsMotionDetector* d = settings.GetDetector();
  EXPECT_EQ(d->PixelColorThreshold, -1);
  EXPECT_EQ(d->MinChangeAreaSize, 4);
  settings.SetMaxChangeAreaCount(3);
  EXPECT_EQ(d->MaxChangeAreaCount, 3);
  // Cleared first, so that the next check sees only what setting an equal value does.
  settings.SetChanged(false);
  settings.SetChangedAreaProcessingMode(vscapmAuto);  // equal value: nothing
  EXPECT_FALSE(settings.Changed());
  settings.SetChangedAreaProcessingMode(vscapmOriginalSize);
  EXPECT_TRUE(settings.Changed());
  EXPECT_EQ(d->ProcessingMode(), vscapmOriginalSize);

  TCustomVsMotionDetectorProperties copy;
  copy.Assign(&settings);
  EXPECT_EQ(copy.PixelColorThreshold(), -1);
  EXPECT_EQ(copy.MaxChangeAreaCount(), 3);
  EXPECT_EQ(copy.ChangedAreaProcessingMode(), vscapmOriginalSize);
}

TEST(MotionDetector, DrawStageStepTakesChangesIntoTheReference) {
  TVsGlobalMotionDetectorProperties settings;
  settings.SetChangedAreaProcessingMode(vscapmOriginalSize);
  TVsMBitmap frame = Solid(120, 80);
  int calls = 0;
  std::string seen;
  // As the draw stage does it: the analysis, then OnGetRegions with the detector.
  TVsGetRegionsEvent handler = [&](TObject*, TVsMCustomBitmap& img, TVsMotionAnalysis& analysis) {
    ++calls;
    EXPECT_EQ(&img, &frame);
    auto& det = dynamic_cast<TVsMotionDetector&>(analysis);
    seen = Text(ValidAreas(det, det.AreaCount()));
  };
  TVsMotionAnalysis* motion = settings.GetDetector();
  // The analysis must run before the handler, as the handler reads the areas the detector holds
  // for this frame.
  auto step = [&] {
    motion->AnalyzeFrame(frame);
    handler(nullptr, frame, *motion);
  };
  step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "(0,0,120,80)");  // the empty reference differs everywhere
  ASSERT_EQ(settings.GetDetector()->ReferenceFrame.Width(), 120);

  Paint(frame, TRect{30, 20, 70, 60}, 0xFF0000FFu);
  step();
  EXPECT_EQ(seen, "(0,0,120,80)");  // the new area united with the held whole frame
  // The reference has taken over the blue square, so the next step finds no difference and reports
  // only the held area.
  EXPECT_EQ(settings.GetDetector()->ReferenceFrame.Pixel(50, 40), 0xFF0000FFu);
  step();
  EXPECT_EQ(seen, "(30,20,70,60)");  // held once more
  step();
  EXPECT_EQ(seen, "");  // still scene
}

}  // namespace
