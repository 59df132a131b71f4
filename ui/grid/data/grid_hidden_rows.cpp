// Hidden rows: rows taken out of the grid with their texts, property objects and heights into
// the grid's hidden-row store, and put back at their places; filter levels come back last in,
// first out.
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ui/core/control_list.h"
#include "ui/grid/data/footer_parked.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/graphic_release.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

// The items lie apart in memory: a walk over many of them asks for those a few steps ahead while
// it works on the current one.
constexpr std::size_t kItemsAhead = 64;

void PrefetchItem(const std::vector<TGridItem*>& Items, std::size_t Index) {
  if (Index < Items.size()) __builtin_prefetch(Items[Index]);
}

// A walk that gives property objects their new row waits on three reads in a row per record (see
// TGridCellStore::Record::PrefetchObjectList): each is asked for this many steps before the next
// one needs it, the object list three times as far ahead as the walk (its item arrived by then).
// The helpers are inlined by force: a function that only asks for memory counts as one without
// effects for the compiler, which then drops the calls.
constexpr std::size_t kObjectsAhead = 8;

template <class RecordAt>
[[gnu::always_inline]] inline void PrefetchObjectsAhead(RecordAt At, std::size_t Index) {
  if (const TGridCellStore::Record* r = At(Index + 3 * kObjectsAhead)) r->PrefetchObjectList();
  if (const TGridCellStore::Record* r = At(Index + 2 * kObjectsAhead)) r->PrefetchObjectArray();
  if (const TGridCellStore::Record* r = At(Index + kObjectsAhead)) r->PrefetchObjects();
}

[[gnu::always_inline]] inline void PrefetchItemObjects(const std::vector<TGridItem*>& Items, std::size_t Index) {
  PrefetchObjectsAhead(
      [&Items](std::size_t At) { return At < Items.size() ? Items[At]->HeldRow() : nullptr; }, Index);
}

// The same for a walk that goes up the items, from the last.
[[gnu::always_inline]] inline void PrefetchItemObjectsBefore(const std::vector<TGridItem*>& Items, std::size_t Index) {
  PrefetchObjectsAhead(
      [&Items, Index](std::size_t At) {
        const std::size_t back = At - Index;
        return back <= Index ? Items[Index - back]->HeldRow() : nullptr;
      },
      Index);
}

[[gnu::always_inline]] inline void PrefetchGridRowObjects(const TQvStringGrid& G, int Row) {
  PrefetchObjectsAhead([&G](std::size_t At) { return G.RowRecord(static_cast<int>(At)); },
                       static_cast<std::size_t>(Row));
}

int CountBelow(const std::vector<int>& Sorted, int Value) {
  return static_cast<int>(std::lower_bound(Sorted.begin(), Sorted.end(), Value) - Sorted.begin());
}

void FreeCellObject(TObject* Object) {
  if (auto* p = AsCellProperties(Object)) {
    if (p->Graphic) FreeCellGraphic(p->Graphic);
    delete p;
  }
}

void FreeItemObjects(TGridItem& Item) {
  TStrings& cells = Item.Items();
  for (int i = 0; i < cells.Count(); ++i) {
    FreeCellObject(cells.GetObject(i));
    cells.PutObject(i, nullptr);
  }
}

// A record that holds objects, on its way into a row of a grid of Cols columns.
TGridItem::TRowRecord TellObjectsTheirCell(TGridItem::TRowRecord Row, int ADisplRow, int Cols) {
  // Objects of columns the grid no longer has go with the item.
  for (int c = Cols; c < Row.ObjectCount(); ++c) FreeCellObject(Row.Object(c));
  const int withObjects = std::min(Cols, Row.ObjectCount());
  // The property objects learn their cell on the way in; an object of another kind a caller put
  // into a cell is left as it is.
  for (int c = 0; c < withObjects; ++c)
    if (auto* p = AsCellProperties(Row.Object(c))) {
      p->OwnerCol = c;
      p->OwnerRow = ADisplRow;
    }
  return Row;
}

// The changing events (OnColChanging, OnRowChanging, OnCellChanging) held back while it lives.
class TChangingEventsMuted {
public:
  explicit TChangingEventsMuted(TQvStringGrid& G)
      : g_(G),
        col_(std::exchange(G.OnColChanging, nullptr)),
        row_(std::exchange(G.OnRowChanging, nullptr)),
        cell_(std::exchange(G.OnCellChanging, nullptr)) {}
  ~TChangingEventsMuted() {
    g_.OnColChanging = std::move(col_);
    g_.OnRowChanging = std::move(row_);
    g_.OnCellChanging = std::move(cell_);
  }
  TChangingEventsMuted(const TChangingEventsMuted&) = delete;
  TChangingEventsMuted& operator=(const TChangingEventsMuted&) = delete;

private:
  TQvStringGrid& g_;
  TChangingEvent col_, row_;
  TCellChangingEvent cell_;
};

}  // namespace

class TGridDataFeatures::TControlsByRealRow {
public:
  explicit TControlsByRealRow(TGridDataFeatures& F) : f_(F), g_(F.g_) {
    active_ = !f_.controlsByRealRow_;
    if (!active_) return;
    f_.controlsByRealRow_ = true;
    TQvControlList& controls = *g_.CellControls();
    for (int i = 0; i < controls.Count(); ++i) {
      TControlItem* item = controls.GetItem(i);
      item->RowIndex = g_.DisplToRealRow(item->RowIndex);
    }
  }
  ~TControlsByRealRow() {
    if (!active_) return;
    f_.controlsByRealRow_ = false;
    TQvControlList& controls = *g_.CellControls();
    if (controls.Count() == 0) return;
    for (int i = 0; i < controls.Count(); ++i) {
      TControlItem* item = controls.GetItem(i);
      item->RowIndex = g_.RealToDisplRow(item->RowIndex);
    }
    g_.UpdateCellControls(false);
  }
  TControlsByRealRow(const TControlsByRealRow&) = delete;
  TControlsByRealRow& operator=(const TControlsByRealRow&) = delete;

private:
  TGridDataFeatures& f_;
  TQvStringGrid& g_;
  bool active_ = false;
};

void TGridDataFeatures::TakeRowControls(TGridItem& Item) {
  TQvControlList& controls = *g_.CellControls();
  for (int i = controls.Count() - 1; i >= 0; --i) {
    TControlItem* item = controls.GetItem(i);
    if (item->RowIndex != Item.Idx()) continue;
    if (item->Control) item->Control->SetVisible(false);
    Item.Controls().push_back({item->Column, item->Control});
    controls.DeleteItem(i);
  }
}

void TGridDataFeatures::GiveRowControlsBack(TGridItem& Item) {
  if (!Item.HasControls()) return;
  for (const TGridItem::TCellControl& control : Item.Controls())
    g_.CellControls()->AddControl(control.Col, Item.Idx(), control.Control);
  Item.Controls().clear();
}

void TGridDataFeatures::StoreRowInItem(TGridItem& Item, int ADisplRow) {
  // The row's record goes to the item whole; the objects go with it and the row is left empty.
  Item.SetRow(g_.TakeRowRecord(ADisplRow), g_.GetAllColCount());
  Item.SetHeight(g_.RowHeights(ADisplRow));
  if (controlsByRealRow_ && g_.CellControls()->Count() > 0) TakeRowControls(Item);
}

void TGridDataFeatures::RestoreRowFromItem(TGridItem& Item, int ADisplRow) {
  if (Item.HoldsRow()) PutRecordBack(Item, ADisplRow);
  else RestoreRowFromList(Item, ADisplRow);
  g_.SetRowHeights(ADisplRow, Item.Height());
  if (controlsByRealRow_) GiveRowControlsBack(Item);
}

void TGridDataFeatures::PutRecordBack(TGridItem& Item, int ADisplRow) {
  TGridCellStore::TIncoming row = TakeRecordFor(Item, ADisplRow, g_.GetAllColCount());
  g_.PutRowRecord(ADisplRow, std::move(row.Row), row.Cols);
}

TGridCellStore::TIncoming TGridDataFeatures::TakeRecordFor(TGridItem& Item, int ADisplRow, int Cols) {
  // The columns the row had when it was hidden: its record holds no cell past them.
  const int heldCols = Item.CellCount();
  TGridItem::TRowRecord row = Item.TakeRow();
  // While the owner rows are held, the walk at the end tells the objects their cell (the rows
  // that come back are named to it): the record is not looked into here (its object list lies
  // apart in memory), unless it holds columns the grid no longer has.
  if (ownerRowsHeld_ && heldCols <= Cols) return {std::move(row), heldCols};
  if (row.ObjectCount() == 0) return {std::move(row), heldCols};
  return {TellObjectsTheirCell(std::move(row), ADisplRow, Cols), heldCols};
}

void TGridDataFeatures::RestoreRowFromList(TGridItem& Item, int ADisplRow) {
  TStrings& cells = Item.Items();
  for (int c = 0; c < g_.GetAllColCount(); ++c) {
    const bool stored = c < cells.Count();
    g_.SetPlainCell(c, ADisplRow, stored ? cells.Get(c) : std::string());
    g_.SetObjects(c, ADisplRow, stored ? cells.GetObject(c) : nullptr);
    if (auto* p = stored ? AsCellProperties(cells.GetObject(c)) : nullptr) {
      p->OwnerCol = c;
      p->OwnerRow = ADisplRow;
    }
  }
  // Objects of columns the grid no longer has go with the item.
  for (int i = 0; i < std::min(cells.Count(), g_.GetAllColCount()); ++i) cells.PutObject(i, nullptr);
  FreeItemObjects(Item);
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
  // The shown rows of the range are consecutive display rows, whatever is hidden between them.
  const int displ = FirstRow - below;
  TControlsByRealRow controlRows(*this);
  TGridItems& store = *g_.HiddenRowItems();
  int stored = 0;
  for (int row = FirstRow; row <= LastRow && displ + stored < g_.RowCount(); ++row) {
    if (std::binary_search(hidden.begin(), hidden.end(), row)) continue;
    TGridItem* item = store.Add();
    item->SetIdx(row);
    item->SetLevel(0);
    StoreRowInItem(*item, displ + stored);
    ++stored;
  }
  {
    // As the core row removal: a current cell moved by the cut asks no changing event.
    TChangingEventsMuted muted(g_);
    CutStoreRows(displ, stored);
  }
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::UnHideRows(int FirstRow, int LastRow) {
  FreeHiddenRowCache();
  if (!IsHiddenRowCached(FirstRow)) return;
  RestoreItems(HiddenItemsIn(FirstRow, LastRow, false));
}

std::vector<TGridItem*> TGridDataFeatures::HiddenItemsIn(int FirstRow, int LastRow, bool HiddenByRowsOnly) const {
  std::vector<TGridItem*> items;
  const TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i) {
    TGridItem* item = store.Items(i);
    if (item->Idx() < FirstRow || item->Idx() > LastRow) continue;
    if (HiddenByRowsOnly && item->Level() != 0) continue;
    items.push_back(item);
  }
  return items;
}

std::vector<int> TGridDataFeatures::RealRowsOf(const std::vector<int>& DisplRows) const {
  return RealRowsAmong(DisplRows, g_.HiddenRowCache());
}

std::vector<int> TGridDataFeatures::RealRowsAmong(const std::vector<int>& DisplRows, const std::vector<int>& Hidden) {
  // One walk over the ascending display rows and the ascending hidden real rows.
  const std::vector<int>& hidden = Hidden;
  std::vector<int> reals;
  reals.reserve(DisplRows.size());
  std::size_t h = 0;
  for (int r : DisplRows) {
    while (h < hidden.size() && hidden[h] <= r + static_cast<int>(h)) ++h;
    reals.push_back(r + static_cast<int>(h));
  }
  return reals;
}

void TGridDataFeatures::HideFilteredRows(const std::vector<int>& Rows) {
  if (g_.FilterType == ftSuppress) {
    for (int r : Rows) g_.SuppressRow(r);
    return;
  }
  std::vector<int> rows;
  for (int r : Rows)
    if (r >= 0 && r < g_.RowCount()) rows.push_back(r);
  if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // At least one row stays.
  if (!rows.empty() && static_cast<int>(rows.size()) == g_.RowCount()) rows.erase(rows.begin());
  if (rows.empty()) return;
  HideRowsAsLevel(rows, RealRowsOf(rows));
}

void TGridDataFeatures::HideRowsAsLevel(const std::vector<int>& Rows, const std::vector<int>& Reals,
                                        const std::vector<TGridItem*>& Spare) {
  // Items keep the real row, as rows hidden for other reasons (contracted nodes) do: levels and
  // other hidden rows then come back in any order at their places.
  const std::vector<int>& rows = Rows;
  const std::vector<int>& reals = Reals;
  TControlsByRealRow controlRows(*this);
  TGridItems& store = *g_.HiddenRowItems();
  const int level = filterLevels_ + 1;
  if (rows.size() > Spare.size()) store.Reserve(store.Count() + static_cast<int>(rows.size() - Spare.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The spare items were last read a while ago.
    PrefetchItem(Spare, i + kItemsAhead);
    TGridItem* item = i < Spare.size() ? Spare[i] : store.Add();
    item->SetIdx(reals[i]);
    item->SetLevel(level);
    StoreRowInItem(*item, rows[i]);
  }
  filterLevels_ = level;
  // Compact: the rows that stay move up in one pass, the listed (emptied) rows go to the end.
  const int high = g_.MaxRowCount();
  {
    // A preview panel's row (the last) goes with the panel and comes back with it.
    TFooterParked footer(g_);
    const int write = g_.RowCount() - static_cast<int>(rows.size());
    GatherRowsAway(rows);
    g_.SetRowCount(write);
  }
  g_.SetMaxRowCount(high);
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::RestoreItems(std::vector<TGridItem*> Items, std::vector<int> Reals) {
  if (Items.empty()) return;
  TControlsByRealRow controlRows(*this);
  // A filter level's items come in the order of their rows already; their real rows are read
  // once, on the way (or were, by the caller).
  std::vector<int> reals = std::move(Reals);
  const bool given = reals.size() == Items.size();
  if (!given) reals.resize(Items.size());
  bool sorted = true;
  for (std::size_t j = 0; j < Items.size(); ++j) {
    if (!given) {
      PrefetchItem(Items, j + kItemsAhead);
      reals[j] = Items[j]->Idx();
    }
    if (j > 0 && reals[j] < reals[j - 1]) sorted = false;
  }
  if (!sorted) {
    std::sort(Items.begin(), Items.end(), [](const TGridItem* a, const TGridItem* b) { return a->Idx() < b->Idx(); });
    for (std::size_t j = 0; j < Items.size(); ++j) reals[j] = Items[j]->Idx();
  }
  // Each item lands below the shown rows and the rows that stay hidden under its real row. Only
  // the rows that stay hidden are gathered (none when the whole store comes back); one walk over
  // both ascending lists then counts those below each item.
  std::vector<int> staying;
  const TGridItems& store = *g_.HiddenRowItems();
  if (static_cast<int>(Items.size()) < store.Count()) {
    for (std::size_t j = 0; j < Items.size(); ++j) {
      PrefetchItem(Items, j + kItemsAhead);
      Items[j]->SetLeaving(true);
    }
    staying.reserve(static_cast<std::size_t>(store.Count()) - Items.size());
    for (int i = 0; i < store.Count(); ++i) {
      store.PrefetchItem(i + static_cast<int>(kItemsAhead));
      if (const TGridItem* item = store.Items(i); !item->Leaving()) staying.push_back(item->Idx());
    }
    SortAscendingRuns(staying);
    for (std::size_t j = 0; j < Items.size(); ++j) {
      PrefetchItem(Items, j + kItemsAhead);
      Items[j]->SetLeaving(false);
    }
  }
  MergeBackFromBottom(Items, TargetsAmong(std::move(reals), staying), true);
}

void TGridDataFeatures::PutItemsBack(const std::vector<TGridItem*>& Items, std::vector<int> Targets) {
  if (Items.empty()) return;
  TControlsByRealRow controlRows(*this);
  MergeBackFromBottom(Items, std::move(Targets), false);
}

std::vector<int> TGridDataFeatures::TargetsAmong(std::vector<int> Reals, const std::vector<int>& Staying) {
  // In place: each real row less the rows that stay hidden above it.
  if (Staying.empty()) return Reals;
  std::size_t below = 0;
  for (int& idx : Reals) {
    while (below < Staying.size() && Staying[below] < idx) ++below;
    idx -= static_cast<int>(below);
  }
  return Reals;
}

void TGridDataFeatures::MergeBackFromBottom(const std::vector<TGridItem*>& Items, std::vector<int> Targets,
                                            bool FreeItems, bool TargetsInItems) {
  if (g_.Row() >= g_.RowCount() || g_.Col() >= g_.ColCount())
    g_.SelectSingleCell(g_.TBaseGrid::FixedCols(), g_.TBaseGrid::FixedRows());
  // A preview panel's row leaves with the panel and comes back with it; the last-row footer's row
  // stays and is kept last.
  const bool footerRow = g_.FloatingFooter()->Visible() && !g_.FloatingFooter()->RowAdded();
  const int count = static_cast<int>(Items.size());
  {
    TFooterParked footer(g_);
    const int old = g_.RowCount();
    const int high = g_.MaxRowCount();
    // The rows that come back are no rows added at the grid's end: their heights are kept by real
    // row already. While they are both shown and in the store, the grid would count them twice and
    // keep heights for real rows that do not exist, taken from other rows.
    std::vector<int>& kept = g_.RowHeightsKept();
    const std::size_t reals = static_cast<std::size_t>(old + g_.HiddenRowCount());
    const std::size_t keptBefore = std::max(kept.size(), reals);
    if (kept.size() >= reals) kept.resize(std::max(keptBefore, reals + static_cast<std::size_t>(count)), 0);
    g_.SetRowCount(old + count);
    kept.resize(keptBefore);
    g_.SetMaxRowCount(std::max(high, g_.RowCount()));
    if (TargetsInItems)
      // The whole store comes back to the rows it hid: each item's target is its real row, read
      // as the pass from the bottom reaches the item.
      PutWholeStoreBack(Items, Targets, footerRow && old > 0);
    else
      PlaceItemsAtTargets(Items, Targets, FreeItems, old, footerRow);
  }
  FreeHiddenRowCache();
  g_.Invalidate();
}

void TGridDataFeatures::PlaceItemsAtTargets(const std::vector<TGridItem*>& Items, std::vector<int>& Targets,
                                            bool FreeItems, int Old, bool FooterRow) {
  const int count = static_cast<int>(Items.size());
  const int old = Old;
  // The places are worked out first; the shown rows then move down around them in one pass, and
  // the items' records go into the emptied places. An item's place takes its target's room: the
  // walk from the bottom reads a target just before it writes the place.
  std::vector<int>& places = Targets;
  int t = g_.RowCount() - 1, s = old - 1;
  if (FooterRow && old > 0) {
    // The footer row stays last.
    --t;
    --s;
  }
  // From the bottom: each place takes its item or the next shown row above; once the items are
  // used up, the rows above stand where they are. An item lets shown rows pass down until its
  // target is reached or no shown row is left above, so the walk goes by item and counts the rows
  // passed at once, without a branch on them (a filter's rows pass or fail as by chance).
  int next = count - 1;
  for (; next >= 0 && t >= 0; --next) {
    const int target = Targets[static_cast<std::size_t>(next)];
    // Wide: a target is any row number an item was given.
    const long long below = std::max<long long>(static_cast<long long>(t) - target, 0);
    const int passed = static_cast<int>(std::min<long long>(below, std::max(s + 1, 0)));
    t -= passed;
    s -= passed;
    if (t < 0) break;
    places[static_cast<std::size_t>(next)] = t;
    --t;
  }
  // Every item has a place: the grid grew by one row for each. The walk gave them from the
  // bottom up, so once every item has one they ascend within the grid's rows.
  const bool placed = next < 0;
  TGridItems& store = *g_.HiddenRowItems();
  if (FreeItems && placed && static_cast<int>(Items.size()) == store.Count()) {
    PutWholeStoreBack(Items, places, std::nullopt);
  } else {
    SpreadRowsTo(places);
    PutSomeItemsBack(Items, places, FreeItems);
  }
}

void TGridDataFeatures::PutWholeStoreBack(const std::vector<TGridItem*>& Items, std::vector<int>& Places,
                                          std::optional<bool> KeepLast) {
  // The shown rows move down around the places and each item's record goes into its place in
  // one pass from the bottom, so every row is written once, and the store empties on the way:
  // an item is freed as soon as its record is in, one touch of each item. An item with more to
  // give back (a height that differs, controls, a list in place of a record) leaves its place
  // empty in the pass and goes back whole once the rows stand, in the items' order. Without
  // KeepLast the places are given; with it the pass finds them from the items' real rows (the
  // last shown row staying last when it is set).
  const bool objects = g_.HasPropertyObjects();
  const int cols = g_.GetAllColCount();
  const int added = g_.RowCount() - static_cast<int>(Items.size());
  TGridItems& store = *g_.HiddenRowItems();
  // Room for the worst case, so the pass makes no allocation; untouched room costs nothing.
  std::vector<std::size_t> more;
  more.reserve(Items.size());
  // The list of the items is Items in another order: the pass below lets each of them go.
  store.TakeAll();
  // Height: the height the place has once the rows stand.
  auto take = [&](std::size_t K, int Row, int Height) {
    TGridItem& item = *Items[K];
    if (!item.HoldsRow() || item.HasControls() || item.Height() != Height) {
      // Its place stays empty for now.
      more.push_back(K);
      return TGridCellStore::TIncoming{};
    }
    TGridCellStore::TIncoming record = TakeRecordFor(item, Row, cols);
    store.ReleaseTaken(&item);
    delete &item;
    return record;
  };
  if (KeepLast) {
    g_.SpreadRowsToTargets(
        Items.size(), *KeepLast ? 1 : 0,
        [&](std::size_t K) {
          // The pass goes up the items: the hints reach the items before it.
          if (K >= kItemsAhead) __builtin_prefetch(Items[K - kItemsAhead]);
          return Items[K]->Idx();
        },
        [&](std::size_t K, int Row) {
          if (objects) PrefetchItemObjectsBefore(Items, K);
          // The heights follow the records: the place's height is still the added row's.
          return take(K, Row, g_.RowHeights(added + static_cast<int>(K)));
        },
        Places);
  } else {
    g_.SpreadRowsFilling(Places, [&](std::size_t K) {
      if (K >= kItemsAhead) __builtin_prefetch(Items[K - kItemsAhead]);
      if (objects) PrefetchItemObjectsBefore(Items, K);
      return take(K, Places[K], g_.RowHeights(Places[K]));
    });
  }
  GiveTheRestBack(Items, Places, more);
  if (objects) TellMovedRows(Places);
}

void TGridDataFeatures::GiveTheRestBack(const std::vector<TGridItem*>& Items, const std::vector<int>& Places,
                                        const std::vector<std::size_t>& More) {
  // More lists the items from the last; each is freed once it gave everything back, and should
  // that fail, the ones not reached yet go too.
  TGridItems& store = *g_.HiddenRowItems();
  auto next = More.rbegin();
  auto release = [&store](TGridItem* Item) {
    store.ReleaseTaken(Item);
    delete Item;
  };
  try {
    for (; next != More.rend(); ++next) {
      TGridItem& item = *Items[*next];
      RestoreRowFromItem(item, Places[*next]);
      release(&item);
    }
  } catch (...) {
    for (; next != More.rend(); ++next) release(Items[*next]);
    throw;
  }
}

void TGridDataFeatures::PutSomeItemsBack(const std::vector<TGridItem*>& Items, const std::vector<int>& Places,
                                         bool FreeItems) {
  // With the owner rows held, the records go in unread (see TakeRecordFor) and the rows they take
  // are told at the end.
  if (ownerRowsHeld_ && !Places.empty()) NoteMovedFrom(Places.front());
  const bool objects = g_.HasPropertyObjects() && !ownerRowsHeld_;
  for (std::size_t j = 0; j < Items.size(); ++j) {
    PrefetchItem(Items, j + kItemsAhead);
    if (objects) PrefetchItemObjects(Items, j);
    RestoreRowFromItem(*Items[j], Places[j]);
  }
  // The caller keeps the items, emptied, in the store.
  if (!FreeItems) return;
  // The items leave the store in one pass over it, wherever they stand in it.
  TGridItems& store = *g_.HiddenRowItems();
  for (TGridItem* item : Items) item->SetLeaving(true);
  store.ExtractIf([](const TCollectionItem* I) { return static_cast<const TGridItem*>(I)->Leaving(); });
  for (TGridItem* item : Items) delete item;
}

class TGridDataFeatures::TOwnerRowsOnce {
public:
  explicit TOwnerRowsOnce(TGridDataFeatures& F) : f_(F) {
    f_.ownerRowsHeld_ = true;
    f_.ownerRowsFrom_ = std::numeric_limits<int>::max();
  }
  ~TOwnerRowsOnce() {
    f_.ownerRowsHeld_ = false;
    f_.TellRowsFrom(f_.ownerRowsFrom_, returned_);
  }
  // The rows the records that come back stand at once the step ends, ascending: their objects
  // learn their column as well.
  void SetReturned(std::vector<int> Rows) { returned_ = std::move(Rows); }
  TOwnerRowsOnce(const TOwnerRowsOnce&) = delete;
  TOwnerRowsOnce& operator=(const TOwnerRowsOnce&) = delete;

private:
  TGridDataFeatures& f_;
  std::vector<int> returned_;
};

void TGridDataFeatures::MoveChangedLevelRows(const std::vector<int>& Passing, const std::vector<int>& Failing,
                                             const std::vector<int>& FailingReals, const std::vector<int>& Hidden) {
  TGridItems& store = *g_.HiddenRowItems();
  const int stored = store.Count();
  // The controls count real rows from here to the end, where the store is whole again.
  TControlsByRealRow controlRows(*this);
  // The rows that come back spread the shown ones and the leaving ones gather them again: the
  // property objects learn their final rows in one walk at the end (before the controls are
  // placed anew).
  TOwnerRowsOnce ownerRows(*this);
  // The items that come back (in the order of their rows) and their display rows once back:
  // the K-th of them stands at place Passing[K] in the store, so Passing[K] - K of the items
  // before it stay hidden above it.
  std::vector<TGridItem*> returning;
  returning.reserve(Passing.size());
  std::vector<int> targets;
  targets.reserve(Passing.size());
  for (std::size_t k = 0; k < Passing.size(); ++k) {
    const int i = Passing[k];
    returning.push_back(store.Items(i));
    targets.push_back(Hidden[static_cast<std::size_t>(i)] - (i - static_cast<int>(k)));
  }
  // The failing rows' places among the rows shown once the passing ones are back: each moves
  // down by the passing rows above it (one walk over both ascending lists).
  std::vector<int> displ;
  displ.reserve(Failing.size());
  std::size_t above = 0;
  for (std::size_t k = 0; k < Failing.size(); ++k) {
    while (above < Passing.size() && Hidden[static_cast<std::size_t>(Passing[above])] < FailingReals[k]) ++above;
    displ.push_back(Failing[k] + static_cast<int>(above));
  }
  ownerRows.SetReturned(RowsAfterGather(targets, displ));
  g_.SetRestoringFilteredRows(true);
  try {
    // The items stay in the store, emptied.
    PutItemsBack(returning, std::move(targets));
  } catch (...) {
    g_.SetRestoringFilteredRows(false);
    throw;
  }
  g_.SetRestoringFilteredRows(false);
  filterLevels_ = 0;
  auto freeLast = [&store](std::size_t Count) {
    store.BeginUpdate();
    // The items lie apart in memory: those freed a few steps later are asked for meanwhile.
    for (std::size_t k = 0; k < Count; ++k) {
      store.PrefetchItem(store.Count() - 1 - static_cast<int>(kItemsAhead));
      delete store.Items(store.Count() - 1);
    }
    store.EndUpdate();
  };
  const std::size_t failing = FailingReals.size(), passing = Passing.size();
  if (!displ.empty() && static_cast<int>(displ.size()) < g_.RowCount()) {
    // The items that came back take the leaving rows first, so the store holds only hidden rows
    // once they are hidden: it takes the order of the rows first when no item is added (and
    // frees the items left over), else after the added ones.
    if (failing <= passing) {
      store.Reorder(LevelOrder(Passing, FailingReals, Hidden, stored));
      freeLast(passing - failing);
    }
    HideRowsAsLevel(displ, FailingReals, returning);
    if (failing > passing) store.Reorder(LevelOrder(Passing, FailingReals, Hidden, stored));
  } else {
    // The rule that one row stays is HideFilteredRows': the items that came back are freed first.
    store.Reorder(LevelOrder(Passing, {}, Hidden, stored));
    freeLast(passing);
    FreeHiddenRowCache();
    const int kept = store.Count();
    HideFilteredRows(displ);
    // The level's items stay in the order of their rows.
    store.MergeRuns(kept, [](const TCollectionItem* A, const TCollectionItem* B) {
      return static_cast<const TGridItem*>(A)->Idx() < static_cast<const TGridItem*>(B)->Idx();
    });
  }
  filterLevels_ = 1;
  FreeHiddenRowCache();
}

std::vector<int> TGridDataFeatures::LevelOrder(const std::vector<int>& Passing, const std::vector<int>& FailingReals,
                                               const std::vector<int>& Hidden, int Stored) {
  // The failing rows' items: the first ones stand at the passing items' places, the others are
  // added after the store's items.
  const std::size_t failing = FailingReals.size(), passing = Passing.size();
  auto placeOf = [&](std::size_t K) { return K < passing ? Passing[K] : Stored + static_cast<int>(K - passing); };
  std::vector<int> order(static_cast<std::size_t>(Stored) + (failing > passing ? failing - passing : 0));
  int* out = order.data();
  // The items that stay lie in runs between the passing ones: each run is written at once, so the
  // walk decides once per passing item and failing row, not once per item.
  int i = 0;
  std::size_t p = 0;
  auto stayingBefore = [&](int End) {
    while (i < End) {
      const int stop = p < passing && Passing[p] < End ? Passing[p] : End;
      for (; i < stop; ++i) *out++ = i;
      if (stop < End) {
        // A passing item: it comes last, if at all.
        ++i;
        ++p;
      }
    }
  };
  // Each failing row goes before the first item of a higher real row.
  int end = 0;
  for (std::size_t k = 0; k < failing; ++k) {
    while (end < Stored && Hidden[static_cast<std::size_t>(end)] <= FailingReals[k]) ++end;
    stayingBefore(end);
    *out++ = placeOf(k);
  }
  stayingBefore(Stored);
  // The passing items no failing row took go last, to be freed from the store's end.
  for (std::size_t q = failing; q < passing; ++q) *out++ = Passing[q];
  return order;
}

void TGridDataFeatures::SpreadRowsTo(const std::vector<int>& Places) {
  if (Places.empty()) return;
  g_.SpreadRows(Places);
  if (ownerRowsHeld_) NoteMovedFrom(Places.front());
  else if (g_.HasPropertyObjects()) TellMovedRows(Places);
}

void TGridDataFeatures::NoteMovedFrom(int Row) { ownerRowsFrom_ = std::min(ownerRowsFrom_, Row); }

std::vector<int> TGridDataFeatures::RowsAfterGather(const std::vector<int>& Rows, const std::vector<int>& Gathered) {
  // Each row moves up by the gathered rows above it (one walk over both ascending lists).
  std::vector<int> after;
  after.reserve(Rows.size());
  std::size_t above = 0;
  for (int r : Rows) {
    while (above < Gathered.size() && Gathered[above] < r) ++above;
    after.push_back(r - static_cast<int>(above));
  }
  return after;
}

void TGridDataFeatures::TellRowsFrom(int First, const std::vector<int>& Returned) {
  if (!g_.HasPropertyObjects()) return;
  const int right = g_.GetAllColCount() - 1;
  auto returned = std::lower_bound(Returned.begin(), Returned.end(), First);
  for (int row = std::max(0, First); row < g_.RowCount(); ++row) {
    PrefetchGridRowObjects(g_, row);
    // A row that came back was put in unread: its objects learn their column too.
    while (returned != Returned.end() && *returned < row) ++returned;
    const bool cameBack = returned != Returned.end() && *returned == row;
    g_.ForEachCellObject(0, row, right, row, [cameBack](int C, int R, TObject* O) {
      if (TCellProperties* props = AsCellProperties(O)) {
        if (cameBack) props->OwnerCol = C;
        props->OwnerRow = R;
      }
    });
  }
}

void TGridDataFeatures::TellMovedRows(const std::vector<int>& Places) {
  if (Places.empty()) return;
  // Every row from the first place down moved, but for the places themselves (left empty).
  const int right = g_.GetAllColCount() - 1;
  std::size_t p = 0;
  for (int row = Places.front(); row < g_.RowCount(); ++row) {
    PrefetchGridRowObjects(g_, row);
    if (p < Places.size() && Places[p] == row) {
      ++p;
      continue;
    }
    g_.ForEachCellObject(0, row, right, row, [](int, int R, TObject* O) {
      if (TCellProperties* props = AsCellProperties(O)) props->OwnerRow = R;
    });
  }
}

void TGridDataFeatures::GatherRowsAway(const std::vector<int>& Rows) {
  if (Rows.empty()) return;
  g_.GatherRows(Rows);
  if (ownerRowsHeld_) {
    NoteMovedFrom(Rows.front());
    return;
  }
  if (!g_.HasPropertyObjects()) return;
  // Every row from the first one gathered moved up; the gathered ones (at the end) hold nothing.
  const int right = g_.GetAllColCount() - 1;
  const int stay = g_.RowCount() - static_cast<int>(Rows.size());
  for (int row = Rows.front(); row < stay; ++row) {
    PrefetchGridRowObjects(g_, row);
    g_.ForEachCellObject(0, row, right, row, [](int, int R, TObject* O) {
      if (TCellProperties* props = AsCellProperties(O)) props->OwnerRow = R;
    });
  }
}

void TGridDataFeatures::UnHideFilteredRows() {
  if (filterLevels_ == 0) return;
  TGridItems& store = *g_.HiddenRowItems();
  // The usual filter taken off: the store holds the top level's rows only, in the order of their
  // rows, and no node can hold one of them back. Each item is read once, as it goes back.
  const bool nodesMayHold = nodeCount_ != 0 && g_.FilterType != ftSuppress;
  if (!nodesMayHold && store.Count() > 0 && store.LevelCount(filterLevels_) == store.Count()) {
    PutWholeLevelBack();
    --filterLevels_;
    return;
  }
  std::vector<TGridItem*> items;
  std::vector<int> reals;
  items.reserve(static_cast<std::size_t>(store.Count()));
  reals.reserve(static_cast<std::size_t>(store.Count()));
  for (int i = 0; i < store.Count(); ++i) {
    store.PrefetchItem(i + static_cast<int>(kItemsAhead));
    TGridItem* item = store.Items(i);
    if (item->Level() != filterLevels_) continue;
    items.push_back(item);
    reals.push_back(item->Idx());
  }
  // A row inside a contracted node stays folded with the node's rows, until the node expands.
  const std::vector<std::pair<int, int>> blocks = ContractedBlocks(items);
  if (!blocks.empty()) {
    std::erase_if(items, [&blocks](TGridItem* Item) {
      auto it = std::upper_bound(blocks.begin(), blocks.end(), std::make_pair(Item->Idx(), std::numeric_limits<int>::max()));
      if (it == blocks.begin() || Item->Idx() >= std::prev(it)->second) return false;
      Item->SetLevel(0);
      return true;
    });
    reals.clear();  // read again for the items left
  }
  RestoreItems(std::move(items), std::move(reals));
  --filterLevels_;
}

void TGridDataFeatures::PutWholeLevelBack() {
  TGridItems& store = *g_.HiddenRowItems();
  std::vector<TGridItem*> items;
  items.reserve(static_cast<std::size_t>(store.Count()));
  for (int i = 0; i < store.Count(); ++i) items.push_back(store.Items(i));
  TControlsByRealRow controlRows(*this);
  MergeBackFromBottom(items, {}, true, true);
}

void TGridDataFeatures::UnHideAllRows() {
  std::vector<TGridItem*> items;
  TGridItems& store = *g_.HiddenRowItems();
  for (int i = 0; i < store.Count(); ++i) items.push_back(store.Items(i));
  RestoreItems(std::move(items));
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
