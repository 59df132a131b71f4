// Selecting blocks and asking for selected cells in every selection mode, the disjunct cell
// list, the column order coming back, wide cell texts, and the data-entry interface that counts
// without the fixed cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_select.h"

TEST(GridSelection, ABlockInDisjunctCellSelectionIsExactlyItsCells) {
  DataGrid grid(8, 6);
  TMouseActions& ma = *grid.g().MouseActions();
  ma.SetDisjunctCellSelect(true);
  grid.g().SetCellSelected(5, 7, true);
  grid.data().SelectCellRange(2, 3, 3, 5);
  EXPECT_EQ(grid.g().SelectedCells()->Count(), 6);
  for (int c = 1; c < 6; ++c)
    for (int r = 1; r < 8; ++r)
      EXPECT_EQ(grid.data().IsCellSelected(c, r), c >= 2 && c <= 3 && r >= 3 && r <= 5) << c << "," << r;
  // Selecting a selected cell again changes nothing; deselecting takes it out.
  grid.g().SetCellSelected(2, 3, true);
  EXPECT_EQ(grid.g().SelectedCells()->Count(), 6);
  grid.g().SetCellSelected(2, 3, false);
  EXPECT_FALSE(grid.data().IsCellSelected(2, 3));
  grid.g().ClearCellSelection();
  EXPECT_EQ(grid.g().SelectedCells()->Count(), 0);
  EXPECT_EQ(grid.g().Selection(), (TGridRect{1, 1, 1, 1}));
}

// The list keeps full rows: a cell in row 70000 is not the cell 65536 rows above it.
TEST(GridSelection, ADisjunctCellBeyondSixteenBitRowsStaysItself) {
  DataGrid grid(70010, 4);
  grid.g().MouseActions()->SetDisjunctCellSelect(true);
  grid.g().SetCellSelected(2, 70000, true);
  EXPECT_TRUE(grid.data().IsCellSelected(2, 70000));
  EXPECT_FALSE(grid.data().IsCellSelected(2, 70000 - 65536));
  EXPECT_EQ(grid.g().SelectedCells()->Items(0), Point(2, 70000));
}

TEST(GridSelection, EachModeAnswersFromItsOwnSelectionAndFixedCellsNever) {
  enum Mode { rect, rows, persistentRows, cols };
  for (const Mode mode : {rect, rows, persistentRows, cols}) {
    DataGrid grid(10, 5);
    TMouseActions& ma = *grid.g().MouseActions();
    grid.data().HideRows(2, 2);  // display row 2 is real row 3 from now on
    grid.g().SetSelectionRect(TGridRect{1, 4, 2, 5});
    switch (mode) {
      case rect: break;
      case rows:
        ma.SetDisjunctRowSelect(true);
        grid.g().SetRowSelected(2, true);
        break;
      case persistentRows:
        ma.SetDisjunctRowSelect(true);
        ma.SetRowSelectPersistent(true);
        grid.g().SetRowSelected(3, true);  // the real row
        break;
      case cols:
        ma.SetDisjunctColSelect(true);
        grid.g().SetColSelected(3, true);
        break;
    }
    const auto selected = [&](int ACol, int ARow) { return grid.data().IsCellSelected(ACol, ARow); };
    SCOPED_TRACE(mode);
    EXPECT_FALSE(selected(0, 2));
    EXPECT_FALSE(selected(3, 0));
    switch (mode) {
      case rect:
        EXPECT_TRUE(selected(2, 5));
        EXPECT_FALSE(selected(3, 5));
        break;
      case rows:
      case persistentRows:
        EXPECT_TRUE(selected(1, 2));
        EXPECT_TRUE(selected(4, 2));
        EXPECT_FALSE(selected(1, 3));
        EXPECT_FALSE(selected(1, 4));
        break;
      case cols:
        EXPECT_TRUE(selected(3, 1));
        EXPECT_FALSE(selected(2, 1));
        EXPECT_FALSE(selected(1, 4));
        break;
    }
  }
}

TEST(GridSelection, ASingleCellBecomesCurrentOrWithTheCurrentCellInTheLastRowTheSelection) {
  DataGrid grid(6, 5);
  grid.data().SelectCellRange(3, 2, 3, 2);
  EXPECT_EQ(grid.g().Col(), 3);
  EXPECT_EQ(grid.g().Row(), 2);
  grid.data().SelectCellRange(1, 1, 2, 4);
  EXPECT_EQ(grid.g().Selection(), (TGridRect{1, 1, 2, 4}));
  grid.g().SetCurrentRow(5);
  grid.data().SelectCellRange(2, 3, 2, 3);
  EXPECT_EQ(grid.g().Selection(), (TGridRect{2, 3, 2, 3}));
}

TEST(GridSelection, MovedAndHiddenColumnsComeBackInTheirFirstOrder) {
  DataGrid grid(4, 4);
  grid.g().SetFixedCols(0);
  grid.g().MoveColumn(2, 0);  // 2, 0, 1, 3
  grid.g().HideColumn(3);
  ASSERT_EQ(grid.g().GetPlainCell(0, 1), "2,1");
  grid.g().RestoreColumnOrder();
  EXPECT_EQ(grid.g().GetHiddenColCount(), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.g().GetPlainCell(c, 2), c == 1 ? "r2" : std::to_string(c) + ",2") << c;
}

TEST(GridSelection, AWideTextComesBackUnchanged) {
  DataGrid grid(3, 3);
  const std::u16string text = u"Zo\u00eb \u20ac \u4e2d\u6587 \U0001F600";
  grid.data().SetGridCellWideText(1, 1, text);
  EXPECT_EQ(grid.data().GetGridCellWideText(1, 1), text);
  EXPECT_TRUE(grid.data().IsWideTextCell(1, 1));
  grid.g().SetCells(2, 1, "\xe4h");  // a narrow text widens as it is
  EXPECT_EQ(grid.data().GetGridCellWideText(2, 1), u"\u00e4h");
  EXPECT_FALSE(grid.data().IsWideTextCell(2, 1));
}

// A caller that knows only the interface works in data coordinates: no fixed rows, columns or
// footers.
TEST(GridDataEntry, TheInterfaceCountsAndWritesWithoutTheFixedCells) {
  DataGrid grid(10, 4);
  grid.g().SetFixedFooters(1);
  ITQvStringGridSelect& select = grid.g();
  EXPECT_EQ(select.GetDataRowCount(), 8);
  select.BeginUpdate();
  select.SetDataColCount(5);
  select.SetDataRowCount(3);
  select.SetDataCell(0, 0, "first");
  select.SetDataColumnHeader(1, "head");
  select.EndUpdate();
  EXPECT_EQ(grid.g().ColCount(), 6);
  EXPECT_EQ(grid.g().RowCount(), 5);
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "first");
  EXPECT_EQ(grid.g().GetPlainCell(2, 0), "head");
  select.ClearAll();
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.g().GetPlainCell(c, r), "") << c << "," << r;
  EXPECT_EQ(TQvStringGrid::VersionNumber(), 0x08060E01);
  EXPECT_EQ(TQvStringGrid::VersionText(), "8.6.14.1 May, 2022");
}

// A component freed with the grid's owner (as a data link would be) asks the grid to clear
// itself: the grid is already going, so its cells are left for its own release.
namespace {
class ClearsTheGridWhenFreed : public TComponent {
public:
  ClearsTheGridWhenFreed(TComponent* Owner, TQvStringGrid& Grid, std::string& Seen)
      : TComponent(Owner), grid_(Grid), seen_(Seen) {}
  ~ClearsTheGridWhenFreed() override {
    grid_.ClearAll();
    seen_ = grid_.GetPlainCell(1, 1);
  }

private:
  TQvStringGrid& grid_;
  std::string& seen_;
};
}  // namespace

TEST(GridDataEntry, ClearAllWhileTheGridIsBeingDestroyedLeavesItsCells) {
  RegisterGridDataWithGrid();
  std::string seen = "not freed";
  {
    TComponent owner(nullptr);
    auto* grid = new TQvStringGrid(&owner);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetCells(1, 1, "kept");
    // Made after the grid, so freed before it.
    new ClearsTheGridWhenFreed(&owner, *grid, seen);
  }
  EXPECT_EQ(seen, "kept");
}
