// A row's modified mark and disabled flag are kept by its real row: they stay with the row while
// other rows are hidden, filtered or contracted, and move with it when rows are inserted, removed,
// sorted or moved among hidden ones. Also the structural edits' own state: kept column widths,
// the current row under disjunct row selection, and the overridable row exchange of a sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/interaction_settings.h"

namespace {

using Names = std::vector<std::string>;

// The names of the modified and of the disabled rows, over all real rows: "m r3 r6 / d r4 r7".
std::string FlagsOf(DataGrid& G) {
  Names modified, disabled;
  TQvStringGrid& g = G.g();
  for (int r = 0; r < g.GetRowCountWithHidden(); ++r) {
    const std::string name = g.GetAllCellText(1, r);
    if (g.GetRowModified(r)) modified.push_back(name);
    if (!g.GetRowEnabled(r)) disabled.push_back(name);
  }
  std::sort(modified.begin(), modified.end());
  std::sort(disabled.begin(), disabled.end());
  std::string text = "m";
  for (const std::string& n : modified) text += " " + n;
  text += " / d";
  for (const std::string& n : disabled) text += " " + n;
  return text;
}

struct StateCase {
  const char* what;
  std::function<void(DataGrid&)> act;
};

}  // namespace

// Rows r3 and r6 modified, r4 and r7 disabled; rows 1..2 hidden while each step runs. Every step
// keeps the marks on the rows they were set on, whether the modified marks are shown or not: a
// mark set while they are not shown is on its row when they are.
TEST(GridRowState, MarksStayWithTheirRowsThroughEveryStepWithRowsHiddenAbove) {
  const StateCase cases[] = {
      {"hidden and shown again", [](DataGrid&) {}},
      {"a row inserted above the marks", [](DataGrid& G) { G.data().InsertRows(2, 1, true); }},
      {"a row removed between the marks", [](DataGrid& G) { G.data().RemoveRows(3, 1); }},
      {"sorted descending by name",
       [](DataGrid& G) {
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
       }},
      {"a row moved over the marks", [](DataGrid& G) { G.g().MoveRow(1, 6); }},
      {"rows exchanged", [](DataGrid& G) { G.data().SwapRows(1, 4); }},
      {"a filter level on top", [](DataGrid& G) {
         TFilterData* f = G.g().Filter()->Add();
         f->SetColumn(1);
         f->SetCondition("!r5");
         G.data().SetFilterActive(true);
         ASSERT_EQ(G.data().GetHiddenRowCount(), 3);
         G.data().SetFilterActive(false);
       }},
  };
  for (const bool shown : {true, false})
    for (const StateCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (shown ? ", marks shown" : ", marks not shown"));
      DataGrid grid(10, 3);
      TQvStringGrid& g = grid.g();
      g.SetFixedRows(1);
      g.ShowModified()->SetEnabled(shown);
      g.SetRowModified(3, true);
      g.SetRowModified(6, true);
      g.SetRowEnabled(4, false);
      g.SetRowEnabled(7, false);
      grid.data().HideRows(1, 2);
      c.act(grid);
      EXPECT_EQ(FlagsOf(grid), "m r3 r6 / d r4 r7");
      grid.data().UnHideRows(1, 2);
      EXPECT_EQ(FlagsOf(grid), "m r3 r6 / d r4 r7");
    }
}

TEST(GridRowState, InsertedColumnsTakeTheWidthKeptForTheirPlace) {
  DataGrid grid(4, 5);
  TQvStringGrid& g = grid.g();
  ASSERT_GE(g.ColWidthsKept().size(), 5u);
  const int kept = g.ColWidthsKept()[2];
  g.SetDefaultColWidth(kept + 17);
  g.SetColWidths(2, kept + 30);
  grid.data().InsertCols(2, 1);
  EXPECT_EQ(g.ColWidths(2), kept);
  EXPECT_EQ(g.ColWidths(3), kept + 30);
}

// The kept widths are one per real column: with a column hidden left of the change, a column
// move carries its kept width by real column, a column added keeps its own width at its real
// place, and a column inserted where a moved one came to takes that column's kept width.
TEST(GridRowState, KeptColumnWidthsFollowRealColumnsWithAColumnHiddenLeft) {
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> act;
    std::vector<int> kept;
    int insertedWidth = -1;  // the width of a column inserted at real column 5 afterwards
  };
  const std::vector<Case> cases = {
      {"a move right", [](DataGrid& G) { G.g().MoveColumn(2, 4); }, {10, 20, 30, 50, 60, 40}, 40},
      {"a move left", [](DataGrid& G) { G.g().MoveColumn(4, 2); }, {10, 20, 30, 60, 40, 50}, 50},
      {"a column added",
       [](DataGrid& G) {
         G.g().SetDefaultColWidth(70);
         G.g().SetColCount(G.g().ColCount() + 1);
       },
       {10, 20, 30, 40, 50, 60, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(4, 6);
    TQvStringGrid& g = grid.g();
    for (int col = 0; col < 6; ++col) g.SetColWidths(col, 10 * (col + 1));
    ResetGridColumnOrder(g);
    g.HideColumn(1);
    c.act(grid);
    EXPECT_EQ(g.ColWidthsKept(), c.kept);
    if (c.insertedWidth < 0) continue;
    g.SetDefaultColWidth(99);
    grid.data().InsertCols(5, 1);
    EXPECT_EQ(g.ColWidths(g.RealToDisplCol(5)), c.insertedWidth);
  }
}

// Removing rows under disjunct row selection puts the current row back where the removal leaves
// it: on its row when that stays, else on the last data row (never the footer row), without
// selecting it.
TEST(GridRowState, RemovingRowsUnderDisjunctRowSelectionPutsTheCurrentRowBack) {
  struct Case {
    const char* what;
    int current, from, count;
    int row;
    std::string text;
  };
  const Case cases[] = {
      {"rows above the current one", 6, 3, 2, 6, "r8"},
      {"the current last data row above the footer", 8, 7, 2, 6, "r6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.SetFixedFooters(1);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRow(c.current);
    g.SetRowSelected(2, true);
    grid.data().RemoveRows(c.from, c.count);
    EXPECT_EQ(g.Row(), c.row);
    EXPECT_EQ(g.GetPlainCell(1, g.Row()), c.text);
    EXPECT_TRUE(g.GetRowSelected(2));
    EXPECT_EQ(g.GetSelectedRowCount(), 1);
  }
}

namespace {
// Data features whose row exchange a descendant overrides: it counts the exchanges.
struct CountingSwaps : TGridDataFeatures {
  using TGridDataFeatures::TGridDataFeatures;
  int swaps = 0;
  void SwapRows(int Row1, int Row2) override {
    ++swaps;
    TGridDataFeatures::SwapRows(Row1, Row2);
  }
};
}  // namespace

TEST(GridRowState, ASortExchangesRowsThroughAnOverriddenSwapRows) {
  RegisterGridDataServices([](TBaseGrid& Grid) {
    return std::make_unique<CountingSwaps>(static_cast<TQvStringGrid&>(Grid));
  });
  {
    TForm form(nullptr);
    auto* g = new TQvStringGrid(&form);
    g->SetParent(&form);
    g->SetColCount(3);
    g->SetRowCount(8);
    g->SetFixedRows(1);
    for (int r = 0; r < 8; ++r) g->SetCells(1, r, "r" + std::to_string(r));
    auto& data = dynamic_cast<CountingSwaps&>(g->DataServices());
    g->SortSettings()->SetDirection(sdDescending);
    data.SortByColumn(1);
    EXPECT_EQ(g->Cells(1, 1), "r7");
    data.swaps = 0;
    data.RestoreRowOrder();
    for (int r = 0; r < 8; ++r) EXPECT_EQ(g->Cells(1, r), "r" + std::to_string(r));
    EXPECT_GT(data.swaps, 0);
  }
  RegisterGridDataWithGrid();
}

namespace {

// The names of the shown rows that read as selected, in name order.
std::string SelectedNames(TQvStringGrid& G) {
  Names names;
  for (int r = 0; r < G.RowCount(); ++r)
    if (G.GetRowSelected(r)) names.push_back(G.GetPlainCell(1, r));
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

// The names of the shown rows that come back 40 pixels high when every suppressed row is
// given its kept height.
std::string TallNames(TQvStringGrid& G) {
  G.UnSuppressRows(0, G.RowCount() - 1);
  std::string text;
  for (int r = 0; r < G.RowCount(); ++r)
    if (G.RowHeights(r) == 40) text += (text.empty() ? "" : " ") + G.GetPlainCell(1, r);
  return text;
}

struct HideCase {
  const char* what;
  std::function<void(DataGrid&)> hide;  // hides real rows 2..3
  std::function<void(DataGrid&)> step;  // then changes the rows
  std::function<void(DataGrid&)> show;  // shows every row again
};

void HideByRows(DataGrid& G) { G.data().HideRows(2, 3); }
void ShowByRows(DataGrid& G) { G.data().UnHideRows(2, 3); }
void HideByFilter(DataGrid& G) { G.data().HideFilteredRows({2, 3}); }
void ShowByFilter(DataGrid& G) { G.data().UnHideFilteredRows(); }
void HideByNode(DataGrid& G) {
  G.data().AddNode(1, 3);
  G.data().ContractNode(1);
}
void ShowByNode(DataGrid& G) { G.data().ExpandNode(1); }
void Nothing(DataGrid&) {}

}  // namespace

// Without RowSelectPersistent the disjunct row selection is asked for by displayed row, and a
// suppressed row's height is kept for it; both stay with their rows (r6 and r8 selected, r5
// suppressed at 40 pixels) while rows above are hidden, filtered or folded into a node, through
// the edits made meanwhile, and when everything shows again.
TEST(GridRowState, SelectionAndKeptHeightsStayWithTheirRowsWhileRowsAboveAreHidden) {
  const HideCase cases[] = {
      {"HideRows", HideByRows, Nothing, ShowByRows},
      {"a filter level", HideByFilter, Nothing, ShowByFilter},
      {"a contracted node", HideByNode, Nothing, ShowByNode},
      {"HideRows, then a row inserted above", HideByRows, [](DataGrid& G) { G.data().InsertRows(2, 1, true); },
       [](DataGrid& G) { G.data().UnHideRows(2, 3); }},
      {"HideRows, then a row removed below", HideByRows, [](DataGrid& G) { G.data().RemoveRows(5, 1); }, ShowByRows},
      {"HideRows, then a row moved over them", HideByRows, [](DataGrid& G) { G.g().MoveRow(1, 7); }, ShowByRows},
      {"HideRows, then rows exchanged", HideByRows, [](DataGrid& G) { G.data().SwapRows(4, 5); }, ShowByRows},
      {"HideRows, then sorted descending", HideByRows,
       [](DataGrid& G) {
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
       },
       ShowByRows},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.Navigation()->SetMoveRowOnSort(true);  // the selection travels with a sorted row
    g.SetRow(6);  // r8 once rows 2 and 3 hide: the current row a sort's focus move selects
    g.SetRowSelected(6, true);
    g.SetRowSelected(8, true);
    g.SetRowHeights(5, 40);
    g.SuppressRow(5);
    c.hide(grid);
    ASSERT_EQ(g.RowCount(), 8);
    c.step(grid);
    EXPECT_EQ(SelectedNames(g), "r6 r8");
    EXPECT_EQ(g.GetSelectedRowCount(), 2);
    c.show(grid);
    ASSERT_EQ(grid.data().GetHiddenRowCount(), 0);
    EXPECT_EQ(SelectedNames(g), "r6 r8");
    EXPECT_EQ(TallNames(g), "r5");
  }
}

// A selected row that is hidden is not one of the shown rows asked for by displayed row: it
// leaves the count while hidden and comes back selected.
TEST(GridRowState, AHiddenSelectedRowComesBackSelected) {
  DataGrid grid(10, 3);
  TQvStringGrid& g = grid.g();
  g.SetFixedRows(1);
  g.MouseActions()->SetDisjunctRowSelect(true);
  g.SetRowSelected(3, true);
  g.SetRowSelected(6, true);
  grid.data().HideRows(2, 4);
  EXPECT_EQ(SelectedNames(g), "r6");
  EXPECT_EQ(g.GetSelectedRowCount(), 1);
  grid.data().UnHideRows(2, 4);
  EXPECT_EQ(SelectedNames(g), "r3 r6");
  EXPECT_EQ(g.GetSelectedRowCount(), 2);
}

// Hiding rows is the core row removal: the current cell it moves asks no changing event, so a
// handler's veto cannot leave the current row outside the grid.
TEST(GridRowState, HidingRowsAsksNoChangingEvents) {
  RegisterGridEditingWithGrid();
  struct Case {
    const char* what;
    int current, first, last;
  };
  const Case cases[] = {
      {"the current row among the hidden ones", 5, 4, 6},
      {"the current last row hidden", 9, 8, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.SetCol(1);
    g.SetRow(c.current);
    int asked = 0;
    g.OnRowChanging = [&asked](TObject*, int, int, bool& Allow) {
      ++asked;
      Allow = false;
    };
    g.OnCellChanging = [&asked](TObject*, int, int, int, int, bool& Allow) {
      ++asked;
      Allow = false;
    };
    g.OnColChanging = g.OnRowChanging;
    grid.data().HideRows(c.first, c.last);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(g.RowCount(), 10 - (c.last - c.first + 1));
    EXPECT_LT(g.Row(), g.RowCount());
    // The handlers are the grid's again afterwards.
    EXPECT_TRUE(static_cast<bool>(g.OnRowChanging));
  }
}
