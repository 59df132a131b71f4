// Painting utilities as pixels on a bitmap: colour arithmetic, banded gradients, the cell-kind
// painters (range, progress, XP progress, pie, shapes) and the custom-coloured buttons.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"
#include "ui/style/paint_utils.h"

namespace {

constexpr TColor kBack = 0x00F0F0F0;

struct Surface {
  TBitmap bmp;
  Surface(int w, int h) : bmp(w, h) {
    bmp.Canvas().Brush().SetColor(kBack);
    bmp.Canvas().FillRect(Rect(0, 0, w, h));
  }
  TCanvas& C() { return bmp.Canvas(); }
  TColor At(int x, int y) { return bmp.Canvas().Pixel(x, y); }
  int Count(TColor c, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == c;
    return n;
  }
  // Pixels that differ from the background outside the rectangle.
  int Outside(const TRect& r) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (!r.Contains({x, y}) && At(x, y) != kBack) ++n;
    return n;
  }
};

// The same text drawn alone on the area's background, for comparing where a painter put its text.
bool SameTextPixels(Surface& painted, const std::string& text, int x, int y, TColor fontColor, const TRect& area,
                    TColor back = kBack) {
  Surface ref(painted.bmp.Width(), painted.bmp.Height());
  ref.C().Brush().SetColor(back);
  ref.C().FillRect(area);
  ref.C().Font().Assign(painted.C().Font());
  ref.C().Font().SetColor(fontColor);
  ref.C().Brush().SetStyle(TBrushStyle::bsClear);
  ref.C().TextOut(x, y, text);
  for (int py = area.Top; py < area.Bottom; ++py)
    for (int px = area.Left; px < area.Right; ++px)
      if ((ref.At(px, py) != back) != (painted.At(px, py) != back)) return false;
  return true;
}

}  // namespace

TEST(PaintColors, Arithmetic) {
  EXPECT_EQ(ChangeColorBrightness(RGB(200, 100, 0), -10), RGB(180, 90, 0));
  EXPECT_EQ(ChangeColorBrightness(RGB(5, 15, 25), -50), RGB(2, 8, 12));  // 2.5 -> 2, 7.5 -> 8, 12.5 -> 12
  EXPECT_EQ(ChangeColorBrightness(RGB(10, 10, 10), -200), RGB(0, 0, 0));
  EXPECT_EQ(DarkenColorHalf(RGB(255, 101, 3)), RGB(127, 50, 1));
  struct {
    TColor c1, c2;
    int low, pos, high;
    TColor want;
  } cases[] = {
      {RGB(0, 0, 0), RGB(200, 100, 50), 0, 5, 10, RGB(100, 50, 25)},
      {RGB(0, 0, 0), RGB(1, 3, 5), 0, 1, 2, RGB(0, 2, 2)},  // halves to even
      {RGB(10, 20, 30), clNone, 0, 5, 10, RGB(10, 20, 30)},
      {RGB(10, 20, 30), RGB(200, 200, 200), 7, 3, 7, RGB(10, 20, 30)},  // high = low: no division
      {RGB(200, 100, 0), RGB(0, 100, 200), 0, 10, 10, RGB(0, 100, 200)},
  };
  for (const auto& c : cases) EXPECT_EQ(InterpolateColor(c.c1, c.c2, c.low, c.pos, c.high), c.want) << c.pos;
}

TEST(PaintGradient, StepsAreLimitedToThePixelsOfTheExtent) {
  Surface s(10, 20);
  DrawGradient(s.C(), RGB(0, 0, 0), RGB(190, 0, 0), false, Rect(0, 0, 10, 20), 128);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(s.At(5, y), RGB(static_cast<std::uint8_t>(10 * y), 0, 0)) << y;

  Surface h(20, 4);
  DrawGradient(h.C(), RGB(0, 0, 0), RGB(0, 0, 190), true, Rect(0, 0, 20, 4), 128);
  EXPECT_EQ(h.At(0, 2), RGB(0, 0, 0));
  EXPECT_EQ(h.At(19, 2), RGB(0, 0, 190));
  EXPECT_EQ(h.At(7, 0), RGB(0, 0, 70));

  Surface n(10, 10);
  DrawGradient(n.C(), clRed, clNone, false, Rect(0, 0, 10, 10), 16);  // a clNone end fills plainly
  EXPECT_EQ(n.Count(clRed, Rect(0, 0, 10, 10)), 100);
  DrawGradient(n.C(), clBlue, clLime, false, Rect(0, 5, 10, 5), 16);  // no height: nothing
  EXPECT_EQ(n.Count(clRed, Rect(0, 0, 10, 10)), 100);
  DrawGradient(n.C(), clBlue, clBlue, false, Rect(0, 8, 10, 2), 16);  // top and bottom swapped
  EXPECT_EQ(n.At(3, 4), clBlue);
}

TEST(PaintCells, RangeIndicator) {
  Surface s(44, 20);
  s.C().Font().SetColor(clBlack);
  DrawRangeIndicator(s.C(), Rect(0, 0, 44, 20), 150, clLime, clRed, true, 100);
  // Inset 2: 40 wide, half 20, the value clamped to 100 fills the right half.
  EXPECT_EQ(s.At(22, 3), clLime);
  EXPECT_EQ(s.At(41, 3), clLime);
  EXPECT_EQ(s.At(21, 3), kBack);
  EXPECT_EQ(s.At(42, 3), kBack);
  // The text's left part, where no bar lies under it.
  EXPECT_TRUE(SameTextPixels(s, "100", 2 + (40 - s.C().TextWidth("100")) / 2, 2, clBlack, Rect(0, 0, 22, 20)));

  Surface n(44, 20);
  DrawRangeIndicator(n.C(), Rect(0, 0, 44, 20), -50, clLime, clRed, false, 100);
  EXPECT_EQ(n.Count(clRed, Rect(0, 3, 44, 4)), 10);
  EXPECT_EQ(n.At(12, 3), clRed);
  EXPECT_EQ(n.At(11, 3), kBack);

  Surface z(44, 20);
  DrawRangeIndicator(z.C(), Rect(0, 0, 44, 20), 5, clLime, clRed, false, 0);  // range 0: no bar
  EXPECT_EQ(z.Outside(Rect(0, 0, 0, 0)), 0);
}

TEST(PaintCells, ProgressBarTextAndFill) {
  struct Case {
    const char* format;
    double divisor;
    double value;
    int minimum, maximum;
    std::string text;
    int filled;  // pixels of the 100-pixel bar
  } cases[] = {{"", 1, 42.6, 0, 100, "43%", 43}, {"%d", 1, 15, 10, 20, "15", 50},
               {"%d", 10, 735, 0, 1000, "74", 74} /* 73.5 rounds to even */,
               {"%d", 0, 5, 20, 20, "5", 0} /* maximum = minimum: empty bar; divisor 0 counts as 1 */};
  for (const Case& c : cases) {
    Surface s(104, 24);
    s.C().Brush().SetColor(clBlue);  // the outer frame colour
    DrawProgressBar(s.C(), Rect(0, 0, 104, 24), clLime, false, clGray, c.format, c.divisor, c.maximum, c.minimum, 2, 2,
                    c.value, clBlack, clWhite, clNavy);
    // Bar 2..102 (x) and 2..22 (y); row 2 holds no text.
    EXPECT_EQ(s.Count(clLime, Rect(2, 2, 102, 3)), c.filled) << c.format;
    EXPECT_EQ(s.Count(clWhite, Rect(2, 2, 102, 3)), 100 - c.filled) << c.format;
    EXPECT_EQ(s.At(1, 10), clGray);
    EXPECT_EQ(s.At(0, 10), clBlue);
    const int tw = s.C().TextWidth(c.text), th = s.C().TextHeight(c.text);
    const int x = 2 + (100 - tw) / 2, y = 2 + (20 - th) / 2;
    // The text changes colour where the bar ends.
    EXPECT_TRUE(SameTextPixels(s, c.text, x, y, clNavy, Rect(2, 2, 2 + c.filled, 22), clLime)) << c.format;
    EXPECT_TRUE(SameTextPixels(s, c.text, x, y, clBlack, Rect(2 + c.filled, 2, 102, 22), clWhite)) << c.format;
  }
}

TEST(PaintCells, StackedXPProgressPaintsEachLevel) {
  TXPProgressStyle st;
  st.Stacked = true;
  st.Level1Perc = 50;
  st.Level2Perc = 80;
  st.ShowGradient = false;
  st.ShowPercentage = false;
  st.Level0Color = clLime;
  st.Level1Color = clYellow;
  st.Level2Color = clFuchsia;
  st.Level3Color = clRed;
  st.UnCompleteColor = clWhite;
  Surface s(102, 12);
  DrawXPProgress(s.C(), Rect(0, 0, 102, 12), 90, st);
  const TRect row = Rect(1, 6, 101, 7);
  EXPECT_EQ(s.Count(clLime, row), 50);
  EXPECT_EQ(s.Count(clYellow, row), 30);
  EXPECT_EQ(s.Count(clRed, row), 10);
  EXPECT_EQ(s.Count(clFuchsia, row), 0);
  EXPECT_EQ(s.At(51, 6), clYellow);
  EXPECT_EQ(s.At(81, 6), clRed);
  EXPECT_EQ(s.At(95, 6), clWhite);

  // Not stacked: one bar in the colour of the level reached; 100 % fills the whole extent.
  st.Stacked = false;
  Surface f(102, 12);
  DrawXPProgress(f.C(), Rect(0, 0, 102, 12), 100, st);
  EXPECT_EQ(f.Count(clRed, row), 100);
  Surface b(102, 12);
  st.CompletionSmooth = false;
  DrawXPProgress(b.C(), Rect(0, 0, 102, 12), 30, st);  // 30 pixels as blocks of 7 with gaps of 2
  EXPECT_EQ(b.Count(clLime, Rect(0, 6, 102, 7)), 7 * 3 + 2);
  EXPECT_EQ(b.At(2, 6), clLime);
  EXPECT_EQ(b.At(9, 6), clWhite);
}

TEST(PaintCells, ProgressPieFillsTheSectorClockwise) {
  Surface s(41, 41);
  DrawProgressPie(s.C(), Rect(0, 0, 41, 41), clBlue, false, 25);
  EXPECT_EQ(s.At(28, 12), clBlue);   // upper right quarter
  EXPECT_EQ(s.At(12, 12), kBack);    // upper left
  EXPECT_EQ(s.At(28, 28), kBack);    // lower right
  Surface z(41, 41);
  DrawProgressPie(z.C(), Rect(0, 0, 41, 41), clBlue, false, 0);
  EXPECT_EQ(z.Count(clBlue, Rect(0, 0, 41, 41)), 0);
}

TEST(PaintCells, ShapesStayInTheirBox) {
  for (int kind = 0; kind <= 20; ++kind) {
    Surface s(40, 30);
    DrawShape(s.C(), 5, 5, clBlack, clRed, kind, 10, 20);
    const int box = (kind == 1 || kind == 11 || kind == 12) ? 10 : 20;
    EXPECT_EQ(s.Outside(Rect(5, 5, 5 + box + 1, 5 + 10 + 1)), 0) << "kind " << kind;
    const int drawn = s.Count(clBlack, Rect(0, 0, 40, 30)) + s.Count(clRed, Rect(0, 0, 40, 30));
    if (kind <= 18)
      EXPECT_GT(drawn, 0) << kind;
    else
      EXPECT_EQ(drawn, 0) << kind;
  }
  Surface c(40, 30);
  DrawShape(c.C(), 0, 0, clBlack, clRed, 1, 10, 20);  // the box made square: a circle of 10
  EXPECT_EQ(c.At(5, 5), clRed);
  EXPECT_EQ(c.Outside(Rect(0, 0, 10, 10)), 0);
}

TEST(PaintButtons, CustomLookUsesTheStateColours) {
  TButtonColors colors;
  colors[1] = clSilver;
  colors[2] = clGray;
  colors[3] = clNavy;
  colors[10] = clYellow;
  Surface s(60, 20);
  DrawComboButton(s.C(), 0, Rect(0, 0, 60, 20), 1.0, colors, bsNormalState, blCustom);
  // 16 pixels on the right, 2 to the left, left edge 3 further: x 45..57, y 1..19.
  const int l = 60 - 16 - 2 + 3;
  EXPECT_EQ(s.At(l + 3, 4), clSilver);
  EXPECT_EQ(s.At(l + 1, 4), clGray);
  EXPECT_EQ(s.At(l + 8, 10), clNavy);  // the triangle's point
  EXPECT_EQ(s.At(l + 6, 9), clNavy);
  EXPECT_EQ(s.At(l - 1, 4), kBack);
  Surface hot(60, 20);
  DrawComboButton(hot.C(), 0, Rect(0, 0, 60, 20), 1.0, colors, bsHotState, blCustom);
  EXPECT_EQ(hot.At(l + 3, 4), clYellow);

  Surface spin(40, 24);
  DrawSpinButtons(spin.C(), 0, Rect(0, 0, 40, 24), 1.0, colors, bsNormalState, blCustom);
  EXPECT_EQ(spin.At(40 - 15 - 1 + 2, 2), clSilver);
  EXPECT_EQ(spin.At(40 - 15 - 1 + 7, 3), clBlack);  // the up arrow's point
}

TEST(PaintButtons, ClassicAndFlatLooksDrawThroughTheStyle) {
  TButtonColors colors;
  for (int look : {blThemed, blClassic, blFlat}) {
    Surface s(80, 24);
    DrawThemedButton(s.C(), 0, Rect(0, 0, 80, 24), "OK", false, colors, bsNormalState, look);
    DrawComboButton(s.C(), 0, Rect(0, 0, 80, 24), 1.0, colors, bsDisabledState, look);
    EXPECT_GT(80 * 24 - s.Count(kBack, Rect(0, 0, 80, 24)), 100) << look;
  }
}

TEST(PaintText, WidestLine) {
  Surface s(10, 10);
  EXPECT_EQ(GetWidestLine(s.C(), "a\rwwww\rbb"), "wwww");
  EXPECT_EQ(GetWidestLine(s.C(), "ab\rab"), "ab");
  EXPECT_EQ(GetWidestLine(s.C(), ""), "");
  EXPECT_EQ(GetWidestLine(s.C(), "i\r\nmmm"), "mmm");
}
