#include "media/codec/vs_wavelet_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wavelet {

namespace {

const double kInvSqrt2 = static_cast<double>(1.0L / std::sqrt(2.0L));

// Two scratch planes per thread, reused by every level and call (allocating and clearing
// planes of a large picture per level would cost more than the transform itself).
double* Scratch(int Which, std::size_t Size) {
  thread_local std::vector<double> planes[2];
  std::vector<double>& p = planes[Which];
  if (p.size() < Size) p.resize(Size);
  return p.data();
}

// One forward level of the A x N region of Src (stride Stride) into Dst.
void ForwardLevel(const double* Src, double* Dst, int A, int Stride, int N) {
  const int a2 = A / 2, n2 = N / 2;
  double* rows = Scratch(0, static_cast<std::size_t>(A) * N);
  for (int r = 0; r < N; ++r) {
    const double* in = Src + static_cast<std::size_t>(r) * Stride;
    double* out = rows + static_cast<std::size_t>(r) * A;
    if (A % 2 == 1) out[A - 1] = 0;
    for (int k = 0; k < a2; ++k) {
      const double x0 = in[2 * k], x1 = in[2 * k + 1];
      out[k] = (x0 + x1) * kInvSqrt2;
      out[a2 + k] = (x0 - x1) * kInvSqrt2;
    }
  }
  // Src is taken whole into the scratch rows: the columns go straight into Dst (which may be Src).
  for (int k = 0; k < n2; ++k) {
    const double* r0 = rows + static_cast<std::size_t>(2 * k) * A;
    const double* r1 = r0 + A;
    double* lo = Dst + static_cast<std::size_t>(k) * Stride;
    double* hi = Dst + static_cast<std::size_t>(n2 + k) * Stride;
    for (int j = 0; j < A; ++j) {
      lo[j] = (r0[j] + r1[j]) * kInvSqrt2;
      hi[j] = (r0[j] - r1[j]) * kInvSqrt2;
    }
  }
  if (N % 2 == 1) std::fill_n(Dst + static_cast<std::size_t>(N - 1) * Stride, A, 0.0);
}

void InverseLevel(const double* Src, double* Dst, int A, int Stride, int N) {
  const int a2 = A / 2, n2 = N / 2;
  double* cols = Scratch(0, static_cast<std::size_t>(A) * N);
  if (N % 2 == 1) std::fill(cols + static_cast<std::size_t>(N - 1) * A, cols + static_cast<std::size_t>(N) * A, 0.0);
  const bool blendCols = N >= 4;
  // Columns, a whole row pair at a time: the same rule as InversePair, with row pointers.
  auto row = [&](int i) { return Src + static_cast<std::size_t>(i) * Stride; };
  for (int k = 0; k < n2; ++k) {
    double* out0 = cols + static_cast<std::size_t>(2 * k) * A;
    double* out1 = out0 + A;
    const double* lo = row(k);
    const double* hi = row(n2 + k);
    if (!blendCols || k == 0 || k == n2 - 1) {
      for (int j = 0; j < A; ++j) {
        out0[j] = (lo[j] + hi[j]) * kInvSqrt2;
        out1[j] = (lo[j] - hi[j]) * kInvSqrt2;
      }
      continue;
    }
    const double* loPrev = row(k - 1);
    const double* loNext = row(k + 1);
    const double* hiPrev = row(n2 + k - 1);
    const double* hiNext = row(n2 + k + 1);
    const bool firstInner = k == 1, lastInner = k == n2 - 2;
    const double* loPrev2 = firstInner ? loPrev : row(k - 2);
    const double* loNext2 = lastInner ? loNext : row(k + 2);
    int j = 0;
#if defined(__SSE2__)
    // Two columns at a time; the comparisons and the selection give the scalar results bit for
    // bit (no fused multiply-add either way).
    const __m128d inv = _mm_set1_pd(kInvSqrt2), c2 = _mm_set1_pd(0.2), c8 = _mm_set1_pd(0.8);
    const __m128d zero = _mm_setzero_pd();
    const __m128d all = _mm_cmpeq_pd(zero, zero);
    const __m128d lastAll = lastInner ? all : zero, firstAll = firstInner ? all : zero;
    for (; j + 2 <= A; j += 2) {
      const __m128d l = _mm_loadu_pd(lo + j), h = _mm_loadu_pd(hi + j);
      const __m128d p = _mm_loadu_pd(loPrev + j), nx = _mm_loadu_pd(loNext + j);
      const __m128d z = _mm_cmpeq_pd(h, zero);
      const __m128d b0 = _mm_and_pd(_mm_and_pd(z, _mm_cmpeq_pd(_mm_loadu_pd(hiPrev + j), zero)),
                                    _mm_and_pd(_mm_cmpneq_pd(nx, l),
                                               _mm_or_pd(lastAll, _mm_cmpneq_pd(nx, _mm_loadu_pd(loNext2 + j)))));
      const __m128d b1 = _mm_and_pd(_mm_and_pd(z, _mm_cmpeq_pd(_mm_loadu_pd(hiNext + j), zero)),
                                    _mm_and_pd(_mm_cmpneq_pd(p, l),
                                               _mm_or_pd(firstAll, _mm_cmpneq_pd(p, _mm_loadu_pd(loPrev2 + j)))));
      const __m128d m0 = _mm_add_pd(_mm_mul_pd(c2, p), _mm_mul_pd(c8, l));
      const __m128d m1 = _mm_add_pd(_mm_mul_pd(c2, nx), _mm_mul_pd(c8, l));
      const __m128d r0 = _mm_or_pd(_mm_and_pd(b0, m0), _mm_andnot_pd(b0, _mm_add_pd(l, h)));
      const __m128d r1 = _mm_or_pd(_mm_and_pd(b1, m1), _mm_andnot_pd(b1, _mm_sub_pd(l, h)));
      _mm_storeu_pd(out0 + j, _mm_mul_pd(r0, inv));
      _mm_storeu_pd(out1 + j, _mm_mul_pd(r1, inv));
    }
#endif
    for (; j < A; ++j) {
      const double l = lo[j], h = hi[j], p = loPrev[j], nx = loNext[j];
      // Without branches: with h = 0 the plain step gives l / sqrt 2 as the rule's "otherwise".
      const bool zero = h == 0;
      const bool blend0 = zero & (hiPrev[j] == 0) & (nx != l) & (lastInner | (nx != loNext2[j]));
      const bool blend1 = zero & (hiNext[j] == 0) & (p != l) & (firstInner | (p != loPrev2[j]));
      out0[j] = (blend0 ? 0.2 * p + 0.8 * l : l + h) * kInvSqrt2;
      out1[j] = (blend1 ? 0.2 * nx + 0.8 * l : l - h) * kInvSqrt2;
    }
  }
  // The columns are taken whole into the scratch plane: the rows go straight into Dst.
  const bool blendRows = A >= 4;
  for (int r = 0; r < N; ++r) {
    const double* in = cols + static_cast<std::size_t>(r) * A;
    double* out = Dst + static_cast<std::size_t>(r) * Stride;
    if (A % 2 == 1) out[A - 1] = 0;
    const double* lo = in;
    const double* hi = in + a2;
    auto plain = [&](int k) {
      out[2 * k] = (lo[k] + hi[k]) * kInvSqrt2;
      out[2 * k + 1] = (lo[k] - hi[k]) * kInvSqrt2;
    };
    if (!blendRows) {
      for (int k = 0; k < a2; ++k) plain(k);
      continue;
    }
    plain(0);
    // The rule of the columns along the row: scalar at the first and last inner pair, two pairs
    // at a time between them (interleaved on the way out), bit for bit the same results.
    auto blended = [&](int k) {
      const double l = lo[k], h = hi[k];
      const double p = lo[k - 1], nx = lo[k + 1];
      const bool zero = h == 0;
      const bool blend0 = zero & (hi[k - 1] == 0) & (nx != l) & ((k == a2 - 2) | (nx != lo[std::min(k + 2, a2 - 1)]));
      const bool blend1 = zero & (hi[k + 1] == 0) & (p != l) & ((k == 1) | (p != lo[std::max(k - 2, 0)]));
      out[2 * k] = (blend0 ? 0.2 * p + 0.8 * l : l + h) * kInvSqrt2;
      out[2 * k + 1] = (blend1 ? 0.2 * nx + 0.8 * l : l - h) * kInvSqrt2;
    };
    int k = 1;
    if (k < a2 - 1) blended(k++);
#if defined(__SSE2__)
    {
      const __m128d inv = _mm_set1_pd(kInvSqrt2), c2 = _mm_set1_pd(0.2), c8 = _mm_set1_pd(0.8);
      const __m128d zero = _mm_setzero_pd();
      // Pairs k, k + 1 with neither the first (k = 1) nor the last (a2 - 2) inner position.
      for (; k + 1 < a2 - 2; k += 2) {
        const __m128d l = _mm_loadu_pd(lo + k), h = _mm_loadu_pd(hi + k);
        const __m128d p = _mm_loadu_pd(lo + k - 1), nx = _mm_loadu_pd(lo + k + 1);
        const __m128d z = _mm_cmpeq_pd(h, zero);
        const __m128d b0 = _mm_and_pd(_mm_and_pd(z, _mm_cmpeq_pd(_mm_loadu_pd(hi + k - 1), zero)),
                                      _mm_and_pd(_mm_cmpneq_pd(nx, l), _mm_cmpneq_pd(nx, _mm_loadu_pd(lo + k + 2))));
        const __m128d b1 = _mm_and_pd(_mm_and_pd(z, _mm_cmpeq_pd(_mm_loadu_pd(hi + k + 1), zero)),
                                      _mm_and_pd(_mm_cmpneq_pd(p, l), _mm_cmpneq_pd(p, _mm_loadu_pd(lo + k - 2))));
        const __m128d m0 = _mm_add_pd(_mm_mul_pd(c2, p), _mm_mul_pd(c8, l));
        const __m128d m1 = _mm_add_pd(_mm_mul_pd(c2, nx), _mm_mul_pd(c8, l));
        const __m128d r0 = _mm_mul_pd(_mm_or_pd(_mm_and_pd(b0, m0), _mm_andnot_pd(b0, _mm_add_pd(l, h))), inv);
        const __m128d r1 = _mm_mul_pd(_mm_or_pd(_mm_and_pd(b1, m1), _mm_andnot_pd(b1, _mm_sub_pd(l, h))), inv);
        _mm_storeu_pd(out + 2 * k, _mm_unpacklo_pd(r0, r1));
        _mm_storeu_pd(out + 2 * k + 2, _mm_unpackhi_pd(r0, r1));
      }
    }
#endif
    for (; k < a2 - 1; ++k) blended(k);
    plain(a2 - 1);
  }
}

// Calls Fn(row, first column, end column) for the rows of level band K (K = L + 1: low-low).
template <class Fn>
void ForEachBandRow(int W, int H, int K, int L, Fn fn) {
  if (K > L) {
    const int h = H >> (L + 1), w = W >> (L + 1);
    for (int r = 0; r < h; ++r) fn(r, 0, w);
    return;
  }
  const int h = H >> K, w = W >> K, hh = H >> (K + 1), hw = W >> (K + 1);
  for (int r = 0; r < h; ++r) fn(r, r < hh ? hw : 0, w);
}

bool Finite(double V) { return std::isfinite(V); }

std::int32_t RoundToInt(double V) {
  // Nearest, halves to even: adding and taking away 1.5 * 2^52 leaves the rounded value (in the
  // default rounding mode) without a library call. Callers keep |V| within 255; anything else
  // is clamped before the conversion.
  if (!(V > -2147483648.0)) return 0;
  if (V > 2147483647.0) return 2147483647;
  constexpr double kMagic = 6755399441055744.0;
  const double shifted = V + kMagic;
  return static_cast<std::int32_t>(shifted - kMagic);
}

}  // namespace

void WaveletForward(const double* Src, double* Dst, int A, int L, int Stride, int N) {
  if (A <= 0 || N <= 0) return;
  ForwardLevel(Src, Dst, A, Stride, N);
  if (L > 0) WaveletForward(Dst, Dst, A / 2, L - 1, Stride, N / 2);
}

void WaveletInverse(double* Src, double* Dst, int A, int L, int Stride, int N) {
  if (A <= 0 || N <= 0) return;
  if (L > 0) WaveletInverse(Src, Src, A / 2, L - 1, Stride, N / 2);
  InverseLevel(Src, Dst, A, Stride, N);
}

void ForwardColour(const double* R, const double* G, const double* B, int L, int W, int H, double* Y, double* U,
                   double* V) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = R[i], g = G[i], b = B[i];
    const double y = 0.3 * r + 0.59 * g + 0.11 * b;
    Y[i] = y;
    U[i] = 0.493 * (b - y);
    V[i] = 0.877 * (r - y);
  }
  WaveletForward(Y, Y, W, L, W, H);
  WaveletForward(U, U, W, L, W, H);
  WaveletForward(V, V, W, L, W, H);
}

void InverseColour(double* Y, double* U, double* V, int L, int W, int H, double* R, double* G, double* B) {
  WaveletInverse(Y, Y, W, L, W, H);
  WaveletInverse(U, U, W, L, W, H);
  WaveletInverse(V, V, W, L, W, H);
  const std::size_t n = static_cast<std::size_t>(W) * H;
  for (std::size_t i = 0; i < n; ++i) {
    const double y = Y[i], u = U[i], v = V[i];
    const double r = y + 1.140251 * v;
    const double b = y + 2.028398 * u;
    R[i] = r;
    B[i] = b;
    G[i] = (y - 0.3 * r - 0.11 * b) * 1.694915;
  }
}

void ThresholdDetails(double* Plane, int W, int H, int L, double Threshold) {
  const int lh = H >> (L + 1), lw = W >> (L + 1);
  for (int r = 0; r < H; ++r) {
    double* row = Plane + static_cast<std::size_t>(r) * W;
    for (int c = 0; c < W; ++c) {
      if (r < lh && c < lw) continue;
      const double v = row[c];
      if (!Finite(v) || (v != 0 && std::fabs(v) <= Threshold)) row[c] = 0;
    }
  }
}

void QuantizePlane(double* Coefficients, std::int32_t* Integers, int W, int H, int L, int Bits, double* ScaleTable) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  for (std::size_t i = 0; i < n; ++i)
    if (!Finite(Coefficients[i])) Coefficients[i] = 0;
  const double top = static_cast<double>((1 << Bits) - 1);
  for (int k = 0; k <= L + 1; ++k) {
    double lo = 1e8, hi = -1e8;
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const double* row = Coefficients + static_cast<std::size_t>(r) * W;
      for (int c = c0; c < c1; ++c) {
        lo = std::min(lo, row[c]);
        hi = std::max(hi, row[c]);
      }
    });
    const double peak = std::max(std::fabs(lo), std::fabs(hi));
    const double scale = (lo == 0 && hi == 0) || peak == 0 ? 0.0 : top / peak;
    ScaleTable[k] = scale;
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const double* row = Coefficients + static_cast<std::size_t>(r) * W;
      std::int32_t* out = Integers + static_cast<std::size_t>(r) * W;
      for (int c = c0; c < c1; ++c) out[c] = RoundToInt(row[c] * scale);
    });
  }
}

void DequantizePlane(const std::int32_t* Integers, double* Coefficients, int W, int H, int L,
                     const double* ScaleTable) {
  for (int k = 0; k <= L + 1; ++k) {
    const double scale = ScaleTable[k];
    const double step = scale == 0 ? 0.0 : 1.0 / scale;
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const std::int32_t* in = Integers + static_cast<std::size_t>(r) * W;
      double* out = Coefficients + static_cast<std::size_t>(r) * W;
      for (int c = c0; c < c1; ++c) out[c] = step == 0 ? 0.0 : in[c] * step;
    });
  }
}

void EncodePlaneSymbols(const std::int32_t* Integers, int W, int H, int Bits, TPlaneSymbols& Out) {
  Out.Symbols.clear();
  Out.Values.clear();
  const std::size_t n = static_cast<std::size_t>(W) * H;
  const std::size_t longest = 4 * (std::size_t(1) << Bits) - 1;
  const std::size_t shortest = static_cast<std::size_t>((Bits + 4) / 2);
  const std::uint32_t mask = (1u << Bits) - 1;
  std::size_t p = 0;
  while (p < n) {
    const std::int32_t v = Integers[p];
    if (v != 0) {
      Out.Symbols.push_back(v > 0 ? 2 : 3);
      Out.Values.push_back(static_cast<std::uint8_t>(v > 0 ? v : -v));
      ++p;
      continue;
    }
    std::size_t run = 0;
    while (run < longest && p + 1 + run < n - 1 && Integers[p + 1 + run] == 0) ++run;
    if (run > shortest) {
      Out.Symbols.push_back(1);
      Out.Symbols.push_back(static_cast<std::uint8_t>(run >> Bits));
      Out.Values.push_back(static_cast<std::uint8_t>(run & mask));
      p += run + 1;
    } else {
      Out.Symbols.push_back(0);
      ++p;
    }
  }
}

void DecodePlaneSymbols(const std::uint8_t* Symbols, std::size_t SymbolCount, const std::uint8_t* Values,
                        std::size_t ValueCount, int Bits, int W, int H, std::int32_t* Integers) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  std::fill(Integers, Integers + n, 0);
  std::size_t p = 0, s = 0, v = 0;
  while (s < SymbolCount && p < n) {
    const std::uint8_t symbol = Symbols[s++];
    if (symbol == 0) {
      Integers[p++] = 0;
    } else if (symbol == 1) {
      if (s >= SymbolCount || v >= ValueCount) return;
      const std::size_t low = Values[v++];
      const std::size_t high = Symbols[s++];
      const std::size_t run = (high << Bits) + low;
      // The encoder never lets a run cover the last coefficient.
      if (p + run + 1 > n - 1) return;
      p += run + 1;
    } else {
      if (v >= ValueCount) return;
      const std::int32_t value = Values[v++];
      Integers[p++] = symbol == 2 ? value : -value;
    }
  }
}

std::size_t PackedSymbolBytes(std::size_t Count) { return Count / 4 + (Count % 4 != 0 ? 1 : 0); }

void PackSymbols(const std::vector<std::uint8_t>& Symbols, std::vector<std::uint8_t>& Out) {
  Out.assign(PackedSymbolBytes(Symbols.size()), 0);
  for (std::size_t i = 0; i < Symbols.size(); ++i) Out[i / 4] |= static_cast<std::uint8_t>((Symbols[i] & 3) << (2 * (i % 4)));
}

void UnpackSymbols(const std::uint8_t* Bytes, std::size_t Count, std::vector<std::uint8_t>& Symbols) {
  Symbols.resize(Count);
  for (std::size_t i = 0; i < Count; ++i) Symbols[i] = (Bytes[i / 4] >> (2 * (i % 4))) & 3;
}

std::size_t PackedValueBytes(std::size_t Count, int Bits) { return (Count * Bits + 7) / 8; }

void PackValues(const std::vector<std::uint8_t>& Values, int Bits, std::vector<std::uint8_t>& Out) {
  Out.assign(PackedValueBytes(Values.size(), Bits), 0);
  if (Bits == 8) {
    std::copy(Values.begin(), Values.end(), Out.begin());
    return;
  }
  const std::uint32_t mask = (1u << Bits) - 1;
  std::size_t bit = 0;
  for (std::uint8_t value : Values) {
    const std::uint32_t v = value & mask;
    const std::size_t byte = bit / 8, shift = bit % 8;
    Out[byte] |= static_cast<std::uint8_t>(v << shift);
    if (shift + Bits > 8) Out[byte + 1] |= static_cast<std::uint8_t>(v >> (8 - shift));
    bit += Bits;
  }
}

void UnpackValues(const std::uint8_t* Bytes, std::size_t Count, int Bits, std::vector<std::uint8_t>& Values) {
  Values.resize(Count);
  if (Bits == 8) {
    std::copy(Bytes, Bytes + Count, Values.begin());
    return;
  }
  const std::uint32_t mask = (1u << Bits) - 1;
  std::size_t bit = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::size_t byte = bit / 8, shift = bit % 8;
    std::uint32_t v = Bytes[byte] >> shift;
    if (shift + Bits > 8) v |= static_cast<std::uint32_t>(Bytes[byte + 1]) << (8 - shift);
    Values[i] = static_cast<std::uint8_t>(v & mask);
    bit += Bits;
  }
}

}  // namespace wavelet
