// What the pop-up's header and footer bars and their buttons show, and the edit's own layout and
// selection looks: pixels of the bars (gradient, fill, border lines, image, caption, custom
// background, size grip, button placement, a header shown after the first opening), the bar
// buttons' normal, hot, pressed and disabled looks, their keys, accelerators and sizes, the
// edit's minimum height, its highlighted value and the selection colour presets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "tests/support/solid_images.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/bar_button.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_bars.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGrey = 0xC0C0C0, kYellow = 0x00FFFF, kLime = 0x00FF00;

// A drop-down on a shown form whose pop-up (100 pixels high, 200 wide) shows a header of 30 and
// a footer of 22 pixels, both plain grey without border lines.
struct BarStage : ::testing::Test {
  TForm form{nullptr};
  TQvCustomDropDown* d = nullptr;
  void SetUp() override {
    form.SetBounds(100, 100, 400, 200);
    d = new TQvCustomDropDown(&form);
    d->SetParent(&form);
    d->SetBounds(10, 10, 150, 21);
    d->SetDropDownHeight(100);
    d->SetDropDownWidth(200);
    for (TDropDownBandAppearance* look :
         {static_cast<TDropDownBandAppearance*>(&d->DropDownHeader()), static_cast<TDropDownBandAppearance*>(&d->DropDownFooter())}) {
      look->Color = kGrey;
      look->ColorTo = clNone;
      look->BorderColor = clNone;
    }
    d->DropDownHeader().Height = 30;
    form.Show();
    Pump();
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  TDropDownForm* Popup() const { return d->DropDownForm(); }
  TQvHeader* Header() const { return Popup()->HeaderBar(); }
  TQvFooter* Footer() const { return Popup()->FooterBar(); }
  void Open() {
    d->DoDropDown();
    ASSERT_TRUE(d->DroppedDown());
  }
  // Pixels near black (the caption's colour) inside a rectangle of a picture.
  static int Dark(const ControlPicture& P, const TRect& R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const TColor c = P.Pixel(x, y);
        if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 100) ++n;
      }
    return n;
  }
};

}  // namespace

TEST_F(BarStage, BarsPaintTheirGradientInItsDirectionOrAPlainFill) {
  d->DropDownHeader().Color = kRed;
  d->DropDownHeader().ColorTo = kBlue;
  d->DropDownHeader().GradientDirection = gdVertical;
  d->DropDownFooter().Color = kRed;
  d->DropDownFooter().ColorTo = kBlue;
  d->DropDownFooter().GradientDirection = gdHorizontal;
  Open();
  {
    ControlPicture h(Header());
    const int mid = h.Width() / 2;
    // 80 bands over 30 rows: each row shows the last band that reaches it, so the top row is a
    // band or two past the first colour.
    const TColor top = h.Pixel(mid, 0);
    EXPECT_GT(GetRValue(top), 240) << "top to bottom";
    EXPECT_LT(GetBValue(top), 15);
    const TColor bottom = h.Pixel(mid, h.Height() - 1);
    EXPECT_GT(GetBValue(bottom), 240);
    EXPECT_LT(GetRValue(bottom), 15);
    EXPECT_EQ(h.Pixel(0, 10), h.Pixel(h.Width() - 1, 10)) << "one colour across a row";
    ControlPicture f(Footer());
    EXPECT_GT(GetRValue(f.Pixel(0, 10)), 240) << "left to right";
    EXPECT_LT(GetBValue(f.Pixel(0, 10)), 15);
    const TColor right = f.Pixel(f.Width() - 1, 3);
    EXPECT_GT(GetBValue(right), 240);
    EXPECT_EQ(f.Pixel(30, 0), f.Pixel(30, f.Height() - 1)) << "one colour down a column";
  }
  d->CloseDropDown(false);
  d->DropDownHeader().ColorTo = clNone;  // a plain fill in the first colour
  Open();
  ControlPicture h(Header());
  EXPECT_EQ(h.Count(kRed, Rect(0, 0, h.Width(), h.Height())), h.Width() * h.Height());
  d->CloseDropDown(false);
}

// The border line runs along the side towards the hosted control, with a light inner edge of 20 %
// border colour inside it.
TEST_F(BarStage, BordersLineTheSideTowardsTheControlWithALightInnerEdge) {
  const TColor border = 0x800000;
  const TColor light = BlendColors(border, clWhite, 20);
  for (TDropDownBandAppearance* look :
       {static_cast<TDropDownBandAppearance*>(&d->DropDownHeader()), static_cast<TDropDownBandAppearance*>(&d->DropDownFooter())}) {
    look->Color = clWhite;
    look->BorderColor = border;
    look->BorderWidth = 1;
  }
  Open();
  ControlPicture h(Header());
  const int mid = h.Width() / 2;
  EXPECT_EQ(h.Pixel(mid, h.Height() - 1), border);
  EXPECT_EQ(h.Pixel(mid, h.Height() - 2), light);
  EXPECT_EQ(h.Pixel(mid, 0), light);
  EXPECT_EQ(h.Pixel(0, 10), light);
  EXPECT_EQ(h.Pixel(mid, 10), clWhite);
  ControlPicture f(Footer());
  EXPECT_EQ(f.Pixel(mid, 0), border);
  EXPECT_EQ(f.Pixel(mid, 1), light);
  EXPECT_EQ(f.Pixel(mid, f.Height() - 1), light);
  EXPECT_EQ(f.Pixel(mid, 10), clWhite);
  d->CloseDropDown(false);
  d->DropDownHeader().BorderColor = clNone;  // no colour: no lines
  Open();
  ControlPicture plain(Header());
  EXPECT_EQ(plain.Pixel(mid, plain.Height() - 1), clWhite);
  EXPECT_EQ(plain.Pixel(mid, 0), clWhite);
  d->CloseDropDown(false);
}

// The image stands 4 pixels in and vertically centred; the caption follows 8 pixels after it. A
// caption may come from OnGetText alone; an empty one draws nothing.
TEST_F(BarStage, TheImageAndTheCaptionStandInTheirPlaces) {
  d->SetImages(SolidImageList(&form, {kRed, kLime, kBlue}));
  THeaderAppearance& look = d->DropDownHeader();
  look.Color = clWhite;
  look.ImageIndex = 1;
  look.Caption = "WWWWWW";
  Open();
  {
    ControlPicture h(Header());
    // Border width 1, height 30: the image at (5, 1 + (28 - 16) / 2).
    EXPECT_EQ(h.Count(kLime, Rect(5, 7, 21, 23)), 16 * 16);
    EXPECT_EQ(h.Count(kLime, Rect(0, 0, h.Width(), h.Height())), 16 * 16);
    // The caption starts 8 pixels after the image (its first glyph may reach a pixel or two
    // further left).
    int leftmost = h.Width();
    for (int x = h.Width() - 1; x >= 0; --x)
      if (Dark(h, Rect(x, 0, x + 1, h.Height())) > 0) leftmost = x;
    EXPECT_GE(leftmost, 5 + 16 + 4);
    EXPECT_LE(leftmost, 5 + 16 + 10);
    EXPECT_GT(Dark(h, Rect(29, 0, h.Width(), h.Height())), 20);
    EXPECT_EQ(Dark(h, Rect(29, 0, h.Width(), 5)), 0) << "the caption is centred, not at the top";
  }
  d->CloseDropDown(false);
  look.ImageIndex = -1;
  look.Caption.clear();
  std::string given = "WWWWWW";
  d->OnGetHeaderText = [&](TObject*, std::string& Text) { Text = given; };
  Open();
  EXPECT_GT(Dark(ControlPicture(Header()), Rect(0, 0, Header()->Width(), 30)), 20) << "the handler's caption";
  d->CloseDropDown(false);
  given.clear();
  Open();
  EXPECT_EQ(Dark(ControlPicture(Header()), Rect(0, 0, Header()->Width(), 30)), 0);
  d->CloseDropDown(false);
}

// The footer's size grip: six dots in the border colour, each with a white dot a pixel lower and
// further right, in the lower right corner; only for a sizeable drop-down.
TEST_F(BarStage, TheSizeGripShowsOnlyForASizeableDropDown) {
  d->DropDownFooter().BorderColor = kBlue;
  d->DropDownFooter().BorderWidth = 1;
  Open();
  {
    ControlPicture f(Footer());
    const int L = f.Width() - 1 - 16, B = f.Height();
    for (const TPoint p : {TPoint{L + 4, B - 5}, TPoint{L + 12, B - 13}, TPoint{L + 8, B - 9}})
      EXPECT_EQ(f.Count(kBlue, Rect(p.X, p.Y, p.X + 2, p.Y + 2)), 4) << p.X << "," << p.Y;
    EXPECT_EQ(f.Pixel(L + 6, B - 3), clWhite);
    EXPECT_EQ(f.Pixel(L + 4, B - 13), kGrey) << "the triangle leaves the upper left free";
  }
  d->CloseDropDown(false);
  d->DropDownSizeable = false;
  Open();
  ControlPicture f(Footer());
  const int L = f.Width() - 1 - 16, B = f.Height();
  EXPECT_EQ(f.Count(kBlue, Rect(L, B - 14, L + 16, B - 2)), 0);
  d->CloseDropDown(false);
}

// A handler that paints the background replaces all of the bar's own painting, the size grip
// included; the buttons still paint themselves.
TEST_F(BarStage, ACustomBackgroundReplacesTheBarsPaintingButNotItsButtons) {
  d->ButtonAppearance().SetColor(kRed);
  d->ButtonAppearance().SetBorderColor(clNone);
  d->DropDownHeader().Caption = "WWWWWW";
  d->DropDownHeader().Buttons().Add()->SetCaption("");
  auto yellow = [](TObject*, TCanvas& C, const TRect& R) {
    C.Brush().SetColor(kYellow);
    C.FillRect(R);
  };
  d->OnDrawHeader = yellow;
  d->OnDrawFooter = yellow;
  Open();
  ControlPicture h(Header());
  TQvButton* b = Header()->Button(0);
  EXPECT_EQ(Dark(h, Rect(0, 0, b->Left(), h.Height())), 0) << "no caption";
  EXPECT_EQ(h.Pixel(3, 3), kYellow);
  EXPECT_EQ(h.Pixel(b->Left() + 2, b->Top() + 2), kRed) << "the button paints itself";
  ControlPicture f(Footer());
  EXPECT_EQ(f.Count(kYellow, Rect(0, 0, f.Width(), f.Height())), f.Width() * f.Height()) << "no size grip";
  d->CloseDropDown(false);
}

// Left alignment puts the first button at the left of the button area and the others after it,
// touching.
TEST_F(BarStage, LeftAlignedButtonsRunFromTheLeft) {
  d->ButtonAppearance().SetColor(kRed);
  d->DropDownHeader().ButtonAlignment = baLeft;
  for (const char* caption : {"A", "B"}) d->DropDownHeader().Buttons().Add()->SetCaption(caption);
  Open();
  const TRect area = Header()->GetButtonArea();
  TQvButton* first = Header()->Button(0);
  TQvButton* second = Header()->Button(1);
  EXPECT_EQ(first->Left(), area.Left);
  EXPECT_EQ(second->Left(), first->Left() + first->Width());
  EXPECT_EQ(first->Top(), std::max(area.Top, (area.Bottom - first->Height()) / 2));
  ControlPicture h(Header());
  EXPECT_EQ(h.Pixel(area.Left + 1, first->Top() + 2), kRed);
  EXPECT_EQ(h.Pixel(h.Width() - 4, first->Top() + 2), kGrey) << "nothing at the right";
  d->CloseDropDown(false);
}

// A header switched on after the pop-up was first shown without one appears: at the next opening
// and while the pop-up is open.
TEST_F(BarStage, AHeaderShownAfterTheFirstOpeningAppears) {
  d->DropDownHeader().SetVisible(false);
  Open();
  EXPECT_TRUE(Header() == nullptr || !Header()->Visible());
  d->CloseDropDown(false);
  d->DropDownHeader().Color = kRed;
  d->DropDownHeader().SetVisible(true);
  Open();
  ASSERT_NE(Header(), nullptr);
  EXPECT_TRUE(Header()->Visible());
  EXPECT_EQ(Header()->Height(), 30);
  EXPECT_EQ(ControlPicture(Header()).Pixel(20, 15), kRed);
  d->DropDownHeader().SetVisible(false);  // while open: hidden and shown again
  EXPECT_FALSE(Header()->Visible());
  d->DropDownHeader().SetVisible(true);
  EXPECT_TRUE(Header()->Visible());
  EXPECT_EQ(ControlPicture(Header()).Pixel(20, 15), kRed);
  d->CloseDropDown(false);
}

// ---- bar buttons

namespace {

// The footer of BarStage with one button "OK" closing with mrOk, painted in known colours.
struct ButtonStage : BarStage {
  void SetUp() override {
    BarStage::SetUp();
    TQvButtonAppearance& a = d->ButtonAppearance();
    a.SetColor(0xEEEEEE);
    a.SetColorTo(clNone);
    a.SetBorderColor(clNone);
    a.SetColorHot(kYellow);
    a.SetBorderColorHot(0x808080);
    a.SetColorDown(0xFF00FF);
    a.SetBorderColorDown(0x800000);
    a.SetColorDisabled(0xF2F2F2);
    a.SetBorderColorDisabled(0x404040);
    item = d->DropDownFooter().Buttons().Add();
    item->SetCaption("OK");
    item->SetModalResult(mrOk);
    item->SetWidth(60);
    d->OnDropDownFooterButtonClick = [this](TObject*, int i) { clicks.push_back(i); };
  }
  TQvButton* Button() const { return Footer()->Button(0); }
  // Two points of the button: inside its frame, and the frame's corner.
  std::pair<TColor, TColor> Look() const {
    ControlPicture p(Button());
    return {p.Pixel(2, 2), p.Pixel(0, 0)};
  }
  void Mouse(QEvent::Type Type) {
    const QPointF at(5, 5);
    QMouseEvent e(Type, at, at, Qt::LeftButton, Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(Button()->Widget(), &e);
  }
  TFooterButton* item = nullptr;
  std::vector<int> clicks;
};

}  // namespace

TEST_F(ButtonStage, NormalHotPressedAndDisabledLooks) {
  Open();
  ASSERT_EQ(Footer()->ButtonCount(), 1);
  EXPECT_EQ(Look(), std::make_pair(TColor(0xEEEEEE), TColor(0xEEEEEE))) << "normal: no frame";
  Button()->Perform(CM_MOUSEENTER);
  EXPECT_TRUE(Button()->MouseIn());
  EXPECT_EQ(Look(), std::make_pair(kYellow, TColor(0x808080))) << "hot";
  Mouse(QEvent::MouseButtonPress);
  EXPECT_TRUE(Button()->PressedInside());
  EXPECT_EQ(Look(), std::make_pair(TColor(0xFF00FF), TColor(0x800000))) << "pressed";
  Button()->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(Look(), std::make_pair(TColor(0xEEEEEE), TColor(0xEEEEEE))) << "pressed, the pointer gone: normal";
  d->CloseDropDown(false);
  item->SetEnabled(false);
  Open();
  Button()->Perform(CM_MOUSEENTER);
  EXPECT_EQ(Look(), std::make_pair(TColor(0xF2F2F2), TColor(0x404040))) << "disabled, even under the pointer";
  d->CloseDropDown(false);
}

// Space and Enter on the button apply its modal result but fire no button event; the accelerator
// of its caption clicks it, event included.
TEST_F(ButtonStage, SpaceEnterAndTheAcceleratorClickTheButton) {
  for (std::uint16_t key : {VK_SPACE, VK_RETURN}) {
    SCOPED_TRACE(key);
    for (TModalResult result : {mrCancel, mrOk}) {
      item->SetModalResult(result);
      d->SetText("before");
      Open();
      d->SetPlainText("typed");
      Button()->Perform(WM_KEYDOWN, key, 0);
      Pump();
      EXPECT_FALSE(d->DroppedDown());
      EXPECT_EQ(d->GetText(), result == mrCancel ? "before" : "typed");
      d->CloseDropDown(false);
    }
  }
  EXPECT_TRUE(clicks.empty());
  item->SetCaption("&Apply");
  item->SetModalResult(mrNone);
  Open();
  EXPECT_EQ(Button()->Perform(CM_DIALOGCHAR, 'x', 0), 0);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(Button()->Perform(CM_DIALOGCHAR, 'a', 0), 1);
  EXPECT_EQ(clicks, std::vector<int>{0});
  EXPECT_TRUE(d->DroppedDown()) << "no modal result: the pop-up stays";
  d->CloseDropDown(false);
  item->SetEnabled(false);
  Open();
  EXPECT_EQ(Button()->Perform(CM_DIALOGCHAR, 'a', 0), 0) << "a disabled button takes no accelerator";
  EXPECT_EQ(clicks.size(), 1u);
  d->CloseDropDown(false);
}

// A button is as large as its caption (and image) plus 8 by 4 pixels; an item's width replaces
// that width, and an item's height is cut to the bar's button area.
TEST_F(ButtonStage, ButtonsSizeThemselvesToCaptionAndImage) {
  d->SetImages(SolidImageList(&form, {kRed}));
  item->SetWidth(0);
  item->SetCaption("Apply all");
  TFooterButton* imaged = d->DropDownFooter().Buttons().Add();
  imaged->SetCaption("i");
  imaged->SetImageIndex(0);
  TFooterButton* wide = d->DropDownFooter().Buttons().Add();
  wide->SetCaption("x");
  wide->SetWidth(50);
  wide->SetHeight(60);
  Open();
  TBitmap probe(1, 1);
  probe.Canvas().Font().Assign(d->ButtonAppearance().Font());
  const TSize text = GetTextSize(probe.Canvas(), "Apply all");
  const TSize small = GetTextSize(probe.Canvas(), "i");
  EXPECT_EQ(Footer()->Button(0)->Width(), text.cx + 8);
  EXPECT_EQ(Footer()->Button(0)->Height(), text.cy + 4);
  EXPECT_EQ(Footer()->Button(1)->Width(), std::max(small.cx, 16) + 8);
  // Taller than the footer's button area: cut to it.
  EXPECT_EQ(Footer()->Button(1)->Height(), std::min(std::max(small.cy, 16) + 4, Footer()->GetButtonArea().Height()));
  EXPECT_EQ(Footer()->Button(2)->Width(), 50);
  EXPECT_EQ(Footer()->Button(2)->Height(), Footer()->GetButtonArea().Height());
  d->CloseDropDown(false);
}

// ---- the edit's layout and looks

// An edit lower than its font needs grows to the minimum height at its next resize.
TEST(DropDownLayout, AnEditTooLowForItsFontGrowsToTheMinimumHeight) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  form.Show();
  d->Font().SetHeight(-30);
  const int least = d->GetMinHeight();
  EXPECT_GT(least, 30);
  d->SetBounds(10, 10, 150, 12);
  EXPECT_EQ(d->Height(), least);
  d->SetBounds(10, 10, 150, least + 10);  // taller is kept
  EXPECT_EQ(d->Height(), least + 10);
}

// A focused edit that cannot be typed into shows its value highlighted, left of the button; an
// editable one, or one with FocusedValueHighlight off, does not.
TEST(DropDownLayout, AFocusedNonEditableEditHighlightsItsValue) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 150, 24);
  d->SetText("x");
  form.Show();
  const TColor highlight = ColorToRGB(clHighlight);
  struct Case {
    bool editable, highlight;
    bool shown;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(std::to_string(c.editable) + std::to_string(c.highlight));
    d->SetEditorEnabled(c.editable);
    d->FocusedValueHighlight = c.highlight;
    d->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(d->Focused());
    ControlPicture p(d);
    const int buttonLeft = d->Width() - d->Button()->Width();
    // The highlight runs from 2 pixels in to a pixel left of the button.
    EXPECT_EQ(p.Pixel(buttonLeft - 4, d->Height() / 2) == highlight, c.shown);
    EXPECT_EQ(p.Pixel(buttonLeft - 4, 3) == highlight, c.shown);
  }
}

// The three presets set the selection colours; style 0 fills with the selection colour, the
// presets paint a gradient inside a frame of their own colours.
TEST(DropDownLayout, SelectionColourPresetsAndTheirPainting) {
  TQvCustomDropDown d(nullptr);
  struct Preset {
    int style;
    TColor color, colorTo, border, upperInner;
  };
  for (const Preset& p : {Preset{1, 0xD7FFFD, 0x58D4FC, 0x8DD7D3, 0xF4FEFF}, Preset{2, 0xFDF8F1, 0xFCEFD5, 0xFDDE99, 0xFDFBF6},
                          Preset{3, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFDF4EB}}) {
    SCOPED_TRACE(p.style);
    d.SetSelectionColorStyle(p.style);
    EXPECT_EQ(d.SelectionColorStyle(), p.style);
    EXPECT_EQ(d.SelectionColor(), p.color);
    EXPECT_EQ(d.SelectionColorTo(), p.colorTo);
    TBitmap bmp(40, 20);
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect(Rect(0, 0, 40, 20));
    d.DrawSelection(bmp.Canvas(), Rect(0, 0, 40, 20), 0, clWhite);
    EXPECT_EQ(bmp.Canvas().Pixel(20, 0), p.border) << "outer line";
    EXPECT_EQ(bmp.Canvas().Pixel(20, 1), p.upperInner) << "inner line";
    // The fill runs from the first colour towards the second.
    const TColor fill = bmp.Canvas().Pixel(20, 5);
    auto between = [](int V, int A, int B) { return V >= std::min(A, B) && V <= std::max(A, B); };
    EXPECT_TRUE(between(GetRValue(fill), GetRValue(p.color), GetRValue(p.colorTo)) &&
                between(GetGValue(fill), GetGValue(p.color), GetGValue(p.colorTo)) &&
                between(GetBValue(fill), GetBValue(p.color), GetBValue(p.colorTo)))
        << std::hex << fill;
  }
  d.SetSelectionColorStyle(0);
  d.SetSelectionColor(kLime);
  TBitmap bmp(40, 20);
  d.DrawSelection(bmp.Canvas(), Rect(0, 0, 40, 20), 0, clWhite);
  EXPECT_EQ(bmp.Canvas().Pixel(0, 0), kLime);
  EXPECT_EQ(bmp.Canvas().Pixel(39, 19), kLime);
}
