// Painting of the grid base: its lines, hidden rows, merges painted once, hover and active rows
// and the selection looks.
#include <gtest/gtest.h>

#include "base_grid_fixture.h"
#include "tests/support/ui_rig.h"

TEST(BaseGridPaint, LinesLieOnTheCellsOwnRightAndBottomEdge) {
  BaseGridStage s;
  CountingBaseGrid& g = *s.grid;
  s.Show();
  // Cell (1, 1) covers (64, 24)-(128, 48); its lines are at x = 127 and y = 47.
  ControlPicture shot(&g);
  EXPECT_EQ(shot.Pixel(127, 30), clSilver);
  EXPECT_EQ(shot.Pixel(100, 47), clSilver);
  EXPECT_EQ(shot.Pixel(100, 46), clWhite);
  EXPECT_EQ(shot.Pixel(126, 30), clWhite);
  EXPECT_EQ(shot.Pixel(63, 10), clGray);  // fixed cell (0, 0)
  EXPECT_EQ(shot.Pixel(30, 23), clGray);

  g.SetGridLineWidth(3);  // e = 2: a band of 3 centred one pixel left of the edge
  ControlPicture wide(&g);
  EXPECT_EQ(wide.Pixel(125, 30), clSilver);
  EXPECT_EQ(wide.Pixel(127, 30), clSilver);
  EXPECT_EQ(wide.Pixel(124, 30), clWhite);

  g.SetGridLineWidth(0);  // normal cells lose their lines, fixed cells keep theirs
  ControlPicture none(&g);
  EXPECT_EQ(none.Pixel(127, 30), clWhite);
  EXPECT_EQ(none.Pixel(100, 47), clWhite);
  EXPECT_EQ(none.Pixel(63, 10), clGray);
}

TEST(BaseGridPaint, HiddenRowPaintsNothingAndAMergeIsPaintedOncePerPass) {
  BaseGridStage s;
  CountingBaseGrid& g = *s.grid;
  g.SetColor(clWhite);
  g.MergeCells(1, 1, 2, 2);
  g.SetCells(1, 1, "merged");
  g.SetRowHeights(3, 0);
  s.Show();
  auto painted = [&g](int c, int r) {
    const auto it = g.contents.find({c, r});
    return it == g.contents.end() ? 0 : it->second;
  };
  g.contents.clear();
  ControlPicture shot(&g);
  EXPECT_EQ(painted(1, 1), 1);
  EXPECT_EQ(painted(2, 1), 0);
  EXPECT_EQ(painted(1, 2), 0);
  EXPECT_EQ(painted(1, 3), 0);
  // No line inside the merge: the area is one cell.
  EXPECT_EQ(shot.Pixel(127, 40), clWhite);
  EXPECT_EQ(shot.Pixel(100, 47), clWhite);
  EXPECT_EQ(shot.Pixel(191, 40), clSilver);
  g.contents.clear();
  ControlPicture again(&g);  // a new pass paints it once more
  EXPECT_EQ(painted(1, 1), 1);
}

TEST(BaseGridPaint, HoverAndActiveRowColours) {
  BaseGridStage s;
  CountingBaseGrid& g = *s.grid;
  g.SetHoverRow(true);
  g.SetHoverRowColor(clYellow);
  g.SetHoverRowIndex(2);
  g.SetActiveRowColor(clAqua);
  g.SetActiveRowShow(true);
  s.Show();
  ControlPicture shot(&g);
  EXPECT_EQ(shot.Pixel(100, 60), clYellow);   // row 2, normal cell
  EXPECT_EQ(shot.Pixel(30, 60), clWhite);     // fixed cells are left out by default
  EXPECT_EQ(shot.Pixel(150, 30), clAqua);     // row 1 is current: its other cells
  EXPECT_EQ(shot.Pixel(100, 30), clWhite);    // the current cell itself keeps its colour
  g.SetHoverRowCells(hcNormal | hcSelected | hcFixed);
  ControlPicture fixed(&g);
  EXPECT_EQ(fixed.Pixel(30, 60), clYellow);
}

TEST(BaseGridPaint, SelectionLooksFollowTheRunAndTheFocus) {
  BaseGridStage s;
  CountingBaseGrid& g = *s.grid;
  g.SetSelectionLook(1);
  g.SetSelection(TGridRect{1, 2, 3, 2});
  s.Show();
  // Cell (2, 2) is the middle piece of the run (64 * 2, 48)-(192, 72): open on both sides.
  ControlPicture shot(&g);
  EXPECT_EQ(shot.Pixel(130, 48), RGB(153, 222, 253));  // outer top line reaches the open edge
  EXPECT_EQ(shot.Pixel(150, 49), RGB(246, 251, 253));  // inner top line
  EXPECT_EQ(shot.Pixel(150, 50), RGB(241, 248, 253));  // fill starts at the first colour
  // Cell (1, 2) is the left end: its left side is closed with rounded corners.
  EXPECT_EQ(shot.Pixel(64, 48), clWhite);               // outer corner takes the grid colour
  EXPECT_EQ(shot.Pixel(64, 60), RGB(153, 222, 253));   // outer side line
  EXPECT_EQ(shot.Pixel(65, 49), RGB(203, 237, 252));   // inner corner

  g.SetSelectionLook(3);
  ControlPicture office(&g);
  EXPECT_EQ(office.Pixel(150, 48), RGB(211, 215, 141));
  EXPECT_EQ(office.Pixel(150, 59), RGB(252, 212, 88));  // the lower half starts at the mirror colour

  auto* other = new TEdit(s.form.get());
  other->SetParent(s.form.get());
  other->SetLeft(340);
  other->SetFocus();
  Application->ProcessMessages();
  ControlPicture unfocused(&g);
  EXPECT_EQ(unfocused.Pixel(150, 48), RGB(217, 217, 217));
  g.SetSelectionFill(false);  // no look: plain background
  ControlPicture plain(&g);
  EXPECT_EQ(plain.Pixel(150, 48), clWhite);
}
