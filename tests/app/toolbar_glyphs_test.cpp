// The main window's toolbar: every speed button shows a picture of its own, and a button that is
// down or disabled looks different from one that is up and enabled.
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "tests/support/program_fixture.h"

namespace {

class ToolbarGlyphs : public ProgramTest {
protected:
  QImage Toolbar() {
    return FormMain->PSButton->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static QImage Crop(const QImage& bar, const TSpeedButton* b) {
    return bar.copy(b->Left(), b->Top(), b->Width(), b->Height());
  }
  // Pixels unlike the toolbar's face: what the button draws on it.
  static int Ink(const QImage& button, QRgb face) {
    int n = 0;
    for (int y = 2; y < button.height() - 2; ++y)
      for (int x = 2; x < button.width() - 2; ++x)
        if (button.pixel(x, y) != face) ++n;
    return n;
  }
};

TEST_F(ToolbarGlyphs, EveryButtonShowsItsOwnPicture) {
  Start();
  TFormMain* m = FormMain;
  const std::vector<TSpeedButton*> buttons = {m->SBClearScreen, m->SBLoadPicture,    m->SBShowDigitalClock,
                                              m->SBShowAnalogClock, m->SBMJPEG,      m->SBShowDisplayForm,
                                              m->SBConfig,      m->SBLeft,           m->SBNext,
                                              m->SBExit};
  // The hidden ones are shown for the picture; all are up.
  for (TSpeedButton* b : buttons) b->SetVisible(true);
  m->SBShowAnalogClock->SetAllowAllUp(true);
  m->SBShowAnalogClock->SetDown(false);
  const QImage bar = Toolbar();
  const QRgb face = bar.pixel(1, 1);
  std::vector<QImage> pictures;
  for (TSpeedButton* b : buttons) {
    pictures.push_back(Crop(bar, b));
    EXPECT_GT(Ink(pictures.back(), face), 40) << b->Name();
  }
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << buttons[i]->Name() << " / " << buttons[j]->Name();
}

TEST_F(ToolbarGlyphs, DownAndDisabledButtonsLookDifferent) {
  Start();
  TSpeedButton* clock = FormMain->SBShowAnalogClock;
  clock->SetDown(true);
  const QImage down = Crop(Toolbar(), clock);
  FormMain->SBClearScreen->SetDown(true);
  ASSERT_FALSE(clock->Down());
  const QImage up = Crop(Toolbar(), clock);
  EXPECT_NE(down, up);

  TSpeedButton* picture = FormMain->SBLoadPicture;
  const QImage enabled = Crop(Toolbar(), picture);
  picture->SetEnabled(false);
  const QImage disabled = Crop(Toolbar(), picture);
  EXPECT_NE(enabled, disabled);
  // The disabled picture has no colour left: no pixel is more colourful than the toolbar's face.
  auto spread = [](QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
  };
  const int faceSpread = spread(disabled.pixel(1, 1));
  int colourful = 0;
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 0; x < disabled.width(); ++x)
      if (spread(disabled.pixel(x, y)) > faceSpread + 2) ++colourful;
  EXPECT_EQ(colourful, 0);
  EXPECT_GT([&] {
    int n = 0;
    for (int y = 0; y < enabled.height(); ++y)
      for (int x = 0; x < enabled.width(); ++x)
        if (spread(enabled.pixel(x, y)) > faceSpread + 2) ++n;
    return n;
  }(), 20);
}

}  // namespace
