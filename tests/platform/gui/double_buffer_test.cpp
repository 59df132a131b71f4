// Double-buffered painting: a control that buffers its paint and is DoubleBuffered paints into a
// picture of its own, which reaches the window unchanged; others paint straight through.
#include "platform/gui/double_buffer.h"

#include <QPaintDevice>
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
