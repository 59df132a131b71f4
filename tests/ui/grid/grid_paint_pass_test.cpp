// What the grid paints over its cells: the dotted sizing lines, the coloured border and the
// focus helper's frame that follows the current cell.
#include <gtest/gtest.h>

#include "paint_stage.h"
#include "platform/gui/layered_window.h"
#include "platform/gui/menus.h"
#include "tests/support/ui_rig.h"
#include "ui/controls/grid_focus_window.h"

namespace {

bool SamePicture(const ControlPicture& A, const ControlPicture& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (A.Pixel(x, y) != B.Pixel(x, y)) return false;
  return true;
}

TEST(GridPaintPass, SizingLineDrawnTwiceLeavesThePictureAsItWas) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "text under the line");
  s.Show();
  ControlPicture before(&g);
  g.DrawColSizingLine(100);
  ControlPicture with(&g);
  EXPECT_FALSE(SamePicture(before, with));
  int changed = 0;
  for (int y = 0; y < with.Height(); ++y) {
    EXPECT_EQ(with.Pixel(99, y), before.Pixel(99, y));
    if (with.Pixel(100, y) != before.Pixel(100, y)) ++changed;
  }
  EXPECT_GT(changed, with.Height() / 4);  // dotted
  EXPECT_LT(changed, with.Height());
  g.DrawColSizingLine(100);
  EXPECT_TRUE(SamePicture(before, ControlPicture(&g)));
  g.DrawRowSizingLine(30);
  g.DrawRowSizingLine(30);
  EXPECT_TRUE(SamePicture(before, ControlPicture(&g)));
}

TEST(GridPaintPass, BorderOnlyInTheLooksThatHaveIt) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetBorderColor(clRed);
  s.Show();
  struct Case {
    TGridLook look;
    bool flat;
    bool border;
  } cases[] = {{glStandard, false, false}, {glClassic, false, false}, {glXP, false, true},
               {glSoft, false, true},      {glXP, true, false},        {glCustom, true, true}};
  for (const Case& c : cases) {
    g.Look = c.look;
    g.SetFlat(c.flat);
    ControlPicture p(&g);
    EXPECT_EQ(p.Pixel(1, 60) == clRed, c.border) << c.look << " " << c.flat;
    EXPECT_EQ(p.Pixel(150, 1) == clRed, c.border) << c.look << " " << c.flat;
  }
  // While the update counter is above 0 the border is not painted (nor is anything else).
  g.Look = glStandard;
  EXPECT_NE(ControlPicture(&g).Pixel(1, 60), clRed);
  g.Look = glXP;
  g.SetFlat(false);
  g.UpdateCount = 1;
  EXPECT_NE(ControlPicture(&g).Pixel(1, 60), clRed);
  g.UpdateCount = 0;
  EXPECT_EQ(ControlPicture(&g).Pixel(1, 60), clRed);
}

TEST(GridPaintPass, FocusHelperFollowsTheCurrentCell) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.FocusHelper()->SetEnabled(true);
  s.Show();
  g.SetFocus();
  Application->ProcessMessages();
  TGridFocusWindow* w = g.FocusWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_TRUE(w->Showing());
  EXPECT_TRUE(g.Focused());  // showing the frame took no focus from the grid
  EXPECT_TRUE(LayeredState(w).ClickThrough);
  const TRect c11 = g.CellRect(1, 1);
  TPoint at = w->ClientToScreen(Point(0, 0));
  TPoint cell = g.ClientToScreen(Point(c11.Left, c11.Top));
  EXPECT_EQ(at.X, cell.X - 4);
  EXPECT_EQ(at.Y, cell.Y - 4);
  EXPECT_EQ(w->Width(), c11.Width() + 9);

  g.SetCurrentCol(3);
  g.SetCurrentRow(2);
  ControlPicture repaint(&g);
  const TRect c32 = g.CellRect(3, 2);
  at = w->ClientToScreen(Point(0, 0));
  cell = g.ClientToScreen(Point(c32.Left, c32.Top));
  EXPECT_EQ(at.X, cell.X - 4);
  EXPECT_EQ(at.Y, cell.Y - 4);

  g.HideFocusHelper();
  EXPECT_FALSE(w->Visible());
}

}  // namespace

namespace {

TEST(GridPaintPass, EmptyAreaShowsTheBackground) {
  PaintStage s;
  TQvStringGrid& g = *s.grid;
  g.SetColCount(3);
  g.SetRowCount(3);  // cells end at (192, 72); the rest of the 320 x 144 window is empty
  g.BackGround()->SetDisplay(bdGradientHorz);
  g.BackGround()->SetColor(clBlack);
  g.BackGround()->SetColorTo(clWhite);
  g.BackGround()->SetCells(bcFixed);  // behind fixed cells and the empty area only
  s.Show();
  ControlPicture p(&g);
  const TColor right = p.Pixel(300, 30), below = p.Pixel(20, 120);
  EXPECT_GT(right & 0xFF, 180u);  // light at the right of the gradient
  EXPECT_LT(below & 0xFF, 60u);   // dark at its left
  EXPECT_EQ(p.Pixel(100, 30), clWhite);  // cells keep their colour

  TBitmap pic(400, 200);
  pic.Canvas().Brush().SetColor(clRed);
  pic.Canvas().FillRect(Rect(0, 0, 400, 200));
  pic.Canvas().Release();
  g.BackGround()->SetBitmap(pic);
  g.BackGround()->SetDisplay(bdFixed);
  ControlPicture placed(&g);
  EXPECT_EQ(placed.Pixel(300, 30), clRed);
  EXPECT_EQ(placed.Pixel(20, 120), clRed);
  EXPECT_EQ(placed.Pixel(100, 30), clWhite);
}

}  // namespace

namespace {

// The quick configuration panel: painted only in a form designer, its entries hit and clicked.
TEST(GridPaintPass, DesignPanelAtDesignTime) {
  PaintStage running;
  running.Show();
  const TRect corner = Rect(320 - 140, 144 - 20, 320 - 10, 144 - 2);
  EXPECT_EQ(ControlPicture(running.grid).Count(static_cast<TColor>(ColorToRGB(clInfoBk)), corner), 0);

  auto form = std::make_unique<TForm>(nullptr);
  form->SetDesigning(true);
  form->SetBounds(0, 0, 340, 164);
  auto* g = new TQvStringGrid(form.get());
  g->SetParent(form.get());
  g->SetScrollBars(ssNone);
  g->SetBounds(0, 0, 320, 144);
  g->SetColor(clWhite);
  g->SetColCount(5);
  form->Show();
  Application->ProcessMessages();
  ControlPicture p(g);
  EXPECT_GT(p.Count(static_cast<TColor>(ColorToRGB(clInfoBk)), corner), 500);
  // The entries from the top of the panel: editing, column numbers, look; the close mark.
  const int right = g->ClientWidth(), bottom = g->ClientHeight();
  int entries[5] = {0, 0, 0, 0, 0};
  for (int y = bottom - 80; y < bottom; ++y) {
    const int e = g->DesignHelperHitTest(right - 140, y);
    if (e >= 1 && e <= 3) ++entries[e];
  }
  EXPECT_GT(entries[1], 5);
  EXPECT_GT(entries[2], 5);
  EXPECT_GT(entries[3], 5);
  EXPECT_EQ(g->DesignHelperHitTest(10, 10), -1);
  int closeY = -1;
  for (int y = bottom - 80; y < bottom && closeY < 0; ++y)
    if (g->DesignHelperHitTest(right - 5, y) == 4) closeY = y;
  ASSERT_GE(closeY, 0);
  auto yOf = [&](int Entry) {
    for (int y = bottom - 80; y < bottom; ++y)
      if (g->DesignHelperHitTest(right - 140, y) == Entry) return y;
    return -1;
  };
  // Hovering marks an entry (the designer passes the click on); clicks toggle editing and the
  // column numbers; the look menu lists the looks with the current one checked.
  EXPECT_EQ(g->DesignHitTest(right - 140, yOf(1)), 1);
  EXPECT_EQ(g->DesignHelperHover(), 1);
  EXPECT_EQ(g->DesignHitTest(10, 10), 0);
  const bool editing = (g->Options() & goEditing) != 0;
  g->DesignHelperClick(right - 140, yOf(1));
  EXPECT_NE((g->Options() & goEditing) != 0, editing);
  g->SetCells(3, 0, "");
  ControlPicture before(g);
  g->DesignHelperClick(right - 140, yOf(2));
  EXPECT_TRUE(g->DesignColumnNumbers);
  ControlPicture numbers(g);
  const TRect h3 = g->CellRect(3, 0);
  EXPECT_GT(CountNear(numbers, h3, static_cast<TColor>(0x808080), 40),
            CountNear(before, h3, static_cast<TColor>(0x808080), 40));
  std::unique_ptr<TPopupMenu> menu(g->DesignLookMenu());
  ASSERT_EQ(menu->Items()->Count(), 9);
  EXPECT_EQ(menu->Items()->Items(5)->Caption(), "Office 2007");
  EXPECT_TRUE(menu->Items()->Items(6)->Checked());  // Windows XP, the default look
  menu->Items()->Items(0)->Click();
  EXPECT_EQ(g->Look, glStandard);
  g->DesignHelperClick(right - 5, closeY);
  EXPECT_FALSE(g->ShowDesignHelper);
}

}  // namespace
