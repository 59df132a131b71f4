// The state that belongs to a column beside its cells: whether it is hidden, the width it comes
// back with when it is shown again, and its kept width (ColWidthsKept). One table keyed by real
// column (hidden columns included); the steps that hide, show, insert, remove or move columns call
// one member of it each, so every list follows its column the same way.
#pragma once

#include <vector>

class TColStates {
public:
  // The lists a move carries: the hidden flag with the width kept while hidden, the kept width.
  enum TCarry : unsigned { csHidden = 1, csKeptWidth = 2, csAll = 3 };

  // The real columns the hidden flags cover; a column past them is shown and keeps no width.
  int Count() const { return static_cast<int>(hidden_.size()); }
  // How many of them are hidden.
  int HiddenCount() const { return hiddenCount_; }
  // Columns added at the end (shown) or dropped from the end.
  void SetCount(int Count);

  bool Hidden(int RealCol) const {
    return RealCol >= 0 && RealCol < Count() && hidden_[static_cast<std::size_t>(RealCol)];
  }
  // The width the column had when it was hidden (0 for a column past the covered ones).
  int HiddenWidth(int RealCol) const;
  // Only the flag, for a column the flags cover; whether it changed.
  bool SetHidden(int RealCol, bool Hidden);
  // The column hidden with the width it comes back with (the flags grow to cover it).
  void Hide(int RealCol, int Width);
  // The column shown again; the width it was hidden with.
  int Show(int RealCol);

  // One kept width per real column, hidden ones included; 0 for a column past the list.
  const std::vector<int>& KeptWidths() const { return keptWidths_; }
  int KeptWidth(int RealCol) const;
  void AppendKeptWidth(int Width) { keptWidths_.push_back(Width); }
  void ClearKeptWidths() { keptWidths_.clear(); }

  // New shown columns at a real column, one per kept width given. A list that ends before the
  // column gets no entries.
  void InsertCols(int RealCol, const std::vector<int>& KeptWidths);
  // Count columns from a real column on leave every list (as far as the list reaches).
  void RemoveCols(int RealCol, int Count);
  // A column moved from one real place to another, the columns between closing up; a list is
  // moved only when it reaches both places.
  void Move(int RealFrom, int RealTo, unsigned What);

private:
  std::vector<bool> hidden_;
  std::vector<int> hiddenWidths_;
  std::vector<int> keptWidths_;
  int hiddenCount_ = 0;
};
