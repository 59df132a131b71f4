// The drop-down edit's cursor, key and font rules, its own border and the painting of a control's
// children into a picture.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/edit_caret.h"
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

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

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
  // A plain white edit below the drop-down, focused.
  TEdit* FocusedWhiteEdit() {
    auto* e = new TEdit(&form);
    e->SetParent(&form);
    e->SetBounds(10, 100, 80, 21);
    e->SetColor(clWhite);
    e->SetFocus();
    Pump();
    return e;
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

namespace {

// A panel between the form and the drop-down that records the keys posted to it.
struct ParentKeyRig : ::testing::Test {
  TForm form{nullptr};
  TPanel* panel = nullptr;
  TQvCustomDropDown* d = nullptr;
  std::vector<std::string> keys;
  void SetUp() override {
    form.SetBounds(0, 0, 400, 200);
    panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 400, 200);
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = [this, old](TMessage& M) {
      if (M.Msg == WM_KEYDOWN || M.Msg == WM_KEYUP)
        keys.push_back(std::string(M.Msg == WM_KEYDOWN ? "down " : "up ") + std::to_string(M.WParam));
      old(M);
    };
    d = new TQvCustomDropDown(&form);
    d->SetParent(panel);
    d->SetBounds(10, 10, 150, 21);
    d->DropDownHeader().SetVisible(false);
    d->DropDownFooter().SetVisible(false);
    d->SetDropDownHeight(60);
    form.Show();
    Pump();
  }
  LRESULT Want(std::uint16_t Key) {
    keys.clear();
    const LRESULT r = d->Perform(CM_WANTSPECIALKEY, Key);
    Pump();
    return r;
  }
};

}  // namespace

// Esc goes to the parent (the value selected, the modified flag cleared) unless the form previews
// keys or the edit keeps Esc for itself; it stays claimed while the pop-up is open. Enter goes to
// the parent only while the parent has the focus.
TEST_F(ParentKeyRig, EscAndEnterReachTheParentWhenTheyShould) {
  const std::vector<std::string> esc{"down 27", "up 27"}, enter{"down 13", "up 13"}, none;
  d->SetFocus();
  EXPECT_EQ(Want(VK_RETURN), 0);
  EXPECT_EQ(keys, none);
  panel->SetFocus();
  ASSERT_TRUE(panel->Focused());
  EXPECT_EQ(Want(VK_RETURN), 0);
  EXPECT_EQ(keys, enter);

  d->SetText("12");
  d->SetModified(true);
  d->SetSel(0, 0);
  EXPECT_EQ(Want(VK_ESCAPE), 0);
  EXPECT_EQ(keys, esc);
  EXPECT_EQ(d->SelLength(), 2);
  EXPECT_FALSE(d->Modified());

  d->DoDropDown();
  ASSERT_TRUE(d->DroppedDown());
  EXPECT_EQ(Want(VK_ESCAPE), 1);
  EXPECT_EQ(keys, esc);
  d->CloseDropDown(false);

  form.SetKeyPreview(true);
  EXPECT_EQ(Want(VK_ESCAPE), 0);
  EXPECT_EQ(keys, none);
  form.SetKeyPreview(false);

  d->SetEditKind(ekPassword);  // Esc is the edit's own
  EXPECT_EQ(Want(VK_ESCAPE), 0);
  EXPECT_EQ(keys, none);
  d->SetEditKind(ekText);

}

// A non-editable edit is clicked, not typed into: with the focus it shows no caret; an editable
// one shows it again at its next focus.
TEST_F(EditRig, ANonEditableEditHidesTheCaretWhileFocused) {
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetBounds(10, 100, 80, 21);
  other->SetFocus();
  Pump();
  d->SetEditorEnabled(false);
  d->SetFocus();
  Pump();
  EXPECT_TRUE(CaretHidden(*d));
  other->SetFocus();
  Pump();
  EXPECT_FALSE(CaretHidden(*d));
  d->SetEditorEnabled(true);
  d->SetFocus();
  Pump();
  EXPECT_FALSE(CaretHidden(*d));
}

// The caret's pixels: an empty focused edit draws a dark caret line at its left until it is hidden.
TEST_F(EditRig, AHiddenCaretDrawsNothing) {
  TEdit* e = FocusedWhiteEdit();
  auto darkPixels = [&] {
    const QImage shot = e->Widget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 3; x < shot.width() / 2; ++x)
        if (qGray(shot.pixel(x, y)) < 60) ++dark;
    return dark;
  };
  ASSERT_TRUE(e->Focused());
  EXPECT_GT(darkPixels(), 5);
  HideCaret(*e);
  EXPECT_EQ(darkPixels(), 0);
}

// Hiding the caret keeps the look the program chose: with a style other than the desktop's default
// the edit's frame stays as it was.
TEST_F(EditRig, AHiddenCaretKeepsTheProgramsStyle) {
  const QString chosen = QApplication::style()->name();
  QApplication::setStyle(QStyleFactory::create("Windows"));
  TEdit* e = FocusedWhiteEdit();
  ASSERT_TRUE(e->Focused());
  // The frame: the two outer rows and columns, and the right and bottom ones.
  auto frame = [&] {
    const QImage shot = e->Widget()->grab().toImage();
    std::vector<QRgb> px;
    for (int x = 0; x < shot.width(); ++x)
      for (int y : {0, 1, shot.height() - 2, shot.height() - 1}) px.push_back(shot.pixel(x, y));
    for (int y = 0; y < shot.height(); ++y)
      for (int x : {0, 1, shot.width() - 2, shot.width() - 1}) px.push_back(shot.pixel(x, y));
    return px;
  };
  const std::vector<QRgb> shown = frame();
  HideCaret(*e);
  const bool same = frame() == shown;
  QApplication::setStyle(QStyleFactory::create(chosen));
  EXPECT_TRUE(same);
}

// Leaving an empty decimal value with a precision writes 0 at that precision, without marking
// the value modified (a grid cell passed through is not changed by the user).
TEST_F(EditRig, LeavingAnEmptyDecimalWritesZeroWithoutMarkingItModified) {
  for (TDropDownEditKind kind : {ekDecimal, ekCurrency}) {
    SCOPED_TRACE(static_cast<int>(kind));
    d->SetEditKind(kind);
    d->SetPrecision(2);
    d->SetPlainText("");
    d->SetModified(false);
    d->Perform(WM_KILLFOCUS);
    EXPECT_EQ(d->GetFloatValue(), 0);
    EXPECT_EQ(d->GetText().size(), 4u);
    EXPECT_FALSE(d->Modified());
  }
}

// Typing over the whole selected value is a change like any other: reported once, as is the
// Backspace that clears it.
TEST_F(EditRig, TypingOverTheWholeValueIsReportedOnce) {
  d->SetText("123");
  d->SetFocus();
  int changes = 0;
  d->OnChange = [&](TObject*) { ++changes; };
  d->SelectValue();
  TypeText(d, "7");
  EXPECT_EQ(d->GetText(), "7");
  EXPECT_EQ(changes, 1);
  d->SelectValue();
  SendKey(d, VK_BACK);
  EXPECT_EQ(d->GetText(), "");
  EXPECT_EQ(changes, 2);
  d->OnChange = nullptr;
}

namespace {

// A kind that follows its text, as the track-bar and memo kinds do: every change of the text
// reaches its Change once.
class ChangeCountingDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  int changes = 0;

protected:
  void Change() override { ++changes; }
  void TextChanged() override {
    TQvCustomDropDown::TextChanged();
    Change();
  }
};

}  // namespace

TEST_F(EditRig, BackspaceOverTheWholeValueReachesAKindsChangeOnce) {
  auto* k = new ChangeCountingDropDown(&form);
  k->SetParent(&form);
  k->SetBounds(100, 60, 200, 24);
  k->SetText("123");
  k->SetFocus();
  PumpUntil([k] { return k->Focused(); }, 2000);
  k->SelectValue();
  k->changes = 0;
  TypeText(k, QString(QChar(8)));
  EXPECT_EQ(k->GetText(), "");
  EXPECT_EQ(k->changes, 1);
}
