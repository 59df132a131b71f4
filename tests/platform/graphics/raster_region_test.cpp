#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/rastercopy.h"
#include "platform/graphics/region.h"

namespace {

// A bitmap whose pixels name their place: x in bits 8..15, y in bits 0..7.
TBitmap Numbered(int w, int h, std::uint32_t tag = 0) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = 0xFF000000u | tag | static_cast<std::uint32_t>(x << 8 | y);
  return b;
}

std::uint32_t Px(TBitmap& b, int x, int y) { return b.ScanLine(y)[x] & 0xFFFFFFu; }
std::uint32_t At(int x, int y, std::uint32_t tag = 0) { return tag | static_cast<std::uint32_t>(x << 8 | y); }

}  // namespace

TEST(Regions, ShapesCombineByUnionIntersectionAndExclusiveOr) {
  // Rectangles cover their left and top edge only; empty ones add nothing.
  TRegion r = TRegion::FromRects({Rect(0, 0, 4, 2), Rect(2, 0, 6, 2), Rect(9, 9, 3, 3)});
  EXPECT_TRUE(r.Contains(0, 0) && r.Contains(5, 1));
  EXPECT_FALSE(r.Contains(6, 0) || r.Contains(0, 2) || r.Contains(5, 5));
  EXPECT_EQ(r.BoundingRect(), Rect(0, 0, 6, 2));

  // Winding fill: a star drawn in one stroke is filled in its middle too.
  const TRegion star = TRegion::Polygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  EXPECT_TRUE(star.Contains(50, 50));
  EXPECT_TRUE(TRegion::Polygon({{0, 0}, {1, 1}}).IsEmpty());

  const TRegion ellipse = TRegion::Ellipse(Rect(0, 0, 100, 50));
  EXPECT_TRUE(ellipse.Contains(50, 25));
  EXPECT_FALSE(ellipse.Contains(2, 2));
  const TRegion rounded = TRegion::RoundRect(Rect(0, 0, 100, 100), 40, 40);
  EXPECT_TRUE(rounded.Contains(50, 1) && rounded.Contains(1, 50));
  EXPECT_FALSE(rounded.Contains(1, 1));

  TRegion a(Rect(0, 0, 10, 10));
  a.Combine(TRegion(Rect(5, 5, 15, 15)), TRegionOp::roXor);
  EXPECT_TRUE(a.Contains(1, 1) && a.Contains(12, 12));
  EXPECT_FALSE(a.Contains(7, 7));
  a.Combine(TRegion(Rect(0, 0, 3, 3)), TRegionOp::roAnd);
  EXPECT_EQ(a.BoundingRect(), Rect(0, 0, 3, 3));
}

TEST(RasterCopies, CopiesClipToBothBitmapsAndOverlapWithinOneReadsFirst) {
  TBitmap src = Numbered(8, 6, 0x800000u);
  TBitmap dst = Numbered(8, 6);
  CopyBits(dst, -2, 3, 5, 10, src, 1, 0);  // partly outside both ends
  EXPECT_EQ(Px(dst, 0, 3), At(3, 0, 0x800000u));
  EXPECT_EQ(Px(dst, 2, 5), At(5, 2, 0x800000u));
  EXPECT_EQ(Px(dst, 3, 3), At(3, 3));
  EXPECT_EQ(Px(dst, 0, 2), At(0, 2));

  // Within one bitmap, in both directions.
  for (int shift : {2, -2}) {
    TBitmap one = Numbered(8, 6);
    CopyBits(one, shift, shift, 8, 6, one, 0, 0);
    const int x = shift > 0 ? 5 : 1, y = shift > 0 ? 4 : 1;
    EXPECT_EQ(Px(one, x, y), At(x - shift, y - shift)) << shift;
  }
}

TEST(RasterCopies, StretchPicksNearestPixelsAndNegativeExtentsMirror) {
  TBitmap src = Numbered(4, 2, 0x800000u);
  TBitmap dst = Numbered(8, 4);
  StretchBits(dst, 0, 0, 8, 4, src, 0, 0, 4, 2);  // doubled
  EXPECT_EQ(Px(dst, 0, 0), At(0, 0, 0x800000u));
  EXPECT_EQ(Px(dst, 1, 1), At(0, 0, 0x800000u));
  EXPECT_EQ(Px(dst, 7, 3), At(3, 1, 0x800000u));
  // Mirrored: the origin is the right-most column, running leftward.
  TBitmap mirror = Numbered(8, 4);
  StretchBits(mirror, 5, 0, -4, 2, src, 0, 0, 4, 2);
  EXPECT_EQ(Px(mirror, 5, 0), At(0, 0, 0x800000u));
  EXPECT_EQ(Px(mirror, 2, 1), At(3, 1, 0x800000u));
  EXPECT_EQ(Px(mirror, 6, 0), At(6, 0));
  // Scaling a bitmap onto itself reads the old content.
  TBitmap self = Numbered(8, 4);
  StretchBits(self, 4, 0, 4, 4, self, 0, 0, 8, 4);
  EXPECT_EQ(Px(self, 6, 0), At(5, 0));  // column 5 was already written: its old content counts
  EXPECT_EQ(Px(self, 0, 0), At(0, 0));
}

TEST(RasterCopies, TheCanvasClipRegionLimitsCopiesUntilItIsRemoved) {
  TBitmap src = Numbered(10, 10, 0x800000u);
  TBitmap dst = Numbered(10, 10);
  const TRegion corner(Rect(0, 0, 3, 3));
  dst.Canvas().SelectClipRegion(&corner);
  ASSERT_NE(dst.Canvas().ClipRegion(), nullptr);
  CopyBits(dst, 0, 0, 10, 10, src, 0, 0);
  EXPECT_EQ(Px(dst, 2, 2), At(2, 2, 0x800000u));
  EXPECT_EQ(Px(dst, 3, 3), At(3, 3));
  dst.Canvas().SelectClipRegion(nullptr);
  EXPECT_EQ(dst.Canvas().ClipRegion(), nullptr);
  CopyBits(dst, 0, 0, 10, 10, src, 0, 0);
  EXPECT_EQ(Px(dst, 3, 3), At(3, 3, 0x800000u));
}

// Scaling a bitmap onto itself reads it as it was, whatever the direction, overlap or mirroring:
// the result is the one from a copy taken first (mirrored copies make rows wait for each other
// in pairs, which are saved beforehand).
TEST(RasterCopies, StretchOntoItselfEqualsStretchFromACopy) {
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
  };
  const Case cases[] = {{5, 0, 12, 20, 0, 0, 20, 20},   {0, 0, 12, 20, 0, 0, 20, 20},  {0, 6, 20, 14, 0, 0, 20, 20},
                        {0, 0, 20, 14, 0, 0, 20, 20},   {-8, -6, 36, 32, 4, 3, 12, 14}, {19, 0, -20, 20, 0, 0, 20, 20},
                        {0, 19, 20, -20, 0, 0, 20, 20}, {19, 19, -20, -20, 0, 0, 20, 20}, {3, 2, 7, 9, 10, 10, -6, 8}};
  for (const Case& c : cases) {
    TBitmap self = Numbered(20, 20), copy = Numbered(20, 20), expected = Numbered(20, 20);
    StretchBits(self, c.x, c.y, c.w, c.h, self, c.sx, c.sy, c.sw, c.sh);
    StretchBits(expected, c.x, c.y, c.w, c.h, copy, c.sx, c.sy, c.sw, c.sh);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) differing += Px(self, x, y) != Px(expected, x, y);
    EXPECT_EQ(differing, 0) << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy << " "
                            << c.sw << "x" << c.sh;
  }
}

// A union is kept as its parts until another operation needs it worked out; it answers and
// combines as the worked-out region does, and copying through it covers the same pixels.
TEST(Regions, AUnionKeptInPartsActsAsTheWorkedOutRegion) {
  auto build = [] {
    TRegion r = TRegion::FromRects({Rect(0, 0, 6, 4), Rect(3, 2, 9, 8)});
    r.Combine(TRegion::Polygon({{10, 10}, {19, 10}, {10, 19}}), TRegionOp::roOr);
    r.Combine(TRegion(Rect(2, 12, 5, 15)), TRegionOp::roOr);
    return r;
  };
  const TRegion lazy = build();
  TRegion settled = build();
  settled.Rects();  // worked out
  EXPECT_FALSE(lazy.IsEmpty());
  EXPECT_EQ(lazy.BoundingRect(), settled.BoundingRect());
  for (TRegionOp op : {TRegionOp::roAnd, TRegionOp::roXor, TRegionOp::roDiff, TRegionOp::roOr}) {
    TRegion a = build(), b = settled;
    const TRegion other(Rect(4, 3, 14, 14));
    a.Combine(other, op);
    b.Combine(other, op);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(a.Contains(x, y), b.Contains(x, y)) << static_cast<int>(op) << " " << x << "," << y;
  }
  TBitmap src = Numbered(20, 20, 0x800000u), dst = Numbered(20, 20);
  CopyBitsInRegion(dst, src, build());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(Px(dst, x, y), At(x, y, settled.Contains(x, y) ? 0x800000u : 0u)) << x << "," << y;
  EXPECT_TRUE(TRegion::FromRects({Rect(3, 3, 3, 9)}).IsEmpty());
}

// A region moved keeps its shape: a polygon, an ellipse and a union in parts moved by an offset
// are the same shapes made at the moved place.
TEST(Regions, AMovedRegionIsTheShapeMadeAtItsNewPlace) {
  const std::vector<TPoint> diamond = {{-7, 0}, {0, -7}, {7, 0}, {0, 7}};
  for (const TPoint& by : {TPoint{11, 9}, TPoint{-3, 20}, TPoint{0, 0}}) {
    TRegion moved = TRegion::Polygon(diamond);
    moved.Offset(by.X, by.Y);
    std::vector<TPoint> there;
    for (const TPoint& p : diamond) there.push_back({p.X + by.X, p.Y + by.Y});
    const TRegion made = TRegion::Polygon(there);
    TRegion movedEllipse = TRegion::Ellipse(Rect(-5, -4, 6, 3));
    movedEllipse.Offset(by.X, by.Y);
    const TRegion madeEllipse = TRegion::Ellipse(Rect(by.X - 5, by.Y - 4, by.X + 6, by.Y + 3));
    TRegion movedUnion = TRegion::FromRects({Rect(0, 0, 4, 4)});
    movedUnion.Combine(TRegion::Polygon({{2, 2}, {9, 2}, {2, 9}}), TRegionOp::roOr);
    movedUnion.Offset(by.X, by.Y);
    for (int y = -12; y < 32; ++y)
      for (int x = -12; x < 32; ++x) {
        ASSERT_EQ(moved.Contains(x, y), made.Contains(x, y)) << x << "," << y;
        ASSERT_EQ(movedEllipse.Contains(x, y), madeEllipse.Contains(x, y)) << x << "," << y;
        const int ux = x - by.X, uy = y - by.Y;
        const bool inUnion = (ux >= 0 && ux < 4 && uy >= 0 && uy < 4) || TRegion::Polygon({{2, 2}, {9, 2}, {2, 9}}).Contains(ux, uy);
        ASSERT_EQ(movedUnion.Contains(x, y), inUnion) << x << "," << y;
      }
  }
}
