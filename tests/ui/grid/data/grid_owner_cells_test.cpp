// The property objects know their cell (OwnerCol, a real column; OwnerRow, a displayed row): every
// step that moves cells, rows or columns, alone or while rows are hidden, leaves each object on
// the text it was given to and naming the cell it stands in, so a repaint it asks for paints that
// cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_grid.h"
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
