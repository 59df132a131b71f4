#include "media/core/vs_jpeg_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"

namespace {

bool IsFrameHeader(std::uint8_t Marker) { return Marker >= 0xC0 && Marker <= 0xC2; }

// The segment walk over one JPEG in memory.
class JpegWalk {
public:
  JpegWalk(const std::uint8_t* Data, std::size_t Size, TVsJpegIntegrity Mode) : d_(Data), n_(Size), mode_(Mode) {}

  std::size_t pos = 0;
  bool reached = false;

  void FindStart() {
    for (std::size_t i = pos; i + 1 < n_; ++i)
      if (d_[i] == 0xFF && d_[i + 1] == 0xD8) {
        pos = i;
        return;
      }
    pos = n_;
  }

  bool NextSegment() {
    if (pos >= n_ || !ReadMarker()) return false;
    if (inScan_ && IsFrameHeader(marker_)) return false;
    if (marker_ == 0xD8 || (marker_ >= 0xD0 && marker_ <= 0xD7)) return true;
    if (marker_ == 0xD9) {
      reached = true;
      return false;
    }
    if (marker_ == 0xDD) {
      if (n_ - pos < 5) return false;
      pos += 4;
      return true;
    }
    if (marker_ == 0xDA) return Scan();
    if (n_ - pos < 2) return false;
    const std::size_t length = std::size_t(d_[pos]) << 8 | d_[pos + 1];
    if (length < 2 || pos + length >= n_) return false;
    const std::size_t end = pos + length;
    if (mode_ == vsjiFull) {
      for (std::size_t i = pos + 2; i < end; ++i) {
        if (d_[i] == 0xFF && i + 1 < end && d_[i + 1] != 0) return false;
        if (inScan_ && IsFrameHeader(d_[i])) return false;
      }
    }
    pos = end;
    return true;
  }

private:
  bool ReadMarker() {
    const std::uint8_t b = d_[pos++];
    if (b == 0xFF && pos < n_) {
      marker_ = d_[pos++];
      return true;
    }
    --pos;
    return false;
  }

  // Entropy-coded data up to the next marker that is neither a stuffed byte nor a restart.
  bool Scan() {
    inScan_ = true;
    for (;;) {
      if (n_ - pos < 2) return false;
      const std::uint8_t* hit = static_cast<const std::uint8_t*>(std::memchr(d_ + pos, 0xFF, n_ - pos - 1));
      if (hit == nullptr) {
        pos = n_ - 1;
        return false;
      }
      pos = std::size_t(hit - d_) + 1;
      const std::uint8_t next = d_[pos];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        ++pos;
        continue;
      }
      if (IsFrameHeader(next)) return false;
      --pos;  // onto the FF of the marker that ends the scan
      return true;
    }
  }

  const std::uint8_t* d_;
  std::size_t n_;
  TVsJpegIntegrity mode_;
  bool inScan_ = false;
  std::uint8_t marker_ = 0;
};

// The end (offset after FF D9) of the JPEG starting at Start, walked segment by segment; 0 when
// the walk does not reach an end marker within Size.
std::size_t WalkToEnd(const std::uint8_t* Data, std::size_t Size, std::size_t Start) {
  JpegWalk walk(Data, Size, vsjiFast);
  walk.pos = Start;
  while (walk.NextSegment()) {
  }
  return walk.reached ? walk.pos : 0;
}

std::size_t FindSoi(const std::uint8_t* Data, std::size_t From, std::size_t To) {
  for (std::size_t i = From; i + 1 < To; ++i) {
    const void* hit = std::memchr(Data + i, 0xFF, To - 1 - i);
    if (hit == nullptr) return To;
    i = std::size_t(static_cast<const std::uint8_t*>(hit) - Data);
    if (Data[i + 1] == 0xD8) return i;
  }
  return To;
}

}  // namespace

bool CheckJpegIntegrity(const std::uint8_t* Data, std::size_t Size, std::int64_t& Start, std::int64_t& Length,
                        TVsJpegIntegrity Mode) {
  Start = 0;
  Length = 0;
  if (Mode == vsjiNone) return false;
  JpegWalk walk(Data, Size, Mode);
  walk.FindStart();
  Start = static_cast<std::int64_t>(walk.pos);
  while (walk.NextSegment()) {
  }
  Length = static_cast<std::int64_t>(walk.pos) - Start;
  return walk.reached;
}

bool CheckJpegIntegrity(TStream& Stream, std::int64_t& Start, std::int64_t& Length, TVsJpegIntegrity Mode) {
  const std::int64_t origin = Stream.Position();
  const std::int64_t rest = std::max<std::int64_t>(Stream.Size() - origin, 0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rest));
  if (rest > 0) Stream.ReadBuffer(bytes.data(), rest);
  const bool ok = CheckJpegIntegrity(bytes.data(), bytes.size(), Start, Length, Mode);
  Start += origin;
  Stream.SetPosition(Start + Length);
  return ok;
}

int CountMJPEGFrames(const std::uint8_t* Data, std::size_t Count, std::uint8_t& LastByte, bool& SeekingStart,
                     bool& InPicture) {
  if (Count == 0) return 0;
  int pictures = 0;
  std::uint8_t prev = LastByte;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::uint8_t b = Data[i];
    if (SeekingStart && prev == 0xFF && b == 0xD8) {
      InPicture = true;
      SeekingStart = false;
    } else if (InPicture && prev == 0xFF && b == 0xD9) {
      InPicture = false;
      SeekingStart = true;
      ++pictures;
    }
    prev = b;
  }
  LastByte = prev;
  return pictures;
}

namespace {

// The last two-byte marker FF Second whose second byte lies in [From, To) (From >= 1); the
// offset of its FF, or To when there is none. The second byte is what the backward search looks
// for: inside a picture it is rarer than FF, which stuffed bytes and fill repeat. The search goes
// back a window at a time: each search counts as a read of its whole range for the sanitizers,
// which would make one search over the whole stretch per stray byte quadratic there.
std::size_t FindMarkerBackwards(const std::uint8_t* Data, std::size_t From, std::size_t To, std::uint8_t Second) {
  constexpr std::size_t kWindow = 1024;
  for (std::size_t end = To; end > From;) {
    const std::size_t begin = end - From > kWindow ? end - kWindow : From;
    const void* hit = memrchr(Data + begin, Second, end - begin);
    if (hit == nullptr) {
      end = begin;
      continue;
    }
    const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(hit) - Data);
    if (Data[at - 1] == 0xFF) return at - 1;
    end = at;
  }
  return To;
}

// The last FF D8 that starts before To and at or after From; To when there is none.
std::size_t FindSoiBackwards(const std::uint8_t* Data, std::size_t From, std::size_t To) {
  if (To <= From + 1) return To;
  return FindMarkerBackwards(Data, From + 1, To, 0xD8);
}

// Only repeated FF D9 between From and To.
bool OnlyEndMarkers(const std::uint8_t* Data, std::size_t From, std::size_t To) {
  for (std::size_t i = From; i < To; i += 2)
    if (i + 1 >= To || Data[i] != 0xFF || Data[i + 1] != 0xD9) return false;
  return true;
}

}  // namespace

TVsJpegCut FindNewestJpeg(const std::uint8_t* Data, std::size_t Size) {
  TVsJpegCut cut;
  if (Size < 2) return cut;
  // The last complete end marker, not at offset 0.
  std::size_t last = Size > 2 ? FindMarkerBackwards(Data, 2, Size, 0xD9) : Size;
  if (last == Size) last = 0;
  if (last == 0) {
    if (Size >= VS_MAX_ACCUMULATED) cut.Consumed = Size;
    return cut;
  }
  const std::size_t limit = last + 2;
  cut.Consumed = limit;
  // Backwards from the last end marker: the first start marker whose picture walks to it (a
  // thumbnail inside a picture ends earlier and is passed over). Only the newest picture is
  // walked, so a large batch costs no more than its last picture.
  std::size_t at = limit;
  for (int tries = 0; tries < 8; ++tries) {
    at = FindSoiBackwards(Data, 0, at);
    if (at >= limit) break;
    const std::size_t end = WalkToEnd(Data, limit, at);
    if (end != 0 && OnlyEndMarkers(Data, end, limit)) {
      cut.Found = true;
      cut.Walked = true;
      cut.Start = at;
      cut.Length = end - at;
      break;
    }
    if (at == 0) break;
  }
  if (!cut.Found) {
    // Nothing walks cleanly: the stretch from the first start marker goes to the decoder, which
    // judges it.
    const std::size_t first = FindSoi(Data, 0, limit);
    if (first < limit) {
      cut.Found = true;
      cut.Start = first;
      cut.Length = limit - first;
    }
  }
  if (cut.Consumed + 1 < Size && Data[cut.Consumed] == 0xFF && Data[cut.Consumed + 1] == 0xD9) cut.Consumed += 2;
  return cut;
}

std::string MJPEGPartHeader(std::size_t JpegLength) {
  return "--myboundary\r\nContent-length: " + std::to_string(JpegLength) + "\r\nContent-type: image/jpeg\r\n\r\n";
}

void WriteMJPEGFrame(TStream& FileStream, const TVsMCustomBitmap& Picture) {
  TVsImageWrapper wrapper;
  wrapper.GetBitmap().CopyFrom(Picture);
  TMemoryStream jpeg;
  wrapper.Encode(jpeg, nullptr, 95);
  const std::string header = MJPEGPartHeader(static_cast<std::size_t>(jpeg.Size()));
  FileStream.WriteBuffer(header.data(), static_cast<std::int64_t>(header.size()));
  if (jpeg.Size() > 0) FileStream.WriteBuffer(jpeg.Memory(), jpeg.Size());
}

void RotatePixelBuffer90(TVsMCustomBitmap& Bitmap) {
  const TVsMCustomBitmap old(Bitmap);
  const int w = old.Width(), h = old.Height();
  Bitmap.SetSize(h, w);
  for (int x = 0; x < w; ++x) {
    std::uint32_t* row = Bitmap.ScanLine(x);
    for (int i = 0; i < h; ++i) row[i] = old.Pixel(x, h - 1 - i);
  }
  Bitmap.MarkPixelsChanged();
}

void RotatePixelBuffer180(TVsMCustomBitmap& Bitmap) {
  const int w = Bitmap.Width(), h = Bitmap.Height();
  std::uint32_t* p = Bitmap.Pixels();
  std::reverse(p, p + static_cast<std::size_t>(w) * h);
  Bitmap.MarkPixelsChanged();
}

void RotatePixelBuffer270(TVsMCustomBitmap& Bitmap) {
  const TVsMCustomBitmap old(Bitmap);
  const int w = old.Width(), h = old.Height();
  Bitmap.SetSize(h, w);
  for (int r = 0; r < w; ++r) {
    std::uint32_t* row = Bitmap.ScanLine(r);
    for (int c = 0; c < h; ++c) row[c] = old.Pixel(w - 1 - r, c);
  }
  Bitmap.MarkPixelsChanged();
}

void RotatePixelBuffer(TVsMCustomBitmap& Bitmap, TVsRotation Rotation) {
  switch (Rotation) {
    case vsr90: RotatePixelBuffer90(Bitmap); break;
    case vsr180: RotatePixelBuffer180(Bitmap); break;
    case vsr270: RotatePixelBuffer270(Bitmap); break;
    default: break;
  }
}

void BuildBrightnessContrastTable(std::array<std::uint8_t, 256>& Table, int Brightness, int Contrast) {
  const int offset = 255 * (Brightness - 128) / 128;
  for (int i = 0; i < 256; ++i) {
    int v;
    if (Contrast >= 256)
      v = i > 127 ? 255 : 0;
    else if (Contrast >= 129)
      v = std::clamp(128 * (i - 128) / (256 - Contrast) + 128, 0, 255);
    else
      v = std::clamp(Contrast * (i - 128) / 128 + 128, 0, 255);
    Table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(v + offset, 0, 255));
  }
}

void AdjustBrightnessContrast(TVsMCustomBitmap& Bitmap, int Brightness, int Contrast) {
  std::array<std::uint8_t, 256> table{};
  BuildBrightnessContrastTable(table, Brightness, Contrast);
  std::uint32_t* p = Bitmap.Pixels();
  for (std::size_t i = 0, n = Bitmap.GetPixelCount(); i < n; ++i) {
    const std::uint32_t v = p[i];
    p[i] = (v & 0xFF000000u) | std::uint32_t(table[(v >> 16) & 0xFF]) << 16 | std::uint32_t(table[(v >> 8) & 0xFF]) << 8 |
           table[v & 0xFF];
  }
  Bitmap.MarkPixelsChanged();
}
