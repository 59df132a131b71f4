// The grid's combo box: the attached label's 13 places, the button width's limits, the flat and
// focus colours, the borders and the button's hot colour as painted, the close-up notice.
#include "ui/controls/combo_box.h"

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The combo sits at (100, 80), 150 x 24, on a coloured panel, so the expected places and colours
// below follow from these numbers. The edit is there to take the focus away from the combo.
struct ComboFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = nullptr;
  TQsgComboBox* combo = nullptr;
  TEdit* other = nullptr;
  void SetUp() override {
    form->SetBounds(10, 10, 400, 250);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    panel->SetColor(RGB(0, 90, 160));
    combo = new TQsgComboBox(form.get());
    combo->SetParent(panel);
    combo->SetBounds(100, 80, 150, 24);
    other = new TEdit(form.get());
    other->SetParent(panel);
    other->SetBounds(100, 150, 100, 24);
    form->Show();
  }
  void FocusCombo() {
    combo->SetFocus();
    // The result of the wait is not checked: after 2 s without focus the test goes on, and its own
    // expectations fail.
    PumpUntil([&] { return combo->Focused(); }, 2000);
  }
  void FocusOther() {
    other->SetFocus();
    PumpUntil([&] { return other->Focused(); }, 2000);
  }
};

// A label position and the expected top left corner of the label.
struct PlaceCase {
  TLabelPosition position;
  int x, y;
};

}  // namespace

TEST(ComboLabelPlace, ThirteenPlacesAroundTheCombo) {
  // Combo at (100, 80) 150 x 24; label 40 x 13 whose text measures 38; margin 4.
  const PlaceCase cases[] = {
      {lpLeftTop, 58, 80},         {lpLeftCenter, 58, 85},     {lpLeftBottom, 58, 91},
      {lpTopLeft, 100, 63},        {lpBottomLeft, 100, 108},   {lpLeftTopLeft, 96, 80},
      {lpLeftCenterLeft, 96, 85},  {lpLeftBottomLeft, 96, 91}, {lpTopCenter, 155, 63},
      {lpBottomCenter, 155, 108},  {lpRightTop, 254, 80},      {lpRightCenter, 254, 85},
      {lpRighBottom, 254, 91},
  };
  for (const PlaceCase& c : cases) {
    // Places left of the combo use the text's width: 100 - 38 - 4 = 58. The centred ones use the
    // label's: 100 + (150 - 40) / 2 = 155. Vertically, the centre is 80 + (24 - 13) / 2 = 85 with
    // the half cut off, the bottom 80 + 24 - 13 = 91, above 80 - 13 - 4 = 63 and below 80 + 24 + 4
    // = 108. The places ending in Left, such as lpLeftTopLeft, put the label's left edge at 100 -
    // 4 = 96, whatever its width.
    const TPoint p = LabelPlace(c.position, Bounds(100, 80, 150, 24), {40, 13}, 38, 4);
    EXPECT_EQ(p.X, c.x) << c.position;
    EXPECT_EQ(p.Y, c.y) << c.position;
  }
  // A label taller or wider than the combo is centred over it.
  EXPECT_EQ(LabelPlace(lpLeftCenter, Bounds(0, 50, 100, 10), {20, 30}, 20, 4).Y, 40);
  // Half of a negative difference moves the label out on both sides: 50 + (20 - 40) / 2 = 40, and
  // likewise 50 + (10 - 30) / 2 = 40 for the height above.
  EXPECT_EQ(LabelPlace(lpTopCenter, Bounds(50, 50, 20, 10), {40, 13}, 40, 4).X, 40);
}

TEST_F(ComboFixture, LabelFollowsTheCombo) {
  combo->SetLabelCaption("Farbe");
  ASSERT_NE(combo->Label(), nullptr);
  EXPECT_EQ(combo->Label()->Parent(), panel);
  // The text is measured, not assumed, because its width depends on the font.
  const int w = combo->Label()->TextSize().cx;
  EXPECT_EQ(combo->Label()->Left(), 100 - w - 4);
  combo->SetLabelPosition(lpTopLeft);
  EXPECT_EQ(combo->Label()->Left(), 100);
  EXPECT_EQ(combo->Label()->Top(), 80 - combo->Label()->Height() - 4);
  combo->SetLeft(120);
  EXPECT_EQ(combo->Label()->Left(), 120);
  combo->SetEnabled(false);
  EXPECT_FALSE(combo->Label()->Enabled());
  combo->SetLabelAlwaysEnabled(true);
  // The label is still disabled from the step before, so the combo is enabled and disabled once
  // more to see the new setting act on a change.
  combo->SetEnabled(true);
  combo->SetEnabled(false);
  EXPECT_TRUE(combo->Label()->Enabled());
  combo->SetVisible(false);
  EXPECT_FALSE(combo->Label()->Visible());
}

TEST_F(ComboFixture, ButtonWidthStaysWithinItsLimits) {
  const int initial = combo->ButtonWidth();
  EXPECT_EQ(initial, VerticalScrollBarWidth() + 2);
  // 40 and 13 are refused, not cut to the nearest limit: the earlier width stays. 20 is accepted.
  combo->SetButtonWidth(40);
  EXPECT_EQ(combo->ButtonWidth(), initial);
  combo->SetButtonWidth(13);
  EXPECT_EQ(combo->ButtonWidth(), initial);
  combo->SetButtonWidth(20);
  EXPECT_EQ(combo->ButtonWidth(), 20);
}

TEST_F(ComboFixture, FlatTakesTheParentsColourAndFocusColourComesAndGoes) {
  combo->SetFlat(true);
  EXPECT_EQ(combo->Color(), RGB(0, 90, 160));
  // Flat is switched off and on again, so that the colour is chosen anew with the parent's colour
  // no longer wanted.
  combo->SetFlat(false);
  combo->SetFlatParentColor(false);
  combo->SetFlat(true);
  EXPECT_EQ(combo->Color(), clWindow) << "the colour it was given";

  combo->SetFlat(false);
  combo->SetComboColor(clWhite);
  combo->SetFocusColor(RGB(255, 255, 200));
  FocusCombo();
  EXPECT_EQ(combo->Color(), RGB(255, 255, 200));
  FocusOther();
  EXPECT_EQ(combo->Color(), clWhite) << "a combo made in code gets its colour back too";
}

TEST_F(ComboFixture, BordersShowTheFocusState) {
  combo->SetBorderColor(clRed);
  combo->SetFocusBorderColor(clLime);
  // The focus is moved away first, so the next pixels show the unfocused border whatever control
  // Show() had focused.
  FocusOther();
  // Row 12 is the middle of the height of 24, so x = 0 hits the left border and x = 149, further
  // down, the right one of a combo 150 wide; (60, 0) is on the top border.
  EXPECT_EQ(ControlPicture(combo).Pixel(0, 12), clRed);
  EXPECT_EQ(ControlPicture(combo).Pixel(60, 0), clRed);
  FocusCombo();
  EXPECT_EQ(ControlPicture(combo).Pixel(0, 12), clLime);
  FocusOther();
  EXPECT_EQ(ControlPicture(combo).Pixel(149, 12), clRed);
}

TEST_F(ComboFixture, ButtonTurnsHotOnlyOverTheButton) {
  combo->ButtonColor = RGB(200, 0, 0);
  combo->ButtonColorHot = RGB(0, 200, 0);
  combo->ButtonColorDown = RGB(0, 0, 200);
  // The middle of the button at the right end: a width of 20 gives x = 140. The move to x = 20
  // below stays over the text part.
  const int x = 150 - combo->ButtonWidth() / 2;
  combo->DispatchMouseMove(0, 20, 12);
  EXPECT_FALSE(combo->ButtonHot());
  EXPECT_EQ(ControlPicture(combo).Pixel(x, 5), RGB(200, 0, 0));
  combo->DispatchMouseMove(0, x, 12);
  EXPECT_TRUE(combo->ButtonHot());
  EXPECT_EQ(ControlPicture(combo).Pixel(x, 5), RGB(0, 200, 0));
  // The leave message alone must end the hot state, with no further mouse move.
  combo->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(combo->ButtonHot());
}

TEST_F(ComboFixture, ClosingTheListFiresDropUp) {
  combo->Items().Add("Rot");
  combo->Items().Add("Blau");
  std::vector<std::string> log;
  combo->OnDropDown = [&](TObject*) { log.push_back("down"); };
  combo->OnDropUp = [&](TObject*) { log.push_back("up"); };
  combo->SetDroppedDown(true);
  combo->SetDroppedDown(false);
  // Comparing the whole list checks the order and also that each notice came just once.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
  // 300 is twice the combo's own width: the list may be wider than the combo.
  combo->SetDropWidth(300);
  EXPECT_EQ(combo->DroppedWidth(), 300);
}
