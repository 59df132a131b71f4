// Sorting 1,000,000 names with the logical compare (digit runs as numbers, case-blind) against
// std::sort with the ordinal compare of the same UTF-16 views (the same data layout), and with
// strcmp on an 8-bit copy of the names; every side sorts an array of views. Prints the medians of
// three runs and the ratios.
#include "platform/base/logical_compare.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

int main() {
  std::mt19937 rng(7);
  const char* stems[] = {"Image", "image", "Lauf", "run", "Startliste", "Result", "clip", "IMG_"};
  std::vector<std::string> narrow;
  narrow.reserve(1000000);
  for (int i = 0; i < 1000000; ++i)
    narrow.push_back(std::string(stems[rng() % 8]) + std::to_string(rng() % 100000) + "_" + std::to_string(rng() % 50) +
                     ".jpg");
  // Each side keeps its names one after the other in one block, each with a terminator (short
  // 8-bit strings would otherwise sit inside their string objects and long ones on the heap),
  // and sorts views (pointer and length) of them.
  std::string narrowText;
  std::u16string wideText;
  for (const auto& s : narrow) {
    narrowText.append(s).push_back('\0');
    wideText.append(s.begin(), s.end()).push_back(u'\0');
  }
  std::vector<std::string_view> narrowViews;
  std::vector<std::u16string_view> wideViews;
  for (std::size_t at = 0; at < narrowText.size(); at = narrowText.find('\0', at) + 1) {
    const std::size_t size = narrowText.find('\0', at) - at;
    narrowViews.emplace_back(narrowText.data() + at, size);
    wideViews.emplace_back(wideText.data() + at, size);
  }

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
    auto copy = wideViews;
    std::sort(copy.begin(), copy.end(), [](std::u16string_view a, std::u16string_view b) {
      return StrCmpLogicalW(a, b) < 0;
    });
  });
  // The same layout: the standard library's ordinal compare of the same UTF-16 views.
  const double ordinal = median([&] {
    auto copy = wideViews;
    std::sort(copy.begin(), copy.end());
  });
  // And strcmp on the 8-bit copy (half the bytes to bring in from memory).
  const double plain = median([&] {
    auto copy = narrowViews;
    std::sort(copy.begin(), copy.end(), [](std::string_view a, std::string_view b) {
      return std::strcmp(a.data(), b.data()) < 0;
    });
  });
  std::printf("logical compare %.1f ms, ordinal compare of the same views %.1f ms, ratio %.2fx (goal <= 1.5)\n",
              logical, ordinal, logical / ordinal);
  std::printf("strcmp on the 8-bit copy %.1f ms, ratio %.2fx\n", plain, logical / plain);
  return 0;
}
