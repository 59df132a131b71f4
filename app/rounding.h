// Rounding to the nearest integer with halves to even, as the display's geometry rounds.
#pragma once

#include <cmath>
#include <cstdint>

inline int RoundHalfEven(double Value) {
  const double floor = std::floor(Value);
  const double fraction = Value - floor;
  double result = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) result += 1.0;
  return static_cast<int>(result);
}

// Num / Den rounded exactly (Den > 0), so that "x × 0.15" is rounded as the decimal number it is
// and not as its nearest binary fraction.
inline int RoundHalfEvenDiv(std::int64_t Num, std::int64_t Den) {
  std::int64_t q = Num / Den;
  std::int64_t r = Num % Den;
  if (r < 0) {  // floor division
    r += Den;
    --q;
  }
  if (2 * r > Den || (2 * r == Den && (q % 2 != 0))) ++q;
  return static_cast<int>(q);
}
