#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "slideshow/effects/regions.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The pixels of a region inside 0..W-1 x 0..H-1.
Pixels Inside(const std::optional<TRegion>& r, int W, int H) {
  Pixels p;
  if (!r) return p;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (r->Contains(x, y)) p.insert({x, y});
  return p;
}

Pixels Rects(const std::vector<TRect>& rects, int W, int H) {
  Pixels p;
  for (const TRect& r : rects)
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, H); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, W); ++x) p.insert({x, y});
  return p;
}

}  // namespace

TEST(ComplexRegion, GrowsBy500KeepsEveryRectangleAndSkipsEmptyOnes) {
  TComplexRegion r;
  EXPECT_FALSE(r.CreateRegion().has_value());
  for (int i = 0; i < 501; ++i) r.AddRect(i, 0, i + 1, 1 + i % 3);
  EXPECT_EQ(r.Count(), 501);
  EXPECT_EQ(r.Capacity(), 1000);
  EXPECT_EQ(r.Bounds(), Rect(0, 0, 501, 3));
  const std::optional<TRegion> region = r.CreateRegion();
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(region->Contains(500, 2));  // the 501st: 500 % 3 = 2, so rows 0..2
  EXPECT_FALSE(region->Contains(499, 2));
  EXPECT_FALSE(region->Contains(501, 0));

  // A rectangle whose right edge lies left of its left edge counts as empty.
  r.Clear();
  EXPECT_EQ(r.Capacity(), 0);
  r.AddRect(10, 0, -5, 10);
  r.AddRect(0, 0, 2, 2);
  EXPECT_EQ(Inside(r.CreateRegion(), 20, 20), Rects({Rect(0, 0, 2, 2)}, 20, 20));
}

TEST(BarRegion, BarsGrowFromTheirSideThenTheRowsBetweenFollow) {
  // 100 x 100: bars 3 thick every 6.
  std::vector<TRect> first, second;
  for (int f = 0; f < 103; f += 6) first.push_back(Rect(60, f, 100, f + 3));
  EXPECT_EQ(Inside(BarRegion(40, 0, 100, 100, 1, 0), 100, 100), Rects(first, 100, 100));
  for (int f = 3; f < 103; f += 6) {
    second.push_back(Rect(0, f - 3, 100, f));
    second.push_back(Rect(60, f, 100, f + 3));
  }
  EXPECT_EQ(Inside(BarRegion(140, 0, 100, 100, 1, 0), 100, 100), Rects(second, 100, 100));
  // A 10 x 10 picture gives bars 1 thick.
  std::vector<TRect> thin;
  for (int g = 0; g < 11; g += 2) thin.push_back(Rect(g, 0, g + 1, 4));
  EXPECT_EQ(Inside(BarRegion(0, 4, 10, 10, 0, 2), 10, 10), Rects(thin, 10, 10));
}

TEST(ShredRegion, RowLengthsJitterAroundTheExtent) {
  // 100 x 100: shreds 1 thick, jitter 10, so every row from the left is 40..59 long.
  for (int round = 0; round < 5; ++round) {
    const std::optional<TRegion> r = ShredRegion(50, 0, 100, 100, 2, 0);
    ASSERT_TRUE(r.has_value());
    for (int y = 0; y < 100; ++y) {
      int length = 0;
      while (length < 100 && r->Contains(length, y)) ++length;
      EXPECT_GE(length, 40) << y;
      EXPECT_LE(length, 59) << y;
      EXPECT_FALSE(r->Contains(length, y));
    }
  }
  // Early on the jitter makes some lengths negative: those rows are simply empty.
  const std::optional<TRegion> early = ShredRegion(2, 0, 100, 100, 1, 0);
  if (early) {
    EXPECT_GE(early->BoundingRect().Left, 100 - 12);
  }
}

TEST(SpeckleRegion, CellsRunOnlyAShortWayAheadOfTheSolidPart) {
  // W = 1000: zone 100, cells 5 wide, 20 of them: nothing lies beyond 500 + 100.
  const std::optional<TRegion> r = SpeckleRegion(500, 0, 1000, 40, 2, 0);
  ASSERT_TRUE(r.has_value());
  for (int y = 0; y < 40; ++y) {
    EXPECT_TRUE(r->Contains(0, y) && r->Contains(499, y)) << y;
    for (int x = 600; x < 1000; x += 7) EXPECT_FALSE(r->Contains(x, y)) << x << "," << y;
  }
}

TEST(ArcAndRotation, SectorsAndTurnsRoundToTheNearestPixel) {
  // A quarter from 12 o'clock clockwise.
  const TRegion quarter = ArcRegion(50, 50, 71, 25, 0.0, -3.14159265358979 / 2);
  EXPECT_TRUE(quarter.Contains(60, 20));
  EXPECT_TRUE(quarter.Contains(80, 45));
  EXPECT_FALSE(quarter.Contains(40, 20));
  EXPECT_FALSE(quarter.Contains(80, 60));
  EXPECT_TRUE(ArcRegion(50, 50, 71, 1, 0.1, 0.0).IsEmpty());  // the centre and one point
  std::vector<TPoint> points = {{60, 50}, {50, 40}};
  RotatePoints(points, 50, 50, 3.14159265358979 / 2);
  EXPECT_EQ(points, (std::vector<TPoint>{{50, 60}, {60, 50}}));
}

// The polygon's rows are scanned here, not by the region code: each covers the same pixels as the
// region code's polygon by the winding rule. Random polygons of few and many points (crossing
// themselves, with horizontal and vertical edges, reaching past the area), and the shapes the
// effects draw: triangles, a turned star, a zigzag band.
TEST(PolygonRegion, CoversThePixelsOfTheRegionCodesWindingPolygon) {
  constexpr int W = 90, H = 70;
  std::vector<std::vector<TPoint>> polygons = {
      {{0, 10}, {40, 35}, {0, 60}},
      {{90, 0}, {30, 0}, {90, 50}},
      {{45, 35}, {10, 20}, {40, 28}, {45, 0}, {50, 28}, {80, 20}, {50, 42}, {45, 70}},
      {{-20, 35}, {45, -10}, {110, 35}, {45, 80}},
      {{10, 10}, {10, 10}, {60, 10}, {60, 10}, {30, 50}},
      {{5, 5}, {80, 5}, {80, 60}, {5, 60}},
      {{0, 0}, {50, 0}},
  };
  unsigned seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int i = 0; i < 400; ++i) {
    std::vector<TPoint> p(static_cast<std::size_t>(3 + next(i % 4 == 0 ? 22 : 4)));
    for (TPoint& q : p) q = {next(W + 40) - 20, next(H + 40) - 20};
    if (i % 5 == 0) p[1].Y = p[0].Y;  // a horizontal edge
    if (i % 7 == 0) p[2].X = p[1].X;  // a vertical one
    polygons.push_back(p);
  }
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const TRegion scanned = PolygonRegion(polygons[i]);
    EXPECT_EQ(Rects(scanned.CoveringRects(), W, H), Inside(TRegion::Polygon(polygons[i]), W, H)) << "polygon " << i;
  }
}
