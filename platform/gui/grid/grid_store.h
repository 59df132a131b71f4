// The cell store of the drawn string grid: a text and an object per cell. A row that never held
// anything has no record; a record keeps its texts up to the last written column and its objects
// only once one is set. Rows are records behind pointers, so moving and exchanging rows moves
// pointers only. Objects are never freed here.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"

class TGridCellStore {
public:
  int ColCount() const { return cols_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Cells outside the new size are dropped; the others keep text and object.
  void SetSize(int Cols, int Rows);

  const std::string& Text(int Col, int Row) const;
  void SetText(int Col, int Row, std::string Value);
  TObject* Object(int Col, int Row) const;
  void SetObject(int Col, int Row, TObject* Value);

  void MoveRow(int From, int To);
  void MoveCol(int From, int To);
  void ExchangeRows(int A, int B);
  // Row i takes the record of row Order[i] (Order: each row once).
  void PermuteRows(const std::vector<int>& Order);

  // One row's texts and objects. A row can leave the store whole and come back later: its
  // contents never move or copy on the way.
  struct Record {
    std::vector<std::string> texts;
    std::vector<TObject*> objects;
  };
  // The row's record leaves the store (the row is empty afterwards; null when it held nothing).
  std::unique_ptr<Record> TakeRow(int Row);
  // A record taken before becomes the row's contents (whatever the row held goes); texts and
  // objects of columns past the store's count are dropped, so free such objects first.
  void PutRow(int Row, std::unique_ptr<Record> Value);

  // Calls Visit(col, row, object) for every cell in the rectangle that holds an object.
  template <class F>
  void ForEachObject(int Left, int Top, int Right, int Bottom, F&& Visit) const {
    for (int r = std::max(0, Top); r <= Bottom && r < RowCount(); ++r) {
      const Record* rec = rows_[static_cast<std::size_t>(r)].get();
      if (!rec) continue;
      for (int c = std::max(0, Left); c <= Right && c < static_cast<int>(rec->objects.size()); ++c)
        if (TObject* o = rec->objects[static_cast<std::size_t>(c)]) Visit(c, r, o);
    }
  }

private:
  Record* Ensure(int Row);

  int cols_ = 0;
  std::vector<std::unique_ptr<Record>> rows_;
};
