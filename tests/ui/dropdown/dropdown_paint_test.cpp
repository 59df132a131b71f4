// What the drop-down paints: the arrow of its button, its label's place, the grey empty text, the
// pop-up background and border, and the drawing routines its bars and buttons use.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "tests/support/pump.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"

TEST(DropDownPaint, ArrowPolylineAtScaleOneAndTwo) {
  EXPECT_EQ(TQvDropDownSpeedButton::ArrowPoints(10, 10, 1.0), (std::vector<TPoint>{{7, 9}, {10, 12}, {14, 8}}));
  EXPECT_EQ(TQvDropDownSpeedButton::ArrowPoints(10, 10, 2.0), (std::vector<TPoint>{{2, 6}, {10, 13}, {19, 5}}));
  // 1.5 rounds to the even 2 (the even pattern); so does the one step of 1.5.
  EXPECT_EQ(TQvDropDownSpeedButton::ArrowPoints(0, 0, 1.5), (std::vector<TPoint>{{-6, -3}, {0, 3}, {7, -4}}));
}

TEST(DropDownPaint, CustomColourButtonFillsAndDrawsTheArrow) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 150, 24);
  TMetroColors colors{};
  colors.fill(clNone);
  colors[0] = RGB(0, 0, 200);
  colors[1] = RGB(200, 0, 0);
  colors[6] = RGB(0, 200, 0);
  colors[9] = RGB(0, 200, 200);
  d->SetComponentColors(colors);
  d->Button()->ArrowColor = clWhite;
  form.Show();
  TQvDropDownSpeedButton* b = d->Button()->SpeedButton();
  ControlPicture p(b);
  const int cx = b->Width() / 2, cy = b->Height() / 2;
  EXPECT_EQ(p.Pixel(cx - 3, cy - 1), clWhite);  // the arrow's start
  EXPECT_EQ(p.Pixel(cx, cy + 2), clWhite);      // its tip
  EXPECT_EQ(p.Pixel(cx + 4, cy - 2), RGB(0, 0, 200));  // the end point is not painted
  EXPECT_EQ(p.Pixel(cx + 3, cy - 1), clWhite);
  EXPECT_EQ(p.Pixel(b->Width() - 2, 1), RGB(0, 0, 200));
  EXPECT_EQ(p.Pixel(0, 2), RGB(200, 0, 0));  // the edit's border colour runs down the left edge
}

// The button fills the edit's inside up to its 2-px frame: nothing of the edit shows between the
// button and the frame on the right, above or below.
TEST(DropDownPaint, TheButtonMeetsTheFrameOnTheRightTopAndBottom) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 150, 24);
  d->SetColor(clWhite);
  TMetroColors colors{};
  colors.fill(clNone);
  colors[0] = RGB(0, 0, 200);
  d->SetComponentColors(colors);
  form.Show();
  ControlPicture p(d);
  const int w = p.Width(), h = p.Height(), mid = h / 2;
  const TColor blue = RGB(0, 0, 200);
  // Right: the button's last column stands next to the frame.
  EXPECT_EQ(p.Pixel(w - 3, mid), blue);
  EXPECT_NE(p.Pixel(w - 2, mid), blue);
  EXPECT_NE(p.Pixel(w - 3, mid), clWhite);
  // Top and bottom inside the frame.
  const int x = w - 8;
  EXPECT_EQ(p.Pixel(x, 2), blue);
  EXPECT_EQ(p.Pixel(x, h - 3), blue);
  EXPECT_NE(p.Pixel(x, 1), blue);
  EXPECT_NE(p.Pixel(x, h - 2), blue);
  // Text area on the left of the button is the edit's.
  EXPECT_EQ(p.Pixel(w - 3 - d->Button()->Width() - 1, mid), clWhite);
}

TEST(DropDownPaint, LabelSitsLeftCentredWithItsMargin) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(120, 50, 150, 30);
  d->SetLabelCaption("Name");
  d->SetLabelPosition(lpLeftCenter);
  d->SetLabelMargin(4);
  form.Show();
  TLabel* l = d->Label();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Left() + l->Width(), d->Left() - 4);
  EXPECT_EQ(l->Top(), d->Top() + (d->Height() - l->Height()) / 2);
  d->SetLabelPosition(lpTopRight);
  EXPECT_EQ(l->Left() + l->Width(), d->Left() + d->Width());
  EXPECT_EQ(l->Top() + l->Height() + 4, d->Top());
  d->SetBounds(200, 100, 150, 30);  // the label follows
  EXPECT_EQ(l->Left() + l->Width(), 350);
}

TEST(DropDownPaint, EmptyTextShowsGreyOnlyWhileEmptyAndUnfocused) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 200, 24);
  d->SetEmptyText("Search");
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetBounds(10, 50, 100, 24);
  form.Show();
  auto focus = [](TWinControl* C) {
    C->SetFocus();
    PumpUntil([C] { return C->Focused(); }, 2000);
  };
  // Grey text pixels inside the text area (the frame left out).
  auto greys = [&] {
    ControlPicture p(d);
    int n = 0;
    for (int y = 4; y < p.Height() - 4; ++y)
      for (int x = 4; x < 120; ++x) {
        const TColor c = p.Pixel(x, y);
        if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) >= 0x60 &&
            GetRValue(c) <= 0xD0)
          ++n;
      }
    return n;
  };
  focus(other);
  const int shown = greys();
  EXPECT_GT(shown, 30);
  focus(d);
  EXPECT_EQ(greys(), 0);
  d->EmptyTextFocused = true;
  EXPECT_GT(greys(), shown / 2);
  d->SetText("x");  // only the edges of the black x are grey
  EXPECT_LT(greys(), shown / 3);
}

TEST(DropDownPaint, EmptyTextStandsWhereTypedTextWould) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* d = new TQvCustomDropDown(&form);
  d->SetParent(&form);
  d->SetBounds(10, 10, 200, 30);  // taller than a line: the edit centres its text
  d->SetEmptyText("H");
  auto* other = new TEdit(&form);
  other->SetParent(&form);
  other->SetBounds(10, 60, 100, 24);
  form.Show();
  other->SetFocus();
  PumpUntil([other] { return other->Focused(); }, 2000);
  // The top-left corner of the ink left of the button (anything not the edit's white).
  auto inkCorner = [d] {
    ControlPicture p(d);
    TPoint corner{1000, 1000};
    for (int y = 3; y < p.Height() - 3; ++y)
      for (int x = 3; x < 150; ++x)
        if (p.Pixel(x, y) != clWhite) {
          corner.X = std::min(corner.X, x);
          corner.Y = std::min(corner.Y, y);
        }
    return corner;
  };
  const TPoint hint = inkCorner();
  ASSERT_LT(hint.X, 1000) << "the empty text shows";
  d->SetText("H");
  EXPECT_EQ(inkCorner(), hint);
}

TEST(DropDownPaint, PopupBackgroundAndBorder) {
  TQvCustomDropDown d(nullptr);
  TDropDownForm popup(nullptr);
  popup.AttachDropDown(&d);
  popup.SetBounds(0, 0, 60, 40);
  TBitmap bmp(60, 40);
  d.DropDownColor = clWhite;
  d.DropDownColorTo = clNone;
  d.DropDownBorderWidth = 0;
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(Rect(0, 0, 60, 40));
  popup.PaintBackground(bmp.Canvas());
  EXPECT_EQ(bmp.Canvas().Pixel(0, 0), clWhite);  // no border: the whole area is filled
  EXPECT_EQ(bmp.Canvas().Pixel(59, 39), clWhite);
  d.DropDownBorderWidth = 1;
  d.DropDownBorderColor = clBlack;
  d.DropDownColor = RGB(0, 0, 0);
  d.DropDownColorTo = RGB(0, 0, 240);
  popup.PaintBackground(bmp.Canvas());
  EXPECT_EQ(bmp.Canvas().Pixel(0, 20), clBlack);
  EXPECT_LT(GetBValue(bmp.Canvas().Pixel(3, 20)), GetBValue(bmp.Canvas().Pixel(55, 20)));  // left to right
}

TEST(DropDownDraw, BlendShadeAndFitText) {
  EXPECT_EQ(BlendColors(clBtnFace, clWhite, 100), clBtnFace);  // unconverted at the ends
  EXPECT_EQ(BlendColors(clRed, clBlue, 0), clBlue);
  EXPECT_EQ(BlendColors(RGB(200, 0, 0), RGB(0, 0, 100), 25), RGB(50, 0, 75));
  EXPECT_EQ(ShadeColor(RGB(200, 100, 0), -10, 20, 30), RGB(180, 100, 30));
  TBitmap bmp(10, 10);
  TCanvas& c = bmp.Canvas();
  EXPECT_EQ(FitText(c, "abc", 1000, true), "abc");
  const std::string long_ = "a rather long caption";
  const int limit = c.TextWidth("a rather") + 1;
  const std::string fitted = FitText(c, long_, limit, true);
  EXPECT_LT(c.TextWidth(fitted), limit);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
  EXPECT_EQ(FitText(c, long_, 1, false), "");     // only the empty text is narrower
  EXPECT_EQ(FitText(c, long_, 0, false), long_);  // nothing fits: the whole text
  EXPECT_EQ(GetTextSize(c, "").cx, 0);
  EXPECT_GT(GetTextSize(c, "Wg").cy, 0);
}

TEST(DropDownDraw, ColorRectPaintsFrameAloneWithoutColours) {
  TBitmap bmp(20, 20);
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(Rect(0, 0, 20, 20));
  DrawColorRect(&bmp.Canvas(), Rect(2, 2, 18, 18), clNone, true, 1, clBlue, clNone);
  EXPECT_EQ(bmp.Canvas().Pixel(2, 10), clBlue);
  EXPECT_EQ(bmp.Canvas().Pixel(10, 10), clRed);
  DrawColorRect(&bmp.Canvas(), Rect(2, 2, 18, 18), clLime, true, 0, clBlue, clNone);
  EXPECT_EQ(bmp.Canvas().Pixel(10, 10), clLime);
}
