// Text of forms set to greyscale smoothing never shows coloured sub-pixel fringes, whatever the
// desktop's font settings, and its glyphs stand where the measuring font places them; the other
// forms follow the desktop.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/qt_graphics.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "text_rendering_env.h"

namespace {

struct PixelKinds {
  int coloured = 0;  // red, green and blue unequal
  int grey = 0;      // equal and between black and white
  int white = 0;
};

PixelKinds Classify(const QImage& image) {
  PixelKinds k;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
        ++k.coloured;
      else if (qRed(c) == 255)
        ++k.white;
      else if (qRed(c) != 0)
        ++k.grey;
    }
  return k;
}

// Leftmost and rightmost columns with any lit pixel.
std::pair<int, int> InkColumns(const QImage& image) {
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

// A black form with white text in a label and in a panel's caption, as the wall shows them.
struct TextForm {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TLabel* label = nullptr;
  TPanel* panel = nullptr;

  TextForm(TTextRendering rendering, int pixelHeight, const std::string& text) {
    form->SetBounds(0, 0, 900, 2 * pixelHeight + 60);
    form->SetColor(clBlack);
    form->SetTextRendering(rendering);
    label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(10, 10, 880, pixelHeight + 20);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, pixelHeight + 35, 880, pixelHeight + 20);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlack);
    panel->SetAlignment(taLeftJustify);
    for (TControl* c : {static_cast<TControl*>(label), static_cast<TControl*>(panel)}) {
      c->Font().SetName("Arial");
      c->Font().SetHeight(-pixelHeight);
      c->Font().SetColor(clWhite);
    }
    label->SetCaption(text);
    panel->SetCaption(text);
    form->Show();
  }

  // What the screen shows: painted as on the window (a grab into an image of our own takes
  // another road through Qt, on which the desktop's sub-pixel setting never applies).
  QImage Shot(TControl* c) { return c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

const char* const kText = "M\xFCller Z\xFCrich 12:34,56 Wg";

}  // namespace

TEST(TextRendering, GreyscaleFormsSmoothWithGreyLevelsOnly) {
  for (int px : {11, 24, 40}) {
    TextForm f(TTextRendering::trGreyscale, px, kText);
    for (TControl* c : {static_cast<TControl*>(f.label), static_cast<TControl*>(f.panel)}) {
      const PixelKinds k = Classify(f.Shot(c));
      EXPECT_EQ(k.coloured, 0) << (c == f.label ? "label " : "panel ") << px << " " << k.grey << " " << k.white;
      EXPECT_GT(k.grey, 0) << (c == f.label ? "label " : "panel ") << px;
      EXPECT_GT(k.white, 0) << (c == f.label ? "label " : "panel ") << px;
    }
  }
}

TEST(TextRendering, OtherFormsFollowTheDesktop) {
  TextForm f(TTextRendering::trDesktop, 24, kText);
  const PixelKinds k = Classify(f.Shot(f.label));
  if (DesktopSmoothingOff()) {
    EXPECT_EQ(k.coloured, 0);
    EXPECT_EQ(k.grey, 0);
  } else {
    EXPECT_GT(k.coloured, 0);
  }
  EXPECT_GT(k.white, 0);
}

TEST(TextRendering, GlyphsStandWhereTheMeasuringFontPutsThem) {
  // The measuring font's advances differ from those of a smoothing font by up to several pixels
  // over a line at these sizes; the smoothed text must end where the measured one does.
  for (int px : {13, 21, 29, 48}) {
    TextForm f(TTextRendering::trGreyscale, px, kText);
    const QImage drawn = f.Shot(f.label);
    QImage reference(drawn.size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
      QPainter p(&reference);
      const QFont font = ToQFont(f.label->Font());
      p.setFont(font);
      p.setPen(Qt::white);
      p.drawText(QPoint(0, QFontMetrics(font).ascent()), QString::fromLatin1(kText));
    }
    const auto [left, right] = InkColumns(drawn);
    const auto [refLeft, refRight] = InkColumns(reference);
    EXPECT_NEAR(left, refLeft, 1) << px;
    EXPECT_NEAR(right, refRight, 2) << px;
  }
}
