/*
 * Paints fills into small bitmaps and compares single pixels and the returned content rectangle
 * with values worked out by hand. Most tests set up a fill, pass it through Paint, which whitens
 * the bitmap, draws and lets go of the canvas, and then read pixels with At. That order matters,
 * because the pixels are read from the bitmap's memory and not through the canvas. Plain gives a
 * fill one flat colour, so that exact comparison is possible. The remaining tests check change
 * reports, copying and the size arithmetic for pictures without painting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "ui/gdiplus/gdip_fill.h"

namespace {

// Paints the fill over the rectangle of a white bitmap and returns the content rectangle.
GpRectF Paint(TGDIPFill& fill, TBitmap& bitmap, const GpRectF& r, std::uint32_t background = 0xFFFFFF) {
  // Every pixel is made opaque and set anew, so a bitmap can be used for a second painting without
  // traces of the first.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) bitmap.ScanLine(y)[x] = 0xFF000000u | background;
  GpRectF content;
  {
    // The inner block ends the life of the graphics object before the canvas is released, so
    // nothing is still drawing when the caller reads the pixels.
    TGPGraphics g(bitmap.Canvas());
    content = fill.Fill(&g, r);
  }
  bitmap.Canvas().Release();
  return content;
}

// The alpha byte is cut off and the rest reads as red, green, blue: RGB(10, 200, 30) comes back as
// 0x0AC81E.
std::uint32_t At(TBitmap& b, int x, int y) { return b.ScanLine(y)[x] & 0xFFFFFF; }

void Plain(TGDIPFill& fill, TColor color) {
  fill.SetColor(color);
  fill.SetColorTo(color);
  fill.SetGradientType(gtSolid);
}

}  // namespace

TEST(GDIPFill, SettersNotifyOnlyOnChange) {
  TGDIPFill fill;
  int changes = 0;
  fill.OnChange = [&](TObject*) { ++changes; };
  fill.SetColor(clBlack);
  fill.SetColor(clBlack);
  fill.SetColorTo(clBlack);
  fill.SetOpacity(120);
  fill.SetOpacityTo(120);
  fill.SetOpacityTo(120);
  fill.SetHatchStyle(HatchStyleCross);
  // Eight calls, five reports: colour, end colour, both opacities and hatch style count once each,
  // and setting the same value again adds none.
  EXPECT_EQ(changes, 5);
  // A change between these two calls takes effect but is never reported, not even when the update
  // ends.
  fill.BeginUpdate();
  fill.SetOpacity(10);
  fill.EndUpdate();
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(fill.Opacity(), 10);

  TObject stranger;
  fill.Assign(&stranger);  // not a fill: ignored
  EXPECT_EQ(changes, 5);
  TGDIPFill source;
  source.SetRounding(7);
  source.SetFocus(true);
  fill.Assign(&source);
  // Copying a whole fill is one report, however many fields differ.
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(fill.Rounding(), 7);
  EXPECT_EQ(fill.Color(), clSilver);
  // The colour was copied from the source's default, but the focus state belongs to each fill and
  // is left alone.
  EXPECT_FALSE(fill.Focus());
}

TEST(GDIPFill, OverlayDarkensByItsOpacityExactly) {
  for (int alpha : {0, 100, 255}) {
    TGDIPFill fill;
    // Both ends have the same colour and opacity, so the gradient's painting is used but the
    // result is even over the whole area.
    fill.SetGradientType(gtHorizontal);
    fill.SetColor(clBlack);
    fill.SetColorTo(clBlack);
    fill.SetOpacity(static_cast<std::uint8_t>(alpha));
    fill.SetOpacityTo(static_cast<std::uint8_t>(alpha));
    TBitmap bitmap(40, 30);
    const GpRectF content = Paint(fill, bitmap, MakeGPRect(0, 0, 39, 29), 0xC86432);
    EXPECT_EQ(content.Width, 39);
    // Black over a colour leaves c - c * alpha / 255, and the 127 rounds to the nearest: 200 at
    // alpha 100 gives 200 - 20127 / 255 = 200 - 78 = 122. One level of difference is allowed.
    const auto dim = [alpha](int c) { return c - (c * alpha + 127) / 255; };
    for (int y : {0, 14, 28})
      for (int x : {0, 20, 38}) {
        const std::uint32_t p = At(bitmap, x, y);
        EXPECT_NEAR(int((p >> 16) & 0xFF), dim(0xC8), 1) << alpha;
        EXPECT_NEAR(int((p >> 8) & 0xFF), dim(0x64), 1) << alpha;
        EXPECT_NEAR(int(p & 0xFF), dim(0x32), 1) << alpha;
      }
    EXPECT_EQ(At(bitmap, 39, 10), 0xC86432u);  // the last column lies outside (0, 0, 39, 29)
  }
}

TEST(GDIPFill, ShadowTypesReturnTheirContentRectangle) {
  // With offset 4 the rectangle (10, 20, 100, 50) loses 4 on every side for stSurround, giving 92
  // by 42 at (14, 24). stRightBottom takes 4 off width and height, and stBottom takes it off the
  // height only.
  struct Case {
    TShadowType type;
    GpRectF content;
  } cases[] = {{stSurround, {14, 24, 92, 42}}, {stRightBottom, {10, 20, 96, 46}}, {stBottom, {10, 20, 100, 46}}};
  for (const Case& c : cases) {
    TGDIPFill fill;
    fill.SetShadowOffset(4);
    fill.SetShadowType(c.type);
    TBitmap bitmap(120, 80);
    const GpRectF r = Paint(fill, bitmap, MakeGPRect(10, 20, 100, 50));
    EXPECT_EQ(r.X, c.content.X) << c.type;
    EXPECT_EQ(r.Y, c.content.Y) << c.type;
    EXPECT_EQ(r.Width, c.content.Width) << c.type;
    EXPECT_EQ(r.Height, c.content.Height) << c.type;
    EXPECT_EQ(fill.FocusRect().X, c.content.X + 1);  // inside a border of width 1
  }
  // The right-bottom shadow shows below the body, darker than the page.
  TGDIPFill fill;
  Plain(fill, clWhite);
  fill.SetShadowOffset(4);
  fill.SetShadowColor(clBlack);
  TBitmap bitmap(120, 80);
  Paint(fill, bitmap, MakeGPRect(10, 20, 100, 50));
  // The body is 46 high and ends at 20 + 46 = 66, so row 67 lies in the strip of 4 rows left for
  // the shadow.
  EXPECT_LT(At(bitmap, 60, 67) & 0xFF, 0x80u);
  EXPECT_EQ(At(bitmap, 60, 40), 0xFFFFFFu);
}

TEST(GDIPFill, MirrorHalvesOverlapByTwoRows) {
  TGDIPFill fill;
  Plain(fill, clRed);
  fill.SetColorMirror(clBlue);
  fill.SetColorMirrorTo(clBlue);
  fill.SetGradientMirrorType(gtSolid);
  TBitmap bitmap(20, 110);
  Paint(fill, bitmap, MakeGPRect(0, 5, 20, 100));
  EXPECT_EQ(At(bitmap, 5, 5), 0xFF0000u);
  // Row 48 is the last to show the upper colour. Where the halves overlap, the lower one is seen.
  EXPECT_EQ(At(bitmap, 5, 5 + 48), 0xFF0000u);
  EXPECT_EQ(At(bitmap, 5, 5 + 49), 0x0000FFu);  // the lower half starts at y + 49, 51 high
  EXPECT_EQ(At(bitmap, 5, 104), 0x0000FFu);
  EXPECT_EQ(At(bitmap, 5, 4), 0xFFFFFFu);
}

TEST(GDIPFill, OnePixelHighRectangleIsOnlyItsBorderLine) {
  TGDIPFill fill;
  Plain(fill, clGreen);
  fill.SetBorderColor(clRed);
  TBitmap bitmap(30, 10);
  Paint(fill, bitmap, MakeGPRect(2, 4, 20, 1));
  int red = 0, green = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) {
      red += At(bitmap, x, y) == 0xFF0000u;
      green += At(bitmap, x, y) == 0x008000u;
    }
  // One of the 20 pixels may be missing, since the line's end point need not be drawn.
  EXPECT_GE(red, 19);
  EXPECT_EQ(green, 0);
}

TEST(GDIPFill, MissingEndColourMakesEveryKindSolid) {
  for (TQvGradientType kind : {gtVertical, gtHorizontal, gtForwardDiagonal, gtAngle, gtHatch, gtSolid}) {
    TGDIPFill fill;
    fill.SetGradientType(kind);
    fill.SetColor(RGB(10, 200, 30));
    fill.SetColorTo(clNone);
    TBitmap bitmap(30, 30);
    Paint(fill, bitmap, MakeGPRect(0, 0, 30, 30));
    // Two opposite corners are sampled because a gradient of any direction would differ most
    // there.
    EXPECT_EQ(At(bitmap, 1, 1), 0x0AC81Eu) << kind;
    EXPECT_EQ(At(bitmap, 28, 28), 0x0AC81Eu) << kind;
  }
  // Without a start colour and no mirror, no body at all, but the border still shows.
  TGDIPFill fill;
  fill.SetColor(clNone);
  fill.SetBorderColor(clBlack);
  TBitmap bitmap(30, 30);
  Paint(fill, bitmap, MakeGPRect(2, 2, 20, 20));
  EXPECT_EQ(At(bitmap, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(At(bitmap, 2, 10), 0u);
}

TEST(GDIPFill, VerticalGradientAndHatchPaintTheirKinds) {
  TGDIPFill fill;
  fill.SetColor(clBlack);
  fill.SetColorTo(clWhite);
  TBitmap bitmap(20, 100);
  Paint(fill, bitmap, MakeGPRect(0, 0, 20, 100));
  EXPECT_LT(At(bitmap, 10, 1) & 0xFF, 60u);  // gamma-corrected: 47 near the start
  EXPECT_GT(At(bitmap, 10, 98) & 0xFF, 240u);
  // Two points of one row are equal, so the colour changes only from top to bottom.
  EXPECT_EQ(At(bitmap, 3, 50), At(bitmap, 15, 50));

  fill.SetGradientType(gtHatch);
  fill.SetHatchStyle(HatchStyleVertical);
  Paint(fill, bitmap, MakeGPRect(0, 0, 20, 100));
  // The vertical hatch repeats every 8 pixels: column 8 holds a line in Color and column 9 the gap
  // in ColorTo.
  EXPECT_EQ(At(bitmap, 8, 30), 0u);
  EXPECT_EQ(At(bitmap, 9, 30), 0xFFFFFFu);
}

TEST(GDIPFill, RoundedCornersLeaveTheCornerPixels) {
  TGDIPFill fill;
  Plain(fill, clBlack);
  fill.SetRounding(10);
  TBitmap bitmap(60, 60);
  Paint(fill, bitmap, MakeGPRect(0, 0, 60, 60));
  EXPECT_EQ(At(bitmap, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(bitmap, 59, 59), 0xFFFFFFu);
  EXPECT_EQ(At(bitmap, 30, 1), 0u);
  EXPECT_EQ(At(bitmap, 30, 30), 0u);
  // Only the upper corners are rounded now, so a pixel close to the lower left corner is filled.
  fill.SetRoundingType(rtTop);
  Paint(fill, bitmap, MakeGPRect(0, 0, 60, 60));
  EXPECT_EQ(At(bitmap, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(bitmap, 1, 58), 0u);
}

TEST(GDIPFill, FitPictureSizeKeepsProportions) {
  struct Case {
    double w, h, pw, ph;
    TPictureMode mode;
    double ow, oh;
  } cases[] = {{100, 50, 20, 20, pmStretch, 50, 50}, {100, 50, 20, 20, pmNormal, 20, 20},
               {50, 100, 40, 20, pmStretch, 50, 25}, {100, 50, 0, 20, pmStretch, 0, 0},
               {100, 50, 200, 20, pmNormal, 100, 10}};
  // The smaller of the two ratios is used for both sides: 50 by 100 with a 40 by 20 picture gives
  // min(1.25, 5), so 50 by 25. pmNormal only shrinks: 20 by 20 stays, 200 by 20 becomes 100 by 10.
  // A picture of width 0 gives 0 by 0.
  for (const Case& c : cases) {
    // The -1 cannot be a result, so an output that was never written would fail.
    double w = -1, h = -1;
    FitPictureSize(c.w, c.h, c.pw, c.ph, c.mode, w, h);
    EXPECT_DOUBLE_EQ(w, c.ow);
    EXPECT_DOUBLE_EQ(h, c.oh);
  }
}
