/*
 * Keeps four lists by real row in step while rows are inserted, removed, exchanged or reordered:
 * modified and disabled flags, selection and kept heights. Small overloads give TIntList and
 * vectors the same interface, and the templates below them do the work for either kind. A list may
 * be shorter than the grid; an entry past its end counts as zero or false, so changes that lie
 * wholly beyond the end are skipped. Row numbers passed as a list must be in ascending order.
 */
#include "ui/grid/row_states.h"

#include <algorithm>
#include <cstddef>

#include "ui/core/int_list.h"

namespace {

// One way to reach the entries of every list the table keeps: the flag lists hold integers, the
// selection booleans, the kept heights integers.
int Size(const TIntList& L) { return L.Count(); }
int Get(const TIntList& L, int I) { return L.Items(I); }
// An entry that already holds the value is left alone, so SetItem is called only for real changes.
void Set(TIntList& L, int I, int V) {
  if (L.Items(I) != V) L.SetItem(I, V);
}
void Extend(TIntList& L, int N) {
  while (L.Count() < N) L.Insert(L.Count(), 0);
}
// The value argument is unnamed and unused: new entries in a flag list start at 0.
void InsertAt(TIntList& L, int At, int Count, int) {
  for (int i = 0; i < Count; ++i) L.Insert(At, 0);
}
// Deletes from the back so that earlier numbers stay right: for {1, 3}, row 3 goes first and row 1
// has not moved. Rows past the list's end have no entry to delete.
void EraseRows(TIntList& L, const std::vector<int>& Gone) {
  for (auto it = Gone.rbegin(); it != Gone.rend(); ++it)
    if (*it < L.Count()) L.DeleteAt(*it);
}

template <typename Vector>
int Size(const Vector& V) {
  return static_cast<int>(V.size());
}
// Returns value_type, not the result of the index operator: for std::vector<bool> that would be a
// proxy, which changes along with the list.
template <typename Vector>
typename Vector::value_type Get(const Vector& V, int I) {
  return V[static_cast<std::size_t>(I)];
}
template <typename Vector, typename Value>
void Set(Vector& V, int I, Value X) {
  V[static_cast<std::size_t>(I)] = X;
}
template <typename Vector>
void Extend(Vector& V, int N) {
  if (Size(V) < N) V.resize(static_cast<std::size_t>(N), typename Vector::value_type{});
}
template <typename Vector, typename Value>
void InsertAt(Vector& V, int At, int Count, Value X) {
  V.insert(V.begin() + At, static_cast<std::size_t>(Count), X);
}
// Drops the entries of the rows that go in one pass.
template <typename Vector>
void EraseRows(Vector& V, const std::vector<int>& Gone) {
  // Gone must ascend without duplicates, since next moves on only when its row is met. For a b c d
  // e and {1, 3}, c moves to 1 and e to 2, then the list is cut to three. A repeated 1 would hold
  // next back and row 3 would stay.
  const std::size_t size = V.size();
  if (Gone.empty() || static_cast<std::size_t>(Gone.front()) >= size) return;
  auto next = Gone.begin();
  std::size_t to = static_cast<std::size_t>(Gone.front());
  for (std::size_t from = to; from < size; ++from) {
    if (next != Gone.end() && static_cast<std::size_t>(*next) == from) {
      ++next;
      continue;
    }
    if (to != from) V[to] = V[from];
    ++to;
  }
  V.resize(to);
}

// Inserting at or past the end does nothing, because the missing entries already read as zero: a
// list of 3 stays at 3 when rows come in at 3.
template <typename List, typename Value>
void InsertEntries(List& L, int At, int Count, Value New) {
  if (At >= 0 && At < Size(L)) InsertAt(L, At, Count, New);
}

// Two entries change places; a list is lengthened only when they differ.
template <typename List>
void ExchangeEntries(List& L, int A, int B) {
  // An entry past the end is read as zero. With length 2, a 1 at row 1 and an exchange with row 5,
  // the list grows to 6, row 1 gets 0 and row 5 gets 1.
  const int n = Size(L);
  const auto a = A < n ? Get(L, A) : decltype(Get(L, A)){};
  const auto b = B < n ? Get(L, B) : decltype(Get(L, B)){};
  if (a == b) return;
  Extend(L, std::max(A, B) + 1);
  Set(L, A, b);
  Set(L, B, a);
}

// The run's real row at place k.
int RealAt(const std::vector<int>& Reals, int L, int K) {
  // An empty Reals means the run has no gaps: place K is simply row L + K.
  return Reals.empty() ? L + K : Reals[static_cast<std::size_t>(K)];
}

// A list that ends before the run's first row has nothing to reorder; one that reaches into it is
// lengthened over the whole run.
template <typename List>
bool ReachRun(List& L, int First, int Last) {
  // First and Last must be the run's lowest and highest rows, or later reads could go past the
  // end.
  if (Size(L) <= First) return false;
  Extend(L, Last + 1);
  return true;
}

// Order[k] names the old row, counted from First, whose entry goes to place k. With First 2, Order
// {4, 2, 3} and no Reals, x y z in rows 2 to 4 become z x y. All values are gathered before the
// first write, which would otherwise overwrite entries still to be read.
template <typename List>
void PermuteEntries(List& L, const std::vector<int>& Order, int First, const std::vector<int>& Reals) {
  const int n = static_cast<int>(Order.size());
  if (n == 0 || !ReachRun(L, RealAt(Reals, First, 0), RealAt(Reals, First, n - 1))) return;
  std::vector<decltype(Get(L, 0))> moved(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    moved[static_cast<std::size_t>(k)] = Get(L, RealAt(Reals, First, Order[static_cast<std::size_t>(k)] - First));
  for (int k = 0; k < n; ++k) Set(L, RealAt(Reals, First, k), moved[static_cast<std::size_t>(k)]);
}

// Down takes the first entry to the last place and shifts the others one place up; otherwise the
// last goes to the front. For rows {2, 5, 7} holding a b c, down gives b c a and up gives c a b.
// Rows between those listed are not touched.
template <typename List>
void MoveEntry(List& L, const std::vector<int>& Reals, bool Down) {
  if (Reals.empty() || !ReachRun(L, Reals.front(), Reals.back())) return;
  std::vector<decltype(Get(L, 0))> moved;
  moved.reserve(Reals.size());
  for (const int r : Reals) moved.push_back(Get(L, r));
  if (Down)
    std::rotate(moved.begin(), moved.begin() + 1, moved.end());
  else
    std::rotate(moved.rbegin(), moved.rbegin() + 1, moved.rend());
  for (std::size_t i = 0; i < Reals.size(); ++i) Set(L, Reals[i], moved[i]);
}

}  // namespace

TRowStates::TRowStates() : modified_(std::make_unique<TIntList>(0, 0)), disabled_(std::make_unique<TIntList>(0, 0)) {}

TRowStates::~TRowStates() = default;

// New rows start unmodified, enabled and unselected, with NewHeight as kept height where that list
// reaches the row. A count of zero or less changes nothing.
void TRowStates::InsertRows(int RealRow, int Count, int NewHeight) {
  if (Count <= 0) return;
  InsertEntries(*modified_, RealRow, Count, 0);
  InsertEntries(*disabled_, RealRow, Count, 0);
  InsertEntries(selected_, RealRow, Count, false);
  InsertEntries(keptHeights_, RealRow, Count, NewHeight);
}

// All four lists must lose the same rows, or the later entries of one would belong to other rows
// than those of the rest.
void TRowStates::RemoveRows(const std::vector<int>& Gone) {
  EraseRows(*modified_, Gone);
  EraseRows(*disabled_, Gone);
  EraseRows(selected_, Gone);
  EraseRows(keptHeights_, Gone);
}

// What is a bit mask that picks the lists to exchange. Equal or negative rows are refused first,
// so the code below can index without testing for them.
void TRowStates::Exchange(int Real1, int Real2, unsigned What) {
  if (Real1 == Real2 || Real1 < 0 || Real2 < 0) return;
  if (What & rsModified) ExchangeEntries(*modified_, Real1, Real2);
  if (What & rsDisabled) ExchangeEntries(*disabled_, Real1, Real2);
  if (What & rsSelected) ExchangeEntries(selected_, Real1, Real2);
  // A height is kept only for rows the list reaches: the list's length tells which rows the grid
  // has measured.
  if ((What & rsKeptHeight) && std::max(Real1, Real2) < Size(keptHeights_))
    std::swap(keptHeights_[static_cast<std::size_t>(Real1)], keptHeights_[static_cast<std::size_t>(Real2)]);
}

// What picks the lists as in Exchange; each list then decides on its own whether it reaches into
// the run.
void TRowStates::Permute(const std::vector<int>& Order, int L, const std::vector<int>& Reals, unsigned What) {
  if (What & rsModified) PermuteEntries(*modified_, Order, L, Reals);
  if (What & rsDisabled) PermuteEntries(*disabled_, Order, L, Reals);
  if (What & rsSelected) PermuteEntries(selected_, Order, L, Reals);
  if (What & rsKeptHeight) PermuteEntries(keptHeights_, Order, L, Reals);
}

// Takes no mask: a moved row carries its flags, selection and height together.
void TRowStates::MoveOne(const std::vector<int>& Reals, bool Down) {
  MoveEntry(*modified_, Reals, Down);
  MoveEntry(*disabled_, Reals, Down);
  MoveEntry(selected_, Reals, Down);
  MoveEntry(keptHeights_, Reals, Down);
}
