// What the benchmarks share to report their figures: the median of repeated measurements, and
// the wall time of one call.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The median of the values (the upper one of an even count); 0 when there are none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds the call took.
template <class F>
double Millis(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
