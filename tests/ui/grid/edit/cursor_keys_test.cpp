// The grid's own key-down and key-up steps after the engine moved the cell: arrows over hidden
// columns, rows of height 0 and merged cells, wrapping at the edges, moving rows with Ctrl+Up and
// Ctrl+Down, disabled rows, End over rows, and the disjunct cell selection by keyboard.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/cell_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/grid_types.h"

namespace {

TPoint Current(const EditStage& Stage) { return {Stage.grid->Col(), Stage.grid->Row()}; }

// Editing off, so that the arrows only move.
struct KeyGrid : EditStage {
  KeyGrid(int Cols = 5, int Rows = 6) : EditStage(Cols, Rows) {
    grid->SetOptions((grid->Options() & ~goEditing) | goRangeSelect);
  }
  void Start(int ACol, int ARow) {
    Show();
    grid->MoveColRow(ACol, ARow, true, true);
  }
};

struct MoveCase {
  const char* name;
  TPoint from;
  std::uint16_t key;
  TPoint to;
};

// Each case on a fresh grid of Cols x Rows columns and rows, set up by Setup: the key pressed on
// the cell `from` leaves the current cell on `to`.
template <std::size_t N>
void ExpectMoves(const MoveCase (&Cases)[N], int Cols, int Rows, const std::function<void(TQvStringGrid&)>& Setup) {
  for (const MoveCase& c : Cases) {
    SCOPED_TRACE(c.name);
    KeyGrid stage(Cols, Rows);
    Setup(*stage.grid);
    stage.Start(c.from.X, c.from.Y);
    ASSERT_EQ(Current(stage), c.from);
    stage.Key(c.key);
    EXPECT_EQ(Current(stage), c.to);
  }
}

}  // namespace

// 8 columns, 8 rows: column 3 has width 0, row 4 height 0, (5,6)-(6,6) and (1,1)-(1,2) are merged.
TEST(CursorKeys, ArrowsStepOverHiddenColumnsRowsOfHeightZeroAndMergedCells) {
  const MoveCase cases[] = {
      {"right over a hidden column", {2, 2}, VK_RIGHT, {4, 2}},
      {"left over a hidden column", {4, 2}, VK_LEFT, {2, 2}},
      {"down over a row of height 0", {2, 3}, VK_DOWN, {2, 5}},
      {"up over a row of height 0", {2, 5}, VK_UP, {2, 3}},
      {"right into a merge", {4, 6}, VK_RIGHT, {5, 6}},
      {"right out of a merge", {5, 6}, VK_RIGHT, {7, 6}},
      {"left into a merge lands on its base", {7, 6}, VK_LEFT, {5, 6}},
      {"down out of a vertical merge", {1, 1}, VK_DOWN, {1, 3}},
      {"up into a vertical merge", {1, 3}, VK_UP, {1, 1}},
      {"down in the last row stays", {2, 7}, VK_DOWN, {2, 7}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyGrid stage(8, 8);
    stage.grid->SetColWidths(3, 0);
    stage.grid->SetRowHeights(4, 0);
    stage.grid->MergeCells(5, 6, 2, 1);
    stage.grid->MergeCells(1, 1, 1, 2);
    stage.Start(c.from.X, c.from.Y);
    stage.Key(c.key);
    EXPECT_EQ(Current(stage), c.to);
  }
}

// 7 columns with real column 1 hidden and real columns 2..3 merged in row 1: shown, the merge is
// columns 1..2. A key read beside it takes the merge of the cell under the current one.
TEST(CursorKeys, RightOfAHiddenColumnKeysReadTheMergeOfTheCurrentCell) {
  const MoveCase cases[] = {
      {"F2 right of the merge stays", {3, 1}, VK_F2, {3, 1}},
      {"right of the merge steps right", {3, 1}, VK_RIGHT, {4, 1}},
      {"left into the merge lands on its base", {3, 1}, VK_LEFT, {1, 1}},
      {"right out of the merge", {1, 1}, VK_RIGHT, {3, 1}},
  };
  ExpectMoves(cases, 7, 6, [](TQvStringGrid& G) {
    G.MergeCells(2, 1, 2, 1);
    G.HideColumn(1);
  });
}

// 8 columns with real columns 2..4 merged in row 1 and real column 3 hidden: shown, the merge is
// columns 2..3 and column 4 is real column 5. Keys leaving the merge to the right land on the
// shown column right of it, not one further.
TEST(CursorKeys, AHiddenColumnInsideAMergeTakesNoStepAcrossIt) {
  const MoveCase cases[] = {
      {"right out of the merge", {2, 1}, VK_RIGHT, {4, 1}},
      {"tab out of the merge", {2, 1}, VK_TAB, {4, 1}},
      {"left into the merge lands on its base", {4, 1}, VK_LEFT, {2, 1}},
      {"right below the merge", {2, 2}, VK_RIGHT, {3, 2}},
  };
  ExpectMoves(cases, 8, 6, [](TQvStringGrid& G) {
    G.SetOptions(G.Options() | goTabs);
    G.MergeCells(2, 1, 3, 1);
    G.HideColumn(3);
  });
}

struct EdgeCase {
  TCursorAdvance mode;
  TPoint from;
  std::uint16_t key;
  TPoint to;
};

// Normal cells are columns 1..4 and rows 1..5.
TEST(CursorKeys, LoopAndSnakeWrapAtTheEdgesOfTheNormalCells) {
  const EdgeCase cases[] = {
      {caLoop, {4, 2}, VK_RIGHT, {1, 2}},  {caSnake, {4, 2}, VK_RIGHT, {1, 3}},
      {caSnake, {4, 5}, VK_RIGHT, {1, 5}},  // never below the last normal row
      {caLoop, {1, 2}, VK_LEFT, {4, 2}},   {caSnake, {1, 2}, VK_LEFT, {4, 1}},
      {caSnake, {1, 1}, VK_LEFT, {4, 1}},  {caLoop, {2, 5}, VK_DOWN, {2, 1}},
      {caSnake, {2, 5}, VK_DOWN, {3, 1}},  {caSnake, {4, 5}, VK_DOWN, {4, 1}},
      {caLoop, {2, 1}, VK_UP, {2, 5}},     {caSnake, {2, 1}, VK_UP, {1, 5}},
      {caDefault, {4, 2}, VK_RIGHT, {4, 2}}, {caDefault, {2, 5}, VK_DOWN, {2, 5}},
      {caSnake, {2, 2}, VK_RIGHT, {3, 2}},  // inside the grid the arrows move as ever
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " from " + std::to_string(c.from.X) + "," + std::to_string(c.from.Y) +
                 " key " + std::to_string(c.key));
    KeyGrid stage;
    stage.grid->Navigation()->SetCursorAdvance(c.mode);
    stage.Start(c.from.X, c.from.Y);
    stage.Key(c.key);
    EXPECT_EQ(Current(stage), c.to);
  }
}

namespace {
std::vector<std::string> ColumnTexts(TQvStringGrid& Grid, int ACol) {
  std::vector<std::string> texts;
  for (int r = 1; r < Grid.RowCount(); ++r) texts.push_back(Grid.Cells(ACol, r));
  return texts;
}

struct RowMoveGrid : KeyGrid {
  RowMoveGrid() {
    grid->Navigation()->SetCursorMoveRows(true);
    for (int r = 1; r < grid->RowCount(); ++r) grid->SetCells(1, r, std::string(1, static_cast<char>('a' + r - 1)));
  }
};
}  // namespace

TEST(CursorKeys, CtrlUpAndDownMoveTheCurrentRowOrTheSelectedBlock) {
  {
    SCOPED_TRACE("one row down, the cell follows");
    RowMoveGrid stage;
    stage.Start(2, 2);
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
    EXPECT_EQ(Current(stage), (TPoint{2, 3}));
    stage.Key(VK_UP, ssCtrl);
    stage.Key(VK_UP, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"b", "a", "c", "d", "e"}));
    EXPECT_EQ(Current(stage), (TPoint{2, 1}));
  }
  {
    SCOPED_TRACE("at the edges nothing moves");
    RowMoveGrid stage;
    stage.Start(2, 5);
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Current(stage), (TPoint{2, 5}));
    stage.grid->MoveColRow(2, 1, true, true);
    stage.Key(VK_UP, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Current(stage), (TPoint{2, 1}));
  }
  {
    SCOPED_TRACE("a three-row block moves down and stays selected");
    RowMoveGrid stage;
    stage.Start(2, 1);
    stage.Key(VK_DOWN, ssShift);
    stage.Key(VK_DOWN, ssShift);
    ASSERT_EQ(stage.grid->Selection(), (TGridRect{2, 1, 2, 3}));
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(stage.grid->Selection(), (TGridRect{1, 2, 4, 4}));
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"d", "e", "a", "b", "c"}));
    stage.Key(VK_DOWN, ssCtrl);  // the block's bottom is the last row
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"d", "e", "a", "b", "c"}));
    EXPECT_EQ(stage.grid->Selection(), (TGridRect{1, 3, 4, 5}));
  }
  {
    SCOPED_TRACE("a fixed footer row stays last: the last data row moves no further");
    RowMoveGrid stage;
    stage.grid->SetFixedFooters(1);
    stage.Start(2, 4);
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(Current(stage), (TPoint{2, 4}));
    stage.Key(VK_DOWN, ssShift);
    stage.Key(VK_UP, ssShift);
    stage.Key(VK_UP, ssShift);
    stage.Key(VK_DOWN, ssCtrl);
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  }
  {
    SCOPED_TRACE("without CursorMoveRows Ctrl+Down only moves the cell");
    RowMoveGrid stage;
    stage.grid->Navigation()->SetCursorMoveRows(false);
    stage.Start(2, 2);
    stage.Key(VK_DOWN, ssCtrl);
    EXPECT_EQ(ColumnTexts(*stage.grid, 1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  }
}

struct DisabledCase {
  const char* name;
  std::vector<int> disabled;
  int from;
  std::uint16_t key;
  int to;
};

TEST(CursorKeys, ArrowsSkipDisabledRows) {
  const DisabledCase cases[] = {
      {"down over two disabled rows", {2, 3}, 1, VK_DOWN, 4},
      {"up over two disabled rows", {2, 3}, 4, VK_UP, 1},
      {"only disabled rows below: stays", {4, 5}, 3, VK_DOWN, 3},
      {"only disabled rows above: stays", {1, 2}, 3, VK_UP, 3},
      {"an enabled neighbour is taken as ever", {3}, 1, VK_DOWN, 2},
  };
  for (const DisabledCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyGrid stage;
    stage.Start(2, c.from);
    for (int r : c.disabled) stage.grid->SetRowEnabled(r, false);
    ASSERT_EQ(stage.grid->Row(), c.from);
    stage.Key(c.key);
    EXPECT_EQ(stage.grid->Row(), c.to);
  }
}

struct EndRowCase {
  const char* name;
  int fixedFooters;
  bool lastRowHidden;
  int to;
};

// End with heFirstLastRow, 8 rows: the last data row, above fixed footers, past a row of height 0.
TEST(CursorKeys, EndOverRowsReachesTheLastDataRow) {
  const EndRowCase cases[] = {
      {"no footers: the grid's last row", 0, false, 7},
      {"one fixed footer: the row above it", 1, false, 6},
      {"a last row of height 0 is skipped", 0, true, 6},
  };
  for (const EndRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      KeyGrid stage(5, 8);
      stage.grid->Navigation()->SetHomeEndKey(heFirstLastRow);
      stage.grid->SetFixedFooters(c.fixedFooters);
      if (c.lastRowHidden) stage.grid->SetRowHeights(7, 0);
      stage.Start(2, 2);
      stage.Key(VK_END);
      EXPECT_EQ(Current(stage), (TPoint{2, c.to})) << "by the keyboard";
    }
    {
      // The key-down step alone (as an editor's hand-back runs it): the engine's End goes to the
      // last column, the row target to the last data row.
      KeyGrid stage(5, 8);
      stage.grid->Navigation()->SetHomeEndKey(heFirstLastRow);
      stage.grid->SetFixedFooters(c.fixedFooters);
      if (c.lastRowHidden) stage.grid->SetRowHeights(7, 0);
      stage.Start(2, 2);
      std::uint16_t key = VK_END;
      stage.Cycle().KeyDown(key, 0);
      EXPECT_EQ(stage.grid->Row(), c.to) << "by the key-down step";
    }
  }
}

TEST(CursorKeys, ShiftArrowsAndSpaceBuildTheDisjunctCellSelection) {
  KeyGrid stage;
  stage.grid->MouseActions()->SetDisjunctCellSelect(true);
  stage.Start(1, 1);
  TCellList& list = *stage.grid->SelectedCells();
  stage.Key(VK_RIGHT, ssShift);
  stage.Key(VK_DOWN, ssShift);
  // The selection (1,1)-(2,2) but the current cell.
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.HasValue({1, 1}) && list.HasValue({2, 1}) && list.HasValue({1, 2}));
  EXPECT_FALSE(list.HasValue({2, 2}));

  stage.grid->MoveColRow(3, 3, true, true);
  stage.Key(VK_SPACE);  // starts the list again from the current cell
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.HasValue({3, 3}));
  stage.grid->MoveColRow(4, 4, true, true);
  stage.Key(VK_SPACE, ssCtrl);  // Ctrl adds
  EXPECT_EQ(list.Count(), 2);
  stage.Key(VK_SPACE, ssCtrl);  // and takes a listed cell away
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.HasValue({4, 4}));

  stage.grid->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
  stage.Key(VK_SPACE, ssCtrl);  // refused by OnSelectCell
  EXPECT_EQ(list.Count(), 1);
}

TEST(CursorKeys, AlwaysEditOpensTheEditorOnTheCellAnArrowReaches) {
  KeyGrid stage;
  stage.grid->SetOptions(stage.grid->Options() | goEditing);
  stage.grid->OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ACol == 3 && ARow == 2) CanEdit = false;
  };
  stage.Start(2, 2);
  stage.grid->Navigation()->SetAlwaysEdit(true);
  stage.Key(VK_RIGHT);  // onto a cell that may not be edited
  EXPECT_EQ(Current(stage), (TPoint{3, 2}));
  EXPECT_FALSE(stage.EditorShown());
  stage.Key(VK_LEFT);
  EXPECT_EQ(Current(stage), (TPoint{2, 2}));
  EXPECT_TRUE(stage.EditorShown());
}

TEST(ScrollFollow, AScrollClosesAnOpenSpecialEditorButLeavesThePlainTextEditorOpen) {
  {
    EditStage stage(5, 40);
    stage.grid->DefaultEditor = edSpinEdit;
    stage.grid->SetCells(1, 8, "4");
    stage.Show();
    stage.grid->MoveColRow(1, 8, true, true);
    stage.Key(VK_F2);
    ASSERT_TRUE(stage.grid->EditorActive());
    TControl* spin = stage.Cycle().ActiveEditorControl();
    stage.grid->SetTopRow(3);  // the cell stays in view
    EXPECT_FALSE(stage.grid->EditorActive());
    EXPECT_FALSE(spin->Visible());
  }
  {
    EditStage stage(5, 40);
    stage.grid->SetCells(1, 8, "4");
    stage.Show();
    stage.grid->MoveColRow(1, 8, true, true);
    stage.Key(VK_F2);
    ASSERT_TRUE(stage.EditorShown());
    stage.grid->SetTopRow(3);  // the cell stays in view
    EXPECT_TRUE(stage.EditorShown());
  }
}
