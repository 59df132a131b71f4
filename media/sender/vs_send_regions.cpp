// Region frames of the stream sender: the changed areas of a frame, or a key frame that starts a
// new epoch, coded against the sender's copy of what the receiver shows.
#include <algorithm>

#include "media/sender/vs_stream_sender.h"
#include "platform/base/streams.h"

namespace {

// Every pixel but those of the last row and column becomes the mean of its 3 x 3 neighbourhood
// (columns clamped at the edges, the row above already smoothed, the row below at most the
// second-last one), per colour byte.
void SmoothNeighbourhood(TVsMCustomBitmap& Frame) {
  const int w = Frame.Width(), h = Frame.Height();
  if (w < 2 || h < 2) return;
  for (int y = 0; y < h - 1; ++y) {
    const std::uint32_t* up = Frame.ScanLine(std::max(y - 1, 0));
    std::uint32_t* row = Frame.ScanLine(y);
    const std::uint32_t* down = Frame.ScanLine(std::min(y + 1, h - 2));
    std::uint32_t previousOriginal = row[0];
    for (int x = 0; x < w - 1; ++x) {
      const std::uint32_t original = row[x];
      std::uint32_t out = original & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int s = 8 * c;
        int sum = 0;
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = std::clamp(x + dx, 0, w - 1);
          const std::uint32_t mid = dx < 0 ? previousOriginal : (dx == 0 ? original : row[xx]);
          sum += static_cast<int>((up[xx] >> s) & 255) + static_cast<int>((mid >> s) & 255) +
                 static_cast<int>((down[xx] >> s) & 255);
        }
        out |= static_cast<std::uint32_t>(sum / 9) << s;
      }
      previousOriginal = original;
      row[x] = out;
    }
  }
  Frame.MarkPixelsChanged();
}

}  // namespace

bool TVsStreamSender::WriteRegionRecord(TVsImageInfo& Info, TVsMCustomBitmap& Frame, const TRect& R,
                                        TMemoryStream& Out, int SourceIndex, bool Difference) {
  TVsMBitmap region;
  if (Difference) {
    MakeDifferencePicture(Frame, Info.Reconstruction, R, region);
  } else {
    region.SetSize(R.Right - R.Left, R.Bottom - R.Top);
    region.CopyRect(region.GetBounds(), Frame, R);
  }
  static const int encodings[] = {1, 2, 3, 4};
  int encoding = sendMode_ == 9 ? ChooseAutomatic(Info, region) : encodings[std::clamp((sendMode_ - 1) / 2, 0, 3)];
  const std::int64_t lengthAt = WriteRegionRecordHeader(Out, R, encoding, Difference);
  const std::int64_t start = Out.Position();
  EncodePicture(Info, region, encoding, SourceIndex, Out);
  PatchLength(Out, lengthAt, static_cast<std::uint32_t>(Out.Position() - start));
  return true;
}

void TVsStreamSender::SendRegions(TVsImageInfo& Info, TVsMCustomBitmap& Frame, int SourceIndex) {
  const int w = Frame.Width(), h = Frame.Height();
  if (w <= 0 || h <= 0) return;
  if (Info.LastSize.Width() != w || Info.LastSize.Height() != h) {
    for (TVsMBitmap* p : {&Info.LastSize, &Info.Previous, &Info.Reconstruction}) {
      p->SetSize(w, h);
      p->FillWhite();
    }
  }
  const std::uint64_t now = Now();
  const std::uint32_t time = TimeField(now);
  const std::uint32_t interval = IntervalField(now);
  const std::uint8_t sequence = Info.Sequence;
  const std::uint8_t next = static_cast<std::uint8_t>((sequence + 1) % 254);
  if (w != Info.LastFrameWidth || h != Info.LastFrameHeight) Info.ForcedKey = true;
  Info.LastFrameWidth = w;
  Info.LastFrameHeight = h;
  if (smoothing_) SmoothNeighbourhood(Frame);

  // The detectors' test mode follows the sender's.
  const TVsBoundsTestMode wanted = testMode_ ? vsstmChangedFragments : vsstmNone;
  if (Info.Detector.TestMode() != wanted) Info.Detector.SetTestMode(wanted);

  const bool keyNeeded = !testMode_ && Info.NeedKeyFrame(keyFrameLimit_, keyFrameLimit16_, now);
  int regions = 0;
  std::unique_ptr<TVsMBitmap> diff;
  TMemoryStream& stream = *Info.RegionStream;
  stream.Clear();
  if (keyNeeded) {
    Info.ClearCounters();
  } else {
    WriteRegionFrameStart(stream, w, h, time, interval, sequence);
    const int n = Info.Detector.DetectMotion(Frame, Info.Previous, diff);
    if (diff) {
      WriteRegionRecord(Info, *diff, diff->GetBounds(), stream, SourceIndex, false);
      Info.Previous.CopyFrom(Frame);
      regions = 1;
    } else {
      const bool difference = Info.Counter16 != 0;
      for (int i = 0; i < n; ++i) {
        if (!Info.Detector.IsAreaValid(i)) continue;
        const TRect r = Info.Detector.GetArea(i);
        if (r.Right - r.Left >= 2 && r.Bottom - r.Top >= 2)
          WriteRegionRecord(Info, Frame, r, stream, SourceIndex, difference);
        Info.Previous.CopyRect(r, Frame, r);
        ++regions;
      }
    }
    WriteRegionFrameEnd(stream);
  }

  const bool keyInstead = !diff && (keyNeeded || (regions > 0 && stream.Size() > Info.LastKeyFrameSize));
  if (keyInstead) {
    if (!Info.KeyFrameStream) Info.KeyFrameStream = std::make_unique<TMemoryStream>();
    TMemoryStream& key = *Info.KeyFrameStream;
    key.Clear();
    WriteRegionFrameStart(key, w, h, time, interval, next);
    WriteRegionRecord(Info, Frame, TRect{0, 0, w, h}, key, SourceIndex, false);
    WriteRegionFrameEnd(key);
    Info.LastKeyFrameSize = key.Size();
    std::uint32_t size = 0;
    WriteFrameCheck(key, 4, size);
    if (SendStream(SourceIndex, sendMode_, time, key)) {
      // The receiver shows the decoded key frame, not the frame itself: differences that follow
      // are taken against that.
      if (ApplyRegionFrame(kRegionFrameFixed, key, key.Size(), Info.Reconstruction, Info.Wavelet, Info.Wrapper,
                           sendMode_) < 1)
        Info.Reconstruction.CopyFrom(Frame);
      Info.Previous.CopyFrom(Frame);
      Info.Sequence = next;
      Info.ClearCounters();
      Info.CountFrame(keyFrameLimit_, keyFrameLimit16_);
    } else {
      // The receiver did not get its new base picture: the next frame tries again.
      Info.ForcedKey = true;
    }
  } else if (stream.Size() > 15 && regions > 0) {
    std::uint32_t size = 0;
    WriteFrameCheck(stream, 4, size);
    if (SendStream(SourceIndex, sendMode_, time, stream)) {
      ApplyRegionFrame(kRegionFrameFixed, stream, stream.Size(), Info.Reconstruction, Info.Wavelet, Info.Wrapper,
                       sendMode_);
      Info.CountFrame(keyFrameLimit_, keyFrameLimit16_);
    } else {
      // The receiver misses these areas, and the previous picture has taken them already: only a
      // key frame brings both sides together again.
      Info.ForcedKey = true;
    }
  }
  Info.LastTick = now;
  Info.HasLastTick = true;
}
