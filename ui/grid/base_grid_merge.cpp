// Merged cells of the grid base: a merge lives in the span fields of its cells' property objects
// (the base cell holds the spans, the others their offsets from it).
#include <algorithm>

#include "ui/grid/base_grid.h"

// Columns here are real ones. The spans are written in a first pass and the repaints follow in a
// second, so no repaint is requested while the merge is half written. MergeCells(2, 5, 3, 2) gives
// the base (2,5) the spans 2 and 1, and the far corner (4,6) the offsets 2 and 1: the numbers are
// equal, so IsBaseCell alone tells which meaning they have.
void TBaseGrid::MergeCells(int ACol, int ARow, int Cols, int Rows) {
  ++mergeCount_;
  for (int c = ACol; c < ACol + Cols; ++c) {
    for (int r = ARow; r < ARow + Rows; ++r) {
      TCellProperties* p = GetCellProperties(c, r);
      if (!p) continue;
      if (c == ACol && r == ARow) {
        p->IsBaseCell = true;
        p->CellSpanX = Cols - 1;
        p->SetCellSpanY(Rows - 1);
      } else {
        p->IsBaseCell = false;
        p->CellSpanX = c - ACol;
        p->SetCellSpanY(r - ARow);
      }
    }
  }
  for (int c = ACol; c < ACol + Cols; ++c)
    for (int r = ARow; r < ARow + Rows; ++r) RepaintCell(ToDisplCol(c), r);
}

// Accepts a cell anywhere in the merge and works from its base. If that base holds no merge, both
// spans are 0 and just the base position is reset.
void TBaseGrid::SplitCells(int ACol, int ARow) {
  TCellProperties* p = GetCellProperties(ACol, ARow);
  if (p) {
    const TPoint base = p->GetBaseCell(ACol, ARow);
    const TCellProperties* bp = GetExistingCellProperties(base.X, base.Y);
    const bool merged = bp && bp->IsBaseCell;
    // Both spans are copied out before the loop, which overwrites the base's own fields.
    // StandingSpanX hands a negative span back unchanged, hence the clamp to 0; StandingSpanY
    // clamps by itself.
    const int spanX = merged ? std::max(0, StandingSpanX(base.X, base.Y, bp->CellSpanX)) : 0;
    const int spanY = merged ? StandingSpanY(base.X, base.Y, bp->CellSpanY()) : 0;
    for (int c = base.X; c <= base.X + spanX; ++c) {
      for (int r = base.Y; r <= base.Y + spanY; ++r) {
        if (TCellProperties* q = GetExistingCellProperties(c, r)) {
          // A freed cell becomes its own base with spans of -1, the mark by which GetCellSpan and
          // GetMergedCellRect know a cell outside a merge.
          q->IsBaseCell = true;
          q->CellSpanX = -1;
          q->SetCellSpanY(-1);
        }
        RepaintCell(ToDisplCol(c), r);
      }
    }
  }
  --mergeCount_;
}

TPoint TBaseGrid::GetBaseCell(int ACol, int ARow) const {
  if (const TCellProperties* p = GetExistingCellProperties(ACol, ARow)) return p->GetBaseCell(ACol, ARow);
  return {ACol, ARow};
}

// Fills BaseCol and BaseRow in either case; the result tells whether the cell is its own base. A
// cell without a property object is.
bool TBaseGrid::FindBaseCell(int ACol, int ARow, int& BaseCol, int& BaseRow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  const TPoint base = p ? p->GetBaseCell(ACol, ARow) : TPoint{ACol, ARow};
  BaseCol = base.X;
  BaseRow = base.Y;
  return !p || p->IsBaseCell || (base.X == ACol && base.Y == ARow);
}

// Unlike the plain field, this also counts a covered cell as a base once StandsInMerge no longer
// holds for it.
bool TBaseGrid::IsBaseCell(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return !p || p->IsBaseCell || !p->StandsInMerge(ACol, ARow);
}

// One test serves both kinds of cell: a base has a span above 0, a covered cell an offset above 0.
// A 1 by 1 merge stores 0 and 0 and so does not count as merged.
bool TBaseGrid::IsMergedCell(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  return p && (p->CellSpanX > 0 || p->CellSpanY() > 0) && p->StandsInMerge(ACol, ARow);
}

// Tells whether the base's merge still runs unbroken to the given cell. For base (2,5) and cell
// (4,7) it checks (3,5) and (4,5), then (4,6). The cell itself is not checked, and just the far
// edges are compared, so the caller must pass a cell not left of or above the base.
bool TBaseGrid::MergeReaches(int BaseCol, int BaseRow, int ACol, int ARow) const {
  if (BaseCol < 0 || BaseRow < 0) return false;
  const TCellProperties* bp = GetExistingCellProperties(BaseCol, BaseRow);
  // A merge collapsed into its node row still holds its rows.
  if (!bp || !bp->IsBaseCell || BaseCol + std::max(0, bp->CellSpanX) < ACol ||
      BaseRow + std::max(0, bp->RawCellSpanY()) < ARow)
    return false;
  // Along the base's row to the cell's column, then down that column to the cell.
  for (int c = BaseCol + 1; c <= (ARow == BaseRow ? ACol - 1 : ACol); ++c)
    if (const TCellProperties* q = GetExistingCellProperties(c, BaseRow);
        !q || q->IsBaseCell || q->CellSpanX != c - BaseCol || q->RawCellSpanY() != 0)
      return false;
  for (int r = BaseRow + 1; r < ARow; ++r)
    if (const TCellProperties* q = GetExistingCellProperties(ACol, r);
        !q || q->IsBaseCell || q->RawCellSpanY() != r - BaseRow || q->CellSpanX != ACol - BaseCol)
      return false;
  return true;
}

// Walks down from the base and stops at the first cell whose offsets no longer match. With SpanY 3
// and a mismatch at the second cell below, the result is 1. A negative span gives 0.
int TBaseGrid::StandingSpanY(int BaseCol, int BaseRow, int SpanY) const {
  for (int k = 1; k <= SpanY; ++k)
    if (const TCellProperties* q = GetExistingCellProperties(BaseCol, BaseRow + k);
        !q || q->IsBaseCell || q->RawCellSpanY() != k || q->CellSpanX != 0)
      return k - 1;
  return std::max(0, SpanY);
}

// The same walk along the base's row, except that a SpanX of -1 comes back as -1. KeyDown relies
// on this to recognise an unmerged cell; other callers clamp it or test for above 0.
int TBaseGrid::StandingSpanX(int BaseCol, int BaseRow, int SpanX) const {
  for (int k = 1; k <= SpanX; ++k)
    if (const TCellProperties* q = GetExistingCellProperties(BaseCol + k, BaseRow);
        !q || q->IsBaseCell || q->CellSpanX != k || q->RawCellSpanY() != 0)
      return k - 1;
  return SpanX;
}

// Sets Base even when the result is null. Null means that a covered cell resolves to itself, or
// that the base position has no property object.
const TCellProperties* TBaseGrid::MergeBaseOf(const TCellProperties* P, int ACol, int ARow, TPoint& Base) const {
  Base = P->GetBaseCell(ACol, ARow);
  if (P->IsBaseCell) return P;
  if (Base.X == ACol && Base.Y == ARow) return nullptr;
  return GetExistingCellProperties(Base.X, Base.Y);
}

int TBaseGrid::ShownMergeLast(int BaseCol, int SpanX) const {
  const int last = BaseCol + std::max(0, SpanX);
  // A hidden column's shown number is that of the next shown column.
  const int shown = ToDisplCol(last);
  // If real column 4 is hidden and real 5 is shown as 4, a merge ending at real 4 ends at shown 3.
  // With its trailing columns hidden the result can fall before the shown base, so callers take a
  // maximum.
  return ToRealCol(shown) == last ? shown : shown - 1;
}

int TBaseGrid::ShownSpanX(int ARealCol, int ARow) const {
  const int span = GetCellSpan(ARealCol, ARow).X;
  if (span <= 0) return 0;
  const int base = GetBaseCell(ARealCol, ARow).X;
  return std::max(0, ShownMergeLast(base, span) - ToDisplCol(base));
}

// PaintCell uses this to send covered cells to PaintMergeFromBase, which draws the area from the
// base.
bool TBaseGrid::IsMergedNonBaseCell(int ACol, int ARow) const {
  return IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow);
}

bool TBaseGrid::HasColSpan(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  TPoint base;
  const TCellProperties* bp = p ? MergeBaseOf(p, ACol, ARow, base) : nullptr;
  return bp && StandingSpanX(base.X, base.Y, bp->CellSpanX) > 0;
}

bool TBaseGrid::HasRowSpan(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  TPoint base;
  const TCellProperties* bp = p ? MergeBaseOf(p, ACol, ARow, base) : nullptr;
  return bp && StandingSpanY(base.X, base.Y, bp->CellSpanY()) > 0;
}

// Gives the span of the whole merge for whichever of its cells is asked, not that cell's offset,
// and cut to the part that still stands.
TPoint TBaseGrid::GetCellSpan(int ACol, int ARow) const {
  const TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  if (!p || (p->CellSpanX == -1 && p->CellSpanY() <= 0)) return {0, 0};
  TPoint base;
  const TCellProperties* bp = MergeBaseOf(p, ACol, ARow, base);
  if (!bp) return {0, 0};
  return {StandingSpanX(base.X, base.Y, bp->CellSpanX), StandingSpanY(base.X, base.Y, bp->CellSpanY())};
}

// ACol is a shown column. The area is the union of the rectangles of the base and of the last
// standing cell; minimum and maximum keep it right whichever of the two lies further left.
TRect TBaseGrid::GetMergedCellRect(int ACol, int ARow) const {
  const int real = ToRealCol(ACol);
  const TCellProperties* p = GetExistingCellProperties(real, ARow);
  TPoint base;
  const TCellProperties* bp = p && (p->CellSpanX != -1 || p->CellSpanY() > 0) ? MergeBaseOf(p, real, ARow, base) : nullptr;
  if (bp) {
    const int spanY = StandingSpanY(base.X, base.Y, bp->CellSpanY());
    const int displBase = ToDisplCol(base.X);
    TRect r1 = CalcCellRect(displBase, base.Y);
    if (r1.IsEmpty()) r1.Right = r1.Left + 1;
    const int displLast = ShownMergeLast(base.X, StandingSpanX(base.X, base.Y, bp->CellSpanX));
    TRect r2 = CalcCellRect(std::max(displBase, displLast), base.Y + spanY);
    if (r2.IsEmpty()) r2.Left = r2.Right - 1;
    return Rect(std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
                std::max(r1.Bottom, r2.Bottom));
  }
  if (p && p->Control) return CalcCellRect(ACol, ARow);
  const TRect cell = CellRect(ACol, ARow);
  return Bounds(cell.Left, cell.Top, ColWidths(ACol), RowHeights(ARow));
}

// ACol is a shown column, as for GetMergedCellRect; the merge is kept by the real column.
TPoint TBaseGrid::GetMergedCellSize(int ACol, int ARow) const {
  TRect r = CalcCellRect(ACol, ARow);
  const int real = ToRealCol(ACol);
  if (IsMergedCell(real, ARow)) {
    const TPoint base = GetBaseCell(real, ARow);
    const TPoint span = GetCellSpan(real, ARow);
    const int displBase = ToDisplCol(base.X);
    const TRect r1 = CalcCellRect(displBase, base.Y);
    // The maximum keeps the last column from falling before the base when the merge's further
    // columns are hidden.
    const TRect r2 = CalcCellRect(std::max(displBase, ShownMergeLast(base.X, span.X)), base.Y + span.Y);
    r = Rect(std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
             std::max(r1.Bottom, r2.Bottom));
  }
  return {r.Width(), r.Height()};
}

// The current cell is a shown one; its merge is kept by the real column.
void TBaseGrid::SnapToBaseCell() {
  const int real = ToRealCol(Col());
  const TCellProperties* p = GetExistingCellProperties(real, Row());
  if (!p) return;
  // The base is worked out before SetCol moves the current cell, so the row step below still
  // refers to the merge first found.
  const TPoint base = p->GetBaseCell(real, Row());
  if (base.X != real) SetCol(ToDisplCol(base.X));
  if (base.Y != Row()) SetRow(base.Y);
}

// Columns where either row has no vertical merge are skipped. A merge of rows 3 to 4 in column 0
// makes rows 3 and 4 match, but if column 1 merges 2 to 3 and 4 to 5, the result is false. With no
// column to compare it is false too.
bool TBaseGrid::AreRowsMergedTogether(int ARow1, int ARow2) const {
  bool matched = false;
  // Merges are kept by real column: those of hidden columns count too.
  for (int c = 0; c < GetAllColCount(); ++c) {
    if (GetCellSpan(c, ARow1).Y <= 0 || GetCellSpan(c, ARow2).Y <= 0) continue;
    if (GetBaseCell(c, ARow1).Y != GetBaseCell(c, ARow2).Y) return false;
    matched = true;
  }
  return matched;
}

void TBaseGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The merge is read at the current cell's real column; base.X is its shown column.
  const int real = ToRealCol(Col());
  const TCellProperties* p = GetExistingCellProperties(real, Row());
  TPoint base{Col(), Row()};
  // The spans across are counted in shown columns (-1: the cell is in no merge); ownX is the
  // current cell's own offset from the base, or the span when it is the base.
  int spanX = 0, spanY = 0, ownX = 0;
  if (p) {
    const TPoint realBase = p->GetBaseCell(real, Row());
    base = {ToDisplCol(realBase.X), realBase.Y};
    const auto shown = [&](int Span) {
      return Span < 0 ? Span : std::max(0, ShownMergeLast(realBase.X, Span) - base.X);
    };
    ownX = shown(p->CellSpanX);
    if (const TCellProperties* bp = GetExistingCellProperties(realBase.X, realBase.Y)) {
      spanX = shown(StandingSpanX(realBase.X, realBase.Y, bp->CellSpanX));
      spanY = StandingSpanY(realBase.X, realBase.Y, bp->CellSpanY());
    }
  }
  // The current cell is put where the engine's one-cell step leaves the merge.
  switch (Key) {
    case VK_NEXT:
      if (VisibleRowCount() + TopRow() - FixedRows() == RowCount() - 1 && footerInLastRow_ &&
          RowCount() > 1)
        SetRow(RowCount() - 2);
      break;
    case VK_LEFT:
      if (p && base.X < Col() && FixedCols() < Col() && base.X > 0) SetCol(base.X - spanX);
      break;
    case VK_UP:
      if (p && base.Y < Row() && FixedRows() < Row() && base.Y > 0) SetRow(base.Y - 1);
      break;
    case VK_RIGHT:
      // For an unmerged cell spanX is -1, so this test fails and the engine makes its plain step.
      // On a base at shown column 2 with span 2, the current cell goes to 4 and the engine steps
      // on to 5.
      if (p && base.X + spanX >= Col() && Col() < ColCount() - 1 && base.X < ColCount() - 1 &&
          base.X + ownX < ColCount())
        SetCol(base.X + ownX);
      break;
    case VK_DOWN:
      // To the merge's last row, so that the one-row step lands on the row right below it.
      if (p && base.Y + spanY >= Row() && Row() < RowCount() - 1 && base.Y < RowCount() - 1 &&
          base.Y + spanY + 1 < RowCount())
        SetRow(base.Y + spanY);
      break;
    default: break;
  }
  // The order matters: the inherited step starts from the edge set above, and the snap then moves
  // a landing inside another merge to its base.
  TObjStringGrid::KeyDown(Key, Shift);
  SnapToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool result = TObjStringGrid::DoMouseWheelDown(Shift, MousePos);
  // With the footer in the last row, scrolls one row further when the current row lies more than
  // VisibleRowCount() rows below the top one.
  if (footerInLastRow_ && Row() < RowCount() - 1 && Row() - TopRow() > VisibleRowCount())
    SetTopRow(TopRow() + 1);
  SnapToBaseCell();
  return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool result = TObjStringGrid::DoMouseWheelUp(Shift, MousePos);
  SnapToBaseCell();
  return result;
}

void TBaseGrid::TopLeftChanged() {
  TObjStringGrid::TopLeftChanged();
  // Merged fixed cells along the scrolled direction are repainted after a scroll. The loop runs
  // one row past the visible count to take in a partly shown row, bounded by RowCount().
  if (FixedCols() > 0)
    for (int r = TopRow(); r <= TopRow() + VisibleRowCount() && r < RowCount(); ++r)
      for (int c = 0; c < FixedCols(); ++c)
        if (IsMergedCell(c, r)) RepaintCell(c, r);
  if (FixedRows() > 0)
    for (int c = LeftCol(); c <= LeftCol() + VisibleColCount() && c < ColCount(); ++c)
      for (int r = 0; r < FixedRows(); ++r)
        if (IsMergedCell(c, r)) RepaintCell(c, r);
}

bool TBaseGrid::SelectCell(int ACol, int ARow) {
  if (UseRightToLeftAlignment()) {
    const bool result = TObjStringGrid::SelectCell(ACol, ARow);
    Invalidate();
    return result;
  }
  // Col() and Row() are read before the inherited call, the target is repainted after it, and both
  // happen even if the selection is refused. Right-to-left grids invalidate everything instead.
  RepaintCell(Col(), Row());
  const bool result = TObjStringGrid::SelectCell(ACol, ARow);
  RepaintCell(ACol, ARow);
  return result;
}
