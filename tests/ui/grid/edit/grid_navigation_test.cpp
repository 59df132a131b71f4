// Moving through the grid by keys: Tab across read-only and merged cells, the Enter advance in
// each direction, the grid's own keys and the incremental goto in the sorted column.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/grid_data_scope.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/search_panel.h"
#include "ui/controls/grid_button.h"
#include "tests/ui/grid/edit/edit_stage.h"

namespace {

// X is the column and Y the row, so {3, 1} in the expectations means column 3, row 1.
TPoint Current(const EditStage& Stage) { return {Stage.grid->Col(), Stage.grid->Row()}; }

// Columns 1..4 and rows 1..4 hold data; (2,1) is read-only and (3,1) spans to column 4.
struct TabStage : EditStage {
  TabStage() {
    // Tab moves between cells only with goTabs set; the base stage's other options are kept.
    grid->SetOptions(grid->Options() | goTabs);
    grid->GetCellProperties(2, 1)->ReadOnly = true;
    grid->MergeCells(3, 1, 2, 1);
    Show();
  }
};

TEST(TabAdvance, TabSkipsReadOnlyCellsAndMergesAndWrapsBothWays) {
  TabStage stage;
  // Starts at (1,1). The read-only (2,1) is skipped, and the merge is one stop at its first cell
  // (3,1), so the next Tab goes straight to (1,2).
  const TPoint forward[] = {{3, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3}};
  for (const TPoint& p : forward) {
    stage.Key(VK_TAB);
    EXPECT_EQ(Current(stage), p);
  }
  // The same stops in reverse. Coming back from (1,2), Tab has to land on the merge's first cell
  // (3,1), not on the covered (4,1), and then skip (2,1).
  const TPoint backward[] = {{4, 2}, {3, 2}, {2, 2}, {1, 2}, {3, 1}, {1, 1}};
  for (const TPoint& p : backward) {
    stage.Key(VK_TAB, ssShift);
    EXPECT_EQ(Current(stage), p);
  }
  // From the first data cell backwards to the last, and from there forwards to the first.
  stage.Key(VK_TAB, ssShift);
  EXPECT_EQ(Current(stage), (TPoint{4, 5}));
  stage.Key(VK_TAB);
  EXPECT_EQ(Current(stage), (TPoint{1, 1}));
}

TEST(TabAdvance, AnOpenEditIsCommittedBeforeTabMovesOn) {
  TabStage stage;
  // Typing opens the editor on (1,1). Tab must write "x" into that cell before it moves, since
  // afterwards the current cell is (3,1).
  stage.Type("x");
  ASSERT_TRUE(stage.EditorShown());
  stage.Key(VK_TAB);
  EXPECT_EQ(stage.grid->Cells(1, 1), "x");
  EXPECT_EQ(Current(stage), (TPoint{3, 1}));
}

TEST(TabAdvance, StopsAfterOneRoundWhenNoCellMayBeEntered) {
  TabStage stage;
  // With every cell refused, the search for a cell to enter has no target. It must end after one
  // round, or the key press would never return.
  stage.grid->OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
  stage.Key(VK_TAB);
  stage.Key(VK_TAB, ssShift);
  // The walk came back and stopped; the grid still answers.
  EXPECT_GE(stage.grid->Col(), 1);
  EXPECT_GE(stage.grid->Row(), 1);
}

TEST(TabAdvance, AKeyHandlerThatChangesTabKeepsTheCell) {
  TabStage stage;
  // The handler runs before the grid acts on the key, so setting Key to 0 cancels the move.
  stage.grid->OnKeyDown = [](TObject*, std::uint16_t& Key, TShiftState) {
    if (Key == VK_TAB) Key = 0;
  };
  stage.Key(VK_TAB);
  EXPECT_EQ(Current(stage), (TPoint{1, 1}));
}

// One step of the Enter advance. With forward false the step goes backwards, and loop tells
// whether it may wrap round at the end of its path.
struct AdvanceCase {
  TAdvanceDirection direction;
  TPoint from;
  bool forward;
  bool loop;
  TPoint to;
};

TEST(EnterAdvance, MovesByDirectionWrapsAndStopsAtTheEndOfARow) {
  // Plain left-right continues in the next row, (4,1) to (1,2), and from the last cell (4,5) wraps
  // to (1,1) only with loop. The in-row direction never leaves its row: (4,2) wraps to (1,2) or
  // stays. Top-bottom does the same over columns, (1,5) to (2,1).
  const AdvanceCase cases[] = {
      {adLeftRight, {1, 1}, true, true, {2, 1}},
      {adLeftRight, {4, 1}, true, true, {1, 2}},
      {adLeftRight, {4, 5}, true, true, {1, 1}},
      {adLeftRight, {4, 5}, true, false, {4, 5}},
      {adLeftRight, {1, 2}, false, true, {4, 1}},
      {adTopBottom, {1, 1}, true, true, {1, 2}},
      {adTopBottom, {1, 5}, true, true, {2, 1}},
      {adTopBottom, {2, 1}, false, true, {1, 5}},
      {adLeftRightInRow, {4, 2}, true, false, {4, 2}},
      {adLeftRightInRow, {4, 2}, true, true, {1, 2}},
      {adTopBottomInCol, {2, 5}, true, true, {2, 1}},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction) + " from " + std::to_string(c.from.X) + "," + std::to_string(c.from.Y));
    EditStage stage;
    stage.Show();
    TNavigation* nav = stage.grid->Navigation();
    nav->SetAdvanceOnEnter(true);
    nav->SetAdvanceDirection(c.direction);
    nav->SetAdvanceOnEnterLoop(c.loop);
    stage.grid->MoveColRow(c.from.X, c.from.Y, true, true);
    // The step is called directly, so no editor or key handling takes part. The fifth argument is
    // the direction, true for forward.
    stage.Cycle().AdvanceAfterEnter(c.from.X, c.from.Y, false, false, c.forward, false, false);
    EXPECT_EQ(Current(stage), c.to);
  }
}

TEST(EnterAdvance, EnterInTheEditorCommitsAndMovesOnAndAtTheEndAsksForANewRow) {
  EditStage stage;
  stage.Show();
  TNavigation* nav = stage.grid->Navigation();
  nav->SetAdvanceOnEnter(true);
  nav->SetAdvanceInsert(true);
  std::vector<int> added;
  stage.grid->OnAutoAddRow = [&](TObject*, int ARow) { added.push_back(ARow); };
  stage.Type("a");
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.grid->Cells(1, 1), "a");
  EXPECT_EQ(Current(stage), (TPoint{2, 1}));
  // The last cell of the last row: a row is added when OnCanAddRow allows it.
  bool allow = false;
  stage.grid->OnCanAddRow = [&](TObject*, bool& CanAdd) { CanAdd = allow; };
  stage.grid->MoveColRow(4, 5, true, true);
  // (4,5) is the last cell, so the advance would need a new row. The refusal leaves 6 rows and the
  // current cell where it was.
  stage.Cycle().AdvanceAfterEnter(4, 5, false, false, true, false, false);
  EXPECT_EQ(stage.grid->RowCount(), 6);
  EXPECT_EQ(Current(stage), (TPoint{4, 5}));
  allow = true;
  // The row is appended with index 6, which OnAutoAddRow reports, and the current cell becomes its
  // first data column.
  stage.Cycle().AdvanceAfterEnter(4, 5, false, false, true, false, false);
  EXPECT_EQ(stage.grid->RowCount(), 7);
  EXPECT_EQ(added, (std::vector<int>{6}));
  EXPECT_EQ(Current(stage), (TPoint{1, 6}));
}

TEST(EnterAdvance, AnAutoAdvanceHandlerMayRedirectOrRefuseTheMove) {
  EditStage stage;
  stage.Show();
  stage.grid->Navigation()->SetAdvanceOnEnter(true);
  bool allow = true;
  // The target arguments come row first, then column. Both are set before Allow, so one handler
  // serves the redirected and the refused case.
  stage.grid->OnAutoAdvance = [&](TObject*, int, int, int& NewRow, int& NewCol, bool& Allow) {
    NewRow = 3;
    NewCol = 3;
    Allow = allow;
  };
  // The ordinary step from (1,1) would be (2,1); reaching (3,3) shows that the handler's target
  // was used.
  stage.Cycle().AdvanceAfterEnter(1, 1, false, false, true, false, false);
  EXPECT_EQ(Current(stage), (TPoint{3, 3}));
  // From (3,3) the ordinary step would go on to (4,3); with Allow false the cell has to stay.
  allow = false;
  stage.Cycle().AdvanceAfterEnter(3, 3, false, false, true, false, false);
  EXPECT_EQ(Current(stage), (TPoint{3, 3}));
}

// A repeated Enter on the cell the advance started from stays put; once the current row is set,
// that start is forgotten and the repeated Enter moves on.
TEST(EnterAdvance, SettingTheCurrentRowForgetsWhereTheAdvanceStarted) {
  for (const bool setRow : {false, true}) {
    SCOPED_TRACE(setRow ? "current row set between" : "nothing between");
    EditStage stage;
    stage.Show();
    TNavigation* nav = stage.grid->Navigation();
    nav->SetAdvanceOnEnter(true);
    nav->SetAdvanceDirection(adLeftRightInRow);
    nav->SetAdvanceOnEnterLoop(false);
    stage.grid->MoveColRow(4, 2, true, true);
    // The end of the row without looping: the start is kept, the cell stays.
    stage.Cycle().AdvanceAfterEnter(4, 2, false, false, true, false, false);
    ASSERT_EQ(Current(stage), (TPoint{4, 2}));
    // Looping is now allowed, so an advance that really runs is visible as a move from (4,2) to
    // (1,2).
    nav->SetAdvanceOnEnterLoop(true);
    // The row is already 2, so this changes no position; its one effect here is to drop the
    // remembered start.
    if (setRow) stage.grid->SetCurrentRow(2);
    // The sixth argument is true here and false in the first call: it marks the repeated Enter,
    // for which the remembered start counts.
    stage.Cycle().AdvanceAfterEnter(4, 2, false, false, true, true, false);
    EXPECT_EQ(Current(stage), setRow ? (TPoint{1, 2}) : (TPoint{4, 2}));
  }
}

TEST(GridKeys, KeysTheGridTakesBeforeTheEngine) {
  EditStage stage(5, 30);
  stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
  stage.Show();
  TNavigation* nav = stage.grid->Navigation();

  // Scroll-only navigation moves the view, not the cell.
  nav->SetMoveScrollOnly(true);
  // The view scrolls from top row 1 to 2 while the current cell remains (1,1).
  stage.Key(VK_DOWN);
  EXPECT_EQ(stage.grid->TopRow(), 2);
  EXPECT_EQ(Current(stage), (TPoint{1, 1}));
  nav->SetMoveScrollOnly(false);

  // Home and End go to the first and the last cell.
  nav->SetHomeEndKey(heFirstLastCell);
  stage.grid->MoveColRow(3, 3, true, true);
  stage.Key(VK_HOME);
  EXPECT_EQ(Current(stage), (TPoint{1, 1}));
  stage.Key(VK_END);
  EXPECT_EQ(Current(stage), (TPoint{4, 29}));

  // Insert and Delete by their settings.
  stage.Key(VK_INSERT);
  EXPECT_EQ(stage.grid->RowCount(), 30);
  nav->SetAllowInsertRow(true);
  std::vector<int> inserted;
  stage.grid->OnAutoInsertRow = [&](TObject*, int ARow) { inserted.push_back(ARow); };
  stage.grid->MoveColRow(1, 2, true, true);
  stage.Key(VK_INSERT);
  EXPECT_EQ(stage.grid->RowCount(), 31);
  EXPECT_EQ(inserted, (std::vector<int>{2}));
  nav->SetAllowDeleteRow(true);
  // Row 2 is the row just inserted. The two texts tell which row Delete removes: once row 2 is
  // gone, "stays" has moved up into its place.
  stage.grid->SetCells(1, 2, "gone");
  stage.grid->SetCells(1, 3, "stays");
  stage.Key(VK_DELETE);
  EXPECT_EQ(stage.grid->RowCount(), 30);
  EXPECT_EQ(stage.grid->Cells(1, 2), "stays");

  // Ctrl+A selects the data cells.
  stage.Key('A', ssCtrl);
  EXPECT_EQ(stage.grid->Selection(), (TGridRect{1, 1, 4, 29}));

  // Down on the last row appends a row with AppendOnArrowDown.
  nav->SetAppendOnArrowDown(true);
  stage.grid->MoveColRow(1, 29, true, true);
  // Row 29 is the last one, so Down has nowhere to go and appends a row instead: 30 becomes 31.
  stage.Key(VK_DOWN);
  EXPECT_EQ(stage.grid->RowCount(), 31);
}

TEST(GridKeys, SpaceTogglesACheckBoxCellOnlyWhereItMayBeEdited) {
  EditStage stage;
  stage.grid->SetCells(2, 2, "N");
  TCellGraphic* check = stage.grid->NewCellGraphic(2, 2);
  check->SetCellType(ctCheckBox);
  stage.grid->MoveColRow(2, 2, true, true);
  stage.Show();
  std::vector<bool> clicks;
  stage.grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { clicks.push_back(State); };
  // The handler receives the state after the toggle, so the first press reports true.
  stage.Key(VK_SPACE);
  bool state = false;
  stage.grid->GetCheckBoxState(2, 2, state);
  EXPECT_TRUE(state);
  EXPECT_EQ(clicks, (std::vector<bool>{true}));
  // On a read-only cell Space must leave the box checked. CheckAlwaysActive below overrides that,
  // and the next press clears it.
  stage.grid->GetCellProperties(2, 2)->ReadOnly = true;
  stage.Key(VK_SPACE);
  stage.grid->GetCheckBoxState(2, 2, state);
  EXPECT_TRUE(state);
  stage.grid->ControlLook()->SetCheckAlwaysActive(true);
  stage.Key(VK_SPACE);
  stage.grid->GetCheckBoxState(2, 2, state);
  EXPECT_FALSE(state);
}

TEST(GridKeys, ClipboardKeysReachTheGridsEventsAndNeverTheEditor) {
  EditStage stage;
  stage.grid->Navigation()->SetAllowClipboardShortCuts(true);
  stage.Show();
  std::vector<std::string> seen;
  stage.grid->OnClipboardCopy = [&](TObject*, bool&) { seen.push_back("copy"); };
  stage.grid->OnClipboardCopyDone = [&](TObject*, TGridRect) { seen.push_back("copied"); };
  // Refusing the paste keeps the outside clipboard's contents out of the test; the event itself is
  // what is checked.
  stage.grid->OnClipboardPaste = [&](TObject*, bool& Allow) {
    seen.push_back("paste");
    Allow = false;
  };
  stage.grid->OnClipboardCut = [&](TObject*, bool&) { seen.push_back("cut"); };
  stage.Key('C', ssCtrl);
  stage.Key('V', ssCtrl);
  stage.Key('X', ssCtrl);
  EXPECT_EQ(seen, (std::vector<std::string>{"copy", "copied", "paste", "cut"}));
  // Editing is on in this grid, so C, V and X could otherwise start an edit; with Ctrl they must
  // not.
  EXPECT_FALSE(stage.EditorShown());
}

TEST(IncrementalGoto, TypedLettersFindTheRowInTheSortedColumnUntilTwoSecondsPass) {
  // The row is found by the grid's data features.
  GridDataServicesScope features([](TBaseGrid& Grid) -> std::unique_ptr<TGridDataServices> {
    // The scope is set up before the stage, because the features must be registered by the time
    // the grid is created. The cast relies on the stage's grid being a TQvStringGrid.
    return std::make_unique<TGridDataFeatures>(static_cast<TQvStringGrid&>(Grid));
  });
  // Time moves only when the test advances it, so the typed prefix cannot expire in the middle of
  // typing on a slow machine.
  ManualClock clock;
  EditStage stage;
  stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
  // Row r gets names[r - 1], so Bernd is in row 2 and Bert in row 3. "Berta" in row 5 also begins
  // with "bert", so the search has to stop at the first match.
  const char* names[] = {"Anna", "Bernd", "Bert", "Carla", "Berta"};
  for (int r = 1; r <= 5; ++r) stage.grid->SetCells(1, r, names[r - 1]);
  stage.grid->SortSettings()->SetColumn(1);
  TNavigation* nav = stage.grid->Navigation();
  nav->SetAutoGotoWhenSorted(true);
  nav->SetAutoGotoIncremental(true);
  stage.Show();
  // The letters add up: "ber" finds Bernd in row 2, and the "t" that follows makes "bert", which
  // goes on to row 3. Lower case finds the capitalised names.
  stage.Type("ber");
  EXPECT_EQ(stage.grid->Row(), 2);
  stage.Type("t");
  EXPECT_EQ(stage.grid->Row(), 3);
  EXPECT_EQ(stage.Cycle().GotoPrefix(), "bert");
  // Five steps of 500 make 2500, past the two seconds after which the prefix is dropped.
  for (int i = 0; i < 5; ++i) clock.Advance(500);
  EXPECT_EQ(stage.Cycle().GotoPrefix(), "");
  // A forgotten prefix means that "c" is searched by itself and finds Carla; joined to the old one
  // it would be "bertc", which matches no row.
  stage.Type("c");
  EXPECT_EQ(stage.grid->Row(), 4);
}

// Editing is left on here, so the typed letter belongs to the cell editor and the current row must
// stay 1.
TEST(IncrementalGoto, WithEditingOnTypingNeverJumps) {
  EditStage stage;
  stage.grid->SetCells(1, 3, "Bert");
  stage.grid->SortSettings()->SetColumn(1);
  stage.grid->Navigation()->SetAutoGotoWhenSorted(true);
  stage.Show();
  stage.Type("b");
  EXPECT_EQ(stage.grid->Row(), 1);
}

}  // namespace

namespace {

struct HomeEndCase {
  THomeEndAction action;
  std::uint16_t key;
  TShiftState shift;
  TPoint to;
};

TEST(GridKeys, HomeAndEndByTheirSetting) {
  // All cases start at (3,3), so the coordinate that keeps its 3 shows which way the setting
  // moves. Ctrl+Home goes to the first cell (1,1) even where plain Home stays in the row.
  const HomeEndCase cases[] = {
      {heFirstLastColumn, VK_HOME, 0, {1, 3}},          {heFirstLastColumn, VK_END, 0, {4, 3}},
      {heFirstLastColumn, VK_HOME, ssCtrl, {1, 1}},     {heFirstLastRow, VK_HOME, 0, {3, 1}},
      {heFirstLastRow, VK_END, 0, {3, 5}},              {heFirstLastCell, VK_HOME, 0, {1, 1}},
      {heFirstLastCell, VK_END, 0, {4, 5}},
  };
  for (const HomeEndCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " " + std::to_string(c.key) + " " + std::to_string(c.shift));
    EditStage stage;
    stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
    stage.grid->Navigation()->SetHomeEndKey(c.action);
    stage.grid->MoveColRow(3, 3, true, true);
    stage.Show();
    stage.Key(c.key, c.shift);
    EXPECT_EQ(Current(stage), c.to);
  }
}

TEST(GridKeys, ShiftHomeSelectsTheRowToTheFirstColumn) {
  EditStage stage;
  stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
  stage.grid->MoveColRow(3, 2, true, true);
  stage.Show();
  // The selection runs from the starting column 3 back to column 1, so its left edge is 1 and its
  // right edge 3, within row 2.
  stage.Key(VK_HOME, ssShift);
  EXPECT_EQ(stage.grid->Selection(), (TGridRect{1, 2, 3, 2}));
}

}  // namespace

// The cases with leftRightRowSelect on press the arrow with Ctrl, those with it off press it
// alone; the view must move by the same single column.
struct RowScrollCase {
  bool leftRightRowSelect;
  std::uint16_t key;
  TShiftState shift;
  int leftColBefore;
  int leftColAfter;
};

// 12 columns 64 wide in a 400 wide grid: the columns right of the view stay hidden.
TEST(GridKeys, LeftAndRightInRowSelectModeScrollTheViewByOneColumn) {
  // Left from column 1 stays, as column 0 is fixed. Right from 7 stays as well: the fixed column
  // and columns 7 to 11 take 6 * 64 = 384 of the 400 pixels, so the last column is already in
  // view.
  const RowScrollCase cases[] = {
      {true, VK_RIGHT, ssCtrl, 1, 2},  {true, VK_LEFT, ssCtrl, 3, 2},  {true, VK_LEFT, ssCtrl, 1, 1},
      {false, VK_RIGHT, 0, 1, 2},      {false, VK_LEFT, 0, 3, 2},      {false, VK_LEFT, 0, 1, 1},
      {true, VK_RIGHT, ssCtrl, 7, 7},
  };
  for (const RowScrollCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.leftColBefore));
    EditStage stage(12, 8);
    stage.grid->SetOptions((stage.grid->Options() & ~goEditing) | goRowSelect);
    stage.grid->Navigation()->SetLeftRightRowSelect(c.leftRightRowSelect);
    stage.Show();
    stage.grid->MoveColRow(1, 3, true, true);
    // Set after MoveColRow, since making column 1 current could scroll the view back.
    stage.grid->SetLeftCol(c.leftColBefore);
    stage.Key(c.key, c.shift);
    EXPECT_EQ(stage.grid->LeftCol(), c.leftColAfter);
    EXPECT_EQ(stage.grid->Row(), 3);
  }
}

TEST(GridKeys, KeepHorizScrollHoldsTheLeftColumnWhileRowsChange) {
  EditStage stage(12, 20);
  stage.grid->SetOptions((stage.grid->Options() & ~goEditing) | goRowSelect);
  stage.grid->Navigation()->SetKeepHorizScroll(true);
  stage.Show();
  stage.grid->MoveColRow(5, 3, true, true);
  stage.grid->SetLeftCol(4);
  stage.Key(VK_DOWN);
  stage.Key(VK_NEXT);
  stage.Key(VK_UP);
  // Down alone reaches row 4 and the final Up takes one row back, so a row above 4 shows that the
  // page key really moved, still without shifting the left column.
  EXPECT_GT(stage.grid->Row(), 4);
  EXPECT_EQ(stage.grid->LeftCol(), 4);
}

TEST(GridKeys, SpaceTogglesTheDisjunctSelectionOfTheCurrentRowOrColumn) {
  EditStage stage;
  stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Show();
  stage.grid->MoveColRow(2, 3, true, true);
  stage.Key(VK_SPACE);
  EXPECT_TRUE(stage.grid->GetRowSelected(3));
  EXPECT_FALSE(stage.grid->GetRowSelected(2));
  stage.Key(VK_SPACE);
  EXPECT_FALSE(stage.grid->GetRowSelected(3));

  stage.grid->MouseActions()->SetDisjunctRowSelect(false);
  stage.grid->MouseActions()->SetDisjunctColSelect(true);
  // The current cell is still (2,3). With column selection in force, Space now acts on its column
  // 2 instead of its row 3.
  stage.Key(VK_SPACE);
  EXPECT_TRUE(stage.grid->GetColSelected(2));
  EXPECT_FALSE(stage.grid->GetColSelected(3));
  stage.Key(VK_SPACE);
  EXPECT_FALSE(stage.grid->GetColSelected(2));
}

// Radio buttons in column 2 (rows 1..4) and in row 5 (columns 1..4); (2,5) belongs to the row.
TEST(GridKeys, SpaceChecksARadioButtonAndClearsTheOthersOfItsColumnOrRow) {
  EditStage stage;
  // The mode is stored as the cell's angle. The buttons placed in column 2 get 1 or 0 by row,
  // those in row 5 get 2, which groups them by row.
  auto radio = [&](int ACol, int ARow, int Mode, bool Checked) {
    TCellGraphic* g = stage.grid->NewCellGraphic(ACol, ARow);
    g->SetCellType(ctRadioButton);
    g->SetCellAngle(Mode);
    g->SetCellBoolean(Checked);
  };
  for (int r = 1; r <= 4; ++r) radio(2, r, r % 2, r == 1);
  // Cell (2,5) crosses both groups and gets mode 2 here. (4,5) starts checked, so each group
  // begins with one checked button.
  for (int c = 1; c <= 4; ++c) radio(c, 5, 2, c == 4);
  stage.Show();
  std::vector<TPoint> clicks;
  stage.grid->OnRadioButtonClick = [&](TObject*, int ACol, int ARow) { clicks.push_back({ACol, ARow}); };
  auto checked = [&](int ACol, int ARow) { return stage.grid->GetCellGraphicObject(ACol, ARow)->CellBoolean(); };

  stage.grid->MoveColRow(2, 3, true, true);
  stage.Key(VK_SPACE);
  EXPECT_TRUE(checked(2, 3));
  EXPECT_FALSE(checked(2, 1));
  EXPECT_TRUE(checked(4, 5));  // the row's group is another group

  // The same check from the other side: (1,5) clears (4,5) in its row, while (2,3) in the column
  // group keeps its mark.
  stage.grid->MoveColRow(1, 5, true, true);
  stage.Key(VK_SPACE);
  EXPECT_TRUE(checked(1, 5));
  EXPECT_FALSE(checked(4, 5));
  EXPECT_TRUE(checked(2, 3));
  EXPECT_EQ(clicks, (std::vector<TPoint>{{2, 3}, {1, 5}}));

  // A read-only radio button follows Space only with RadioAlwaysActive.
  stage.grid->GetCellProperties(3, 5)->ReadOnly = true;
  stage.grid->MoveColRow(3, 5, true, true);
  stage.Key(VK_SPACE);
  EXPECT_FALSE(checked(3, 5));
  // The setting lets Space act on the read-only button, and the rest of the group follows: (1,5)
  // loses its check.
  stage.grid->ControlLook()->SetRadioAlwaysActive(true);
  stage.Key(VK_SPACE);
  EXPECT_TRUE(checked(3, 5));
  EXPECT_FALSE(checked(1, 5));
}

TEST(GridKeys, CtrlTabBeforeTheRightFixedColumnsGoesToTheNextRowsFirstColumn) {
  EditStage stage(6, 5);
  stage.grid->SetOptions((stage.grid->Options() & ~goEditing) | goTabs);
  // Of columns 0 to 5 the last becomes fixed, so column 4 is the one just before the right fixed
  // columns. From the last row, 4, the jump wraps to (1,1); from column 2 Ctrl+Tab does nothing.
  stage.grid->SetFixedRightCols(1);
  stage.Show();
  stage.grid->MoveColRow(4, 2, true, true);
  stage.Key(VK_TAB, ssCtrl);
  EXPECT_EQ(Current(stage), (TPoint{1, 3}));
  stage.grid->MoveColRow(4, 4, true, true);
  stage.Key(VK_TAB, ssCtrl);
  EXPECT_EQ(Current(stage), (TPoint{1, 1}));
  stage.grid->MoveColRow(2, 2, true, true);
  stage.Key(VK_TAB, ssCtrl);
  EXPECT_EQ(Current(stage), (TPoint{2, 2}));
}

TEST(GridKeys, AltLettersRunTheSearchFootersButtonsOnlyWhileTheFooterIsShown) {
  EditStage stage;
  TSearchFooter* footer = stage.grid->SearchFooter();
  // The letter after the ampersand is the one a button answers to: n, p and h.
  footer->SetFindNextCaption("Find &next");
  footer->SetFindPrevCaption("Find &previous");
  footer->SetHighLightCaption("&Highlight");
  stage.Show();
  TSearchPanel* panel = stage.grid->SearchPanel();
  ASSERT_NE(panel, nullptr);
  std::string seen;
  panel->OnForwardClick = [&](TObject*) { seen += "n"; };
  panel->OnBackwardClick = [&](TObject*) { seen += "p"; };
  panel->OnHighlightClick = [&](TObject*) { seen += "h"; };
  // Returns 1 when a button took the letter and 0 when it was left for others. The cast keeps the
  // character code from becoming negative.
  auto offer = [&](char Ch) { return stage.grid->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(Ch), 0); };

  EXPECT_EQ(offer('n'), 0);  // the footer is hidden
  footer->SetVisible(true);
  Application->ProcessMessages();
  panel->Arrange();
  EXPECT_EQ(offer('n'), 0);  // nothing to search for: the buttons are disabled
  // Text in the edit is what enables the buttons; before this the visible footer still lets the
  // letter pass.
  panel->EditControl()->SetText("a");
  Application->ProcessMessages();
  ASSERT_TRUE(panel->FindNextButton()->Enabled());
  EXPECT_EQ(offer('N'), 1);
  EXPECT_EQ(offer('p'), 1);
  EXPECT_EQ(offer('h'), 1);
  EXPECT_EQ(offer('x'), 0);
  // A visible but disabled button must not take its letter. The final "nph" confirms that none of
  // the unanswered offers caused a click.
  panel->FindPrevButton()->SetEnabled(false);
  EXPECT_EQ(offer('p'), 0);
  EXPECT_EQ(seen, "nph");
}

TEST(GridKeys, EnterOnACellThatMayNotBeEditedReachesTheKeyHandlerOrTheFormsPreview) {
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "key preview" : "no key preview");
    EditStage stage;
    stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
    stage.grid->Navigation()->SetAdvanceOnEnter(true);
    stage.form->SetKeyPreview(preview);
    std::vector<std::string> seen;
    // Neither handler changes Key, so the grid's silence with preview on is not the result of the
    // form's handler cancelling the key.
    stage.form->OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState) {
      if (Key == VK_RETURN) seen.push_back("form");
    };
    stage.grid->OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState) {
      if (Key == VK_RETURN) seen.push_back("grid");
    };
    stage.Show();
    stage.Key(VK_RETURN);
    EXPECT_EQ(seen, preview ? (std::vector<std::string>{"form"}) : (std::vector<std::string>{"grid"}));
    EXPECT_FALSE(stage.EditorShown());
  }
}

// Tab on the last cell of the last data row with AdvanceInsert: a new row, or with OnCanAddRow
// refusing the first data row; a floating footer stays the grid's last row.
TEST(TabAdvance, TheLastCellAddsARowBeforeAFloatingFooterOrWrapsWhenRefused) {
  for (const bool footer : {false, true}) {
    for (const bool allow : {true, false}) {
      SCOPED_TRACE(std::string(footer ? "footer" : "no footer") + (allow ? ", allowed" : ", refused"));
      EditStage stage;
      stage.grid->SetOptions((stage.grid->Options() & ~goEditing) | goTabs);
      stage.grid->Navigation()->SetAdvanceInsert(true);
      stage.grid->FloatingFooter()->SetVisible(footer);
      // Row 5 is the last row at the start and, where shown, the footer; the text lets the test
      // recognise it after a row has been added.
      stage.grid->SetCells(1, 5, "sum");
      std::vector<int> added;
      stage.grid->OnCanAddRow = [&](TObject*, bool& CanAdd) { CanAdd = allow; };
      stage.grid->OnAutoAddRow = [&](TObject*, int ARow) { added.push_back(ARow); };
      stage.Show();
      // The footer takes row 5, so the last data row is 4 with it and 5 without it.
      const int last = footer ? 4 : 5;
      stage.grid->MoveColRow(4, last, true, true);
      stage.Key(VK_TAB);
      EXPECT_EQ(stage.grid->RowCount(), allow ? 7 : 6);
      // The new row follows the last data row: index 5 with a footer, 6 without. The current cell
      // goes to its first column, or to (1,1) when the row was refused.
      EXPECT_EQ(added, allow ? std::vector<int>{last + 1} : std::vector<int>{});
      EXPECT_EQ(Current(stage), (TPoint{1, allow ? last + 1 : 1}));
      if (footer) {
        // With a row added the footer has to move from index 5 to 6 together with its text; after
        // a refusal it is still at 5.
        EXPECT_EQ(stage.grid->Cells(1, stage.grid->RowCount() - 1), "sum");
      }
    }
  }
}
