#include "platform/base/logical_compare.h"

#include <cstddef>

using logical_compare_detail::Fold;
#if defined(__SSE2__)
using logical_compare_detail::HighestLane;
using logical_compare_detail::kLanes;
using logical_compare_detail::LowestLane;
using logical_compare_detail::NonDigitMask;
#endif

namespace {

inline bool IsDigit(char16_t c) { return static_cast<unsigned>(c - u'0') < 10u; }

// Two runs of digits (a and b at their first digits) as numbers: leading zeros do not count, a
// longer run is the larger number, runs of one length compare at their first different digit.
// Both move behind their runs; 0 when the numbers are equal.
int CompareDigitRuns(const char16_t*& a, const char16_t* ae, const char16_t*& b, const char16_t* be) {
  while (a < ae && *a == u'0') ++a;
  while (b < be && *b == u'0') ++b;
  int first = 0;
  for (;;) {
    const bool da = a < ae && IsDigit(*a), db = b < be && IsDigit(*b);
    if (!da || !db) {
      if (da) return 1;
      if (db) return -1;
      return first;
    }
    if (first == 0 && *a != *b) first = *a < *b ? -1 : 1;
    ++a;
    ++b;
  }
}

// The walk of the general compare from a and b on.
[[gnu::noinline]] int CompareFrom(const char16_t* a, const char16_t* ae, const char16_t* b, const char16_t* be) {
  while (a < ae && b < be) {
    const char16_t ca = *a, cb = *b;
    if (IsDigit(ca) && IsDigit(cb)) {
      const int c = CompareDigitRuns(a, ae, b, be);
      if (c != 0) return c;
      continue;
    }
    if (ca != cb) {
      const char16_t fa = Fold(ca), fb = Fold(cb);
      if (fa != fb) return fa < fb ? -1 : 1;
    }
    ++a;
    ++b;
  }
  if (a < ae) return 1;
  if (b < be) return -1;
  return 0;
}

// The first position below common where a and b differ but for case, or common.
std::size_t FoldedPrefix(const char16_t* a, const char16_t* b, std::size_t common) {
  std::size_t p = 0;
  while (p < common && (a[p] == b[p] || Fold(a[p]) == Fold(b[p]))) ++p;
  return p;
}

// The number of digits in s from p on (s has size units).
[[gnu::noinline]] std::size_t DigitsFrom(const char16_t* s, std::size_t p, std::size_t size) {
  std::size_t q = p;
#if defined(__SSE2__)
  while (size >= kLanes) {
    const std::size_t at = size - q >= kLanes ? q : size - kLanes;
    const unsigned stop = NonDigitMask(s + at) >> (2 * (q - at));
    if (stop != 0) return q + LowestLane(stop) - p;
    if (at + kLanes >= size) return size - p;
    q = at + kLanes;
  }
#endif
  while (q < size && IsDigit(s[q])) ++q;
  return q - p;
}

// The first position of the run of digits that ends just before p (p itself when s[p - 1] is no
// digit).
[[gnu::noinline]] std::size_t DigitRunStart(const char16_t* s, std::size_t p) {
#if defined(__SSE2__)
  while (p >= kLanes) {
    const unsigned stop = NonDigitMask(s + p - kLanes);
    if (stop != 0) return p - kLanes + HighestLane(stop) + 1;
    p -= kLanes;
  }
#endif
  while (p > 0 && IsDigit(s[p - 1])) --p;
  return p;
}

}  // namespace

// The answer once a and b are equal but for case before p (p at most the shorter size): from
// there on the walk runs alike in both texts (their digit runs are the same) up to p, so only
// the digit run that p may fall into needs looking at.
[[gnu::noinline]] int logical_compare_detail::CompareAt(const char16_t* a, std::size_t na, const char16_t* b,
                                                       std::size_t nb, std::size_t p) {
  const bool digitA = p < na && IsDigit(a[p]), digitB = p < nb && IsDigit(b[p]);
  if (!digitA && !digitB) return CompareFrom(a + p, a + na, b + p, b + nb);
  // The digit run the difference falls into (its start is the same in both texts).
  const std::size_t start = DigitRunStart(a, p);
  if (start == p && !(digitA && digitB)) return CompareFrom(a + p, a + na, b + p, b + nb);
  // Two numbers without leading zeros: the longer is larger, else the first different digit.
  if (a[start] == u'0' || b[start] == u'0') return CompareFrom(a + start, a + na, b + start, b + nb);
  const std::size_t restA = DigitsFrom(a, p, na), restB = DigitsFrom(b, p, nb);
  if (restA != restB) return restA < restB ? -1 : 1;
  return a[p] < b[p] ? -1 : 1;
}

// The whole compare with the units scanned one at a time.
[[gnu::noinline]] int logical_compare_detail::CompareUnits(const char16_t* a, std::size_t na, const char16_t* b,
                                                          std::size_t nb) {
  return CompareAt(a, na, b, nb, FoldedPrefix(a, b, na < nb ? na : nb));
}

