// The grid's update counter, the column widths that follow its width, its 500 ms tick
// (blinking), the always-edit focus and the double click.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/grid/edit/edit_stage.h"
#include "platform/gui/menus.h"
#include "ui/core/int_list.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"

namespace {

// The count goes 2, 1, 0 over the nested pairs, and WM_SETREDRAW is logged where it leaves 0 and
// where it comes back to 0. The steps in between change the number alone.
TEST(GridUpdateCounter, NestedPairsRedrawOnceAtTheOutermostEndAndTheCountNeverGoesBelowZero) {
  EditStage stage;
  stage.Show();
  MessageLog log;
  // The log is narrowed to one message, so painting or focus messages cannot disturb the counts of
  // entries below.
  log.Only({WM_SETREDRAW});
  log.Watch(stage.grid, "grid");
  stage.grid->BeginUpdate();
  stage.grid->BeginUpdate();
  EXPECT_EQ(stage.grid->UpdateCount, 2);
  stage.grid->EndUpdate();
  // One entry here means that neither the second BeginUpdate nor the inner EndUpdate sent
  // anything.
  EXPECT_EQ(log.Entries().size(), 1u);
  stage.grid->EndUpdate();
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"grid:WM_SETREDRAW", "grid:WM_SETREDRAW"}));
  // An end without a begin. Had it taken the count to -1, the LockUpdate below would bring it to 0
  // instead of 1.
  stage.grid->EndUpdate();
  EXPECT_EQ(stage.grid->UpdateCount, 0);
  stage.grid->LockUpdate();
  EXPECT_EQ(stage.grid->UpdateCount, 1);
  stage.grid->ResetUpdateCount();
  EXPECT_EQ(stage.grid->UpdateCount, 0);
}

// While the update counter is above 0 the grid paints nothing: the window keeps showing what the
// grid showed before (also where the grid changed and was asked to paint), its cells and its
// colour alike; at the end of the update what was asked to be painted meanwhile shows the new
// content.
TEST(GridUpdateCounter, WhileDrawingIsSuspendedTheWindowKeepsShowingWhatTheGridShowedLast) {
  // Both ways of suspending are held to the same picture. They differ in how they end: BeginUpdate
  // by EndUpdate, LockUpdate by ResetUpdateCount.
  for (bool begin : {true, false}) {
    SCOPED_TRACE(begin ? "BeginUpdate" : "LockUpdate");
    EditStage stage;
    stage.grid->SetCells(2, 2, "before");
    stage.Show();
    const TRect cell = stage.grid->CellRect(2, 2);
    const TRect empty = stage.grid->CellRect(3, 3);
    const ShownPicture before(stage.grid);
    // Guards the last check of the test: if the empty cell were yellow from the start, finding it
    // yellow after the update would prove nothing.
    ASSERT_NE(before.Pixel(empty.Left + 3, empty.Top + 3), clYellow);
    // Compares a rectangle pixel by pixel with the picture taken before the changes. Right and
    // Bottom lie outside the rectangle, as usual for a TRect.
    auto same = [&](const ShownPicture& Shown, const TRect& R) {
      for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
          if (Shown.Pixel(x, y) != before.Pixel(x, y)) return false;
      return true;
    };
    if (begin)
      stage.grid->BeginUpdate();
    else
      stage.grid->LockUpdate();
    // The text changes one cell and the colour changes the empty ones, so a leak of either kind
    // would show in the comparison of the whole window.
    stage.grid->SetCells(2, 2, "WWWWWWWW");
    stage.grid->SetColor(clYellow);
    stage.grid->Invalidate();
    Application->ProcessMessages();
    // The window system may ask for a paint of the whole window meanwhile.
    (void)ControlPicture(stage.grid);
    stage.form->Repaint();
    Application->ProcessMessages();
    // The picture is taken anew after three requests to paint: Invalidate, a paint of the control
    // into a picture and a repaint of the form. None of them may bring out the new text or colour.
    EXPECT_TRUE(same(ShownPicture(stage.grid), Rect(0, 0, before.Width(), before.Height())));
    if (begin)
      stage.grid->EndUpdate();
    else
      stage.grid->ResetUpdateCount();
    Application->ProcessMessages();
    const ShownPicture after(stage.grid);
    // Nothing is invalidated after the end of the update, so the new content has to come from the
    // requests made while drawing was suspended.
    EXPECT_FALSE(same(after, cell));
    EXPECT_EQ(after.Pixel(empty.Left + 3, empty.Top + 3), clYellow);
  }
}

// The remembered widths are proportions: their sum is scaled to the room, and each column gets its
// share.
TEST(GridColumnSynch, ColumnsFollowTheGridWidthAndZeroWidthsChangeNothing) {
  EditStage stage(4, 3);
  stage.grid->SetFixedCols(0);
  // Vertical lines and the border are switched off so that they do not enter into the expected
  // widths.
  stage.grid->SetOptions(stage.grid->Options() & ~goVertLine);
  stage.grid->BorderStyle = bsNone;
  TIntList& kept = *stage.grid->ColumnProportions();
  for (int w : {10, 10, 20, 0}) kept.Add(w);
  // 10 + 10 + 20 + 0 is 40, and 400 / 40 gives a factor of 10, hence 100, 100 and 200.
  stage.grid->SynchColumnWidths(404);  // 400 pixels of room
  EXPECT_EQ(stage.grid->ColWidths(0), 100);
  EXPECT_EQ(stage.grid->ColWidths(1), 100);
  EXPECT_EQ(stage.grid->ColWidths(2), 200);

  // Remembered widths that add up to 0 give no factor: the widths stay (no division by zero).
  for (int c = 0; c < 4; ++c) stage.grid->SetColWidths(c, 50);
  kept.Clear();
  // There is still one entry for each of the four columns, so it is the sum of 0 that is tested
  // and not a list that is too short.
  for (int i = 0; i < 4; ++i) kept.Add(0);
  stage.grid->SynchColumnWidths(404);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(stage.grid->ColWidths(c), 50);

  // With SynchWithGrid a new size of the grid does it.
  kept.Clear();
  // Four equal shares: a grid 204 wide has 200 pixels to give out, 50 for each column.
  for (int w : {1, 1, 1, 1}) kept.Add(w);
  stage.grid->ColumnSize()->SetSynchWithGrid(true);
  stage.grid->SetBounds(0, 0, 204, 240);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(stage.grid->ColWidths(c), 50) << c;
}

TEST(GridTick, EveryTickCountsAndTurnsTheBlinkPhaseOnlyWhileBlinkingIsOn) {
  // The clock is declared before the stage and so outlives it. Time moves only through Advance,
  // which makes the number of ticks exact.
  ManualClock clock;
  EditStage stage;
  stage.grid->EnableBlink = true;
  stage.grid->SetCells(1, 1, "<BLINK>on</BLINK>");
  stage.grid->SetCells(2, 1, "still");
  stage.Show();
  // The phase at the start is read, not assumed. The checks after it compare with this value, so
  // the test holds for either starting phase.
  const bool phase = stage.Cycle().BlinkPhase();
  clock.Advance(500);
  EXPECT_NE(stage.Cycle().BlinkPhase(), phase);
  clock.Advance(500);
  EXPECT_EQ(stage.Cycle().BlinkPhase(), phase);
  EXPECT_EQ(stage.Cycle().TickCount(), 2);
  // Two ticks have brought the phase back to its start. With blinking off the third tick still
  // raises the count to 3 but leaves the phase where it is.
  stage.grid->EnableBlink = false;
  clock.Advance(500);
  EXPECT_EQ(stage.Cycle().BlinkPhase(), phase);
  EXPECT_EQ(stage.Cycle().TickCount(), 3);
}

TEST(GridTick, BlinkingTextIsPaintedOnlyInTheOnPhase) {
  ManualClock clock;
  EditStage stage;
  stage.grid->EnableBlink = true;
  stage.grid->SetCells(1, 2, "<BLINK>WWW</BLINK>");
  stage.Show();
  // Counts the pixels of the cell that differ from its background. The background is sampled 3
  // pixels inside the bottom-right corner, which the text must not reach, and the cell's last row
  // and column are left out of the count.
  auto ink = [&] {
    ControlPicture p(stage.grid);
    const TRect R = stage.grid->CellRect(1, 2);
    const TColor back = p.Pixel(R.Right - 3, R.Bottom - 3);
    int n = 0;
    for (int y = R.Top; y < R.Bottom - 1; ++y)
      for (int x = R.Left; x < R.Right - 1; ++x) n += p.Pixel(x, y) != back;
    return n;
  };
  // Two rounds with one tick between them see both phases, whichever comes first.
  for (int tick = 0; tick < 2; ++tick) {
    const bool on = stage.Cycle().BlinkPhase();
    EXPECT_EQ(stage.grid->BlinkOn(), on);
    if (on)
      EXPECT_GT(ink(), 10);
    else
      EXPECT_EQ(ink(), 0);
    clock.Advance(500);
  }
}

TEST(GridFocus, AlwaysEditOpensTheTextEditorWhenTheGridGetsTheFocus) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "x");
  stage.Show();
  // Opening and cancelling an edit once makes the text editor exist, as the assertions below
  // confirm. AlwaysEdit is set only while the other control has the focus, so the SetFocus on the
  // grid is what opens the editor.
  stage.Key(VK_F2);
  stage.Key(VK_ESCAPE);
  ASSERT_NE(stage.Editor(), nullptr);
  ASSERT_FALSE(stage.EditorShown());
  stage.other->SetFocus();
  Application->ProcessMessages();
  stage.grid->Navigation()->SetAlwaysEdit(true);
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(stage.EditorShown());
}

// Entering the grid from another control selects the current cell again and remembers its text
// as the edit's start; the focus coming back from the grid's own editor is no entering.
TEST(GridFocus, EnteringSelectsTheCurrentCellAgainButComingBackFromTheEditorDoesNot) {
  EditStage stage;
  stage.grid->SetCells(2, 3, "start");
  stage.Show();
  stage.grid->SetCol(2);
  stage.grid->SetRow(3);
  stage.other->SetFocus();
  Application->ProcessMessages();
  std::vector<std::pair<int, int>> selected;
  // Hooked up after SetCol and SetRow and after the focus has left, so the list holds only what
  // entering the grid selects.
  stage.grid->OnSelectCell = [&](TObject*, int ACol, int ARow, bool&) { selected.emplace_back(ACol, ARow); };
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(stage.Cycle().EditStartText(), "start");

  stage.Key(VK_F2);
  ASSERT_TRUE(stage.EditorShown());
  ASSERT_TRUE(stage.Editor()->Focused());
  int entered = 0;
  // Counting starts while the editor already has the focus, so the earlier entering from the other
  // control is not included.
  stage.grid->OnEnter = [&](TObject*) { ++entered; };
  stage.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(entered, 0);
}

// The editor is part of the grid: opening it leaves the grid's exit steps alone (a disjunct row
// selection stays pending, OnExit does not fire); leaving the editor for another control runs
// them once.
TEST(GridFocus, TheGridIsLeftOnlyWhenTheFocusLeavesItsEditorForAnotherControl) {
  EditStage stage;
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Show();
  int exits = 0, enters = 0;
  stage.grid->OnExit = [&](TObject*) { ++exits; };
  stage.grid->OnEnter = [&](TObject*) { ++enters; };
  // Set by hand as a marker: the grid's exit steps clear it, so it shows whether they have run.
  stage.grid->SelectionChangePending = true;
  stage.Key(VK_F2);
  ASSERT_TRUE(stage.EditorShown());
  ASSERT_TRUE(stage.Editor()->Focused());
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(stage.grid->SelectionChangePending);
  stage.Type("ab");
  stage.other->SetFocus();
  Application->ProcessMessages();
  // The one step to the other control does everything at once: OnExit fires, the pending mark is
  // cleared and the typed text is stored in the current cell 1,1.
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(stage.grid->SelectionChangePending);
  EXPECT_EQ(stage.grid->Cells(1, 1), "ab");
  EXPECT_EQ(enters, 0);
}

TEST(GridDoubleClick, TheCellUnderTheMouseIsReported) {
  EditStage stage;
  stage.Show();
  int col = -1, row = -1;
  // The event passes the row before the column. Cell 2,3 has two different numbers, so a mix-up of
  // the two would be noticed.
  stage.grid->OnDblClickCell = [&](TObject*, int ARow, int ACol) {
    col = ACol;
    row = ARow;
  };
  const TRect r = stage.grid->CellRect(2, 3);
  SendDblClick(stage.grid, r.Left + 5, r.Top + 5);
  Application->ProcessMessages();
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 3);
}

TEST(GridRightClick, TheCellBecomesCurrentWithSelectOnRightClickAndIsReportedEitherWay) {
  for (bool select : {false, true}) {
    SCOPED_TRACE(select);
    EditStage stage;
    stage.grid->MouseActions()->SetSelectOnRightClick(select);
    stage.Show();
    int col = -1, row = -1;
    stage.grid->OnRightClickCell = [&](TObject*, int ARow, int ACol) {
      col = ACol;
      row = ARow;
    };
    const TRect r = stage.grid->CellRect(3, 4);
    stage.grid->DispatchMouseDown(mbRight, 0, r.Left + 5, r.Top + 5, false);
    stage.grid->DispatchMouseUp(mbRight, 0, r.Left + 5, r.Top + 5);
    Application->ProcessMessages();
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 4);
    // The current cell starts at 1,1 and stays there when the right click does not select.
    EXPECT_EQ(stage.grid->Col(), select ? 3 : 1);
    EXPECT_EQ(stage.grid->Row(), select ? 4 : 1);
  }
}

}  // namespace

namespace {

TEST(GridDoubleClick, EditOnDblClickOnlyOpensTheEditorOnlyOnTheDoubleClickAndKeepsItOpen) {
  EditStage stage;
  // With goEditing off, the single click below can only select. The double click has to switch
  // editing on by itself.
  stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
  stage.grid->MouseActions()->SetEditOnDblClickOnly(true);
  stage.grid->SetCells(2, 3, "old");
  stage.Show();
  const TRect r = stage.grid->CellRect(2, 3);
  SendClick(stage.grid, r.Left + 5, r.Top + 5);
  Application->ProcessMessages();
  EXPECT_FALSE(stage.EditorShown());
  SendDblClick(stage.grid, r.Left + 5, r.Top + 5);
  Application->ProcessMessages();
  ASSERT_TRUE(stage.EditorShown());
  EXPECT_EQ(stage.grid->Col(), 2);
  EXPECT_EQ(stage.grid->Row(), 3);
  // The typed letter replaces the old text as a whole: the cell ends as "a", not as "old" with a
  // letter added.
  stage.Key('A');
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.grid->Cells(2, 3), "a");
  // The edit ends as it began: editing is off again until the next double click.
  EXPECT_FALSE(stage.EditorShown());
  EXPECT_FALSE(stage.grid->Options() & goEditing);
  EXPECT_FALSE(stage.grid->MouseActions()->RangeSelectAndEdit());
}

}  // namespace

namespace {

TEST(GridDoubleClick, RangeSelectAndEditSwitchesEditingOnForAnEditableCellOnly) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    EditStage stage;
    stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
    stage.grid->MouseActions()->SetRangeSelectAndEdit(true);
    // The handler has the last word on the cell. When it refuses, goEditing stays off, yet the
    // double-clicked cell still becomes the current one.
    stage.grid->OnCanEditCell = [readOnly](TObject*, int, int, bool& CanEdit) { CanEdit = !readOnly; };
    stage.Show();
    const TRect r = stage.grid->CellRect(3, 2);
    SendDblClick(stage.grid, r.Left + 20, r.Top + 10);
    Application->ProcessMessages();
    EXPECT_EQ(static_cast<bool>(stage.grid->Options() & goEditing), !readOnly);
    EXPECT_EQ(stage.grid->Col(), 3);
    EXPECT_EQ(stage.grid->Row(), 2);
  }
}

}  // namespace

namespace {

TEST(GridFocus, LeavingBringsADisjunctRowSelectionInLineWithTheSelectedRows) {
  EditStage stage;
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.Show();
  // The rectangle runs from column 1, row 2 to column 4, row 4. After leaving, rows 2 to 4 must be
  // selected, and rows 1 and 5 on either side must not.
  stage.grid->SetSelection(TGridRect{1, 2, 4, 4});
  stage.grid->SelectionChangePending = true;
  stage.other->SetFocus();
  Application->ProcessMessages();
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(stage.grid->GetRowSelected(r), r >= 2 && r <= 4) << r;
  EXPECT_FALSE(stage.grid->SelectionChangePending);
}

}  // namespace

namespace {

TEST(GridSize, TheStretchColumnFillsANewWidthAndOnResizeComesOnlyWithoutStretching) {
  EditStage stage;
  stage.grid->BorderStyle = bsNone;
  stage.grid->ColumnSize()->SetStretch(true);
  // -1 names the last column, here column 4. With the other four at 64 pixels they take 256, so in
  // a client area 380 wide 124 would be left for it.
  stage.grid->ColumnSize()->SetStretchColumn(-1);
  int resized = 0;
  stage.grid->OnResize = [&resized](TObject*) { ++resized; };
  stage.Show();
  stage.grid->SetBounds(0, 0, 380, 240);
  const TRect client = stage.grid->GridClientRect();
  int sum = 0;
  for (int c = 0; c < stage.grid->ColCount(); ++c) sum += stage.grid->ColWidths(c);
  EXPECT_EQ(sum, client.Right - client.Left);
  EXPECT_GT(stage.grid->ColWidths(4), 64);
  EXPECT_EQ(resized, 0);

  // Narrower than the other columns: nothing to stretch, and the new size is told.
  stage.grid->SetBounds(0, 0, 200, 240);
  // The other four columns need 256 pixels and only 200 are there, so OnResize comes, and just
  // once. The earlier size, which was stretched, did not raise it.
  EXPECT_EQ(resized, 1);
}

}  // namespace

namespace {

TEST(GridSize, AShownSearchPanelLiesAlongTheBottomAboveAHorizontalScrollBar) {
  EditStage stage;
  stage.Show();
  TSearchPanel& panel = *stage.grid->SearchPanel();
  panel.Show();
  const int footer = SearchFooterHeightAt(stage.grid->GetScaleFactor());
  struct Case {
    int width;
    TScrollBarAlways always;
    bool barRoom;
  };
  // Five columns of 64 pixels: 320 wide.
  for (const Case& c : {Case{400, saNone, false}, Case{300, saNone, true}, Case{400, saHorz, true}}) {
    SCOPED_TRACE(c.width);
    stage.grid->ScrollBarAlways = c.always;
    stage.grid->SetBounds(0, 0, c.width, 200);
    EXPECT_EQ(panel.Top(), 200 - footer - (c.barRoom ? stage.grid->ScrollWidth : 0));
    EXPECT_EQ(panel.Width(), stage.grid->ClientWidth());
    EXPECT_EQ(panel.Height(), footer);
  }
}

}  // namespace

namespace {

TEST(GridRangeSelectScroll, NoAutoRangeScrollAndNoScrollOnPartialRowKeepTheTopRow) {
  struct Case {
    bool noAuto, noPartial;
    bool scrolls;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.noAuto) + std::to_string(c.noPartial));
    EditStage stage(5, 40);
    stage.grid->SetOptions(stage.grid->Options() & ~goEditing);
    stage.grid->MouseActions()->SetNoAutoRangeScroll(c.noAuto);
    stage.grid->MouseActions()->SetNoScrollOnPartialRow(c.noPartial);
    stage.Show();
    const TRect r = stage.grid->CellRect(2, 3);
    stage.grid->DispatchMouseDown(mbLeft, 0, r.Left + 5, r.Top + 5, false);
    // The drag ends 10 pixels below the client area, the place from which a range selection
    // scrolls on.
    stage.grid->DispatchMouseMove(ssLeft, r.Left + 5, stage.grid->ClientHeight() + 10);
    // The top row is read after the move, so that only the timer message, sent directly instead of
    // waited for, counts as scrolling.
    const int top = stage.grid->TopRow();
    stage.grid->Perform(WM_TIMER, 1, 0);
    EXPECT_EQ(stage.grid->TopRow() > top, c.scrolls);
    if (c.noAuto) {
      // Without automatic range scrolling the grid is no longer in its selecting state, although
      // the button is still held.
      EXPECT_EQ(stage.grid->GridState(), gsNormal);
    }
    stage.grid->DispatchMouseUp(mbLeft, 0, r.Left + 5, r.Top + 5);
  }
}

}  // namespace

namespace {

// Presses and releases the right button 5 pixels inside the cell's top-left corner, then lets
// posted messages run. The cell's place is asked anew on each call, so the click also lands right
// after the grid has scrolled.
void RightClick(EditStage& Stage, int ACol, int ARow, TShiftState Shift = 0) {
  const TRect r = Stage.grid->CellRect(ACol, ARow);
  Stage.grid->DispatchMouseDown(mbRight, Shift, r.Left + 5, r.Top + 5, false);
  Stage.grid->DispatchMouseUp(mbRight, Shift, r.Left + 5, r.Top + 5);
  Application->ProcessMessages();
}

// A right click inside the selection tells the cell as selected and keeps the selection; a cell
// of a disjunct cell selection keeps that selection.
TEST(GridRightClick, InsideTheSelectionTheSelectionStays) {
  EditStage stage;
  stage.grid->SetOptions(stage.grid->Options() | goRangeSelect);
  stage.grid->MouseActions()->SetSelectOnRightClick(true);
  stage.grid->MouseActions()->SetDisjunctCellSelect(true);
  stage.Show();
  std::vector<std::pair<int, int>> told;
  stage.grid->OnSelectCell = [&](TObject*, int ACol, int ARow, bool&) { told.emplace_back(ACol, ARow); };
  stage.grid->SelectedCells()->Add(TQvStringGrid::SelectedCellKey(1, 1));
  stage.grid->SelectedCells()->Add(TQvStringGrid::SelectedCellKey(3, 3));
  // Only what the right click itself tells is to be counted.
  told.clear();
  RightClick(stage, 1, 1);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_TRUE(stage.grid->IsInSelectedCells(1, 1));
  EXPECT_TRUE(stage.grid->IsInSelectedCells(3, 3));
  // Still 2: the click neither dropped cell 3,3 nor added cell 1,1 a second time.
  EXPECT_EQ(stage.grid->SelectedCells()->Count(), 2);
}

TEST(GridRightClick, DisjunctRowsToggleWithCtrlAndAPlainClickForAMenuSelectsItsRowAlone) {
  EditStage stage;
  stage.grid->MouseActions()->SetDisjunctRowSelect(true);
  stage.grid->MouseActions()->SetSelectOnRightClick(true);
  stage.Show();
  RightClick(stage, 2, 2);
  // Without a menu a plain click leaves the row selection alone.
  EXPECT_FALSE(stage.grid->GetRowSelected(2));
  TPopupMenu menu(stage.form.get());
  stage.grid->SetPopupMenu(&menu);
  RightClick(stage, 2, 2);
  // Ctrl adds row 4 to row 2. The same click again takes row 4 out.
  RightClick(stage, 2, 4, ssCtrl);
  EXPECT_TRUE(stage.grid->GetRowSelected(2));
  EXPECT_TRUE(stage.grid->GetRowSelected(4));
  RightClick(stage, 2, 4, ssCtrl);
  EXPECT_FALSE(stage.grid->GetRowSelected(4));
  // Row 2 is still selected at this point, so the loop also proves that a plain click clears the
  // rows selected before.
  RightClick(stage, 3, 5);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(stage.grid->GetRowSelected(r), r == 5) << r;
}

TEST(GridRightClick, ALinkCellOpensItsEditorWithUrlEditOnly) {
  for (bool urlEdit : {false, true}) {
    SCOPED_TRACE(urlEdit);
    EditStage stage;
    stage.grid->URLShow = true;
    stage.grid->URLEdit = urlEdit;
    stage.grid->SetCells(3, 2, "http://example.org");
    stage.grid->SetCells(3, 3, "plain text");
    stage.Show();
    // The plain text cell comes first, while no editor is open. It must stay closed even with
    // URLEdit on, because its text is not a link.
    RightClick(stage, 3, 3);
    EXPECT_FALSE(stage.EditorShown());
    RightClick(stage, 3, 2);
    EXPECT_EQ(stage.EditorShown(), urlEdit);
    if (urlEdit) {
      EXPECT_EQ(stage.grid->Col(), 3);
      EXPECT_EQ(stage.grid->Row(), 2);
      EXPECT_EQ(stage.Editor()->Text(), "http://example.org");
    }
  }
}

}  // namespace

namespace {

TEST(GridRightClick, ShiftWithHotmailRowSelectSelectsTheRowsUpToTheClickedOneInEitherDirection) {
  struct Case {
    int from, to;
  };
  for (const Case& c : {Case{2, 4}, Case{5, 3}}) {
    SCOPED_TRACE(c.from);
    EditStage stage(5, 7);
    stage.grid->MouseActions()->SetHotmailRowSelect(true);
    stage.grid->MouseActions()->SetSelectOnRightClick(true);
    stage.Show();
    // The current row is the fixed end of the range and the clicked row the other: from 2 to 4
    // selects rows 2 to 4, from 5 to 3 selects rows 3 to 5.
    stage.grid->SetRow(c.from);
    std::vector<int> checked;
    stage.grid->OnCheckBoxChange = [&checked](TObject*, int, int ARow, bool State) {
      if (State) checked.push_back(ARow);
    };
    RightClick(stage, 2, c.to, ssShift);
    const int first = std::min(c.from, c.to), last = std::max(c.from, c.to);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(stage.grid->GetRowSelected(r), r >= first && r <= last) << r;
    // OnCheckBoxChange reports a checked state for the clicked row alone, not for the other rows
    // that the range selects.
    EXPECT_EQ(checked, std::vector<int>{c.to});
  }
}

}  // namespace
