// Sorting the data rows in place by one column, by the sort index list and within the children of
// nodes, and putting the rows back in their initial order. Fixed and footer rows stay; hidden
// columns travel with their rows; the row order list records where every row came from.
#include <algorithm>
#include <optional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/footer_parked.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data/grid_sort_keys.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

namespace {

// Column 0 of a grid with fixed columns kept in place while the rows move (NormalCellsOnly).
class FirstColumnKept {
public:
  explicit FirstColumnKept(TQvStringGrid& Grid) : g_(Grid) {
    active_ = Grid.SortSettings()->NormalCellsOnly() && Grid.TBaseGrid::FixedCols() > 0;
    if (!active_) return;
    for (int r = 0; r < g_.RowCount(); ++r) {
      texts_.push_back(g_.GetPlainCell(0, r));
      objects_.push_back(g_.Objects(0, r));
    }
  }
  ~FirstColumnKept() {
    if (!active_) return;
    for (int r = 0; r < g_.RowCount() && r < static_cast<int>(texts_.size()); ++r) {
      g_.SetPlainCell(0, r, texts_[r]);
      g_.SetObjects(0, r, objects_[r]);
      if (TCellProperties* p = g_.GetExistingCellProperties(0, r)) p->OwnerRow = r;
    }
  }
  FirstColumnKept(const FirstColumnKept&) = delete;
  FirstColumnKept& operator=(const FirstColumnKept&) = delete;

private:
  TQvStringGrid& g_;
  bool active_ = false;
  std::vector<std::string> texts_;
  std::vector<TObject*> objects_;
};

void ExchangeEntries(TIntList& List, int A, int B) {
  if (A < 0 || B < 0 || A >= List.Count() || B >= List.Count()) return;
  const int a = List.Items(A);
  List.SetItem(A, List.Items(B));
  List.SetItem(B, a);
}

}  // namespace

// The state one sort keeps and gives back, whether it ends normally or by an exception: the spare
// rows after the last row, the floating footer, the update lock, the first column, the top row.
class TGridDataFeatures::TSortRun {
public:
  explicit TSortRun(TGridDataFeatures& F)
      : f_(F), g_(F.g_), keep_(F.g_), top_(F.g_.TopRow()), high_(F.g_.MaxRowCount()), current_(F.g_.Row()) {
    g_.BeginUpdate();
    // Parked, a previewing footer's row is none of the rows sorted.
    footer_.emplace(g_);
    oldRows_ = g_.RowCount();
    g_.SetRowCount(oldRows_ + 3);
    // The spare rows read their stored texts.
    g_.SetDisplTextRowLimit(oldRows_);
    f_.spareRow_ = oldRows_ + 1;
    f_.trackedRow_ = current_;
  }
  ~TSortRun() {
    ClearSpareRows();
    g_.SetRowCount(oldRows_);
    g_.SetMaxRowCount(high_);
    f_.spareRow_ = -1;
    if (g_.Navigation()->KeepScrollOnSort() && top_ >= g_.TBaseGrid::FixedRows() && top_ < g_.RowCount())
      g_.SetTopRow(top_);
    const bool footerShown = footer_->Visible();
    footer_.reset();
    g_.EndUpdate();
    // The controls in cells went with their rows' property objects: they are listed anew.
    if (g_.CellControls()->Count() > 0) g_.UpdateCellControls(true);
    if (footerShown) g_.RepaintFooterPanel();
  }
  TSortRun(const TSortRun&) = delete;
  TSortRun& operator=(const TSortRun&) = delete;

  int OldRows() const { return oldRows_; }
  // The fixed footer rows from before the run: the parked floating footer counts none meanwhile.
  int Footers() const { return footer_->Footers(); }
  int Current() const { return current_; }
  // The spare rows borrow other rows' objects: they are emptied without freeing.
  void ClearSpareRows() {
    for (int r = oldRows_; r < g_.RowCount(); ++r)
      for (int c = 0; c < g_.GetAllColCount(); ++c) {
        g_.SetObjects(c, r, nullptr);
        g_.SetPlainCell(c, r, "");
      }
  }

private:
  TGridDataFeatures& f_;
  TQvStringGrid& g_;
  FirstColumnKept keep_;
  int top_;
  int high_;
  int current_;
  std::optional<TFooterParked> footer_;
  int oldRows_ = 0;
};

// --- what moves with a row

int TGridDataFeatures::SingleSortColumn() const {
  TSortSettings& sort = *g_.SortSettings();
  if (sort.Column() < 0 && sort.IndexShow() && g_.SortIndexes()->Count() > 0) return g_.SortIndexes()->GetIndex(0);
  return sort.Column();
}

unsigned TGridDataFeatures::RowStateSortCarries() const {
  unsigned what = TRowStates::rsModified | TRowStates::rsDisabled | TRowStates::rsKeptHeight;
  if (g_.MouseActions()->DisjunctRowSelect() && g_.Navigation()->MoveRowOnSort()) what |= TRowStates::rsSelected;
  return what;
}

int TGridDataFeatures::SelectedFlagRow(int ARow) const {
  return g_.HiddenRowCount() > 0 ? g_.DisplToRealRow(ARow) : ARow;
}

namespace {
// The controls placed in two rows' cells (of one column, or of every column for -1) change rows
// with those cells.
void ExchangeColumnControls(TQvStringGrid& G, int Row1, int Row2, int Column) {
  TQvControlList& controls = *G.CellControls();
  for (int i = 0; i < controls.Count(); ++i) {
    TControlItem* item = controls.GetItem(i);
    if (Column >= 0 && item->Column != Column) continue;
    if (item->RowIndex == Row1)
      item->RowIndex = Row2;
    else if (item->RowIndex == Row2)
      item->RowIndex = Row1;
  }
}
}  // namespace

// The controls placed in two exchanged rows' cells go with their rows.
void TGridDataFeatures::ExchangeCellControls(int Row1, int Row2) {
  ExchangeColumnControls(g_, Row1, Row2, -1);
}

void TGridDataFeatures::SwapRows(int Row1, int Row2) {
  if (Row1 == Row2) return;
  ExchangeEntries(*g_.InitialRowOrder(), Row1, Row2);
  // The rows' own state is kept by real row.
  const int real1 = SelectedFlagRow(Row1), real2 = SelectedFlagRow(Row2);
  // Sorting one column alone exchanges that column's cells (and the enabled flags, as every
  // exchange does) and leaves the rest of the rows where they are.
  if (g_.SortSettings()->SingleColumn()) {
    g_.RowStates().Exchange(real1, real2, TRowStates::rsDisabled);
    const int col = SingleSortColumn();
    if (col < 0 || col >= g_.GetAllColCount()) return;
    const std::string text = g_.GetPlainCell(col, Row1);
    TObject* object = g_.Objects(col, Row1);
    g_.SetPlainCell(col, Row1, g_.GetPlainCell(col, Row2));
    g_.SetObjects(col, Row1, g_.Objects(col, Row2));
    g_.SetPlainCell(col, Row2, text);
    g_.SetObjects(col, Row2, object);
    // The property objects know their cell.
    for (const int row : {Row1, Row2})
      if (TCellProperties* p = g_.GetExistingCellProperties(col, row)) p->OwnerRow = row;
    // Outside a sort run the control placed in an exchanged cell goes with its property object.
    if (spareRow_ < 0 && g_.CellControls()->Count() > 0) {
      ExchangeColumnControls(g_, Row1, Row2, col);
      g_.UpdateCellControls(false);
    }
    return;
  }
  ExchangeRows(Row1, Row2);
  // The whole rows change places with their state; the disjunct selection goes along only when
  // the current row follows its row through a sort.
  g_.RowStates().Exchange(real1, real2, RowStateSortCarries());
  if (trackedRow_ == Row1)
    trackedRow_ = Row2;
  else if (trackedRow_ == Row2)
    trackedRow_ = Row1;
  // Outside a sort run (which lists them anew at its end) the controls go with their rows onto
  // their cells, whose heights changed places too.
  if (spareRow_ < 0 && g_.CellControls()->Count() > 0) {
    ExchangeCellControls(Row1, Row2);
    g_.UpdateCellControls(false);
  }
}

// --- the partition sorts

namespace {

// The partition sort of the rows, over a list of entries naming the rows (Order[i - Base] names
// the row at position i): the middle entry is the pivot, the loops step while the comparison gives
// Dir, and two entries are exchanged unless SkipEqual and they compare equal.
template <class TEntry, class TCompare>
void PartitionSort(std::vector<TEntry>& Order, int Base, int L, int R, TCompare& Compare, int Dir, bool SkipEqual) {
  const auto at = [&](int i) -> TEntry& { return Order[static_cast<std::size_t>(i - Base)]; };
  while (L < R) {
    const TEntry pivot = at((L + R) / 2);
    int i = L, j = R;
    do {
      while (Compare(pivot, at(i)) == Dir && i < R) ++i;
      while (Compare(at(j), pivot) == Dir && j > L) --j;
      if (i <= j) {
        if (i != j && (!SkipEqual || Compare(at(i), at(j)) != 0)) std::swap(at(i), at(j));
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) PartitionSort(Order, Base, L, j, Compare, Dir, SkipEqual);
      L = i;
    } else {
      if (i < R) PartitionSort(Order, Base, i, R, Compare, Dir, SkipEqual);
      R = j;
    }
  }
}

// An entry of the compact order list: the row's number from its sort column and the row.
struct TValueRow {
  double value;
  int row;
};

// Sorts the rows L..R by Compare(Row1, Row2), through the sort column's compact values when it
// has them (Values, or none): two different values decide at once, equal ones ask Compare. The
// comparisons give the same results either way, so the exchanges and the order are the same.
template <class TCompare>
std::vector<int> SortedRows(int L, int R, const std::vector<double>* Values, TCompare& Compare, int Dir,
                            bool SkipEqual) {
  std::vector<int> order(static_cast<std::size_t>(R - L + 1));
  if (!Values) {
    std::iota(order.begin(), order.end(), L);
    PartitionSort(order, L, L, R, Compare, Dir, SkipEqual);
    return order;
  }
  std::vector<TValueRow> entries(order.size());
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = {(*Values)[k], L + static_cast<int>(k)};
  // A row compared with itself (the pivot on its own place) is equal under every comparison.
  auto compact = [&](const TValueRow& A, const TValueRow& B) {
    if (A.value < B.value) return -1;
    if (A.value > B.value) return 1;
    return A.row == B.row ? 0 : Compare(A.row, B.row);
  };
  PartitionSort(entries, L, L, R, compact, Dir, SkipEqual);
  for (std::size_t k = 0; k < entries.size(); ++k) order[k] = entries[k].row;
  return order;
}

}  // namespace

namespace {

// The entries L.. of a list put in the order the rows take: entry k gets the entry of row
// Order[k]. Entries the list does not reach count as 0.
void PermuteEntries(TIntList& List, const std::vector<int>& Order, int L) {
  const int n = static_cast<int>(Order.size());
  if (List.Count() <= L) return;
  while (List.Count() < L + n) List.Insert(List.Count(), 0);
  std::vector<int> moved(Order.size());
  for (int k = 0; k < n; ++k) moved[static_cast<std::size_t>(k)] = List.Items(Order[static_cast<std::size_t>(k)]);
  for (int k = 0; k < n; ++k) List.SetItem(L + k, moved[static_cast<std::size_t>(k)]);
}

}  // namespace

bool TGridDataFeatures::RowStateMovesInOnePass(int L, int Count) {
  // The per-row state that moves by the position alone; disjunct selection kept by real rows and
  // kept heights that end inside the range move exchange by exchange.
  if (g_.SortSettings()->SingleColumn()) return false;
  if (g_.MouseActions()->DisjunctRowSelect() && g_.Navigation()->MoveRowOnSort()) return false;
  const std::size_t kept = g_.RowHeightsKept().size();
  return kept == 0 || Count <= 0 || kept > static_cast<std::size_t>(SelectedFlagRow(L + Count - 1));
}

void TGridDataFeatures::MoveRowsToOrder(const std::vector<int>& Order, int L) {
  const int n = static_cast<int>(Order.size());
  const bool onePass = RowStateMovesInOnePass(L, n);
  // at: the row (by its position before) now at a position; where: the reverse.
  std::vector<int> at(static_cast<std::size_t>(n)), where(static_cast<std::size_t>(n));
  std::iota(at.begin(), at.end(), 0);
  std::iota(where.begin(), where.end(), 0);
  for (int k = 0; k < n; ++k) {
    const int want = Order[static_cast<std::size_t>(k)] - L;
    const int from = where[static_cast<std::size_t>(want)];
    if (from == k) continue;
    // The cells and heights move row by row; the rest of each row's state follows below.
    if (onePass)
      g_.ExchangeRows(L + k, L + from);
    else
      SwapRows(L + k, L + from);
    const int displaced = at[static_cast<std::size_t>(k)];
    at[static_cast<std::size_t>(from)] = displaced;
    where[static_cast<std::size_t>(displaced)] = from;
    at[static_cast<std::size_t>(k)] = want;
    where[static_cast<std::size_t>(want)] = k;
  }
  if (onePass) MoveRowStateToOrder(Order, L);
}

void TGridDataFeatures::MoveRowStateToOrder(const std::vector<int>& Order, int L) {
  const int n = static_cast<int>(Order.size());
  PermuteEntries(*g_.InitialRowOrder(), Order, L);
  // By real row: the displayed rows L.. stand at their real rows; hidden rows keep theirs.
  const std::vector<int> reals = g_.HiddenRowCount() > 0 && n > 0 ? g_.DisplToRealRows(L, n) : std::vector<int>{};
  g_.RowStates().Permute(Order, L, reals, RowStateSortCarries());
  const bool tracked = trackedRow_ >= L && trackedRow_ < L + n;
  const int trackedFrom = trackedRow_;
  for (int k = 0; k < n; ++k) {
    const int from = Order[static_cast<std::size_t>(k)];
    if (from == L + k) continue;
    if (tracked && from == trackedFrom) trackedRow_ = L + k;
    if (!g_.HasPropertyObjects()) continue;
    // The property objects know their cell.
    for (int c = 0; c < g_.GetAllColCount(); ++c)
      if (TCellProperties* p = g_.GetExistingCellProperties(c, L + k)) p->OwnerRow = L + k;
  }
}

bool TGridDataFeatures::SortRowsByKeys(int ACol, int L, int R) {
  TSortSettings& sort = *g_.SortSettings();
  if (L >= R || sort.SingleColumn()) return false;
  const bool full = sort.Full();
  const int last = g_.GetAllColCount() - 2;
  std::vector<int> columns{ACol};
  for (int c = ACol + 1; full && c <= last + 1; ++c) columns.push_back(c);
  TSortKeyColumns keys(g_, L, R);
  if (!keys.TextsDecide(columns)) return false;
  const bool descending = sort.Direction() == sdDescending;
  auto compare = [&](int Row1, int Row2) {
    for (int col = ACol;; ++col) {
      const int r = keys.Column(col).Compare(Row1, Row2, descending);
      if (r != 0 || !full || col > last) return r;
    }
  };
  std::vector<double> values;
  const bool compact = keys.Column(ACol).CompactValues(descending, values);
  MoveRowsToOrder(SortedRows(L, R, compact ? &values : nullptr, compare, descending ? -1 : 1, true), L);
  return true;
}

bool TGridDataFeatures::SortRowsByIndexKeys(int L, int R) {
  TSortIndexList& list = *g_.SortIndexes();
  const bool full = g_.SortSettings()->Full();
  if (L >= R || g_.SortSettings()->SingleColumn() || list.Count() == 0) return false;
  std::vector<int> columns;
  for (int p = 0; p < list.Count() && (full || p == 0); ++p) columns.push_back(list.GetIndex(p));
  TSortKeyColumns keys(g_, L, R);
  if (!keys.TextsDecide(columns)) return false;
  auto compare = [&](int Row1, int Row2) {
    for (int p = 0; p < list.Count(); ++p) {
      const bool descending = !list.IsAscending(p);
      const int r = keys.Column(list.GetIndex(p)).Compare(Row1, Row2, descending);
      if (r != 0) return descending ? -r : r;
      if (!full) return 0;
    }
    return 0;
  };
  // The first index's values, turned round when it sorts downwards.
  std::vector<double> values;
  const bool down = !list.IsAscending(0);
  const bool compact = keys.Column(list.GetIndex(0)).CompactValues(down, values);
  if (compact && down)
    for (double& v : values) v = -v;
  MoveRowsToOrder(SortedRows(L, R, compact ? &values : nullptr, compare, 1, false), L);
  return true;
}

int TGridDataFeatures::PivotRow(int Middle, bool AlwaysCopy) {
  TSortSettings& sort = *g_.SortSettings();
  if (!AlwaysCopy && sort.SortOnVirtualCells() && g_.OnGetDisplText && g_.OnRawCompare) return Middle;
  const bool virtualTexts = g_.OnGetDisplText && sort.SortOnVirtualCells();
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    g_.SetPlainCell(c, spareRow_, virtualTexts ? g_.GetCells(c, Middle) : g_.GetPlainCell(c, Middle));
    g_.SetObjects(c, spareRow_, g_.Objects(c, Middle));
  }
  return spareRow_;
}

void TGridDataFeatures::QuickSortRows(int ACol, int L, int R) {
  while (L < R) {
    dirSign_ = g_.SortSettings()->Direction() == sdDescending ? -1 : 1;
    const int pivot = PivotRow((L + R) / 2, false);
    int i = L, j = R;
    do {
      while (CompareRows(ACol, pivot, i) == dirSign_ && i < R) ++i;
      while (CompareRows(ACol, j, pivot) == dirSign_ && j > L) --j;
      if (i <= j) {
        if (i != j && CompareRows(ACol, i, j) != 0) SwapRows(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // The smaller part first, the larger one in this loop: the depth stays logarithmic.
    if (j - L < R - i) {
      if (L < j) QuickSortRows(ACol, L, j);
      L = i;
    } else {
      if (i < R) QuickSortRows(ACol, i, R);
      R = j;
    }
  }
}

void TGridDataFeatures::QuickSortRowsByIndex(int Position, int L, int R) {
  while (L < R) {
    const int pivot = PivotRow((L + R) / 2, true);
    int i = L, j = R;
    do {
      while (CompareRowsByIndex(Position, pivot, i) == 1 && i < R) ++i;
      while (CompareRowsByIndex(Position, j, pivot) == 1 && j > L) --j;
      if (i <= j) {
        if (i != j) SwapRows(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) QuickSortRowsByIndex(Position, L, j);
      L = i;
    } else {
      if (i < R) QuickSortRowsByIndex(Position, i, R);
      R = j;
    }
  }
}

void TGridDataFeatures::QuickSortRowOrder(int L, int R) {
  while (L < R) {
    const int pivot = savedOrder_[(L + R) / 2];
    int i = L, j = R;
    do {
      while (savedOrder_[i] < pivot && i < R) ++i;
      while (savedOrder_[j] > pivot && j > L) --j;
      if (i <= j) {
        if (savedOrder_[i] != savedOrder_[j]) {
          SwapRows(i, j);
          std::swap(savedOrder_[i], savedOrder_[j]);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - L < R - i) {
      if (L < j) QuickSortRowOrder(L, j);
      L = i;
    } else {
      if (i < R) QuickSortRowOrder(i, R);
      R = j;
    }
  }
}

void TGridDataFeatures::SortRangeByIndex(int L, int R) { QuickSortRowsByIndex(0, L, R); }

// --- the sorts

void TGridDataFeatures::MoveSortFocus(int ARow, bool Mute) {
  if (ARow < 0 || ARow >= g_.RowCount() || g_.Row() == ARow) return;
  if (!Mute) {
    g_.SetCurrentRow(ARow);
    return;
  }
  struct Muted {
    TQvStringGrid& g;
    TChangingEvent col = std::exchange(g.OnColChanging, nullptr);
    TChangingEvent row = std::exchange(g.OnRowChanging, nullptr);
    TCellChangingEvent cell = std::exchange(g.OnCellChanging, nullptr);
    ~Muted() {
      g.OnColChanging = std::move(col);
      g.OnRowChanging = std::move(row);
      g.OnCellChanging = std::move(cell);
    }
  } muted{g_};
  g_.SetCurrentRow(ARow);
}

void TGridDataFeatures::MoveSortFocusSelectingNoRow(int ARow, bool Mute) {
  // A sort moves no selection but the flags travelling with their rows: the move selects no row,
  // also where the grid keeps the focus where it was (a refused move would otherwise select the
  // row the focus stayed on, whose flag then leaves with it or stays on data it never belonged to).
  TMouseActions& mouse = *g_.MouseActions();
  struct Back {
    TMouseActions& mouse;
    bool disjunct;
    ~Back() { mouse.SetDisjunctRowSelect(disjunct); }
  } back{mouse, mouse.DisjunctRowSelect()};
  mouse.SetDisjunctRowSelect(false);
  MoveSortFocus(ARow, Mute);
  // Where the focus came to counts as synchronised, as after a move with the selection on.
  if (back.disjunct) g_.MarkRowSelectionSynced();
}

void TGridDataFeatures::FocusTrackedRow(int OldCurrent) {
  MoveSortFocusSelectingNoRow(trackedRow_, true);
  if (g_.Row() != OldCurrent && g_.OnRowChanging) {
    bool allow = true;  // asked after the fact: the answer changes nothing
    g_.OnRowChanging(&g_, OldCurrent, g_.Row(), allow);
  }
  // The row holds other data now: the next row change reports again.
  g_.ForgetReportedRow();
}

// A node holds the rows below it by their places: sorted among the other rows, a contracted node
// would leave its folded rows behind (or, under ftSuppress, rows of height 0 that no node shows
// again), and an open one would hold rows that are no children of it. With nodes the sort is the
// header click's: within the nodes.
void TGridDataFeatures::SortByColumn(int ACol) {
  if (ACol < 0) return;
  if (!g_.HasNodes()) {
    SortAllRowsByColumn(ACol);
    return;
  }
  g_.SortSettings()->SetColumn(ACol);
  g_.SortIndexes()->Clear();
  SortNodeChildren(false);
}

void TGridDataFeatures::SortAllRowsByColumn(int ACol) {
  TSortSettings& sort = *g_.SortSettings();
  if (sort.Column() != ACol) sort.SetColumn(ACol);
  if (g_.InitialRowOrder()->Count() != g_.RowCount()) ResetRowOrder();
  g_.SortIndexes()->Clear();
  const bool moveRow = g_.Navigation()->MoveRowOnSort();
  const bool disjunct = g_.MouseActions()->DisjunctRowSelect();
  int oldCurrent = g_.Row(), oldRows = g_.RowCount();
  {
    TSortRun run(*this);
    // The focus waits on the last row, so that the tracked row is a move away afterwards.
    if (moveRow && !disjunct) MoveSortFocus(run.OldRows() - 1, true);
    const int first = g_.TBaseGrid::FixedRows(), last = run.OldRows() - run.Footers() - 1;
    if (!SortRowsByKeys(ACol, first, last)) QuickSortRows(ACol, first, last);
    run.ClearSpareRows();
    oldCurrent = run.Current();
    oldRows = run.OldRows();
    if (moveRow) FocusTrackedRow(oldCurrent);
  }
  if (!moveRow && oldCurrent >= g_.TBaseGrid::FixedRows() && oldCurrent < oldRows + 2 - g_.FixedFooters() &&
      !disjunct && oldCurrent < g_.RowCount() && g_.Row() != oldCurrent) {
    g_.SetCurrentRow(oldCurrent);
  }
  if (g_.OnRowUpdate && !moveRow) g_.OnRowUpdate(&g_, oldCurrent, g_.Row());
  if (g_.SearchFooter()->Visible() && g_.SearchPanel() && g_.SearchPanel()->Visible())
    g_.SearchPanel()->Invalidate();
}

void TGridDataFeatures::SortByIndexColumns() {
  if (g_.SortIndexes()->Count() == 0) throw EQvGridError("No indexes specified for indexed sort");
  if (g_.HasNodes()) {
    SortNodeChildren(true);
    return;
  }
  if (g_.InitialRowOrder()->Count() != g_.RowCount()) ResetRowOrder();
  const bool moveRow = g_.Navigation()->MoveRowOnSort();
  const bool disjunct = g_.MouseActions()->DisjunctRowSelect();
  bool wasSelected = false;
  if (disjunct && g_.Row() >= 0) {
    const std::vector<bool>& flags = g_.RowSelectedFlags();
    const int at = SelectedFlagRow(g_.Row());
    wasSelected = at < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(at)];
  }
  TSortRun run(*this);
  // The focus waits on the first spare row.
  if (moveRow) MoveSortFocusSelectingNoRow(run.OldRows(), false);
  const int first = g_.TBaseGrid::FixedRows(), last = run.OldRows() - run.Footers() - 1;
  if (!SortRowsByIndexKeys(first, last)) QuickSortRowsByIndex(0, first, last);
  run.ClearSpareRows();
  if (moveRow && trackedRow_ >= 0 && trackedRow_ < run.OldRows()) {
    MoveSortFocusSelectingNoRow(trackedRow_, false);
    if (disjunct && trackedRow_ >= g_.TBaseGrid::FixedRows()) g_.SetRowSelected(g_.SelectionApiRow(SelectedFlagRow(trackedRow_)), wasSelected);
  }
}

namespace {

int NodeSpanAt(TQvStringGrid& G, int ARow) {
  const TCellGraphic* graphic = G.GetCellGraphicObject(G.CellNode()->NodeColumn(), ARow);
  return graphic && graphic->CellType() == ctNode ? graphic->CellIndex() : -1;
}

int NodeLevelAt(TQvStringGrid& G, int ARow) {
  const TCellProperties* p = G.GetExistingCellProperties(G.CellNode()->NodeColumn(), ARow);
  return p ? p->NodeLevel : 0;
}

}  // namespace

void TGridDataFeatures::SortNodeChildren(bool ByIndex) {
  if (ByIndex && g_.SortIndexes()->Count() == 0) throw EQvGridError("No indexes specified for indexed sort");
  const int column = g_.SortSettings()->Column();
  if (!ByIndex && column < 0) return;
  if (g_.InitialRowOrder()->Count() != g_.RowCount()) ResetRowOrder();
  const bool moveRow = g_.Navigation()->MoveRowOnSort();
  TSortRun run(*this);
  const int oldCurrent = run.Current();
  // The focus waits on the first spare row, as quietly as in the sort by column.
  if (moveRow) MoveSortFocusSelectingNoRow(run.OldRows(), true);
  const int first = g_.TBaseGrid::FixedRows(), last = run.OldRows() - run.Footers() - 1;
  int deepest = -1;
  for (int r = first; r <= last; ++r)
    if (g_.IsNodeRow(r)) deepest = std::max(deepest, NodeLevelAt(g_, r));
  for (int r = first; deepest >= 0 && r <= last; ++r) {
    if (!g_.IsNodeRow(r) || NodeLevelAt(g_, r) != deepest || g_.IsNodeContracted(r)) continue;
    // The span counts real rows: hidden children shorten the shown block.
    const int real = g_.DisplToRealRow(r);
    const int lastChild = std::min(last, g_.RealToDisplRow(NodeBlockRealEnd(real, NodeSpanAt(g_, r))) - 1);
    if (lastChild - r < 2) continue;
    if (ByIndex)
      SortRangeByIndex(r + 1, lastChild);
    else
      QuickSortRows(column, r + 1, lastChild);
  }
  run.ClearSpareRows();
  if (moveRow)
    FocusTrackedRow(oldCurrent);
  else if (oldCurrent < run.OldRows())
    MoveSortFocus(oldCurrent, false);
}

void TGridDataFeatures::SortWithinNodes() { SortNodeChildren(false); }
void TGridDataFeatures::SortWithinNodesByIndex() { SortNodeChildren(true); }

void TGridDataFeatures::RestoreRowOrder() {
  TIntList& order = *g_.InitialRowOrder();
  // A kept order of another length belongs to another set of rows.
  if (order.Count() == 0 || order.Count() != g_.RowCount() || g_.HasNodes()) return;
  savedOrder_.assign(static_cast<std::size_t>(order.Count()), 0);
  for (int i = 0; i < order.Count(); ++i) savedOrder_[i] = order.Items(i);
  {
    FirstColumnKept keep(g_);
    g_.BeginUpdate();
    struct Unlock {
      TQvStringGrid& g;
      ~Unlock() { g.EndUpdate(); }
    } unlock{g_};
    trackedRow_ = -1;
    QuickSortRowOrder(0, g_.RowCount() - 1);
    if (g_.SortSettings()->IndexShow()) g_.SortIndexes()->Clear();
  }
  g_.SortSettings()->SetColumn(-1);
}
