#include "platform/base/logical_compare.h"

namespace {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

inline char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

int StrCmpLogicalW(std::u16string_view A, std::u16string_view B) {
  const std::size_t na = A.size(), nb = B.size();
  std::size_t i = 0, j = 0;
  while (i < na && j < nb) {
    const char16_t a = A[i], b = B[j];
    if (IsDigit(a) && IsDigit(b)) {
      while (i < na && A[i] == u'0') ++i;
      while (j < nb && B[j] == u'0') ++j;
      std::size_t ei = i, ej = j;
      while (ei < na && IsDigit(A[ei])) ++ei;
      while (ej < nb && IsDigit(B[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
      for (; i < ei; ++i, ++j)
        if (A[i] != B[j]) return A[i] < B[j] ? -1 : 1;
      continue;
    }
    if (a != b) {
      const char16_t fa = Fold(a), fb = Fold(b);
      if (fa != fb) return fa < fb ? -1 : 1;
    }
    ++i;
    ++j;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}
