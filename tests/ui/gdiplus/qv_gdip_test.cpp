/*
 * Checks the thin wrappers over GDI+: colour packing, error status, matrix rotation and smoothing
 * mode. A wrapper keeps its last failure, so a later success does not reset LastStatus, and a
 * fresh object is needed wherever a clean status matters.
 */
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "ui/gdiplus/qv_gdip.h"

TEST(GdipWrappers, ColoursPackAlphaRedGreenBlue) {
  EXPECT_EQ(ColorToGPColor(0, clBlack), 0u);
  // The platform colour keeps red in its low byte, while the packed result has red just below
  // alpha, so 0x0000FF turns into 0xFFFF0000.
  EXPECT_EQ(ColorToGPColor(255, 0x0000FF), 0xFFFF0000u);
  EXPECT_EQ(ColorToGPColor(100, RGB(1, 2, 3)), 0x64010203u);
  const std::uint32_t face = ColorToRGB(clBtnFace);
  EXPECT_EQ(ColorToARGB(clBtnFace), MakeARGBColor(255, GetRValue(face), GetGValue(face), GetBValue(face)));
  EXPECT_EQ(MakeARGBColor(0x1AB, 0x1CD, 0x2EF, 0x301), 0xABCDEF01u);  // each part masked to a byte
  EXPECT_EQ(ARGBRed(0x11223344), 0x22);
  EXPECT_EQ(ARGBGreen(0x11223344), 0x33);
  EXPECT_EQ(ARGBBlue(0x11223344), 0x44);
}

TEST(GdipWrappers, FailuresStayAsTheLastStatus) {
  TGPGraphicsPath triangle;
  const GpPoint points[3] = {{0, 0}, {10, 0}, {0, 10}};
  triangle.AddPolygon(points, 3);
  TGPPathGradientBrush brush(&triangle);
  ASSERT_EQ(brush.LastStatus(), StatusOk);
  const ARGB colors[8] = {};
  // The triangle has three points, so eight colours are refused and count is left as it was; two
  // are accepted.
  int count = 8;
  EXPECT_EQ(brush.SetSurroundColors(colors, count), StatusInvalidParameter);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(brush.LastStatus(), StatusInvalidParameter);
  count = 2;
  EXPECT_EQ(brush.SetSurroundColors(colors, count), StatusOk);
  EXPECT_EQ(brush.LastStatus(), StatusInvalidParameter);  // a success does not clear it

  TGPPathGradientBrush other(&triangle);
  const float positions[1] = {0};
  EXPECT_EQ(other.SetInterpolationColors(colors, positions, 0), StatusInvalidParameter);
  EXPECT_EQ(other.SetInterpolationColors(nullptr, positions, 3), StatusInvalidParameter);

  // A failed creation leaves no handle; later calls fail quietly and deleting is harmless.
  TGPFontFamily missing(u"No Such Family Qv");
  EXPECT_EQ(missing.LastStatus(), StatusFontFamilyNotFound);
  EXPECT_EQ(missing.Native(), nullptr);
  TGPFont font(&missing, 12);
  EXPECT_EQ(font.LastStatus(), StatusInvalidParameter);
  // Four bytes of text are no image. The getters answer 0 and the failure shows only in
  // LastStatus.
  TGPImage junk(reinterpret_cast<const std::uint8_t*>("junk"), 4);
  EXPECT_EQ(junk.GetWidth(), 0u);
  EXPECT_EQ(junk.GetFormat(), 0);
  EXPECT_NE(junk.LastStatus(), StatusOk);
}

TEST(GdipWrappers, RotateAtTurnsAboutTheCentreInEitherOrder) {
  for (int order : {0, 1}) {
    TGPMatrix m;
    ASSERT_EQ(m.RotateAt(90, MakeGPPointF(60, 35), order), StatusOk);
    // (110, 35) lies 50 to the right of the centre. With y pointing down, a quarter turn takes it
    // 50 below, to (60, 85), while the centre stays put. The matrix starts as identity, so both
    // orders agree.
    GpPointF p[2] = {{110, 35}, {60, 35}};
    GdipTransformMatrixPoints(m.Native(), p, 2);
    EXPECT_NEAR(p[0].X, 60, 1e-4);
    EXPECT_NEAR(p[0].Y, 85, 1e-4);
    EXPECT_NEAR(p[1].X, 60, 1e-4);
    EXPECT_NEAR(p[1].Y, 35, 1e-4);
  }
}

TEST(GdipWrappers, SmoothingModeIsKeptAndReadBack) {
  TBitmap bitmap(4, 4);
  TGPGraphics g(bitmap.Canvas());
  ASSERT_EQ(g.LastStatus(), StatusOk);
  EXPECT_EQ(g.GetSmoothingMode(), 0);
  g.SetSmoothingMode(4);
  EXPECT_EQ(g.GetSmoothingMode(), 4);
  // An unknown mode is refused, and the refusal is also kept as the last status.
  EXPECT_EQ(g.SetSmoothingMode(9), StatusInvalidParameter);
  EXPECT_EQ(g.LastStatus(), StatusInvalidParameter);
}
