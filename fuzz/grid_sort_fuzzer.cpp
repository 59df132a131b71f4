// Texts pasted, dropped or imported are outside input, and the sort compares them: random texts,
// sort styles, directions, blanks, index lists and node rows sorted through the string grid's
// data features. The result is a permutation of the rows (fixed and footer rows in place),
// restoring gives the original order back, and comparisons that contradict each other never run
// past the ends of the rows. Without compare events the sort reads its keys once and moves the
// rows along the permutation: heights, kept heights of suppressed rows, modified, disabled and
// disjunct selected flags travel with their rows, the current row follows with MoveRowOnSort,
// and hidden rows stay out of it and come back at their places.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support/data_grid_stage.h"
#include "fuzz/support/offscreen_app.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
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

// What travels with a row in a sort, next to the row's tag in column 0.
struct RowState {
  int height = 0;
  int kept = 0;
  bool modified = false;
  bool enabled = true;
  bool selected = false;
  bool operator==(const RowState&) const = default;
};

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
  // What the last input left behind.
  f.UnHideAllRows();
  g.Navigation()->SetMoveRowOnSort(false);
  g.MouseActions()->SetDisjunctRowSelect(false);
  g.ShowModified()->SetEnabled(false);
  g.ModifiedRows()->Clear();
  g.DisabledRows()->Clear();
  g.RowSelectedFlags().clear();
  g.RowHeightsKept().clear();

  const int allRows = 2 + in.Next(30);
  g.SetFixedFooters(0);
  g.SetRowCount(allRows);
  g.SetFixedRows(in.Next(2));
  g.SetFixedFooters(in.Next(2));
  for (int r = 0; r < allRows; ++r) {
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
  // Contradicting answers of the compare events; without them the keys are read once.
  const bool events = in.Next(4) == 0;
  const int seed = in.Next(256);
  int calls = 0;
  if (events) {
    g.OnCustomCompare = [&](TObject*, const std::string&, const std::string&, int& Res) { Res = (seed + ++calls) % 3 - 1; };
    g.OnRawCompare = [&](TObject*, int, int, int, int& Res) { Res = (seed * 7 + ++calls) % 3 - 1; };
  }
  const bool moveRow = in.Next(2) == 0;
  const bool disjunct = in.Next(2) == 0;
  const bool showModified = in.Next(2) == 0;
  const bool persistent = in.Next(2) == 0;
  g.Navigation()->SetMoveRowOnSort(moveRow);
  g.MouseActions()->SetDisjunctRowSelect(disjunct);
  g.MouseActions()->SetRowSelectPersistent(persistent);
  g.ShowModified()->SetEnabled(showModified);

  // The rows' own state; some rows suppressed (their heights kept), some hidden.
  const int firstData = g.TBaseGrid::FixedRows(), lastData = allRows - g.FixedFooters() - 1;
  for (int r = 0; r < allRows; ++r) {
    g.SetRowHeights(r, 16 + in.Next(20));
    if (r < firstData || r > lastData) continue;
    if (in.Next(6) == 0) g.SuppressRow(r);
    if (showModified && in.Next(3) == 0) g.SetRowModified(r, true);
    if (in.Next(5) == 0) g.SetRowEnabled(r, false);
    if (disjunct && in.Next(3) == 0) g.SetRowSelected(r, true);
  }
  std::vector<std::string> fullBefore;
  for (int r = 0; r < allRows; ++r) fullBefore.push_back(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r));
  std::map<std::string, int> hiddenAt;  // tag -> real row
  if (lastData > firstData && in.Next(3) == 0) {
    const int first = firstData + in.Next(lastData - firstData + 1);
    const int last = std::min(lastData, first + in.Next(3));
    f.HideRows(first, last);
    for (int i = 0; i < g.HiddenRowItems()->Count(); ++i) {
      const TGridItem* item = g.HiddenRowItems()->Items(i);
      hiddenAt[item->CellText(0)] = item->Idx();
    }
  }
  const int rows = g.RowCount();
  if (rows > firstData) g.SetCurrentRow(firstData + in.Next(rows - firstData));
  f.ResetRowOrder();

  // The disjunct flags, the kept heights, the modified marks and the disabled flags count real rows.
  const auto realRow = [&](int ARow) { return g.HiddenRowCount() > 0 ? g.DisplToRealRow(ARow) : ARow; };
  const auto stateAt = [&](int ARow) {
    RowState s;
    s.height = g.RowHeights(ARow);
    const std::vector<int>& kept = g.RowHeightsKept();
    const int keptAt = realRow(ARow);
    s.kept = keptAt < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(keptAt)] : 0;
    s.modified = g.GetRowModified(realRow(ARow));
    s.enabled = g.GetRowEnabled(realRow(ARow));
    const std::vector<bool>& flags = g.RowSelectedFlags();
    const int at = realRow(ARow);
    s.selected = at < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(at)];
    return s;
  };
  std::vector<std::string> before;
  std::map<std::string, RowState> states;
  for (int r = 0; r < rows; ++r) {
    before.push_back(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r));
    states[g.GetPlainCell(0, r)] = stateAt(r);
  }
  // Selected flags travel only when the current row moves with its data. The sort moves them by
  // real row while rows are hidden; the focus moves select by display row unless persistent.
  const bool selectionTravels = disjunct && moveRow && (persistent || g.HiddenRowCount() == 0);

  const int sorts = 1 + in.Next(3);
  for (int s = 0; s < sorts; ++s) {
    const int current = g.Row();
    const std::string currentTag = current >= 0 && current < rows ? g.GetPlainCell(0, current) : std::string();
    const bool currentEnabled = current >= 0 && current < rows && g.GetRowEnabled(realRow(current));
    const int kind = in.Next(4);
    switch (kind) {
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
    // Every row's state went with it; the focus moves may select the row they end on.
    for (int r = 0; r < rows; ++r) {
      RowState expected = states[g.GetPlainCell(0, r)];
      RowState got = stateAt(r);
      if (!selectionTravels || r == g.Row()) got.selected = expected.selected = false;
      if (!(got == expected)) {
        std::fprintf(stderr, "hidden %d persistent %d current %d -> %d\n", g.HiddenRowCount(), persistent ? 1 : 0,
                     current, g.Row());
        std::fprintf(stderr, "sort %d row %d %s: height %d/%d kept %d/%d modified %d/%d enabled %d/%d selected %d/%d\n",
                     kind, r, g.GetPlainCell(0, r).c_str(), got.height, expected.height, got.kept, expected.kept,
                     got.modified, expected.modified, got.enabled, expected.enabled, got.selected, expected.selected);
      }
      Check(got == expected);
    }
    // The current row follows its data (the node sorts and the index sort alike).
    if (moveRow && currentEnabled && current >= firstData && current < rows - g.FixedFooters() &&
        g.Row() >= 0 && g.Row() < rows)
      Check(g.GetPlainCell(0, g.Row()) == currentTag);
  }
  if (!g.HasNodes()) {
    f.RestoreRowOrder();
    for (int r = 0; r < rows; ++r) Check(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r) == before[r]);
    f.UnHideAllRows();
    Check(g.RowCount() == allRows);
    for (int r = 0; r < allRows; ++r) Check(g.GetPlainCell(0, r) + "|" + g.GetPlainCell(1, r) == fullBefore[r]);
  } else {
    f.UnHideAllRows();
    Check(g.RowCount() == allRows);
  }
  // Hidden rows took no part: they are back at their real rows.
  for (const auto& [tag, real] : hiddenAt) Check(g.GetPlainCell(0, real) == tag);
  for (int r = 0; r < allRows; ++r) {
    g.RemoveCellGraphic(2, r);
    g.RemoveCellGraphic(g.CellNode()->NodeColumn(), r);
  }
  g.OnCustomCompare = nullptr;
  g.OnRawCompare = nullptr;
  return 0;
}
