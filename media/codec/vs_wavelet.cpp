#include "media/codec/vs_wavelet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/streams.h"

using namespace wavelet;

namespace {

void PutLE(std::vector<std::uint8_t>& Out, std::uint64_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}

std::uint64_t GetLE(const std::uint8_t* P, int Bytes) {
  std::uint64_t v = 0;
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

std::uint8_t ToByte(double V) {
  if (!(V > 0)) return 0;  // NaN too
  if (V >= 255) return 255;
  constexpr double kMagic = 6755399441055744.0;  // rounds to nearest, halves to even
  return static_cast<std::uint8_t>((V + kMagic) - kMagic);
}

// The odd last column and row are not carried by the transform; they repeat their neighbour
// instead of coming out black.
void FillOddEdges(double* P, int W, int H) {
  if (W % 2 == 1 && W >= 2)
    for (int r = 0; r < H; ++r) P[static_cast<std::size_t>(r) * W + W - 1] = P[static_cast<std::size_t>(r) * W + W - 2];
  if (H % 2 == 1 && H >= 2)
    std::memcpy(P + static_cast<std::size_t>(H - 1) * W, P + static_cast<std::size_t>(H - 2) * W, sizeof(double) * W);
}

struct PlaneSection {
  std::uint32_t symbols = 0, values = 0;
  int bits = 8;
  std::size_t symbolBytes = 0, valueBytes = 0;
};

}  // namespace

TWavelet::TWavelet() = default;

void TWavelet::LoadBitmap(const TVsMCustomBitmap& Source) { work_.CopyFrom(Source); }

void TWavelet::ResetCodingParameters() {
  levels_ = maxLevels_;
  threshold_ = 25;
  bitsY_ = 6;
  bitsU_ = 8;
  bitsV_ = 8;
}

void TWavelet::SetQuality(int Q) {
  Q = std::clamp(Q, 0, 100);
  const int b = std::min(std::max(100 - Q, 0), 100);
  threshold_ = b / 5;
  levels_ = std::min(b / 14, 7);
  bitsY_ = std::max(Q / 14 + 1, 3);
  bitsU_ = bitsV_ = std::min(Q / 14, 7) + 1;
}

void TWavelet::GrowPlanes(int Count, std::size_t Size) {
  for (int i = 0; i < Count; ++i) {
    if (planes_[i].coefficients.size() < Size) planes_[i].coefficients.resize(Size);
    if (planes_[i].integers.size() < Size) planes_[i].integers.resize(Size);
  }
}

void TWavelet::EncodeToStream(TStream& Stream) {
  const int w = work_.Width(), h = work_.Height();
  if (w < 2 || h < 2 || w > kMaxSide || h > kMaxSide) return;
  width_ = w;
  height_ = h;
  int e = 0;
  for (int a = w, n = h; a % 2 == 0 && n % 2 == 0 && a > 0 && n > 0; a /= 2, n /= 2) ++e;
  maxLevels_ = e >= 2 ? e - 1 : 0;
  levels_ = std::clamp(std::min(levels_, maxLevels_), 0, kMaxLevels);
  const int L = levels_;
  const bool grey = bitDepth_ == 8;
  const int count = grey ? 1 : 3;
  const std::size_t size = static_cast<std::size_t>(w) * h;
  GrowPlanes(count, size);
  const int bits[3] = {std::clamp(bitsY_, 1, 8), std::clamp(bitsU_, 1, 8), std::clamp(bitsV_, 1, 8)};

  if (grey) {
    double* g = planes_[0].coefficients.data();
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = work_.ScanLine(y);
      for (int x = 0; x < w; ++x) g[static_cast<std::size_t>(y) * w + x] = row[x] & 0xFF;
    }
    WaveletForward(g, g, w, L, w, h);
  } else {
    double* r = planes_[0].coefficients.data();
    double* g = planes_[1].coefficients.data();
    double* b = planes_[2].coefficients.data();
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = work_.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        r[i] = (row[x] >> 16) & 0xFF;
        g[i] = (row[x] >> 8) & 0xFF;
        b[i] = row[x] & 0xFF;
      }
    }
    ForwardColour(r, g, b, L, w, h, r, g, b);
  }
  TPlaneSymbols symbols[3];
  for (int p = 0; p < count; ++p) {
    Plane& plane = planes_[p];
    ThresholdDetails(plane.coefficients.data(), w, h, L, threshold_);
    QuantizePlane(plane.coefficients.data(), plane.integers.data(), w, h, L, bits[p], plane.scale);
    EncodePlaneSymbols(plane.integers.data(), w, h, bits[p], symbols[p]);
  }

  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'H', 'W', 'L'});
  PutLE(out, w, 2);
  PutLE(out, h, 2);
  out.push_back(grey ? 8 : 24);
  out.push_back(static_cast<std::uint8_t>(L));
  for (int p = 0; p < 3; ++p) PutLE(out, p < count ? symbols[p].Symbols.size() : 0, 4);
  for (int p = 0; p < 3; ++p) PutLE(out, p < count ? symbols[p].Values.size() : 0, 4);
  for (int p = 0; p < 3; ++p) out.push_back(static_cast<std::uint8_t>(bits[p]));
  for (int p = 0; p < count; ++p)
    for (int k = 0; k < L + 2; ++k) PutDouble(out, planes_[p].scale[k]);
  std::vector<std::uint8_t> packed;
  for (int p = 0; p < count; ++p) {
    PackSymbols(symbols[p].Symbols, packed);
    out.insert(out.end(), packed.begin(), packed.end());
    PackValues(symbols[p].Values, bits[p], packed);
    out.insert(out.end(), packed.begin(), packed.end());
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
    if (s.bits < 1 || s.bits > 8) return false;
    s.symbolBytes = PackedSymbolBytes(s.symbols);
    s.valueBytes = PackedValueBytes(s.values, s.bits);
    total += s.symbolBytes + s.valueBytes;
  }
  if (total > static_cast<std::uint64_t>(remaining)) return false;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(total));
  if (Stream.Read(data.data(), static_cast<std::int64_t>(total)) != static_cast<std::int64_t>(total)) {
    Stream.SetPosition(start);
    return false;
  }

  const std::size_t size = static_cast<std::size_t>(w) * h;
  GrowPlanes(count, size);
  const std::uint8_t* p = data.data() + kHeaderSize;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < L + 2; ++k, p += 8) planes_[i].scale[k] = GetDouble(p);
  std::vector<std::uint8_t>& symbols = symbolBuffer_;
  std::vector<std::uint8_t>& values = valueBuffer_;
  for (int i = 0; i < count; ++i) {
    const PlaneSection& s = sections[i];
    UnpackSymbols(p, s.symbols, symbols);
    p += s.symbolBytes;
    UnpackValues(p, s.values, s.bits, values);
    p += s.valueBytes;
    DecodePlaneSymbols(symbols.data(), symbols.size(), values.data(), values.size(), s.bits, w, h,
                       planes_[i].integers.data());
    DequantizePlane(planes_[i].integers.data(), planes_[i].coefficients.data(), w, h, L, planes_[i].scale);
  }
  if (count == 1) {
    double* g = planes_[0].coefficients.data();
    WaveletInverse(g, g, w, L, w, h);
  } else {
    double* a = planes_[0].coefficients.data();
    double* b = planes_[1].coefficients.data();
    double* c = planes_[2].coefficients.data();
    InverseColour(a, b, c, L, w, h, a, b, c);  // Y, U, V in; R, G, B out
  }

  width_ = w;
  height_ = h;
  bitDepth_ = depth;
  levels_ = 0;
  threshold_ = 0;
  bitsY_ = bitsU_ = bitsV_ = 8;
  SmoothPlanes(count);
  for (int i = 0; i < count; ++i) FillOddEdges(planes_[i].coefficients.data(), w, h);

  output_.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = output_.ScanLine(y);
    const std::size_t base = static_cast<std::size_t>(y) * w;
    if (count == 1) {
      const double* g = planes_[0].coefficients.data() + base;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = ToByte(g[x]);
        row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
      }
    } else {
      const double* r = planes_[0].coefficients.data() + base;
      const double* g = planes_[1].coefficients.data() + base;
      const double* b = planes_[2].coefficients.data() + base;
      for (int x = 0; x < w; ++x)
        row[x] = 0xFF000000u | (std::uint32_t(ToByte(r[x])) << 16) | (std::uint32_t(ToByte(g[x])) << 8) | ToByte(b[x]);
    }
  }
  output_.MarkPixelsChanged();
  return true;
}

void TWavelet::SmoothPlanes(int Count) {
  const int w = width_, h = height_;
  if (Count == 1) {
    Plane& g = planes_[0];
    WaveletForward(g.coefficients.data(), g.coefficients.data(), w, 0, w, h);
    QuantizePlane(g.coefficients.data(), g.integers.data(), w, h, 0, 8, g.scale);
    DequantizePlane(g.integers.data(), g.coefficients.data(), w, h, 0, g.scale);
    WaveletInverse(g.coefficients.data(), g.coefficients.data(), w, 0, w, h);
    return;
  }
  double* a = planes_[0].coefficients.data();
  double* b = planes_[1].coefficients.data();
  double* c = planes_[2].coefficients.data();
  ForwardColour(a, b, c, 0, w, h, a, b, c);
  for (int i = 0; i < 3; ++i) {
    Plane& p = planes_[i];
    QuantizePlane(p.coefficients.data(), p.integers.data(), w, h, 0, 8, p.scale);
    DequantizePlane(p.integers.data(), p.coefficients.data(), w, h, 0, p.scale);
  }
  InverseColour(a, b, c, 0, w, h, a, b, c);
}
