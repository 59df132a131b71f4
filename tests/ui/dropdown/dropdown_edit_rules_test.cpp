// The drop-down edit's cursor, key and font rules, its own border and the painting of a control's
// children into a picture.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/set_cursor.h"
#include "platform/gui/stdctrls.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/dropdown.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

struct EditRig : ::testing::Test {
  TForm form{nullptr};
  TQvCustomDropDown* d = nullptr;
  void SetUp() override {
    form.SetBounds(0, 0, 400, 200);
    d = new TQvCustomDropDown(&form);
    d->SetParent(&form);
    d->SetBounds(100, 20, 200, 24);
    d->DropDownHeader().SetVisible(false);
    d->DropDownFooter().SetVisible(false);
    d->SetDropDownHeight(60);
    form.Show();
    Pump();
  }
  TCursor CursorAfterSetCursor() {
    d->Perform(WM_SETCURSOR, 0, HTCLIENT | (WM_MOUSEMOVE << 16));
    return ShownControlCursor(*d);
  }
};

}  // namespace

TEST_F(EditRig, ANonEditableEditShowsItsOwnCursorNotTheTextCursor) {
  struct Case {
    bool editable;
    TCursor cursor;
    TCursor shown;
  };
  for (const Case& c : {Case{true, crDefault, crDefault}, Case{false, crDefault, crArrow},
                        Case{false, crHandPoint, crHandPoint}, Case{true, crHandPoint, crHandPoint}}) {
    SCOPED_TRACE(::testing::Message() << c.editable << " " << c.cursor);
    d->SetEditorEnabled(c.editable);
    d->SetCursor(c.cursor);
    EXPECT_EQ(CursorAfterSetCursor(), c.shown);
  }
}

TEST_F(EditRig, ReturnIsTabKeepsThePopupOpenAndCtrlASelectsOnlyTheValue) {
  d->SetPrefix("$");
  d->SetSuffix(" net");
  d->SetText("12");
  d->SetFocus();
  // Enter moves on like Tab: the pop-up stays open (Enter alone closes it).
  d->ReturnIsTab = true;
  d->DoDropDown();
  ASSERT_TRUE(d->DroppedDown());
  d->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(d->DroppedDown());
  d->ReturnIsTab = false;
  d->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(d->DroppedDown());
  d->SetSel(0, 0);
  SendKey(d, 'A', ssCtrl);
  EXPECT_EQ(d->SelStart(), 1);
  EXPECT_EQ(d->SelLength(), 2);
  SendKey(d, VK_END);  // no modifier held any more
}

TEST_F(EditRig, TheLabelFollowsTheParentsFontAndTheScale) {
  d->SetLabelCaption("Amount");
  TLabel* l = d->Label();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(d->ParentFont());
  form.Font().SetName("Liberation Serif");
  EXPECT_EQ(l->Font().Name(), "Liberation Serif");
  const int height = d->LabelFont().Height();
  d->ChangeScale(2, 1);
  EXPECT_EQ(d->LabelFont().Height(), height * 2);
}

TEST_F(EditRig, AReadOnlyEditsButtonLooksDisabledWhileTheEditStaysEnabled) {
  ControlPicture before(d->Button()->SpeedButton());
  d->SetReadOnly(true);
  Pump();
  ControlPicture after(d->Button()->SpeedButton());
  int differing = 0;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x)
      if (before.Pixel(x, y) != after.Pixel(x, y)) ++differing;
  EXPECT_GT(differing, 0);
  EXPECT_TRUE(d->Enabled());
}

TEST_F(EditRig, WithoutBorderColoursTheBorderIsSunkenWhileHotElseInTheParentsColour) {
  form.SetColor(RGB(10, 200, 10));
  TBitmap picture(d->Width(), d->Height());
  picture.Canvas().Brush().SetColor(clWhite);
  picture.Canvas().FillRect(Rect(0, 0, d->Width(), d->Height()));
  d->DrawBorder(picture.Canvas());
  EXPECT_EQ(picture.Canvas().Pixel(0, 0), RGB(10, 200, 10));
  EXPECT_EQ(picture.Canvas().Pixel(1, 5), RGB(10, 200, 10));
  EXPECT_EQ(picture.Canvas().Pixel(2, 5), clWhite);
  d->Perform(CM_MOUSEENTER);
  ASSERT_TRUE(d->IsHot());
  d->DrawBorder(picture.Canvas());
  // The sunken outer edge: shadow on the top and left, highlight on the bottom and right; the
  // face colour inside it.
  EXPECT_EQ(picture.Canvas().Pixel(0, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(picture.Canvas().Pixel(d->Width() - 1, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(picture.Canvas().Pixel(1, 5), ColorToRGB(clBtnFace));
}

TEST(DropDownDraw, ChildControlsArePaintedAtTheirPlacesFromTheFirstOneGiven) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 200, 100);
  TPanel* child[2];
  for (int i = 0; i < 2; ++i) {
    child[i] = new TPanel(&form);
    child[i]->SetParent(panel);
    child[i]->SetBounds(10 + 100 * i, 10, 40, 40);
    child[i]->SetBevelOuter(bvNone);
    child[i]->SetColor(i == 0 ? RGB(200, 0, 0) : RGB(0, 0, 200));
  }
  form.Show();
  Pump();
  TBitmap picture(200, 100);
  picture.Canvas().Brush().SetColor(clWhite);
  picture.Canvas().FillRect(Rect(0, 0, 200, 100));
  PaintChildControls(panel, picture.Canvas(), child[1]);
  EXPECT_EQ(picture.Canvas().Pixel(30, 30), clWhite);  // before the first one given
  EXPECT_EQ(picture.Canvas().Pixel(130, 30), RGB(0, 0, 200));
  PaintChildControls(panel, picture.Canvas(), nullptr);
  EXPECT_EQ(picture.Canvas().Pixel(30, 30), RGB(200, 0, 0));
}
