// Double-buffered painting: a control that buffers its paint and is DoubleBuffered paints into a
// picture of its own, which reaches the window unchanged; others paint straight through. A control
// that keeps its picture shows it again while its paint is held.
#include "platform/gui/double_buffer.h"

#include <QPaintDevice>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"

namespace {

class PaintingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  bool buffers = true;
  bool paintedIntoPicture = false;
  bool BuffersPaint() const override { return buffers; }

protected:
  void Paint() override {
    QPainter* p = Canvas().Painter();
    paintedIntoPicture = p != nullptr && p->device() != nullptr && p->device()->devType() == QInternal::Image;
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(Rect(5, 5, 25, 15));
    Canvas().Pen().SetColor(clBlue);
    Canvas().MoveTo(0, 19);
    Canvas().LineTo(40, 19);
  }
};

}  // namespace

TEST(DoubleBuffer, ABufferingControlPaintsIntoItsOwnPictureAndShowsTheSamePixels) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* control = new PaintingControl(&form);
  control->SetParent(&form);
  control->SetBounds(10, 10, 40, 30);
  control->SetColor(clWhite);
  form.Show();
  const ControlPicture direct(control);
  EXPECT_FALSE(control->paintedIntoPicture);

  control->SetDoubleBuffered(true);
  const ControlPicture buffered(control);
  EXPECT_TRUE(control->paintedIntoPicture);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(buffered.Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(buffered.Pixel(10, 10), clRed);
  EXPECT_EQ(buffered.Pixel(30, 19), clBlue);

  // DoubleBuffered alone does not buffer a control that does not ask for it.
  control->buffers = false;
  const ControlPicture again(control);
  EXPECT_FALSE(control->paintedIntoPicture);
}

namespace {

// Fills itself with one colour; keeps its picture, and holds its paint on demand.
class KeepingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  TColor fill = clRed;
  bool held = false;
  int paints = 0;
  bool KeepsPicture() const override { return true; }
  bool PaintHeld() const override { return held; }

protected:
  void Paint() override {
    ++paints;
    Canvas().Brush().SetColor(fill);
    Canvas().FillRect(Rect(0, 0, Width(), Height()));
  }
};

// A keeping control of 40 x 30 on a shown form.
struct KeepingStage {
  TForm form{nullptr};
  KeepingControl* control = nullptr;
  KeepingStage() {
    form.SetBounds(0, 0, 200, 100);
    control = new KeepingControl(&form);
    control->SetParent(&form);
    control->SetBounds(10, 10, 40, 30);
    form.Show();
  }
};

}  // namespace

// A control that keeps its picture takes it when its paint is about to be held and shows it
// while held (Paint does not run); unheld, it paints straight through again.
TEST(KeptPicture, AHeldPaintShowsThePictureTakenWhenTheHoldBegan) {
  KeepingStage stage;
  KeepingControl* control = stage.control;

  // Held without a picture taken: nothing is painted.
  control->held = true;
  EXPECT_NE(ControlPicture(control).Pixel(20, 15), clRed);
  EXPECT_EQ(control->paints, 0);

  control->held = false;
  EXPECT_EQ(ControlPicture(control).Pixel(20, 15), clRed);
  control->fill = clBlue;
  control->KeepShownPicture();
  control->held = true;
  control->fill = clYellow;
  const int paints = control->paints;
  const ControlPicture shown(control);
  EXPECT_EQ(control->paints, paints);
  EXPECT_EQ(shown.Pixel(0, 0), clBlue);
  EXPECT_EQ(shown.Pixel(39, 29), clBlue);

  control->held = false;
  EXPECT_EQ(ControlPicture(control).Pixel(30, 15), clYellow);
}

// WM_SETREDRAW 0 holds a keeping control's paints: the window keeps its pixels through asked-for
// paints; WM_SETREDRAW 1 paints what was asked meanwhile.
TEST(KeptPicture, RedrawOffKeepsTheWindowsPixelsAndRedrawOnPaintsWhatWasAsked) {
  KeepingStage stage;
  KeepingControl* control = stage.control;
  Application->ProcessMessages();
  ASSERT_EQ(ShownPicture(control).Pixel(20, 15), clRed);

  control->Perform(WM_SETREDRAW, 0);
  control->fill = clBlue;
  control->Invalidate();
  stage.form.Repaint();
  Application->ProcessMessages();
  EXPECT_EQ(ShownPicture(control).Pixel(20, 15), clRed);
  control->Perform(WM_SETREDRAW, 1);
  Application->ProcessMessages();
  EXPECT_EQ(ShownPicture(control).Pixel(20, 15), clBlue);
}
