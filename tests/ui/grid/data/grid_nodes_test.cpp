// Nodes: a node row heads a block of rows that contracts into the hidden-row store (or to
// height 0) and expands back; nodes nest, rows go in and out of them, and the tree queries
// follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data_grid.h"
#include "platform/gui/input.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/interaction_settings.h"
#include "platform/kernel/application.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"

namespace {

using Names = std::vector<std::string>;

TEST(GridNodes, ASpanOfFourContractsIntoTheStoreOrToHeightZeroAndComesBack) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    SCOPED_TRACE(type == ftHide ? "hide" : "suppress");
    DataGrid grid(8, 3);
    grid.g().FilterType = type;
    for (int r = 0; r < 8; ++r) grid.g().SetRowHeights(r, 20 + r);
    grid.data().AddNode(1, 4);
    EXPECT_TRUE(grid.data().IsNodeRow(1));
    EXPECT_FALSE(grid.data().IsNodeRow(2));
    EXPECT_EQ(grid.data().GetNodeSpan(1), 4);
    EXPECT_EQ(grid.data().GetNodeLevel(1), 1);
    EXPECT_EQ(grid.data().GetNodeLevel(2), -1);
    EXPECT_EQ(grid.g().IsNodeRow(1), true);  // the grid asks its features
    grid.data().ContractNode(1);
    EXPECT_TRUE(grid.data().IsNodeContracted(1));
    if (type == ftHide) {
      EXPECT_EQ(grid.g().RowCount(), 5);
      EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r5", "r6", "r7"}));
    } else {
      EXPECT_EQ(grid.g().RowCount(), 8);
      for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid.g().RowHeights(r), 0);
      EXPECT_EQ(grid.g().RowHeights(5), 25);
    }
    grid.data().ToggleNode(1);
    EXPECT_FALSE(grid.data().IsNodeContracted(1));
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
    for (int r = 0; r < 8; ++r) EXPECT_EQ(grid.g().RowHeights(r), 20 + r) << r;
    EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
  }
}

// The node column counts real columns: a node made there while columns are hidden, past the
// shown count too or in the hidden node column itself, holds its rows and contracts.
TEST(GridNodes, ANodeColumnPastTheShownColumnsTakesItsNodes) {
  struct Case {
    const char* name;
    int hide;
  };
  const Case cases[] = {{"a column left of it hidden", 1}, {"the node column itself hidden", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(8, 4);
    grid.g().CellNode()->SetNodeColumn(3);
    grid.g().HideColumn(c.hide);
    grid.data().AddNode(1, 3);
    ASSERT_TRUE(grid.data().IsNodeRow(1));
    EXPECT_EQ(grid.data().GetNodeSpan(1), 3);
    EXPECT_EQ(grid.data().GetNodeLevel(1), 1);
    grid.data().ContractNode(1);
    EXPECT_EQ(grid.g().RowCount(), 6);
    grid.g().UnHideColumn(c.hide);
    grid.data().ExpandNode(1);
    EXPECT_EQ(grid.g().RowCount(), 8);
    EXPECT_EQ(grid.g().Cells(1, 3), "r3");
  }
}

// A column move that shifts the node column while nodes exist takes the nodes along: the node
// column follows its column as the sort column does, so the nodes stay nodes that contract and
// expand, and the rows a contracted node holds keep their levels in it.
TEST(GridNodes, TheNodeColumnFollowsAColumnMoveWithItsNodes) {
  struct Case {
    const char* name;
    int from, to, nodeColumn;
    bool contracted;
  };
  const Case cases[] = {{"the node column moved right", 2, 4, 4, false},
                        {"a column moved from its left past it", 1, 3, 1, false},
                        {"a column moved from its right before it", 4, 1, 3, false},
                        {"the node column moved while contracted", 2, 1, 1, true},
                        {"a column moved past it while contracted", 3, 1, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(8, 5);
    grid.g().CellNode()->SetNodeColumn(2);
    grid.data().AddNode(1, 4);  // rows 1..4
    grid.data().AddNode(2, 2);  // rows 2..3 inside it
    if (c.contracted) grid.data().ContractNode(1);
    grid.g().MoveColumn(c.from, c.to);
    EXPECT_EQ(grid.g().CellNode()->NodeColumn(), c.nodeColumn);
    ASSERT_TRUE(grid.data().IsNodeRow(1));
    EXPECT_EQ(grid.data().IsNodeContracted(1), c.contracted);
    grid.data().ExpandNode(1);
    EXPECT_EQ(grid.g().RowCount(), 8);
    ASSERT_TRUE(grid.data().IsNodeRow(2));
    EXPECT_EQ(grid.data().GetNodeSpan(2), 2);
    EXPECT_EQ(grid.data().GetNodeLevel(2), 2);
    grid.data().ContractNode(2);
    std::vector<std::string> rows;
    for (int r = 0; r < grid.g().RowCount(); ++r) rows.push_back(grid.g().GetPlainCell(0, r));
    EXPECT_EQ(rows, (std::vector<std::string>{"0,0", "0,1", "0,2", "0,4", "0,5", "0,6", "0,7"}));
    grid.data().ContractNode(1);
    EXPECT_EQ(grid.g().RowCount(), 5);
  }
}

TEST(GridNodes, NestedNodesContractAndExpandTogether) {
  DataGrid grid(10, 3);
  grid.data().AddNode(1, 6);  // rows 1..6
  grid.data().AddNode(3, 3);  // rows 3..5 inside it
  EXPECT_EQ(grid.data().GetNodeLevel(3), 2);
  EXPECT_EQ(grid.data().GetParentNodeRow(4), 3);
  EXPECT_EQ(grid.data().GetParentNodeRow(3), 1);
  EXPECT_EQ(grid.data().GetParentNodeRow(1), 1);
  EXPECT_EQ(grid.data().GetParentNodeRow(2), 1);
  EXPECT_EQ(grid.data().GetParentNodeRow(8), -1);
  EXPECT_EQ(grid.data().GetTreeLineKind(1), 0);
  EXPECT_EQ(grid.data().GetTreeLineKind(2), 2);
  EXPECT_EQ(grid.data().GetTreeLineKind(4), 2);
  EXPECT_EQ(grid.data().GetTreeLineKind(5), 1);  // the inner node's last child
  EXPECT_EQ(grid.data().GetTreeLineKind(6), 1);
  grid.data().ContractNode(3);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r6", "r7", "r8", "r9"}));
  grid.data().ContractNode(1);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r7", "r8", "r9"}));
  grid.data().ExpandNode(1);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
  EXPECT_FALSE(grid.data().IsNodeContracted(3));
  // Contract all, expand all.
  grid.data().ContractAllNodes();
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r7", "r8", "r9"}));
  grid.data().ExpandAllNodes();
  EXPECT_EQ(grid.g().RowCount(), 10);
  EXPECT_FALSE(grid.data().IsNodeContracted(1));
}

TEST(GridNodes, ExpandOneContractsTheOtherNodes) {
  DataGrid grid(9, 3);
  grid.g().CellNode()->SetExpandOne(true);
  grid.data().AddNode(1, 3);
  grid.data().AddNode(4, 3);
  grid.data().ContractNode(4);
  grid.data().ContractNode(1);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r4", "r7", "r8"}));
  grid.data().ExpandNode(4);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r4", "r5", "r6", "r7", "r8"}));
  grid.data().ExpandNode(1);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r7", "r8"}));
}

TEST(GridNodes, RowsInsertedIntoANodeRaiseItsSpanAndTheEnclosingOnes) {
  DataGrid grid(10, 3);
  grid.data().AddNode(1, 6);
  grid.data().AddNode(3, 3);
  grid.data().InsertRowInNode(4, 1);  // after row 4, inside both
  EXPECT_EQ(grid.g().RowCount(), 11);
  EXPECT_EQ(grid.data().GetNodeSpan(3), 4);
  EXPECT_EQ(grid.data().GetNodeSpan(1), 7);
  EXPECT_EQ(grid.data().GetNodeAddedRowCount(3, 0), 1);
  EXPECT_EQ(grid.data().GetNodeAddedRowCount(1, 0), 1);
  EXPECT_EQ(grid.g().GetPlainCell(1, 5), "");
  // The shown group count leaves added rows out: span - added - 1 stays.
  EXPECT_EQ(grid.data().GetNodeSpan(3) - grid.data().GetNodeAddedRowCount(3, 0) - 1, 2);
  grid.data().RemoveRowInNode(5);
  EXPECT_EQ(grid.g().RowCount(), 10);
  EXPECT_EQ(grid.data().GetNodeSpan(3), 3);
  EXPECT_EQ(grid.data().GetNodeSpan(1), 6);
  // Outside nodes the hidden rows after it move with it.
  grid.data().ContractNode(1);
  grid.data().InsertRowOutsideNodes(8);
  grid.data().ExpandNode(1);
  EXPECT_EQ(grid.g().RowCount(), 11);
  EXPECT_EQ(grid.g().GetPlainCell(1, 6), "r6");
  EXPECT_EQ(grid.g().GetPlainCell(1, 8), "");
  grid.data().RemoveAllNodes();
  EXPECT_FALSE(grid.data().HasNodes());
  EXPECT_EQ(grid.data().GetNodeLevel(1), -1);
}

// The Delete key on a node row clears the row, then removes it: the node goes with it, and the
// rows it held (folded ones too) stay, each once, in the nodes around it. A row taken out of the
// second of two sibling nodes shrinks the node around both as well.
TEST(GridNodes, DeletingANodeRowOrARowOfANestedNodeKeepsEveryOtherRowInItsNode) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> nodes;  // real row, span; outer ones first
    int contract;                            // real row of a node contracted first; 0: none
    int removed;
    Names names;                             // column 1 afterwards, every row shown
    int outerSpan;                           // the span of the node at row 1 afterwards; -1: none
  };
  const std::vector<Case> cases = {
      {"contracted top node", {{2, 3}}, 2, 2, {"r0", "r1", "r3", "r4", "r5", "r6", "r7"}, -1},
      {"contracted nested node", {{1, 6}, {3, 2}}, 3, 3, {"r0", "r1", "r2", "r4", "r5", "r6", "r7"}, 5},
      {"row of the second sibling", {{1, 6}, {2, 2}, {4, 2}}, 0, 5, {"r0", "r1", "r2", "r3", "r4", "r6", "r7"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(8, 3);
    for (const auto& [row, span] : c.nodes) grid.data().AddNode(row, span);
    if (c.contract > 0) grid.data().ContractNode(c.contract);
    // As the Delete key does.
    const int shown = grid.g().RealToDisplRow(c.removed);
    grid.data().ClearRows(shown, 1);
    grid.g().DeleteRowAt(shown);
    grid.data().ExpandAllNodes();
    EXPECT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_EQ(grid.Names(), c.names);
    EXPECT_EQ(grid.data().GetNodeSpan(1), c.outerSpan);
    EXPECT_EQ(grid.data().HasNodes(), c.outerSpan > 0);
  }
}

// RemoveRows by the API over a node row removes its node first, as the Delete key does: the rows
// folded into it come back and stay, and the grid counts only the nodes it still holds.
TEST(GridNodes, RemovingANodeRowByTheApiKeepsItsFoldedRowsAndTheNodeCountTrue) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> nodes;  // real row, span; outer ones first
    int contract;                            // real row of a node contracted first; 0: none
    bool filtered;                           // a filter level hides r6 meanwhile
    int row, count;                          // the displayed rows removed
    Names names;                             // column 1 afterwards, every row shown
    Names nodeRows;                          // the rows still heading a node
  };
  const std::vector<Case> cases = {
      {"expanded node", {{2, 3}}, 0, false, 2, 1, {"r0", "r1", "r3", "r4", "r5", "r6", "r7"}, {}},
      {"contracted node", {{2, 3}}, 2, false, 2, 1, {"r0", "r1", "r3", "r4", "r5", "r6", "r7"}, {}},
      {"contracted node and the row below", {{2, 3}}, 2, false, 2, 2, {"r0", "r1", "r3", "r4", "r6", "r7"}, {}},
      {"contracted nested node", {{1, 6}, {3, 2}}, 3, false, 3, 1, {"r0", "r1", "r2", "r4", "r5", "r6", "r7"},
       {"r1"}},
      {"contracted node on a filtered grid", {{2, 3}}, 2, true, 2, 1, {"r0", "r1", "r3", "r4", "r5", "r6", "r7"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(8, 3);
    for (const auto& [row, span] : c.nodes) grid.data().AddNode(row, span);
    if (c.contract > 0) grid.data().ContractNode(c.contract);
    if (c.filtered) {
      TFilterData* f = grid.g().Filter()->Add();
      f->SetColumn(1);
      f->SetCondition("!r6");
      grid.data().SetFilterActive(true);
    }
    grid.data().RemoveRows(c.row, c.count);
    if (c.filtered) grid.data().SetFilterActive(false);
    grid.data().ExpandAllNodes();
    EXPECT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_EQ(grid.Names(), c.names);
    Names nodeRows;
    for (int r = 0; r < grid.g().RowCount(); ++r)
      if (grid.data().IsNodeRow(r)) nodeRows.push_back(grid.g().GetPlainCell(1, r));
    EXPECT_EQ(nodeRows, c.nodeRows);
    EXPECT_EQ(grid.data().HasNodes(), !c.nodeRows.empty());
    // The count reaches 0 with the last node.
    grid.data().RemoveAllNodes();
    EXPECT_FALSE(grid.data().HasNodes());
  }
}

// Sorting within nodes sorts the shown rows of each node's block, counted in real rows: a row
// of the block hidden by HideRows or a filter level pulls no row from below into the node.
TEST(GridNodes, SortingWithinNodesKeepsRowsBelowAHiddenChildOutOfTheNode) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filter level" : "hidden row");
    DataGrid grid(8, 3);
    grid.data().AddNode(1, 4);  // children r2..r4
    if (filtered)
      grid.data().HideFilteredRows({4});
    else
      grid.data().HideRows(4, 4);
    grid.g().SortSettings()->SetColumn(1);
    grid.g().SortSettings()->SetDirection(sdDescending);
    grid.data().SortWithinNodes();
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r3", "r2", "r5", "r6", "r7"}));
  }
}

// Sorting by the API on a grid with nodes sorts within them, as a header click does: a
// contracted node keeps its rows (they come back when it is expanded, under ftSuppress too, where
// they are rows of height 0 in the grid) and an open node's children are sorted among themselves.
TEST(GridNodes, SortingByTheApiKeepsEveryNodesRowsInItsBlock) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    for (const bool byIndex : {false, true}) {
      SCOPED_TRACE(std::string(type == ftHide ? "hide" : "suppress") + (byIndex ? ", by index" : ""));
      DataGrid grid(9, 3);
      grid.g().FilterType = type;
      grid.g().SetFixedRows(1);
      for (int r = 1; r < 9; ++r) grid.g().SetCells(2, r, std::string(1, static_cast<char>('i' - r)));
      grid.data().AddNode(1, 4);  // r1 over r2..r4
      grid.data().AddNode(5, 4);  // r5 over r6..r8
      grid.data().ContractNode(1);
      if (byIndex) {
        grid.g().SortIndexes()->AddIndex(2, true);
        grid.data().SortByIndexColumns();
      } else {
        grid.g().SortSettings()->SetDirection(sdAscending);
        grid.data().SortByColumn(2);
      }
      grid.data().ExpandNode(1);
      EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r8", "r7", "r6"}));
      for (int r = 0; r < 9; ++r) EXPECT_GT(grid.g().RowHeights(r), 0) << r;
      EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
    }
  }
}

// Removing a node lowers the levels of its own block, counted in real rows: with a row of the
// block hidden (by HideRows or a filter level) the next node keeps its level, and the hidden
// row, here a nested node, comes back one level up.
TEST(GridNodes, RemovingANodeWithAHiddenRowLowersOnlyItsOwnBlock) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filter level" : "hidden row");
    DataGrid grid(8, 3);
    grid.data().AddNode(1, 3);  // r1..r3
    grid.data().AddNode(2, 2);  // r2..r3, nested
    grid.data().AddNode(4, 2);  // r4..r5
    if (filtered)
      grid.data().HideFilteredRows({2});
    else
      grid.data().HideRows(2, 2);
    grid.data().RemoveNode(1);
    EXPECT_EQ(grid.data().GetNodeLevel(grid.g().RealToDisplRow(4)), 1);
    grid.data().UnHideAllRows();
    ASSERT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_EQ(grid.data().GetNodeLevel(2), 1);
    EXPECT_EQ(grid.data().GetNodeLevel(4), 1);
  }
}

// Adding a node raises the levels of its own block, counted in real rows as removing it lowers
// them: with a row of the block hidden (by HideRows or a filter level) the node below keeps its
// level, the hidden row, here a node of its own, rises with the block, and removing the node
// again gives every row its level back.
TEST(GridNodes, AddingANodeOverAHiddenRowRaisesOnlyItsOwnBlock) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filter level" : "hidden row");
    DataGrid grid(8, 3);
    grid.data().AddNode(2, 1);  // r2, to be nested
    grid.data().AddNode(4, 2);  // r4..r5, below the new block
    if (filtered)
      grid.data().HideFilteredRows({2});
    else
      grid.data().HideRows(2, 2);
    grid.data().AddNode(1, 3);  // r1..r3 over the hidden r2
    EXPECT_EQ(grid.data().GetNodeLevel(grid.g().RealToDisplRow(4)), 1);
    grid.data().UnHideAllRows();
    ASSERT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_EQ(grid.data().GetNodeLevel(1), 1);
    EXPECT_EQ(grid.data().GetNodeLevel(2), 2);
    EXPECT_EQ(grid.data().GetNodeLevel(4), 1);
    grid.data().RemoveNode(1);
    EXPECT_EQ(grid.data().GetNodeLevel(2), 1);
    EXPECT_EQ(grid.data().GetNodeLevel(4), 1);
  }
}

// A row of the block taken out of the grid while its node-column cell holds no property object
// (it came into a node's block after the node was made, or never was in one) rises with the block
// as a shown row does: it comes back at the new node's level, and removing the node takes that
// level off again.
TEST(GridNodes, AddingANodeGivesALevelToAStoredRowWithoutAPropertyObject) {
  struct Case {
    const char* name;
    std::function<void(DataGrid&)> takeOut;  // takes real row 3 out
    std::function<void(DataGrid&)> bringBack;
  };
  const Case cases[] = {
      {"hidden row", [](DataGrid& G) { G.data().HideRows(3, 3); }, [](DataGrid& G) { G.data().UnHideRows(3, 3); }},
      {"filter level", [](DataGrid& G) { G.data().HideFilteredRows({3}); },
       [](DataGrid& G) { G.data().UnHideFilteredRows(); }},
      // r2 heads a node whose block took r3 in later; r3 folds into it.
      {"folded",
       [](DataGrid& G) {
         G.data().AddNode(2, 1);
         G.data().ChangeNodeSpan(2, 1);
         G.data().ContractNode(2);
       },
       [](DataGrid& G) { G.data().ExpandNode(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(8, 3);
    const auto level = [&grid](int Real) {
      const TCellProperties* p = grid.g().GetAllCellProperties(0, Real);
      return p ? p->NodeLevel : 0;
    };
    c.takeOut(grid);
    ASSERT_EQ(grid.g().HiddenRowCount(), 1);
    ASSERT_EQ(grid.g().GetAllCellProperties(0, 3), nullptr);
    grid.data().AddNode(1, 3);  // r1..r3 over the stored r3
    c.bringBack(grid);
    ASSERT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(3), 1);
    EXPECT_EQ(level(4), 0);
    grid.data().RemoveNode(1);
    EXPECT_EQ(level(1), 0);
    EXPECT_EQ(level(3), 0);
  }
}

// A contracted node whose block reaches past the block of a node above it that is contracted
// next opens first, so its rows past that block stay in view; removing every node brings back
// every folded row, also with the outer node in the fixed rows.
TEST(GridNodes, ContractingAroundANodeThatReachesFurtherLosesNoRows) {
  struct Case {
    const char* name;
    int fixedRows, outer, outerSpan, inner, innerSpan;
  };
  const Case cases[] = {{"data rows", 0, 0, 3, 2, 4},
                        {"outer node in the fixed rows", 2, 0, 4, 3, 2},
                        {"outer node at the fixed rows' end", 1, 0, 5, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(8, 3);
    grid.g().SetFixedRows(c.fixedRows);
    grid.data().AddNode(c.inner, c.innerSpan);
    grid.data().AddNode(c.outer, c.outerSpan);
    grid.data().ContractNode(c.inner);
    grid.data().ContractNode(c.outer);
    // The outer block's rows are folded, the inner node's rows past it shown.
    EXPECT_EQ(grid.g().RowCount(), 8 - (c.outerSpan - 1));
    grid.data().ExpandNode(c.outer);
    EXPECT_EQ(grid.g().RowCount(), 8);
    grid.data().ContractNode(c.inner);
    grid.data().ContractNode(c.outer);
    grid.data().RemoveAllNodes();
    EXPECT_EQ(grid.g().RowCount(), 8);
    EXPECT_EQ(grid.g().HiddenRowCount(), 0);
    EXPECT_FALSE(grid.data().HasNodes());
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
  }
}

TEST(GridNodes, NodeAndSummaryRowsStayWhileFilteringNormalCells) {
  DataGrid grid(6, 3);
  grid.data().AddNode(1, 5);
  grid.data().MakeSummaryRow(5);
  EXPECT_TRUE(grid.data().IsSummaryRow(5));
  TFilterData* f = grid.g().Filter()->Add();
  f->SetColumn(1);
  f->SetCondition("r3");
  grid.data().SetFilterActive(true);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r3", "r5"}));
  grid.data().SetFilterActive(false);
  EXPECT_EQ(grid.g().RowCount(), 6);
}

}  // namespace

// Filter levels and contracted nodes share the hidden-row store: whichever is taken off first,
// every row comes back once, at its place, and a filtered row inside a contracted node stays
// folded until the node expands.
TEST(GridNodes, FilterLevelsAndContractedNodesGiveBackEveryRowInAnyOrder) {
  struct Case {
    const char* steps;  // F filter on, f filter off, C contract, E expand, N narrow "k", n narrow ""
    Names shownAfterThird;
  };
  const Case cases[] = {
      {"FCfE", {"r0", "r1", "r2", "r6", "r7", "r8", "r9"}},
      // Rows a contraction hid before the filter come back unfiltered on expansion.
      {"CFEf", {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r8", "r9"}},
      {"FCEf", {"r0", "r1", "r2", "r3", "r5", "r6", "r8", "r9"}},
      {"CFfE", {"r0", "r1", "r2", "r6", "r7", "r8", "r9"}},
      {"NCnE", {"r0", "r1", "r2", "r6", "r7", "r8", "r9"}},
      {"CNEn", {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r8", "r9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    DataGrid grid(10, 3);
    // Node at row 2 over rows 2..5; rows 4 and 7 fail the filter.
    for (int r = 1; r < 10; ++r) grid.g().SetCells(2, r, r == 4 || r == 7 ? "drop" : "keep");
    grid.data().AddNode(2, 4);
    TFilterData* f = grid.g().Filter()->Add();
    f->SetColumn(2);
    f->SetCondition("keep");
    for (int i = 0; c.steps[i]; ++i) {
      switch (c.steps[i]) {
        case 'F': grid.data().SetFilterActive(true); break;
        case 'f': grid.data().SetFilterActive(false); break;
        case 'C': grid.data().ContractNode(2); break;
        case 'E': grid.data().ExpandNode(2); break;
        case 'N': grid.data().NarrowDownFilter("k", 0, 2); break;
        case 'n': grid.data().NarrowDownFilter("", 0, 2); break;
      }
      if (i == 2) {
        EXPECT_EQ(grid.Names(), c.shownAfterThird);
      }
    }
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
    EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
    EXPECT_FALSE(grid.data().IsNodeContracted(2));
  }
}

TEST(GridNodes, RemovingShownRowsWhileFilteredKeepsTheHiddenRowsInBetween) {
  DataGrid grid(8, 3);
  for (int r = 1; r < 8; ++r) grid.g().SetCells(2, r, r == 3 ? "drop" : "keep");
  TFilterData* f = grid.g().Filter()->Add();
  f->SetColumn(2);
  f->SetCondition("keep");
  grid.data().SetFilterActive(true);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r4", "r5", "r6", "r7"}));
  grid.data().RemoveRows(2, 2);  // r2 and r4, with the filtered r3 between them
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r5", "r6", "r7"}));
  grid.data().SetFilterActive(false);
  EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r3", "r5", "r6", "r7"}));
}

// Clearing the grid takes its nodes with the cells: the grid holds none afterwards, so rows go
// in at a row as in a grid without nodes.
TEST(GridNodes, ClearingTheGridLeavesNoNodes) {
  DataGrid grid(8, 3);
  grid.data().AddNode(1, 4);
  grid.data().AddNode(5, 2);
  grid.data().ContractNode(5);
  grid.data().ClearGrid();
  EXPECT_FALSE(grid.data().HasNodes());
  EXPECT_EQ(grid.g().RowCount(), 8);
  for (int r = 0; r < 8; ++r) EXPECT_FALSE(grid.data().IsNodeRow(r)) << r;
  grid.g().SetCells(1, 2, "x");
  grid.g().InsertRowAt(2);
  EXPECT_EQ(grid.g().RowCount(), 9);
  EXPECT_EQ(grid.g().GetPlainCell(1, 3), "x");
  EXPECT_FALSE(grid.data().IsNodeRow(2));
}

TEST(GridNodes, APreciseClickHitsTheNodeGlyphOnlyWithinItsLookAndLevel) {
  DataGrid grid(8, 3);
  grid.data().AddNode(1, 5);  // level 1
  grid.data().AddNode(2, 2);  // level 2 inside it
  grid.g().CellNode()->SetNodeIndent(12);
  // Offsets from the node column's left edge: the first and last hit and the misses beside them.
  struct Case {
    TNodeType Type;
    int Row;
    int FirstHit, LastHit;
  };
  const Case cases[] = {
      {cnXP, 1, 5, 15},  {cnXP, 2, 17, 27}, {cnFlat, 1, 5, 15},
      {cn3D, 1, 1, 17},  {cnLeaf, 1, 3, 19}, {cnGlyph, 1, 1, 11},  // no expand glyph: no margin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.Type << " row " << c.Row);
    grid.g().CellNode()->SetNodeType(c.Type);
    const int x0 = grid.g().CellRect(grid.g().CellNode()->NodeColumn(), c.Row).Left;
    EXPECT_FALSE(grid.g().IsNodeGlyphHit(c.Row, x0 + c.FirstHit - 1));
    EXPECT_TRUE(grid.g().IsNodeGlyphHit(c.Row, x0 + c.FirstHit));
    EXPECT_TRUE(grid.g().IsNodeGlyphHit(c.Row, x0 + c.LastHit));
    EXPECT_FALSE(grid.g().IsNodeGlyphHit(c.Row, x0 + c.LastHit + 1));
  }
  // Right to left the glyph stands at the grid's far edge.
  grid.g().CellNode()->SetNodeType(cnXP);
  grid.g().SetRightToLeft(true);
  const int x0 = grid.g().CellRect(0, 1).Left, w = grid.g().Width();
  EXPECT_FALSE(grid.g().IsNodeGlyphHit(1, x0 + w - 19));
  EXPECT_TRUE(grid.g().IsNodeGlyphHit(1, x0 + w - 18));
  EXPECT_TRUE(grid.g().IsNodeGlyphHit(1, x0 + w - 1));
  EXPECT_FALSE(grid.g().IsNodeGlyphHit(1, x0 + w));
  grid.g().SetRightToLeft(false);
  // Without precise clicks the whole cell counts.
  grid.g().MouseActions()->SetPreciseNodeClick(false);
  EXPECT_TRUE(grid.g().IsNodeGlyphHit(1, 200));
}

// Destroying a grid expands its nodes and unhides its rows first; none of that is painted (the
// paint would run over a grid half taken apart).
TEST(GridNodes, AGridBeingDestroyedPaintsNoMore) {
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    SCOPED_TRACE(type == ftHide ? "hide" : "suppress");
    DataGrid grid(12, 3);
    grid.g().FilterType = type;
    grid.data().AddNode(1, 4);
    grid.data().AddNode(6, 3);
    grid.data().ContractAllNodes();
    grid.form->Show();
    Application->ProcessMessages();
    int paints = 0;
    grid.g().OnPainted = [&paints](TObject*) { ++paints; };
    grid.g().Invalidate();
    Application->ProcessMessages();
    ASSERT_GT(paints, 0);  // the counter sees paints
    const int before = paints;
    delete grid.grid;
    Application->ProcessMessages();
    EXPECT_EQ(paints, before);
  }
}

// Sized to its content, the node column keeps the room its deepest level needs (the glyph and
// the indent of each level), through AutoSizeColumn and AutoSizeColumns alike; a wider text
// widens it past that.
TEST(GridNodes, TheNodeColumnSizedToItsContentKeepsTheRoomOfItsLevels) {
  DataGrid grid(10, 3);
  TQvStringGrid& g = grid.g();
  g.CellNode()->SetNodeType(cnFlat);
  g.CellNode()->SetNodeIndent(12);
  for (int level = 1; level <= 4; ++level) grid.data().AddNode(level, 10 - 2 * level);
  ASSERT_EQ(grid.data().GetNodeLevel(4), 4);
  const int levels = 4 + 4 * 12;
  g.AutoSizeColumn(0, 0);
  EXPECT_EQ(g.ColWidths(0), levels);
  g.SetColWidths(0, 200);
  grid.data().AutoSizeColumns(true, 0);
  EXPECT_EQ(g.ColWidths(0), levels);
  g.SetCells(0, 9, std::string(20, 'W'));
  g.AutoSizeColumn(0, 0);
  EXPECT_GT(g.ColWidths(0), levels);
}

// Under ftSuppress the rows a filter gave height 0 come back when the filter goes, except those
// folded into a contracted node; the contracted node's own row is not folded and comes back too.
TEST(GridNodes, AContractedNodesOwnRowComesBackWithTheSuppressedRows) {
  struct Case {
    const char* what;
    std::function<void(TGridDataFeatures&)> before;  // before the caller suppresses rows
    std::function<void(TGridDataFeatures&)> restore;
  } cases[] = {
      {"a narrow-down started anew", [](auto&) {}, [](auto& d) { d.NarrowDownFilter("r", 0, 1); }},
      {"a narrow-down emptied", [](auto& d) { d.NarrowDownFilter("r", 0, 1); },
       [](auto& d) { d.NarrowDownFilter("", 0, 1); }},
      {"the filter switched off",
       [](auto& d) {
         TFilterData* item = d.Grid().Filter()->Add();
         item->SetColumn(1);
         item->SetCondition("r*");
         d.SetFilterActive(true);
       },
       [](auto& d) { d.SetFilterActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(9, 3);
    TQvStringGrid& g = grid.g();
    g.FilterType = ftSuppress;
    grid.data().AddNode(2, 3);
    grid.data().ContractNode(2);
    c.before(grid.data());
    grid.data().HideFilteredRows({2, 6});
    ASSERT_EQ(g.RowHeights(2), 0);
    c.restore(grid.data());
    EXPECT_GT(g.RowHeights(2), 0);
    EXPECT_EQ(g.RowHeights(3), 0);
    EXPECT_EQ(g.RowHeights(4), 0);
    EXPECT_GT(g.RowHeights(6), 0);
    EXPECT_TRUE(grid.data().IsNodeContracted(2));
  }
}

// Under ftSuppress a node's block counts real rows, as under ftHide: a row HideRows took out of
// the block leaves the rows below the block at their heights when the node contracts or expands,
// and a filter going off gives them theirs back.
TEST(GridNodes, UnderFtSuppressAHiddenRowInsideTheBlockKeepsTheRowsBelowItOutOfTheNode) {
  struct Case {
    const char* what;
    std::function<void(TGridDataFeatures&)> steps;  // on a node at real row 2 with span 4
    std::vector<int> heightZero;                      // the shown real rows of height 0 afterwards
  } cases[] = {
      {"contracted with a row hidden inside",
       [](auto& d) {
         d.HideRows(3, 3);
         d.ContractNode(2);
       },
       {4, 5}},
      {"the hidden row back, then expanded",
       [](auto& d) {
         d.HideRows(3, 3);
         d.ContractNode(2);
         d.UnHideRows(3, 3);
         d.ExpandNode(2);
       },
       {}},
      {"expanded with a row hidden inside and a filtered row below",
       [](auto& d) {
         d.ContractNode(2);
         d.HideRows(3, 3);
         d.HideFilteredRows({5});  // real row 6
         d.ExpandNode(2);
       },
       {6}},
      {"a filtered row below the block back as the narrow-down starts anew",
       [](auto& d) {
         d.HideRows(3, 3);
         d.ContractNode(2);
         d.HideFilteredRows({5});  // real row 6
         d.NarrowDownFilter("r", 0, 1);
       },
       {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(9, 3);
    TQvStringGrid& g = grid.g();
    g.FilterType = ftSuppress;
    grid.data().AddNode(2, 4);
    c.steps(grid.data());
    for (int real = 1; real < g.GetRowCountWithHidden(); ++real) {
      SCOPED_TRACE(real);
      if (grid.data().IsHiddenRow(real)) continue;
      const bool zero = g.RowHeights(g.RealToDisplRow(real)) == 0;
      EXPECT_EQ(zero, std::count(c.heightZero.begin(), c.heightZero.end(), real) > 0);
    }
  }
}

// A row HideRows took out while folded into a contracted node comes back folded only while its
// node is still contracted: a node that opened or went meanwhile gives it its height back, as it
// gives the shown rows of its block theirs. (Under ftHide the folded row is in the store already,
// so HideRows leaves it to the node.)
TEST(GridNodes, ARowTakenOutWhileFoldedComesBackWithTheHeightItsNodeLeavesIt) {
  struct Case {
    const char* what;
    std::function<void(TGridDataFeatures&)> meanwhile;  // between HideRows and UnHideRows
    TGridFilterType type;
    int height;  // real row 3's height once it is back
  } cases[] = {
      {"node opened", [](auto& d) { d.ExpandNode(2); }, ftSuppress, 23},
      {"node opened", [](auto& d) { d.ExpandNode(2); }, ftHide, 23},
      {"all nodes opened", [](auto& d) { d.ExpandAllNodes(); }, ftSuppress, 23},
      {"node removed", [](auto& d) { d.RemoveNode(2); }, ftSuppress, 23},
      {"node removed", [](auto& d) { d.RemoveNode(2); }, ftHide, 23},
      {"node still contracted", [](auto&) {}, ftSuppress, 0},
      // Under ftHide the folded row is the store's: UnHideRows brings it back as it is.
      {"node still contracted", [](auto&) {}, ftHide, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.type == ftHide ? " (hide)" : " (suppress)"));
    DataGrid grid(9, 3);
    TQvStringGrid& g = grid.g();
    g.FilterType = c.type;
    for (int r = 0; r < 9; ++r) g.SetRowHeights(r, 20 + r);
    grid.data().AddNode(2, 4);
    grid.data().ContractNode(2);
    grid.data().HideRows(3, 3);
    c.meanwhile(grid.data());
    grid.data().UnHideRows(3, 3);
    ASSERT_FALSE(grid.data().IsHiddenRow(3));
    EXPECT_EQ(g.RowHeights(g.RealToDisplRow(3)), c.height);
  }
}

// Removing the node column removes every node, also one whose row a filter level or HideRows
// holds out of view: its node cell goes with the column, and the grid counts no node left, before
// and after the row comes back.
TEST(GridNodes, RemovingTheNodeColumnLeavesNoNodeCountedForARowTakenOut) {
  for (const bool filtered : {true, false}) {
    SCOPED_TRACE(filtered ? "node row held by a filter level" : "node row hidden by HideRows");
    DataGrid grid(8, 3);
    grid.g().CellNode()->SetNodeColumn(1);
    grid.data().AddNode(1, 3);
    grid.data().AddNode(5, 2);
    if (filtered)
      grid.data().HideFilteredRows({5});
    else
      grid.data().HideRows(5, 5);
    grid.data().ContractNode(1);
    grid.data().RemoveCols(1, 1);
    EXPECT_FALSE(grid.data().HasNodes());
    if (filtered) grid.data().UnHideFilteredRows();
    ASSERT_EQ(grid.g().RowCount(), 8);
    EXPECT_EQ(grid.g().ColCount(), 2);
    for (int r = 0; r < 8; ++r) {
      EXPECT_FALSE(grid.data().IsNodeRow(r)) << r;
      EXPECT_EQ(grid.g().GetPlainCell(1, r), "2," + std::to_string(r)) << r;
    }
    EXPECT_FALSE(grid.data().HasNodes());
  }
}

namespace {

// A row move: MoveRow(from, to), or MoveRowBlock(from, to, count) when count is set.
struct RowMove {
  int from, to, count = 0;
  void Apply(TQvStringGrid& G) const {
    if (count > 0)
      G.MoveRowBlock(from, to, count);
    else
      G.MoveRow(from, to);
  }
};

// The real row of the shown row named Name.
int RealRowNamed(TQvStringGrid& G, const std::string& Name) {
  for (int r = 1; r < G.RowCount(); ++r)
    if (G.GetPlainCell(1, r) == Name) return G.DisplToRealRow(r);
  return -1;
}

}  // namespace

// A row move over a contracted node: the node takes its folded rows along, and a row moved past
// it lands past its whole block, so expanding it shows the rows it folded, each with its own
// state. Rows hidden between two places of the move (HideRows) stay between the same two places.
// Node r3 over r3..r5, contracted; r4 modified and r5 disabled before.
TEST(GridNodes, ARowMovedOverAContractedNodeLeavesItItsFoldedRows) {
  struct Case {
    const char* what;
    int hide;  // a real row hidden by HideRows before the node contracts; 0: none
    RowMove move;
    Names shown, all;
  };
  const Case cases[] = {
      {"the node up", 0, {3, 1},
       {"r0", "r3", "r1", "r2", "r6", "r7", "r8", "r9"},
       {"r0", "r3", "r4", "r5", "r1", "r2", "r6", "r7", "r8", "r9"}},
      {"the node down", 0, {3, 5},
       {"r0", "r1", "r2", "r6", "r7", "r3", "r8", "r9"},
       {"r0", "r1", "r2", "r6", "r7", "r3", "r4", "r5", "r8", "r9"}},
      {"a row down past it", 0, {2, 4},
       {"r0", "r1", "r3", "r6", "r2", "r7", "r8", "r9"},
       {"r0", "r1", "r3", "r4", "r5", "r6", "r2", "r7", "r8", "r9"}},
      {"a row up past it", 0, {5, 2},
       {"r0", "r1", "r7", "r2", "r3", "r6", "r8", "r9"},
       {"r0", "r1", "r7", "r2", "r3", "r4", "r5", "r6", "r8", "r9"}},
      {"a block holding it", 0, {3, 1, 2},
       {"r0", "r3", "r6", "r1", "r2", "r7", "r8", "r9"},
       {"r0", "r3", "r4", "r5", "r6", "r1", "r2", "r7", "r8", "r9"}},
      {"the node up over a hidden row", 2, {2, 1},
       {"r0", "r3", "r1", "r6", "r7", "r8", "r9"},
       {"r0", "r3", "r4", "r5", "r2", "r1", "r6", "r7", "r8", "r9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.SetRowModified(4, true);
    g.SetRowEnabled(5, false);
    if (c.hide) grid.data().HideRows(c.hide, c.hide);
    grid.data().AddNode(3, 3);
    grid.data().ContractNode(3);
    c.move.Apply(g);
    EXPECT_EQ(grid.Names(), c.shown);
    grid.data().ExpandNode(RealRowNamed(g, "r3"));
    if (c.hide) grid.data().UnHideAllRows();
    EXPECT_EQ(grid.Names(), c.all);
    EXPECT_EQ(grid.data().GetHiddenRowCount(), 0);
    for (int r = 1; r < g.RowCount(); ++r) {
      SCOPED_TRACE(g.GetPlainCell(1, r));
      EXPECT_EQ(g.GetRowModified(r), g.GetPlainCell(1, r) == "r4");
      EXPECT_EQ(g.GetRowEnabled(r), g.GetPlainCell(1, r) != "r5");
    }
    // Contracted again, the node folds the same rows.
    grid.data().ContractNode(RealRowNamed(g, "r3"));
    Names folded = c.all;
    std::erase_if(folded, [](const std::string& n) { return n == "r4" || n == "r5"; });
    EXPECT_EQ(grid.Names(), folded);
  }
}

// Under ftSuppress a contracted node's rows stay in the grid with height 0: the node moves with
// them, and a row or a block moved onto the node (its row, or a row of height 0 in it) passes the
// whole block. Node r3 over r3..r5, contracted; r4 modified and r5 disabled before.
TEST(GridNodes, UnderFtSuppressARowMovedOverAContractedNodeLeavesItItsRows) {
  struct Case {
    const char* what;
    RowMove move;
    Names all;
  };
  const Case cases[] = {
      {"the node up", {3, 1},
       {"r0", "r3", "r4", "r5", "r1", "r2", "r6", "r7", "r8", "r9"}},
      {"the node down", {3, 7},
       {"r0", "r1", "r2", "r6", "r7", "r3", "r4", "r5", "r8", "r9"}},
      {"a row down onto the node", {2, 3},
       {"r0", "r1", "r3", "r4", "r5", "r2", "r6", "r7", "r8", "r9"}},
      {"a row up onto a row of height 0", {6, 5},
       {"r0", "r1", "r2", "r6", "r3", "r4", "r5", "r7", "r8", "r9"}},
      {"a block down onto the node", {1, 2, 2},
       {"r0", "r3", "r4", "r5", "r1", "r2", "r6", "r7", "r8", "r9"}},
      {"a block up onto a row of height 0", {6, 5, 2},
       {"r0", "r1", "r2", "r6", "r7", "r3", "r4", "r5", "r8", "r9"}},
      {"a block onto itself at the grid's end", {7, 8, 3},
       {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.FilterType = ftSuppress;
    g.SetRowModified(4, true);
    g.SetRowEnabled(5, false);
    grid.data().AddNode(3, 3);
    grid.data().ContractNode(3);
    c.move.Apply(g);
    EXPECT_EQ(grid.Names(), c.all);
    for (int r = 1; r < g.RowCount(); ++r) {
      const std::string name = g.GetPlainCell(1, r);
      SCOPED_TRACE(name);
      EXPECT_EQ(g.RowHeights(r) == 0, name == "r4" || name == "r5");
      EXPECT_EQ(g.GetRowModified(r), name == "r4");
      EXPECT_EQ(g.GetRowEnabled(r), name != "r5");
    }
    grid.data().ExpandNode(RealRowNamed(g, "r3"));
    for (int r = 1; r < g.RowCount(); ++r) EXPECT_GT(g.RowHeights(r), 0) << g.GetPlainCell(1, r);
  }
}

// Ctrl+Down and Ctrl+Up (Navigation.CursorMoveRows) over a contracted node: the row passes the
// node with its whole block and the current cell goes with the row.
TEST(GridNodes, CtrlDownAndUpTakeTheRowPastAContractedNodeWithTheCurrentCell) {
  RegisterGridEditingWithGrid();
  for (TGridFilterType type : {ftHide, ftSuppress}) {
    SCOPED_TRACE(type == ftHide ? "hide" : "suppress");
    DataGrid grid(10, 3);
    TQvStringGrid& g = grid.g();
    g.FilterType = type;
    g.Navigation()->SetCursorMoveRows(true);
    grid.data().AddNode(3, 3);
    grid.data().ContractNode(3);
    grid.form->Show();
    g.SetFocus();
    g.MoveColRow(2, 2, true, true);
    SendKey(&g, VK_DOWN, ssCtrl);
    const int r2 = type == ftHide ? 3 : 5;
    EXPECT_EQ(g.GetPlainCell(1, r2), "r2");
    EXPECT_EQ(g.Row(), r2);
    grid.data().ExpandNode(RealRowNamed(g, "r3"));
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r3", "r4", "r5", "r2", "r6", "r7", "r8", "r9"}));
    grid.data().ContractNode(2);
    g.MoveColRow(2, r2, true, true);
    SendKey(&g, VK_UP, ssCtrl);
    EXPECT_EQ(g.GetPlainCell(1, 2), "r2");
    EXPECT_EQ(g.Row(), 2);
    grid.data().ExpandNode(3);
    EXPECT_EQ(grid.Names(), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
  }
  RegisterGridEditing(nullptr);
}
