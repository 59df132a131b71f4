/*
 * Exercises the flat drawing functions by filling, stroking text and drawing images on small
 * bitmaps, then reading single pixels back. A Surface owns the bitmap and the graphics object made
 * on its canvas; a test draws through the graphics, calls End(), and reads colours with At() after
 * that. Brushes pass to a Brush holder as soon as they are made, while the raw pointer goes on
 * being used in the calls; paths, images, fonts, regions and matrices are freed by hand. Expected
 * colours come from Qt's painter, from arithmetic written into the test, or from the same brush
 * drawn by another route.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdiplus/gdiplus_flat.h"

namespace {

// A white bitmap with a graphics object on it; pixels are read after End().
struct Surface {
  TBitmap bitmap;
  GpGraphics* g = nullptr;
  // The fill is 0xRRGGBB; the opaque top byte is added here. The check is an EXPECT because a
  // fatal ASSERT returns from its function, which a constructor does not allow.
  Surface(int w, int h, std::uint32_t fill = 0xFFFFFF) : bitmap(w, h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bitmap.ScanLine(y)[x] = 0xFF000000u | fill;
    EXPECT_EQ(GdipCreateFromCanvas(&bitmap.Canvas(), &g), StatusOk);
  }
  explicit Surface(const QImage& background) {
    bitmap.SetImage(background);
    EXPECT_EQ(GdipCreateFromCanvas(&bitmap.Canvas(), &g), StatusOk);
  }
  ~Surface() { End(); }
  // The graphics object is deleted before the canvas it was made on is released. Clearing g lets
  // the destructor call End() again after a test has done so without deleting the graphics twice.
  void End() {
    if (g != nullptr) GdipDeleteGraphics(g);
    g = nullptr;
    bitmap.Canvas().Release();
  }
  // The top byte is masked off, so results compare directly with 0xRRGGBB values. There is no
  // range check: x and y must lie inside the bitmap.
  std::uint32_t At(int x, int y) { return bitmap.ScanLine(y)[x] & 0xFFFFFF; }
};

int R(std::uint32_t c) { return (c >> 16) & 0xFF; }
int G(std::uint32_t c) { return (c >> 8) & 0xFF; }
int B(std::uint32_t c) { return c & 0xFF; }

struct BrushDeleter {
  void operator()(GpBrush* b) const { GdipDeleteBrush(b); }
};
using Brush = std::unique_ptr<GpBrush, BrushDeleter>;

// The image is written to memory, not to disk. The result of save is not looked at; a format that
// Qt cannot write shows up as an empty vector, which the test of decoded formats asserts against.
std::vector<std::uint8_t> Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Png(const QImage& image) { return Encoded(image, "PNG"); }

// A path holding one ellipse and a path gradient made from it, from a centre colour to one rim
// colour.
struct EllipseGradient {
  GpPath* path = nullptr;
  Brush brush;
  GpBrush* Raw() const { return brush.get(); }
  // One colour with a count of 1 serves the whole rim. The path is kept as a member because a test
  // also fills it with the gradient; the destructor's body frees it before the brush member is
  // destroyed.
  EllipseGradient(float x, float y, float w, float h, ARGB centre, ARGB rim) {
    GdipCreatePath(0, &path);
    GdipAddPathEllipse(path, x, y, w, h);
    GpBrush* raw = nullptr;
    EXPECT_EQ(GdipCreatePathGradientFromPath(path, &raw), StatusOk);
    brush.reset(raw);
    GdipSetPathGradientCenterColor(raw, centre);
    int count = 1;
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(raw, &rim, &count), StatusOk);
  }
  ~EllipseGradient() { GdipDeletePath(path); }
};

}  // namespace

TEST(GdiplusFlat, FailuresAreStatusesNotCrashes) {
  GpBrush* brush = nullptr;
  // Styles run from 0 to HatchStyleCount - 1, so the count itself is the first invalid one. The
  // output pointer has to stay null after a refusal, as it does in the checks that follow.
  EXPECT_EQ(GdipCreateHatchBrush(HatchStyleCount, 0xFF000000, 0xFFFFFFFF, &brush), StatusInvalidParameter);
  EXPECT_EQ(brush, nullptr);
  const GpRectF empty{0, 0, 0, 10};
  EXPECT_NE(GdipCreateLineBrushFromRect(&empty, 0, 0, 0, 0, &brush), StatusOk);
  EXPECT_EQ(brush, nullptr);
  GpFontFamily* family = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(u"No Such Family Qv", nullptr, &family), StatusFontFamilyNotFound);
  EXPECT_EQ(family, nullptr);
  ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &family), StatusOk);  // a substituted name
  GdipDeleteFontFamily(family);
  GpImage* image = nullptr;
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(GdipLoadImageFromBytes(junk, sizeof junk, &image), StatusUnknownImageFormat);
  // The eight signature bytes are a PNG's, but hardly anything follows. The format is therefore
  // recognised and decoding fails, which is a different status from the one for junk of no known
  // format.
  const std::uint8_t truncatedPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  EXPECT_EQ(GdipLoadImageFromBytes(truncatedPng, sizeof truncatedPng, &image), StatusInvalidParameter);
  EXPECT_EQ(image, nullptr);
  // A few bytes claiming a 60000 x 60000 frame are refused before anything is allocated.
  const std::uint8_t huge[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03, 0, 0, 0, 0};
  // 60000 x 60000 is 3.6 thousand million pixels, or 14.4 GB at four bytes each, hence the
  // out-of-memory status rather than an invalid parameter.
  EXPECT_EQ(GdipLoadImageFromBytes(huge, sizeof huge, &image), StatusOutOfMemory);
  // A TIFF claiming 3,741,319,175 x 2,694,881,284 pixels: the product passes 63 bits.
  const std::uint8_t hugeTiff[] = {
      0x49, 0x49, 0x2a, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0x37, 0x00,
      0x37, 0x00, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0xdf, 0x01, 0x01, 0x04, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x04, 0xa0, 0xa0, 0xa0, 0xa0, 0x00, 0x2a, 0x00, 0x2c, 0x2f, 0xa0, 0xa0, 0xa0,
      0xff, 0x65, 0x00, 0x00};
  EXPECT_NE(GdipLoadImageFromBytes(hugeTiff, sizeof hugeTiff, &image), StatusOk);
  EXPECT_EQ(image, nullptr);
  // A GIF without a logical screen (width 0) whose empty frame stands 41,728 pixels to the right.
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x00, 0x05, 0x02, 0x91, 0x00, 0x00};
  gif.insert(gif.end(), 12, 0x30);  // four colours
  gif.insert(gif.end(), {0x2C, 0x00, 0xA3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  EXPECT_EQ(GdipLoadImageFromBytes(gif.data(), gif.size(), &image), StatusInvalidParameter);
  EXPECT_EQ(image, nullptr);
  // Calls on null objects fail quietly.
  EXPECT_EQ(GdipFillRectangle(nullptr, nullptr, 0, 0, 1, 1), StatusInvalidParameter);
  EXPECT_EQ(GdipDeleteBrush(nullptr), StatusInvalidParameter);
}

TEST(GdiplusFlat, PathGradientRefusesMoreColoursThanPointsAndBadBlends) {
  GpPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(0, &path), StatusOk);
  const GpPoint triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
  GdipAddPathPolygonI(path, triangle, 3);
  GpBrush* raw = nullptr;
  ASSERT_EQ(GdipCreatePathGradientFromPath(path, &raw), StatusOk);
  Brush brush(raw);
  int points = 0;
  GdipGetPathGradientPointCount(raw, &points);
  EXPECT_EQ(points, 4);  // move, two lines, the closing point
  const ARGB colors[5] = {};
  // The path has four points, so five colours are one too many. The count goes in through a
  // pointer, so it needs a variable.
  int count = 5;
  EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(raw, colors, &count), StatusInvalidParameter);
  const float positions[2] = {0.0f, 1.0f};
  EXPECT_EQ(GdipSetPathGradientPresetBlend(raw, colors, positions, 0), StatusInvalidParameter);
  // The last position falls back from 0.8 to 0.5, while a blend's positions have to rise. The call
  // before it covers the other refusal, a blend of no entries.
  const float unordered[3] = {0.0f, 0.8f, 0.5f};
  EXPECT_EQ(GdipSetPathGradientPresetBlend(raw, colors, unordered, 3), StatusInvalidParameter);
  GdipDeletePath(path);
}

// Both kinds of brush must give the same bytes as fillRect, with no tolerance. The background
// differs from pixel to pixel, so the rounding of the blend is tried on many values; the last
// column and row lie outside the 63 x 47 fill and must stay as they were.
TEST(GdiplusFlat, OneColourRectangleIsExactlyThePaintersFillRect) {
  QImage background(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) background.setPixel(x, y, qRgb(x * 4, y * 5, 200 - x));
  QImage expected = background;
  {
    // 0x64 in the brushes' colours is the alpha of 100 used here. The inner block ends the painter
    // before the image is compared.
    QPainter p(&expected);
    p.fillRect(QRectF(0, 0, 63, 47), QColor(0, 0, 0, 100));
  }
  for (int kind = 0; kind < 2; ++kind) {
    Surface s(background);
    GpBrush* raw = nullptr;
    if (kind == 0) {
      GdipCreateSolidFill(0x64000000, &raw);
    } else {
      // The gradient's rectangle reaches a pixel beyond the fill on the left and top, and past it
      // on the right and bottom, so no filled pixel falls in a repeat. With equal end colours,
      // gamma correction must not shift the result by even one step.
      const GpRectF r{-1, -1, 65, 49};
      GdipCreateLineBrushFromRect(&r, 0x64000000, 0x64000000, 0, 0, &raw);
      GdipSetLineGammaCorrection(raw, true);
    }
    Brush brush(raw);
    EXPECT_EQ(GdipFillRectangle(s.g, raw, 0, 0, 63, 47), StatusOk);
    s.End();
    // Images of different formats never compare equal in Qt, so the bitmap is brought to the
    // format of the expected image first.
    EXPECT_EQ(s.bitmap.Image().convertToFormat(QImage::Format_RGB32), expected) << "kind " << kind;
  }
}

TEST(GdiplusFlat, HatchTilesRepeatFromTheSurfaceOrigin) {
  // Each predicate says whether a surface pixel takes the foreground colour, using surface
  // coordinates and not the rectangle's. For style 0 in a rectangle starting at y = 5, the first
  // foreground row is y = 8; a tile anchored to the rectangle would put it at 5.
  struct Case {
    int style;
    std::function<bool(int, int)> fore;
  } cases[] = {
      {0, [](int, int y) { return y % 8 == 0; }},
      {1, [](int x, int) { return x % 8 == 0; }},
      {2, [](int x, int y) { return x % 8 == y % 8; }},
      {4, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
      {50, [](int x, int y) { return ((x / 4) + (y / 4)) % 2 == 0; }},
  };
  for (const Case& c : cases) {
    Surface s(24, 24, 0x00FF00);
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreateHatchBrush(c.style, 0xFF000000, 0xFFFFFFFF, &raw), StatusOk);
    Brush brush(raw);
    GdipFillRectangle(s.g, raw, 3, 5, 16, 16);  // a rectangle off the tile grid
    s.End();
    for (int y = 5; y < 21; ++y)
      for (int x = 3; x < 19; ++x)
        ASSERT_EQ(s.At(x, y), c.fore(x, y) ? 0x000000u : 0xFFFFFFu) << "style " << c.style << " at " << x << "," << y;
    EXPECT_EQ(s.At(2, 5), 0x00FF00u);
  }
  // Every style's tile has both colours in it, and no two styles share a tile.
  std::vector<std::vector<bool>> tiles;
  // The 8 x 8 fill from the origin shows exactly one tile, kept as 64 flags that are true for
  // black. Each new tile is compared with those before it, so every pair of styles is checked
  // once.
  for (int style = 0; style < HatchStyleCount; ++style) {
    Surface s(8, 8);
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreateHatchBrush(style, 0xFF000000, 0xFFFFFFFF, &raw), StatusOk);
    Brush brush(raw);
    GdipFillRectangle(s.g, raw, 0, 0, 8, 8);
    s.End();
    std::vector<bool> tile;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile.push_back(s.At(x, y) == 0);
    const auto fore = std::count(tile.begin(), tile.end(), true);
    EXPECT_GT(fore, 0) << "style " << style;
    EXPECT_LT(fore, 64) << "style " << style;
    for (std::size_t other = 0; other < tiles.size(); ++other)
      EXPECT_NE(tiles[other], tile) << "styles " << other << " and " << style;
    tiles.push_back(tile);
  }
}

// The sampled pixels show the directions: mode 0 runs left to right, 1 top to bottom, 2 from the
// top left corner to the bottom right, 3 from the top right to the bottom left. An end pixel's
// centre is 0.005 of the way in, so its main channel is about 254, well inside the limit of 245.
TEST(GdiplusFlat, LinearModesRunFromTheFirstColourToTheSecond) {
  struct Case {
    int mode;
    int x1, y1, x2, y2;  // a pixel at the first colour's end and one at the second's
  } cases[] = {{0, 0, 50, 99, 50}, {1, 50, 0, 50, 99}, {2, 0, 0, 99, 99}, {3, 99, 0, 0, 99}};
  for (const Case& c : cases) {
    Surface s(100, 100);
    const GpRectF r{0, 0, 100, 100};
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreateLineBrushFromRect(&r, 0xFFFF0000, 0xFF0000FF, c.mode, 0, &raw), StatusOk);
    Brush brush(raw);
    GdipFillRectangle(s.g, raw, 0, 0, 100, 100);
    s.End();
    EXPECT_GT(R(s.At(c.x1, c.y1)), 245) << "mode " << c.mode;
    EXPECT_LT(B(s.At(c.x1, c.y1)), 10) << "mode " << c.mode;
    EXPECT_GT(B(s.At(c.x2, c.y2)), 245) << "mode " << c.mode;
    EXPECT_LT(R(s.At(c.x2, c.y2)), 10) << "mode " << c.mode;
  }
}

TEST(GdiplusFlat, GammaCorrectionBlendsInLinearLight) {
  for (bool gamma : {false, true}) {
    // An odd width puts a pixel exactly halfway: the centre of pixel 50 is at 50.5, half of 101.
    Surface s(101, 4);
    const GpPointF p1{0, 0}, p2{101, 0};
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreateLineBrush(&p1, &p2, 0xFF000000, 0xFFFFFFFF, 0, &raw), StatusOk);
    Brush brush(raw);
    GdipSetLineGammaCorrection(raw, gamma);
    GdipFillRectangle(s.g, raw, 0, 0, 101, 4);
    s.End();
    const int mid = G(s.At(50, 1));
    // Half the light of white is 186 in the display's encoding; half the code value is 128.
    EXPECT_NEAR(mid, gamma ? 186 : 128, 2) << (gamma ? "gamma" : "plain");
    EXPECT_LT(G(s.At(0, 1)), gamma ? 30 : 4);  // t = 0.005 is 23 in linear light
    // The last pixel's centre is at 100.5 / 101 = 0.995, which is about 254 without gamma and
    // higher with it.
    EXPECT_GT(G(s.At(100, 1)), 251);
  }
}

// No centre point is set, so the numbers rest on the default being the ellipse's middle, (50, 50),
// with a radius of 50. Pixel (2, 50) has its centre 47.5 away, leaving 5 % of white, about 13;
// pixel (25, 50) is 24.5 away, giving about 130. Pixel (2, 2) is in the rectangle but outside the
// ellipse and keeps the blue background.
TEST(GdiplusFlat, PathGradientFadesFromCentreToOutline) {
  Surface s(101, 101, 0x0000FF);
  const EllipseGradient e(0, 0, 100, 100, 0xFFFFFFFF, 0xFF000000);
  GdipFillRectangle(s.g, e.Raw(), 0, 0, 101, 101);  // clamped: nothing outside the ellipse
  s.End();
  EXPECT_GT(G(s.At(50, 50)), 245);
  EXPECT_LT(G(s.At(2, 50)), 20);
  EXPECT_NEAR(G(s.At(25, 50)), 128, 12);
  EXPECT_NEAR(G(s.At(50, 75)), 128, 12);
  EXPECT_EQ(s.At(2, 2), 0x0000FFu);
}

// Every pixel of a path gradient against the plain definition: inside the outline by the even-odd
// rule, the colour at the fraction of the way from the centre to the nearest outline point beyond
// the pixel on the ray from the centre, the outline colour taken along the edge met. A concave star
// (edges seen twice from some directions), an edge in line with the centre and a centre on a corner.
TEST(GdiplusFlat, PathGradientColoursEveryPixelAsTheRayDefinitionDoes) {
  const std::vector<QPointF> star = {{50, 2}, {61, 38}, {98, 38}, {68, 60}, {80, 97}, {50, 74},
                                     {20, 97}, {32, 60}, {2, 38}, {39, 38}};
  const struct { const char* name; QPointF centre; } cases[] = {
      {"middle", {50, 55}}, {"off centre, in line with the top edges", {50, 20}}, {"on a corner", {61, 38}}};
  const ARGB surround[10] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                             0xFFFF00FF, 0xFF808080, 0xFF400000, 0xFF004000, 0xFF000040};
  // Blends all four bytes, alpha included, rounding each to the nearest value; t = 0 gives a and t
  // = 1 gives b.
  auto lerp = [](ARGB a, ARGB b, double t) {
    ARGB out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
      out |= static_cast<ARGB>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
  };
  // The z part of the cross product of two plane vectors; it is zero when they are parallel.
  auto cross = [](QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); };
  for (const auto& c : cases) {
    GpPath* path = nullptr;
    GdipCreatePath(0, &path);
    std::vector<GpPoint> ints;
    for (const QPointF& p : star) ints.push_back({int(p.x()), int(p.y())});
    GdipAddPathPolygonI(path, ints.data(), int(ints.size()));
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path, &raw), StatusOk);
    Brush brush(raw);
    GdipSetPathGradientCenterColor(raw, 0xFFFFFFFF);
    int count = 10;
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(raw, surround, &count), StatusOk);
    const GpPointF centre{float(c.centre.x()), float(c.centre.y())};
    GdipSetPathGradientCenterPoint(raw, &centre);
    Surface s(100, 100, 0x123456);
    GdipFillRectangle(s.g, raw, 0, 0, 100, 100);
    s.End();
    const QPolygonF outline(QList<QPointF>(star.begin(), star.end()));
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // Pixels are judged at their centres, hence the 0.5; d is the ray from the gradient's
        // centre to the pixel.
        const QPointF p(x + 0.5, y + 0.5), d = p - c.centre;
        std::uint32_t expected = 0x123456;
        if (outline.containsPoint(p, Qt::OddEvenFill)) {
          // A negative best means no edge has been met yet. If that were still so after the loop,
          // the pixel would get the centre's colour.
          double best = -1;
          ARGB edge = surround[0];
          for (std::size_t i = 0; i < star.size(); ++i) {
            const QPointF a = star[i], e = star[(i + 1) % star.size()] - a;
            const double den = cross(d, e);
            if (std::abs(den) < 1e-12) continue;
            // Solves centre + k * d = a + u * e. k is how far along the ray the edge's line lies,
            // with 1 being the pixel itself, and u is the place along the edge, from 0 to 1.
            // Parallel edges were skipped above, as den would be zero.
            const double k = cross(a - c.centre, e) / den, u = cross(a - c.centre, d) / den;
            // Keeps the nearest crossing at or beyond the pixel: smaller k lies between centre and
            // pixel, as happens where the star's outline is crossed several times. The small
            // tolerances on u keep a ray through a corner from slipping between two edges.
            if (u < -1e-9 || u > 1 + 1e-9 || k < 1 - 1e-6 || (best >= 0 && k >= best)) continue;
            best = k;
            // Spreads the colours over the outline by point number. Halfway along edge 3, f is 3.5
            // and the result is an even mix of colours 3 and 4. On the last edge both indices stop
            // at 9, so its colour stays the tenth and does not run back to the first.
            const double f = (i + std::clamp(u, 0.0, 1.0)) / star.size() * 10;
            const std::size_t i0 = std::min<std::size_t>(std::size_t(f), 9), i1 = std::min<std::size_t>(i0 + 1, 9);
            edge = lerp(surround[i0], surround[i1], f - std::floor(f));
          }
          // 1 - 1 / best is the share of the centre's colour: 0 on the outline, where best is 1,
          // and 0.5 for a pixel halfway out, where best is 2.
          expected = lerp(edge, 0xFFFFFFFF, best > 0 ? 1 - 1 / best : 1) & 0xFFFFFF;
        }
        // Mismatches are all counted but only the first five are reported, so a broad failure does
        // not flood the output.
        if (s.At(x, y) != expected && ++wrong <= 5)
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << std::hex << s.At(x, y) << " vs " << expected;
      }
    EXPECT_EQ(wrong, 0) << c.name;
    GdipDeletePath(path);
  }
}

// An ellipse's path gradient filling that ellipse (drawn as a radial gradient) shows the colours
// the same brush gives pixel by pixel over a rectangle, inside the rim.
TEST(GdiplusFlat, EllipseGradientOverItsOwnEllipseMatchesThePixelByPixelColours) {
  // One circle and one flattened ellipse, so that a gradient drawn with a single radius would be
  // noticed.
  const struct { float w, h; } shapes[] = {{90, 90}, {90, 50}};
  for (const auto& e : shapes) {
    const EllipseGradient gradient(5, 5, e.w, e.h, 0xFFD1E0F0, 0xFF203040);
    GpBrush* raw = gradient.Raw();
    const GpPointF centre{5 + e.w / 2, 5 + e.h / 2};
    GdipSetPathGradientCenterPoint(raw, &centre);
    Surface whole(100, 100, 0xFFFFFF), own(100, 100, 0xFFFFFF);
    GdipFillRectangle(whole.g, raw, 0, 0, 100, 100);
    GdipFillPath(own.g, raw, gradient.path);
    whole.End();
    own.End();
    int worst = 0, compared = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // Both half axes are shortened by 2 pixels to leave out the rim, where edge pixels mix
        // with the background. For the 90 x 50 shape they become 43 and 23.
        const double dx = (x + 0.5 - centre.X) / (e.w / 2 - 2), dy = (y + 0.5 - centre.Y) / (e.h / 2 - 2);
        if (dx * dx + dy * dy > 1) continue;
        ++compared;
        const std::uint32_t a = whole.At(x, y), b = own.At(x, y);
        worst = std::max({worst, std::abs(R(a) - R(b)), std::abs(G(a) - G(b)), std::abs(B(a) - B(b))});
      }
    // Guards against passing with next to nothing compared; the smaller shape should give about
    // 3100 pixels.
    EXPECT_GT(compared, 1000);
    EXPECT_LE(worst, 2) << e.w << " x " << e.h;
    EXPECT_EQ(own.At(1, 1), 0xFFFFFFu);
    // The centre has to agree exactly, without the 2 steps allowed elsewhere: pixel (50, 50) for
    // the circle and (50, 30) for the flat ellipse.
    EXPECT_EQ(own.At(50, 5 + int(e.h / 2)), whole.At(50, 5 + int(e.h / 2)) & 0xFFFFFF) << "centre";
  }
}

TEST(GdiplusFlat, PresetBlendFadesTheOuterTenthOnly) {
  Surface s(100, 100, 0xFFFFFF);
  GpPath* path = nullptr;
  GdipCreatePath(0, &path);
  const GpPoint square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  GdipAddPathPolygonI(path, square, 4);
  GpBrush* raw = nullptr;
  ASSERT_EQ(GdipCreatePathGradientFromPath(path, &raw), StatusOk);
  Brush brush(raw);
  // Positions count from the outline, 0, to the centre, 1. Black goes from transparent to alpha
  // 0xB4, which is 180, within the first tenth and stays there for the rest.
  const ARGB colors[3] = {0, 0xB4000000, 0xB4000000};
  const float positions[3] = {0, 0.1f, 1};
  ASSERT_EQ(GdipSetPathGradientPresetBlend(raw, colors, positions, 3), StatusOk);
  GdipSetPathGradientWrapMode(raw, 4);
  GdipFillPath(s.g, raw, path);
  s.End();
  // What white becomes under black of alpha 180: 255 - 180 = 75. Pixel (20, 50) is already 0.41 of
  // the way to the centre, past the fade, so it must match the middle.
  const int covered = 255 - (255 * 180 + 127) / 255;
  EXPECT_NEAR(G(s.At(50, 50)), covered, 1);
  EXPECT_NEAR(G(s.At(20, 50)), covered, 1);
  // The pixel's centre is 1.5 of 50 in, 0.03 of the way, so the alpha is about 0.3 * 180 = 54 and
  // the result about 201, just above the limit.
  EXPECT_GT(G(s.At(1, 50)), 200);  // close to the outline: nearly transparent
  GdipDeletePath(path);
}

TEST(GdiplusFlat, TextureTilesFromTheSurfaceOriginAndKeyedImagesLeaveTheKeyOut) {
  // All sixteen pixels differ, so a tile shifted by one pixel in either direction cannot match.
  // PNG loses nothing, which allows exact comparison after the round trip.
  QImage tile(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tile.setPixel(x, y, qRgb(x * 60, y * 60, 7));
  const std::vector<std::uint8_t> png = Png(tile);
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromBytes(png.data(), png.size(), &image), StatusOk);
  int format = 0;
  GdipGetImageRawFormat(image, &format);
  EXPECT_EQ(format, ImageFormatPNG);
  {
    Surface s(20, 20, 0);
    GpBrush* raw = nullptr;
    ASSERT_EQ(GdipCreateTexture(image, 0, &raw), StatusOk);
    Brush brush(raw);
    GdipFillRectangle(s.g, raw, 5, 6, 9, 9);
    s.End();
    // The tile is looked up by surface coordinates: the rectangle's first pixel, (5, 6), must show
    // tile pixel (1, 2).
    for (int y = 6; y < 15; ++y)
      for (int x = 5; x < 14; ++x) ASSERT_EQ(s.At(x, y), tile.pixel(x % 4, y % 4) & 0xFFFFFFu) << x << "," << y;
  }
  {
    Surface s(4, 4, 0x123456);
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    // The low and high keys are the same, so a single colour, that of pixel (1, 1), is left out.
    // The picture is drawn at its own size, so no smoothing mixes the key with its neighbours.
    const ARGB key = 0xFF000000 | (tile.pixel(1, 1) & 0xFFFFFF);
    GdipSetImageAttributesColorKeys(attributes, 0, true, key, key);
    GdipDrawImageRectRect(s.g, image, 0, 0, 4, 4, 0, 0, 4, 4, 2, attributes);
    s.End();
    EXPECT_EQ(s.At(1, 1), 0x123456u);
    EXPECT_EQ(s.At(2, 1), tile.pixel(2, 1) & 0xFFFFFFu);
    GdipDisposeImageAttributes(attributes);
  }
  // The image is disposed of after the inner blocks, once the texture brush made from it is gone.
  GdipDisposeImage(image);
}

TEST(GdiplusFlat, DecodedFormatsReportTheirKindSizeAndPixels) {
  QImage source(6, 5, QImage::Format_ARGB32);
  source.fill(qRgba(10, 20, 30, 255));
  // One odd pixel in the bottom right corner reveals rows or columns read in the wrong order,
  // which a plain fill would hide.
  source.setPixel(5, 4, qRgba(200, 100, 50, 255));
  struct Case {
    const char* writer;
    int format;
  } cases[] = {{"PNG", ImageFormatPNG}, {"BMP", ImageFormatBMP}, {"ICO", ImageFormatIcon}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Encoded(source, c.writer);
    ASSERT_FALSE(bytes.empty()) << c.writer;
    // The format is asked for twice, from the bytes alone here and from the loaded image below,
    // and the two must agree.
    EXPECT_EQ(GdipSniffImageFormat(bytes.data(), bytes.size()), c.format) << c.writer;
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromBytes(bytes.data(), bytes.size(), &image), StatusOk) << c.writer;
    unsigned w = 0, h = 0;
    int format = 0;
    GdipGetImageWidth(image, &w);
    GdipGetImageHeight(image, &h);
    GdipGetImageRawFormat(image, &format);
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(format, c.format);
    ARGB pixel = 0;
    EXPECT_EQ(GdipBitmapGetPixel(image, 5, 4, &pixel), StatusOk);
    // 0xC8, 0x64 and 0x32 are the 200, 100 and 50 set above, so this also shows that red and blue
    // are not swapped.
    EXPECT_EQ(pixel, 0xFFC86432u) << c.writer;
    // In a picture 6 wide, x = 6 is the first column outside.
    EXPECT_EQ(GdipBitmapGetPixel(image, 6, 0, &pixel), StatusInvalidParameter);
    GdipDisposeImage(image);
  }
}

TEST(GdiplusFlat, WorldTransformAndClipShapeTheFill) {
  Surface s(40, 40);
  GpMatrix* m = nullptr;
  GdipCreateMatrix(&m);
  GdipTranslateMatrix(m, 10, 0, 1);
  GdipSetWorldTransform(s.g, m);
  GpRegion* region = nullptr;
  const GpRectF clip{0, 0, 10, 40};  // world coordinates: device x 10..19
  GdipCreateRegionRect(&clip, &region);
  // The transform has to be set before the clip, since the region is read in world coordinates.
  // The fill of width 30 would cover device x 10 to 39, and the clip cuts it after 19.
  GdipSetClipRegion(s.g, region, 0);
  GpBrush* raw = nullptr;
  GdipCreateSolidFill(0xFF000000, &raw);
  Brush brush(raw);
  GdipFillRectangle(s.g, raw, 0, 0, 30, 10);
  GdipResetClip(s.g);
  GdipResetWorldTransform(s.g);
  // Drawn at device (0, 30) only if both resets worked: the old clip would hide everything left of
  // x = 10, and the old shift would move the square to x 10 to 14.
  GdipFillRectangle(s.g, raw, 0, 30, 5, 5);
  s.End();
  EXPECT_EQ(s.At(9, 5), 0xFFFFFFu);
  EXPECT_EQ(s.At(10, 5), 0u);
  EXPECT_EQ(s.At(19, 5), 0u);
  EXPECT_EQ(s.At(20, 5), 0xFFFFFFu);
  EXPECT_EQ(s.At(2, 32), 0u);
  GdipDeleteRegion(region);
  GdipDeleteMatrix(m);
}

TEST(GdiplusFlat, StringsAreMeasuredAndDrawnInsideTheirBox) {
  Surface s(200, 60);
  GpFontFamily* family = nullptr;
  ASSERT_EQ(GdipCreateFontFamilyFromName(u"Tahoma", nullptr, &family), StatusOk);
  GpFont* font = nullptr;
  ASSERT_EQ(GdipCreateFont(family, 20, 1, 3, &font), StatusOk);
  GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0x1000, 0, &format);
  const GpRectF layout{10, 10, 180, 40};
  GpRectF box;
  // A length of -1 means the text runs to its terminating null. The layout is wider than the text
  // needs, so the measured box must come out narrower than 180.
  ASSERT_EQ(GdipMeasureString(s.g, u"Quorvel", -1, font, &layout, format, &box), StatusOk);
  EXPECT_GT(box.Width, 40);
  EXPECT_LT(box.Width, 180);
  EXPECT_GT(box.Height, 20);
  GpBrush* raw = nullptr;
  GdipCreateSolidFill(0xFF000000, &raw);
  Brush brush(raw);
  // The text is drawn into the measured box and not the wide layout, so a measurement that is too
  // small would cost ink or push it outside.
  const GpRectF at{10, 10, box.Width, box.Height};
  ASSERT_EQ(GdipDrawString(s.g, u"Quorvel", -1, font, &at, format, raw), StatusOk);
  s.End();
  int dark = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool ink = G(s.At(x, y)) < 128;
      // The box gets one pixel more on the right and bottom, because its size is fractional and
      // glyph edges are smoothed. Pixels lighter than half grey do not count as ink at all.
      const bool inBox = x >= 10 && y >= 10 && x < 10 + box.Width + 1 && y < 10 + box.Height + 1;
      dark += ink && inBox;
      outside += ink && !inBox;
    }
  // Without this lower limit, a call that drew nothing would pass the check for ink outside the
  // box.
  EXPECT_GT(dark, 100);
  EXPECT_EQ(outside, 0);
  GdipDeleteStringFormat(format);
  GdipDeleteFont(font);
  GdipDeleteFontFamily(family);
}
