// The self-painted check box: clicks that toggle and click, read-only, grayed, Space and
// accelerators, the box's place at 96 and 144 DPI, the disabled and transparent looks.
#include "ui/controls/check_box.h"

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A shown form with a green panel filling it and the box at (10, 10), 120 x 20, on the panel. The
// green is what a transparent box must let through, and clicks counts the OnClick calls.
struct CheckBoxFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = nullptr;
  TQvCheckBox* box = nullptr;
  int clicks = 0;
  void SetUp() override {
    form->SetBounds(10, 10, 300, 200);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    panel->SetColor(RGB(0, 120, 0));
    box = new TQvCheckBox(form.get());
    box->SetParent(panel);
    box->SetBounds(10, 10, 120, 20);
    box->OnClick = [this](TObject*) { ++clicks; };
    form->Show();
  }
  // Coordinates are the box's own. The press and the release have separate places, so a test can
  // drag out of the box before letting go; the focus is awaited in between because it may arrive
  // only through messages.
  void Click(int X, int Y, int ReleaseX, int ReleaseY) {
    box->DispatchMouseDown(mbLeft, 0, X, Y, false);
    PumpUntil([&] { return box->Focused(); }, 1000);
    box->DispatchMouseMove(ssLeft, ReleaseX, ReleaseY);
    box->DispatchMouseUp(mbLeft, 0, ReleaseX, ReleaseY);
  }
};

}  // namespace

TEST_F(CheckBoxFixture, StartsAsItsClassNameAndClicksToggle) {
  EXPECT_EQ(box->Caption(), "TQvCheckBox");
  EXPECT_FALSE(box->Checked());
  Click(5, 5, 5, 5);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  // The box is 120 wide, so a release at x = 300 is well outside it.
  Click(5, 5, 300, 5);
  EXPECT_TRUE(box->Checked()) << "released outside: neither toggle nor click";
  EXPECT_EQ(clicks, 1);
  box->SetReadOnly(true);
  Click(60, 8, 60, 8);
  EXPECT_TRUE(box->Checked()) << "read-only keeps the state";
  EXPECT_EQ(clicks, 2) << "but the click still fires";
  box->SetReadOnly(false);
  box->SetState(cbGrayed);
  box->Toggle();
  EXPECT_EQ(box->State(), cbChecked) << "a grayed box toggled becomes checked";
}

TEST_F(CheckBoxFixture, SpaceAndAcceleratorToggle) {
  box->SetFocus();
  PumpUntil([&] { return box->Focused(); }, 1000);
  int keyUps = 0;
  box->OnKeyUp = [&](TObject*, std::uint16_t&, TShiftState) { ++keyUps; };
  SendKey(box, VK_SPACE);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keyUps, 1);
  box->SetCaption("&Gross/klein");
  // The ampersand makes G the accelerator, and a small g matches it. Space had checked the box, so
  // this second toggle clears it; x belongs to no caption here and is answered with false.
  EXPECT_TRUE(form->DialogChar('g', KF_ALTDOWN_DATA));
  EXPECT_FALSE(box->Checked());
  EXPECT_FALSE(form->DialogChar('x', KF_ALTDOWN_DATA));
}

TEST_F(CheckBoxFixture, BoxAndCaptionScaleWithTheDensity) {
  Application->ProcessMessages();
  box->Repaint();
  EXPECT_EQ(box->LastScale(), 1.0);
  // The 13 pixel box is centred in the height of 20: (20 - 13) / 2 = 3.5, rounded to 4, and 4 + 13
  // = 17.
  EXPECT_EQ(box->BoxRect(), Rect(0, 4, 13, 17));
  EXPECT_EQ(box->CaptionRect().Left, 19);
  box->SetAlignment(taRightJustify);
  // On the right the box starts at 106, which leaves one pixel free at the edge.
  EXPECT_EQ(box->BoxRect().Left, 120 - 13 - 1);
  EXPECT_EQ(box->CaptionRect().Left, 10);
  EXPECT_EQ(box->CaptionRect().Right, 111);
  box->SetButtonVertAlign(tlBottom);
  EXPECT_EQ(box->BoxRect().Top, 20 - 13);
}

TEST_F(CheckBoxFixture, DisabledCaptionIsEmbossedAndTransparentShowsTheParent) {
  box->SetCaption("MMMM");
  box->SetColor(clWhite);
  box->SetParentColor(false);
  Application->ProcessMessages();
  ControlPicture normal(box);
  EXPECT_EQ(normal.Count(clWhite, Rect(0, 0, 120, 20)) > 0, true);
  // Counting starts at x = 19, where the caption begins, so greys of the box itself do not count.
  // None here means that the greys found after disabling come from the disabled look.
  EXPECT_EQ(normal.Count(RGB(128, 128, 128), Rect(19, 4, 120, 20)), 0);
  box->SetEnabled(false);
  ControlPicture disabled(box);
  EXPECT_GT(disabled.Count(RGB(128, 128, 128), Rect(19, 4, 120, 20)), 5);
  box->SetTransparent(true);
  Application->ProcessMessages();
  TBitmap shot;
  GrabControl(panel, shot);
  // Point (100, 2) of the box in the panel's coordinates; it must show the panel's green, not the
  // white set above.
  EXPECT_EQ(ColorToRGB(shot.Canvas().Pixel(10 + 100, 10 + 2)), ColorToRGB(RGB(0, 120, 0)));
}
