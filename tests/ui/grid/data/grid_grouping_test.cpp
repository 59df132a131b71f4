// Grouping: header nodes before each run of equal values, summary rows after the groups, the
// grouped column out of the grid and back again with its width and texts; sub-groups inside
// groups; nothing else runs while the rows are rearranged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data_grid.h"
#include "platform/graphics/graphics.h"
#include "platform/kernel/timer.h"
#include "tests/support/pump.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_parts.h"

namespace {

using Texts = std::vector<std::string>;

// One fixed row ("head"), tags r1.. in column 1 and the group values in column 2.
struct GroupGrid : DataGrid {
  explicit GroupGrid(const Texts& Values) : DataGrid(static_cast<int>(Values.size()) + 1, 4) {
    g().SetFixedRows(1);
    g().SetCells(2, 0, "Kind");
    for (std::size_t i = 0; i < Values.size(); ++i) g().SetCells(2, static_cast<int>(i) + 1, Values[i]);
    g().SetColWidths(2, 77);
  }
  // The value of a node row's graphic: -1 for a group, the column for a sub-group; -2 elsewhere.
  int NodeMark(int ARow) {
    if (!data().IsNodeRow(ARow)) return -2;
    const TCellProperties* p = g().GetExistingCellProperties(g().CellNode()->NodeColumn(), ARow);
    auto* graphic = p ? dynamic_cast<TCellGraphic*>(p->Graphic) : nullptr;
    return graphic ? static_cast<int>(graphic->CellValue()) : -2;
  }
  Texts Column(int Col) {
    Texts v;
    for (int r = 0; r < g().RowCount(); ++r) v.push_back(g().GetPlainCell(Col, r));
    return v;
  }
};

TEST(GridGrouping, ARunOfEqualValuesBecomesANodeAndUngroupingGivesTheColumnBack) {
  GroupGrid grid({"A", "A", "B"});
  const Texts before = grid.Column(3);
  grid.data().Group(2);
  EXPECT_TRUE(grid.data().IsGrouped());
  EXPECT_TRUE(grid.g().IsGrouped());
  EXPECT_EQ(grid.g().ColCount(), 3);
  EXPECT_EQ(grid.Column(1), (Texts{"r0", "A", "r1", "r2", "B", "r3"}));
  EXPECT_TRUE(grid.data().IsNodeRow(1));
  EXPECT_EQ(grid.data().GetNodeSpan(1), 3);
  EXPECT_TRUE(grid.data().IsNodeRow(4));
  EXPECT_EQ(grid.data().GetNodeSpan(4), 2);
  EXPECT_EQ(grid.g().Row(), 1);
  grid.data().ContractNode(1);
  EXPECT_EQ(grid.Column(1), (Texts{"r0", "A", "B", "r3"}));
  grid.data().UnGroup();
  EXPECT_FALSE(grid.data().IsGrouped());
  EXPECT_EQ(grid.g().ColCount(), 4);
  EXPECT_EQ(grid.Column(1), (Texts{"r0", "r1", "r2", "r3"}));
  EXPECT_EQ(grid.Column(2), (Texts{"Kind", "A", "A", "B"}));
  EXPECT_EQ(grid.Column(3), before);
  EXPECT_EQ(grid.g().ColWidths(2), 77);
  EXPECT_FALSE(grid.data().HasNodes());
}

TEST(GridGrouping, SummaryRowsFollowEachGroupOutsideItsNode) {
  GroupGrid grid({"A", "A", "B"});
  grid.g().Grouping()->SetSummary(true);
  grid.data().Group(2);
  EXPECT_EQ(grid.Column(1), (Texts{"r0", "A", "r1", "r2", "", "B", "r3", ""}));
  EXPECT_EQ(grid.data().GetNodeSpan(1), 3);
  EXPECT_TRUE(grid.data().IsSummaryRow(4));
  EXPECT_EQ(grid.data().GetNodeSpan(5), 2);
  EXPECT_TRUE(grid.data().IsSummaryRow(7));
  grid.data().UnGroup();
  EXPECT_EQ(grid.Column(1), (Texts{"r0", "r1", "r2", "r3"}));
  EXPECT_EQ(grid.Column(2), (Texts{"Kind", "A", "A", "B"}));
}

TEST(GridGrouping, GroupingByColumnOneOrColumnZeroUngroupsToo) {
  // By column 1: the values go into column 2, which becomes column 1 once column 1 is out.
  GroupGrid byOne({"A", "A", "B"});
  for (int r = 1; r < 4; ++r) byOne.g().SetCells(1, r, r < 3 ? "x" : "y");
  byOne.data().Group(1);
  EXPECT_EQ(byOne.Column(1), (Texts{"Kind", "x", "A", "A", "y", "B"}));
  byOne.data().UnGroup();
  EXPECT_EQ(byOne.Column(1), (Texts{"r0", "x", "x", "y"}));
  // Column 0 of a grid without fixed columns ungroups as well: the column comes back with its
  // header text and width.
  GroupGrid byZero({"A", "A", "B"});
  byZero.g().SetFixedCols(0);
  byZero.g().SetColWidths(0, 33);
  for (int r = 1; r < 4; ++r) byZero.g().SetCells(0, r, r < 2 ? "p" : "q");
  byZero.data().Group(0);
  EXPECT_EQ(byZero.data().GetGroupColumn(), 0);
  EXPECT_EQ(byZero.g().ColCount(), 3);
  byZero.data().UnGroup();
  EXPECT_FALSE(byZero.data().IsGrouped());
  EXPECT_EQ(byZero.g().ColCount(), 4);
  EXPECT_EQ(byZero.g().GetPlainCell(0, 0), "0,0");
  EXPECT_EQ(byZero.g().ColWidths(0), 33);
}

TEST(GridGrouping, ATimerThatSortsGetsNoTurnWhileRowsAreGrouped) {
  Texts values;
  for (int i = 0; i < 300; ++i) values.push_back(i % 3 == 0 ? "A" : (i % 3 == 1 ? "B" : "C"));
  GroupGrid grid(values);
  TTimer timer(nullptr);
  int ticks = 0;
  bool duringGrouping = false;
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    duringGrouping = duringGrouping || grid.data().GroupingBusy();
    if (grid.data().GroupingBusy()) grid.data().SortByColumn(1);
  };
  timer.SetInterval(1);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
  grid.data().Group(2);
  timer.SetEnabled(false);
  EXPECT_FALSE(duringGrouping);
  EXPECT_EQ(grid.g().RowCount(), 1 + 300 + 3);
  EXPECT_EQ(grid.data().GetNodeSpan(1), 101);
  EXPECT_EQ(grid.data().GetNodeSpan(102), 101);
  EXPECT_EQ(grid.data().GetNodeSpan(203), 101);
}

TEST(GridGrouping, SubGroupsSplitTheGroupsWithoutChangingTheirShownCounts) {
  GroupGrid grid({"A", "A", "A", "B"});
  const char* sub[] = {"", "s", "s", "t", "u"};
  for (int r = 1; r < 5; ++r) grid.g().SetCells(3, r, sub[r]);
  grid.data().Group(2);
  // Grouped: head, A, r1, r2, r3, B, r4; the sub values are in column 2 now.
  const int shownA = grid.data().GetNodeSpan(1) - grid.data().GetNodeAddedRowCount(1, 0) - 1;
  grid.data().SubGroupByColumn(2);
  EXPECT_EQ(grid.data().GetNodeSpan(1) - grid.data().GetNodeAddedRowCount(1, 0) - 1, shownA);
  EXPECT_GT(grid.g().RowCount(), 7);
  EXPECT_TRUE(grid.data().IsNodeRow(2));
}

// Sub-grouping by the column that holds the group headers' texts (column 1 once column 2 is out):
// the group headers and summary rows keep their texts, and no summary row is added.
TEST(GridGrouping, SubGroupingLeavesTheGroupHeadersAndSummaryRowsAsTheyAre) {
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "with summary rows" : "without summary rows");
    GroupGrid grid({"A", "A", "B", "B"});
    grid.g().Grouping()->SetSummary(summary);
    grid.data().Group(2);
    int summaries = 0;
    for (int r = 0; r < grid.g().RowCount(); ++r) {
      if (grid.data().IsSummaryRow(r)) {
        ++summaries;
        grid.g().SetCells(1, r, "sum");
      }
    }
    grid.data().SubGroupByColumn(1);
    Texts heads, sums;
    for (int r = 0; r < grid.g().RowCount(); ++r) {
      if (grid.NodeMark(r) == -1)
        heads.push_back(grid.g().GetPlainCell(1, r));
      if (grid.data().IsSummaryRow(r)) sums.push_back(grid.g().GetPlainCell(1, r));
    }
    EXPECT_EQ(heads, (Texts{"A", "B"}));
    EXPECT_EQ(sums, Texts(summaries, "sum"));
    // Each data row is a sub-group of its own: its tag stands in column 2 of its sub-header.
    EXPECT_EQ(grid.g().RowCount(), 1 + 2 + 4 + 4 + summaries);
  }
}

// With merged headers a sub-header's cells from its text column to the last are one cell, coloured.
TEST(GridGrouping, MergedSubHeadersSpanFromTheirTextColumn) {
  GroupGrid grid({"A", "B"});
  grid.g().SetColCount(6);
  grid.g().Grouping()->SetMergeHeader(true);
  grid.g().Grouping()->SetHeaderColor(clRed);
  grid.data().Group(2);
  ASSERT_EQ(grid.g().ColCount(), 5);
  const Texts grouped = grid.Column(1);
  const int groupMerges = grid.g().MergeCount();
  grid.data().SubGroupByColumn(1);
  int subHeads = 0;
  for (int r = 0; r < grid.g().RowCount(); ++r) {
    if (grid.NodeMark(r) != 1) continue;
    ++subHeads;
    EXPECT_TRUE(grid.g().IsBaseCell(2, r)) << r;
    EXPECT_EQ(grid.g().GetCellSpan(2, r).X, 2) << r;
    EXPECT_EQ(grid.g().GetCellColor(2, r), static_cast<TColor>(ColorToRGB(clRed))) << r;
  }
  EXPECT_EQ(subHeads, 2);
  // Taking the level off again splits the sub-headers and gives the rows their values back.
  grid.data().RemoveGroupLevel(1);
  EXPECT_EQ(grid.Column(1), grouped);
  EXPECT_EQ(grid.g().MergeCount(), groupMerges);
  EXPECT_EQ(grid.data().GetNodeSpan(1), 2);
}

// Calls that name no grouped level or no column of the grid leave the grid as it is.
TEST(GridGrouping, LevelsAndColumnsThatDoNotExistChangeNothing) {
  GroupGrid grid({"A", "A", "B"});
  grid.data().Group(grid.g().ColCount());
  EXPECT_FALSE(grid.data().IsGrouped());
  grid.data().Group(2);
  const Texts kept = grid.Column(2);
  grid.data().RemoveGroupLevel(2);
  EXPECT_EQ(grid.Column(2), kept);
  EXPECT_EQ(grid.g().RowCount(), 6);
}

// Merged header and summary rows are split again when the grouping is undone, whichever column
// it took out.
TEST(GridGrouping, UngroupingSplitsMergedHeaderAndSummaryRows) {
  for (const int col : {1, 2}) {
    SCOPED_TRACE(col);
    GroupGrid grid({"A", "A", "B"});
    grid.g().SetColCount(5);
    grid.g().Grouping()->SetSummary(true);
    grid.g().Grouping()->SetMergeHeader(true);
    grid.g().Grouping()->SetMergeSummary(true);
    const Texts before = grid.Column(col);
    grid.data().Group(col);
    EXPECT_GT(grid.g().MergeCount(), 0);
    grid.data().UnGroup();
    EXPECT_EQ(grid.g().MergeCount(), 0);
    EXPECT_EQ(grid.g().RowCount(), 4);
    EXPECT_EQ(grid.Column(col), before);
  }
}

// Grouping by any column a user can pick keeps the group headers as nodes showing their values
// that contract, and ungrouping gives every row, width and the node column back: also by the
// column that holds the nodes and summary marks, when it is the last one too (the nodes stand in
// the column before it meanwhile), by a column left of the node column (the nodes go left with
// theirs), and in a grid of two columns grouped by the last one.
TEST(GridGrouping, EveryGroupableColumnKeepsItsNodesAndUngroupsWhole) {
  struct Case {
    const char* name;
    int cols, fixedCols, groupCol;
    bool summary;
    int nodeCol;
  };
  const Case cases[] = {{"the last of two columns, one fixed", 2, 1, 1, false, 0},
                        {"the last of two columns, none fixed", 2, 0, 1, false, 0},
                        {"column 0 without fixed columns", 4, 0, 0, false, 0},
                        {"column 0 without fixed columns, with summary rows", 4, 0, 0, true, 0},
                        {"column 0 of two", 2, 0, 0, false, 0},
                        {"a middle column", 4, 1, 2, false, 0},
                        {"the node column in the middle", 4, 1, 2, false, 2},
                        {"a column left of the node column", 4, 1, 1, false, 3},
                        {"column 0 left of the node column, with summary rows", 4, 0, 0, true, 2},
                        {"the node column, the last of four", 4, 1, 3, false, 3},
                        {"the node column, the last of four, with summary rows", 4, 1, 3, true, 3},
                        {"the node column, the last of two, none fixed", 2, 0, 1, false, 1}};
  using Row = std::vector<std::string>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(4, c.cols);
    grid.g().SetFixedRows(1);
    grid.g().SetFixedCols(c.fixedCols);
    grid.g().Grouping()->SetSummary(c.summary);
    grid.g().CellNode()->SetNodeColumn(c.nodeCol);
    for (int k = 0; k < c.cols; ++k) grid.g().SetColWidths(k, 40 + 9 * k);
    const char* values[] = {"Kind", "A", "B", "A"};
    for (int r = 0; r < 4; ++r) grid.g().SetCells(c.groupCol, r, values[r]);
    auto rows = [&] {
      std::vector<Row> v;
      for (int r = 1; r < grid.g().RowCount(); ++r) {
        Row row;
        for (int k = 0; k < grid.g().ColCount(); ++k) row.push_back(grid.g().GetPlainCell(k, r));
        v.push_back(row);
      }
      std::sort(v.begin(), v.end());
      return v;
    };
    const std::vector<Row> before = rows();
    grid.data().Group(c.groupCol);
    ASSERT_TRUE(grid.data().IsGrouped());
    EXPECT_EQ(grid.g().ColCount(), c.cols - 1);
    Texts heads;
    std::vector<int> spans;
    for (int r = 0; r < grid.g().RowCount(); ++r) {
      if (!grid.data().IsNodeRow(r)) continue;
      const Row cells = [&] {
        Row v;
        for (int k = 0; k < grid.g().ColCount(); ++k) v.push_back(grid.g().GetPlainCell(k, r));
        return v;
      }();
      const auto text = std::find_if(cells.begin(), cells.end(), [](const std::string& t) { return !t.empty(); });
      heads.push_back(text != cells.end() ? *text : "");
      spans.push_back(grid.data().GetNodeSpan(r));
    }
    EXPECT_EQ(heads, (Texts{"A", "B"}));
    EXPECT_EQ(spans, (std::vector<int>{3, 2}));
    EXPECT_LT(grid.g().Col(), grid.g().ColCount());
    EXPECT_LT(grid.g().CellNode()->NodeColumn(), grid.g().ColCount());
    const int shown = grid.g().RowCount();
    grid.data().ContractNode(grid.g().FixedRows());
    EXPECT_EQ(grid.g().RowCount(), shown - 2);
    grid.data().UnGroup();
    EXPECT_FALSE(grid.data().IsGrouped());
    EXPECT_FALSE(grid.data().HasNodes());
    EXPECT_EQ(grid.g().ColCount(), c.cols);
    EXPECT_EQ(grid.g().FixedCols(), c.fixedCols);
    EXPECT_EQ(grid.g().CellNode()->NodeColumn(), c.nodeCol);
    EXPECT_EQ(grid.g().GetPlainCell(c.groupCol, 0), "Kind");
    EXPECT_EQ(rows(), before);
    for (int k = 0; k < c.cols; ++k) EXPECT_EQ(grid.g().ColWidths(k), 40 + 9 * k) << k;
    // A node made now stands in the node column as before.
    grid.data().AddNode(1, 2);
    EXPECT_TRUE(grid.data().IsNodeRow(1));
  }
}

// Without fixed columns a move that puts another column at column 0 hands the summary marks to
// it. Where that column's cell in a summary row holds an object of another kind, which can take no
// mark, the two cells exchange their objects: the row stays a summary row (so ungrouping removes
// it) and keeps the object, in the cell the mark left, whether the row is shown or hidden.
TEST(GridGrouping, ASummaryMarkPassesAnObjectOfAnotherKindInTheColumnTakingColumn0) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden summary row" : "shown summary row");
    DataGrid grid(4, 4);
    grid.g().SetFixedRows(1);
    grid.g().SetFixedCols(0);
    grid.g().Grouping()->SetSummary(true);
    const char* values[] = {"Kind", "A", "B", "A"};
    for (int r = 0; r < 4; ++r) grid.g().SetCells(0, r, values[r]);
    grid.data().Group(0);
    int summary = -1;
    for (int r = 1; r < grid.g().RowCount(); ++r)
      if (grid.data().IsSummaryRow(r)) summary = r;
    ASSERT_GT(summary, 0);
    TObject other;
    grid.g().SetObjects(1, summary, &other);
    if (hidden) grid.data().HideRows(summary, summary);
    grid.g().MoveColumn(1, 0);
    if (hidden) grid.data().UnHideRows(summary, summary);
    EXPECT_TRUE(grid.data().IsSummaryRow(summary));
    EXPECT_EQ(grid.g().Objects(1, summary), &other);
    grid.g().SetObjects(1, summary, nullptr);
    grid.data().UnGroup();
    EXPECT_EQ(grid.g().RowCount(), 4);
  }
}

// With columns hidden the grouped column is a real one: its width is its own when it leaves and
// when it comes back, whether a column left of it was hidden before the grouping or while the rows
// were grouped, and every other column keeps its width and hidden state.
TEST(GridGrouping, HiddenColumnsLeaveEachColumnItsOwnWidthThroughGrouping) {
  struct Case {
    const char* name;
    int hide, groupCol;
    bool hideFirst;
  };
  const Case cases[] = {{"a column left of it hidden before", 1, 3, true},
                        {"a column left of it hidden while grouped", 1, 3, false},
                        {"the last column, one left of it hidden before", 2, 4, true},
                        {"a column right of it hidden while grouped", 4, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(5, 5);
    grid.g().SetFixedRows(1);
    const char* values[] = {"Kind", "A", "B", "A", "B"};
    for (int r = 0; r < 5; ++r) grid.g().SetCells(c.groupCol, r, values[r]);
    for (int k = 0; k < 5; ++k) grid.g().SetColWidths(k, 30 + 10 * k);
    if (c.hideFirst) grid.g().HideColumn(c.hide);
    grid.data().Group(c.groupCol);
    ASSERT_TRUE(grid.data().IsGrouped());
    EXPECT_EQ(grid.g().GetAllColCount(), 4);
    if (!c.hideFirst) grid.g().HideColumn(c.hide > c.groupCol ? c.hide - 1 : c.hide);
    grid.data().UnGroup();
    ASSERT_EQ(grid.g().GetAllColCount(), 5);
    EXPECT_EQ(grid.g().FixedCols(), 1);
    EXPECT_EQ(grid.g().GetPlainCell(c.groupCol, 0), "Kind");
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(grid.g().IsHiddenColumn(k), k == c.hide);
      if (k != c.hide) {
        EXPECT_EQ(grid.g().ColWidths(grid.g().RealToDisplCol(k)), 30 + 10 * k);
      }
    }
    grid.g().UnHideColumn(c.hide);
    EXPECT_EQ(grid.g().ColWidths(c.hide), 30 + 10 * c.hide);
  }
}

// A sub-group level taken off again leaves the grouped rows as they were, in order; with the
// groups made by column 0 the group headers stay nodes, so their texts are kept.
TEST(GridGrouping, RemovingASubGroupLevelGivesTheGroupedRowsBack) {
  for (const int groupCol : {0, 2}) {
    SCOPED_TRACE(groupCol);
    DataGrid grid(6, 5);
    grid.g().SetFixedRows(1);
    grid.g().SetFixedCols(0);
    const char* groups[] = {"", "A", "B", "A", "B", "A"};
    const char* subs[] = {"", "s", "t", "s", "t", "u"};
    const int subSource = groupCol == 0 ? 1 : 0;
    for (int r = 1; r < 6; ++r) {
      grid.g().SetCells(groupCol, r, groups[r]);
      grid.g().SetCells(subSource, r, subs[r]);
    }
    grid.data().Group(groupCol);
    auto rows = [&] {
      std::vector<std::string> v;
      for (int r = 0; r < grid.g().RowCount(); ++r) {
        std::string row = grid.data().IsNodeRow(r) ? "node" : "row";
        for (int k = 0; k < grid.g().ColCount(); ++k) row += "|" + grid.g().GetPlainCell(k, r);
        v.push_back(row);
      }
      return v;
    };
    const std::vector<std::string> grouped = rows();
    // The sub-values stand in column 0 once the grouped column is out, beside the group headers'
    // texts when column 0 was grouped.
    const int subCol = 0;
    grid.data().SubGroupByColumn(subCol);
    EXPECT_GT(grid.g().RowCount(), static_cast<int>(grouped.size()));
    grid.data().RemoveGroupLevel(subCol);
    EXPECT_EQ(rows(), grouped);
  }
}

// A column moved to the front of a grouped grid takes the group headers' texts over, whether a
// header row is shown or hidden at the time, and a text it held in a header row goes to the cell
// the header text left: once every row is back, each row reads as in a grid where nothing was
// hidden, and nothing is lost.
TEST(GridGrouping, AColumnMovedToTheFrontTakesOverTheTextsOfHiddenHeadersToo) {
  struct Case {
    const char* name;
    std::function<void(GroupGrid&)> hide, show;
  };
  // Grouped by column 2: head, A, r1, r2, r3, B, r4, with a node of its own at r1 over r1, r2.
  auto filterHeaderA = [](GroupGrid& G) {
    G.g().FilterNormalCellsOnly = false;
    TFilterData* f = G.g().Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("!A");
    G.data().SetFilterActive(true);
  };
  const Case cases[] = {
      {"filter level", filterHeaderA, [](GroupGrid& G) { G.data().SetFilterActive(false); }},
      {"hidden rows", [](GroupGrid& G) { G.data().HideRows(1, 2); },
       [](GroupGrid& G) { G.data().UnHideRows(1, 2); }},
      {"node in a contracted group", [](GroupGrid& G) { G.data().ContractNode(1); },
       [](GroupGrid& G) { G.data().ExpandNode(1); }},
  };
  auto grouped = [] {
    auto grid = std::make_unique<GroupGrid>(Texts{"A", "A", "A", "B"});
    grid->data().Group(2);
    grid->data().AddNode(2, 2);
    grid->g().SetCells(grid->g().ColCount() - 1, 1, "note");
    return grid;
  };
  auto rows = [](GroupGrid& G) {
    Texts v;
    for (int r = 0; r < G.g().RowCount(); ++r) {
      std::string row = G.data().IsNodeRow(r) ? "node" : "row";
      for (int c = 0; c < G.g().ColCount(); ++c) row += "|" + G.g().GetPlainCell(c, r);
      v.push_back(row);
    }
    return v;
  };
  const auto reference = grouped();
  const int last = reference->g().ColCount() - 1;
  reference->g().MoveColumn(last, 1);
  EXPECT_EQ(rows(*reference)[1], "node||A|note");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto grid = grouped();
    const int shown = grid->g().RowCount();
    c.hide(*grid);
    ASSERT_LT(grid->g().RowCount(), shown);
    grid->g().MoveColumn(last, 1);
    c.show(*grid);
    ASSERT_EQ(grid->g().RowCount(), shown);
    EXPECT_EQ(rows(*grid), rows(*reference));
  }
}

// Every shown row's texts, the header row first and the data rows sorted: grids whose data rows
// stand in another order compare equal.
std::vector<std::vector<std::string>> HeaderAndSortedRows(DataGrid& G) {
  std::vector<std::vector<std::string>> v;
  for (int r = 0; r < G.g().RowCount(); ++r) {
    std::vector<std::string> row;
    for (int k = 0; k < G.g().ColCount(); ++k) row.push_back(G.g().GetPlainCell(k, r));
    v.push_back(row);
  }
  std::sort(v.begin() + 1, v.end());
  return v;
}

}  // namespace

// Columns moved while the rows are grouped, the node column among them or passing it: once
// ungrouped, the grid reads as if the same moves had been made on the ungrouped grid, and the
// node column is the column that held the nodes before, wherever it went. A sub-group level in
// between changes nothing of that. Column 0 is fixed, or the grouped one when none is; the moves
// stay right of the grouped column's place, so they number the same columns with or without it.
TEST(GridGrouping, ColumnsMovedWhileGroupedLeaveTheNodeColumnWithItsColumn) {
  struct Move {
    int from, to;  // displayed columns of the grouped grid
  };
  struct Case {
    const char* name;
    int groupCol, nodeCol;
    std::vector<Move> moves;
    int subGroup;  // a column of the grouped grid, or -1
    int fixedCols = 1;
  };
  const Case cases[] = {
      {"a column from left of the node column to right of it", 1, 3, {{1, 3}}, -1},
      {"the node column to the front", 1, 3, {{2, 1}}, -1},
      {"the node column to the end", 1, 3, {{2, 3}}, -1},
      {"the node column there and back", 1, 3, {{2, 3}, {3, 2}}, -1},
      {"the column holding the grouped node column's nodes to the end", 1, 1, {{1, 3}}, -1},
      {"a column in front of the one holding the grouped node column's nodes", 1, 1, {{3, 1}}, -1},
      {"the last column grouped, its nodes' column to the front", 4, 4, {{3, 1}}, -1},
      {"the last column grouped, a column in front of its nodes' column moved behind it", 4, 4, {{1, 3}}, -1},
      {"the last column grouped, then sub-grouped", 4, 4, {}, 3},
      {"the last column grouped, sub-grouped by the column before", 4, 4, {}, 2},
      {"the last column grouped, its nodes' column moved, then sub-grouped", 4, 4, {{3, 1}}, 2},
      // Without fixed columns column 0 can be grouped, and the column that takes its place is
      // the first scrollable one, which can move too.
      {"column 0 grouped, none fixed, the next column moved to the front", 0, 0, {{1, 0}}, -1, 0},
      {"column 0 grouped, none fixed, the front column moved behind the next", 0, 0, {{0, 1}}, -1, 0},
      {"column 0 grouped, none fixed, the front column moved to the end", 0, 3, {{0, 3}}, -1, 0},
      {"column 0 grouped, none fixed, the node column moved to the front", 0, 3, {{2, 0}}, -1, 0}};
  const int cols = 5;
  for (const bool summary : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(summary ? "with summary rows" : "without summary rows");
    auto make = [&] {
      auto grid = std::make_unique<DataGrid>(5, cols);
      grid->g().SetFixedRows(1);
      grid->g().Grouping()->SetSummary(summary);
      grid->g().SetFixedCols(c.fixedCols);
      grid->g().CellNode()->SetNodeColumn(c.nodeCol);
      for (int k = 0; k < cols; ++k) {
        grid->g().SetColWidths(k, 40 + 9 * k);
        grid->g().SetCells(k, 0, "h" + std::to_string(k));
      }
      const char* values[] = {"A", "B", "A", "B"};
      for (int r = 1; r < 5; ++r) grid->g().SetCells(c.groupCol, r, values[r - 1]);
      return grid;
    };
    const auto rows = &HeaderAndSortedRows;
    const auto reference = make();
    const auto grid = make();
    // The moves as the ungrouped grid numbers them: the grouped column is in front of them or, being
    // the last, behind them.
    const int nodeHeader = c.nodeCol;
    int expectedNodeCol = c.nodeCol;
    for (const Move& m : c.moves) {
      const int shift = m.from >= c.groupCol ? 1 : 0;
      const int from = m.from + shift, to = m.to + (m.to >= c.groupCol ? 1 : 0);
      reference->g().MoveColumn(from, to);
    }
    for (int k = 0; k < cols; ++k)
      if (reference->g().GetPlainCell(k, 0) == "h" + std::to_string(nodeHeader)) expectedNodeCol = k;
    grid->data().Group(c.groupCol);
    ASSERT_TRUE(grid->data().IsGrouped());
    auto summaryRows = [&] {
      std::vector<int> v;
      for (int r = 0; r < grid->g().RowCount(); ++r)
        if (grid->data().IsSummaryRow(r)) v.push_back(r);
      return v;
    };
    const std::vector<int> summaries = summaryRows();
    for (const Move& m : c.moves) grid->g().MoveColumn(m.from, m.to);
    // The summary rows stay summary rows while grouped.
    EXPECT_EQ(summaryRows(), summaries);
    if (c.subGroup >= 0) grid->data().SubGroupByColumn(c.subGroup);
    grid->data().UnGroup();
    EXPECT_FALSE(grid->data().IsGrouped());
    ASSERT_EQ(grid->g().ColCount(), cols);
    EXPECT_EQ(grid->g().CellNode()->NodeColumn(), expectedNodeCol);
    if (c.subGroup < 0) {
      EXPECT_EQ(rows(*grid), rows(*reference));
      for (int k = 0; k < cols; ++k) EXPECT_EQ(grid->g().ColWidths(k), reference->g().ColWidths(k)) << k;
    }
    // No node or summary mark is left behind in any column, and a node made now is one.
    for (int r = 0; r < grid->g().RowCount(); ++r)
      for (int k = 0; k < cols; ++k) {
        const TCellProperties* p = grid->g().GetExistingCellProperties(k, r);
        EXPECT_TRUE(!p || (p->NodeLevel == 0 && !dynamic_cast<const TCellGraphic*>(p->Graphic)))
            << "column " << k << " row " << r;
      }
    EXPECT_FALSE(grid->data().HasNodes());
    grid->data().AddNode(1, 2);
    EXPECT_TRUE(grid->data().IsNodeRow(1));
    const TCellProperties* p = grid->g().GetExistingCellProperties(expectedNodeCol, 1);
    EXPECT_TRUE(p && dynamic_cast<const TCellGraphic*>(p->Graphic));
  }
}

// Ungrouping gives every data row its group's value and takes every header row out, also rows a
// filter level or HideRows took out; a filter level's rows stay out until the level comes off.
TEST(GridGrouping, UngroupingReachesTheRowsTakenOutOfTheGrid) {
  struct Case {
    const char* what;
    TGridFilterType type;
    std::function<void(TGridDataFeatures&)> takeOut;  // on r0, A, r1, r2, B, r3, r4
    Texts shown;                                      // column 1 right after ungrouping
  } cases[] = {
      {"a data row on a filter level", ftHide, [](auto& d) { d.HideFilteredRows({2}); },
       {"r0", "r2", "r3", "r4"}},
      {"a header row on a filter level", ftHide, [](auto& d) { d.HideFilteredRows({4}); },
       {"r0", "r1", "r2", "r3", "r4"}},
      {"a header and a data row on two levels", ftHide,
       [](auto& d) {
         d.HideFilteredRows({1, 5});
         d.HideFilteredRows({3});
       },
       {"r0", "r1", "r2", "r4"}},
      {"a data row hidden under ftSuppress", ftSuppress, [](auto& d) { d.HideRows(5, 5); },
       {"r0", "r1", "r2", "r3", "r4"}},
      // The level hides no row: its condition reads the texts "3,n", in column 3 once the grouped
      // column is back.
      {"a narrow-down on", ftHide, [](auto& d) { d.NarrowDownFilter("3,", 0, 2); },
       {"r0", "r1", "r2", "r3", "r4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupGrid grid({"A", "A", "B", "B"});
    grid.g().FilterType = c.type;
    grid.data().Group(2);
    ASSERT_EQ(grid.Column(1), (Texts{"r0", "A", "r1", "r2", "B", "r3", "r4"}));
    c.takeOut(grid.data());
    const int levels = grid.data().FilterLevelCount();
    grid.data().UnGroup();
    EXPECT_EQ(grid.Column(1), c.shown);
    EXPECT_FALSE(grid.data().HasNodes());
    EXPECT_EQ(grid.data().FilterLevelCount(), levels);
    for (int k = 0; k < levels; ++k) grid.data().UnHideFilteredRows();
    EXPECT_EQ(grid.Column(1), (Texts{"r0", "r1", "r2", "r3", "r4"}));
    EXPECT_EQ(grid.Column(2), (Texts{"Kind", "A", "A", "B", "B"}));
    EXPECT_EQ(grid.g().GetRowCountWithHidden(), 5);
  }
}

// Rows out of the grid when it is grouped go into the group of their own value, sorted with the
// others: a filter level keeps them out, inside their group, and ungrouping gives every row its
// own value back. Rows HideRows took out come back shown, as ungrouping brings them back.
TEST(GridGrouping, RowsOutOfTheGridWhenGroupingJoinTheGroupOfTheirOwnValue) {
  struct Case {
    const char* what;
    std::function<void(TGridDataFeatures&)> takeOut;  // on r0, r1 A, r2 B, r3 A, r4 B
    Texts grouped;                                    // column 1 right after grouping
  } cases[] = {
      {"a row of the second group on a filter level", [](auto& d) { d.HideFilteredRows({2}); },
       {"r0", "A", "r1", "r3", "B", "r4"}},
      {"the first data row on a filter level", [](auto& d) { d.HideFilteredRows({1}); },
       {"r0", "A", "r3", "B", "r2", "r4"}},
      {"rows of both groups on two levels",
       [](auto& d) {
         d.HideFilteredRows({2});
         d.HideFilteredRows({1});
       },
       {"r0", "A", "r3", "B", "r4"}},
      {"a row taken out by HideRows", [](auto& d) { d.HideRows(2, 2); },
       {"r0", "A", "r1", "r3", "B", "r2", "r4"}},
  };
  auto valuesByName = [](GroupGrid& G) {
    Texts v;
    for (int r = 1; r < G.g().RowCount(); ++r) v.push_back(G.g().GetPlainCell(1, r) + "=" + G.g().GetPlainCell(2, r));
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupGrid grid({"A", "B", "A", "B"});
    c.takeOut(grid.data());
    const int levels = grid.data().FilterLevelCount();
    grid.data().Group(2);
    EXPECT_EQ(grid.Column(1), c.grouped);
    ASSERT_EQ(grid.data().FilterLevelCount(), levels);
    for (int k = 0; k < levels; ++k) grid.data().UnHideFilteredRows();
    EXPECT_EQ(grid.Column(1), (Texts{"r0", "A", "r1", "r3", "B", "r2", "r4"}));
    EXPECT_EQ(grid.data().GetNodeSpan(1), 3);
    EXPECT_EQ(grid.data().GetNodeSpan(4), 3);
    grid.data().UnGroup();
    EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
    EXPECT_EQ(valuesByName(grid), (Texts{"r1=A", "r2=B", "r3=A", "r4=B"}));
  }
}

// A row's own height and the height kept for a suppressed row travel with the row through the
// grouping's sort and the header rows put in and taken out again.
TEST(GridGrouping, RowHeightsAndKeptHeightsStayWithTheirRowsThroughGrouping) {
  GroupGrid grid({"B", "A", "B", "A", "A"});
  TQvStringGrid& g = grid.g();
  const int normal = g.DefaultRowHeight();
  g.SetRowHeights(1, 33);
  g.SetRowHeights(3, 40);
  g.SuppressRow(3);
  auto heightsByName = [&g]() {
    Texts v;
    for (int r = 1; r < g.RowCount(); ++r) v.push_back(g.GetPlainCell(1, r) + "=" + std::to_string(g.RowHeights(r)));
    std::sort(v.begin(), v.end());
    return v;
  };
  grid.data().Group(2);
  ASSERT_EQ(grid.Column(1), (Texts{"r0", "A", "r2", "r4", "r5", "B", "r1", "r3"}));
  EXPECT_EQ(g.RowHeights(6), 33);
  EXPECT_EQ(g.RowHeights(7), 0);
  grid.data().UnGroup();
  g.UnSuppressRows(1, g.RowCount() - 1);
  const std::string d = std::to_string(normal);
  EXPECT_EQ(heightsByName(), (Texts{"r1=33", "r2=" + d, "r3=40", "r4=" + d, "r5=" + d}));
}

// A filter condition names a column of data, also while the grouped column is out of the grid:
// the conditions right of it (those in force and those each filter level keeps) step left when
// it leaves and right when it comes back. One on the grouped column itself names no column of
// the grid while grouped (it reads an empty cell) and gets its column back with it.
TEST(GridGrouping, FilterConditionsKeepTheirDataColumnThroughGroupingAndUngrouping) {
  auto condition = [](TGridDataFeatures& D, int Column, const char* Text) {
    TFilterData* item = D.Grid().Filter()->Add();
    item->SetColumn(Column);
    item->SetCondition(Text);
  };
  struct Case {
    const char* what;
    std::function<void(GroupGrid&)> steps;  // ending ungrouped, the condition to judge in force
    int column;                              // the condition's column afterwards
    Texts shown;                             // column 1 once the filter judges the rows again
  } cases[] = {
      {"a condition set while grouped",
       [&](GroupGrid& G) {
         G.data().Group(2);
         condition(G.data(), 2, "ab");
         G.data().SetFilterActive(true);
         EXPECT_EQ(G.Column(1), (Texts{"r0", "A", "r1", "B", "r3"}));
         G.data().UnGroup();
       },
       3, {"r0", "r1", "r3"}},
      {"a condition right of the grouped column, applied while grouped",
       [&](GroupGrid& G) {
         condition(G.data(), 3, "ab");
         G.data().Group(2);
         EXPECT_EQ(G.g().Filter()->Items(0)->Column(), 2);
         G.data().SetFilterActive(true);
         EXPECT_EQ(G.Column(1), (Texts{"r0", "A", "r1", "B", "r3"}));
         G.data().UnGroup();
       },
       3, {"r0", "r1", "r3"}},
      {"a condition left of the grouped column",
       [&](GroupGrid& G) {
         condition(G.data(), 1, "r2");
         G.data().Group(2);
         G.data().UnGroup();
       },
       1, {"r0", "r2"}},
      {"a condition on the grouped column",
       [&](GroupGrid& G) {
         condition(G.data(), 2, "A");
         G.data().Group(2);
         EXPECT_EQ(G.g().Filter()->Items(0)->Column(), TGridDataFeatures::kGroupedOutColumn);
         // Judged while grouped it reads an empty cell: only the group headers stay.
         G.data().SetFilterActive(true);
         EXPECT_EQ(G.Column(1), (Texts{"r0", "A", "B"}));
         G.data().SetFilterActive(false);
         G.data().UnGroup();
       },
       2, {"r0", "r1", "r2"}},
      {"narrow-down levels made while grouped, the top one taken off after ungrouping",
       [](GroupGrid& G) {
         G.data().Group(2);
         G.data().NarrowDownFilter("a", 0, 2);
         G.data().NarrowDownFilter("ab", 0, 2);
         G.data().UnGroup();
         G.data().NarrowDownFilter("a", 0, 3);  // the level below and its condition come back
       },
       3, {"r0", "r1", "r2", "r3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupGrid grid({"A", "A", "B"});
    for (const auto& [row, text] : {std::pair{1, "ab"}, {2, "ac"}, {3, "ab"}}) grid.g().SetCells(3, row, text);
    c.steps(grid);
    ASSERT_FALSE(grid.data().IsGrouped());
    ASSERT_EQ(grid.g().Filter()->Count(), 1);
    EXPECT_EQ(grid.g().Filter()->Items(0)->Column(), c.column);
    grid.data().SetFilterActive(false);
    grid.data().SetFilterActive(true);
    EXPECT_EQ(grid.Column(1), c.shown);
  }
}

// A column inserted or removed by the API while the grid is grouped is the same column as on the
// ungrouped grid: ungrouping then gives every data row its group's value (read from the headers'
// text column, which stays where the ungrouping reads it) and puts the grouped column back between
// the columns it stood between, also when a group was contracted or its header hidden meanwhile.
// A column inserted at the grouped column's place goes after it.
TEST(GridGrouping, ColumnsInsertedOrRemovedWhileGroupedLeaveTheGroupedColumnItsValuesAndPlace) {
  struct Case {
    const char* name;
    int groupCol;
    std::function<void(TGridDataFeatures&)> grouped, ungrouped;
    int fixedCols = 1;
  };
  const auto insert = [](int At) { return [At](TGridDataFeatures& F) { F.InsertCols(At, 1); }; };
  const auto remove = [](int At) { return [At](TGridDataFeatures& F) { F.RemoveCols(At, 1); }; };
  const Case cases[] = {
      {"a column inserted at the headers' text column", 3, insert(1), insert(1)},
      {"a column inserted at the grouped column's place", 3, insert(3), insert(4)},
      {"a column inserted at the end", 3, insert(4), insert(5)},
      {"the headers' text column removed", 3, remove(1), remove(1)},
      {"a column between the headers' text column and the grouped one removed", 3, remove(2), remove(2)},
      {"a column after the grouped one removed", 3, remove(3), remove(4)},
      {"column 1 grouped, a column inserted at its place", 1, insert(1), insert(2)},
      {"column 1 grouped, the headers' text column removed", 1, remove(1), remove(2)},
      {"column 0 grouped, none fixed, a column inserted at the front", 0, insert(0), insert(1), 0},
      {"column 0 grouped, none fixed, the column after the front one removed", 0, remove(1), remove(2), 0},
  };
  enum Meanwhile { allShown, contracted, headerHidden };
  for (const Meanwhile meanwhile : {allShown, contracted, headerHidden})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(meanwhile == contracted     ? "the first group contracted meanwhile"
                   : meanwhile == headerHidden ? "the first group's header hidden meanwhile"
                                               : "every row shown");
      auto make = [&] {
        auto grid = std::make_unique<DataGrid>(5, 5);
        grid->g().SetFixedRows(1);
        grid->g().SetFixedCols(c.fixedCols);
        const char* values[] = {"A", "B", "A", "B"};
        for (int r = 1; r < 5; ++r) grid->g().SetCells(c.groupCol, r, values[r - 1]);
        for (int k = 0; k < 5; ++k) grid->g().SetColWidths(k, 40 + 9 * k);
        return grid;
      };
      const auto rows = &HeaderAndSortedRows;
      const auto reference = make();
      c.ungrouped(reference->data());
      const auto grid = make();
      grid->data().Group(c.groupCol);
      ASSERT_TRUE(grid->data().IsNodeRow(1));
      if (meanwhile == contracted) grid->data().ContractNode(grid->g().DisplToRealRow(1));
      if (meanwhile == headerHidden) grid->data().HideRows(1, 1);
      c.grouped(grid->data());
      grid->data().UnGroup();
      EXPECT_EQ(rows(*grid), rows(*reference));
      ASSERT_EQ(grid->g().ColCount(), reference->g().ColCount());
      for (int k = 0; k < grid->g().ColCount(); ++k) EXPECT_EQ(grid->g().ColWidths(k), reference->g().ColWidths(k)) << k;
    }
}
