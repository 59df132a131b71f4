// The filter matcher against std::regex_match on the same 1,000,000 cell texts, for five
// conditions with equivalent regular expressions: wildcards, a numeric range, or-terms and a
// negation. The condition is compiled once per pass over the texts, as a column filter does, and
// the regular expression once for all. Prints the median of five runs of each side and the ratio.
#include "ui/core/filter_match.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> MakeTexts(std::size_t n) {
  std::mt19937 rng(42);
  const char* words[] = {"Apple", "Banana", "Cherry", "abacus", "Cable", "box", "Axis", "crab", "Berlin", "xenon"};
  std::vector<std::string> texts;
  texts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 3 == 0) texts.push_back(std::to_string(rng() % 1000));
    else texts.push_back(std::string(words[rng() % 10]) + words[rng() % 10] + std::to_string(rng() % 100));
  }
  return texts;
}

template <class F>
double MedianMs(F&& run, int& sink) {
  std::vector<double> times;
  for (int r = 0; r < 5; ++r) {
    const auto start = std::chrono::steady_clock::now();
    sink += run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main() {
  const auto texts = MakeTexts(1000000);
  struct Condition {
    const char* filter;
    const char* regex;
  } conditions[] = {
      {"A*", "A.*"},
      {"*ab*c?", ".*ab.*c."},
      {">=100&<500", "[1-4][0-9][0-9]"},
      {"A*|B*|C*", "A.*|B.*|C.*"},
      {"!*x*", "[^x]*"},
  };
  int sink = 0;
  double totalFilter = 0, totalRegex = 0;
  std::printf("%-14s %12s %12s %8s\n", "condition", "filter ms", "regex ms", "ratio");
  for (const auto& c : conditions) {
    const std::regex re(c.regex, std::regex::optimize);
    int filterHits = 0, regexHits = 0;
    const double f = MedianMs(
        [&] {
          int hits = 0;
          const CompiledFilter filter(c.filter, true);
          for (const auto& t : texts) hits += filter.Matches(t);
          filterHits = hits;
          return hits;
        },
        sink);
    const double r = MedianMs(
        [&] {
          int hits = 0;
          for (const auto& t : texts) hits += std::regex_match(t, re);
          regexHits = hits;
          return hits;
        },
        sink);
    totalFilter += f;
    totalRegex += r;
    std::printf("%-14s %12.1f %12.1f %7.2fx%s\n", c.filter, f, r, r / f,
                filterHits == regexHits ? "" : "  (different hits!)");
  }
  std::printf("%-14s %12.1f %12.1f %7.2fx  (regex time / filter time, goal >= 2)\n", "all", totalFilter, totalRegex,
              totalRegex / totalFilter);
  return sink == -1;
}
