// Clearing blocks, rows, columns, the selection and the whole grid; trimming; inserting and
// removing columns; splitting the merged cells of a row.
#include <algorithm>
#include <cctype>
#include <vector>

#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/graphic_release.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "platform/base/sysutils.h"

namespace {

// Shows the hidden columns while the columns move and hides the same columns (by their new
// real indexes, as Renumber gives them; -1: gone) again at the end.
class HiddenColumnsShown {
public:
  explicit HiddenColumnsShown(TQvStringGrid& Grid) : g_(Grid) {
    for (int c = 0; c < g_.GetAllColCount(); ++c)
      if (g_.IsHiddenColumn(c)) hidden_.push_back(c);
    if (!hidden_.empty()) g_.UnHideAllColumns();
  }
  ~HiddenColumnsShown() {
    for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it)
      if (*it >= 0 && *it < g_.GetAllColCount()) g_.HideColumn(*it);
  }
  HiddenColumnsShown(const HiddenColumnsShown&) = delete;
  HiddenColumnsShown& operator=(const HiddenColumnsShown&) = delete;
  template <class F>
  void Renumber(F&& Map) {
    for (int& c : hidden_) c = Map(c);
  }

private:
  TQvStringGrid& g_;
  std::vector<int> hidden_;
};

// The cells that hidden rows keep take the same column insertion (Count > 0) or removal
// (Count < 0) as the shown rows: a removed cell's property object goes with it.
void ShiftHiddenRowCells(TQvStringGrid& Grid, int ACol, int Count) {
  TGridItems& items = *Grid.HiddenRowItems();
  for (int i = 0; i < items.Count(); ++i) {
    TStrings& cells = items.Items(i)->Items();
    if (ACol >= cells.Count()) continue;
    if (Count > 0) {
      for (int k = 0; k < Count; ++k) cells.InsertObject(ACol, std::string(), nullptr);
      continue;
    }
    for (int k = 0; k < -Count && ACol < cells.Count(); ++k) {
      if (auto* p = AsCellProperties(cells.GetObject(ACol))) {
        if (p->Graphic && CellOwnsGraphic(p->Graphic)) delete p->Graphic;
        delete p;
      }
      cells.Delete(ACol);
    }
  }
}

}  // namespace

// --- clearing

void TGridDataFeatures::FreeCellPropertiesAt(int ACol, int ARow) {
  TCellProperties* props = g_.GetExistingCellProperties(ACol, ARow);
  if (!props) return;
  if (Detach) {
    g_.SetObjects(ACol, ARow, nullptr);
    return;
  }
  // A shared virtual or row check box graphic goes without being freed; one the grid made for
  // the cell is freed with it.
  if (props->Graphic) {
    if (CellOwnsGraphic(props->Graphic)) delete props->Graphic;
    props->Graphic = nullptr;
  }
  g_.FreeCellProperties(ACol, ARow);
}

void TGridDataFeatures::ClearRect(int Col1, int Row1, int Col2, int Row2) {
  const int left = std::max(0, std::min(Col1, Col2)), right = std::min(std::max(Col1, Col2), g_.GetAllColCount() - 1);
  const int top = std::max(0, std::min(Row1, Row2)), bottom = std::min(std::max(Row1, Row2), g_.RowCount() - 1);
  bool objectsLeft = false;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // A node row keeps its node: the rows folded into it come back only through it.
      if (!KeepProperties && !(c == g_.CellNode()->NodeColumn() && IsNodeRow(r))) FreeCellPropertiesAt(c, r);
      objectsLeft = objectsLeft || g_.Objects(c, r);
      if (g_.IsDestroying() || g_.GetPlainCell(c, r).empty()) continue;
      g_.SetPlainCell(c, r, "");
      if (g_.RealToDisplCol(c) != c) g_.RepaintCell(g_.RealToDisplCol(c), r);
    }
  if (g_.GetHiddenColCount() > 0) g_.Invalidate();
  const bool wholeGrid = left == 0 && top == 0 && right == g_.GetAllColCount() - 1 && bottom == g_.RowCount() - 1;
  if (wholeGrid && !objectsLeft && !HiddenRowsHoldObjects()) g_.SetHasPropertyObjects(false);
  ReportChanged(left, top, right, bottom);
}

bool TGridDataFeatures::HiddenRowsHoldObjects() const {
  const TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i)
    for (int c = 0; c < store.Items(i)->CellCount(); ++c)
      if (store.Items(i)->CellObject(c)) return true;
  return false;
}

void TGridDataFeatures::ClearRows(int ARow, int Count) {
  if (g_.RowCount() == 0 || g_.GetAllColCount() == 0 || Count <= 0) return;
  ClearRect(0, ARow, g_.GetAllColCount() - 1, ARow + Count - 1);
}

void TGridDataFeatures::ClearCols(int ACol, int Count) {
  if (g_.RowCount() == 0 || g_.GetAllColCount() == 0 || Count <= 0) return;
  ClearRect(ACol, 0, ACol + Count - 1, g_.RowCount() - 1);
}

void TGridDataFeatures::ClearSelectedCells() {
  const int fixedRows = g_.TBaseGrid::FixedRows(), fixedCols = g_.TBaseGrid::FixedCols();
  if (g_.MouseActions()->DisjunctRowSelect()) {
    // The flags count real rows.
    const std::vector<int> reals = g_.DisplToRealRows(fixedRows, g_.RowCount() - fixedRows);
    const std::vector<bool>& flags = g_.RowSelectedFlags();
    for (int r = fixedRows; r < g_.RowCount(); ++r) {
      const int listed = reals[static_cast<std::size_t>(r - fixedRows)];
      if (listed < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(listed)]) ClearRows(r, 1);
    }
    return;
  }
  if (g_.MouseActions()->DisjunctColSelect()) {
    for (int c = fixedCols; c < g_.ColCount(); ++c)
      if (g_.GetColSelected(c)) ClearCols(g_.DisplToRealCol(c), 1);
    return;
  }
  const TGridRect s = g_.Selection();
  for (int c = s.Left; c <= s.Right; ++c) {
    const int real = g_.DisplToRealCol(c);
    ClearRect(real, s.Top, real, s.Bottom);
  }
}

void TGridDataFeatures::ClearGrid() {
  if (g_.HasNodes()) ExpandAllNodes();
  g_.EndFilterEdit();
  // The nodes go with the cells: the grid holds none afterwards.
  if (g_.HasNodes() && !g_.IsDestroying()) RemoveAllNodes();
  ClearRect(0, 0, g_.GetAllColCount() - 1, g_.RowCount() - 1);
  g_.SearchFooter()->LastSearch.clear();
  lastMatchCol_ = lastMatchRow_ = -1;
  if (g_.GetHiddenColCount() > 0) g_.Invalidate();
}

void TGridDataFeatures::TrimCells(int Col1, int Row1, int Col2, int Row2) {
  for (int r = std::max(0, Row1); r <= Row2 && r < g_.RowCount(); ++r)
    for (int c = std::max(0, Col1); c <= Col2 && c < g_.GetAllColCount(); ++c) {
      const std::string& text = g_.GetPlainCell(c, r);
      std::string trimmed = Trim(text);
      if (trimmed.size() < text.size()) g_.SetPlainCell(c, r, std::move(trimmed));
    }
  ReportChanged(Col1, Row1, Col2, Row2);
}

bool TGridDataFeatures::IsWideTextCell(int ACol, int ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= g_.GetAllColCount() || ARow >= g_.RowCount()) return false;
  return g_.GetPlainCell(ACol, ARow).rfind("|\\", 0) == 0;
}

// --- columns

void TGridDataFeatures::InsertCols(int ACol, int Count) {
  if (Count <= 0 || ACol < 0 || ACol > g_.GetAllColCount()) return;
  HiddenColumnsShown shown(g_);
  shown.Renumber([&](int c) { return c >= ACol ? c + Count : c; });
  const int old = g_.ColCount();
  std::vector<int> widths;
  for (int c = 0; c < old; ++c) widths.push_back(g_.ColWidths(c));
  // A new column takes the width kept for its place, the default width when none is kept, and
  // keeps it as its own; the kept widths of the columns after it go along with them.
  std::vector<int> newWidths;
  const std::vector<int>& kept = g_.ColWidthsKept();
  for (int c = ACol; c < ACol + Count; ++c) {
    const int keptWidth = c < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(c)] : 0;
    newWidths.push_back(keptWidth != 0 ? keptWidth : g_.DefaultColWidth());
  }
  if (!groupedColumnOutOrBack_) g_.ColumnsInserted(ACol, newWidths);
  g_.SetColCount(old + Count);
  const int all = g_.ColCount();
  for (int r = 0; r < g_.RowCount(); ++r) {
    for (int c = all - 1; c >= ACol + Count; --c) {
      g_.SetPlainCell(c, r, g_.GetPlainCell(c - Count, r));
      g_.SetObjects(c, r, g_.Objects(c - Count, r));
      if (auto* p = g_.GetExistingCellProperties(c, r)) p->OwnerCol = c;
    }
    for (int c = ACol; c < ACol + Count && c < all; ++c) {
      g_.SetPlainCell(c, r, "");
      g_.SetObjects(c, r, nullptr);
    }
  }
  ShiftHiddenRowCells(g_, ACol, Count);
  GroupFollowsColumnShift(ACol, Count);
  for (int c = all - 1; c >= ACol + Count; --c) g_.SetColWidths(c, widths[c - Count]);
  for (int c = ACol; c < ACol + Count && c < all; ++c) g_.SetColWidths(c, newWidths[static_cast<std::size_t>(c - ACol)]);
  ShiftCellControlColumns(ACol, Count);
  g_.UpdateCellControls(false);
  ReportChanged(ACol, 0, all - 1, g_.RowCount() - 1);
}

void TGridDataFeatures::RemoveCols(int ACol, int Count) {
  if (Count <= 0 || ACol < 0 || ACol >= g_.GetAllColCount()) return;
  Count = std::min(Count, g_.GetAllColCount() - ACol);
  // The nodes belong to the node column's cells: removing that column removes them, and the
  // rows they held contracted come back. A node row a filter level holds keeps its node until its
  // cell goes with the column below.
  const int nodeColumn = g_.CellNode()->NodeColumn();
  const bool nodesGo = !groupedColumnOutOrBack_ && HasNodes() && nodeColumn >= ACol && nodeColumn < ACol + Count;
  if (nodesGo) RemoveAllNodes();
  GroupFollowsColumnShift(ACol, -Count);
  ClearCols(ACol, Count);
  HiddenColumnsShown shown(g_);
  shown.Renumber([&](int c) { return c >= ACol + Count ? c - Count : (c >= ACol ? -1 : c); });
  const int all = g_.ColCount();
  for (int r = 0; r < g_.RowCount(); ++r) {
    for (int c = ACol; c + Count < all; ++c) {
      g_.SetPlainCell(c, r, g_.GetPlainCell(c + Count, r));
      g_.SetObjects(c, r, g_.Objects(c + Count, r));
      if (auto* p = g_.GetExistingCellProperties(c, r)) p->OwnerCol = c;
    }
    for (int c = all - Count; c < all; ++c) {
      g_.SetPlainCell(c, r, "");
      g_.SetObjects(c, r, nullptr);
    }
  }
  ShiftHiddenRowCells(g_, ACol, -Count);
  if (nodesGo) nodeCount_ = 0;
  for (int c = ACol; c + Count < all; ++c) g_.SetColWidths(c, g_.ColWidths(c + Count));
  // The columns' own state leaves with them before the count drops, so the grid's tables shrink
  // once, at the removed columns.
  if (!groupedColumnOutOrBack_) g_.ColumnsRemoved(ACol, Count);
  g_.SetColCount(all - Count);
  // The removed columns' controls left with their property objects.
  ShiftCellControlColumns(ACol + Count, -Count);
  g_.UpdateCellControls(false);
  ReportChanged(ACol, 0, ACol + Count, g_.RowCount() - 1);
}

// --- merged cells

void TGridDataFeatures::SplitRowCells(int ARow) {
  for (int c = 0; c < g_.ColCount() - g_.FixedRightCols() - 1;) {
    if (g_.IsMergedCell(c, ARow)) {
      const TPoint base = g_.GetBaseCell(c, ARow);
      const TPoint span = g_.GetCellSpan(base.X, base.Y);
      g_.SplitCells(base.X, base.Y);
      c += std::max(1, span.X + 1);
    } else {
      ++c;
    }
  }
}
