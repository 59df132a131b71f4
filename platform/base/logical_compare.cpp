#include "platform/base/logical_compare.h"

#include <array>

namespace {

inline bool IsDigit(char16_t c) { return static_cast<unsigned>(c - u'0') < 10u; }

// Upper-case ASCII and Latin-1 letters to lower case (not the multiplication sign).
constexpr std::array<char16_t, 256> kFolded = [] {
  std::array<char16_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    t[c] = static_cast<char16_t>(upper ? c + 32 : c);
  }
  return t;
}();

inline char16_t Fold(char16_t c) { return c < 256 ? kFolded[c] : c; }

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
int CompareFrom(const char16_t* a, const char16_t* ae, const char16_t* b, const char16_t* be) {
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

std::size_t DigitsFrom(const char16_t* p, const char16_t* end) {
  const char16_t* q = p;
  while (q < end && IsDigit(*q)) ++q;
  return static_cast<std::size_t>(q - p);
}

}  // namespace

int StrCmpLogicalW(std::u16string_view A, std::u16string_view B) {
  const char16_t* const a = A.data();
  const char16_t* const b = B.data();
  const char16_t* const ae = a + A.size();
  const char16_t* const be = b + B.size();
  // Over a prefix that is equal but for case, the walk runs alike in both texts (its digit runs
  // are the same), so the answer comes from where they first differ.
  const std::size_t common = A.size() < B.size() ? A.size() : B.size();
  std::size_t p = 0;
  while (p < common && (a[p] == b[p] || Fold(a[p]) == Fold(b[p]))) ++p;
  const bool digitA = p < A.size() && IsDigit(a[p]), digitB = p < B.size() && IsDigit(b[p]);
  if (!digitA && !digitB) return CompareFrom(a + p, ae, b + p, be);
  std::size_t start = p;  // of the digit run the difference falls into
  while (start > 0 && IsDigit(a[start - 1])) --start;
  if (start == p && !(digitA && digitB)) return CompareFrom(a + p, ae, b + p, be);
  // Two numbers without leading zeros: the longer is larger, else the first different digit.
  if (a[start] == u'0' || b[start] == u'0') return CompareFrom(a + start, ae, b + start, be);
  const std::size_t restA = DigitsFrom(a + p, ae), restB = DigitsFrom(b + p, be);
  if (restA != restB) return restA < restB ? -1 : 1;
  return a[p] < b[p] ? -1 : 1;
}
