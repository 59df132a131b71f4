// The state that belongs to a row beside its cells: its modified and disabled flags, its flag in
// the disjunct row selection and the height it comes back with after being suppressed. One table
// keyed by real row (hidden rows included); the structural steps that insert, remove, exchange,
// reorder or move rows call one member of it each, so every list follows its row the same way.
#pragma once

#include <memory>
#include <vector>

class TIntList;

class TRowStates {
public:
  // The lists a step carries; insertions, removals and moves carry them all.
  enum TCarry : unsigned { rsModified = 1, rsDisabled = 2, rsSelected = 4, rsKeptHeight = 8, rsAll = 15 };

  TRowStates();
  ~TRowStates();
  TRowStates(const TRowStates&) = delete;
  TRowStates& operator=(const TRowStates&) = delete;

  // One entry per real row; a row beyond a list's end has the default: not modified (0), enabled
  // (0), not selected, no kept height (0).
  TIntList& Modified() const { return *modified_; }
  TIntList& Disabled() const { return *disabled_; }
  std::vector<bool>& Selected() { return selected_; }
  const std::vector<bool>& Selected() const { return selected_; }
  std::vector<int>& KeptHeights() { return keptHeights_; }
  const std::vector<int>& KeptHeights() const { return keptHeights_; }

  // Count new rows at a real row: not modified, enabled, not selected, kept height NewHeight. A list
  // that ends at or before the row gets no entries (the new rows have the defaults already).
  void InsertRows(int RealRow, int Count, int NewHeight);
  // The rows that go, as ascending real rows; the rows after them close up.
  void RemoveRows(const std::vector<int>& Gone);
  // Two real rows exchange the lists named in What.
  void Exchange(int Real1, int Real2, unsigned What);
  // A reordering of the run of n rows at positions L..L+n-1, standing at the real rows Reals
  // (ascending; empty when they are the real rows L..L+n-1 themselves): the row at position L + k
  // takes the state of the row that stood at position Order[k]. Rows between them keep theirs.
  void Permute(const std::vector<int>& Order, int L, const std::vector<int>& Reals, unsigned What);
  // One row moved over a run of real rows (ascending): from the run's first to its last (Down),
  // or from its last to its first; the rows between shift one place towards where it came from.
  void MoveOne(const std::vector<int>& Reals, bool Down);

private:
  std::unique_ptr<TIntList> modified_;
  std::unique_ptr<TIntList> disabled_;
  std::vector<bool> selected_;
  std::vector<int> keptHeights_;
};
