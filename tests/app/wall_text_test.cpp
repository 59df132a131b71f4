// Text on the wall, the control monitor and the separate running-time window: smoothed in grey
// levels only, so white text on black has no pixel with unequal red, green and blue.
#include <QImage>
#include <QWidget>

#include "app/formlaufzeit.h"
#include "ui/controls/smooth_label.h"
#include "tests/support/program_fixture.h"

namespace {

struct PixelKinds {
  int coloured = 0;  // red, green and blue unequal
  int grey = 0;      // equal and between black and white
};

PixelKinds Classify(TControl* c) {
  const QImage image = c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  PixelKinds k;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
        ++k.coloured;
      else if (qRed(p) != 0 && qRed(p) != 255)
        ++k.grey;
    }
  return k;
}

class WallText : public ProgramTest {};

TEST_F(WallText, WhiteTextOnBlackHasOnlyGreyPixels) {
  Start();
  ASSERT_NE(FormControlMonitor, nullptr);
  for (TFormDisplay* display : {FormDisplay, FormControlMonitor}) {
    display->SetBounds(0, 0, 800, 400);
    display->TimerResize->SetEnabled(false);
    display->PCDisplay->SetActivePageIndex(dpTextTable);
    display->ImTextliste->SetVisible(false);
    display->PnTextUnterline->SetVisible(false);
    display->QvSmooLb->SetVisible(false);
    display->ClearContents();
    const char* texts[] = {"Startliste 100 m", "M\xFCller", "Zw\xF6lf", "12,34", "Ren\xE9 Wei\xDF"};
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 4; ++r) {
        TLabel* cell = display->LbContentsXY[c][r];
        cell->Font().SetColor(clWhite);
        cell->Font().SetHeight(-24);
        cell->SetCaption(texts[(c + r) % 5]);
        cell->SetBounds(20 + (c - 1) * 250, 60 + (r - 1) * 50, 240, 40);
      }
    const PixelKinds k = Classify(display);
    EXPECT_EQ(k.coloured, 0) << display->Caption();
    EXPECT_GT(k.grey, 100) << display->Caption();
  }
  FormLaufzeit->PnLaufzeitWert->SetColor(clBlack);
  FormLaufzeit->PnLaufzeitWert->SetBevelInner(bvNone);
  FormLaufzeit->PnLaufzeitWert->SetBevelOuter(bvNone);
  FormLaufzeit->PnLaufzeitWert->Font().SetColor(clWhite);
  FormLaufzeit->PnLaufzeitWert->SetCaption("01:23:45,67");
  const PixelKinds k = Classify(FormLaufzeit->PnLaufzeitWert);
  EXPECT_EQ(k.coloured, 0);
  EXPECT_GT(k.grey, 10);
}

}  // namespace
