// Controls placed in cells travel with their rows and columns through the operations that move,
// size, insert and remove them: each stays on its own cell, and one whose row or column went is
// hidden and no longer listed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/gui/qt/clipboard.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

// A control placed as a caller places one: the cell's property object names it and the grid
// lists its controls anew. Rows and columns are named by their texts ("rN" in column 1, "C,0" in
// the header of column C) so that the checks find them wherever they went.
struct Placed {
  int col;  // the column's number at the start (its header reads "col,0")
  int row;  // the row's number at the start (column 1 reads "r<row>")
  TEdit* edit = nullptr;
};

struct ControlGrid : DataGrid {
  ControlGrid() : DataGrid(10, 5) {
    form->Show();
    for (Placed& p : placed) {
      p.edit = new TEdit(nullptr);
      p.edit->SetParent(grid);
      g().GetCellProperties(p.col, p.row)->Control = p.edit;
    }
    g().UpdateCellControls(true);
  }
  int DisplayedRowOf(int Row) {
    const int names = RealColOf(1);
    for (int r = 0; r < g().RowCount(); ++r)
      if (g().GetPlainCell(names, r) == "r" + std::to_string(Row)) return r;
    return -1;
  }
  int RealColOf(int Col) {
    const std::string header = Col == 1 ? "r0" : std::to_string(Col) + ",0";
    for (int c = 0; c < g().GetAllColCount(); ++c)
      if (g().GetPlainCell(c, 0) == header) return c;
    return -1;
  }
  bool Listed(const TEdit* Edit, int Col, int Row) {
    for (int i = 0; i < g().CellControls()->Count(); ++i) {
      const TControlItem& item = *g().CellControls()->GetItem(i);
      if (item.Control == Edit) return item.Column == Col && item.RowIndex == Row;
    }
    return Col < 0;
  }
  // Each control: "on" its cell (listed there, shown over its rectangle), "gone" (hidden and not
  // listed) or what is wrong.
  std::vector<std::string> Where() {
    std::vector<std::string> v;
    for (const Placed& p : placed) {
      const int row = DisplayedRowOf(p.row), col = RealColOf(p.col);
      const std::string name = std::to_string(p.col) + "," + std::to_string(p.row) + " ";
      if (row < 0 || col < 0) {
        v.push_back(name + (!p.edit->Visible() && Listed(p.edit, -1, -1) ? "gone" : "left behind"));
        continue;
      }
      const TRect cell = g().CellRect(g().RealToDisplCol(col), row);
      const bool on = p.edit->Visible() && p.edit->Left() == cell.Left && p.edit->Top() == cell.Top &&
                      p.edit->Width() == cell.Right - cell.Left - 1 && p.edit->Height() == cell.Bottom - cell.Top - 1;
      v.push_back(name + (on && Listed(p.edit, col, row) ? "on" : "off its cell"));
    }
    return v;
  }
  std::vector<Placed> placed{{2, 2}, {3, 4}, {2, 6}};
};

}  // namespace

TEST(GridCellControls, ControlsFollowTheirRowsAndColumnsThroughEachOperation) {
  struct Case {
    const char* name;
    std::function<void(ControlGrid&)> act;
    std::vector<std::string> where;
  };
  const std::vector<std::string> allOn{"2,2 on", "3,4 on", "2,6 on"};
  const Case cases[] = {
      {"a row above grows", [](ControlGrid& G) { G.g().SetRowHeights(3, 40); }, allOn},
      {"a column left of one widens", [](ControlGrid& G) { G.g().SetColWidths(2, 90); }, allOn},
      {"a row removed", [](ControlGrid& G) { G.data().RemoveRows(4, 1); }, {"2,2 on", "3,4 gone", "2,6 on"}},
      {"a list of rows removed",
       [](ControlGrid& G) {
         TIntList rows(0, 0);
         rows.Add(2);
         rows.Add(3);
         G.data().RemoveRowList(rows);
       },
       {"2,2 gone", "3,4 on", "2,6 on"}},
      {"a column removed", [](ControlGrid& G) { G.data().RemoveCols(2, 1); }, {"2,2 gone", "3,4 on", "2,6 gone"}},
      {"a column inserted", [](ControlGrid& G) { G.data().InsertCols(1, 1); }, allOn},
      {"sorted",
       [](ControlGrid& G) {
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
       },
       allOn},
      {"two rows exchanged", [](ControlGrid& G) { G.data().SwapRows(2, 4); }, allOn},
      {"a column moved while rows are hidden",
       [](ControlGrid& G) {
         G.data().HideRows(3, 5);
         G.g().MoveColumn(3, 1);
         G.data().UnHideRows(3, 5);
       },
       allOn},
      {"rows pasted in above",
       [](ControlGrid& G) {
         G.g().SetOptions(G.g().Options() | goEditing);
         G.g().Navigation()->SetClipboardPasteAction(paInsert);
         SetClipboardText("p\tq\r\n");
         G.g().SetSelection(TGridRect{1, 3, 1, 3});
         G.data().PasteFromClipboard();
         EXPECT_EQ(G.g().RowCount(), 11);
       },
       allOn},
      {"rows dropped in above",
       [](ControlGrid& G) {
         G.g().SetOptions(G.g().Options() | goEditing);
         G.g().DragDropSettings()->SetOleInsertRows(true);
         TGridDropTarget target(&G.g());
         const TRect r = G.g().CellRect(1, 3);
         target.DropText(G.g().ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}), "p\r\nq");
         EXPECT_EQ(G.g().RowCount(), 12);
       },
       allOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlGrid grid;
    ASSERT_EQ(grid.Where(), allOn);
    c.act(grid);
    EXPECT_EQ(grid.Where(), c.where);
  }
}

// Rows exchanged over the sort column alone (SortSettings.SingleColumn) take only that column's
// cells along, a control placed in one too: it shows on, and is listed at, the cell it went to;
// the controls of other columns stay.
TEST(GridCellControls, AControlGoesWithItsCellWhenRowsAreExchangedOverOneColumn) {
  struct Case {
    const char* what;
    int col, row1, row2;
    std::vector<TPoint> cells;  // where each placed control ends, in placing order
  };
  const Case cases[] = {
      {"one control exchanged with an empty cell", 2, 2, 4, {{2, 4}, {3, 4}, {2, 6}}},
      {"two controls exchanged", 2, 2, 6, {{2, 6}, {3, 4}, {2, 2}}},
      {"a control of another column stays", 3, 2, 6, {{2, 2}, {3, 4}, {2, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlGrid grid;
    TQvStringGrid& g = grid.g();
    g.SortSettings()->SetColumn(c.col);
    g.SortSettings()->SetSingleColumn(true);
    grid.data().SwapRows(c.row1, c.row2);
    for (std::size_t i = 0; i < grid.placed.size(); ++i) {
      const TEdit& edit = *grid.placed[i].edit;
      const TPoint at = c.cells[i];
      const TRect cell = g.CellRect(at.X, at.Y);
      EXPECT_EQ(g.GetCellControl(at.X, at.Y), &edit) << i;
      EXPECT_TRUE(grid.Listed(&edit, at.X, at.Y)) << i;
      EXPECT_TRUE(edit.Visible() && edit.Left() == cell.Left && edit.Top() == cell.Top) << i;
    }
  }
}
