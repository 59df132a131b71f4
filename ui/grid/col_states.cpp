/*
 * Keeps several per-column lists in step, so that one real column index finds the same column in
 * each. The hidden flags and their widths grow and shrink together, while keptWidths_ has a length
 * of its own, which is why an edit checks its range list by list. hiddenCount_ caches the number
 * of set flags, so a change that sets, clears or drops a set flag has to correct it.
 */
#include "ui/grid/col_states.h"

#include <algorithm>
#include <cstddef>

namespace {

template <typename Vector, typename Value>
void InsertEntries(Vector& V, int At, int Count, Value New) {
  // At may equal the size, which appends; a position past that is ignored, not padded.
  if (At >= 0 && At <= static_cast<int>(V.size())) V.insert(V.begin() + At, static_cast<std::size_t>(Count), New);
}

template <typename Vector>
void EraseEntries(Vector& V, int At, int Count) {
  const int size = static_cast<int>(V.size());
  if (At < 0 || At >= size) return;
  V.erase(V.begin() + At, V.begin() + std::min(size, At + Count));
}

template <typename Vector>
void MoveEntry(Vector& V, int From, int To) {
  const int size = static_cast<int>(V.size());
  if (From < 0 || To < 0 || From >= size || To >= size || From == To) return;
  const typename Vector::value_type value = V[static_cast<std::size_t>(From)];
  // To is the place after the removal: moving 1 to 3 in a, b, c, d leaves a, c, d and then gives
  // a, c, d, b.
  V.erase(V.begin() + From);
  V.insert(V.begin() + To, value);
}

}  // namespace

void TColStates::SetCount(int Count) {
  const std::size_t n = static_cast<std::size_t>(std::max(Count, 0));
  // The dropped tail is counted before resize discards it: cutting false, true, true to two
  // entries lowers hiddenCount_ by 1.
  if (n < hidden_.size()) hiddenCount_ -= static_cast<int>(std::count(hidden_.begin() + static_cast<std::ptrdiff_t>(n), hidden_.end(), true));
  hidden_.resize(n, false);
  hiddenWidths_.resize(n, 0);
}

int TColStates::HiddenWidth(int RealCol) const {
  return RealCol >= 0 && RealCol < Count() ? hiddenWidths_[static_cast<std::size_t>(RealCol)] : 0;
}

bool TColStates::SetHidden(int RealCol, bool Hidden) {
  // An unchanged flag returns early, so hiddenCount_ moves only on a real change.
  if (RealCol < 0 || RealCol >= Count() || hidden_[static_cast<std::size_t>(RealCol)] == Hidden) return false;
  hidden_[static_cast<std::size_t>(RealCol)] = Hidden;
  hiddenCount_ += Hidden ? 1 : -1;
  return true;
}

void TColStates::Hide(int RealCol, int Width) {
  if (RealCol < 0) return;
  if (RealCol >= Count()) SetCount(RealCol + 1);
  SetHidden(RealCol, true);
  hiddenWidths_[static_cast<std::size_t>(RealCol)] = Width;
}

int TColStates::Show(int RealCol) {
  if (RealCol < 0 || RealCol >= Count()) return 0;
  SetHidden(RealCol, false);
  // The width stays stored after the flag clears, so a second Show gives the same width.
  return hiddenWidths_[static_cast<std::size_t>(RealCol)];
}

int TColStates::KeptWidth(int RealCol) const {
  return RealCol >= 0 && RealCol < static_cast<int>(keptWidths_.size()) ? keptWidths_[static_cast<std::size_t>(RealCol)] : 0;
}

void TColStates::InsertCols(int RealCol, const std::vector<int>& KeptWidths) {
  const int n = static_cast<int>(KeptWidths.size());
  if (n == 0 || RealCol < 0) return;
  InsertEntries(hidden_, RealCol, n, false);
  InsertEntries(hiddenWidths_, RealCol, n, 0);
  if (RealCol <= static_cast<int>(keptWidths_.size()))
    keptWidths_.insert(keptWidths_.begin() + RealCol, KeptWidths.begin(), KeptWidths.end());
}

void TColStates::RemoveCols(int RealCol, int Count) {
  if (Count <= 0) return;
  if (RealCol >= 0 && RealCol < this->Count())
    hiddenCount_ -= static_cast<int>(std::count(hidden_.begin() + RealCol, hidden_.begin() + std::min(this->Count(), RealCol + Count), true));
  EraseEntries(hidden_, RealCol, Count);
  EraseEntries(hiddenWidths_, RealCol, Count);
  EraseEntries(keptWidths_, RealCol, Count);
}

void TColStates::Move(int RealFrom, int RealTo, unsigned What) {
  if (What & csHidden) {
    MoveEntry(hidden_, RealFrom, RealTo);
    MoveEntry(hiddenWidths_, RealFrom, RealTo);
  }
  if (What & csKeptWidth) MoveEntry(keptWidths_, RealFrom, RealTo);
}
