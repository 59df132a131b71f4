// The string grid's moves of columns, rows and row blocks (filters and modified marks follow),
// scrolling a cell into view, the hidden selection and the automatic merges of listed columns.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/base/swallow.h"
#include "platform/gui/scrollbar.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_scroll.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"


// --- scrolling a cell into view

void TQvStringGrid::ScrollCellInView(int ACol, int ARow, int Position) {
  if (ACol >= ColCount() || ARow >= RowCount() || ACol < 0 || ARow < 0) return;
  const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
  int left = LeftCol();
  if (ACol < LeftCol() || ACol >= LeftCol() + VisibleColCount()) {
    if (selectionHidden_) RestoreSelection();
    if (ACol >= fixedCols && ACol < GetAllColCount()) SetCurrentCol(ACol);
    switch (Position) {
      case 0: left = ACol - VisibleColCount() / 2; break;
      case 1: left = ACol + 1 - VisibleColCount(); break;
      case 2: left = ACol; break;
      default: break;
    }
    left = std::max(left, fixedCols);
  }
  int top = TopRow();
  if (ARow < TopRow() || ARow >= TopRow() + VisibleRowCount()) {
    if (ARow >= fixedRows && ARow < RowCount() + HiddenRowCount()) SetCurrentRow(ARow);
    switch (Position) {
      case 0: top = ARow - VisibleRowCount() / 2; break;
      case 1: top = ARow - VisibleRowCount() + 1; break;
      case 2: top = ARow; break;
      default: break;
    }
    top = std::max(top, fixedRows);
  }
  left = std::min(left, ColCount() - VisibleColCount() + 1);
  if (fixedCols + VisibleColCount() < ColCount()) SetLeftCol(std::max(left, fixedCols));
  top = std::min(top, RowCount() - VisibleRowCount() + 1);
  if (fixedRows + VisibleRowCount() >= RowCount()) return;
  top = std::max(top, fixedRows);
  // The client rectangle ends above a shown search footer, so the rows counted as visible are
  // those above it.
  data_->SetTopRowInRange(top);
}

// --- moves

void TQvStringGrid::MoveColumn(int FromIndex, int ToIndex) {
  const bool enh = EnhRowColMove;
  EnhRowColMove = true;
  if (columnOrder_->Count() == 0) ResetGridColumnOrder(*this);
  const bool remerge =
      data_->GetGroupColumn() >= 0 && (grouping_->MergeHeader() || grouping_->MergeSummary());
  if (remerge) data_->UnmergeGroupRows();
  KeepNodeTextsInFirstColumn(FromIndex, ToIndex);
  KeepSummaryMarksInColumnZero(FromIndex, ToIndex);
  // The controls are kept by real column: they move as the real columns do.
  const int realFrom = DisplToRealCol(FromIndex), realTo = DisplToRealCol(ToIndex);
  TBaseGrid::MoveColumn(FromIndex, ToIndex);
  ShiftCellControls(true, realFrom, realTo);
  if (remerge) data_->MergeGroupRows();
  EnhRowColMove = enh;
}

namespace {
// Whether a row of the hidden-row store is a node row: its node column holds the node graphic.
bool IsHiddenNodeItem(const TGridItem& Item, int NodeColumn) {
  return CellGraphicOfType(Item.CellObject(NodeColumn), ctNode) != nullptr;
}
}  // namespace

// The node rows' texts stay in the first scrollable column: a column moved to the front of the
// scrollable ones takes them over, and moving the first one away hands them to the column after
// it. The two cells exchange their texts, so a text the taking column held in a node row stays in
// the row, in the cell the header text left. Node rows in the hidden-row store (hidden by a filter
// level or a contraction) hand theirs over too; their texts then move with the column as the shown
// rows' cells do (MoveHiddenRowTexts).
void TQvStringGrid::KeepNodeTextsInFirstColumn(int FromIndex, int ToIndex) {
  const int fixedCols = TBaseGrid::FixedCols();
  if (FromIndex == ToIndex || (ToIndex != fixedCols && FromIndex != fixedCols) ||
      data_->GetGroupColumn() < fixedCols)
    return;
  // from: the column that is first after the move; to: the first one now.
  const int from = DisplToRealCol(ToIndex == fixedCols ? FromIndex : fixedCols + 1);
  const int to = DisplToRealCol(fixedCols);
  ExchangeNodeRowTexts(from, to);
}

void TQvStringGrid::ExchangeNodeRowTexts(int RealA, int RealB) {
  if (RealA == RealB || RealA < 0 || RealB < 0 || RealA >= GetAllColCount() || RealB >= GetAllColCount()) return;
  for (int r = TBaseGrid::FixedRows(); r < RowCount() - fixedFooters_; ++r) {
    if (!IsNodeRow(r)) continue;
    const std::string taken = GetPlainCell(RealA, r);
    SetPlainCell(RealA, r, GetPlainCell(RealB, r));
    SetPlainCell(RealB, r, taken);
  }
  const int nodeCol = CellNode()->NodeColumn();
  for (int i = 0; i < hiddenRows_->Count(); ++i) {
    TGridItem& item = *hiddenRows_->Items(i);
    if (!IsHiddenNodeItem(item, nodeCol)) continue;
    TStrings& texts = item.Items();
    while (texts.Count() <= std::max(RealA, RealB)) texts.Add(std::string());
    const std::string taken = texts.Strings(RealA);
    texts.Put(RealA, texts.Strings(RealB));
    texts.Put(RealB, taken);
  }
}

// A summary row is one whose cell in real column 0 holds the summary mark, so the marks stay in
// column 0: a move that takes column 0 away, or puts another column there (possible without fixed
// columns, as in a grid grouped by column 0), first hands them to the column that will be column 0,
// those of rows in the hidden-row store too (their cells' objects then move with the column). A
// cell there that holds an object of another kind, which can take no mark, exchanges its object
// with the mark's cell, so the row keeps both.
void TQvStringGrid::KeepSummaryMarksInColumnZero(int FromIndex, int ToIndex) {
  if (TBaseCellGraphic::SummaryCount() == 0 || FromIndex == ToIndex) return;
  const int realFrom = DisplToRealCol(FromIndex), realTo = DisplToRealCol(ToIndex);
  if (realFrom == realTo || (realFrom != 0 && realTo != 0)) return;
  // The column that is column 0 after the move: the one moved there, or the one after column 0.
  const int next = realTo == 0 ? realFrom : 1;
  if (next >= GetAllColCount()) return;
  auto isSummary = [](const TObject* Object) { return CellGraphicOfType(Object, ctSummary) != nullptr; };
  for (int r = 0; r < RowCount(); ++r) {
    TCellProperties* p = GetExistingCellProperties(0, r);
    if (!isSummary(p)) continue;
    TObject* there = Objects(next, r);
    if (there && !AsCellProperties(there)) {
      SetObjects(next, r, p);
      SetObjects(0, r, there);
    } else if (TCellProperties* q = GetCellProperties(next, r)) {
      std::swap(p->Graphic, q->Graphic);
    }
  }
  for (int i = 0; i < hiddenRows_->Count(); ++i) {
    TGridItem& item = *hiddenRows_->Items(i);
    if (!isSummary(item.CellObject(0))) continue;
    TStrings& texts = item.Items();
    while (texts.Count() <= next) texts.Add(std::string());
    auto* p = static_cast<TCellProperties*>(texts.Objects(0));
    if (auto* q = AsCellProperties(texts.Objects(next))) {
      std::swap(p->Graphic, q->Graphic);
    } else {
      // The cell has no property object of its own, or one of another kind: the mark's object
      // goes there whole and the cell's own one takes its place.
      TObject* there = texts.Objects(next);
      texts.PutObject(next, p);
      texts.PutObject(0, there);
    }
  }
}

// Controls placed in cells follow their column (row): the moved one to its target, the ones
// between one place towards its old position.
// The controls that hidden rows keep follow their columns too.
void TQvStringGrid::ShiftCellControls(bool Columns, int FromIndex, int ToIndex) {
  const auto shifted = [FromIndex, ToIndex](int At) {
    if (At == FromIndex) return ToIndex;
    if (ToIndex < FromIndex && At >= ToIndex && At < FromIndex) return At + 1;
    if (ToIndex > FromIndex && At > FromIndex && At <= ToIndex) return At - 1;
    return At;
  };
  if (Columns) MapCellControlColumns(shifted);
  if (cellControls_->Count() == 0) return;
  if (!Columns)
    for (int i = 0; i < cellControls_->Count(); ++i) {
      TControlItem* item = cellControls_->GetItem(i);
      item->RowIndex = shifted(item->RowIndex);
    }
  UpdateCellControls(false);
}

void TQvStringGrid::MapCellControlColumns(const std::function<int(int)>& Map) {
  for (int i = cellControls_->Count() - 1; i >= 0; --i) {
    TControlItem* item = cellControls_->GetItem(i);
    const int col = Map(item->Column);
    if (col >= 0) {
      item->Column = col;
      continue;
    }
    if (item->Control) item->Control->SetVisible(false);
    cellControls_->DeleteItem(i);
  }
  for (int i = 0; i < hiddenRows_->Count(); ++i) {
    TGridItem& row = *hiddenRows_->Items(i);
    if (!row.HasControls()) continue;
    std::vector<TGridItem::TCellControl>& controls = row.Controls();
    std::erase_if(controls, [&](TGridItem::TCellControl& Control) {
      Control.Col = Map(Control.Col);
      return Control.Col < 0;
    });
  }
}

void TQvStringGrid::UpdateCellControls(bool Rebuild) {
  // While the grid goes, the controls of its owner may be gone already.
  if (!HandleCreated() || destroying_ || (ComponentState() & csDestroying)) return;
  // The list keeps each control at its real column: a hidden column's controls hide and stay
  // with it.
  if (Rebuild) {
    cellControls_->ClearControls();
    for (int r = 0; r < RowCount(); ++r)
      for (int c = 0; c < GetAllColCount(); ++c)
        if (TControl* control = GetCellControl(c, r)) cellControls_->AddControl(c, r, control);
  }
  PlaceCellScrollBar();
  for (int i = 0; i < cellControls_->Count(); ++i) {
    const TControlItem* item = cellControls_->GetItem(i);
    if (!item->Control) continue;
    if (IsHiddenColumn(item->Column))
      item->Control->SetVisible(false);
    else
      PlaceCellControl(*item->Control, RealToDisplCol(item->Column), item->RowIndex);
  }
}

void TQvStringGrid::CellControlFreed(TControl& Control) {
  // While the grid goes, the controls of its owner may be gone already.
  if (!cellControls_ || destroying_ || (ComponentState() & csDestroying)) return;
  for (int i = cellControls_->Count() - 1; i >= 0; --i)
    if (cellControls_->GetItem(i)->Control == &Control) cellControls_->DeleteItem(i);
  Control.SetVisible(false);
}

// The shown cell scroll bar stays on its cell: along the cell's right edge, as tall as the cell;
// out of view it keeps its place with no height.
void TQvStringGrid::PlaceCellScrollBar() {
  const TCellScrollBar* bar = CellScrollBar();
  if (!bar || !cellHoverBar_ || !cellHoverBar_->Visible()) return;
  const int col = RealToDisplCol(bar->Col);
  const TRect r = CellRect(col, bar->Row);
  const int width = cellHoverBar_->Width();
  if (r.Right <= r.Left || r.Bottom <= r.Top) {
    cellHoverBar_->SetHeight(0);
    return;
  }
  cellHoverBar_->SetBounds(r.Right - width, r.Top, width, r.Bottom - r.Top);
}

// A control of a hidden column or row (width or height 0) hides; one out of view hides unless its
// cell is fixed; one in view lies on its (merged) cell, leaving the cell's line free, and
// repaints.
void TQvStringGrid::PlaceCellControl(TControl& Control, int ACol, int ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount() || ColWidths(ACol) == 0 ||
      RowHeights(ARow) == 0) {
    Control.SetVisible(false);
    return;
  }
  const TRect cell = CellRect(ACol, ARow);
  const bool inView = cell.Right > cell.Left && cell.Bottom > cell.Top;
  const bool fixed = ACol < TBaseGrid::FixedCols() || ARow < TBaseGrid::FixedRows();
  if (!inView && !fixed) {
    Control.SetVisible(false);
    return;
  }
  const TRect r = inView ? GetMergedCellRect(ACol, ARow) : cell;
  Control.SetBounds(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
  Control.SetVisible(true);
  if (fixed) return;
  // The size changes and comes back, so that a control that paints by its size repaints.
  Control.Invalidate();
  Control.SetWidth(Control.Width() + 1);
  Control.SetWidth(Control.Width() - 1);
}

void TQvStringGrid::ColumnContentsMoved(int RealFrom, int RealTo) {
  for (int i = 0; i < filter_->Count(); ++i) {
    TFilterData* f = filter_->Items(i);
    const int c = f->Column();
    if (c == RealFrom)
      f->SetColumn(RealTo);
    else if (RealTo < RealFrom && c >= RealTo && c < RealFrom)
      f->SetColumn(c + 1);
    else if (RealTo > RealFrom && c > RealFrom && c <= RealTo)
      f->SetColumn(c - 1);
  }
  DataServices().FilterColumnMoved(RealFrom, RealTo);
  // The property objects know their cell: they follow their new columns (those of hidden rows
  // learn theirs when the rows come back).
  if (!HasPropertyObjects()) return;
  const int lo = std::min(RealFrom, RealTo), hi = std::max(RealFrom, RealTo);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = lo; c <= hi; ++c)
      if (TCellProperties* p = GetExistingCellProperties(c, r)) p->OwnerCol = c;
}

bool TQvStringGrid::GetRowModified(int ARow) const {
  return ARow >= 0 && ARow < rowStates_.Modified().Count() && rowStates_.Modified().Items(ARow) != 0;
}

void TQvStringGrid::SetRowModified(int ARow, bool Value) {
  if (ARow < 0) return;
  while (rowStates_.Modified().Count() <= ARow) rowStates_.Modified().Insert(rowStates_.Modified().Count(), 0);
  if (GetRowModified(ARow) == Value) return;
  rowStates_.Modified().SetItem(ARow, Value ? 1 : 0);
  RepaintCell(0, RealToDisplRow(ARow));
}

void TQvStringGrid::MoveRow(int FromIndex, int ToIndex) {
  // Nothing moves onto the floating footer's row.
  if (floatingFooter_->Visible() && floatingFooter_->FooterStyle() == fsFixedLastRow && ToIndex == RowCount() - 1 &&
      FromIndex != ToIndex)
    return;
  if (FilterType == ftSuppress && !movingForPartner_ && DataServices().HasNodes()) {
    MoveSuppressedUnit(FromIndex, ToIndex);
    return;
  }
  MoveOneRow(FromIndex, ToIndex);
}

void TQvStringGrid::MoveOneRow(int FromIndex, int ToIndex) {
  TBaseGrid::MoveRow(FromIndex, ToIndex);
  ShiftCellControls(false, FromIndex, ToIndex);
}

std::pair<int, int> TQvStringGrid::SuppressedUnit(int ARow) {
  std::pair<int, int> unit{ARow, ARow};
  if (ARow < TBaseGrid::FixedRows() || ARow >= RowCount()) return unit;
  const int real = DisplToRealRow(ARow);
  for (int k = ARow; k >= TBaseGrid::FixedRows(); --k)
    if (const int last = DataServices().FoldedBlockEnd(k); last >= real) unit = {k, RealToDisplRow(last + 1) - 1};
  return unit;
}

// Under ftSuppress a contracted node's rows stay in the grid with height 0. A contracted node
// moves with them, and a row moved onto a contracted block (the node's row or a row of height 0
// in it) lands past the block going down and before it going up, so no block takes in a row or
// loses one. Rows of height 0 moved by number, or onto their own block, move alone.
void TQvStringGrid::MoveSuppressedUnit(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < TBaseGrid::FixedRows() || ToIndex < TBaseGrid::FixedRows() ||
      FromIndex >= RowCount() || ToIndex >= RowCount()) {
    MoveOneRow(FromIndex, ToIndex);
    return;
  }
  const std::pair<int, int> own = SuppressedUnit(FromIndex);
  const int last = own.first == FromIndex ? own.second : FromIndex;
  const std::pair<int, int> onto = SuppressedUnit(ToIndex);
  const bool down = ToIndex > FromIndex;
  if ((down && ToIndex <= last) || (!down && onto.second >= FromIndex)) {
    MoveOneRow(FromIndex, ToIndex);
    return;
  }
  const int count = last - FromIndex + 1;
  for (int i = 0; i < count; ++i) {
    if (down)
      MoveOneRow(FromIndex, onto.second);
    else
      MoveOneRow(FromIndex + i, onto.first + i);
  }
}

namespace {
// The selection order names real rows: those of the moved rows (over the run's real rows) take
// their new real rows.
void MoveRealRowOrder(TIntList& Order, const std::vector<int>& reals, int From, int To) {
  if (Order.Count() == 0) return;
  const int n = static_cast<int>(reals.size());
  for (int i = 0; i < Order.Count(); ++i) {
    const auto at = std::lower_bound(reals.begin(), reals.end(), Order.Items(i));
    if (at == reals.end() || *at != Order.Items(i)) continue;
    const int k = static_cast<int>(at - reals.begin());
    // Before the move the row stood at place k of the run; the moved row goes to the far end,
    // the others one place towards where it came from.
    int to = k;
    if (From < To)
      to = k == 0 ? n - 1 : k - 1;
    else
      to = k == n - 1 ? 0 : k + 1;
    Order.SetItem(i, reals[static_cast<std::size_t>(to)]);
  }
}
}  // namespace

TQvStringGrid::TRowMoveUnits TQvStringGrid::RowMoveUnits(int FromIndex, int ToIndex) {
  TRowMoveUnits units;
  if (HiddenRowCount() == 0 || !DataServices().HasNodes()) return units;
  const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
  if (lo < 0 || hi >= RowCount()) return units;
  const std::vector<int> reals = DisplToRealRows(lo, hi - lo + 1);
  const int afterRun = hi + 1 < RowCount() ? DisplToRealRow(hi + 1) : GetRowCountWithHidden();
  std::vector<int> ends(reals.size());
  bool folds = false;
  for (std::size_t k = 0; k < reals.size(); ++k) {
    // A unit ends before the next displayed row, even where a node's span reaches past it (a
    // row inserted into a contracted block stays shown).
    const int next = k + 1 < reals.size() ? reals[k + 1] : afterRun;
    const int folded = DataServices().FoldedBlockEnd(lo + static_cast<int>(k));
    ends[k] = std::clamp(folded, reals[k], next - 1);
    folds = folds || ends[k] > reals[k];
  }
  if (!folds) return units;
  units.Starts = reals;
  units.Ends = std::move(ends);
  return units;
}

void TQvStringGrid::RowContentsMoved(int FromIndex, int ToIndex, const TRowMoveUnits& Units) {
  if (!Units.Starts.empty()) {
    MoveFoldedUnits(Units, FromIndex < ToIndex);
  } else {
    // The row's own state follows it over the real rows of the displayed rows between; the hidden
    // rows between keep theirs.
    const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
    const std::vector<int> reals = DisplToRealRows(lo, hi - lo + 1);
    rowStates_.MoveOne(reals, FromIndex < ToIndex);
    MoveRealRowOrder(*selectedRows_, reals, FromIndex, ToIndex);
  }
  // The property objects know their cell: they follow their new rows.
  for (int r = std::min(FromIndex, ToIndex); r <= std::max(FromIndex, ToIndex); ++r)
    for (int c = 0; c < GetAllColCount(); ++c)
      if (TCellProperties* p = GetExistingCellProperties(c, r)) p->OwnerRow = r;
}

// The units rotate as the displayed rows did, each with the rows folded into it, so a contracted
// node keeps its block; the rows out of the grid between two units (hidden, filtered) stay
// between the same two places of the run.
void TQvStringGrid::MoveFoldedUnits(const TRowMoveUnits& Units, bool Down) {
  const std::vector<int>& starts = Units.Starts;
  const std::vector<int>& ends = Units.Ends;
  const std::size_t n = starts.size();
  std::vector<std::size_t> unitOrder(n);
  for (std::size_t k = 0; k < n; ++k) unitOrder[k] = k;
  if (Down)
    std::rotate(unitOrder.begin(), unitOrder.begin() + 1, unitOrder.end());
  else
    std::rotate(unitOrder.rbegin(), unitOrder.rbegin() + 1, unitOrder.rend());
  // The real row each place of the run takes its row from.
  const int first = starts.front();
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(ends.back() - first + 1));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t u = unitOrder[k];
    for (int r = starts[u]; r <= ends[u]; ++r) order.push_back(r);
    if (k + 1 < n)
      for (int r = ends[k] + 1; r < starts[k + 1]; ++r) order.push_back(r);
  }
  std::vector<int> newReal(order.size());
  for (std::size_t q = 0; q < order.size(); ++q)
    newReal[static_cast<std::size_t>(order[q] - first)] = first + static_cast<int>(q);
  RenumberHiddenRows(first, newReal);
  rowStates_.Permute(order, first, {}, TRowStates::rsAll);
  TIntList& selectionOrder = *selectedRows_;
  for (int i = 0; i < selectionOrder.Count(); ++i)
    if (const int r = selectionOrder.Items(i); r >= first && r - first < static_cast<int>(newReal.size()))
      selectionOrder.SetItem(i, newReal[static_cast<std::size_t>(r - first)]);
}

// The hidden rows of the real rows FirstReal.. take their new real rows. The store keeps each of
// its runs (a level's rows) in the order of their rows: the items of a run that the move reordered
// take their new order in the run's places.
void TQvStringGrid::RenumberHiddenRows(int FirstReal, const std::vector<int>& NewReal) {
  TGridItems& store = *hiddenRows_;
  const int lastReal = FirstReal + static_cast<int>(NewReal.size()) - 1;
  const auto inRun = [&](const TGridItem* Item) { return Item->Idx() >= FirstReal && Item->Idx() <= lastReal; };
  std::vector<TGridItem*> run;
  for (int i = 0; i < store.Count();) {
    if (!inRun(store.Items(i))) {
      ++i;
      continue;
    }
    run.clear();
    int j = i;
    for (int prev = std::numeric_limits<int>::min();
         j < store.Count() && inRun(store.Items(j)) && store.Items(j)->Idx() > prev; ++j) {
      prev = store.Items(j)->Idx();
      run.push_back(store.Items(j));
    }
    for (TGridItem* item : run) item->SetIdx(NewReal[static_cast<std::size_t>(item->Idx() - FirstReal)]);
    const auto byRow = [](const TGridItem* A, const TGridItem* B) { return A->Idx() < B->Idx(); };
    if (!std::is_sorted(run.begin(), run.end(), byRow)) {
      std::sort(run.begin(), run.end(), byRow);
      store.BeginUpdate();
      for (std::size_t k = 0; k < run.size(); ++k) run[k]->SetIndex(i + static_cast<int>(k));
      store.EndUpdate();
    }
    i = j;
  }
  DropHiddenRowCache();
}

void TQvStringGrid::MoveRowBlock(int FromIndex, int ToIndex, int Count) {
  if (FromIndex == ToIndex || Count <= 0) return;
  if (FromIndex < 0 || FromIndex + Count > RowCount() || ToIndex < 0 || ToIndex > RowCount())
    return;
  int target = FromIndex + Count < ToIndex ? ToIndex - Count : ToIndex;
  if (target == FromIndex) return;
  // Under ftSuppress the block passes whole contracted blocks (a node's row with its rows of
  // height 0), never a part of one.
  const bool suppressed = FilterType == ftSuppress && !movingForPartner_ && DataServices().HasNodes();
  if (suppressed && target >= TBaseGrid::FixedRows()) {
    if (target > FromIndex)
      target = SuppressedUnit(target + Count - 1).second - Count + 1;
    else
      target = SuppressedUnit(target).first;
  }
  // Row by row through the engine's move, which carries each row's texts, objects (the
  // property objects with their check boxes, graphics and colours) and height.
  const auto move = [&](int From, int To) {
    if (suppressed)
      MoveOneRow(From, To);
    else
      MoveRow(From, To);
  };
  if (target > FromIndex) {
    for (int i = 0; i < Count; ++i) move(FromIndex, std::min(target + Count - 1, RowCount() - 1));
  } else {
    for (int i = 0; i < Count; ++i) move(FromIndex + i, target + i);
  }
}

namespace {
// Where an entry at C goes when the entry at From moves to To.
int FollowColumnMove(int C, int From, int To) {
  if (C == From) return To;
  if (From < C && C <= To) return C - 1;
  if (To <= C && C < From) return C + 1;
  return C;
}
}  // namespace

void TQvStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // The real indexes as they were before the move (the cells moved already).
  const int realFrom = movedRealFrom_ >= 0 ? movedRealFrom_ : FromIndex;
  const int realTo = movedRealTo_ >= 0 ? movedRealTo_ : ToIndex;
  movedRealFrom_ = movedRealTo_ = -1;
  // The column's own state (hidden flag and width, kept width) moved with its cells.
  if (EnhRowColMove) MovedInGesture = true;
  // The current cell follows the displayed columns; OnColumnMoved names the real ones, which
  // differ from them right of a hidden column.
  TCustomGrid::ColumnMoved(FromIndex, ToIndex);
  if (OnColumnMoved) OnColumnMoved(this, realFrom, realTo);
  MoveHiddenRowTexts(realFrom, realTo);
  TSortSettings& sort = *sortSettings_;
  if (sort.Column() >= 0) sort.SetColumn(FollowColumnMove(sort.Column(), realFrom, realTo));
  if (sort.IndexShow()) MoveSortIndexColumn(realFrom, realTo);
  // The nodes are objects of the node column's cells and went with them: the node column follows.
  if (HasNodes()) cellNode_->fNodeColumn = FollowColumnMove(cellNode_->NodeColumn(), realFrom, realTo);
  if (floatingFooter_->Visible()) RepaintFooterPanel();
  MovePartner(true, FromIndex, ToIndex);
}

// The stored texts of hidden rows follow the column, with their cells' objects (a node's level,
// colours, check boxes).
void TQvStringGrid::MoveHiddenRowTexts(int RealFrom, int RealTo) {
  if (HiddenRowCount() == 0 || RealFrom == RealTo) return;
  for (int i = 0; i < hiddenRows_->Count(); ++i) {
    auto* item = static_cast<TGridItem*>(hiddenRows_->Items(i));
    TStrings& texts = item->Items();
    while (texts.Count() <= std::max(RealFrom, RealTo)) texts.Add(std::string());
    const std::string moved = texts.Strings(RealFrom);
    TObject* object = texts.Objects(RealFrom);
    texts.Delete(RealFrom);
    texts.InsertObject(RealTo, moved, object);
  }
}

// The index sort's columns follow the move; the entries end up in column order.
void TQvStringGrid::MoveSortIndexColumn(int RealFrom, int RealTo) {
  const int n = GetAllColCount();
  std::vector<int> byColumn(std::size_t(std::max(n, 0)), -1);
  for (int i = 0; i < sortIndexes_->Count(); ++i) {
    const int entry = sortIndexes_->Items(i);
    const int col = entry & 0xFFFF;
    if (col < n) byColumn[std::size_t(col)] = entry;
  }
  if (RealFrom < n && RealTo < n) {
    const int moved = byColumn[std::size_t(RealFrom)];
    byColumn.erase(byColumn.begin() + RealFrom);
    byColumn.insert(byColumn.begin() + RealTo, moved);
  }
  std::vector<int> entries;
  for (int c = 0; c < n; ++c)
    if (byColumn[std::size_t(c)] != -1) entries.push_back((byColumn[std::size_t(c)] & ~0xFFFF) | c);
  auto keep = sortIndexes_->OnChange;
  sortIndexes_->OnChange = nullptr;
  sortIndexes_->Clear();
  for (int e : entries) sortIndexes_->Add(e);
  sortIndexes_->OnChange = keep;
}

void TQvStringGrid::ColumnsInserted(int ARealCol, const std::vector<int>& KeptWidths) {
  if (KeptWidths.empty() || ARealCol < 0) return;
  colStates_.InsertCols(ARealCol, KeptWidths);
  ShiftColumnState(ARealCol, static_cast<int>(KeptWidths.size()));
}

void TQvStringGrid::ColumnsRemoved(int ARealCol, int Count) {
  if (Count <= 0 || ARealCol < 0) return;
  colStates_.RemoveCols(ARealCol, Count);
  ShiftColumnState(ARealCol, -Count);
}

// The sort column, the sort index list, the filter's conditions and the node column after an
// insertion or removal.
void TQvStringGrid::ShiftColumnState(int At, int Count) {
  DataServices().FilterColumnsShifted(At, Count);
  TSortSettings& sort = *sortSettings_;
  if (sort.Column() >= 0) sort.SetColumn(FollowColumnShift(sort.Column(), At, Count));
  if (sortIndexes_->Count() > 0) {
    std::vector<int> entries;
    for (int i = 0; i < sortIndexes_->Count(); ++i) {
      const int entry = sortIndexes_->Items(i);
      const int col = FollowColumnShift(entry & 0xFFFF, At, Count);
      if (col >= 0) entries.push_back((entry & ~0xFFFF) | col);
    }
    auto keep = sortIndexes_->OnChange;
    sortIndexes_->OnChange = nullptr;
    sortIndexes_->Clear();
    for (const int e : entries) sortIndexes_->Add(e);
    sortIndexes_->OnChange = keep;
  }
  // The nodes are objects of the node column's cells and went with them; a removed node column
  // keeps its number.
  if (HasNodes()) {
    const int node = FollowColumnShift(cellNode_->NodeColumn(), At, Count);
    if (node >= 0) cellNode_->fNodeColumn = node;
  }
}

void TQvStringGrid::RowMoved(int FromIndex, int ToIndex) {
  if (EnhRowColMove) MovedInGesture = true;
  TBaseGrid::RowMoved(FromIndex, ToIndex);
  MovePartner(false, FromIndex, ToIndex);
}

void TQvStringGrid::MovePartner(bool Columns, int FromIndex, int ToIndex) {
  if (movingForPartner_ || destroying_) return;
  auto* partner = dynamic_cast<TQvStringGrid*>(syncGrid_->Grid());
  if (!partner || !(Columns ? syncGrid_->MoveColumn() : syncGrid_->MoveRow())) return;
  partner->movingForPartner_ = true;
  Swallow("TQvStringGrid::MovePartner", [&] {
    if (Columns)
      partner->MoveColumn(FromIndex, ToIndex);
    else
      partner->MoveRow(FromIndex, ToIndex);
  });
  partner->movingForPartner_ = false;
}

// --- hidden selection

void TQvStringGrid::HideSelection() {
  if (!selectionHidden_) hiddenSelection_ = Selection();
  selectionHidden_ = true;
  Invalidate();
}

bool TQvStringGrid::IsSelectionHidden() const {
  // The engine keeps its selection inside the cells: the hidden state is the grid's own.
  return selectionHidden_;
}

void TQvStringGrid::RestoreSelection() {
  selectionHidden_ = false;
  const TGridRect& r = hiddenSelection_;
  if (r.Top >= 0 && r.Left >= 0 && r.Top < RowCount() && r.Left < ColCount() &&
      r.Bottom < RowCount() && r.Right < ColCount()) {
    SetSelectionRect(r);
    return;
  }
  const int top = FixedRowAlways && TBaseGrid::FixedRows() == RowCount() ? 0 : TBaseGrid::FixedRows();
  const int left = FixedColAlways && TBaseGrid::FixedCols() == ColCount() ? 0 : TBaseGrid::FixedCols();
  SetSelectionRect(TGridRect{left, top, left, top});
}

// --- automatic merges

void TQvStringGrid::SplitColumnCells(int ACol) {
  for (int r = 0; r < RowCount(); ++r)
    if (IsMergedCell(ACol, r) && IsBaseCell(ACol, r)) SplitCells(ACol, r);
}

void TQvStringGrid::MergeColumnCells(int ACol, bool) {
  if (ACol < 0 || ACol >= GetAllColCount()) return;
  int r = TBaseGrid::FixedRows();
  const int last = RowCount() - fixedFooters_;
  while (r < last) {
    const std::string& text = GetPlainCell(ACol, r);
    int end = r + 1;
    while (end < last && !text.empty() && GetPlainCell(ACol, end) == text && !IsMergedCell(ACol, end))
      ++end;
    if (end - r > 1 && !IsMergedCell(ACol, r)) MergeCells(ACol, r, 1, end - r);
    r = end;
  }
}

void TQvStringGrid::SplitAllCells() {
  // Every real column: a hidden column's merges and those past it are split as well.
  for (int c = 0; c < GetAllColCount(); ++c) SplitColumnCells(c);
}

void TQvStringGrid::AutoMergeColumns() {
  for (int i = 0; i < mergedColumns_->Count(); ++i) MergeColumnCells(mergedColumns_->Items(i), i == 0);
}

// --- questions of navigation and painting

bool TQvStringGrid::IsCellSkipped(TQvStringGrid& Grid, int ACol, int ARow) {
  if (Grid.navigation_->SkipFixedCells()) {
    bool fixed = false;
    Grid.IsFixedCell(ACol, ARow, fixed);
    return fixed;
  }
  if (Grid.navigation_->SkipReadOnly()) {
    bool can = true;
    Grid.CanEditCell(ACol, ARow, can);
    return !can;
  }
  return false;
}

int TQvStringGrid::GetNodeIndent(int ARow) {
  if (!HasNodes() || ARow < 0) return 0;
  const TCellProperties* p = GetExistingCellProperties(cellNode_->NodeColumn(), ARow);
  return p ? p->NodeLevel * cellNode_->NodeIndent() : 0;
}

// --- column order

void ResetGridColumnOrder(TBaseGrid& Grid) {
  auto* grid = dynamic_cast<TQvStringGrid*>(&Grid);
  if (!grid) return;
  grid->columnOrder_->Clear();
  grid->colStates_.ClearKeptWidths();
  for (int c = 0; c < grid->GetAllColCount(); ++c) {
    grid->columnOrder_->Add(c);
    grid->colStates_.AppendKeptWidth(grid->RealColWidth(c));
  }
}
