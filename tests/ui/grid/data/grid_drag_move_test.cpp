// A cell drag inside one grid that ends in a move, with the real data features: the drop writes
// the block (making room with inserted rows, which take the dragged rows' heights), and the end of
// the drag removes the origin as one operation with it: moved down by inserted rows only, and
// never over a cell or row the drop just wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "ui/core/drag_drop.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"

namespace {

struct MoveCase {
  const char* what;
  TGridRect origin;
  int dropRow;
  bool insert, removeRows, text;
  DWORD effect;
  std::vector<std::string> names;  // column 1 after the drag
};

// The screen point in the middle of a cell.
TPoint ScreenAt(TQvStringGrid& G, int ACol, int ARow) {
  const TRect r = G.CellRect(ACol, ARow);
  return G.ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

void RunDrag(DataGrid& Grid, const MoveCase& C) {
  TQvStringGrid& g = Grid.g();
  g.SetOptions(g.Options() | goEditing);
  if (C.removeRows) g.SetOptions(g.Options() | goRowSelect);
  TDragDropSettings& s = *g.DragDropSettings();
  s.SetOleInsertRows(C.insert);
  s.SetOleRemoveRows(C.removeRows);
  g.SetSelection(C.origin);
  g.DataServices().BeginCellDrag();
  TGridDropTarget target(&g);
  if (C.text) {
    target.DropText(ScreenAt(g, 1, C.dropRow), Grid.data().GetRectText(TRect{1, C.origin.Top, 1, C.origin.Bottom}, false));
  } else {
    TMemoryStream cells;
    Grid.data().SaveCellsToStream(TRect{C.origin.Left, C.origin.Top, C.origin.Right, C.origin.Bottom}, cells, false);
    target.DropCells(ScreenAt(g, C.origin.Left, C.dropRow), cells);
  }
  g.DataServices().EndCellDrag(int(C.effect));
}

}  // namespace

TEST(GridDragMove, TheOriginGoesOnlyWhereTheDropDidNotWrite) {
  const DWORD move = DROPEFFECT_MOVE, copy = DROPEFFECT_COPY;
  const MoveCase cases[] = {
      {"cells down, rows inserted below the origin", {1, 2, 2, 3}, 6, true, false, false, move,
       {"r0", "r1", "", "", "r4", "r5", "r2", "r3", "r6", "r7", "r8", "r9"}},
      {"cells up, rows inserted above the origin move it down", {1, 2, 2, 3}, 1, true, false, false, move,
       {"r0", "r2", "r3", "r1", "", "", "r4", "r5", "r6", "r7", "r8", "r9"}},
      {"onto the origin's lower part, nothing inserted", {1, 2, 2, 3}, 3, false, false, false, move,
       {"r0", "r1", "", "r2", "r3", "r5", "r6", "r7", "r8", "r9"}},
      {"onto the origin's upper part, nothing inserted: no offset", {1, 3, 2, 4}, 2, false, false, false, move,
       {"r0", "r1", "r3", "r4", "", "r5", "r6", "r7", "r8", "r9"}},
      {"whole rows down", {1, 2, 4, 3}, 6, true, true, false, move,
       {"r0", "r1", "r4", "r5", "r2", "r3", "r6", "r7", "r8", "r9"}},
      {"whole rows up", {1, 2, 4, 3}, 1, true, true, false, move,
       {"r0", "r2", "r3", "r1", "r4", "r5", "r6", "r7", "r8", "r9"}},
      {"whole rows onto themselves", {1, 2, 4, 3}, 3, false, true, false, move,
       {"r0", "r1", "r2", "r3", "r5", "r6", "r7", "r8", "r9"}},
      {"text up with inserted rows", {1, 2, 1, 3}, 1, true, false, true, move,
       {"r0", "r2", "r3", "r1", "", "", "r4", "r5", "r6", "r7", "r8", "r9"}},
      {"a copy keeps the origin", {1, 2, 2, 3}, 6, true, false, false, copy,
       {"r0", "r1", "r2", "r3", "r4", "r5", "r2", "r3", "r6", "r7", "r8", "r9"}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid grid(10, 5);
    RunDrag(grid, c);
    EXPECT_EQ(grid.Names(), c.names);
    EXPECT_EQ(grid.g().DragDropSettings()->DragStartRow, -1);
  }
}

TEST(GridDragMove, CopyAlwaysKeepsTheOriginAndInsertedRowsTakeTheDraggedHeights) {
  DataGrid grid(10, 5);
  grid.g().SetRowHeights(2, 30);
  grid.g().SetRowHeights(3, 35);
  grid.g().DragDropSettings()->SetOleCopyAlways(true);
  RunDrag(grid, MoveCase{"", {1, 2, 2, 3}, 6, true, false, false, DROPEFFECT_MOVE, {}});
  EXPECT_EQ(grid.g().GetPlainCell(1, 2), "r2");
  EXPECT_EQ(grid.g().GetPlainCell(2, 7), "2,3");
  EXPECT_EQ(grid.g().RowHeights(6), 30);
  EXPECT_EQ(grid.g().RowHeights(7), 35);
  // Rows written over keep their own heights.
  DataGrid over(10, 5);
  over.g().SetRowHeights(2, 30);
  RunDrag(over, MoveCase{"", {1, 2, 2, 2}, 6, false, false, false, DROPEFFECT_COPY, {}});
  EXPECT_EQ(over.g().GetPlainCell(1, 6), "r2");
  EXPECT_EQ(over.g().RowHeights(6), over.g().DefaultRowHeight());
}

// A move dropped on a grid that takes no pasted cells (no editing) is refused: the drop reports no
// effect, the target stays as it was and the source keeps the cells it offered.
TEST(GridDragMove, ARefusedDropOnAGridWithoutEditingKeepsTheSourcesCells) {
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "cells");
    DataGrid source(10, 5), target(10, 5);
    TQvStringGrid& a = source.g();
    a.SetOptions(a.Options() | goEditing);
    target.g().SetOptions(target.g().Options() & ~goEditing);
    const std::vector<std::string> before = target.Names();
    a.SetSelection(TGridRect{1, 2, 2, 3});
    a.DataServices().BeginCellDrag();
    TMemoryStream cells;
    source.data().SaveCellsToStream(TRect{1, 2, 2, 3}, cells, false);
    const auto data = std::make_shared<TSourceDataObject>(source.data().GetRectText(TRect{1, 2, 2, 3}, false),
                                                          text ? nullptr : &cells, -1, std::string());
    TGridDropTarget drop(&target.g());
    const TPoint at = ScreenAt(target.g(), 1, 5);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    drop.DragEnter(data, MK_LBUTTON, POINTL{at.X, at.Y}, effect);
    effect = DROPEFFECT_MOVE;
    drop.Drop(data, 0, POINTL{at.X, at.Y}, effect);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    a.DataServices().EndCellDrag(int(effect));
    EXPECT_EQ(target.Names(), before);
    EXPECT_EQ(a.GetPlainCell(1, 2), "r2");
    EXPECT_EQ(a.GetPlainCell(2, 3), "2,3");
  }
}

// Cells dropped on a grid with a hidden column land on the displayed columns from the drop cell
// on, where the user sees them: the hidden column keeps its cell.
TEST(GridDragMove, DroppedCellsLandOnTheDisplayedColumnsPastAHiddenOne) {
  struct Case {
    const char* what;
    int hidden;                     // the target's hidden real column
    std::vector<std::string> row5;  // the target's row 5 after the drop, by real column
  };
  const Case cases[] = {
      {"hidden column right of the block", 4, {"0,5", "r3", "2,3", "3,5", "4,5"}},
      {"hidden column inside the block", 2, {"0,5", "r3", "2,5", "2,3", "4,5"}},
      {"hidden column left of the drop cell", 1, {"0,5", "r5", "r3", "2,3", "4,5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataGrid source(10, 5), target(10, 5);
    target.g().SetOptions(target.g().Options() | goEditing);
    target.g().HideColumn(c.hidden);
    TMemoryStream cells;
    source.data().SaveCellsToStream(TRect{1, 3, 2, 3}, cells, false);
    TGridDropTarget drop(&target.g());
    EXPECT_TRUE(drop.DropCells(ScreenAt(target.g(), 1, 5), cells));
    std::vector<std::string> row;
    for (int col = 0; col < 5; ++col) row.push_back(target.g().Cells(col, 5));
    EXPECT_EQ(row, c.row5);
  }
}

namespace {

// Every text of columns 1 on, shown and hidden rows alike, sorted.
std::vector<std::string> AllTexts(TQvStringGrid& G) {
  std::vector<std::string> v;
  for (int r = 0; r < G.GetRowCountWithHidden(); ++r)
    for (int c = 1; c < G.GetAllColCount(); ++c)
      if (std::string t = G.GetAllCellText(c, r); !t.empty()) v.push_back(t);
  std::sort(v.begin(), v.end());
  return v;
}

// Opens every contracted node from the top; each must bring rows back.
void ExpandEachNode(DataGrid& Grid) {
  TQvStringGrid& g = Grid.g();
  for (int k = 0; k < g.RowCount(); ++k) {
    if (!Grid.data().IsNodeContracted(k)) continue;
    const int before = g.RowCount();
    Grid.data().ExpandNode(g.DisplToRealRow(k));
    EXPECT_FALSE(Grid.data().IsNodeContracted(k)) << "row " << k;
    EXPECT_GT(g.RowCount(), before) << "a contracted node at row " << k << " held no rows";
  }
}

// After a drop: every contracted node brings its rows back, contracting and opening each node
// again keeps every text, and removing all nodes leaves no node mark.
void ExpectNodesHoldEveryRow(DataGrid& Grid, const std::vector<std::string>& Expected) {
  TQvStringGrid& g = Grid.g();
  ExpandEachNode(Grid);
  EXPECT_EQ(Grid.data().GetHiddenRowCount(), 0) << "rows no node brings back";
  for (int k = g.RowCount() - 1; k >= 0; --k)
    if (Grid.data().IsNodeRow(k)) {
      Grid.data().ContractNode(g.DisplToRealRow(k));
      Grid.data().ExpandNode(g.DisplToRealRow(k));
    }
  EXPECT_EQ(Grid.data().GetHiddenRowCount(), 0);
  EXPECT_EQ(AllTexts(g), Expected);
  Grid.data().RemoveAllNodes();
  EXPECT_FALSE(g.HasNodes());
  for (int r = 0; r < g.RowCount(); ++r) EXPECT_NE(g.GetCellType(0, r), ctNode) << "row " << r;
}

}  // namespace

// Whole rows dragged from column 0 on take a node row's node and a summary row's mark along. The
// rows folded into a contracted node do not travel: whatever the drag does, no row is left where
// no node brings it back, a node that arrives holds what it says, and the grid's node count
// stays true.
TEST(GridDragMove, NodeAndSummaryRowsLeaveNoRowUnreachable) {
  enum Kind { kOpenNode, kContractedNode, kSummary };
  const char* const kinds[] = {"open node", "contracted node", "summary row"};
  for (const Kind kind : {kOpenNode, kContractedNode, kSummary})
    for (const bool move : {false, true})
      for (const bool removeRows : {false, true})
        for (const int fixedCols : {1, 0}) {  // a fixed node column takes no dropped cell or mark
          SCOPED_TRACE(std::string(kinds[kind]) + (move ? ", move" : ", copy") + (removeRows ? ", rows" : ", cells") +
                       (fixedCols ? ", fixed node column" : ", node column takes drops"));
          DataGrid grid(12, 4);
          TQvStringGrid& g = grid.g();
          g.SetFixedCols(fixedCols);
          g.SetOptions(g.Options() | goEditing);
          if (kind == kSummary) grid.data().MakeSummaryRow(2);
          else grid.data().AddNode(2, 3);
          if (kind == kContractedNode) grid.data().ContractNode(2);
          const std::vector<std::string> before = AllTexts(g);
          // Rows 2..3 as shown: the node or summary row and the shown row below it.
          std::vector<std::string> dragged;
          for (int r = 2; r <= 3; ++r)
            for (int c = 1; c < 4; ++c) dragged.push_back(g.Cells(c, r));
          if (removeRows) g.SetOptions(g.Options() | goRowSelect);
          TDragDropSettings& s = *g.DragDropSettings();
          s.SetOleEntireRows(true);
          s.SetOleInsertRows(true);
          s.SetOleRemoveRows(removeRows);
          g.SetSelection(TGridRect{1, 2, 3, 3});
          g.DataServices().BeginCellDrag();
          TMemoryStream cells;
          grid.data().SaveCellsToStream(TRect{0, 2, 3, 3}, cells, false);
          TGridDropTarget target(&g);
          target.DropCells(ScreenAt(g, 1, 7), cells);
          g.DataServices().EndCellDrag(int(move ? DROPEFFECT_MOVE : DROPEFFECT_COPY));

          std::vector<std::string> expected = before;
          if (!move) expected.insert(expected.end(), dragged.begin(), dragged.end());
          std::sort(expected.begin(), expected.end());
          EXPECT_EQ(AllTexts(g), expected);
          ExpectNodesHoldEveryRow(grid, expected);
        }
}

namespace {

// The texts of columns 1 on of the given real rows.
std::vector<std::string> RowTexts(TQvStringGrid& G, std::initializer_list<int> RealRows) {
  std::vector<std::string> v;
  for (const int r : RealRows)
    for (int c = 1; c < G.GetAllColCount(); ++c) v.push_back(G.GetAllCellText(c, r));
  return v;
}

// A multiset of texts less another, the empty texts left out.
std::vector<std::string> Without(std::vector<std::string> All, const std::vector<std::string>& Gone) {
  for (const std::string& t : Gone) {
    const auto it = std::find(All.begin(), All.end(), t);
    if (!t.empty() && it != All.end()) All.erase(it);
  }
  return All;
}

}  // namespace

// Two whole rows dropped over a contracted node row, over a row inside an open node or over a
// summary row, with nothing inserted. A contracted node under the drop opens first: the block
// writes over the node row and the rows that were folded into it, as the user sees them once
// open, and no row stays folded under a mark the drop replaced. Whatever the block holds (plain
// rows, a node row, a summary row), only the texts written over are gone and every node can be
// opened, closed and removed again.
TEST(GridDragMove, DropsOntoNodeAndSummaryRowsLeaveNoRowFolded) {
  enum Target { kContractedNode, kInsideOpenNode, kSummaryRow };
  const char* const targets[] = {"onto a contracted node", "inside an open node", "onto a summary row"};
  const int targetReal[] = {2, 3, 6};
  const char* const blocks[] = {"plain rows", "a node row", "a summary row"};
  const int blockReal[] = {8, 10, 13};
  for (const Target target : {kContractedNode, kInsideOpenNode, kSummaryRow})
    for (int block = 0; block < 3; ++block)
      for (const bool move : {false, true})
        for (const bool removeRows : {false, true})
          for (const int fixedCols : {1, 0}) {
            SCOPED_TRACE(std::string(targets[target]) + ", " + blocks[block] + (move ? ", move" : ", copy") +
                         (removeRows ? ", rows" : ", cells") +
                         (fixedCols ? ", fixed node column" : ", node column takes drops"));
            DataGrid grid(16, 4);
            TQvStringGrid& g = grid.g();
            g.SetFixedCols(fixedCols);
            g.SetOptions(g.Options() | goEditing);
            grid.data().AddNode(2, 3);  // rows 2..4
            grid.data().MakeSummaryRow(6);
            grid.data().AddNode(10, 2);  // rows 10..11
            grid.data().MakeSummaryRow(13);
            if (target == kContractedNode) grid.data().ContractNode(2);
            const int t = targetReal[target], b = blockReal[block];
            // Once open, the block writes over the target's real row and the one below it.
            const std::vector<std::string> overwritten = RowTexts(g, {t, t + 1});
            const std::vector<std::string> dragged = RowTexts(g, {b, b + 1});
            std::vector<std::string> expected = Without(AllTexts(g), overwritten);
            if (!move) expected.insert(expected.end(), dragged.begin(), dragged.end());
            std::sort(expected.begin(), expected.end());

            if (removeRows) g.SetOptions(g.Options() | goRowSelect);
            TDragDropSettings& s = *g.DragDropSettings();
            s.SetOleEntireRows(true);
            s.SetOleInsertRows(false);
            s.SetOleRemoveRows(removeRows);
            const int from = g.RealToDisplRow(b);
            g.SetSelection(TGridRect{1, from, 3, from + 1});
            g.DataServices().BeginCellDrag();
            TMemoryStream cells;
            grid.data().SaveCellsToStream(TRect{0, from, 3, from + 1}, cells, false);
            TGridDropTarget drop(&g);
            EXPECT_TRUE(drop.DropCells(ScreenAt(g, 1, g.RealToDisplRow(t)), cells));
            g.DataServices().EndCellDrag(int(move ? DROPEFFECT_MOVE : DROPEFFECT_COPY));

            EXPECT_EQ(AllTexts(g), expected);
            ExpectNodesHoldEveryRow(grid, expected);
          }
}

// Under the disjunct row selection, selected rows moved onto other rows of the same grid go (or
// only lose their cells) and the rows the drop wrote are not left selected, even one that was
// selected before: neither their flags nor the selection order name them, and a row the drop
// wrote stays. Rows hidden or folded into a contracted node above change nothing of it,
// whichever numbering the selection keeps.
TEST(GridDragMove, DisjunctSelectedRowsDroppedOnOtherRowsLeaveThoseRowsUnselected) {
  enum Above { kNothing, kHiddenRow, kContractedNode };
  for (const Above above : {kNothing, kHiddenRow, kContractedNode})
    for (const bool removeRows : {true, false})
      for (const bool persistent : {false, true})
        for (const bool targetSelected : {false, true}) {
          SCOPED_TRACE(std::string(above == kNothing ? "nothing" : above == kHiddenRow ? "a hidden row" : "a contracted node") +
                       " above" + (removeRows ? ", rows removed" : ", cells cleared") +
                       (persistent ? ", persistent" : "") + (targetSelected ? ", dropped on a selected row" : ""));
          DataGrid grid(14, 3);
          TQvStringGrid& g = grid.g();
          g.SetFixedRows(1);
          g.SetOptions(g.Options() | goEditing | goRowSelect);
          if (above == kHiddenRow) grid.data().HideRows(1, 1);
          if (above == kContractedNode) {
            grid.data().AddNode(1, 3);
            grid.data().ContractNode(1);
          }
          g.MouseActions()->SetDisjunctRowSelect(true);
          g.MouseActions()->SetRowSelectPersistent(persistent);
          TDragDropSettings& s = *g.DragDropSettings();
          s.SetOleInsertRows(false);
          s.SetOleRemoveRows(removeRows);
          const std::vector<std::string> before = grid.Names();
          const TGridRect origin{1, 3, 2, 4};
          g.SetSelection(origin);
          for (const int r : {3, 4}) g.SetRowSelected(g.DisplToSelectionRow(r), true);
          if (targetSelected) g.SetRowSelected(g.DisplToSelectionRow(7), true);
          const std::vector<int> sourceReals = {g.DisplToRealRow(3), g.DisplToRealRow(4)};
          g.DataServices().BeginCellDrag();
          TMemoryStream cells;
          grid.data().SaveCellsToStream(TRect{origin.Left, origin.Top, origin.Right, origin.Bottom}, cells, false);
          TGridDropTarget target(&g);
          target.DropCells(ScreenAt(g, 1, 7), cells);
          g.DataServices().EndCellDrag(int(DROPEFFECT_MOVE));

          std::vector<std::string> names = before;
          names[7] = before[3];
          names[8] = before[4];
          if (removeRows) {
            names.erase(names.begin() + 3, names.begin() + 5);
          } else {
            names[3] = names[4] = "";
          }
          EXPECT_EQ(grid.Names(), names);
          // The selected rows now: none once they went, else the emptied source rows.
          std::vector<int> selected;
          const std::vector<bool>& flags = g.RowSelectedFlags();
          for (std::size_t r = 0; r < flags.size(); ++r)
            if (flags[r]) selected.push_back(static_cast<int>(r));
          const std::vector<int> expected = removeRows ? std::vector<int>{} : sourceReals;
          EXPECT_EQ(selected, expected);
          std::vector<int> order;
          for (int i = 0; i < g.SelectedRowList()->Count(); ++i) order.push_back(g.SelectedRowList()->Items(i));
          std::sort(order.begin(), order.end());
          EXPECT_EQ(order, expected);
          EXPECT_EQ(g.GetSelectedRowCount(), static_cast<int>(expected.size()));
          const int dropped = removeRows ? 5 : 7;
          for (const int r : {dropped, dropped + 1}) EXPECT_FALSE(g.GetRowSelected(g.DisplToSelectionRow(r))) << r;
        }
}
