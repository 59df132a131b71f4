// The property objects know their cell (OwnerCol, a real column; OwnerRow, a displayed row): every
// step that moves cells, rows or columns, alone or while rows are hidden, leaves each object on
// the text it was given to and naming the cell it stands in, so a repaint it asks for paints that
// cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/core/control_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"

namespace {

// Every data cell gets a property object tagged with the cell it was given in.
void TagEveryCell(TQvStringGrid& g) {
  for (int r = 1; r < g.RowCount(); ++r)
    for (int c = 0; c < g.GetAllColCount(); ++c) g.CreateCellProperties(c, r)->FontSize = 100 * c + r;
}

// The text DataGrid wrote into the cell a tag names.
std::string TextOfTag(int Tag) {
  const int c = Tag / 100, r = Tag % 100;
  return c == 1 ? "r" + std::to_string(r) : std::to_string(c) + "," + std::to_string(r);
}

// The cells whose object names another cell or stands on another text than it was given to.
std::vector<std::string> Misplaced(TQvStringGrid& g) {
  std::vector<std::string> wrong;
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.GetAllColCount(); ++c) {
      const TCellProperties* p = g.GetExistingCellProperties(c, r);
      if (!p) continue;
      const std::string at = std::to_string(c) + "," + std::to_string(r);
      if (p->OwnerCol != c || p->OwnerRow != r)
        wrong.push_back(at + " names " + std::to_string(p->OwnerCol) + "," + std::to_string(p->OwnerRow));
      if (p->FontSize > 0 && g.GetPlainCell(c, r) != TextOfTag(p->FontSize))
        wrong.push_back(at + " holds " + g.GetPlainCell(c, r) + " with the object of " + TextOfTag(p->FontSize));
    }
  return wrong;
}

struct Step {
  const char* what;
  std::function<void(DataGrid&)> act;
};

void FilterOut(DataGrid& G, const char* Condition) {
  TFilterData* f = G.g().Filter()->Add();
  f->SetColumn(1);
  f->SetCondition(Condition);
  G.data().SetFilterActive(true);
}

}  // namespace

TEST(GridOwnerCells, PropertyObjectsNameTheirCellAfterEveryStep) {
  const Step steps[] = {
      {"a column moved while rows are hidden",
       [](DataGrid& G) {
         G.data().HideRows(2, 4);
         G.g().MoveColumn(3, 1);
         G.data().UnHideRows(2, 4);
       }},
      {"a column moved under a filter",
       [](DataGrid& G) {
         FilterOut(G, "!r3");
         G.g().MoveColumn(1, 4);
         G.data().SetFilterActive(false);
       }},
      {"a column moved under a contracted node",
       [](DataGrid& G) {
         G.data().AddNode(2, 4);
         G.data().ContractNode(2);
         G.g().MoveColumn(4, 2);
         G.data().ExpandNode(2);
       }},
      {"a column moved past a hidden column",
       [](DataGrid& G) {
         G.g().HideColumn(1);
         G.data().HideRows(5, 6);
         G.g().MoveColumn(1, 3);
         G.data().UnHideRows(5, 6);
         G.g().UnHideColumn(1);
       }},
      {"a column inserted while rows are hidden",
       [](DataGrid& G) {
         G.data().HideRows(2, 4);
         G.data().InsertCols(1, 1);
         G.data().UnHideRows(2, 4);
       }},
      {"a column removed under a filter",
       [](DataGrid& G) {
         FilterOut(G, "!r6");
         G.data().RemoveCols(0, 1);
         G.data().SetFilterActive(false);
       }},
      {"a row moved with rows hidden above",
       [](DataGrid& G) {
         G.data().HideRows(1, 2);
         G.g().MoveRow(1, 5);
         G.g().TCustomGrid::MoveRow(6, 2);
         G.data().UnHideRows(1, 2);
       }},
      {"rows exchanged with rows hidden above",
       [](DataGrid& G) {
         G.data().HideRows(1, 2);
         G.data().SwapRows(1, 4);
         G.data().UnHideRows(1, 2);
       }},
      {"rows exchanged in one column",
       [](DataGrid& G) {
         G.g().SortSettings()->SetSingleColumn(true);
         G.g().SortSettings()->SetColumn(2);
         G.data().SwapRows(1, 4);
       }},
      {"sorted in one column",
       [](DataGrid& G) {
         G.g().SortSettings()->SetSingleColumn(true);
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(2);
       }},
      {"sorted with rows hidden",
       [](DataGrid& G) {
         G.data().HideRows(3, 4);
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
         G.data().UnHideRows(3, 4);
       }},
      {"grouped and ungrouped",
       [](DataGrid& G) {
         G.data().Group(3);
         G.data().UnGroup();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    DataGrid grid(9, 5);
    grid.g().SetFixedRows(1);
    TagEveryCell(grid.g());
    s.act(grid);
    EXPECT_EQ(Misplaced(grid.g()), std::vector<std::string>{});
  }
}

namespace {

// Where each control is listed, as the text of its cell ("-" when not listed), and whether it lies
// shown on that cell.
std::vector<std::string> ControlCells(DataGrid& G, const std::vector<TEdit*>& Edits) {
  TQvStringGrid& g = G.g();
  std::vector<std::string> v;
  for (TEdit* edit : Edits) {
    std::string at = "-";
    for (int i = 0; i < g.CellControls()->Count(); ++i) {
      const TControlItem* item = g.CellControls()->GetItem(i);
      if (item->Control != edit) continue;
      at = g.GetPlainCell(item->Column, item->RowIndex);
      const TRect cell = g.CellRect(g.RealToDisplCol(item->Column), item->RowIndex);
      if (!edit->Visible() || edit->Left() != cell.Left || edit->Top() != cell.Top) at += " not on its cell";
    }
    v.push_back(at);
  }
  return v;
}

}  // namespace

// Controls in cells of rows that are hidden (HideRows, a filter level, a contracted node) while
// columns move, come and go, or rows move, are on their cells once the rows are back.
TEST(GridOwnerCells, CellControlsOfHiddenRowsComeBackOnTheirCells) {
  const Step steps[] = {
      {"a column moved while rows are hidden",
       [](DataGrid& G) {
         G.data().HideRows(2, 3);
         G.g().MoveColumn(3, 1);
         G.data().UnHideRows(2, 3);
       }},
      {"a column inserted under a filter",
       [](DataGrid& G) {
         FilterOut(G, "!r5");
         G.data().InsertCols(0, 1);
         G.data().SetFilterActive(false);
       }},
      {"a column removed under a filter",
       [](DataGrid& G) {
         FilterOut(G, "!r5");
         G.data().RemoveCols(0, 1);
         G.data().SetFilterActive(false);
       }},
      {"a column moved under a contracted node",
       [](DataGrid& G) {
         G.data().AddNode(4, 3);
         G.data().ContractNode(4);
         G.g().MoveColumn(3, 0);
         G.data().ExpandNode(4);
       }},
      {"a column moved past a hidden column while rows are hidden",
       [](DataGrid& G) {
         G.g().HideColumn(2);
         G.data().HideRows(5, 5);
         G.g().MoveColumn(2, 0);
         G.data().UnHideRows(5, 5);
         G.g().UnHideColumn(2);
       }},
      {"rows moved with a row hidden above",
       [](DataGrid& G) {
         G.data().HideRows(1, 1);
         G.g().MoveRow(4, 1);
         G.g().MoveRow(2, 6);
         G.data().UnHideRows(1, 1);
       }},
      {"rows exchanged with a row hidden above",
       [](DataGrid& G) {
         G.data().HideRows(1, 1);
         G.data().SwapRows(1, 4);
         G.data().UnHideRows(1, 1);
       }},
      {"sorted while rows are hidden",
       [](DataGrid& G) {
         G.data().HideRows(2, 2);
         G.g().SortSettings()->SetDirection(sdDescending);
         G.data().SortByColumn(1);
         G.data().UnHideRows(2, 2);
       }},
      {"grouped and ungrouped",
       [](DataGrid& G) {
         G.data().Group(4);
         G.data().UnGroup();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    DataGrid grid(10, 5);
    grid.g().SetFixedRows(1);
    grid.form->Show();
    std::vector<TEdit*> edits = grid.PlaceEdits(3, {2, 5});
    const std::vector<TEdit*> more = grid.PlaceEdits(1, {7});
    edits.push_back(more.front());
    grid.g().CreateCellProperties(3, 2)->Control = edits[0];
    grid.g().CreateCellProperties(3, 5)->Control = edits[1];
    grid.g().CreateCellProperties(1, 7)->Control = edits[2];
    grid.g().UpdateCellControls(false);
    ASSERT_EQ(ControlCells(grid, edits), (std::vector<std::string>{"3,2", "3,5", "r7"}));
    s.act(grid);
    EXPECT_EQ(ControlCells(grid, edits), (std::vector<std::string>{"3,2", "3,5", "r7"}));
    EXPECT_EQ(Misplaced(grid.g()), std::vector<std::string>{});
  }
}
