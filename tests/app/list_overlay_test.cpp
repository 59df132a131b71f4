// The dimming overlay of the wall's text-table page: the smooth label over the background
// picture darkens every pixel by the opacity set in the configuration dialog, and each change
// repaints it once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/clock_face.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/input.h"
#include "tests/support/program_fixture.h"
#include "ui/controls/smooth_label.h"

namespace {

class ListOverlay : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Start();
    FormDisplay->SetBounds(0, 0, 320, 240);
    FormDisplay->PCDisplay->SetActivePageIndex(dpTextTable);
    // Only the picture and the overlay: the table's texts would cover pixels.
    TPanel* page = FormDisplay->Panel1;
    for (int i = 0; i < page->ControlCount(); ++i) {
      TControl* c = page->Controls(i);
      if (c != FormDisplay->ImTextliste && c != FormDisplay->QvSmooLb) c->SetVisible(false);
    }
    std::vector<std::uint32_t> pixels(160 * 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) pixels[y * 160 + x] = (std::uint32_t(x * 255 / 159) << 16) | (y * 2 << 8) | 0x40;
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(pixels.data(), 160, 120, 95);
    const std::string file = (dir_ / "Background.jpg").string();
    TMemoryStream stream;
    stream.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
    stream.SaveToFile(file);
    DM->ShowListBackgroundFile();  // the overlay turns black, as for every list background
    FormDisplay->BackgroundPicture(FormDisplay->ImTextliste, file);
    FormDisplay->Show();
  }
  // Sets the opacity with the dialog's arrows, as the operator does.
  void Dim(int n) {
    TUpDown* ud = FormCfg->UDOpacity;
    ud->SetPosition(n == 0 ? 1 : n - 1);
    ud->Step(n == 0 ? btPrev : btNext);
    ASSERT_EQ(FormDisplay->QvSmooLb->Fill().Opacity(), n);
  }
  // Lets the wall repaint, then grabs the page (the grab paints once more, uncounted).
  TBitmap Shot() {
    Application->ProcessMessages();
    painted_ = FormDisplay->QvSmooLb->PaintCount();
    TBitmap shot;
    GrabControl(FormDisplay->Panel1, shot);
    return shot;
  }
  int painted_ = 0;
};

}  // namespace

TEST_F(ListOverlay, EveryPixelShowsThePictureUnderBlackAtTheSetOpacity) {
  TQvSmoothLabel* label = FormDisplay->QvSmooLb;
  Dim(0);
  TBitmap plain = Shot();
  const int w = label->Width(), h = label->Height();
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  ASSERT_EQ(plain.Width(), w);
  for (int n : {100, 255, 0}) {
    const int before = label->PaintCount();
    Dim(n);
    TBitmap dimmed = Shot();
    EXPECT_EQ(painted_, before + 1) << "one repaint per change, opacity " << n;
    int wrong = 0;
    for (int y = 0; y < h - 1; ++y)
      for (int x = 0; x < w - 1; ++x) {
        const std::uint32_t a = plain.ScanLine(y)[x], b = dimmed.ScanLine(y)[x];
        for (int shift : {0, 8, 16}) {
          const int c = (a >> shift) & 0xFF, d = (b >> shift) & 0xFF;
          const int expected = c - (c * n + 127) / 255;
          wrong += std::abs(d - expected) > 1;
        }
      }
    EXPECT_EQ(wrong, 0) << "opacity " << n;
  }
}

TEST_F(ListOverlay, TheListOpacitySettingRepaintsOnce) {
  TQvSmoothLabel* label = FormDisplay->QvSmooLb;
  Shot();
  const int before = label->PaintCount();
  FormCfg->UDOpacity->SetPosition(42);
  DM->ShowListBackgroundFile();
  Shot();
  EXPECT_EQ(label->Fill().Opacity(), 42);
  EXPECT_EQ(label->Fill().OpacityTo(), 42);
  EXPECT_EQ(painted_, before + 1);
}

// The wall's clock retitles the display form once a second; the title bar is not the wall, and
// the overlay (with the picture under it) is not repainted for it.
TEST_F(ListOverlay, TheClockRetitlingTheWallLeavesTheOverlayAlone) {
  TQvSmoothLabel* label = FormDisplay->QvSmooLb;
  TDateTime now = std::chrono::system_clock::now();
  struct ClockGuard {
    std::function<TDateTime()> previous;
    ~ClockGuard() { SetClockSource(previous); }
  } guard{SetClockSource([&] { return now; })};
  FormDisplay->Timer1Timer(nullptr);
  Shot();
  const std::string title = FormDisplay->Caption();
  const int before = label->PaintCount();
  now += std::chrono::seconds(1);
  FormDisplay->Timer1Timer(nullptr);
  ASSERT_NE(FormDisplay->Caption(), title);
  Shot();
  EXPECT_EQ(painted_, before);
}
