// Sorting 1,000,000 names with the logical compare (digit runs as numbers, case-blind) against
// std::sort with strcmp on the same names. Prints the median of three runs and the ratio.
#include "platform/base/logical_compare.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

int main() {
  std::mt19937 rng(7);
  const char* stems[] = {"Image", "image", "Lauf", "run", "Startliste", "Result", "clip", "IMG_"};
  std::vector<std::string> narrow;
  narrow.reserve(1000000);
  for (int i = 0; i < 1000000; ++i)
    narrow.push_back(std::string(stems[rng() % 8]) + std::to_string(rng() % 100000) + "_" + std::to_string(rng() % 50) +
                     ".jpg");
  std::vector<std::u16string> wide;
  wide.reserve(narrow.size());
  for (const auto& s : narrow) wide.emplace_back(s.begin(), s.end());

  auto median = [](auto&& run) {
    std::vector<double> times;
    for (int r = 0; r < 3; ++r) {
      const auto start = std::chrono::steady_clock::now();
      run();
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
  };
  const double logical = median([&] {
    auto copy = wide;
    std::sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return StrCmpLogicalW(a, b) < 0; });
  });
  const double plain = median([&] {
    std::vector<const char*> copy;
    copy.reserve(narrow.size());
    for (const auto& s : narrow) copy.push_back(s.c_str());
    std::sort(copy.begin(), copy.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  });
  std::printf("logical compare %.1f ms, strcmp %.1f ms, ratio %.2fx (goal <= 3)\n", logical, plain, logical / plain);
  return 0;
}
