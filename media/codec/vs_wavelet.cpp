/*
 * Turns the work picture into one coded picture on a stream and back. Encoding runs the first
 * transform level straight from the pixels, then the coarser levels, thresholds and quantises each
 * band, and reduces the integers to symbols and values that are packed behind a fixed header.
 * Decoding validates the header, rebuilds each plane up to the last inverse level, and leaves that
 * level to a smoothing cycle that writes the output pixels. Both directions share the plane
 * buffers, the byte buffer and the coding parameters, so one object handles one picture at a time.
 */
#include "media/codec/vs_wavelet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/codec/vs_wavelet_workers.h"
#include "platform/base/streams.h"

using namespace wavelet;

namespace {

void PutLE(std::vector<std::uint8_t>& Out, std::uint64_t V, int Bytes) {
  // Lowest byte first whatever the machine's own order: a width of 640 (0x280) is stored as 0x80,
  // 0x02.
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}

std::uint64_t GetLE(const std::uint8_t* P, int Bytes) {
  std::uint64_t v = 0;
  // The byte is widened before the shift, because shifts of 32 and more would be undefined on an
  // int.
  for (int i = 0; i < Bytes; ++i) v |= static_cast<std::uint64_t>(P[i]) << (8 * i);
  return v;
}

void PutDouble(std::vector<std::uint8_t>& Out, double D) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &D, 8);
  PutLE(Out, bits, 8);
}

double GetDouble(const std::uint8_t* P) {
  const std::uint64_t bits = GetLE(P, 8);
  double d = 0;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Pixels from which the planes of a colour picture are decoded on worker threads.
constexpr std::size_t kPlanesSharedFrom = 64 * 1024;

}  // namespace

// A plane's counts and value width from the header, with the packed byte lengths derived from
// them; these lengths are what locates the sections, since the stream stores no offsets.
struct TWavelet::PlaneSection {
  std::uint32_t symbols = 0, values = 0;
  int bits = 8;
  std::size_t symbolBytes = 0, valueBytes = 0;
};

TWavelet::TWavelet() = default;

void TWavelet::LoadBitmap(const TVsMCustomBitmap& Source) { work_.CopyFrom(Source); }

void TWavelet::ResetCodingParameters() {
  levels_ = maxLevels_;
  threshold_ = 25;
  bitsY_ = 6;
  bitsU_ = 8;
  bitsV_ = 8;
}

// Integer divisions make this a staircase. Q = 50 gives threshold 10, 3 levels and 4 bits for each
// plane; Q = 0 gives threshold 20, 7 levels, 3 bits for Y and 1 for U and V. EncodeToStream may
// still lower the levels to what the picture's sides allow.
void TWavelet::SetQuality(int Q) {
  Q = std::clamp(Q, 0, 100);
  const int b = std::min(std::max(100 - Q, 0), 100);
  threshold_ = b / 5;
  levels_ = std::min(b / 14, 7);
  bitsY_ = std::max(Q / 14 + 1, 3);
  bitsU_ = bitsV_ = std::min(Q / 14, 7) + 1;
}

// Buffers grow but never shrink, so after a larger picture they are longer than W * H; their
// size() must not be taken for the picture's.
void TWavelet::GrowPlanes(int Count, std::size_t Size, bool Decoding) {
  for (int i = 0; i < Count; ++i) {
    Plane& p = planes_[i];
    if (!Decoding && p.coefficients.size() < Size) p.coefficients.resize(Size);
    if (p.integers.size() < Size) p.integers.resize(Size);
    if (Decoding && p.decoded.size() < Size) p.decoded.resize(Size);
    if (Decoding && p.smooth.size() < Size) p.smooth.resize(Size);
  }
}

void TWavelet::EncodeToStream(TStream& Stream) {
  const int w = work_.Width(), h = work_.Height();
  if (w < 2 || h < 2 || w > kMaxSide || h > kMaxSide) return;
  width_ = w;
  height_ = h;
  int e = 0;
  // Counts how often both sides halve evenly: 640 x 480 goes down to 20 x 15 in 5 steps, so
  // maxLevels_ is 4. An odd side gives 0, which still means one transform level.
  for (int a = w, n = h; a % 2 == 0 && n % 2 == 0 && a > 0 && n > 0; a /= 2, n /= 2) ++e;
  maxLevels_ = e >= 2 ? e - 1 : 0;
  // The lowered value is stored back, so a picture with few possible levels also limits later ones
  // until SetQuality or ResetCodingParameters is called.
  levels_ = std::clamp(std::min(levels_, maxLevels_), 0, kMaxLevels);
  const int L = levels_;
  const bool grey = bitDepth_ == 8;
  const int count = grey ? 1 : 3;
  GrowPlanes(count, static_cast<std::size_t>(w) * h, false);
  const int bits[3] = {std::clamp(bitsY_, 1, 8), std::clamp(bitsU_, 1, 8), std::clamp(bitsV_, 1, 8)};
  float* planes[3] = {planes_[0].coefficients.data(), planes_[1].coefficients.data(), planes_[2].coefficients.data()};
  float levelPeaks[3];
  ForwardPictureLevel(work_.Pixels(), w, h, grey, planes, threshold_, levelPeaks);
  // The first level is already done, so the other L levels work in place on the low-low quarter, w
  // / 2 by h / 2, while the stride stays w.
  if (L > 0)
    for (int p = 0; p < count; ++p) WaveletForward(planes[p], planes[p], w / 2, L - 1, w, h / 2);
  CodePlanes(count, L, bits, levelPeaks);
  WriteCodedPicture(Stream, count, L, bits);
}

void TWavelet::CodePlanes(int Count, int L, const int* Bits, const float* LevelPeaks) {
  const int w = width_, h = height_;
  for (int p = 0; p < Count; ++p) {
    Plane& plane = planes_[p];
    float peaks[kScaleEntries];
    peaks[0] = LevelPeaks[p];  // the first level's details were dropped by the forward pass
    ThresholdAndPeaks(plane.coefficients.data(), w, h, L, threshold_, peaks, 1);
    ScalesFromPeaks(peaks, L, Bits[p], plane.scale);
    QuantizeWithScales(plane.coefficients.data(), plane.integers.data(), w, h, L, plane.scale);
    EncodePlaneSymbols(plane.integers.data(), w, h, Bits[p], symbols_[p]);
  }
}

void TWavelet::WriteCodedPicture(TStream& Stream, int Count, int L, const int* Bits) {
  std::vector<std::uint8_t>& out = bytes_;
  out.clear();
  for (char c : {'H', 'W', 'L'}) out.push_back(static_cast<std::uint8_t>(c));
  PutLE(out, width_, 2);
  PutLE(out, height_, 2);
  out.push_back(Count == 1 ? 8 : 24);
  out.push_back(static_cast<std::uint8_t>(L));
  // Unused planes are written as 0 explicitly, because symbols_ may still hold those of an earlier
  // colour picture.
  for (int p = 0; p < 3; ++p) PutLE(out, p < Count ? symbols_[p].Symbols.size() : 0, 4);
  for (int p = 0; p < 3; ++p) PutLE(out, p < Count ? symbols_[p].Values.size() : 0, 4);
  for (int p = 0; p < 3; ++p) out.push_back(static_cast<std::uint8_t>(Bits[p]));
  // Entries 0 to L scale the detail bands, entry L + 1 the low-low band.
  for (int p = 0; p < Count; ++p)
    for (int k = 0; k < L + 2; ++k) PutDouble(out, planes_[p].scale[k]);
  for (int p = 0; p < Count; ++p) {
    PackSymbols(symbols_[p].Symbols, packed_);
    out.insert(out.end(), packed_.begin(), packed_.end());
    PackValues(symbols_[p].Values, Bits[p], packed_);
    out.insert(out.end(), packed_.begin(), packed_.end());
  }
  Stream.WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

bool TWavelet::DecodeFromStream(TStream& Stream) {
  const std::int64_t start = Stream.Position();
  const std::int64_t remaining = Stream.Size() - start;
  if (remaining < kHeaderSize) return false;
  std::uint8_t header[kHeaderSize];
  if (Stream.Read(header, kHeaderSize) != kHeaderSize) {
    Stream.SetPosition(start);
    return false;
  }
  // Back to the start: the later read takes header and body together, and a failed check below
  // leaves the position unchanged.
  Stream.SetPosition(start);
  const int w = static_cast<int>(GetLE(header + 3, 2));
  const int h = static_cast<int>(GetLE(header + 5, 2));
  const int depth = header[7];
  const int L = header[8];
  if (std::memcmp(header, "HWL", 3) != 0 || (depth != 8 && depth != 24) || w < 1 || h < 1 || w > kMaxSide ||
      h > kMaxSide || L > kMaxLevels)
    return false;
  const int count = depth == 8 ? 1 : 3;
  PlaneSection sections[3];
  std::uint64_t total = kHeaderSize + static_cast<std::uint64_t>(count) * (L + 2) * 8;
  for (int p = 0; p < count; ++p) {
    PlaneSection& s = sections[p];
    s.symbols = static_cast<std::uint32_t>(GetLE(header + 9 + 4 * p, 4));
    s.values = static_cast<std::uint32_t>(GetLE(header + 21 + 4 * p, 4));
    s.bits = header[33 + p];
    // The width serves as a shift count when values and runs are unpacked, and values are held in
    // bytes.
    if (s.bits < 1 || s.bits > 8) return false;
    s.symbolBytes = PackedSymbolBytes(s.symbols);
    s.valueBytes = PackedValueBytes(s.values, s.bits);
    total += s.symbolBytes + s.valueBytes;
  }
  // Compared before the buffer is resized, so counts the stream cannot hold fail without an
  // allocation for them.
  if (total > static_cast<std::uint64_t>(remaining)) return false;
  std::vector<std::uint8_t>& data = bytes_;
  data.resize(static_cast<std::size_t>(total));
  if (Stream.Read(data.data(), static_cast<std::int64_t>(total)) != static_cast<std::int64_t>(total)) {
    Stream.SetPosition(start);
    return false;
  }

  GrowPlanes(count, static_cast<std::size_t>(w) * h, true);
  const std::uint8_t* at = data.data() + kHeaderSize;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < L + 2; ++k, at += 8) planes_[i].scale[k] = GetDouble(at);
  const std::uint8_t* sectionAt[3];
  for (int i = 0; i < count; ++i) {
    sectionAt[i] = at;
    at += sections[i].symbolBytes + sections[i].valueBytes;
  }
  // The planes are independent up to the last level: a large picture's go to the worker threads.
  auto decodePlane = [&](int, int i) { DecodePlane(sectionAt[i], sections[i], i, w, h, L); };
  // 256 x 256 is just large enough to be shared.
  if (count > 1 && static_cast<std::size_t>(w) * h >= kPlanesSharedFrom)
    ShareWork(count, decodePlane);
  else
    for (int i = 0; i < count; ++i) decodePlane(0, i);

  width_ = w;
  height_ = h;
  bitDepth_ = depth;
  // Decoding replaces the coding parameters and the bit depth, so an object that encodes
  // afterwards needs its quality set again.
  levels_ = 0;
  threshold_ = 0;
  bitsY_ = bitsU_ = bitsV_ = 8;
  SmoothIntoOutput(count);
  return true;
}

// Touches only planes_[Index], which lets the planes run on different threads. Band 0 stays in
// integers, so decoded is filled only in its top left W / 2 by H / 2 quarter.
void TWavelet::DecodePlane(const std::uint8_t* Section, const PlaneSection& S, int Index, int W, int H, int L) {
  std::vector<std::uint8_t>& symbols = planes_[Index].symbolBuffer;
  std::vector<std::uint8_t>& values = planes_[Index].valueBuffer;
  UnpackSymbols(Section, S.symbols, symbols);
  UnpackValues(Section + S.symbolBytes, S.values, S.bits, values);
  Plane& plane = planes_[Index];
  DecodePlaneSymbols(symbols.data(), symbols.size(), values.data(), values.size(), S.bits, W, H,
                     plane.integers.data());
  // The coarser levels now; the last one runs with the smoothing cycle.
  DequantizePlane(plane.integers.data(), plane.decoded.data(), W, H, L, plane.scale, 1);
  if (L > 0) WaveletInverse(plane.decoded.data(), plane.decoded.data(), W / 2, L - 1, W, H / 2);
}

// Finishes the inverse transform, runs one forward level over the result, then requantises that to
// 8 bits and inverts it into pixels. It relies on width_, height_ and each plane's integers and
// scale[0] from the decoding before it.
void TWavelet::SmoothIntoOutput(int Count) {
  const int w = width_, h = height_;
  double* coded[3] = {planes_[0].decoded.data(), planes_[1].decoded.data(), planes_[2].decoded.data()};
  double* smooth[3] = {planes_[0].smooth.data(), planes_[1].smooth.data(), planes_[2].smooth.data()};
  const std::int32_t* integers[3] = {planes_[0].integers.data(), planes_[1].integers.data(),
                                     planes_[2].integers.data()};
  const double detailScales[3] = {planes_[0].scale[0], planes_[1].scale[0], planes_[2].scale[0]};
  double peaks[6];
  InverseAndSmoothForward(coded, integers, detailScales, smooth, Count, w, h, peaks);
  double scales[6];
  // With L = 0 there are two bands per plane, detail then low-low, so plane 1 uses entries 2 and
  // 3.
  for (int i = 0; i < Count; ++i) ScalesFromPeaks(peaks + 2 * i, 0, 8, scales + 2 * i);
  output_.SetSize(w, h);
  SmoothToPixels(smooth, Count, w, h, scales, output_.Pixels());
  output_.MarkPixelsChanged();
}
