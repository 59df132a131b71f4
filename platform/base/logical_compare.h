// Stands in for the shell's logical string compare (StrCmpLogicalW): runs of digits compare as
// numbers (leading zeros do not count), everything else character by character without regard to
// case (ASCII and Latin-1 letters).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The common answers are found inline, in the caller (a sort's comparator saves the call into the
// library); the rarer ones call into logical_compare.cpp.
namespace logical_compare_detail {

// The answer once a and b are equal but for case before p (p at most the shorter size).
int CompareAt(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb, std::size_t p);
// The whole compare with the units scanned one at a time.
int CompareUnits(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb);

// Upper-case ASCII and Latin-1 letters to lower case (not the multiplication sign).
inline constexpr std::array<char16_t, 256> kFolded = [] {
  std::array<char16_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    t[c] = static_cast<char16_t>(upper ? c + 32 : c);
  }
  return t;
}();

inline char16_t Fold(char16_t c) { return c < 256 ? kFolded[c] : c; }

// Where the texts are long enough, the compare looks at blocks of eight code units at a time, with
// two mask bits for each unit. A block never reaches past a text's end: near the end the last
// eight units are taken instead, and the lanes already looked at are dropped from the mask.
#if defined(__SSE2__)
constexpr std::size_t kLanes = 8;

inline __m128i Load(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Lanes whose unit lies in [low, low + count): unsigned range test as a signed compare of the
// units moved down by low and flipped at the sign bit.
inline __m128i InRange(__m128i v, char16_t low, int count) {
  const __m128i moved = _mm_add_epi16(v, _mm_set1_epi16(static_cast<short>(0x8000 - low)));
  return _mm_cmplt_epi16(moved, _mm_set1_epi16(static_cast<short>(-0x8000 + count)));
}

// ASCII upper-case letters to lower case; other units stay as they are.
inline __m128i FoldAscii(__m128i v) {
  return _mm_or_si128(v, _mm_and_si128(InRange(v, u'A', 26), _mm_set1_epi16(0x20)));
}

// Two mask bits for each unit that is no digit.
inline unsigned NonDigitMask(const char16_t* p) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(InRange(Load(p), u'0', 10))) & 0xFFFFu;
}

// Two mask bits for each lane where the units of va and vb differ but for ASCII case.
inline unsigned FoldedDiff(__m128i va, __m128i vb) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(FoldAscii(va), FoldAscii(vb)))) & 0xFFFFu;
}

inline unsigned DigitMask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(InRange(v, u'0', 10))); }

// Digit mask bits of the sixteen units of s from at on (s has n >= at + 8 units): the block at at
// and the one after it, or the last eight units when the text ends sooner; units past the end
// count as no digits.
inline unsigned DigitMask16(__m128i block, const char16_t* s, std::size_t at, std::size_t n) {
  const std::size_t next = at + kLanes <= n - kLanes ? at + kLanes : n - kLanes;
  const unsigned high = DigitMask(Load(s + next)) >> (2 * (at + kLanes - next));
  return DigitMask(block) | high << 16;
}

inline unsigned LowestLane(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)) / 2; }
inline unsigned HighestLane(unsigned mask) { return (31u - static_cast<unsigned>(__builtin_clz(mask))) / 2; }
#endif

#if defined(__SSE2__)
// The answer for texts of at least eight units each (common the shorter size), taken from the
// block that holds the first difference and the block after it: the steps of CompareAt on their
// masks. Digit runs that reach further are left to CompareAt.
[[gnu::always_inline]] inline int CompareBlocks(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb,
                                                std::size_t common) {
  std::size_t at = 0;
  __m128i va, vb;
  unsigned diff;
  for (;;) {
    va = Load(a + at);
    vb = Load(b + at);
    diff = FoldedDiff(va, vb);
    if (diff != 0) break;
    at += kLanes;
    if (common - at < kLanes) {
      if (at == common) return CompareAt(a, na, b, nb, common);
      // The last block overlaps the one before: its lanes below at are known to be equal.
      const unsigned skip = 2 * static_cast<unsigned>(at - (common - kLanes));
      at = common - kLanes;
      va = Load(a + at);
      vb = Load(b + at);
      diff = FoldedDiff(va, vb) >> skip << skip;
      if (diff != 0) break;
      return CompareAt(a, na, b, nb, common);
    }
  }
  // Mask bits 2 * lane and 2 * lane + 1 stand for the unit at + lane.
  const unsigned shift = static_cast<unsigned>(__builtin_ctz(diff));
  const std::size_t p = at + shift / 2;
  const unsigned digitsA = DigitMask16(va, a, at, na), digitsB = DigitMask16(vb, b, at, nb);
  if ((((digitsA | digitsB) >> shift) & 1) == 0) {
    const char16_t fa = Fold(a[p]), fb = Fold(b[p]);
    if (fa != fb) return fa < fb ? -1 : 1;
    return CompareUnits(a, na, b, nb);  // Latin-1 letters the same but for case
  }
  // The first unit of the digit run that p falls into (the same in both texts): in this block,
  // else in the one before it; a run that began even earlier is left to CompareAt.
  const unsigned before = ~digitsA & ((1u << shift) - 1);
  std::size_t start;
  if (before != 0 || at == 0) {
    start = before != 0 ? at + HighestLane(before) + 1 : 0;
  } else if (at < kLanes) {
    return CompareAt(a, na, b, nb, p);  // the last block overlapping the first one
  } else {
    const unsigned stop = NonDigitMask(a + at - kLanes);
    if (stop == 0) return CompareAt(a, na, b, nb, p);
    start = at - kLanes + HighestLane(stop) + 1;
  }
  if (start == p && (((digitsA & digitsB) >> shift) & 1) == 0) return Fold(a[p]) < Fold(b[p]) ? -1 : 1;
  if (a[start] == u'0' || b[start] == u'0') return CompareAt(a, na, b, nb, p);
  // Two numbers without leading zeros: the longer is larger, else the first different digit.
  // Mask bits of the units behind each run; none when a run goes on past the second block.
  const unsigned endA = ~digitsA >> shift, endB = ~digitsB >> shift;
  if (endA == 0 || endB == 0) return CompareAt(a, na, b, nb, p);
  const unsigned restA = static_cast<unsigned>(__builtin_ctz(endA)), restB = static_cast<unsigned>(__builtin_ctz(endB));
  if (restA != restB) return restA < restB ? -1 : 1;
  return a[p] < b[p] ? -1 : 1;
}
#endif

}  // namespace logical_compare_detail

// <0, 0 or >0 (always -1, 0 or 1).
[[gnu::always_inline]] inline int StrCmpLogicalW(std::u16string_view A, std::u16string_view B) {
  using namespace logical_compare_detail;
#if defined(__SSE2__)
  const std::size_t common = A.size() < B.size() ? A.size() : B.size();
  if (common >= kLanes) return CompareBlocks(A.data(), A.size(), B.data(), B.size(), common);
#endif
  return CompareUnits(A.data(), A.size(), B.data(), B.size());
}
