// Column widths (independent of the screen resolution) and the column order kept between runs,
// in an INI file named by ColumnSize.Key or in the program's settings store, where the key and
// the section together name the section ("Key\Section").
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/sysutils.h"
#include "platform/os/settings_store.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/theme.h"

namespace {

// The store of the grid's column settings and the section in it; null when Key or Section is
// empty or the grid is being designed.
struct TColumnStore {
  std::unique_ptr<TSettingsStore> Store;
  std::string Section;
  bool ReadInt(const std::string& Name, int& Value) const {
    std::string text;
    if (!Store->ReadString(Section, Name, text)) return false;
    return TryStrToInt(text, Value);
  }
  void WriteInt(const std::string& Name, int Value) { Store->WriteString(Section, Name, std::to_string(Value)); }
  // Writes the INI file back (the settings store keeps its own file).
  void Update() { Store->Flush(); }
};

std::unique_ptr<TColumnStore> OpenColumnStore(TQvStringGrid& Grid) {
  const TColumnSize& cs = *Grid.ColumnSize();
  if (cs.Key().empty() || cs.Section().empty() || Grid.HasState(csDesigning)) return nullptr;
  auto store = std::make_unique<TColumnStore>();
  if (cs.Location() == clIniFile) {
    store->Store = std::make_unique<TSettingsStore>(cs.Key());
    store->Section = cs.Section();
  } else {
    store->Store = std::make_unique<TSettingsStore>(TSettingsStore::DefaultFileName());
    store->Section = cs.Key() + "\\" + cs.Section();
  }
  return store;
}

// The stored order: Pos0.. for every column, hidden ones included, absent entries skipped.
std::vector<int> ReadOrder(const TColumnStore& Store, int Count) {
  std::vector<int> order;
  for (int i = 0; i < Count; ++i) {
    int v = -1;
    if (Store.ReadInt("Pos" + std::to_string(i), v) && v != -1) order.push_back(v);
  }
  return order;
}

bool IsPermutation(std::vector<int> Order, int Count) {
  if (int(Order.size()) != Count) return false;
  std::sort(Order.begin(), Order.end());
  for (int i = 0; i < Count; ++i)
    if (Order[std::size_t(i)] != i) return false;
  return true;
}

}  // namespace

void TGridDataFeatures::SaveColumnSizes() {
  std::unique_ptr<TColumnStore> store = OpenColumnStore(g_);
  if (!store) return;
  const double f = g_.ScaleFactor > 0 ? g_.ScaleFactor : 1.0;
  for (int i = 0; i < g_.ColCount(); ++i)
    store->WriteInt("Col" + std::to_string(i), int(std::lrint(g_.ColWidths(i) / f)));
  store->Update();
}

void TGridDataFeatures::LoadColumnSizes() {
  std::unique_ptr<TColumnStore> store = OpenColumnStore(g_);
  if (!store) return;
  double f = GetControlDPIScale(&g_, &g_.Canvas());
  if (f <= 0) f = 1.0;
  for (int i = 0; i < g_.ColCount(); ++i) {
    int stored = g_.ColWidths(i);
    if (!store->ReadInt("Col" + std::to_string(i), stored)) continue;
    const int width = int(std::lrint(stored * f));
    if (width != g_.ColWidths(i)) g_.SetColWidths(i, width);
  }
  store->Update();
}

void TGridDataFeatures::SaveColumnPositions() {
  std::unique_ptr<TColumnStore> store = OpenColumnStore(g_);
  if (!store) return;
  const TIntList& order = *g_.ColumnOrder();
  for (int i = 0; i < order.Count(); ++i) store->WriteInt("Pos" + std::to_string(i), order.Items(i));
  store->Update();
}

void TGridDataFeatures::LoadColumnPositions() {
  std::unique_ptr<TColumnStore> store = OpenColumnStore(g_);
  if (!store) return;
  int pos0 = -1;
  if (!store->ReadInt("Pos0", pos0) || pos0 == -1) return;
  const int n = g_.ColCount() + g_.GetHiddenColCount();
  const std::vector<int> stored = ReadOrder(*store, n);
  // Only a permutation of the columns is an order; anything else is left alone.
  if (!IsPermutation(stored, n)) return;
  // Columns carry their initial index in the order list: the hidden ones are noted by it, so
  // that the same columns hide again wherever the order puts them.
  std::vector<bool> hiddenReal(std::size_t(n), false);
  for (int i = 0; i < n; ++i) hiddenReal[std::size_t(i)] = g_.IsHiddenColumn(i);
  g_.UnHideAllColumns();
  TIntList& order = *g_.ColumnOrder();
  std::vector<int> current;
  for (int i = 0; i < order.Count(); ++i) current.push_back(order.Items(i));
  if (!IsPermutation(current, n)) ResetGridColumnOrder(g_);
  std::vector<bool> hidden(std::size_t(n), false);
  for (int i = 0; i < n; ++i) hidden[std::size_t(order.Items(i))] = hiddenReal[std::size_t(i)];
  for (int p = 0; p < n && p < g_.ColCount(); ++p) {
    int at = -1;
    for (int i = p; i < order.Count(); ++i)
      if (order.Items(i) == stored[std::size_t(p)]) at = i;
    if (at > p) g_.MoveColumn(at, p);
  }
  for (int i = n - 1; i >= 0; --i)
    if (hidden[std::size_t(stored[std::size_t(i)])]) g_.HideColumn(i);
  order.Clear();
  for (int v : stored) order.Add(v);
  store->Update();
}
