// The operations that move rows and put the current row somewhere under disjunct row selection:
// their moves of the focus select no row, whether the focus follows or cannot leave its cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

using RowNames = std::vector<std::string>;

// Rows r0 (fixed) .. r7 named in column 0, no fixed column, a node of span 4 at row 1 in column 2.
// The current row is r3, unselected, with a stale selection anchor; r5 is selected. With Stuck
// the current cell stands in column 0, which takes no row change while the grid has nodes.
struct FocusGrid : DataGrid {
  explicit FocusGrid(bool Stuck) : DataGrid(8, 3) {
    g().SetFixedRows(1);
    g().SetFixedCols(0);
    g().CellNode()->SetNodeColumn(2);
    data().AddNode(1, 4);
    g().SetCurrentRow(3);
    g().SetCurrentCol(Stuck ? 1 : 2);
    // The names go to column 0, the current cell with them when it stood there.
    g().MoveColumn(1, 0);
    g().MouseActions()->SetDisjunctRowSelect(true);
    g().SetRowSelected(5, true);
  }
  // The names of the selected shown rows, top to bottom.
  RowNames Selected() {
    RowNames v;
    for (int r = 1; r < g().RowCount(); ++r)
      if (g().GetRowSelected(r)) v.push_back(g().GetPlainCell(0, r));
    return v;
  }
};

}  // namespace

TEST(GridFocusSelection, RowMovingOperationsSelectNoRowWhereverTheFocusGoes) {
  RegisterGridEditingWithGrid();
  struct Case {
    const char* name;
    std::function<void(FocusGrid&)> run;
  };
  const Case cases[] = {
      {"row moved down past the current row", [](FocusGrid& G) { G.g().MoveRow(2, 6); }},
      {"current row moved", [](FocusGrid& G) { G.g().MoveRow(3, 6); }},
      {"row block moved", [](FocusGrid& G) { G.g().MoveRowBlock(5, 1, 2); }},
      {"node contracted", [](FocusGrid& G) { G.data().ContractNode(1); }},
      {"node contracted and expanded",
       [](FocusGrid& G) {
         G.data().ContractNode(1);
         G.data().ExpandNode(1);
       }},
      {"rows removed above", [](FocusGrid& G) { G.data().RemoveRows(6, 1); G.data().RemoveRows(1, 1); }},
      {"current row removed", [](FocusGrid& G) { G.data().RemoveRows(3, 1); }},
      {"rows with controls removed", [](FocusGrid& G) { G.data().RemoveRowsWithControls(2, 1); }},
      {"rows inserted above", [](FocusGrid& G) { G.data().InsertRows(2, 2, true); }},
      {"row range deleted above", [](FocusGrid& G) { G.data().DeleteRowRange(1, 2); }},
      {"row range deleted below", [](FocusGrid& G) { G.data().DeleteRowRange(6, 2); }},
  };
  for (const bool stuck : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (stuck ? ", focus stuck" : ", focus free"));
      FocusGrid grid(stuck);
      ASSERT_EQ(grid.g().Col(), stuck ? 0 : 2);
      c.run(grid);
      EXPECT_EQ(grid.Selected(), (RowNames{"r5"}));
      EXPECT_EQ(grid.g().GetSelectedRowCount(), 1);
    }
  }
}

// Grouping sorts the rows (the current row following its data), builds the groups and makes row
// FixedRows current; ungrouping takes the headers out. Only that last move may select a row, the
// one it made current.
TEST(GridFocusSelection, GroupingSelectsNoRowButTheOneItMakesCurrent) {
  RegisterGridEditingWithGrid();
  for (const bool byFirst : {false, true}) {
    SCOPED_TRACE(byFirst ? "grouped by column 0" : "grouped by column 2");
    DataGrid grid(8, 4);
    TQvStringGrid& g = grid.g();
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    const RowNames groups{"b", "a", "b", "a", "b", "a", "b"};
    for (int r = 1; r < 8; ++r) g.SetCells(byFirst ? 0 : 2, r, groups[static_cast<std::size_t>(r - 1)]);
    g.Navigation()->SetMoveRowOnSort(true);
    g.SetCurrentRow(3);
    g.SetCurrentCol(1);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelected(5, true);
    const int nameCol = byFirst ? 0 : 1;  // column 1's names after column 0 went
    grid.data().Group(byFirst ? 0 : 2);
    RowNames selected;
    for (int r = 1; r < g.RowCount(); ++r)
      if (g.GetRowSelected(r) && r != g.Row()) selected.push_back(g.GetPlainCell(nameCol, r));
    EXPECT_EQ(selected, (RowNames{"r5"}));
    EXPECT_EQ(g.Row(), 1);
    grid.data().UnGroup();
    selected.clear();
    for (int r = 1; r < g.RowCount(); ++r)
      if (g.GetRowSelected(r) && r != g.Row()) selected.push_back(g.GetPlainCell(1, r));
    EXPECT_EQ(selected, (RowNames{"r5"}));
  }
}
