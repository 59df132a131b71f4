// Cell texts for the editors and the current cell, plain texts, and the per-cell and per-row
// colours, font colours, read-only flags and controls.
#include <algorithm>

#include "ui/grid/cell_graphic.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

std::string TQvStringGrid::GetEditText(int ACol, int ARow) {
  const int col = DisplToRealCol(ACol);
  // Every cell of a merge edits the text stored in its base cell.
  const TPoint cell = IsBaseCell(col, ARow) ? TPoint{col, ARow} : GetBaseCell(col, ARow);
  std::string text = TObjStringGrid::GetEditText(cell.X, cell.Y);
  // Without EditWithTags the editor gets the text stripped of its markup, so writing that text
  // back stores it without the tags.
  return EditWithTags ? text : StripHTML(text);
}

void TQvStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
  // The merge is looked up on the real column; the stored cell is the merge's base cell.
  const int real = DisplToRealCol(ACol);
  const TPoint cell = IsBaseCell(real, ARow) ? TPoint{real, ARow} : GetBaseCell(real, ARow);
  TObjStringGrid::SetEditText(cell.X, cell.Y, Value);
}

// Gives the plain text, where GetCurrentCellDisplayText returns the cell's text as GetCells has
// it.
std::string TQvStringGrid::GetCurrentCellText() {
  const TPoint c = GetBaseCell(DisplToRealCol(Col()), Row());
  return GetPlainCell(c.X, c.Y);
}

void TQvStringGrid::SetCurrentCellText(const std::string& Value) {
  // Col() is a displayed column while cells are stored by real column, and a merge keeps its text
  // in the base cell; both steps are needed to write to the right place.
  const TPoint c = GetBaseCell(DisplToRealCol(Col()), Row());
  SetCells(c.X, c.Y, Value);
}

std::string TQvStringGrid::GetCurrentCellDisplayText() {
  const TPoint c = GetBaseCell(DisplToRealCol(Col()), Row());
  return GetCells(c.X, c.Y);
}

void TQvStringGrid::SetCurrentEditText(const std::string& Value) {
  const int real = DisplToRealCol(GetCurrentCol());
  if (IsBaseCell(real, Row())) {
    SetEditText(GetCurrentCol(), Row(), Value);
    return;
  }
  const TPoint base = GetBaseCell(real, Row());
  // SetEditText turns a displayed column into a real one itself, so the base cell's real column is
  // turned back first; otherwise it would be translated twice.
  SetEditText(RealToDisplCol(base.X), base.Y, Value);
}

bool TQvStringGrid::HasCellControls(int ACol, int ARow) { return HasControlTag(GetCells(ACol, ARow)); }

TColor TQvStringGrid::GetCellColor(int ACol, int ARow) {
  // A cell without properties has no colour of its own; asking does not give it any.
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return p ? p->BrushColor() : clNone;
}

void TQvStringGrid::SetCellColor(int ACol, int ARow, TColor Value) {
  GetCellProperties(ACol, ARow)->SetBrushColor(Value);
  // While updates are held back the colour is stored without a repaint. ACol is a real column, and
  // the repaint needs the displayed one.
  if (UpdateCount == 0) RepaintCell(ToDisplCol(ACol), ARow);
}

void TQvStringGrid::SetCellColorTo(int ACol, int ARow, TColor Value) {
  GetCellProperties(ACol, ARow)->SetBrushColorTo(Value);
  RepaintCell(ToDisplCol(ACol), ARow);
}

void TQvStringGrid::SetCellFontColor(int ACol, int ARow, TColor Value) {
  GetCellProperties(ACol, ARow)->FontColor = Value;
  if (UpdateCount == 0) RepaintCell(ToDisplCol(ACol), ARow);
}

TControl* TQvStringGrid::GetCellControl(int ACol, int ARow) {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return p ? p->Control : nullptr;
}

// Plain means that neither a graphic nor a comment hangs on the cell. Colours are not looked at,
// so a coloured cell can still be plain.
bool TQvStringGrid::IsPlainCell(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  if (!p) return true;
  const auto* g = dynamic_cast<const TCellGraphic*>(GetPropertiesGraphic(p));
  return !g || (g->CellType() == ctNone && g->CellComment().empty());
}

namespace {
// The smallest rectangle around both; an empty one adds nothing.
TRect Union(const TRect& A, const TRect& B) {
  // Without these two checks an empty rectangle at 0, 0 would stretch the result to the grid's top
  // left corner.
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  return Rect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
              std::max(A.Bottom, B.Bottom));
}
}  // namespace

void TQvStringGrid::RepaintRow(int ARow) {
  if (ARow < 0 || ARow >= RowCount() || !Parent()) return;
  // Reaches one column past the visible count to take in a partly shown one: with LeftCol() 2 and
  // 5 visible columns it is column 7, or the last column if that comes earlier.
  const int last = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
  const TRect band = Union(GetMergedCellRect(0, ARow), GetMergedCellRect(last, ARow));
  if (!band.IsEmpty()) InvalidateRect(band);
}

void TQvStringGrid::RepaintCol(int ACol) {
  if (ACol < 0 || ACol >= ColCount() || !Parent()) return;
  const int last = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
  // Two corner cells are enough, as the union covers all rows between them.
  const TRect band = Union(CellRect(ACol, TopRow()), CellRect(ACol, last));
  if (!band.IsEmpty()) InvalidateRect(band);
}

void TQvStringGrid::RepaintCellRange(const TGridRect& R) {
  if (R.Left < 0 || R.Top < 0 || R.Right < 0 || R.Bottom < 0 || !Parent()) return;
  const TRect first = GetMergedCellRect(R.Left, R.Top);
  // The right edge is held near the visible columns: with 8 visible and 1 fixed, a range up to
  // column 50 is measured at column 9.
  const TRect second = GetMergedCellRect(std::min(R.Right, VisibleColCount() + FixedCols()), R.Bottom);
  // A corner off screen: the whole grid.
  if (first.IsEmpty() || second.IsEmpty())
    Invalidate();
  else
    InvalidateRect(Union(first, second));
}

// ARow must be a valid row: the range check in RepaintRow comes only after the cells have been
// changed.
void TQvStringGrid::SetRowColor(int ARow, TColor Value) {
  // Counts real columns, hidden ones included, so a column shown later already has the row's
  // colour.
  for (int c = FixedCols(); c < GetColCountWithHidden(); ++c) {
    if (Value != clNone) {
      GetCellProperties(c, ARow)->SetBrushColor(Value);
      continue;
    }
    TCellProperties* p = GetExistingCellProperties(c, ARow);
    // Clearing must not create properties, so cells without them are passed over.
    if (!p) continue;
    // A cell whose properties carry something else keeps them, without its colour.
    if (!IsPlainCell(c, ARow) || p->CellObject != 0 || IsMergedCell(c, ARow))
      p->SetBrushColor(clNone);
    else
      FreeCellProperties(c, ARow);
  }
  // One repaint after the loop covers the whole row, instead of one for each cell.
  RepaintRow(ARow);
}

void TQvStringGrid::SetRowColorTo(int ARow, TColor Value) {
  for (int c = FixedCols(); c < GetColCountWithHidden(); ++c) {
    if (Value != clNone)
      GetCellProperties(c, ARow)->SetBrushColorTo(Value);
    else
      FreeCellProperties(c, ARow);
  }
  RepaintRow(ARow);
}

void TQvStringGrid::SetRowFontColor(int ARow, TColor Value) {
  // The loop begins after the fixed columns on the left, so their font colours stay as they are.
  for (int c = FixedCols(); c < GetColCountWithHidden(); ++c) {
    if (Value != clNone)
      GetCellProperties(c, ARow)->FontColor = Value;
    else if (GetCellColor(c, ARow) == clNone)
      FreeCellProperties(c, ARow);
  }
  RepaintRow(ARow);
}
