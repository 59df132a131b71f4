// Random structural edits through the string grid's data features: rows inserted, removed (three
// ways), cleared, hidden and shown again, columns merged and split. After every step the shown
// rows hold the texts and property objects a plain model of the same steps says they hold, and
// the hidden rows keep theirs under the real indexes the model gives them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/data_grid_stage.h"
#include "fuzz/support/offscreen_app.h"
#include "ui/core/int_list.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"

namespace {

int lastOp = -1;

#define Check(Ok)                                                                                  \
  do {                                                                                             \
    if (!(Ok)) {                                                                                   \
      std::fprintf(stderr, "invariant broken at line %d after step %d: %s\n", __LINE__, lastOp, #Ok); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

struct RowModel {
  std::string tag;
  std::intptr_t object = 0;  // the CellObject of column 2's property object; 0: none made here
  bool hidden = false;
};

// The shared grid stage with four columns.
struct Stage : DataGridStage {
  Stage() { grid->SetColCount(4); }
};

// The model index of display row D (the end when D is past the shown rows).
std::size_t ModelIndexOfDisplay(const std::vector<RowModel>& M, int D) {
  int shown = 0;
  for (std::size_t i = 0; i < M.size(); ++i)
    if (!M[i].hidden && shown++ == D) return i;
  return M.size();
}

void CheckGrid(TQvStringGrid& G, const std::vector<RowModel>& M) {
  int d = 0;
  std::set<int> hidden;
  for (std::size_t i = 0; i < M.size(); ++i) {
    if (M[i].hidden) {
      hidden.insert(static_cast<int>(i));
      continue;
    }
    Check(d < G.RowCount());
    Check(G.GetPlainCell(1, d) == M[i].tag);
    const TCellProperties* p = G.GetExistingCellProperties(2, d);
    Check((p ? p->CellObject : 0) == M[i].object);
    ++d;
  }
  Check(d == G.RowCount());
  TGridItems& items = *G.HiddenRowItems();
  Check(items.Count() == static_cast<int>(hidden.size()));
  for (int k = 0; k < items.Count(); ++k) {
    TGridItem* item = items.Items(k);
    Check(hidden.count(item->Idx()) == 1);
    Check(item->Items().Count() > 1 && item->Items().Get(1) == M[static_cast<std::size_t>(item->Idx())].tag);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  FuzzBytes in(data, size);
  f.UnHideAllRows();
  g.SetFixedRows(0);
  const int rows = 1 + in.Next(20);
  f.ClearRows(0, g.RowCount());
  g.SetRowCount(rows);
  std::vector<RowModel> model(static_cast<std::size_t>(rows));
  std::intptr_t nextObject = 1;
  for (int r = 0; r < rows; ++r) {
    model[r].tag = "t" + std::to_string(r);
    g.SetPlainCell(1, r, model[r].tag);
    g.SetPlainCell(3, r, in.Next(2) ? "a" : "b");
    if (in.Next(3) == 0) {
      model[r].object = nextObject++;
      g.CreateCellProperties(2, r)->CellObject = model[r].object;
    }
  }
  CheckGrid(g, model);
  for (int step = 0; step < 24 && in.More(); ++step) {
    const int shown = g.RowCount();
    const int op = lastOp = in.Next(9);
    const int d = in.Next(shown + 2), n = in.Next(4);
    switch (op) {
      case 0: {  // insert
        if (d > shown || n <= 0) break;
        f.InsertRows(d, n, true);
        const std::size_t at = ModelIndexOfDisplay(model, d);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(n), RowModel{});
        break;
      }
      case 1:
      case 2:
      case 3: {  // remove, three ways
        if (d >= shown || n <= 0 || shown - n < 1) break;
        if (op == 1) f.RemoveRows(d, n);
        if (op == 2) f.RemoveRowsWithControls(d, n);
        if (op == 3) f.DeleteRowRange(d, n);
        for (int k = 0; k < n && d < static_cast<int>(model.size()); ++k) {
          const std::size_t at = ModelIndexOfDisplay(model, d);
          if (at == model.size()) break;
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        break;
      }
      case 4: {  // clear
        if (d >= shown || n <= 0) break;
        f.ClearRows(d, n);
        for (int k = 0; k < n; ++k) {
          const std::size_t at = ModelIndexOfDisplay(model, d + k);
          if (at == model.size()) break;
          model[at].tag.clear();
          model[at].object = 0;
        }
        break;
      }
      case 5: {  // hide a run of real rows
        const int first = in.Next(static_cast<int>(model.size())), last = first + n;
        if (last >= static_cast<int>(model.size())) break;
        int visible = 0;
        for (int r = first; r <= last; ++r) visible += model[r].hidden ? 0 : 1;
        if (visible >= shown) break;  // one row stays
        f.HideRows(first, last);
        for (int r = first; r <= last; ++r) model[r].hidden = true;
        break;
      }
      case 6: {  // show a run again
        const int first = in.Next(static_cast<int>(model.size())), last = first + n;
        if (!model[first].hidden) break;
        f.UnHideRows(first, last);
        for (int r = first; r <= last && r < static_cast<int>(model.size()); ++r) model[r].hidden = false;
        break;
      }
      case 7: f.MergeColumnCells(3, true); break;
      default: f.SplitColumnCells(3); break;
    }
    CheckGrid(g, model);
  }
  f.SplitColumnCells(3);
  f.UnHideAllRows();
  for (auto& m : model) m.hidden = false;
  CheckGrid(g, model);
  return 0;
}
