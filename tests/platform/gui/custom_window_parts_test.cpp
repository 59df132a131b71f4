// Numbered cursors of the program's own, the borderless full-screen window and the parent
// background behind a control.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/forms.h"
#include "platform/gui/full_screen_form.h"
#include "platform/gui/parent_background.h"
#include "platform/kernel/application.h"

TEST(CustomCursors, ANumberedCursorShowsItsPictureOnAControl) {
  TBitmap picture(16, 16);
  picture.Canvas().Brush().SetColor(clFuchsia);
  picture.Canvas().FillRect(Rect(0, 0, 16, 16));
  // The black square leaves a four-pixel fuchsia border, so pixel (0, 0) samples the border and
  // (8, 8) the square.
  picture.Canvas().Brush().SetColor(clBlack);
  picture.Canvas().FillRect(Rect(4, 4, 12, 12));
  // Row 40 lies below the 16-row picture, so the stored hot spot takes the last row, 15, while
  // column 8 fits and stays.
  SetCustomCursor(4711, picture, clFuchsia, 8, 40);
  SetCustomCursor(0, picture, clFuchsia, 0, 0);  // a built-in number is refused
  EXPECT_TRUE(HasCustomCursor(4711));
  EXPECT_FALSE(HasCustomCursor(0));
  EXPECT_FALSE(HasCustomCursor(4712));
  EXPECT_EQ(CustomCursorHotSpot(4711), (TPoint{8, 15}));  // clamped into the picture

  TForm form(nullptr);
  auto* panel = new TCustomControl(&form);
  panel->SetParent(&form);
  panel->SetCursor(4711);
  const QCursor shown = panel->Widget()->cursor();
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
  const QImage image = shown.pixmap().toImage();
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);   // the transparent colour
  EXPECT_EQ(image.pixel(8, 8), 0xFF000000u);  // the black square
  panel->SetCursor(crHandPoint);
  EXPECT_EQ(panel->Widget()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(FullScreenForm, BorderlessOnTopAndMaximized) {
  TForm owner(nullptr);
  owner.SetBounds(40, 50, 300, 200);
  std::unique_ptr<TForm> form(CreateFullScreenForm(nullptr, &owner));
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  EXPECT_EQ(form->Position(), poDesigned);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  // Bounds takes left, top, width and height, so this is the owner's rectangle, still in place
  // although the state is already maximized.
  EXPECT_EQ(form->BoundsRect(), Bounds(40, 50, 300, 200));
  form->Show();
  Application->ProcessMessages();
  // The checks above read the form's properties before it is shown; these read the Qt window after
  // its events have run.
  EXPECT_TRUE(form->Widget()->isMaximized());
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(ParentBackground, WhatTheParentPaintsBehindTheControl) {
  class Striped : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;

  protected:
    void Paint() override {
      // Red fills everything first and blue then covers rows 0 to 29; in the other order no blue
      // would remain.
      Canvas().Brush().SetColor(clRed);
      Canvas().FillRect(Rect(0, 0, Width(), Height()));
      Canvas().Brush().SetColor(clBlue);
      Canvas().FillRect(Rect(0, 0, Width(), 30));
    }
  };
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  auto* parent = new Striped(&form);
  parent->SetParent(&form);
  parent->SetBounds(0, 0, 200, 200);
  auto* child = new TCustomControl(&form);
  child->SetParent(parent);
  // Lime occurs in neither stripe, so a child drawn into the grab would show up in the pixel
  // checks.
  child->SetColor(clLime);
  child->SetBounds(10, 20, 40, 40);
  form.Show();
  Application->ProcessMessages();
  TBitmap behind;
  ASSERT_TRUE(GrabParentBackground(child, behind));
  EXPECT_EQ(behind.Width(), 40);
  EXPECT_EQ(behind.Canvas().Pixel(5, 5), clBlue);   // parent row 25
  // The child's top is at 20, so a grab that ignored the offset would read parent row 15 here,
  // which is blue.
  EXPECT_EQ(behind.Canvas().Pixel(5, 15), clRed);   // parent row 35
  EXPECT_EQ(behind.Canvas().Pixel(39, 39), clRed);  // the child itself is not drawn
  // Owned by the form but never given a parent, so there is no background to grab.
  auto* orphan = new TCustomControl(&form);
  EXPECT_FALSE(GrabParentBackground(orphan, behind));
}
