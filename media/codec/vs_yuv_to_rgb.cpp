#include "media/codec/vs_yuv_to_rgb.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Loops built twice, for AVX2 and for any x86-64, the better one chosen when the program loads.
// The choice runs before the thread sanitizer's runtime is up, so a build with it keeps the one.
#if defined(__SANITIZE_THREAD__)
#define WITH_AVX2_CLONE
#else
#define WITH_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#endif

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

// One row of pixels from its luma bytes and the chroma terms of its pixel pairs (16.16 fixed
// point, the rounding half already added): pair k is pixels 2k and 2k + 1. TieMask is 1 where
// green ends exactly on a half: half-up then becomes half-to-even by clearing the result's lowest
// bit. Written as plain loops over arrays so that the compiler turns them into vector code;
// built for AVX2 as well where it runs.
WITH_AVX2_CLONE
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
  std::vector<std::int16_t> blue16, green16, red16, tie16;  // whole-number terms of the planar layouts
  std::vector<std::uint8_t> luma;
  void Reserve(int W) {
    if (blue.size() >= std::size_t(W)) return;
    blue16.resize(std::size_t(W));
    green16.resize(std::size_t(W));
    red16.resize(std::size_t(W));
    tie16.resize(std::size_t(W));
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
  void Set16(const Tables& t, int X, int U, int V) {
    blue16[std::size_t(X)] = std::int16_t((t.blueU[U] + 32768) >> 16);
    green16[std::size_t(X)] = std::int16_t((32768 - t.greenU[U] - t.greenV[V]) >> 16);
    red16[std::size_t(X)] = std::int16_t((t.redV[V] + 32768) >> 16);
    tie16[std::size_t(X)] = t.tieV[U] == V ? 1 : 0;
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

// One pixel from whole-number chroma terms: Y is whole, so (Y << 16) + term rounded down is
// Y + (term >> 16), which keeps every sum within 16 bits and lets twice as many pixels go
// through each vector step.
inline std::uint32_t WholePixel(std::int16_t Y, std::int16_t B, std::int16_t G, std::int16_t R, std::int16_t Tie) {
  std::int16_t b = std::int16_t(Y + B);
  std::int16_t g = std::int16_t(Y + G);
  std::int16_t r = std::int16_t(Y + R);
  g = std::int16_t(g - (g & Tie));
  b = b < 0 ? 0 : (b > 255 ? 255 : b);
  g = g < 0 ? 0 : (g > 255 ? 255 : g);
  r = r < 0 ? 0 : (r > 255 ? 255 : r);
  return std::uint32_t(std::uint8_t(b)) | (std::uint32_t(std::uint8_t(g)) << 8) | (std::uint32_t(std::uint8_t(r)) << 16);
}

WITH_AVX2_CLONE
void OneRowPixels(const std::uint8_t* __restrict Luma, const std::int16_t* __restrict Blue,
                  const std::int16_t* __restrict Green, const std::int16_t* __restrict Red,
                  const std::int16_t* __restrict TieMask, std::uint32_t* __restrict Destination, int Count) {
  for (int x = 0; x < Count; ++x) Destination[x] = WholePixel(Luma[x], Blue[x], Green[x], Red[x], TieMask[x]);
}

// Two rows that share one set of per-pixel chroma terms, each term loaded once for both. With
// SSE2 eight pixels of each row go through at a time: the saturating pack to bytes is exactly
// the clamp to 0..255, and byte interleaving builds the 32-bit pixels.
void TwoRowPixels(const std::uint8_t* __restrict Luma0, const std::uint8_t* __restrict Luma1,
                  const std::int16_t* __restrict Blue, const std::int16_t* __restrict Green,
                  const std::int16_t* __restrict Red, const std::int16_t* __restrict TieMask,
                  std::uint32_t* __restrict Destination0, std::uint32_t* __restrict Destination1, int Count) {
  int x = 0;
#if defined(__x86_64__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 8 <= Count; x += 8) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Blue + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Green + x));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Red + x));
    const __m128i tie = _mm_loadu_si128(reinterpret_cast<const __m128i*>(TieMask + x));
    const __m128i y0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Luma0 + x)), zero);
    const __m128i y1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Luma1 + x)), zero);
    __m128i g0 = _mm_add_epi16(y0, g);
    __m128i g1 = _mm_add_epi16(y1, g);
    g0 = _mm_sub_epi16(g0, _mm_and_si128(g0, tie));
    g1 = _mm_sub_epi16(g1, _mm_and_si128(g1, tie));
    const __m128i blue = _mm_packus_epi16(_mm_add_epi16(y0, b), _mm_add_epi16(y1, b));  // row 0, then row 1
    const __m128i green = _mm_packus_epi16(g0, g1);
    const __m128i red = _mm_packus_epi16(_mm_add_epi16(y0, r), _mm_add_epi16(y1, r));
    const __m128i bg0 = _mm_unpacklo_epi8(blue, green), bg1 = _mm_unpackhi_epi8(blue, green);
    const __m128i r0 = _mm_unpacklo_epi8(red, zero), r1 = _mm_unpackhi_epi8(red, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Destination0 + x), _mm_unpacklo_epi16(bg0, r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Destination0 + x + 4), _mm_unpackhi_epi16(bg0, r0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Destination1 + x), _mm_unpacklo_epi16(bg1, r1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Destination1 + x + 4), _mm_unpackhi_epi16(bg1, r1));
  }
#endif
  for (; x < Count; ++x) {
    const std::int16_t b = Blue[x], g = Green[x], r = Red[x], tie = TieMask[x];
    Destination0[x] = WholePixel(Luma0[x], b, g, r, tie);
    Destination1[x] = WholePixel(Luma1[x], b, g, r, tie);
  }
}

#if defined(__x86_64__)
struct ChromaTerms {
  __m256i blue, green, red, tie;  // sixteen 16-bit terms, one a pixel
};

// As TwoRowPixels, sixteen pixels of each row at a time. The packs and byte interleaves work
// within each 128-bit half, so pixels 0..7 of a row end up in the low halves and 8..15 in the
// high ones; the stores put them back in order. Streamed: the rows lie on 16-byte boundaries and
// are written past the caches (a frame is larger than they are).
__attribute__((target("avx2"))) inline void SixteenPixels(const std::uint8_t* Luma0, const std::uint8_t* Luma1,
                                                          const ChromaTerms& c, std::uint32_t* Destination0,
                                                          std::uint32_t* Destination1, bool Streamed) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i y0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Luma0)));
  const __m256i y1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Luma1)));
  __m256i g0 = _mm256_add_epi16(y0, c.green);
  __m256i g1 = _mm256_add_epi16(y1, c.green);
  g0 = _mm256_sub_epi16(g0, _mm256_and_si256(g0, c.tie));
  g1 = _mm256_sub_epi16(g1, _mm256_and_si256(g1, c.tie));
  // Per half: row 0's eight pixels, then row 1's.
  const __m256i blue = _mm256_packus_epi16(_mm256_add_epi16(y0, c.blue), _mm256_add_epi16(y1, c.blue));
  const __m256i green = _mm256_packus_epi16(g0, g1);
  const __m256i red = _mm256_packus_epi16(_mm256_add_epi16(y0, c.red), _mm256_add_epi16(y1, c.red));
  const __m256i bg0 = _mm256_unpacklo_epi8(blue, green), bg1 = _mm256_unpackhi_epi8(blue, green);
  const __m256i r0 = _mm256_unpacklo_epi8(red, zero), r1 = _mm256_unpackhi_epi8(red, zero);
  const __m256i row0a = _mm256_unpacklo_epi16(bg0, r0), row0b = _mm256_unpackhi_epi16(bg0, r0);
  const __m256i row1a = _mm256_unpacklo_epi16(bg1, r1), row1b = _mm256_unpackhi_epi16(bg1, r1);
  if (Streamed) {
    auto* d0 = reinterpret_cast<__m128i*>(Destination0);
    auto* d1 = reinterpret_cast<__m128i*>(Destination1);
    _mm_stream_si128(d0, _mm256_castsi256_si128(row0a));
    _mm_stream_si128(d0 + 1, _mm256_castsi256_si128(row0b));
    _mm_stream_si128(d0 + 2, _mm256_extracti128_si256(row0a, 1));
    _mm_stream_si128(d0 + 3, _mm256_extracti128_si256(row0b, 1));
    _mm_stream_si128(d1, _mm256_castsi256_si128(row1a));
    _mm_stream_si128(d1 + 1, _mm256_castsi256_si128(row1b));
    _mm_stream_si128(d1 + 2, _mm256_extracti128_si256(row1a, 1));
    _mm_stream_si128(d1 + 3, _mm256_extracti128_si256(row1b, 1));
    return;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Destination0), _mm256_permute2x128_si256(row0a, row0b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Destination0 + 8), _mm256_permute2x128_si256(row0a, row0b, 0x31));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Destination1), _mm256_permute2x128_si256(row1a, row1b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(Destination1 + 8), _mm256_permute2x128_si256(row1a, row1b, 0x31));
}

inline bool OnSixteenBytes(const std::uint32_t* Row0, const std::uint32_t* Row1) {
  return ((reinterpret_cast<std::uintptr_t>(Row0) | reinterpret_cast<std::uintptr_t>(Row1)) & 15) == 0;
}

__attribute__((target("avx2"))) void TwoRowPixelsAvx2(
    const std::uint8_t* __restrict Luma0, const std::uint8_t* __restrict Luma1, const std::int16_t* __restrict Blue,
    const std::int16_t* __restrict Green, const std::int16_t* __restrict Red, const std::int16_t* __restrict TieMask,
    std::uint32_t* __restrict Destination0, std::uint32_t* __restrict Destination1, int Count) {
  const bool streamed = OnSixteenBytes(Destination0, Destination1);
  int x = 0;
  for (; x + 16 <= Count; x += 16) {
    const ChromaTerms c{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Blue + x)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Green + x)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Red + x)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(TieMask + x))};
    SixteenPixels(Luma0 + x, Luma1 + x, c, Destination0 + x, Destination1 + x, streamed);
  }
  if (streamed) _mm_sfence();
  TwoRowPixels(Luma0 + x, Luma1 + x, Blue + x, Green + x, Red + x, TieMask + x, Destination0 + x, Destination1 + x,
               Count - x);
}
#endif

// Two rows sharing their chroma terms, with the widest vector code the processor runs.
void TwoRows(const std::uint8_t* Luma0, const std::uint8_t* Luma1, const std::int16_t* Blue, const std::int16_t* Green,
             const std::int16_t* Red, const std::int16_t* TieMask, std::uint32_t* Destination0,
             std::uint32_t* Destination1, int Count) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return TwoRowPixelsAvx2(Luma0, Luma1, Blue, Green, Red, TieMask, Destination0, Destination1, Count);
#endif
  TwoRowPixels(Luma0, Luma1, Blue, Green, Red, TieMask, Destination0, Destination1, Count);
}

// The whole-number chroma terms of a row of pixel pairs, pair k (pixels 2k and 2k + 1) from
// chroma sample k: here pairs First..Pairs - 1, with U and V pointing at sample First and the
// next sample Step bytes on.
void ChromaRowScalar(const Tables& t, const std::uint8_t* U, const std::uint8_t* V, int Step, RowTerms& Terms, int First,
                     int Pairs) {
  for (int k = First; k < Pairs; ++k, U += Step, V += Step) {
    Terms.Set16(t, 2 * k, *U, *V);
    Terms.Set16(t, 2 * k + 1, *U, *V);
  }
}

#if defined(__x86_64__)
// The same eight chroma samples at a time, computed rather than looked up, in fixed point with
// 22 fraction bits: each coefficient is off by under half a unit, so a sum is off by under 100
// units (of 2^22 per whole number) from the equation's value plus one half. A value that is no
// whole number lies at least 1 / 10000 (419 units) from one, so adding 128 before rounding down
// gives the true whole part, and a value that is a whole number (green ending exactly on a half)
// shows as a fraction below 256.
__attribute__((target("avx2"))) inline __m256i Paired(__m256i Value) {
  return _mm256_or_si256(_mm256_and_si256(Value, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(Value, 16));
}

// The terms of the eight chroma samples at U and V (Step bytes apart).
__attribute__((target("avx2"))) inline ChromaTerms EightChromaTerms(const std::uint8_t* U, const std::uint8_t* V, int Step) {
  const __m256i bias = _mm256_set1_epi32(128), one = _mm256_set1_epi32(1);
  const __m256i half = _mm256_set1_epi32((1 << 21) + 128), fraction = _mm256_set1_epi32((1 << 22) - 1);
  __m256i u, v;
  if (Step == 1) {
    u = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(U)));
    v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(V)));
  } else {  // U, V byte pairs: V is the byte after U
    const __m256i pairs = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(U)));
    u = _mm256_and_si256(pairs, _mm256_set1_epi32(0xFFFF));
    v = _mm256_srli_epi32(pairs, 16);
  }
  u = _mm256_sub_epi32(u, bias);
  v = _mm256_sub_epi32(v, bias);
  // 1.779, 1.4075, 0.3455 and 0.7169 times 2^22, rounded.
  const __m256i nb = _mm256_add_epi32(_mm256_mullo_epi32(u, _mm256_set1_epi32(7461667)), half);
  const __m256i nr = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(5903483)), half);
  const __m256i ng = _mm256_sub_epi32(_mm256_sub_epi32(half, _mm256_mullo_epi32(u, _mm256_set1_epi32(1449132))),
                                      _mm256_mullo_epi32(v, _mm256_set1_epi32(3006897)));
  const __m256i tie = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(256), _mm256_and_si256(ng, fraction)), one);
  return ChromaTerms{Paired(_mm256_srai_epi32(nb, 22)), Paired(_mm256_srai_epi32(ng, 22)),
                     Paired(_mm256_srai_epi32(nr, 22)), Paired(tie)};
}

__attribute__((target("avx2"))) void ChromaRowAvx2(const Tables& t, const std::uint8_t* U, const std::uint8_t* V, int Step,
                                                   RowTerms& Terms, int Pairs) {
  int k = 0;
  for (; k + 8 <= Pairs; k += 8) {
    const ChromaTerms c = EightChromaTerms(U + k * Step, V + k * Step, Step);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Terms.blue16.data() + 2 * k), c.blue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Terms.green16.data() + 2 * k), c.green);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Terms.red16.data() + 2 * k), c.red);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Terms.tie16.data() + 2 * k), c.tie);
  }
  ChromaRowScalar(t, U + k * Step, V + k * Step, Step, Terms, k, Pairs);
}
#endif

// Both luma rows of a chroma row, sixteen pixels (eight chroma samples) at a time straight from
// the chroma bytes; the pixel pairs done (a multiple of eight).
__attribute__((target("avx2"))) int TwoRowsFromChromaAvx2(const std::uint8_t* Luma0, const std::uint8_t* Luma1,
                                                          const std::uint8_t* U, const std::uint8_t* V, int Step,
                                                          std::uint32_t* Destination0, std::uint32_t* Destination1,
                                                          int Pairs) {
  const bool streamed = OnSixteenBytes(Destination0, Destination1);
  int k = 0;
  for (; k + 8 <= Pairs; k += 8)
    SixteenPixels(Luma0 + 2 * k, Luma1 + 2 * k, EightChromaTerms(U + k * Step, V + k * Step, Step), Destination0 + 2 * k,
                  Destination1 + 2 * k, streamed);
  if (streamed) _mm_sfence();
  return k;
}

void ChromaRow(const Tables& t, const std::uint8_t* U, const std::uint8_t* V, int Step, RowTerms& Terms, int Pairs) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ChromaRowAvx2(t, U, V, Step, Terms, Pairs);
#endif
  ChromaRowScalar(t, U, V, Step, Terms, 0, Pairs);
}

// 4:2:0 with chroma sample (x div 2, y div 2) at UPlane/VPlane + row * ChromaStride + col * Step.
// A last odd column or row shares the chroma of the one before it; a frame without a chroma
// sample (one pixel wide or high) is grey. The chroma terms of a chroma row are spread to one
// entry per pixel once and then serve both luma rows in one pass.
void ConvertPlanar(const std::uint8_t* Luma, const std::uint8_t* UPlane, const std::uint8_t* VPlane,
                   std::size_t ChromaStride, int Step, std::uint32_t* Destination, int H, int W) {
  if (W <= 0 || H <= 0) return;
  const Tables& t = T();
  const int cw = W / 2;
  const int ch = H / 2;
  RowTerms& terms = Terms(W);
  const auto rows = [&](int Y, int Count) {
    const std::uint8_t* l = Luma + std::size_t(W) * Y;
    std::uint32_t* d = Destination + std::size_t(W) * Y;
    if (Count == 2)
      TwoRows(l, l + W, terms.blue16.data(), terms.green16.data(), terms.red16.data(), terms.tie16.data(), d, d + W, W);
    else
      OneRowPixels(l, terms.blue16.data(), terms.green16.data(), terms.red16.data(), terms.tie16.data(), d, W);
  };
  if (cw == 0 || ch == 0) {
    for (int x = 0; x < W; ++x) terms.Set16(t, x, 128, 128);
    for (int y = 0; y < H; ++y) rows(y, 1);
    return;
  }
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    // Most of each row pair straight from the chroma bytes, the rest from terms as below.
    for (int row = 0; row < ch; ++row) {
      const std::uint8_t* u = UPlane + ChromaStride * std::size_t(row);
      const std::uint8_t* v = VPlane + ChromaStride * std::size_t(row);
      const std::uint8_t* l = Luma + std::size_t(W) * std::size_t(2 * row);
      std::uint32_t* d = Destination + std::size_t(W) * std::size_t(2 * row);
      const int done = TwoRowsFromChromaAvx2(l, l + W, u, v, Step, d, d + W, cw);
      ChromaRowScalar(t, u + done * Step, v + done * Step, Step, terms, done, cw);
      if (W & 1) terms.Set16(t, W - 1, u[(cw - 1) * Step], v[(cw - 1) * Step]);
      const int x = 2 * done;
      TwoRowPixels(l + x, l + W + x, terms.blue16.data() + x, terms.green16.data() + x, terms.red16.data() + x,
                   terms.tie16.data() + x, d + x, d + W + x, W - x);
    }
    if (H & 1) {
      // The last row keeps the chroma of the row before it.
      const std::uint8_t* u = UPlane + ChromaStride * std::size_t(ch - 1);
      const std::uint8_t* v = VPlane + ChromaStride * std::size_t(ch - 1);
      ChromaRow(t, u, v, Step, terms, cw);
      if (W & 1) terms.Set16(t, W - 1, u[(cw - 1) * Step], v[(cw - 1) * Step]);
      rows(H - 1, 1);
    }
    return;
  }
#endif
  for (int row = 0; row < ch; ++row) {
    const std::uint8_t* u = UPlane + ChromaStride * std::size_t(row);
    const std::uint8_t* v = VPlane + ChromaStride * std::size_t(row);
    ChromaRow(t, u, v, Step, terms, cw);
    if (W & 1) terms.Set16(t, W - 1, u[(cw - 1) * Step], v[(cw - 1) * Step]);
    rows(2 * row, 2);
  }
  if (H & 1) rows(H - 1, 1);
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
