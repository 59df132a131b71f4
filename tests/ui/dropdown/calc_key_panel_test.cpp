// The calculator's key panel: its keys, their layout, clicks and the glow of the hot key.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <memory>

#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/calc_key_panel.h"

namespace {
// A shown form with a laid-out key panel, plus helpers that find keys by caption and send real
// mouse events to the panel's widget. The form owns the panel, so the raw pointer is not deleted
// here.
struct PanelStage {
  PanelStage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    panel = new TCustomButtonPanel(form.get());
    panel->SetParent(form.get());
    // Bounds and keys must both be there before LayoutKeys, which divides the panel's size among
    // the keys. 214 x 134 less 8 pixels on each side gives a key area of 198 x 118.
    panel->SetBounds(10, 10, 214, 134);
    panel->BuildKeys();
    panel->LayoutKeys();
    // Indices are recorded in click order. The handler points to this stage, so the stage must not
    // be moved.
    panel->OnKeyClick = [this](TObject*, int Index) { clicks.push_back(Index); };
    form->Show();
  }
  // The empty caption belongs to the first key, so Index("") is 0.
  int Index(const std::string& Caption) const {
    for (int i = 0; i < panel->Keys().Count(); ++i)
      if (panel->Keys().Items(i)->Caption == Caption) return i;
    return -1;
  }
  // Caption has to be an existing key's, because the index is used unchecked.
  TPoint Middle(const std::string& Caption) const {
    const TRect r = panel->Keys().Items(Index(Caption))->GetKeyRect();
    return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
  }
  void Mouse(QEvent::Type Type, TPoint P) {
    const Qt::MouseButton b = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Qt reports the buttons still held after the event: the left one at a press, none at its
    // release or during a plain move.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(Type, QPointF(P.X, P.Y), QPointF(P.X, P.Y), b, held, Qt::NoModifier);
    QApplication::sendEvent(panel->Widget(), &e);
    Application->ProcessMessages();
  }
  std::unique_ptr<TForm> form;
  TCustomButtonPanel* panel = nullptr;
  std::vector<int> clicks;
};
}  // namespace

TEST(CalcKeyPanel, BuildsTheTwentyEightKeysWithTheirActions) {
  PanelStage s;
  ASSERT_EQ(s.panel->Keys().Count(), 28);
  struct Key {
    int index;
    const char* caption;
    const char* name;
    int tag;
    bool accent;
  };
  const Key keys[] = {{0, "", "BTN_ON", 30, false},   {1, "Back", "BTN_BACK", 31, true}, {7, "M+", "BTN_M+", 36, true},
                      {15, "+/-", "BTN_+/-", 14, false}, {16, ".", "BTN_.", 15, false},   {24, "=", "BTN_=", 17, true},
                      {25, "1/x", "BTN_1/x", 38, false}, {27, "sqrt", "BTN_sqrt", 37, true}};
  // The accent flag decides the caption colour: TColor(128) is dark red, as red is the lowest
  // byte, and the other keys are white.
  for (const Key& k : keys) {
    const TCalcButtonItem& item = *s.panel->Keys().Items(k.index);
    EXPECT_EQ(item.Caption, k.caption);
    EXPECT_EQ(item.KeyName, k.name);
    EXPECT_EQ(item.Tag, k.tag);
    EXPECT_EQ(item.KeyAccent, k.accent);
    EXPECT_EQ(item.CaptionColor, k.accent ? TColor(128) : TColor(0xFFFFFF));
  }
  s.panel->BuildKeys();  // a second build adds nothing
  EXPECT_EQ(s.panel->Keys().Count(), 28);
}

TEST(CalcKeyPanel, LaysTheKeysOutInFiveRowsOfSixColumns) {
  PanelStage s;
  // Key area 198 x 118: keys (198 - 8) div 6 = 31 wide and (118 - 4) div 5 = 22 high.
  struct Place {
    const char* caption;
    int left, top, width;
  };
  // Within the digit block keys step by 30 though they are 31 wide, so neighbours share a pixel
  // column. Gaps of 4 set the block off: 8 + 31 + 4 = 43 and 103 + 31 + 4 = 138. The top row's
  // three wide keys fill 43 to 199, and 156 less two gaps of 4 is 148, or 49 each with the odd
  // pixel going to "C". The rows follow the same scheme, 8 + 22 + 4 = 34 and then steps of 21 to
  // 97.
  const Place places[] = {
      {"", 8, 8, 31},        {"Back", 43, 8, 49},   {"CE", 96, 8, 49},   {"C", 149, 8, 50},
      {"MC", 8, 34, 31},     {"7", 43, 34, 31},     {"8", 73, 34, 31},   {"9", 103, 34, 31},
      {"/", 138, 34, 31},    {"sqrt", 168, 34, 31}, {"M+", 8, 97, 31},   {"0", 43, 97, 31},
      {"+/-", 73, 97, 31},   {".", 103, 97, 31},    {"+", 138, 97, 31},  {"=", 168, 97, 31},
  };
  for (const Place& p : places) {
    const TCalcButtonItem& k = *s.panel->Keys().Items(s.Index(p.caption));
    EXPECT_EQ(k.KeyLeft, p.left) << p.caption;
    EXPECT_EQ(k.KeyTop, p.top) << p.caption;
    EXPECT_EQ(k.KeyWidth, p.width) << p.caption;
    EXPECT_EQ(k.KeyHeight, 22) << p.caption;
  }
  // A key's top left corner belongs to it, while a point in the margin hits no key.
  EXPECT_EQ(s.panel->KeyAtPoint(8, 8), 0);
  EXPECT_EQ(s.panel->KeyAtPoint(2, 2), -1);
}

TEST(CalcKeyPanel, AClickCountsOnlyWhenReleasedOverTheKeyItWentDownOn) {
  PanelStage s;
  s.Mouse(QEvent::MouseButtonPress, s.Middle("7"));
  EXPECT_EQ(s.panel->PressedKey(), s.Index("7"));
  // Released over another key, the press counts for neither of them, but it still ends: no key
  // remains pressed.
  s.Mouse(QEvent::MouseButtonRelease, s.Middle("8"));
  EXPECT_TRUE(s.clicks.empty());
  EXPECT_EQ(s.panel->PressedKey(), -1);
  s.Mouse(QEvent::MouseButtonPress, s.Middle("5"));
  s.Mouse(QEvent::MouseButtonRelease, s.Middle("5"));
  EXPECT_EQ(s.clicks, std::vector<int>{s.Index("5")});
  // A key that is not usable takes no click, so the count stays at the one from "5".
  s.panel->Keys().Items(s.Index("9"))->KeyUsable = false;
  s.Mouse(QEvent::MouseButtonPress, s.Middle("9"));
  s.Mouse(QEvent::MouseButtonRelease, s.Middle("9"));
  EXPECT_EQ(s.clicks.size(), 1u);
}

TEST(CalcKeyPanel, TheHotKeyGlowsAndLeavingThePanelClearsIt) {
  PanelStage s;
  TButtonAppearance look;
  look.SetGlowColorHot(0x00FF00);
  look.SetColorHot(0x0000FF);
  // Start and end of the hot gradient are the same, so a pixel inside the key can be compared
  // exactly.
  look.SetColorHotTo(0x0000FF);
  s.panel->SetKeyAppearance(look);
  const TCalcButtonItem& five = *s.panel->Keys().Items(s.Index("5"));
  const TRect r = five.GetKeyRect();
  // The glow is blended with what lies under it, so green only has to lead red and blue by more
  // than 40.
  auto greenish = [](TColor c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; };
  {
    ControlPicture before(s.panel);
    // The sample lies below the key's rectangle, where green can only come from a glow spreading
    // outside the key.
    EXPECT_FALSE(greenish(before.Pixel(r.Left + r.Width() / 2, r.Bottom + 2)));
  }
  s.Mouse(QEvent::MouseMove, s.Middle("5"));
  EXPECT_EQ(s.panel->HotKey(), s.Index("5"));
  {
    ControlPicture hot(s.panel);
    EXPECT_TRUE(greenish(hot.Pixel(r.Left + r.Width() / 2, r.Bottom + 1)));
    // The lower half runs from the hot colour: red in the picture's terms.
    EXPECT_EQ(hot.Pixel(r.Left + 5, r.Bottom - 5), TColor(0x0000FF));
  }
  // The leave message goes straight to the window procedure, so the test does not depend on where
  // the real pointer is.
  TMessage leave;
  leave.Msg = CM_MOUSELEAVE;
  s.panel->WindowProc(leave);
  EXPECT_EQ(s.panel->HotKey(), -1);
}

TEST(CalcKeyPanel, AppearanceAssignCopiesColoursAndFont) {
  TButtonAppearance a, b;
  EXPECT_EQ(a.Color(), TColor(0x9A915F));
  EXPECT_EQ(a.Font().Size(), 10);
  EXPECT_TRUE(a.Font().Style() & fsBold);
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetShineColor(0x112233);  // no report
  EXPECT_EQ(changes, 0);
  a.SetColor(0x9A915F);  // same value: no report
  EXPECT_EQ(changes, 0);
  b.SetBorderColorHot(0x010203);
  b.Font().SetSize(14);
  // Assign copies values that b never changed as well: the shine colour set on a above returns to
  // the default white.
  a.Assign(&b);
  EXPECT_EQ(a.BorderColorHot(), TColor(0x010203));
  EXPECT_EQ(a.Font().Size(), 14);
  EXPECT_EQ(a.ShineColor(), TColor(0xFFFFFF));
}
