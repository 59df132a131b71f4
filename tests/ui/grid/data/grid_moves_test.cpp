// Column and row moves carry the grid's own state: the sort column and the index sort, the
// current column, hidden rows' texts, and never a row onto the floating footer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_grid.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"

TEST(GridMoves, SortColumnAndCurrentColumnFollowAColumnMove) {
  struct Case {
    int sortColumn, expected;
  } cases[] = {{5, 4}, {2, 5}, {1, 1}, {6, 6}, {3, 2}};
  for (const Case& c : cases) {
    DataGrid grid(4, 8);
    grid.g().SortSettings()->SetColumn(c.sortColumn);
    grid.g().SetCurrentCol(5);
    grid.g().MoveColumn(2, 5);
    EXPECT_EQ(grid.g().SortSettings()->Column(), c.expected) << c.sortColumn;
    EXPECT_EQ(grid.g().Col(), 4);
    EXPECT_EQ(grid.g().GetPlainCell(5, 0), "2,0");
  }
}

TEST(GridMoves, TheIndexSortKeepsColumnOrder) {
  DataGrid grid(4, 6);
  grid.g().SortSettings()->SetIndexShow(true);
  TSortIndexList& idx = *grid.g().SortIndexes();
  idx.AddIndex(4, true);
  idx.AddIndex(1, false);
  grid.g().MoveColumn(4, 0);
  ASSERT_EQ(idx.Count(), 2);
  EXPECT_EQ(idx.GetIndex(0), 0);
  EXPECT_TRUE(idx.IsAscending(0));
  EXPECT_EQ(idx.GetIndex(1), 2);
  EXPECT_FALSE(idx.IsAscending(1));
}

TEST(GridMoves, HiddenRowsKeepTheirTextsUnderTheMovedColumns) {
  DataGrid grid(6, 4);
  grid.data().HideRows(3, 3);
  grid.g().MoveColumn(0, 3);
  grid.data().UnHideAllRows();
  EXPECT_EQ(grid.g().GetPlainCell(3, 3), "0,3");
  EXPECT_EQ(grid.g().GetPlainCell(0, 3), "r3");
}

TEST(GridMoves, NoRowMovesOntoTheFloatingFooter) {
  DataGrid grid(6, 3);
  grid.g().FloatingFooter()->SetVisible(true);
  grid.g().MoveRow(2, 5);
  EXPECT_EQ(grid.g().GetPlainCell(1, 5), "r5");
  EXPECT_EQ(grid.g().GetPlainCell(1, 2), "r2");
  grid.g().MoveRow(2, 4);
  EXPECT_EQ(grid.g().GetPlainCell(1, 4), "r2");
}

TEST(GridMoves, SynchronisedGridsRepeatAMoveOnce) {
  DataGrid a(3, 4), b(3, 4);
  a.g().SyncGrid()->SetGrid(&b.g());
  a.g().SyncGrid()->SetMoveColumn(true);
  b.g().SyncGrid()->SetGrid(&a.g());
  b.g().SyncGrid()->SetMoveColumn(true);
  a.g().MoveColumn(0, 2);
  EXPECT_EQ(a.g().GetPlainCell(2, 0), "0,0");
  EXPECT_EQ(b.g().GetPlainCell(2, 0), "0,0");
  EXPECT_EQ(b.g().GetPlainCell(0, 0), "r0");
}

// The column order list counts real columns: with a hidden column left of the move, the entry of
// the moved real column travels, not the one at its display index.
TEST(GridMoves, TheColumnOrderFollowsTheRealColumnsPastAHiddenOne) {
  DataGrid grid(4, 6);
  ResetGridColumnOrder(grid.g());
  grid.g().HideColumn(1);
  grid.g().MoveColumn(1, 3);  // real column 2 to real column 4
  std::vector<int> order;
  for (int i = 0; i < grid.g().ColumnOrder()->Count(); ++i) order.push_back(grid.g().ColumnOrder()->Items(i));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2, 5}));
}
