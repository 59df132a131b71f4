/*
 * Keeps the sizes along one grid axis and converts between entry numbers and pixel offsets. While
 * sizes_ is empty the answers come from a multiplication or division; after the first differing
 * size they come from a Fenwick tree, built when a far offset is first needed. A change of one
 * size updates a current tree through Add, while reordering and count changes set dirty_ and leave
 * the rebuilding to Start or IndexAt. Starts kept in memo_ are read only while the tree is
 * current, and both Build and Add drop them.
 */
#include "platform/gui/grid/grid_axis.h"

#include <algorithm>

#include "platform/gui/grid/gather_to_end.h"

void TGridAxis::SetCount(int Value) {
  Value = std::max(0, Value);
  if (Value == count_) return;
  if (!sizes_.empty()) sizes_.resize(static_cast<std::size_t>(Value), defaultSize_);
  count_ = Value;
  dirty_ = true;
}

void TGridAxis::SetDefaultSize(int Value) {
  // Sizes are dropped even when the default stays the same, so there is no early return here.
  defaultSize_ = std::max(0, Value);
  sizes_.clear();
  sizes_.shrink_to_fit();
  dirty_ = true;
}

void TGridAxis::SetLineWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == lineWidth_) return;
  lineWidth_ = Value;
  dirty_ = true;
}

int TGridAxis::Size(int Index) const {
  if (Index < 0 || Index >= count_) return 0;
  return sizes_.empty() ? defaultSize_ : sizes_[static_cast<std::size_t>(Index)];
}

int TGridAxis::Extent(int Index) const {
  const int s = Size(Index);
  return s > 0 ? s + lineWidth_ : 0;
}

void TGridAxis::SetSize(int Index, int Value) {
  if (Index < 0 || Index >= count_) return;
  Value = std::max(0, Value);
  if (Size(Index) == Value) return;
  // The old extent is taken before the size changes, because the tree needs the difference: hiding
  // an entry of size 24 with a line of 1 adds -25.
  const int oldExtent = Extent(Index);
  if (sizes_.empty()) sizes_.assign(static_cast<std::size_t>(count_), defaultSize_);
  sizes_[static_cast<std::size_t>(Index)] = Value;
  if (!dirty_) Add(Index, Extent(Index) - oldExtent);
}

std::int64_t TGridAxis::Remember(int Index, std::int64_t Start) const {
  // The two slots are filled in turn, so the older answer is the one replaced.
  memo_[memoNext_] = {Index, Start};
  memoNext_ ^= 1;
  return Start;
}

void TGridAxis::Build() const {
  ForgetStarts();
  tree_.assign(static_cast<std::size_t>(count_) + 1, 0);
  for (int i = 0; i < count_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) + 1;
    tree_[k] += Extent(i);
    // k & (~k + 1) is the lowest set bit of k, so node 6 passes its sum on to node 8. Each node is
    // complete when the loop reaches it, which builds the tree in one pass.
    const std::size_t parent = k + (k & (~k + 1));
    if (parent <= static_cast<std::size_t>(count_)) tree_[parent] += tree_[k];
  }
  dirty_ = false;
}

void TGridAxis::Add(int Index, std::int64_t Delta) const {
  ForgetStarts();
  for (std::size_t k = static_cast<std::size_t>(Index) + 1; k < tree_.size(); k += k & (~k + 1))
    tree_[k] += Delta;
}

std::int64_t TGridAxis::Start(int Index) const {
  Index = std::clamp(Index, 0, count_);
  if (sizes_.empty()) {
    const int e = defaultSize_ > 0 ? defaultSize_ + lineWidth_ : 0;
    return static_cast<std::int64_t>(Index) * e;
  }
  if (dirty_) {
    // The first few entries (the fixed ones) are added up as they stand: an axis whose sizes
    // just changed is laid out whole only when a later start is asked for.
    constexpr int summedDirectly = 16;
    if (Index <= summedDirectly) {
      std::int64_t sum = 0;
      for (int i = 0; i < Index; ++i) sum += Extent(i);
      return sum;
    }
    Build();
  }
  for (const Memo& m : memo_) {
    if (m.index == Index) return m.start;
    // The start after a remembered one needs just one more extent, not a walk through the tree.
    if (m.index >= 0 && m.index + 1 == Index) return Remember(Index, m.start + Extent(m.index));
  }
  std::int64_t sum = 0;
  // Clearing the lowest set bit each time, Start(6) adds tree_[6] (entries 4 and 5) and tree_[4]
  // (entries 0 to 3).
  for (std::size_t k = static_cast<std::size_t>(Index); k > 0; k -= k & (~k + 1)) sum += tree_[k];
  return Remember(Index, sum);
}

int TGridAxis::IndexAt(std::int64_t Offset) const {
  if (Offset < 0) return -1;
  if (sizes_.empty()) {
    const int e = defaultSize_ > 0 ? defaultSize_ + lineWidth_ : 0;
    if (e == 0) return count_;
    return static_cast<int>(std::min<std::int64_t>(Offset / e, count_));
  }
  if (dirty_) {
    // As for Start: an offset within the first few entries (the rows in view from the top, asked
    // for after each step of a run of row moves) is found by adding them up as they stand.
    constexpr int walkedDirectly = 64;
    const int walked = std::min(count_, walkedDirectly);
    std::int64_t sum = 0;
    for (int k = 0; k < walked; ++k) {
      sum += Extent(k);
      if (sum > Offset) return k;
    }
    if (walked == count_) return count_;
    Build();
  }
  // The largest k with Start(k) <= Offset: entry k holds the offset.
  std::size_t pos = 0;
  // With three extents of 25 and offset 60, step 2 takes the 50 of tree_[2] and leaves 10; step 1
  // finds 25 in tree_[3], too much, so the answer is entry 2. Because equal sums are taken too,
  // hidden entries are passed over.
  std::size_t step = 1;
  while (step * 2 <= static_cast<std::size_t>(count_)) step *= 2;
  std::int64_t rest = Offset;
  for (; step > 0; step /= 2) {
    const std::size_t next = pos + step;
    if (next <= static_cast<std::size_t>(count_) && tree_[next] <= rest) {
      pos = next;
      rest -= tree_[next];
    }
  }
  return static_cast<int>(pos);
}

void TGridAxis::Move(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= count_ || To >= count_) return;
  if (sizes_.empty()) return;
  auto first = sizes_.begin();
  if (From < To)
    std::rotate(first + From, first + From + 1, first + To + 1);
  else
    std::rotate(first + To, first + From, first + From + 1);
  dirty_ = true;
}

void TGridAxis::Exchange(int A, int B) {
  if (A == B || A < 0 || B < 0 || A >= count_ || B >= count_ || sizes_.empty()) return;
  const int ea = Extent(A), eb = Extent(B);
  std::swap(sizes_[static_cast<std::size_t>(A)], sizes_[static_cast<std::size_t>(B)]);
  // A dirty tree is rebuilt anyway, so the two differences matter only to a current one.
  if (!dirty_) {
    Add(A, eb - ea);
    Add(B, ea - eb);
  }
}

void TGridAxis::Spread(const std::vector<int>& Places) {
  if (sizes_.empty() || Places.empty()) return;
  const std::size_t n = sizes_.size(), m = Places.size();
  // The tail is copied first because the loop writes over it. Sizes a b c d with Places 0 and 2
  // become c a d b.
  const std::vector<int> spread(sizes_.end() - static_cast<std::ptrdiff_t>(m), sizes_.end());
  // From the bottom, each entry moves down once; above the first place nothing moves.
  std::size_t from = n - m, p = m;
  for (std::size_t i = n; i-- > 0 && p > 0;) {
    if (static_cast<std::size_t>(Places[p - 1]) == i) sizes_[i] = spread[--p];
    else sizes_[i] = sizes_[--from];
  }
  dirty_ = true;
}

void TGridAxis::Gather(const std::vector<int>& Rows) {
  if (sizes_.empty() || Rows.empty()) return;
  GatherToEnd(sizes_, Rows);
  dirty_ = true;
}

void TGridAxis::Permute(const std::vector<int>& Order) {
  // An order of the wrong length is ignored; the indexes themselves are not checked here.
  if (sizes_.empty() || static_cast<int>(Order.size()) != count_) return;
  std::vector<int> sizes(sizes_.size());
  for (std::size_t i = 0; i < Order.size(); ++i) sizes[i] = sizes_[static_cast<std::size_t>(Order[i])];
  sizes_.swap(sizes);
  dirty_ = true;
}
