// Hidden rows: rows taken out of the grid with their texts, property objects and heights into
// the grid's hidden-row store, and put back at their places; filter levels come back last in,
// first out.
#include <algorithm>
#include <vector>

#include "ui/grid/data/grid_data.h"
#include "ui/grid/graphic_release.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

int CountBelow(const std::vector<int>& Sorted, int Value) {
  return static_cast<int>(std::lower_bound(Sorted.begin(), Sorted.end(), Value) - Sorted.begin());
}

void FreeItemObjects(TGridItem& Item) {
  TStrings& cells = Item.Items();
  for (int i = 0; i < cells.Count(); ++i) {
    if (auto* p = dynamic_cast<TCellProperties*>(cells.GetObject(i))) {
      if (p->Graphic) FreeCellGraphic(p->Graphic);
      delete p;
    }
    cells.PutObject(i, nullptr);
  }
}

}  // namespace

void TGridDataFeatures::StoreRowInItem(TGridItem& Item, int ADisplRow) {
  TStrings& cells = Item.Items();
  cells.Clear();
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    cells.AddObject(g_.GetPlainCell(c, ADisplRow), g_.Objects(c, ADisplRow));
    // The item owns the object now.
    g_.SetObjects(c, ADisplRow, nullptr);
  }
  Item.SetHeight(g_.RowHeights(ADisplRow));
}

void TGridDataFeatures::RestoreRowFromItem(TGridItem& Item, int ADisplRow) {
  TStrings& cells = Item.Items();
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    const bool stored = c < cells.Count();
    g_.SetPlainCell(c, ADisplRow, stored ? cells.Get(c) : std::string());
    g_.SetObjects(c, ADisplRow, stored ? cells.GetObject(c) : nullptr);
    if (TCellProperties* p = g_.GetExistingCellProperties(c, ADisplRow)) {
      p->OwnerCol = c;
      p->OwnerRow = ADisplRow;
    }
  }
  // Objects of columns the grid no longer has go with the item.
  for (int i = 0; i < std::min(cells.Count(), g_.GetAllColCount()); ++i) cells.PutObject(i, nullptr);
  FreeItemObjects(Item);
  g_.SetRowHeights(ADisplRow, Item.Height());
}

void TGridDataFeatures::HideRows(int FirstRow, int LastRow) {
  FreeHiddenRowCache();
  FirstRow = std::max(0, FirstRow);
  if (LastRow < FirstRow) return;
  const std::vector<int> hidden = g_.HiddenRowCache();
  const int below = CountBelow(hidden, FirstRow);
  const int inRange = CountBelow(hidden, LastRow + 1) - below;
  if (inRange == LastRow - FirstRow + 1) return;
  // The grid keeps at least one row: a run that would take every shown row stays.
  const int lastReal = g_.RowCount() + static_cast<int>(hidden.size()) - 1;
  const int shownInRange = std::min(LastRow, lastReal) - FirstRow + 1 - inRange;
  if (shownInRange >= g_.RowCount()) return;
  const int displ = FirstRow - below;
  TGridItems& store = *g_.HiddenRowItems();
  int stored = 0;
  for (int row = FirstRow; row <= LastRow && displ + stored < g_.RowCount(); ++row) {
    if (std::binary_search(hidden.begin(), hidden.end(), row)) continue;
    auto* item = static_cast<TGridItem*>(store.Insert(below + stored));
    item->SetIdx(row);
    item->SetLevel(0);
    StoreRowInItem(*item, displ + stored);
    ++stored;
  }
  CutStoreRows(displ, stored);
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::UnHideRows(int FirstRow, int LastRow) {
  FreeHiddenRowCache();
  if (!IsHiddenRow(FirstRow)) return;
  std::vector<TGridItem*> items;
  TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i)
    if (store.Items(i)->Idx() >= FirstRow && store.Items(i)->Idx() <= LastRow) items.push_back(store.Items(i));
  std::sort(items.begin(), items.end(), [](const TGridItem* a, const TGridItem* b) { return a->Idx() < b->Idx(); });
  // Each run of consecutive real rows comes back at once.
  for (std::size_t i = 0; i < items.size();) {
    std::size_t end = i + 1;
    while (end < items.size() && items[end]->Idx() == items[end - 1]->Idx() + 1) ++end;
    const int displ = items[i]->Idx() - CountBelow(g_.HiddenRowCache(), items[i]->Idx());
    const int count = static_cast<int>(end - i);
    OpenStoreRows(std::min(displ, g_.RowCount()), count);
    for (std::size_t k = i; k < end; ++k) {
      RestoreRowFromItem(*items[k], std::min(displ, g_.RowCount() - count) + static_cast<int>(k - i));
      store.Delete(items[k]->Index());
    }
    FreeHiddenRowCache();
    i = end;
  }
  g_.Invalidate();
}

void TGridDataFeatures::HideFilteredRows(const std::vector<int>& Rows) {
  std::vector<int> rows;
  for (int r : Rows)
    if (r >= 0 && r < g_.RowCount()) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // At least one row stays.
  if (!rows.empty() && static_cast<int>(rows.size()) == g_.RowCount()) rows.erase(rows.begin());
  if (rows.empty()) return;
  TGridItems& store = *g_.HiddenRowItems();
  for (int r : rows) {
    auto* item = static_cast<TGridItem*>(store.Add());
    item->SetIdx(r);
    item->SetLevel(filterLevels_);
    StoreRowInItem(*item, r);
  }
  ++filterLevels_;
  // Compact: each kept row moves up into the next free place (a listed, emptied row).
  int write = 0;
  std::size_t next = 0;
  for (int r = 0; r < g_.RowCount(); ++r) {
    if (next < rows.size() && rows[next] == r) {
      ++next;
      continue;
    }
    if (r != write) ExchangeRows(write, r);
    ++write;
  }
  const int high = g_.MaxRowCount();
  const bool footer = g_.FloatingFooter()->Visible();
  g_.FloatingFooter()->SetVisible(false);
  g_.SetRowCount(write);
  g_.FloatingFooter()->SetVisible(footer);
  g_.SetMaxRowCount(high);
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::MergeBackFromBottom(std::vector<TGridItem*> Items) {
  if (Items.empty()) return;
  if (g_.Row() >= g_.RowCount() || g_.Col() >= g_.ColCount())
    g_.SelectSingleCell(g_.TBaseGrid::FixedCols(), g_.TBaseGrid::FixedRows());
  const bool footer = g_.FloatingFooter()->Visible();
  const int old = g_.RowCount();
  const int count = static_cast<int>(Items.size());
  g_.FloatingFooter()->SetVisible(false);
  const int high = g_.MaxRowCount();
  g_.SetRowCount(old + count);
  g_.SetMaxRowCount(std::max(high, g_.RowCount()));
  int t = g_.RowCount() - 1, s = old - 1;
  if (footer && old > 0) {
    // The footer row stays last.
    ExchangeRows(old - 1, t);
    --t;
    --s;
  }
  TGridItems& store = *g_.HiddenRowItems();
  int next = count - 1;
  for (; t >= 0; --t) {
    if (next >= 0 && Items[next]->Idx() == t) {
      RestoreRowFromItem(*Items[next], t);
      store.Delete(Items[next]->Index());
      --next;
    } else if (s >= 0 && s < t) {
      ExchangeRows(s, t);
      --s;
    } else if (s == t) {
      --s;
    }
  }
  // Items whose places lie beyond the grid (a filter level mixed with other hidden rows) go.
  for (; next >= 0; --next) {
    FreeItemObjects(*Items[next]);
    store.Delete(Items[next]->Index());
  }
  g_.FloatingFooter()->SetVisible(footer);
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::UnHideFilteredRows() {
  if (filterLevels_ == 0) return;
  const int level = filterLevels_ - 1;
  std::vector<TGridItem*> items;
  TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i)
    if (store.Items(i)->Level() == level) items.push_back(store.Items(i));
  std::stable_sort(items.begin(), items.end(), [](const TGridItem* a, const TGridItem* b) { return a->Idx() < b->Idx(); });
  MergeBackFromBottom(std::move(items));
  --filterLevels_;
}

void TGridDataFeatures::UnHideAllRows() {
  std::vector<TGridItem*> items;
  TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i) items.push_back(store.Items(i));
  std::stable_sort(items.begin(), items.end(), [](const TGridItem* a, const TGridItem* b) { return a->Idx() < b->Idx(); });
  MergeBackFromBottom(std::move(items));
  filterLevels_ = 0;
}

void TGridDataFeatures::UnhideHiddenRowRuns() {
  while (g_.HiddenRowCount() > 0) {
    const std::vector<int> hidden = g_.HiddenRowCache();
    std::size_t end = 1;
    while (end < hidden.size() && hidden[end] == hidden[end - 1] + 1) ++end;
    const int before = g_.HiddenRowCount();
    UnHideRows(hidden.front(), hidden[end - 1]);
    if (g_.HiddenRowCount() == before) break;
  }
  filterLevels_ = 0;
}

bool TGridDataFeatures::IsHiddenRow(int ARealRow) const {
  const TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i)
    if (store.Items(i)->Idx() == ARealRow) return true;
  return false;
}

bool TGridDataFeatures::IsHiddenRowCached(int ARealRow) {
  const std::vector<int>& hidden = g_.HiddenRowCache();
  return std::binary_search(hidden.begin(), hidden.end(), ARealRow);
}

void TGridDataFeatures::BuildHiddenRowCache() { g_.HiddenRowCache(); }
void TGridDataFeatures::FreeHiddenRowCache() { g_.DropHiddenRowCache(); }
int TGridDataFeatures::GetHiddenRowCount() { return g_.HiddenRowCount(); }
