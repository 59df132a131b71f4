#include "media/codec/vs_wavelet_kernels.h"

#include "media/codec/vs_wavelet_workers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WAVELET_AVX2 1
#include <immintrin.h>
#endif

namespace wavelet {

namespace {

constexpr int kOpaque = static_cast<int>(0xFF000000u);

#if defined(WAVELET_AVX2)
// Processors with AVX2 (checked once at run time) run the wider forms of the decoder's passes.
// They give the same bits as the narrower ones: the same operations lane by lane, no fused
// multiply-add (not enabled by the target), no reordering of sums.
bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#define WAVELET_AVX2_FN __attribute__((target("avx2")))
// A pass compiled whole for AVX2: everything it calls is built into it, so the compiler's own
// vectorisation of the plain loops also takes four doubles at a time.
#define WAVELET_AVX2_PASS __attribute__((target("avx2"), flatten))
#endif

// The passes are written once for both precisions: the decoder works in double (its exact
// comparisons and roundings give the pictures of every earlier version), the encoder in float.
template <class T>
struct Num;
template <>
struct Num<double> {
  static constexpr double kInvSqrt2 = static_cast<double>(0.70710678118654752440084436210484903928L);
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer, halves to even (the default
  // rounding mode), without a library call; it holds below 2^51 in magnitude.
  static constexpr double kRoundMagic = 6755399441055744.0;
  static constexpr double kRoundLimit = 2147483647.0;
  static constexpr double kMax = DBL_MAX;
#if defined(__SSE2__)
  using V = __m128d;
  static constexpr int kLanes = 2;
  static V Set(double X) { return _mm_set1_pd(X); }
  static V Zero() { return _mm_setzero_pd(); }
  static V Load(const double* P) { return _mm_loadu_pd(P); }
  static void Store(double* P, V X) { _mm_storeu_pd(P, X); }
  static V Add(V A, V B) { return _mm_add_pd(A, B); }
  static V Sub(V A, V B) { return _mm_sub_pd(A, B); }
  static V Mul(V A, V B) { return _mm_mul_pd(A, B); }
  static V Eq(V A, V B) { return _mm_cmpeq_pd(A, B); }
  static V Ne(V A, V B) { return _mm_cmpneq_pd(A, B); }
  static V And(V A, V B) { return _mm_and_pd(A, B); }
  static V Or(V A, V B) { return _mm_or_pd(A, B); }
  static V AndNot(V A, V B) { return _mm_andnot_pd(A, B); }
  static V Low(V A, V B) { return _mm_unpacklo_pd(A, B); }
  static V High(V A, V B) { return _mm_unpackhi_pd(A, B); }
  static V Evens(V A, V B) { return _mm_shuffle_pd(A, B, 0); }
  static V Odds(V A, V B) { return _mm_shuffle_pd(A, B, 3); }
  static V Abs(V A) { return _mm_and_pd(A, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL))); }
  static V Min(V A, V B) { return _mm_min_pd(A, B); }  // A < B ? A : B (B when either is NaN)
  static V Max(V A, V B) { return _mm_max_pd(A, B); }  // A > B ? A : B (B when either is NaN)
  static V Le(V A, V B) { return _mm_cmple_pd(A, B); }
  static V Gt(V A, V B) { return _mm_cmpgt_pd(A, B); }
#endif
};
template <>
struct Num<float> {
  static constexpr float kInvSqrt2 = static_cast<float>(0.70710678118654752440084436210484903928L);
  static constexpr float kRoundMagic = 12582912.0f;  // 1.5 * 2^23: below 2^22 in magnitude
  static constexpr float kRoundLimit = 4194304.0f;
  static constexpr float kMax = FLT_MAX;
#if defined(__SSE2__)
  using V = __m128;
  static constexpr int kLanes = 4;
  static V Set(float X) { return _mm_set1_ps(X); }
  static V Zero() { return _mm_setzero_ps(); }
  static V Load(const float* P) { return _mm_loadu_ps(P); }
  static void Store(float* P, V X) { _mm_storeu_ps(P, X); }
  static V Add(V A, V B) { return _mm_add_ps(A, B); }
  static V Sub(V A, V B) { return _mm_sub_ps(A, B); }
  static V Mul(V A, V B) { return _mm_mul_ps(A, B); }
  static V Eq(V A, V B) { return _mm_cmpeq_ps(A, B); }
  static V Ne(V A, V B) { return _mm_cmpneq_ps(A, B); }
  static V And(V A, V B) { return _mm_and_ps(A, B); }
  static V Or(V A, V B) { return _mm_or_ps(A, B); }
  static V AndNot(V A, V B) { return _mm_andnot_ps(A, B); }
  static V Low(V A, V B) { return _mm_unpacklo_ps(A, B); }
  static V High(V A, V B) { return _mm_unpackhi_ps(A, B); }
  static V Evens(V A, V B) { return _mm_shuffle_ps(A, B, _MM_SHUFFLE(2, 0, 2, 0)); }
  static V Odds(V A, V B) { return _mm_shuffle_ps(A, B, _MM_SHUFFLE(3, 1, 3, 1)); }
  static V Abs(V A) { return _mm_and_ps(A, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
  static V Min(V A, V B) { return _mm_min_ps(A, B); }
  static V Max(V A, V B) { return _mm_max_ps(A, B); }
  static V Le(V A, V B) { return _mm_cmple_ps(A, B); }
  static V Gt(V A, V B) { return _mm_cmpgt_ps(A, B); }
#endif
};

// Planes per thread and precision, reused by every level and call (allocating and clearing
// planes of a large picture per level would cost more than the transform itself).
template <class T>
T* Scratch(int Which, std::size_t Size) {
  thread_local std::vector<T> planes[2];
  std::vector<T>& p = planes[Which];
  if (p.size() < Size) p.resize(Size);
  return p.data();
}

template <class T>
T* Row(T* Plane, int Stride, int R) {
  return Plane + static_cast<std::size_t>(R) * Stride;
}

#if defined(WAVELET_AVX2)
// ForwardRow for double from pair K on, four pairs at a time; gives the next pair.
WAVELET_AVX2_FN int ForwardRowAvx2(const double* __restrict In, double* __restrict Out, int A2, int K) {
  const __m256d inv = _mm256_set1_pd(Num<double>::kInvSqrt2);
  int k = K;
  for (; k + 4 <= A2; k += 4) {
    const __m256d v0 = _mm256_loadu_pd(In + 2 * k), v1 = _mm256_loadu_pd(In + 2 * k + 4);
    // The unpacks give x0 x4 x2 x6 and x1 x5 x3 x7; the permutes put them in order.
    const __m256d even = _mm256_permute4x64_pd(_mm256_unpacklo_pd(v0, v1), 0xD8);
    const __m256d odd = _mm256_permute4x64_pd(_mm256_unpackhi_pd(v0, v1), 0xD8);
    _mm256_storeu_pd(Out + k, _mm256_mul_pd(_mm256_add_pd(even, odd), inv));
    _mm256_storeu_pd(Out + A2 + k, _mm256_mul_pd(_mm256_sub_pd(even, odd), inv));
  }
  return k;
}
#endif

// Forward Haar step along one row of A values: low halves to the left, high to the right; an odd
// last value is not read and its output is 0.
template <class T>
void ForwardRow(const T* __restrict In, T* __restrict Out, int A) {
  using N = Num<T>;
  const int a2 = A / 2;
  if (A % 2 == 1) Out[A - 1] = 0;
  int k = 0;
#if defined(WAVELET_AVX2)
  if constexpr (std::is_same_v<T, double>)
    if (HasAvx2()) k = ForwardRowAvx2(In, Out, a2, k);
#endif
#if defined(__SSE2__)
  const typename N::V inv = N::Set(N::kInvSqrt2);
  for (; k + N::kLanes <= a2; k += N::kLanes) {
    const typename N::V v0 = N::Load(In + 2 * k), v1 = N::Load(In + 2 * k + N::kLanes);
    const typename N::V even = N::Evens(v0, v1), odd = N::Odds(v0, v1);
    N::Store(Out + k, N::Mul(N::Add(even, odd), inv));
    N::Store(Out + a2 + k, N::Mul(N::Sub(even, odd), inv));
  }
#endif
  for (; k < a2; ++k) {
    const T x0 = In[2 * k], x1 = In[2 * k + 1];
    Out[k] = (x0 + x1) * N::kInvSqrt2;
    Out[a2 + k] = (x0 - x1) * N::kInvSqrt2;
  }
}

// Forward Haar step down the columns of a row pair.
template <class T>
void ForwardColumns(const T* __restrict R0, const T* __restrict R1, T* __restrict Lo, T* __restrict Hi, int A) {
  for (int j = 0; j < A; ++j) {
    Lo[j] = (R0[j] + R1[j]) * Num<T>::kInvSqrt2;
    Hi[j] = (R0[j] - R1[j]) * Num<T>::kInvSqrt2;
  }
}

// One forward level of the A x N region of Src (stride Stride) into Dst (which may be Src).
template <class T>
void ForwardLevel(const T* Src, T* Dst, int A, int Stride, int N) {
  const int n2 = N / 2;
  T* rows = Scratch<T>(0, static_cast<std::size_t>(A) * 2 * n2);
  for (int r = 0; r < 2 * n2; ++r) ForwardRow(Row(Src, Stride, r), Row(rows, A, r), A);
  for (int k = 0; k < n2; ++k)
    ForwardColumns<T>(Row(rows, A, 2 * k), Row(rows, A, 2 * k + 1), Row(Dst, Stride, k), Row(Dst, Stride, n2 + k), A);
  if (N % 2 == 1) std::fill_n(Row(Dst, Stride, N - 1), A, T(0));
}

// The blend of the inverse for pairs with zero detail, Lanes values at a time: Out0 / Out1 get
// the rows (or columns) 2k and 2k + 1. Blend0 / Blend1 are the rule's conditions.
template <class T>
struct BlendStep {
#if defined(__SSE2__)
  using N = Num<T>;
  using V = typename N::V;
  V inv = N::Set(N::kInvSqrt2), c2 = N::Set(T(0.2)), c8 = N::Set(T(0.8)), zero = N::Zero();
  // L, H: low and high values; P, X: previous and next low; HP, HX: previous and next high;
  // P2, X2: the low values two back and two ahead; First / Last: all-ones when k is the first /
  // last inner position.
  void operator()(V L, V H, V P, V X, V HP, V HX, V P2, V X2, V First, V Last, V& Out0, V& Out1) const {
    const V z = N::Eq(H, zero);
    const V b0 = N::And(N::And(z, N::Eq(HP, zero)), N::And(N::Ne(X, L), N::Or(Last, N::Ne(X, X2))));
    const V b1 = N::And(N::And(z, N::Eq(HX, zero)), N::And(N::Ne(P, L), N::Or(First, N::Ne(P, P2))));
    const V m0 = N::Add(N::Mul(c2, P), N::Mul(c8, L));
    const V m1 = N::Add(N::Mul(c2, X), N::Mul(c8, L));
    Out0 = N::Mul(N::Or(N::And(b0, m0), N::AndNot(b0, N::Add(L, H))), inv);
    Out1 = N::Mul(N::Or(N::And(b1, m1), N::AndNot(b1, N::Sub(L, H))), inv);
  }
#endif
};

// The rows the inverse column step of pair k reads: low rows k - 2 .. k + 2 and high rows
// k - 1 .. k + 1 (the first and last inner pairs read their neighbours' rows in place of the ones
// two away). Plain pairs (the first, the last, and all of a region under 4 rows) read lo and hi.
template <class T>
struct PairRows {
  const T *lo, *hi, *loPrev = nullptr, *loNext = nullptr, *hiPrev = nullptr, *hiNext = nullptr, *loPrev2 = nullptr,
                    *loNext2 = nullptr;
  bool plain = true, firstInner = false, lastInner = false;
};

// The rows of pair k of an N-row region; Lo(r) and Hi(r) give low row r and high row r.
template <class T, class LoRow, class HiRow>
PairRows<T> RowsOfPair(int N, int k, LoRow Lo, HiRow Hi) {
  const int n2 = N / 2;
  PairRows<T> r{Lo(k), Hi(k)};
  if (N < 4 || k == 0 || k == n2 - 1) return r;
  r.plain = false;
  r.loPrev = Lo(k - 1);
  r.loNext = Lo(k + 1);
  r.hiPrev = Hi(k - 1);
  r.hiNext = Hi(k + 1);
  r.firstInner = k == 1;
  r.lastInner = k == n2 - 2;
  r.loPrev2 = r.firstInner ? r.loPrev : Lo(k - 2);
  r.loNext2 = r.lastInner ? r.loNext : Lo(k + 2);
  return r;
}

#if defined(WAVELET_AVX2)
// The same inverse steps for double, four columns at a time, on processors with AVX2. Lane by
// lane they are the SSE2 steps' operations, so they give the same bits: no fused multiply-add,
// comparisons with the scalar forms' treatment of not-a-number.
WAVELET_AVX2_FN inline void BlendLanes4(__m256d L, __m256d H, __m256d P, __m256d X, __m256d HP, __m256d HX,
                                        __m256d P2, __m256d X2, __m256d First, __m256d Last, __m256d& Out0,
                                        __m256d& Out1) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d z = _mm256_cmp_pd(H, zero, _CMP_EQ_OQ);
  const __m256d b0 = _mm256_and_pd(_mm256_and_pd(z, _mm256_cmp_pd(HP, zero, _CMP_EQ_OQ)),
                                   _mm256_and_pd(_mm256_cmp_pd(X, L, _CMP_NEQ_UQ),
                                                 _mm256_or_pd(Last, _mm256_cmp_pd(X, X2, _CMP_NEQ_UQ))));
  const __m256d b1 = _mm256_and_pd(_mm256_and_pd(z, _mm256_cmp_pd(HX, zero, _CMP_EQ_OQ)),
                                   _mm256_and_pd(_mm256_cmp_pd(P, L, _CMP_NEQ_UQ),
                                                 _mm256_or_pd(First, _mm256_cmp_pd(P, P2, _CMP_NEQ_UQ))));
  const __m256d c2 = _mm256_set1_pd(0.2), c8 = _mm256_set1_pd(0.8), inv = _mm256_set1_pd(Num<double>::kInvSqrt2);
  const __m256d m0 = _mm256_add_pd(_mm256_mul_pd(c2, P), _mm256_mul_pd(c8, L));
  const __m256d m1 = _mm256_add_pd(_mm256_mul_pd(c2, X), _mm256_mul_pd(c8, L));
  Out0 = _mm256_mul_pd(_mm256_or_pd(_mm256_and_pd(b0, m0), _mm256_andnot_pd(b0, _mm256_add_pd(L, H))), inv);
  Out1 = _mm256_mul_pd(_mm256_or_pd(_mm256_and_pd(b1, m1), _mm256_andnot_pd(b1, _mm256_sub_pd(L, H))), inv);
}

// InverseColumnRows for the inner pairs' first A - A % 4 columns; gives the columns done.
WAVELET_AVX2_FN int InverseColumnsAvx2(const PairRows<double>& R, int A, double* __restrict Out0,
                                       double* __restrict Out1) {
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), none = _mm256_setzero_pd();
  const __m256d first = R.firstInner ? all : none, last = R.lastInner ? all : none;
  int j = 0;
  for (; j + 4 <= A; j += 4) {
    __m256d r0, r1;
    BlendLanes4(_mm256_loadu_pd(R.lo + j), _mm256_loadu_pd(R.hi + j), _mm256_loadu_pd(R.loPrev + j),
                _mm256_loadu_pd(R.loNext + j), _mm256_loadu_pd(R.hiPrev + j), _mm256_loadu_pd(R.hiNext + j),
                _mm256_loadu_pd(R.loPrev2 + j), _mm256_loadu_pd(R.loNext2 + j), first, last, r0, r1);
    _mm256_storeu_pd(Out0 + j, r0);
    _mm256_storeu_pd(Out1 + j, r1);
  }
  return j;
}

// InverseRow's inner positions from K on, four at a time, none of them the first or the last
// inner position; gives the next position.
WAVELET_AVX2_FN int InverseRowAvx2(const double* __restrict In, double* __restrict Out, int A, int K) {
  const int a2 = A / 2;
  const double* lo = In;
  const double* hi = In + a2;
  const __m256d none = _mm256_setzero_pd();
  int k = K;
  for (; k + 3 < a2 - 2; k += 4) {
    __m256d r0, r1;
    BlendLanes4(_mm256_loadu_pd(lo + k), _mm256_loadu_pd(hi + k), _mm256_loadu_pd(lo + k - 1),
                _mm256_loadu_pd(lo + k + 1), _mm256_loadu_pd(hi + k - 1), _mm256_loadu_pd(hi + k + 1),
                _mm256_loadu_pd(lo + k - 2), _mm256_loadu_pd(lo + k + 2), none, none, r0, r1);
    // r0 = out 2k, 2k+2, 2k+4, 2k+6; r1 = out 2k+1, ...: interleaved into two stores.
    const __m256d a = _mm256_unpacklo_pd(r0, r1), b = _mm256_unpackhi_pd(r0, r1);
    _mm256_storeu_pd(Out + 2 * k, _mm256_permute2f128_pd(a, b, 0x20));
    _mm256_storeu_pd(Out + 2 * k + 4, _mm256_permute2f128_pd(a, b, 0x31));
  }
  return k;
}
#endif

// Inverse column step of one pair of A columns into Out0 and Out1 (rows 2k and 2k + 1). Inner
// pairs with zero detail blend with their neighbours (the rule of WaveletInverse).
template <class T>
void InverseColumnRows(const PairRows<T>& R, int A, T* __restrict Out0, T* __restrict Out1) {
  constexpr T inv = Num<T>::kInvSqrt2;
  const T* lo = R.lo;
  const T* hi = R.hi;
  if (R.plain) {
    for (int j = 0; j < A; ++j) {
      Out0[j] = (lo[j] + hi[j]) * inv;
      Out1[j] = (lo[j] - hi[j]) * inv;
    }
    return;
  }
  const T *loPrev = R.loPrev, *loNext = R.loNext, *hiPrev = R.hiPrev, *hiNext = R.hiNext, *loPrev2 = R.loPrev2,
          *loNext2 = R.loNext2;
  const bool firstInner = R.firstInner, lastInner = R.lastInner;
  int j = 0;
#if defined(WAVELET_AVX2)
  if constexpr (std::is_same_v<T, double>)
    if (HasAvx2()) j = InverseColumnsAvx2(R, A, Out0, Out1);
#endif
#if defined(__SSE2__)
  // Several columns at a time; the comparisons and the selection give the scalar results bit for bit.
  using Nm = Num<T>;
  const BlendStep<T> step;
  const typename Nm::V all = Nm::Eq(step.zero, step.zero);
  const typename Nm::V lastAll = lastInner ? all : step.zero, firstAll = firstInner ? all : step.zero;
  for (; j + Nm::kLanes <= A; j += Nm::kLanes) {
    typename Nm::V r0, r1;
    step(Nm::Load(lo + j), Nm::Load(hi + j), Nm::Load(loPrev + j), Nm::Load(loNext + j), Nm::Load(hiPrev + j),
         Nm::Load(hiNext + j), Nm::Load(loPrev2 + j), Nm::Load(loNext2 + j), firstAll, lastAll, r0, r1);
    Nm::Store(Out0 + j, r0);
    Nm::Store(Out1 + j, r1);
  }
#endif
  for (; j < A; ++j) {
    const T l = lo[j], h = hi[j], p = loPrev[j], nx = loNext[j];
    // Without branches: with h = 0 the plain step gives l / sqrt 2 as the rule's "otherwise".
    const bool zero = h == 0;
    const bool blend0 = zero & (hiPrev[j] == 0) & (nx != l) & (lastInner | (nx != loNext2[j]));
    const bool blend1 = zero & (hiNext[j] == 0) & (p != l) & (firstInner | (p != loPrev2[j]));
    Out0[j] = (blend0 ? T(0.2) * p + T(0.8) * l : l + h) * inv;
    Out1[j] = (blend1 ? T(0.2) * nx + T(0.8) * l : l - h) * inv;
  }
}

// Inverse column step for pair k of the A x N region of Src: rows 2k and 2k + 1 into Out0 and Out1.
template <class T>
void InverseColumnPair(const T* Src, int Stride, int A, int N, int k, T* __restrict Out0, T* __restrict Out1) {
  const int n2 = N / 2;
  auto lo = [&](int r) { return Row(Src, Stride, r); };
  auto hi = [&](int r) { return Row(Src, Stride, n2 + r); };
  InverseColumnRows(RowsOfPair<T>(N, k, lo, hi), A, Out0, Out1);
}

// Inverse row step of one row of A values (low half, high half) into interleaved pairs, with the
// column rule along the row; an odd last output is 0.
template <class T>
void InverseRow(const T* __restrict In, T* __restrict Out, int A) {
  constexpr T inv = Num<T>::kInvSqrt2;
  const int a2 = A / 2;
  if (A % 2 == 1) Out[A - 1] = 0;
  const T* lo = In;
  const T* hi = In + a2;
  auto plain = [&](int k) {
    Out[2 * k] = (lo[k] + hi[k]) * inv;
    Out[2 * k + 1] = (lo[k] - hi[k]) * inv;
  };
  if (A < 4) {
    for (int k = 0; k < a2; ++k) plain(k);
    return;
  }
  plain(0);
  auto blended = [&](int k) {
    const T l = lo[k], h = hi[k];
    const T p = lo[k - 1], nx = lo[k + 1];
    const bool zero = h == 0;
    const bool blend0 = zero & (hi[k - 1] == 0) & (nx != l) & ((k == a2 - 2) | (nx != lo[std::min(k + 2, a2 - 1)]));
    const bool blend1 = zero & (hi[k + 1] == 0) & (p != l) & ((k == 1) | (p != lo[std::max(k - 2, 0)]));
    Out[2 * k] = (blend0 ? T(0.2) * p + T(0.8) * l : l + h) * inv;
    Out[2 * k + 1] = (blend1 ? T(0.2) * nx + T(0.8) * l : l - h) * inv;
  };
  int k = 1;
  if (k < a2 - 1) blended(k++);
#if defined(WAVELET_AVX2)
  if constexpr (std::is_same_v<T, double>)
    if (HasAvx2()) k = InverseRowAvx2(In, Out, A, k);
#endif
#if defined(__SSE2__)
  {
    using Nm = Num<T>;
    constexpr int n = Nm::kLanes;
    const BlendStep<T> step;
    // Positions k .. k + n - 1, none of them the first (1) or the last (a2 - 2) inner position.
    for (; k + n - 1 < a2 - 2; k += n) {
      typename Nm::V r0, r1;
      step(Nm::Load(lo + k), Nm::Load(hi + k), Nm::Load(lo + k - 1), Nm::Load(lo + k + 1), Nm::Load(hi + k - 1),
           Nm::Load(hi + k + 1), Nm::Load(lo + k - 2), Nm::Load(lo + k + 2), step.zero, step.zero, r0, r1);
      Nm::Store(Out + 2 * k, Nm::Low(r0, r1));
      Nm::Store(Out + 2 * k + n, Nm::High(r0, r1));
    }
  }
#endif
  for (; k < a2 - 1; ++k) blended(k);
  plain(a2 - 1);
}

template <class T>
void InverseLevel(const T* Src, T* Dst, int A, int Stride, int N) {
  const int n2 = N / 2;
  T* cols = Scratch<T>(0, static_cast<std::size_t>(A) * N);
  for (int k = 0; k < n2; ++k) InverseColumnPair(Src, Stride, A, N, k, Row(cols, A, 2 * k), Row(cols, A, 2 * k + 1));
  if (N % 2 == 1) std::fill_n(Row(cols, A, N - 1), A, T(0));
  // The columns are taken whole into the scratch plane: the rows go straight into Dst.
  for (int r = 0; r < N; ++r) InverseRow(Row(cols, A, r), Row(Dst, Stride, r), A);
}

template <class T>
void Forward(const T* Src, T* Dst, int A, int L, int Stride, int N) {
  if (A <= 0 || N <= 0) return;
  ForwardLevel(Src, Dst, A, Stride, N);
  if (L > 0) Forward(Dst, Dst, A / 2, L - 1, Stride, N / 2);
}

template <class T>
void Inverse(T* Src, T* Dst, int A, int L, int Stride, int N) {
  if (A <= 0 || N <= 0) return;
  if (L > 0) Inverse(Src, Src, A / 2, L - 1, Stride, N / 2);
  InverseLevel(Src, Dst, A, Stride, N);
}

template <class T>
void ColourRowForward(T* __restrict R, T* __restrict G, T* __restrict B, int W) {
  for (int i = 0; i < W; ++i) {
    const T r = R[i], g = G[i], b = B[i];
    const T y = T(0.3) * r + T(0.59) * g + T(0.11) * b;
    R[i] = y;
    G[i] = T(0.493) * (b - y);
    B[i] = T(0.877) * (r - y);
  }
}

template <class T>
void ColourRowInverse(T* __restrict Y, T* __restrict U, T* __restrict V, int W) {
  for (int i = 0; i < W; ++i) {
    const T y = Y[i], u = U[i], v = V[i];
    const T r = y + T(1.140251) * v;
    const T b = y + T(2.028398) * u;
    Y[i] = r;
    V[i] = b;
    U[i] = (y - T(0.3) * r - T(0.11) * b) * T(1.694915);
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

// Finite values stay, anything else becomes 0.
template <class T>
T FiniteOrZero(T V) {
  return std::fabs(V) <= Num<T>::kMax ? V : T(0);
}

// A clean (finite) value times Scale, rounded to the nearest integer (halves to even); beyond
// the 32-bit range it stays at the range's ends.
template <class T>
T Rounded(T V, T Scale) {
  using N = Num<T>;
  const T s = std::clamp(V * Scale, -N::kRoundLimit, N::kRoundLimit);
  return (s + N::kRoundMagic) - N::kRoundMagic;
}

// 0 at or below 0 (and NaN), 255 at or above 255, else rounded to nearest, halves to even.
template <class T>
std::uint32_t ToByte(T V) {
  const T c = V > T(0) ? (V < T(255) ? V : T(255)) : T(0);
  return static_cast<std::uint32_t>((c + Num<T>::kRoundMagic) - Num<T>::kRoundMagic);
}

#if defined(__SSE2__)
// Rounded, ToByte's clamp and rounding, lane by lane: the minimum and maximum instructions give
// the comparisons of the scalar forms, not-a-number included, so the results are the same bits.
template <class T>
typename Num<T>::V RoundedLanes(typename Num<T>::V V, typename Num<T>::V Scale) {
  using N = Num<T>;
  const typename N::V s = N::Max(N::Set(-N::kRoundLimit), N::Min(N::Set(N::kRoundLimit), N::Mul(V, Scale)));
  return N::Sub(N::Add(s, N::Set(N::kRoundMagic)), N::Set(N::kRoundMagic));
}

__m128i ByteLanes(__m128d V) {
  using N = Num<double>;
  const __m128d c = N::Min(N::Max(V, N::Zero()), N::Set(255.0));
  return _mm_cvttpd_epi32(N::Sub(N::Add(c, N::Set(N::kRoundMagic)), N::Set(N::kRoundMagic)));
}

// Four bytes of a row of doubles as four 32-bit lanes.
__m128i Bytes4(const double* P) { return _mm_unpacklo_epi64(ByteLanes(_mm_loadu_pd(P)), ByteLanes(_mm_loadu_pd(P + 2))); }

// The largest lane of magnitudes (never NaN, so the order of comparison does not matter).
template <class T>
T LargestLane(typename Num<T>::V A) {
  T lanes[Num<T>::kLanes];
  Num<T>::Store(lanes, A);
  T m = lanes[0];
  for (int i = 1; i < Num<T>::kLanes; ++i) m = std::max(m, lanes[i]);
  return m;
}
#endif

// ThresholdDetails on Count values; gives their largest magnitude after it.
template <class T>
T ThresholdRun(T* Values, int Count, T Threshold) {
  T peak = 0;
  int c = 0;
#if defined(__SSE2__)
  using N = Num<T>;
  const typename N::V t = N::Set(Threshold), top = N::Set(N::kMax);
  typename N::V lanes = N::Zero();
  for (; c + N::kLanes <= Count; c += N::kLanes) {
    const typename N::V v = N::Load(Values + c), a = N::Abs(v);
    const typename N::V keep = N::And(N::Gt(a, t), N::Le(a, top));
    N::Store(Values + c, N::And(v, keep));
    lanes = N::Max(lanes, N::And(a, keep));
  }
  peak = LargestLane<T>(lanes);
#endif
  for (; c < Count; ++c) {
    const T a = std::fabs(Values[c]);
    const T v = ((a > Threshold) & (a <= Num<T>::kMax)) ? Values[c] : T(0);
    Values[c] = v;
    peak = std::max(peak, std::fabs(v));
  }
  return peak;
}

#if defined(WAVELET_AVX2)
// ForwardColumnsClean from C0 on, four columns at a time; gives the next column.
WAVELET_AVX2_FN int ForwardColumnsCleanAvx2(const double* __restrict R0, const double* __restrict R1,
                                            double* __restrict Lo, double* __restrict Hi, int C0, int C1,
                                            double& LoPeak, double& HiPeak) {
  const __m256d top = _mm256_set1_pd(DBL_MAX), s = _mm256_set1_pd(Num<double>::kInvSqrt2);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  __m256d loLanes = _mm256_set1_pd(LoPeak), hiLanes = _mm256_set1_pd(HiPeak);
  int c = C0;
  for (; c + 4 <= C1; c += 4) {
    const __m256d a = _mm256_loadu_pd(R0 + c), b = _mm256_loadu_pd(R1 + c);
    const __m256d l = _mm256_mul_pd(_mm256_add_pd(a, b), s), h = _mm256_mul_pd(_mm256_sub_pd(a, b), s);
    const __m256d la = _mm256_and_pd(l, magnitude), ha = _mm256_and_pd(h, magnitude);
    const __m256d lKeep = _mm256_cmp_pd(la, top, _CMP_LE_OQ), hKeep = _mm256_cmp_pd(ha, top, _CMP_LE_OQ);
    _mm256_storeu_pd(Lo + c, _mm256_and_pd(l, lKeep));
    _mm256_storeu_pd(Hi + c, _mm256_and_pd(h, hKeep));
    loLanes = _mm256_max_pd(loLanes, _mm256_and_pd(la, lKeep));
    hiLanes = _mm256_max_pd(hiLanes, _mm256_and_pd(ha, hKeep));
  }
  double lanes[4];
  _mm256_storeu_pd(lanes, loLanes);
  LoPeak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  _mm256_storeu_pd(lanes, hiLanes);
  HiPeak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
  return c;
}
#endif

// The forward column step of a row pair (ForwardColumns) for the columns [C0, C1) with the
// quantiser's clean-up on the way (what is not finite becomes 0): Lo's values there raise LoPeak,
// Hi's raise HiPeak, to their largest magnitudes. Each output is written once.
void ForwardColumnsClean(const double* __restrict R0, const double* __restrict R1, double* __restrict Lo,
                         double* __restrict Hi, int C0, int C1, double& LoPeak, double& HiPeak) {
  constexpr double inv = Num<double>::kInvSqrt2;
  int c = C0;
#if defined(WAVELET_AVX2)
  if (HasAvx2()) c = ForwardColumnsCleanAvx2(R0, R1, Lo, Hi, c, C1, LoPeak, HiPeak);
#endif
#if defined(__SSE2__)
  using N = Num<double>;
  const N::V top = N::Set(N::kMax), s = N::Set(inv);
  N::V loLanes = N::Set(LoPeak), hiLanes = N::Set(HiPeak);
  for (; c + N::kLanes <= C1; c += N::kLanes) {
    const N::V a = N::Load(R0 + c), b = N::Load(R1 + c);
    const N::V l = N::Mul(N::Add(a, b), s), h = N::Mul(N::Sub(a, b), s);
    const N::V la = N::Abs(l), ha = N::Abs(h);
    const N::V lKeep = N::Le(la, top), hKeep = N::Le(ha, top);
    N::Store(Lo + c, N::And(l, lKeep));
    N::Store(Hi + c, N::And(h, hKeep));
    loLanes = N::Max(loLanes, N::And(la, lKeep));
    hiLanes = N::Max(hiLanes, N::And(ha, hKeep));
  }
  LoPeak = LargestLane<double>(loLanes);
  HiPeak = LargestLane<double>(hiLanes);
#endif
  for (; c < C1; ++c) {
    const double l = FiniteOrZero((R0[c] + R1[c]) * inv), h = FiniteOrZero((R0[c] - R1[c]) * inv);
    Lo[c] = l;
    Hi[c] = h;
    LoPeak = std::max(LoPeak, std::fabs(l));
    HiPeak = std::max(HiPeak, std::fabs(h));
  }
}

template <class T>
void ThresholdBands(T* Plane, int W, int H, int L, double Threshold, float* Peaks, int FirstBand) {
  const T t = static_cast<T>(Threshold);
  for (int k = FirstBand; k <= L + 1; ++k) {
    T peak = 0;
    std::size_t seen = 0;
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      T* row = Row(Plane, W, r);
      if (k <= L) {
        peak = std::max(peak, ThresholdRun(row + c0, c1 - c0, t));
      } else {
        for (int c = c0; c < c1; ++c) {
          const T v = FiniteOrZero(row[c]);
          row[c] = v;
          peak = std::max(peak, std::fabs(v));
        }
      }
      seen += static_cast<std::size_t>(c1 - c0);
    });
    // An empty band keeps the starting bounds of the quantiser's search (+-1e8).
    Peaks[k] = seen == 0 ? 1e8f : static_cast<float>(peak);
  }
}

template <class T>
void QuantizeBands(const T* Coefficients, std::int32_t* Integers, int W, int H, int L, const double* ScaleTable) {
  for (int k = 0; k <= L + 1; ++k) {
    const T scale = static_cast<T>(ScaleTable[k]);
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const T* in = Row(Coefficients, W, r);
      std::int32_t* out = Integers + static_cast<std::size_t>(r) * W;
      int c = c0;
#if defined(__SSE2__)
      if constexpr (std::is_same_v<T, float>) {
        const __m128 s = _mm_set1_ps(scale);
        for (; c + 4 <= c1; c += 4)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                           _mm_cvttps_epi32(RoundedLanes<float>(_mm_loadu_ps(in + c), s)));
      }
#endif
      for (; c < c1; ++c) out[c] = static_cast<std::int32_t>(Rounded(in[c], scale));
    });
  }
}

}  // namespace

void WaveletForward(const double* Src, double* Dst, int A, int L, int Stride, int N) {
  Forward(Src, Dst, A, L, Stride, N);
}
void WaveletForward(const float* Src, float* Dst, int A, int L, int Stride, int N) {
  Forward(Src, Dst, A, L, Stride, N);
}

void WaveletInverse(double* Src, double* Dst, int A, int L, int Stride, int N) { Inverse(Src, Dst, A, L, Stride, N); }

void ForwardColour(const double* R, const double* G, const double* B, int L, int W, int H, double* Y, double* U,
                   double* V) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  if (Y != R) std::copy(R, R + n, Y);
  if (U != G) std::copy(G, G + n, U);
  if (V != B) std::copy(B, B + n, V);
  for (int r = 0; r < H; ++r) ColourRowForward(Row(Y, W, r), Row(U, W, r), Row(V, W, r), W);
  WaveletForward(Y, Y, W, L, W, H);
  WaveletForward(U, U, W, L, W, H);
  WaveletForward(V, V, W, L, W, H);
}

void InverseColour(double* Y, double* U, double* V, int L, int W, int H, double* R, double* G, double* B) {
  WaveletInverse(Y, R, W, L, W, H);
  WaveletInverse(U, G, W, L, W, H);
  WaveletInverse(V, B, W, L, W, H);
  for (int r = 0; r < H; ++r) ColourRowInverse(Row(R, W, r), Row(G, W, r), Row(B, W, r), W);
}

void ThresholdDetails(double* Plane, int W, int H, int L, double Threshold) {
  float peaks[kScaleEntries];
  ThresholdBands(Plane, W, H, L, Threshold, peaks, 0);
}

void ThresholdAndPeaks(float* Plane, int W, int H, int L, double Threshold, float* Peaks, int FirstBand) {
  ThresholdBands(Plane, W, H, L, Threshold, Peaks, FirstBand);
}

void ScalesFromPeaks(const float* Peaks, int L, int Bits, double* ScaleTable) {
  const double top = static_cast<double>((1 << Bits) - 1);
  for (int k = 0; k <= L + 1; ++k) ScaleTable[k] = Peaks[k] == 0 ? 0.0 : top / Peaks[k];
}

void ScalesFromPeaks(const double* Peaks, int L, int Bits, double* ScaleTable) {
  const double top = static_cast<double>((1 << Bits) - 1);
  for (int k = 0; k <= L + 1; ++k) ScaleTable[k] = Peaks[k] == 0 ? 0.0 : top / Peaks[k];
}

void QuantizeWithScales(const float* Coefficients, std::int32_t* Integers, int W, int H, int L,
                        const double* ScaleTable) {
  QuantizeBands(Coefficients, Integers, W, H, L, ScaleTable);
}

void QuantizePlane(double* Coefficients, std::int32_t* Integers, int W, int H, int L, int Bits, double* ScaleTable) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  for (std::size_t i = 0; i < n; ++i) Coefficients[i] = FiniteOrZero(Coefficients[i]);
  const double top = static_cast<double>((1 << Bits) - 1);
  for (int k = 0; k <= L + 1; ++k) {
    double lo = 1e8, hi = -1e8;
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const double* row = Row(Coefficients, W, r);
      for (int c = c0; c < c1; ++c) {
        lo = std::min(lo, row[c]);
        hi = std::max(hi, row[c]);
      }
    });
    const double peak = std::max(std::fabs(lo), std::fabs(hi));
    ScaleTable[k] = (lo == 0 && hi == 0) || peak == 0 ? 0.0 : top / peak;
  }
  QuantizeBands<double>(Coefficients, Integers, W, H, L, ScaleTable);
}

namespace {

#if defined(WAVELET_AVX2)
// DequantizeRun's multiplication by Step, four values at a time; gives the values done.
WAVELET_AVX2_FN int DequantizeRunAvx2(const std::int32_t* In, double* Out, int Count, double Step) {
  const __m256d s = _mm256_set1_pd(Step);
  int c = 0;
  for (; c + 4 <= Count; c += 4)
    _mm256_storeu_pd(Out + c,
                     _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(In + c))), s));
  return c;
}
#endif

void DequantizeRun(const std::int32_t* In, double* Out, int Count, double Scale) {
  const double step = Scale == 0 ? 0.0 : 1.0 / Scale;
  if (step == 0) {
    std::fill_n(Out, Count, 0.0);
    return;
  }
  int c = 0;
#if defined(WAVELET_AVX2)
  if (HasAvx2()) c = DequantizeRunAvx2(In, Out, Count, step);
#endif
#if defined(__SSE2__)
  const __m128d s = _mm_set1_pd(step);
  for (; c + 2 <= Count; c += 2)
    _mm_storeu_pd(Out + c, _mm_mul_pd(_mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(In + c))), s));
#endif
  for (; c < Count; ++c) Out[c] = In[c] * step;
}

}  // namespace

void DequantizePlane(const std::int32_t* Integers, double* Coefficients, int W, int H, int L, const double* ScaleTable,
                     int FirstBand) {
  for (int k = FirstBand; k <= L + 1; ++k)
    ForEachBandRow(W, H, k, L, [&](int r, int c0, int c1) {
      const std::size_t at = static_cast<std::size_t>(r) * W + c0;
      DequantizeRun(Integers + at, Coefficients + at, c1 - c0, ScaleTable[k]);
    });
}

namespace {

// The number of zeros from Integers[P] on, up to End.
std::size_t ZerosFrom(const std::int32_t* Integers, std::size_t P, std::size_t End) {
  std::size_t q = P;
#if defined(__SSE2__)
  for (; q + 4 <= End; q += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Integers + q));
    const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128()));
    if (zeros != 0xFFFF) return q - P + static_cast<std::size_t>(__builtin_ctz(~zeros) / 4);
  }
#endif
  while (q < End && Integers[q] == 0) ++q;
  return q - P;
}

}  // namespace

void EncodePlaneSymbols(const std::int32_t* Integers, int W, int H, int Bits, TPlaneSymbols& Out) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  const std::size_t longest = 4 * (std::size_t(1) << Bits) - 1;
  const std::size_t shortest = static_cast<std::size_t>((Bits + 4) / 2);
  const std::uint32_t mask = (1u << Bits) - 1;
  // At most one symbol and one value per integer: written in place, then cut to length.
  Out.Symbols.resize(n);
  Out.Values.resize(n);
  std::uint8_t* symbols = Out.Symbols.data();
  std::uint8_t* values = Out.Values.data();
  std::size_t s = 0, v = 0, p = 0;
  // A run never takes in the last integer.
  const std::size_t runEnd = n > 0 ? n - 1 : 0;
  while (p < n) {
    const std::int32_t x = Integers[p];
    if (x != 0) {
      symbols[s++] = x > 0 ? 2 : 3;
      values[v++] = static_cast<std::uint8_t>(x > 0 ? x : -x);
      ++p;
      continue;
    }
    if (p >= runEnd) {
      symbols[s++] = 0;
      ++p;
      continue;
    }
    // z zeros from p: runs of up to `longest` after a first zero while more than `shortest`
    // follow it, single zeros for the rest.
    std::size_t z = ZerosFrom(Integers, p, runEnd);
    while (z > 0) {
      if (z - 1 > shortest) {
        const std::size_t run = std::min(longest, z - 1);
        symbols[s++] = 1;
        symbols[s++] = static_cast<std::uint8_t>(run >> Bits);
        values[v++] = static_cast<std::uint8_t>(run & mask);
        p += run + 1;
        z -= run + 1;
      } else {
        std::fill_n(symbols + s, z, std::uint8_t(0));
        s += z;
        p += z;
        z = 0;
      }
    }
  }
  Out.Symbols.resize(s);
  Out.Values.resize(v);
}

void DecodePlaneSymbols(const std::uint8_t* Symbols, std::size_t SymbolCount, const std::uint8_t* Values,
                        std::size_t ValueCount, int Bits, int W, int H, std::int32_t* Integers) {
  const std::size_t n = static_cast<std::size_t>(W) * H;
  std::size_t p = 0, s = 0, v = 0;
  // Every integer is written once: by its symbol, a run, or the zeros after the last symbol.
  while (s < SymbolCount && p < n) {
    const std::uint8_t symbol = Symbols[s++];
    if (symbol == 0) {
      Integers[p++] = 0;
    } else if (symbol == 1) {
      if (s >= SymbolCount || v >= ValueCount) break;
      const std::size_t low = Values[v++];
      const std::size_t high = Symbols[s++];
      const std::size_t run = (high << Bits) + low;
      // The encoder never lets a run cover the last coefficient.
      if (p + run + 1 > n - 1) break;
      std::fill_n(Integers + p, run + 1, 0);
      p += run + 1;
    } else {
      if (v >= ValueCount) break;
      const std::int32_t value = Values[v++];
      Integers[p++] = symbol == 2 ? value : -value;
    }
  }
  std::fill(Integers + p, Integers + n, 0);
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


void ForwardPictureLevel(const std::uint32_t* Pixels, int W, int H, bool Grey, float* const* Planes, double Threshold,
                         float* Peaks) {
  const float t = static_cast<float>(Threshold);
  const int w2 = W / 2;
  const int n2 = H / 2, count = Grey ? 1 : 3;
  const std::size_t w = static_cast<std::size_t>(W);
  std::fill_n(Peaks, count, 0.0f);
  float* in = Scratch<float>(0, 6 * w);   // two source rows per plane
  float* out = Scratch<float>(1, 6 * w);  // their row transforms
  for (int k = 0; k < n2; ++k) {
    for (int half = 0; half < 2; ++half) {
      const std::uint32_t* px = Pixels + (2 * static_cast<std::size_t>(k) + half) * w;
      float* a = in + (3 * half) * w;
      if (Grey) {
        for (int x = 0; x < W; ++x) a[x] = static_cast<float>(px[x] & 0xFF);
      } else {
        float* b = a + w;
        float* c = b + w;
        for (int x = 0; x < W; ++x) {
          a[x] = static_cast<float>((px[x] >> 16) & 0xFF);
          b[x] = static_cast<float>((px[x] >> 8) & 0xFF);
          c[x] = static_cast<float>(px[x] & 0xFF);
        }
        ColourRowForward(a, b, c, W);
      }
    }
    for (int p = 0; p < count; ++p) {
      float* t0 = out + p * w;
      float* t1 = out + (3 + p) * w;
      ForwardRow(in + p * w, t0, W);
      ForwardRow(in + (3 + p) * w, t1, W);
      float* lo = Row(Planes[p], W, k);
      float* hi = Row(Planes[p], W, n2 + k);
      ForwardColumns(t0, t1, lo, hi, W);
      // The detail band of this level: ThresholdDetails and its peak.
      Peaks[p] = std::max(Peaks[p], ThresholdRun(lo + w2, W - w2, t));
      Peaks[p] = std::max(Peaks[p], ThresholdRun(hi, W, t));
    }
  }
  if (H % 2 == 1)
    for (int p = 0; p < count; ++p) std::fill_n(Row(Planes[p], W, H - 1), W, 0.0f);
}

namespace {

// The last level's rows a row pair reads, per plane, kept in a ring of 5 low and 3 high rows
// instead of being written back into the plane: a large picture's planes are then read once.
class RowRing {
public:
  // For the row pairs from K0 on.
  RowRing(double* Rows, int W, int H, int K0)
      : rows_(Rows), w_(static_cast<std::size_t>(W)), n2_(H / 2), readyLo_(std::max(0, K0 - 2)),
        readyHi_(std::max(0, K0 - 1)) {}
  double* Lo(int P, int R) const { return rows_ + (8 * static_cast<std::size_t>(P) + R % 5) * w_; }
  double* Hi(int P, int R) const { return rows_ + (8 * static_cast<std::size_t>(P) + 5 + R % 3) * w_; }
  // Fills the rows pair K reads that are not there yet: FillLo(plane, row, ring row) and
  // FillHi(plane, row, ring row) for rows counted from the start of their half.
  template <class FillLo, class FillHi>
  void Advance(int K, int Count, FillLo fillLo, FillHi fillHi) {
    for (; readyLo_ < std::min(n2_, K + 3); ++readyLo_)
      for (int p = 0; p < Count; ++p) fillLo(p, readyLo_, Lo(p, readyLo_));
    for (; readyHi_ < std::min(n2_, K + 2); ++readyHi_)
      for (int p = 0; p < Count; ++p) fillHi(p, readyHi_, Hi(p, readyHi_));
  }
  PairRows<double> Pair(int P, int H, int K) const {
    return RowsOfPair<double>(H, K, [&](int r) { return Lo(P, r); }, [&](int r) { return Hi(P, r); });
  }

private:
  double* rows_;
  std::size_t w_;
  int n2_;
  int readyLo_, readyHi_;
};

// A picture's row pairs are split into ranges that the codec's worker threads take as they come
// (vs_wavelet_workers.h): every range writes its own rows and band peaks are maxima, so the split
// changes no result. A thread joins from kPixelsPerShare pixels on (below that, waking it costs
// about what it saves); with several, each takes a few ranges, so a late one holds nobody up.
constexpr std::size_t kPixelsPerShare = 64 * 1024;
constexpr int kRangesPerShare = 3;
// Doubles of work rows one thread uses: 2 column rows, 12 picture rows, 24 ring rows (per W).
constexpr std::size_t kRangeRows = 38;

int SharesFor(int W, int H) {
  const std::size_t byPixels = static_cast<std::size_t>(W) * H / kPixelsPerShare;
  return static_cast<int>(std::clamp<std::size_t>(byPixels, 1, static_cast<std::size_t>(SharingThreads())));
}

// Work rows of slot Slot, kept by the calling thread between pictures.
double* SlotScratch(int Slot, int W) {
  thread_local std::vector<double> slots[kMaxShares];
  std::vector<double>& p = slots[Slot];
  const std::size_t size = kRangeRows * static_cast<std::size_t>(W);
  if (p.size() < size) p.resize(size);
  return p.data();
}

// Fn(slot, first pair, end pair) for consecutive ranges covering N row pairs, shared by Shares
// threads; Work[slot] gets the work rows of each slot.
template <class Fn>
void ForEachRange(int N, int W, int Shares, double** Work, Fn fn) {
  const int ranges = Shares > 1 ? std::min(N, Shares * kRangesPerShare) : 1;
  for (int i = 0; i < (ranges > 1 ? SharingThreads() : 1); ++i) Work[i] = SlotScratch(i, W);
  auto range = [&](int Slot, int Index) {
    fn(Slot, static_cast<int>(static_cast<long long>(N) * Index / ranges),
       static_cast<int>(static_cast<long long>(N) * (Index + 1) / ranges));
  };
  if (ranges == 1)
    range(0, 0);
  else
    ShareWork(ranges, range);
}

// Row pair k of the last inverse level of Count planes (their rows in Ring) into Rows (rows 2k
// of the planes, then rows 2k + 1), through InverseColour for three planes.
void InversePictureRows(const RowRing& Ring, int Count, int W, int H, int k, double* Cols, double* Rows) {
  const std::size_t w = static_cast<std::size_t>(W);
  for (int p = 0; p < Count; ++p) {
    InverseColumnRows(Ring.Pair(p, H, k), W, Cols, Cols + w);
    InverseRow(Cols, Rows + p * w, W);
    InverseRow(Cols + w, Rows + (Count + p) * w, W);
  }
  if (Count == 3)
    for (int half = 0; half < 2; ++half) {
      double* y = Rows + 3 * half * w;
      ColourRowInverse(y, y + w, y + 2 * w, W);
    }
}

// Asks for the Count values at P to be brought into the cache (the next row a pass reads, while
// it works on this one).
template <class T>
void Prefetch(const T* P, std::size_t Count) {
#if defined(__SSE2__)
  const char* bytes = reinterpret_cast<const char*>(P);
  for (std::size_t i = 0; i < Count * sizeof(T); i += 64) _mm_prefetch(bytes + i, _MM_HINT_T0);
#endif
}

// Quantisation to 8 bits and back of the values [C0, C1) of a smoothing row into Out.
#if defined(WAVELET_AVX2)
// Requantize from C0 on, four values at a time (RoundedLanes' steps); gives the next value.
WAVELET_AVX2_FN int RequantizeAvx2(const double* In, double* Out, int C0, int C1, double Scale, double Down) {
  using N = Num<double>;
  const __m256d s = _mm256_set1_pd(Scale), d = _mm256_set1_pd(Down), magic = _mm256_set1_pd(N::kRoundMagic);
  const __m256d top = _mm256_set1_pd(N::kRoundLimit), bottom = _mm256_set1_pd(-N::kRoundLimit);
  int c = C0;
  for (; c + 4 <= C1; c += 4) {
    const __m256d v = _mm256_max_pd(bottom, _mm256_min_pd(top, _mm256_mul_pd(_mm256_loadu_pd(In + c), s)));
    _mm256_storeu_pd(Out + c, _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(v, magic), magic), d));
  }
  return c;
}
#endif

void Requantize(const double* In, double* Out, int C0, int C1, double Scale) {
  const double down = Scale == 0 ? 0.0 : 1.0 / Scale;
  int c = C0;
#if defined(WAVELET_AVX2)
  if (HasAvx2()) c = RequantizeAvx2(In, Out, c, C1, Scale, down);
#endif
#if defined(__SSE2__)
  const __m128d s = _mm_set1_pd(Scale), d = _mm_set1_pd(down);
  for (; c + 2 <= C1; c += 2) _mm_storeu_pd(Out + c, _mm_mul_pd(RoundedLanes<double>(_mm_loadu_pd(In + c), s), d));
#endif
  for (; c < C1; ++c) Out[c] = Rounded(In[c], Scale) * down;
}

}  // namespace

namespace {

// Row pairs [K0, K1) of InverseAndSmoothForward with the work rows Work; Detail and Low (one per
// plane) rise to the largest magnitudes of the bands' values in these rows.
void SmoothForwardRows(const double* const* Coded, const std::int32_t* const* Integers, const double* DetailScales,
                       double* const* Smooth, int Count, int W, int H, int K0, int K1, double* Work, double* Detail,
                       double* Low) {
  const int n2 = H / 2, w2 = W / 2;
  const std::size_t w = static_cast<std::size_t>(W);
  double* cols = Work;
  double* rows = Work + 2 * w;
  double* fwd = rows + 6 * w;
  RowRing ring(Work + 14 * w, W, H, K0);
  double* detail = Detail;
  double* low = Low;
  // Low rows: the coarser levels' result on the left, the first level's details on the right;
  // high rows: details only. The details are dequantised straight from the integers.
  auto fillLo = [&](int p, int r, double* out) {
    const std::size_t at = static_cast<std::size_t>(r) * W;
    if (r + 1 < n2) {
      Prefetch(Coded[p] + at + w, w2);
      Prefetch(Integers[p] + at + w + w2, w - w2);
    }
    std::copy_n(Coded[p] + at, w2, out);
    DequantizeRun(Integers[p] + at + w2, out + w2, W - w2, DetailScales[p]);
  };
  auto fillHi = [&](int p, int r, double* out) {
    const std::int32_t* row = Integers[p] + static_cast<std::size_t>(n2 + r) * W;
    if (r + 1 < n2) Prefetch(row + w, w);
    DequantizeRun(row, out, W, DetailScales[p]);
  };
  for (int k = K0; k < K1; ++k) {
    ring.Advance(k, Count, fillLo, fillHi);
    InversePictureRows(ring, Count, W, H, k, cols, rows);
    if (Count == 3)
      for (int half = 0; half < 2; ++half) {
        double* r = rows + 3 * half * w;
        ColourRowForward(r, r + w, r + 2 * w, W);
      }
    for (int p = 0; p < Count; ++p) {
      double* t0 = fwd + p * w;
      double* t1 = fwd + (Count + p) * w;
      ForwardRow(rows + p * w, t0, W);
      ForwardRow(rows + (Count + p) * w, t1, W);
      double* lo = Row(Smooth[p], W, k);
      double* hi = Row(Smooth[p], W, n2 + k);
      // With the quantiser's clean-up and its band peaks: the low-low band is the left half of
      // the low rows, everything else detail.
      double loDetail = detail[p];
      ForwardColumnsClean(t0, t1, lo, hi, 0, w2, low[p], detail[p]);
      ForwardColumnsClean(t0, t1, lo, hi, w2, W, loDetail, detail[p]);
      detail[p] = std::max(detail[p], loDetail);
    }
  }
}

#if defined(WAVELET_AVX2)
WAVELET_AVX2_PASS void SmoothForwardRowsAvx2(const double* const* Coded, const std::int32_t* const* Integers,
                                             const double* DetailScales, double* const* Smooth, int Count, int W,
                                             int H, int K0, int K1, double* Work, double* Detail, double* Low) {
  SmoothForwardRows(Coded, Integers, DetailScales, Smooth, Count, W, H, K0, K1, Work, Detail, Low);
}
#endif

}  // namespace

void InverseAndSmoothForward(const double* const* Coded, const std::int32_t* const* Integers,
                             const double* DetailScales, double* const* Smooth, int Count, int W, int H,
                             double* Peaks) {
  const int n2 = H / 2, w2 = W / 2;
  double detail[kMaxShares][3] = {}, low[kMaxShares][3] = {};
  double* work[kMaxShares];
  ForEachRange(n2, W, SharesFor(W, H), work, [&](int Slot, int K0, int K1) {
#if defined(WAVELET_AVX2)
    if (HasAvx2())
      return SmoothForwardRowsAvx2(Coded, Integers, DetailScales, Smooth, Count, W, H, K0, K1, work[Slot],
                                   detail[Slot], low[Slot]);
#endif
    SmoothForwardRows(Coded, Integers, DetailScales, Smooth, Count, W, H, K0, K1, work[Slot], detail[Slot],
                      low[Slot]);
  });
  if (H % 2 == 1)
    for (int p = 0; p < Count; ++p) std::fill_n(Row(Smooth[p], W, H - 1), W, 0.0);
  for (int p = 0; p < Count; ++p) {
    double d = 0, l = 0;
    for (int i = 0; i < kMaxShares; ++i) {
      d = std::max(d, detail[i][p]);
      l = std::max(l, low[i][p]);
    }
    Peaks[2 * p] = d;
    Peaks[2 * p + 1] = w2 > 0 && n2 > 0 ? l : 1e8;
  }
}

namespace {

#if defined(WAVELET_AVX2)
// Four values of a row as four bytes in 32-bit lanes (ByteLanes' steps).
WAVELET_AVX2_FN inline __m128i Bytes4Avx2(const double* P) {
  using N = Num<double>;
  const __m256d magic = _mm256_set1_pd(N::kRoundMagic);
  const __m256d c = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(P), _mm256_setzero_pd()), _mm256_set1_pd(255.0));
  return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(c, magic), magic));
}

// Opaque pixels of the R, G, B rows (all three the same row for grey), four at a time; gives the
// pixels done.
WAVELET_AVX2_FN int PixelRowAvx2(const double* R, const double* G, const double* B, std::uint32_t* Out, int W) {
  int x = 0;
  for (; x + 4 <= W; x += 4) {
    const __m128i px = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(Bytes4Avx2(R + x), 16), _mm_slli_epi32(Bytes4Avx2(G + x), 8)),
                                    Bytes4Avx2(B + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + x), _mm_or_si128(px, _mm_set1_epi32(kOpaque)));
  }
  return x;
}
#endif

// Row pairs [K0, K1) of SmoothToPixels with the work rows Work.
void PixelRows(const double* const* Smooth, int Count, int W, int H, const double* Scales, std::uint32_t* Pixels,
               int K0, int K1, double* Work) {
  const int n2 = H / 2, w2 = W / 2;
  const std::size_t w = static_cast<std::size_t>(W);
  double* cols = Work;
  double* rows = Work + 2 * w;
  RowRing ring(Work + 14 * w, W, H, K0);
  // Rows are requantised into the ring just before the first row pair that reads them, while the
  // pass goes down the plane.
  auto fillLo = [&](int p, int r, double* out) {
    const double* row = Row(Smooth[p], W, r);
    if (r + 1 < n2) Prefetch(row + w, w);
    Requantize(row, out, 0, w2, Scales[2 * p + 1]);
    Requantize(row, out, w2, W, Scales[2 * p]);
  };
  auto fillHi = [&](int p, int r, double* out) {
    const double* row = Row(Smooth[p], W, n2 + r);
    if (r + 1 < n2) Prefetch(row + w, w);
    Requantize(row, out, 0, W, Scales[2 * p]);
  };
  for (int k = K0; k < K1; ++k) {
    ring.Advance(k, Count, fillLo, fillHi);
    InversePictureRows(ring, Count, W, H, k, cols, rows);
    for (int half = 0; half < 2; ++half) {
      std::uint32_t* out = Pixels + (2 * static_cast<std::size_t>(k) + half) * w;
      const double* a = rows + Count * half * w;
      int x = 0;
#if defined(WAVELET_AVX2)
      if (HasAvx2()) x = PixelRowAvx2(a, Count == 1 ? a : a + w, Count == 1 ? a : a + 2 * w, out, W);
#endif
      if (Count == 1) {
#if defined(__SSE2__)
        for (; x + 4 <= W; x += 4) {
          const __m128i v = Bytes4(a + x);
          const __m128i px = _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_slli_epi32(v, 16));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(px, _mm_set1_epi32(kOpaque)));
        }
#endif
        for (; x < W; ++x) out[x] = 0xFF000000u | ToByte(a[x]) * 0x010101u;
      } else {
        const double* g = a + w;
        const double* b = g + w;
#if defined(__SSE2__)
        for (; x + 4 <= W; x += 4) {
          const __m128i px = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(Bytes4(a + x), 16), _mm_slli_epi32(Bytes4(g + x), 8)),
                                          Bytes4(b + x));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(px, _mm_set1_epi32(kOpaque)));
        }
#endif
        for (; x < W; ++x) out[x] = 0xFF000000u | ToByte(a[x]) << 16 | ToByte(g[x]) << 8 | ToByte(b[x]);
      }
      // The odd last column is not carried by the transform: it repeats its neighbour.
      if (W % 2 == 1 && W >= 2) out[W - 1] = out[W - 2];
    }
  }
}

#if defined(WAVELET_AVX2)
WAVELET_AVX2_PASS void PixelRowsAvx2(const double* const* Smooth, int Count, int W, int H, const double* Scales,
                                     std::uint32_t* Pixels, int K0, int K1, double* Work) {
  PixelRows(Smooth, Count, W, H, Scales, Pixels, K0, K1, Work);
}
#endif

}  // namespace

void SmoothToPixels(const double* const* Smooth, int Count, int W, int H, const double* Scales,
                    std::uint32_t* Pixels) {
  const std::size_t w = static_cast<std::size_t>(W);
  double* work[kMaxShares];
  ForEachRange(H / 2, W, SharesFor(W, H), work, [&](int Slot, int K0, int K1) {
#if defined(WAVELET_AVX2)
    if (HasAvx2()) return PixelRowsAvx2(Smooth, Count, W, H, Scales, Pixels, K0, K1, work[Slot]);
#endif
    PixelRows(Smooth, Count, W, H, Scales, Pixels, K0, K1, work[Slot]);
  });
  if (H % 2 == 1) {
    std::uint32_t* last = Pixels + static_cast<std::size_t>(H - 1) * w;
    if (H >= 2)
      std::copy(last - w, last, last);
    else
      std::fill_n(last, w, 0xFF000000u);
  }
}
}  // namespace wavelet
