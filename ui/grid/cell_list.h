// The cells of the string grid's disjunct cell selection, in the order they were selected, each
// with its full column and row (display column, row).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/graphics/graphics.h"

class TCellList {
public:
  int Count() const { return static_cast<int>(cells_.size()); }
  const TPoint& Items(int Index) const { return cells_[static_cast<std::size_t>(Index)]; }
  void Add(TPoint Cell) { cells_.push_back(Cell); }
  bool HasValue(TPoint Cell) const { return std::find(cells_.begin(), cells_.end(), Cell) != cells_.end(); }
  // Removes the first equal entry; false when there is none.
  bool DeleteValue(TPoint Cell) {
    const auto it = std::find(cells_.begin(), cells_.end(), Cell);
    if (it == cells_.end()) return false;
    cells_.erase(it);
    return true;
  }
  void Clear() { cells_.clear(); }

private:
  std::vector<TPoint> cells_;
};
