// The data-entry interface of the string grid: a caller that knows only the interface fills the
// grid in data coordinates (data column c is grid column c + FixedCols, data row r is grid row
// r + FixedRows); and the base of the grid's popup tool bar object.
#pragma once

#include <string>

#include "platform/base/component.h"
#include "platform/graphics/graphics.h"

class ITQvStringGridSelect {
public:
  virtual ~ITQvStringGridSelect() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // ColCount := Count + FixedCols + FixedRightCols.
  virtual void SetDataColCount(int Count) = 0;
  // RowCount := Count + FixedRows + FixedFooters.
  virtual void SetDataRowCount(int Count) = 0;
  // Clears every cell (not while the grid is destroyed).
  virtual void ClearAll() = 0;
  virtual int GetDataRowCount() = 0;
  virtual void SetDataCell(int ACol, int ARow, const std::string& Text) = 0;
  // The text of the column's cell in row 0.
  virtual void SetDataColumnHeader(int ACol, const std::string& Text) = 0;
};

// The grid's popup tool bar: shown and hidden by its owner, asked whether a point lies on it.
class TQvGridPopup : public TComponent {
public:
  using TComponent::TComponent;
  bool Visible() const { return visible_; }
  virtual void Show(TPoint) { visible_ = true; }
  virtual void Hide() { visible_ = false; }
  virtual bool PointInPopup(TPoint P) = 0;

private:
  bool visible_ = false;
};
