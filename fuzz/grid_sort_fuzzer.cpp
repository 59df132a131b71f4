// Texts pasted, dropped or imported are outside input, and the sort compares them: random texts,
// sort styles, directions, blanks, index lists and node rows sorted through the string grid's
// data features. The result is a permutation of the rows (fixed and footer rows in place),
// restoring gives the original order back, and comparisons that contradict each other never run
// past the ends of the rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/data_grid_stage.h"
#include "fuzz/support/offscreen_app.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/string_grid.h"

namespace {

class Bytes {
public:
  Bytes(const std::uint8_t* Data, std::size_t Size) : data_(Data), size_(Size) {}
  int Next(int Mod) { return Mod <= 0 ? 0 : (pos_ < size_ ? data_[pos_++] : 0) % Mod; }
  std::string Text() {
    const int n = Next(12);
    std::string t;
    for (int i = 0; i < n && pos_ < size_; ++i) t += static_cast<char>(data_[pos_++]);
    return t;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

#define Check(Ok)                                                            \
  do {                                                                       \
    if (!(Ok)) {                                                             \
      std::fprintf(stderr, "invariant broken at line %d: %s\n", __LINE__, #Ok); \
      std::abort();                                                          \
    }                                                                        \
  } while (false)

// The shared grid stage with four columns.
struct Stage : DataGridStage {
  Stage() { grid->SetColCount(4); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  Bytes in(data, size);
  const int rows = 2 + in.Next(30);
  g.SetFixedFooters(0);
  g.SetRowCount(rows);
  g.SetFixedRows(in.Next(2));
  g.SetFixedFooters(in.Next(2));
  for (int r = 0; r < rows; ++r) {
    g.SetPlainCell(0, r, "#" + std::to_string(r));  // the row's tag
    for (int c = 1; c < 4; ++c) g.SetPlainCell(c, r, in.Text());
    if (in.Next(8) == 0) {
      if (in.Next(2)) {
        g.NewCellGraphic(2, r)->SetCellType(ctCheckBox);
      } else {
        TCellGraphic* node = g.NewCellGraphic(g.CellNode()->NodeColumn(), r);
        node->SetCellType(ctNode);
        node->SetCellIndex(in.Next(8));
      }
    }
  }
  TSortSettings& sort = *g.SortSettings();
  sort.SetAutoFormat(in.Next(2) == 0);
  sort.SetDefaultFormat(static_cast<TSortStyle>(in.Next(ssVarDate + 1)));
  sort.SetDirection(in.Next(2) ? sdDescending : sdAscending);
  sort.SetIgnoreBlanks(in.Next(2) == 0);
  sort.SetBlankPos(in.Next(2) ? blLast : blFirst);
  sort.SetFull(in.Next(2) == 0);
  // Contradicting answers of the compare events.
  const int seed = in.Next(256);
  int calls = 0;
  g.OnCustomCompare = [&](TObject*, const std::string&, const std::string&, int& Res) { Res = (seed + ++calls) % 3 - 1; };
  g.OnRawCompare = [&](TObject*, int, int, int, int& Res) { Res = (seed * 7 + ++calls) % 3 - 1; };
  f.ResetRowOrder();
  std::vector<std::string> before;
  for (int r = 0; r < rows; ++r) before.push_back(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r));

  const int sorts = 1 + in.Next(3);
  for (int s = 0; s < sorts; ++s) {
    switch (in.Next(4)) {
      case 0: f.SortByColumn(1 + in.Next(3)); break;
      case 1:
        g.SortIndexes()->Clear();
        for (int k = 0, n = 1 + in.Next(3); k < n; ++k) g.SortIndexes()->AddIndex(in.Next(4), in.Next(2) == 0);
        f.SortByIndexColumns();
        break;
      case 2: g.SortSettings()->SetColumn(1 + in.Next(3)); f.SortWithinNodes(); break;
      default:
        g.SortIndexes()->Clear();
        g.SortIndexes()->AddIndex(1 + in.Next(3), true);
        f.SortWithinNodesByIndex();
        break;
    }
    Check(g.RowCount() == rows);
    // A permutation that leaves fixed and footer rows alone.
    std::vector<std::string> now;
    for (int r = 0; r < rows; ++r) now.push_back(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r));
    for (int r = 0; r < g.TBaseGrid::FixedRows(); ++r) Check(now[r] == before[r]);
    for (int r = rows - g.FixedFooters(); r < rows; ++r) Check(now[r] == before[r]);
    std::vector<std::string> a = before, b = now;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    Check(a == b);
  }
  if (!g.HasNodes()) {
    f.RestoreRowOrder();
    for (int r = 0; r < rows; ++r) Check(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r) == before[r]);
  }
  for (int r = 0; r < rows; ++r) {
    g.RemoveCellGraphic(2, r);
    g.RemoveCellGraphic(g.CellNode()->NodeColumn(), r);
  }
  g.OnCustomCompare = nullptr;
  g.OnRawCompare = nullptr;
  return 0;
}
