// Speed buttons with drawn glyphs: placed by the layout beside or above the caption, drawn for the
// screen's pixel density, greyed while disabled and shifted while down.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/gui/buttons.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"

namespace {

struct GlyphButton : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TSpeedButton* button = nullptr;
  TRect lastArea;

  void SetUp() override {
    form->SetBounds(10, 10, 200, 100);
    button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 60, 40);
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    button->SetGlyphPainter([this](TCanvas& c, const TRect& area) {
      lastArea = area;
      c.Brush().SetColor(clRed);
      c.FillRect(area);
    });
    form->Show();
  }

  QImage Shot() {
    TBitmap shot;
    GrabControl(button, shot);
    return shot.Image().convertToFormat(QImage::Format_RGB32);
  }

  // Bounding box of the pixels that pass the test.
  template <class Test>
  static QRect Box(const QImage& image, Test test) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  }
  static bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
  // Grey within the tint of the button's face.
  static bool Greyish(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) <= 8;
  }
};

TEST_F(GlyphButton, LayoutPlacesTheGlyphBesideOrAboveTheCaption) {
  button->SetCaption("hh");
  button->SetSpacing(2);
  struct Case {
    TButtonLayout layout;
    bool glyphFirst;
    bool horizontal;
  };
  for (const Case& k : {Case{blGlyphLeft, true, true}, Case{blGlyphRight, false, true}, Case{blGlyphTop, true, false},
                        Case{blGlyphBottom, false, false}}) {
    button->SetLayout(k.layout);
    const QImage image = Shot();
    const QRect glyph = Box(image, Red);
    const QRect text = Box(image.copy(2, 2, image.width() - 4, image.height() - 4),
                           [](QRgb c) { return !Red(c) && qGray(c) < 128; })
                           .translated(2, 2);
    ASSERT_EQ(glyph.size(), QSize(16, 16)) << k.layout;
    ASSERT_FALSE(text.isEmpty()) << k.layout;
    if (k.horizontal) {
      EXPECT_EQ(glyph.right() < text.left(), k.glyphFirst) << k.layout;
      EXPECT_EQ(text.right() < glyph.left(), !k.glyphFirst) << k.layout;
    } else {
      EXPECT_EQ(glyph.bottom() < text.top(), k.glyphFirst) << k.layout;
      EXPECT_EQ(text.bottom() < glyph.top(), !k.glyphFirst) << k.layout;
    }
  }
}

TEST_F(GlyphButton, DownShiftsAndDisabledGreysTheGlyph) {
  const QRect up = Box(Shot(), Red);
  EXPECT_EQ(up, QRect(22, 12, 16, 16));
  button->SetDown(true);
  EXPECT_EQ(Box(Shot(), Red), up.translated(1, 1));
  button->SetDown(false);
  button->SetEnabled(false);
  const QImage disabled = Shot();
  EXPECT_TRUE(Box(disabled, Red).isEmpty());
  // A grey shape where the glyph was, set off from the button's face.
  const QRgb mid = disabled.pixel(up.center()), face = disabled.pixel(3, 3);
  EXPECT_TRUE(Greyish(mid)) << std::hex << mid;
  EXPECT_NE(mid, face);
}

TEST_F(GlyphButton, GlyphIsDrawnForThePixelsOfTheScreen) {
  Shot();
  EXPECT_EQ(lastArea, Rect(0, 0, 16, 16));
  // A screen of twice the density: the glyph gets a square of 32 pixels to draw, not an enlargement.
  QImage image(button->Width() * 2, button->Height() * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  button->Widget()->render(&image);
  EXPECT_EQ(lastArea, Rect(0, 0, 32, 32));
}

}  // namespace
