/*
 * Answers which text of a list comes first among those that start with, or equal, a key. Build
 * folds and sorts the texts, keeps each one's list position beside it and stores the smallest
 * position per block. A prefix lookup folds the key, finds the run of matching entries and takes
 * the least position in it, while an equality lookup reads the first entry of its run.
 */
#include "ui/dropdown/lookup_index.h"

#include <algorithm>
#include <numeric>

#include "platform/base/sysutils.h"

namespace {

constexpr std::size_t kBlock = 64;

bool HasPrefix(const std::string& Text, const std::string& Prefix) {
  return Text.size() >= Prefix.size() && Text.compare(0, Prefix.size(), Prefix) == 0;
}

}  // namespace

void TLookupIndex::Clear() {
  keys_.clear();
  positions_.clear();
  blockMin_.clear();
}

std::string TLookupIndex::FoldKey(std::string_view Key) const {
  return fold_ == TFold::Upper ? AnsiUpperCase(Key) : std::string(Key);
}

void TLookupIndex::Build(std::vector<std::string> Texts, TFold Fold) {
  fold_ = Fold;
  if (Fold == TFold::Upper)
    for (std::string& t : Texts) t = AnsiUpperCase(t);
  std::vector<int> order(Texts.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal texts keep their list order, so the first of them is also the smallest position.
  std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
    return Texts[static_cast<std::size_t>(A)] < Texts[static_cast<std::size_t>(B)];
  });
  keys_.clear();
  keys_.reserve(order.size());
  // The texts are moved out only after the sort, whose comparison reads them.
  for (int i : order) keys_.push_back(std::move(Texts[static_cast<std::size_t>(i)]));
  positions_ = std::move(order);
  // Rounds up so that a short last block counts too: 130 texts give (130 + 63) / 64 = 3 blocks.
  blockMin_.assign((positions_.size() + kBlock - 1) / kBlock, 0);
  for (std::size_t b = 0; b < blockMin_.size(); ++b) {
    const auto from = positions_.begin() + static_cast<std::ptrdiff_t>(b * kBlock);
    const auto to = positions_.begin() + static_cast<std::ptrdiff_t>(std::min(positions_.size(), (b + 1) * kBlock));
    blockMin_[b] = *std::min_element(from, to);
  }
}

// The sorted entries that start with the folded key form one run.
TLookupIndex::Range TLookupIndex::PrefixRange(const std::string& Folded) const {
  const auto from = std::lower_bound(keys_.begin(), keys_.end(), Folded);
  const auto to = std::partition_point(from, keys_.end(), [&](const std::string& K) { return HasPrefix(K, Folded); });
  return {static_cast<std::size_t>(from - keys_.begin()), static_cast<std::size_t>(to - keys_.begin())};
}

// Reads single positions up to a block boundary, then whole blocks, then the rest: 60 to 200 takes
// 60-63 singly, the blocks at 64 and 128, then 192-199. An empty range gives -1.
int TLookupIndex::SmallestPosition(Range R) const {
  int best = -1;
  auto take = [&best](int P) {
    if (best < 0 || P < best) best = P;
  };
  std::size_t i = R.from;
  for (; i < R.to && i % kBlock != 0; ++i) take(positions_[i]);
  for (; i + kBlock <= R.to; i += kBlock) take(blockMin_[i / kBlock]);
  for (; i < R.to; ++i) take(positions_[i]);
  return best;
}

int TLookupIndex::FirstWithPrefix(std::string_view Key) const {
  if (Key.empty()) return -1;
  return SmallestPosition(PrefixRange(FoldKey(Key)));
}

// An empty key is looked up like any other here and finds the first empty text.
int TLookupIndex::FirstEqual(std::string_view Key) const {
  const std::string folded = FoldKey(Key);
  const auto range = std::equal_range(keys_.begin(), keys_.end(), folded);
  // Equal keys are sorted by position: the first is the smallest.
  return range.first == range.second ? -1 : positions_[static_cast<std::size_t>(range.first - keys_.begin())];
}
