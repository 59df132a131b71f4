/*
 * Drives a grid with keys, mouse events, window messages and a clock advanced by hand, then checks
 * the current cell, selection, scrolling, in-place editor, sizing, moving and dragging. Each test
 * builds its own grid, while the steps inside a test build on one another. Most tests use a grid
 * that logs its hooks; where a whole log is compared, the order of the calls counts as much as
 * their content. Mouse coordinates rest on cells of 64 by 24 pixels with a one pixel line after
 * each, so column c starts at x = 65 * c and row r at y = 25 * r until a size changes or the view
 * scrolls.
 */
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "platform/gui/input.h"
#include "tests/support/ui_rig.h"

TEST(GridSelection, RefusedSelectCellLeavesEverythingAsItWas) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetRow(2);
  g.refuse = true;
  g.MoveColRow(3, 3, true, true);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 1, 2}));
  // Refusal is off again, so the empty log below shows that SelectCell is not even asked about a
  // cell that can't be current.
  g.refuse = false;
  g.log.clear();
  g.MoveColRow(0, 3, true, true);  // a fixed cell is never current
  g.MoveColRow(3, 9, true, true);  // nor one outside
  EXPECT_TRUE(g.log.empty());
}

TEST(GridSelection, ShiftKeysAndDragsExtendFromTheAnchor) {
  GridStage s(300, 200);
  LoggingGrid& g = *s.grid;
  s.Show();
  // KeyDown takes the key by reference, so the variable is set anew before each call.
  std::uint16_t key = VK_DOWN;
  g.KeyDown(key, ssShift);
  key = VK_DOWN;
  g.KeyDown(key, ssShift);
  key = VK_RIGHT;
  g.KeyDown(key, ssShift);
  EXPECT_EQ(g.Anchor(), (TGridCoord{1, 1}));
  EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 3}));
  key = VK_LEFT;
  g.KeyDown(key, 0);  // a plain key collapses the range
  EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 1, 3}));

  s.Press(70, 30);  // cell (1, 1)
  s.MoveTo(200, 80);  // cell (3, 3)
  s.Release(200, 80);
  EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 3, 3}));
  EXPECT_EQ(g.GridState(), gsNormal);

  // Without goRangeSelect the same drag takes the current cell along instead of stretching a
  // range, which leaves just the cell under the mouse.
  g.SetOptions(g.Options() & ~goRangeSelect);
  s.Press(70, 30);
  s.MoveTo(200, 80);
  s.Release(200, 80);
  EXPECT_EQ(g.Selection(), (TGridRect{3, 3, 3, 3}));

  // Row selection widens the range at once, without a new click, to all the scrollable columns: 1
  // to 4 of the five, column 0 being fixed.
  g.SetOptions(g.Options() | goRowSelect);
  EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 4, 3}));
}

TEST(GridSelection, DragBelowTheGridScrollsAndExtendsOnTheTimer) {
  // Declared before the stage and so destroyed after it: the clock outlives the grid whose timer
  // it drives.
  ManualClock clock;
  GridStage s;  // 3 rows shown
  LoggingGrid& g = *s.grid;
  g.SetRowCount(30);
  s.Show();
  s.Press(70, 30);
  s.MoveTo(70, 140);  // below the grid
  // Leaving the grid does not scroll by itself. Each 60 the clock advances then gives one row, so
  // three steps take the top row from 1 to 4, and the selection reaches row 6, the last of the
  // three in view.
  EXPECT_EQ(g.TopRow(), 1);
  clock.Advance(60);
  EXPECT_EQ(g.TopRow(), 2);
  clock.Advance(60);
  clock.Advance(60);
  EXPECT_EQ(g.TopRow(), 4);
  EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 1, 6}));
  s.Release(70, 140);
  clock.Advance(300);
  EXPECT_EQ(g.TopRow(), 4);  // the timer stopped with the release
}

TEST(GridKeys, NavigationKeys) {
  GridStage s(300, 130);  // 105 pixels below the fixed row
  LoggingGrid& g = *s.grid;
  g.SetRowCount(20);
  g.SetColCount(6);
  g.SetRowHeights(3, 0);
  // The cases run in order on one grid, and each key starts from the cell the one before it
  // reached, so inserting or reordering cases changes the results after them. For VK_NEXT the view
  // starts at row 1: rows 1, 2, 4 and 5 take 4 * 25 = 100 of the 105 pixels, the hidden row 3
  // counts as the fifth, and 2 + 5 = 7.
  struct Case {
    std::uint16_t key;
    TShiftState shift;
    int col, row;
  } cases[] = {
      {VK_DOWN, 0, 1, 2},   {VK_DOWN, 0, 1, 4},  // the hidden row 3 is skipped
      {VK_UP, 0, 1, 2},     {VK_RIGHT, 0, 2, 2},  {VK_END, 0, 5, 2},    {VK_HOME, 0, 1, 2},
      {VK_NEXT, 0, 1, 7},   // a page is the 5 rows in view, the hidden one among them
      {VK_PRIOR, 0, 1, 4},  // back 4 rows (all shown) lands on hidden row 3: the next shown one
      {VK_END, ssCtrl, 5, 19}, {VK_HOME, ssCtrl, 1, 1},
      {VK_TAB, 0, 1, 1},    // without goTabs Tab does nothing here
  };
  for (const Case& c : cases) {
    std::uint16_t key = c.key;
    g.KeyDown(key, c.shift);
    EXPECT_EQ(g.Col(), c.col) << "key " << c.key;
    EXPECT_EQ(g.Row(), c.row) << "key " << c.key << " shift " << c.shift;
  }
  g.SetOptions(g.Options() | goTabs);
  // The keys above ended at (1, 1), so this gives (5, 1), the last column. Tab then wraps to the
  // first scrollable column of the next row, and Shift+Tab wraps back.
  g.SetCol(5);
  std::uint16_t key = VK_TAB;
  g.KeyDown(key, 0);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 2);
  key = VK_TAB;
  g.KeyDown(key, ssShift);
  EXPECT_EQ(g.Col(), 5);
  EXPECT_EQ(g.Row(), 1);
}

TEST(GridKeys, DescendantStepRunsAfterTheCellMoved) {
  struct StepGrid : LoggingGrid {
    using LoggingGrid::LoggingGrid;
    int seenRow = -1;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
      LoggingGrid::KeyDown(Key, Shift);
      // Reads 2 only if the inherited KeyDown has moved the cell by the time it returns; a move
      // put off until later would leave 1 here.
      seenRow = Row();
    }
  };
  TForm form(nullptr);
  auto* g = new StepGrid(&form);
  g->SetParent(&form);
  form.Show();
  g->SetFocus();
  SendKey(g, VK_DOWN);
  EXPECT_EQ(g->seenRow, 2);
}

TEST(GridEditor, CanEditShowTruthTable) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  s.Show();
  // A second control that can take the focus away from the grid for the unfocused cases.
  auto* other = new TEdit(s.form.get());
  other->SetParent(s.form.get());
  other->SetLeft(250);
  // The expected values follow one rule: editing on, row selection off, and either the focus or
  // goAlwaysShowEditor.
  struct Case {
    bool editing, rowSelect, focused, always;
    bool expected;
  } cases[] = {
      {false, false, true, false, false}, {true, true, true, false, false},
      {true, false, false, false, false}, {true, false, false, true, true},
      {true, false, true, false, true},
  };
  for (const Case& c : cases) {
    // Starts from the defaults each time, so no flag of an earlier case is carried along.
    TGridOptions o = kDefaultGridOptions;
    if (c.editing) o |= goEditing;
    if (c.rowSelect) o |= goRowSelect;
    if (c.always) o |= goAlwaysShowEditor;
    g.SetOptions(o);
    if (c.focused)
      g.SetFocus();
    else
      other->SetFocus();
    // Pending messages run first, so the answer is read after anything the focus change has
    // queued.
    Application->ProcessMessages();
    EXPECT_EQ(g.CanEditShow(), c.expected)
        << c.editing << c.rowSelect << c.focused << c.always;
  }
}

TEST(GridEditor, EnterTypedCharactersAndEscape) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goEditing);
  g.SetCells(1, 1, "old");
  s.Show();
  SendKey(&g, VK_F2);
  ASSERT_TRUE(g.EditorMode());
  ASSERT_NE(g.InplaceEditor(), nullptr);
  EXPECT_EQ(g.InplaceEditor()->Text(), "old");
  EXPECT_EQ(g.InplaceEditor()->BoundsRect(), g.CellRect(1, 1));
  g.InplaceEditor()->SetText("new");
  SendKey(g.InplaceEditor(), VK_DOWN);  // handed back: the grid moves and the text is stored
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Cells(1, 1), "new");
  EXPECT_TRUE(g.EditorMode());

  // The editor moved along with the cell and now stands on (1, 2), so that is the cell Escape must
  // leave empty.
  g.InplaceEditor()->SetText("dropped");
  SendKey(g.InplaceEditor(), VK_ESCAPE);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 2), "");

  SendKey(&g, 'Q');  // a typed character opens the editor with it
  ASSERT_TRUE(g.EditorMode());
  // The key code names the letter key; without Shift it types the small letter.
  EXPECT_EQ(g.InplaceEditor()->Text(), "q");
  SendKey(g.InplaceEditor(), VK_RETURN);
  EXPECT_FALSE(g.EditorMode());
  EXPECT_EQ(g.Cells(1, 2), "q");
}

// The zone reaches two pixels to either side of a border: 127 to 131 around x = 129, and 47 to 51
// around y = 49. The index is that of the column or row that ends at the border, so x = 62 belongs
// to column 0, whose line is at 64.
TEST(GridMouse, SizingHitTestAtTheEdgeOfTheZone) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goColSizing | goRowSizing);
  // The border of column 1 is at x = 129 (its first line pixel), of row 1 at y = 49.
  struct Case {
    int x, y;
    TGridState state;
    int index;
  } cases[] = {
      {127, 10, gsColSizing, 1}, {131, 10, gsColSizing, 1}, {126, 10, gsNormal, -1},
      {132, 10, gsNormal, -1},   {62, 10, gsColSizing, 0},  {127, 40, gsNormal, -1},  // not in a fixed row
      {10, 47, gsRowSizing, 1},  {10, 51, gsRowSizing, 1},  {10, 46, gsNormal, -1},
      {10, 52, gsNormal, -1},
  };
  for (const Case& c : cases) {
    TGridState st = gsNormal;
    int index = -1, pos = 0, ofs = 0;
    g.CalcSizingState(c.x, c.y, st, index, pos, ofs);
    EXPECT_EQ(st, c.state) << c.x << "," << c.y;
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
  }
}

TEST(GridMouse, SizingAColumnByTheMouse) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goColSizing);
  s.Show();
  g.log.clear();
  s.Press(130, 10);
  EXPECT_EQ(g.GridState(), gsColSizing);
  s.MoveTo(150, 10);
  s.Release(150, 10);
  // The press was one pixel right of the border at 129, and that offset is kept: 64 + (150 - 130)
  // = 84, not the 85 pixels from the column's start at 65 to the mouse.
  EXPECT_EQ(g.ColWidths(1), 84);  // the border followed the mouse by 20 pixels
  EXPECT_EQ(g.GridState(), gsNormal);
  // The line is taken off its old place before it is drawn at the next, and is gone before the
  // width changes. The number after "state" is the grid state's enum value.
  const std::vector<std::string> expected{
      "MouseDown", "line on 130", "state 3", "line off 130", "line on 150",
      "MouseUp",   "line off 150", "ColWidthsChanged"};
  EXPECT_EQ(g.log, expected);
  // A cancelled sizing changes nothing.
  s.Press(150, 10);
  s.MoveTo(170, 10);
  // The press at 150 caught the border at its new place, 65 + 84 = 149. Cancelling ends the
  // sizing, so the release that still follows must not apply the 20 pixels moved.
  g.Perform(WM_CANCELMODE);
  EXPECT_EQ(g.GridState(), gsNormal);
  s.Release(170, 10);
  EXPECT_EQ(g.ColWidths(1), 84);
}

TEST(GridMouse, MovingAColumnByItsHeader) {
  // Wide enough for all five columns, 5 * 65 = 325 pixels, so column 4, which starts at 260, can
  // be dropped on.
  GridStage s(400, 105);
  LoggingGrid& g = *s.grid;
  g.SetOptions(g.Options() | goColMoving);
  for (int c = 0; c < 5; ++c) g.SetCells(c, 0, "h" + std::to_string(c));
  s.Show();
  g.log.clear();
  s.Press(140, 10);  // header of column 2
  EXPECT_EQ(g.GridState(), gsColMoving);
  s.MoveTo(270, 10);  // over column 4
  s.Release(270, 10);
  EXPECT_EQ(g.log, (std::vector<std::string>{"MouseDown", "state 5", "MouseUp", "ColumnMoved 2,4"}));
  EXPECT_EQ(g.Cells(4, 0), "h2");
  EXPECT_EQ(g.Cells(2, 0), "h3");
  EXPECT_EQ(g.GridState(), gsNormal);
}

TEST(GridMouse, PressSelectsThroughSelectCellBeforeTheMouseDownEvent) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  s.Show();
  std::vector<std::string>& log = g.log;
  g.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    log.push_back("OnMouseDown state " + std::to_string(g.GridState()));
  };
  g.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
    log.push_back("OnMouseUp state " + std::to_string(g.GridState()));
  };
  log.clear();
  s.Press(140, 60);
  s.Release(140, 60);
  // The handlers run after the state has changed: OnMouseDown already sees 1, once SelectCell has
  // been asked, and OnMouseUp already sees 0.
  const std::vector<std::string> expected{"MouseDown", "SelectCell 2,2", "OnMouseDown state 1",
                                          "state 1", "MouseUp", "OnMouseUp state 0"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 2);
}

TEST(GridMouse, WheelMovesTheCurrentRow) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetRowCount(10);
  s.Show();
  // A wheel notch is 120, so -240 is two notches down: row 1 + 2 = 3.
  QWheelEvent down(QPointF(70, 30), g.Widget()->mapToGlobal(QPointF(70, 30)), QPoint(),
                   QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(g.Widget(), &down);
  EXPECT_EQ(g.Row(), 3);
  // The high word of wParam carries the wheel delta. Partial notches add up, so the second 60
  // completes 120 and moves one row up, from 3 to 2.
  g.Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16);  // half a notch: nothing yet
  EXPECT_EQ(g.Row(), 3);
  g.Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(60) << 16);
  EXPECT_EQ(g.Row(), 2);
}

TEST(GridMouse, FrameworkDragStartsBeyondTheThreshold) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  s.Show();
  int starts = 0;
  // Starts as something other than null, so the null expected at the end proves that OnEndDrag
  // ran.
  TObject* target = &g;
  g.OnStartDrag = [&](TObject*) { ++starts; };
  g.OnEndDrag = [&](TObject*, TObject* Target, int, int) { target = Target; };
  g.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { g.BeginDrag(false); };
  s.Press(70, 30);
  // Eight pixels from the press is still a click; the ninth starts the drag.
  s.MoveTo(78, 30);
  EXPECT_EQ(starts, 0);
  s.MoveTo(79, 30);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(g.Dragging());
  s.Release(79, 30);
  EXPECT_FALSE(g.Dragging());
  EXPECT_EQ(target, nullptr);  // nobody accepted it
}

TEST(GridMouse, RightButtonReleaseRunsMouseUpWithoutEndingAState) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  s.Show();
  // Starts as the other button, so mbRight can only come from the handler.
  TMouseButton seen = mbLeft;
  g.OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) { seen = B; };
  g.log.clear();
  s.Mouse(QEvent::MouseButtonRelease, 70, 30, Qt::RightButton);
  EXPECT_EQ(g.log, (std::vector<std::string>{"MouseUp"}));
  EXPECT_EQ(seen, mbRight);
  EXPECT_EQ(g.Row(), 1);  // a right release selects nothing
}

TEST(GridMouse, MovingARowPastTheEdgeScrollsOnTheTimer) {
  ManualClock clock;
  GridStage s;  // 3 rows shown
  LoggingGrid& g = *s.grid;
  g.SetRowCount(20);
  g.SetOptions(g.Options() | goRowMoving);
  s.Show();
  g.log.clear();
  s.Press(10, 30);  // fixed column of row 1
  EXPECT_EQ(g.GridState(), gsRowMoving);
  s.MoveTo(10, 140);  // below the grid
  clock.Advance(60);
  clock.Advance(60);
  // Two timer steps took the top row from 1 to 3, so rows 3 to 5 are in view and row 5 is the
  // target.
  EXPECT_EQ(g.TopRow(), 3);
  s.Release(10, 140);
  // The row goes to the last row the view shows after scrolling.
  EXPECT_EQ(g.log.back(), "RowMoved 1,5");
  EXPECT_EQ(g.GridState(), gsNormal);
}

TEST(GridMouse, TheSizingLineFollowsTheMouseUntilRelease) {
  TForm form(nullptr);
  auto* g = new TStringGrid(&form);  // the engine's own line, no logging override
  g->SetParent(&form);
  g->SetBounds(0, 0, 200, 105);
  g->SetScrollBars(ssNone);
  g->SetDefaultColWidth(64);
  g->SetDefaultRowHeight(24);
  g->SetColor(clWhite);
  g->SetOptions(g->Options() | goColSizing);
  form.Show();
  // Follows Qt's convention: a move names no button as its cause but reports the left one as held,
  // and a release reports none held any more.
  auto mouse = [&](QEvent::Type type, int x, int y) {
    QMouseEvent e(type, QPointF(x, y), g->Widget()->mapToGlobal(QPointF(x, y)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->Widget(), &e);
  };
  mouse(QEvent::MouseButtonPress, 130, 10);
  mouse(QEvent::MouseMove, 160, 10);
  EXPECT_EQ(ControlPicture(g).Pixel(160, 60), clBlack);
  mouse(QEvent::MouseButtonRelease, 160, 10);
  // The new border lies at 65 + 94 = 159, so x = 160 is inside column 2 and no grid line can be
  // taken for a leftover of the sizing line.
  EXPECT_NE(ControlPicture(g).Pixel(160, 60), clBlack);
  EXPECT_EQ(g->ColWidths(1), 94);
}
