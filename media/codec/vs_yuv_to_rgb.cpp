#include "media/codec/vs_yuv_to_rgb.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The chroma terms in 16.16 fixed point. Blue and red never fall exactly between two whole
// numbers (1.779 u and 1.4075 v have no fraction of one half for any u, v in -128..127), so a
// fixed-point sum rounded half up is exact for them; the fixed-point error (under 2 / 65536) is
// far below the smallest distance of a true value from a half (1 / 10000). Green can end on a
// half for a few (u, v) pairs; those chroma samples take the exact path.
struct Tables {
  std::array<int, 256> blueU{};
  std::array<int, 256> redV{};
  std::array<int, 256> greenU{};
  std::array<int, 256> greenV{};
  std::array<int, 256> tieV{};  // the V byte whose green term ends on a half with this U, else -1

  Tables() {
    auto scaled = [](long long numerator, long long denominator) {
      // numerator / denominator * 65536, rounded to nearest
      const long long n = numerator * 65536;
      return int(n >= 0 ? (n + denominator / 2) / denominator : -((-n + denominator / 2) / denominator));
    };
    for (int i = 0; i < 256; ++i) {
      const int c = i - 128;
      blueU[i] = scaled(1779LL * c, 1000);
      redV[i] = scaled(14075LL * c, 10000);
      greenU[i] = scaled(3455LL * c, 10000);
      greenV[i] = scaled(7169LL * c, 10000);
      tieV[i] = -1;
    }
    for (int u = 0; u < 256; ++u)
      for (int v = 0; v < 256; ++v) {
        const int g = 3455 * (u - 128) + 7169 * (v - 128);
        if (((g % 10000) + 10000) % 10000 == 5000) tieV[u] = v;
      }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

inline std::uint32_t Clamp(int Value) { return std::uint32_t(std::clamp(Value, 0, 255)); }

// Green exactly: (Y * 10000 - g) / 10000 rounded half to even.
inline int GreenExact(int Y, int U, int V) {
  const int n = Y * 10000 - (3455 * (U - 128) + 7169 * (V - 128));
  int q = n >= 0 ? n / 10000 : -((-n + 9999) / 10000);  // floor
  const int r = n - q * 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  return q;
}

// The terms one chroma sample adds to the pixels that share it.
struct Chroma {
  int blue, green, red;
  bool tie;
  int u, v;
};

inline Chroma MakeChroma(const Tables& t, int U, int V) {
  return Chroma{t.blueU[U] + 32768, 32768 - t.greenU[U] - t.greenV[V], t.redV[V] + 32768, t.tieV[U] == V, U, V};
}

inline std::uint32_t Pixel(const Chroma& c, int Y) {
  const int y = Y << 16;
  const std::uint32_t b = Clamp((y + c.blue) >> 16);
  const std::uint32_t r = Clamp((y + c.red) >> 16);
  const std::uint32_t g = c.tie ? Clamp(GreenExact(Y, c.u, c.v)) : Clamp((y + c.green) >> 16);
  return b | (g << 8) | (r << 16);
}

// One row of pixels from its luma bytes and the per-pixel chroma terms (16.16 fixed point, the
// rounding half already added). TieMask is 1 where green ends exactly on a half: half-up then
// becomes half-to-even by clearing the result's lowest bit. Written as plain loops over arrays
// so that the compiler turns them into vector code; built for AVX2 as well where it runs.
__attribute__((target_clones("avx2", "default")))
void RowPixels(const std::uint8_t* Luma, const std::int32_t* Blue, const std::int32_t* Green,
               const std::int32_t* Red, const std::int32_t* TieMask, std::uint32_t* Destination, int Count) {
  for (int x = 0; x < Count; ++x) {
    const std::int32_t y = std::int32_t(Luma[x]) << 16;
    std::int32_t b = (y + Blue[x]) >> 16;
    std::int32_t g = (y + Green[x]) >> 16;
    std::int32_t r = (y + Red[x]) >> 16;
    g -= g & TieMask[x];
    b = b < 0 ? 0 : (b > 255 ? 255 : b);
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    r = r < 0 ? 0 : (r > 255 ? 255 : r);
    Destination[x] = std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16);
  }
}

// The same for pixel pairs that share one chroma sample: pair k is pixels 2k and 2k + 1.
__attribute__((target_clones("avx2", "default")))
void RowPairs(const std::uint8_t* Luma, const std::int32_t* Blue, const std::int32_t* Green, const std::int32_t* Red,
              const std::int32_t* TieMask, std::uint32_t* Destination, int Pairs) {
  for (int k = 0; k < Pairs; ++k) {
    for (int i = 0; i < 2; ++i) {
      const std::int32_t y = std::int32_t(Luma[2 * k + i]) << 16;
      std::int32_t b = (y + Blue[k]) >> 16;
      std::int32_t g = (y + Green[k]) >> 16;
      std::int32_t r = (y + Red[k]) >> 16;
      g -= g & TieMask[k];
      b = b < 0 ? 0 : (b > 255 ? 255 : b);
      g = g < 0 ? 0 : (g > 255 ? 255 : g);
      r = r < 0 ? 0 : (r > 255 ? 255 : r);
      Destination[2 * k + i] = std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16);
    }
  }
}

// The chroma terms of one row, one entry per pixel; one set per thread, grown to the widest
// frame it has seen, so converting allocates nothing once a size has been seen.
struct RowTerms {
  std::vector<std::int32_t> blue, green, red, tie;
  std::vector<std::uint8_t> luma;
  void Reserve(int W) {
    if (blue.size() >= std::size_t(W)) return;
    blue.resize(std::size_t(W));
    green.resize(std::size_t(W));
    red.resize(std::size_t(W));
    tie.resize(std::size_t(W));
    luma.resize(std::size_t(W));
  }
  void Set(const Tables& t, int X, int U, int V) {
    blue[std::size_t(X)] = t.blueU[U] + 32768;
    green[std::size_t(X)] = 32768 - t.greenU[U] - t.greenV[V];
    red[std::size_t(X)] = t.redV[V] + 32768;
    tie[std::size_t(X)] = t.tieV[U] == V ? 1 : 0;
  }
};

RowTerms& Terms(int W) {
  thread_local RowTerms terms;
  terms.Reserve(W);
  return terms;
}

// Packed 4:2:2 with the byte positions of Y0, Y1, U and V inside each 4-byte group.
template <int Y0, int Y1, int U, int V>
void ConvertPacked(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  if (W <= 0 || H <= 0) return;
  const Tables& t = T();
  const int pairs = W / 2;
  RowTerms& terms = Terms(W);
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* s = Source + std::size_t(2) * W * y;
    for (int k = 0; k < pairs; ++k, s += 4) {
      terms.Set(t, k, s[U], s[V]);
      terms.luma[std::size_t(2 * k)] = s[Y0];
      terms.luma[std::size_t(2 * k + 1)] = s[Y1];
    }
    RowPairs(terms.luma.data(), terms.blue.data(), terms.green.data(), terms.red.data(), terms.tie.data(),
             Destination + std::size_t(W) * y, pairs);
  }
}

// 4:2:0 with chroma sample (x div 2, y div 2) at UPlane/VPlane + row * ChromaStride + col * Step.
// A last odd column or row shares the chroma of the one before it; a frame without a chroma
// sample (one pixel wide or high) is grey. The chroma terms of a chroma row serve both luma rows.
void ConvertPlanar(const std::uint8_t* Luma, const std::uint8_t* UPlane, const std::uint8_t* VPlane,
                   std::size_t ChromaStride, int Step, std::uint32_t* Destination, int H, int W) {
  if (W <= 0 || H <= 0) return;
  const Tables& t = T();
  const int cw = W / 2;
  const int ch = H / 2;
  RowTerms& terms = Terms(W);
  int termsRow = -1;
  for (int y = 0; y < H; ++y) {
    const int row = (cw == 0 || ch == 0) ? -2 : std::min(y / 2, ch - 1);
    if (row != termsRow) {
      termsRow = row;
      if (row == -2) {
        for (int x = 0; x < W; ++x) terms.Set(t, x, 128, 128);
      } else {
        const std::uint8_t* u = UPlane + ChromaStride * std::size_t(row);
        const std::uint8_t* v = VPlane + ChromaStride * std::size_t(row);
        for (int k = 0; k < cw; ++k) terms.Set(t, k, u[k * Step], v[k * Step]);
        if (W & 1) terms.Set(t, cw, u[(cw - 1) * Step], v[(cw - 1) * Step]);
      }
    }
    if (row == -2) {
      RowPixels(Luma + std::size_t(W) * y, terms.blue.data(), terms.green.data(), terms.red.data(), terms.tie.data(),
                Destination + std::size_t(W) * y, W);
      continue;
    }
    std::uint32_t* d = Destination + std::size_t(W) * y;
    const std::uint8_t* l = Luma + std::size_t(W) * y;
    RowPairs(l, terms.blue.data(), terms.green.data(), terms.red.data(), terms.tie.data(), d, cw);
    if (W & 1) RowPixels(l + W - 1, &terms.blue[std::size_t(cw)], &terms.green[std::size_t(cw)], &terms.red[std::size_t(cw)],
                         &terms.tie[std::size_t(cw)], d + W - 1, 1);
  }
}

}  // namespace

std::uint32_t YuvToRgbPixel(std::uint8_t Y, std::uint8_t U, std::uint8_t V) { return Pixel(MakeChroma(T(), U, V), Y); }

void ConvertI420(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  const std::size_t area = std::size_t(W > 0 ? W : 0) * std::size_t(H > 0 ? H : 0);
  ConvertPlanar(Source, Source + area, Source + area + area / 4, std::size_t(W > 0 ? W / 2 : 0), 1, Destination, H, W);
}

void ConvertYV12(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  const std::size_t area = std::size_t(W > 0 ? W : 0) * std::size_t(H > 0 ? H : 0);
  ConvertPlanar(Source, Source + area + area / 4, Source + area, std::size_t(W > 0 ? W / 2 : 0), 1, Destination, H, W);
}

void ConvertNV12(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  const std::size_t area = std::size_t(W > 0 ? W : 0) * std::size_t(H > 0 ? H : 0);
  ConvertPlanar(Source, Source + area, Source + area + 1, std::size_t(W > 0 ? W : 0), 2, Destination, H, W);
}

void ConvertYUY2(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  ConvertPacked<0, 2, 1, 3>(Source, Destination, H, W);
}

void ConvertUYVY(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  ConvertPacked<1, 3, 0, 2>(Source, Destination, H, W);
}

void ConvertYVYU(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W) {
  ConvertPacked<0, 2, 3, 1>(Source, Destination, H, W);
}

std::size_t YuvFrameSize(TVsYuvLayout Layout, int W, int H) {
  if (W <= 0 || H <= 0) return 0;
  const std::size_t area = std::size_t(W) * std::size_t(H);
  switch (Layout) {
    case TVsYuvLayout::I420:
    case TVsYuvLayout::YV12:
      return area + 2 * (area / 4);
    case TVsYuvLayout::NV12:
      // The interleaved plane holds (H div 2) rows of W bytes; the last pair of a row at
      // 2 (W div 2) - 1 lies inside it.
      return area + std::size_t(W) * std::size_t(H / 2);
    case TVsYuvLayout::YUY2:
    case TVsYuvLayout::UYVY:
    case TVsYuvLayout::YVYU:
      return 2 * area;
  }
  return 0;
}
