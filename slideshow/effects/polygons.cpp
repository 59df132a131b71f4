/*
 * Builds, for each style, the region where the new picture already shows, mostly from polygons
 * whose corners move with X, Y or the progress. The switch only fills r; the single Clip at the
 * end does the drawing, so a new case needs nothing but its region. Several sizes are chosen so
 * that the shape just covers the picture as the progress nears 100.
 */
#include <cmath>
#include <numbers>

#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/regions.h"

namespace {

using Points = std::vector<TPoint>;

// One shape repeated at many places: the shape's region is worked out once, about the origin,
// and moved to each place (its pixels are the same as the shape's made there).
TRegion Repeated(const TRegion& Shape, int X, int Y) {
  TRegion r(Shape);
  r.Offset(X, Y);
  return r;
}

TRegion Union(std::initializer_list<Points> Polygons) {
  TRegion r;
  for (const Points& p : Polygons) r.Combine(PolygonRegion(p), TRegionOp::roOr);
  return r;
}

// The four triangles from the edge midpoints toward the middle (diagonal cross).
TRegion CrossTriangles(int W, int H, int a, int b) {
  const int h = W / 2, v = H / 2;
  return Union({{{0, v - b}, {a, v}, {0, v + b}},
                {{W, v - b}, {W - a, v}, {W, v + b}},
                {{h - a, 0}, {h, b}, {h + a, 0}},
                {{h - a, H}, {h, H - b}, {h + a, H}}});
}

// The turn of the rotating shapes: two full turns over the transition, its direction fixed
// for one transition.
double TurnAngle(const TEffectFrame& F) {
  // Progress 50 gives an angle of pi. The sign comes from the seed's lowest bit, so it cannot flip
  // between frames.
  const double t = F.Progress * std::numbers::pi / 50;
  return (F.Seed & 1u) != 0 ? -t : t;
}

// The zigzag band: a run of 24 points along the long axis.
Points Zigzag(int Along, int Across, int Progress, int Extent, bool Horizontal) {
  const int z = Along / 10, s = Across / 10;
  // Half the band's width. With Along and Extent both 400, progress 100 gives 40 + 200 = 240: the
  // extra z lets even the inward teeth, at 40 - 240 = -200 from the middle, reach the border.
  const int c = MulDiv(z, Progress, 100) + Extent / 2;
  const int mid = Along / 2;
  Points p;
  auto point = [&](int k, int offset) {
    if (Horizontal)
      p.push_back({k * s, mid + offset});
    else
      p.push_back({mid + offset, k * s});
  };
  // One edge is walked forward and the other backward, so the points form a closed outline that
  // does not cross itself. Step 11 makes up for the rounding in s: a width of 105 gives s = 10,
  // and ten steps would stop at 100.
  for (int k = 0; k <= 11; ++k) point(k, (k % 2 == 0 ? z : -z) - c);
  for (int k = 11; k >= 0; --k) point(k, (k % 2 == 0 ? z : -z) + c);
  return p;
}

}  // namespace

void PolygonEffect(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y, P = F.Progress;
  const int h = W / 2, v = H / 2;
  TRegion r;
  switch (Style) {
    // The legs are doubled because at X = W and Y = H the slanted side must pass through the
    // opposite corner.
    case 110: r = PolygonRegion({{0, 0}, {2 * X, 0}, {0, 2 * Y}}); break;
    case 111: r = PolygonRegion({{W, 0}, {W - 2 * X, 0}, {W, 2 * Y}}); break;
    case 112: r = PolygonRegion({{0, H}, {2 * X, H}, {0, H - 2 * Y}}); break;
    case 113: r = PolygonRegion({{W, H}, {W - 2 * X, H}, {W, H - 2 * Y}}); break;
    case 114: r = Union({{{0, H}, {0, 0}, {X, H}}, {{W, H}, {W, 0}, {W - X, 0}}}); break;
    case 115: r = Union({{{W, 0}, {0, 0}, {W, Y}}, {{W, H}, {0, H}, {0, H - Y}}}); break;
    case 116:
      // Each triangle has its tip in the middle and a base growing from one corner along one edge;
      // style 117 grows them the other way round.
      r = Union({{{h, v}, {0, 0}, {X, 0}},
                 {{h, v}, {0, H}, {0, H - Y}},
                 {{h, v}, {W, H}, {W - X, H}},
                 {{h, v}, {W, 0}, {W, Y}}});
      break;
    case 117:
      r = Union({{{h, v}, {0, 0}, {0, Y}},
                 {{h, v}, {0, H}, {X, H}},
                 {{h, v}, {W, H}, {W, H - Y}},
                 {{h, v}, {W, 0}, {W - X, 0}}});
      break;
    case 118: {
      const int n = W / 10 + 1, m = H / 10 + 1;
      // At progress 50 the triangles are as wide as the grid step 2 * n and touch; beyond that
      // they overlap to close the gaps.
      const int a = MulDiv(n, P, 50), b = MulDiv(m, P, 50);
      const TRegion triangle = PolygonRegion({{-a, -b}, {0, b}, {a, -b}});
      // The inner loop adds a row below the picture, whose wide upper sides fill the gaps beside
      // the last tips.
      for (int x = n; x - n < W; x += 2 * n)
        for (int y = m; y - m < H + m; y += 2 * m) r.Combine(Repeated(triangle, x, y), TRegionOp::roOr);
      break;
    }
    case 144:
    case 145: {
      // The distance from the middle to a corner, rounded up so that the sweep reaches the
      // corners: 400 x 300 gives 250.
      const int radius = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(h) * h + static_cast<double>(v) * v)));
      const double sweep = P * std::numbers::pi / 50;
      const double end = (Style == 144 ? sweep : -sweep) - std::numbers::pi / 2;
      r = ArcRegion(h, v, radius, P, end, -std::numbers::pi / 2);
      break;
    }
    case 150:
    case 152: {
      Points p = {{h - X / 2, v - Y / 2}, {h + X / 2, v - Y / 2}, {h + X / 2, v + Y / 2}, {h - X / 2, v + Y / 2}};
      // Style 150 turns the box about the picture's middle, 152 about (X, Y), a pivot that itself
      // moves with the progress.
      if (Style == 150)
        RotatePoints(p, h, v, TurnAngle(F));
      else
        RotatePoints(p, X, Y, TurnAngle(F));
      r = PolygonRegion(p);
      break;
    }
    case 151: {
      // Far points at 2 * X and 2 * Y alternate with near ones at half of X and Y, which makes a
      // four-pointed star.
      Points p = {{h - 2 * X, v},         {h - X / 2, v - Y / 2}, {h, v - 2 * Y}, {h + X / 2, v - Y / 2},
                  {h + 2 * X, v},         {h + X / 2, v + Y / 2}, {h, v + 2 * Y}, {h - X / 2, v + Y / 2}};
      RotatePoints(p, h, v, TurnAngle(F));
      r = PolygonRegion(p);
      break;
    }
    case 154: r = PolygonRegion({{0, v - Y}, {2 * X, v}, {0, v + Y}}); break;
    case 155: r = PolygonRegion({{W, v - Y}, {W - 2 * X, v}, {W, v + Y}}); break;
    case 156: r = PolygonRegion({{h - X, 0}, {h, 2 * Y}, {h + X, 0}}); break;
    case 157: r = PolygonRegion({{h - X, H}, {h, H - 2 * Y}, {h + X, H}}); break;
    case 158: r = Union({{{0, v - Y}, {X, v}, {0, v + Y}}, {{W, v - Y}, {W - X, v}, {W, v + Y}}}); break;
    case 159: r = Union({{{h - X, 0}, {h, 2 * Y}, {h + X, 0}}, {{h - X, H}, {h, H - 2 * Y}, {h + X, H}}}); break;
    case 160: r = CrossTriangles(W, H, X / 2, Y / 2); break;
    case 161: {
      // The reverse of style 160: these triangles shrink as the progress grows. XOR cuts them out
      // of the full rectangle because they lie inside it; an overlap between two would be put
      // back.
      const int a = (W - X) / 2, b = (H - Y) / 2;
      r = TRegion(Rect(0, 0, W, H));
      r.Combine(PolygonRegion({{0, v - b}, {a, v}, {0, v + b}}), TRegionOp::roXor);
      r.Combine(PolygonRegion({{W, v - b}, {W - a, v}, {W, v + b}}), TRegionOp::roXor);
      r.Combine(PolygonRegion({{h - a, 0}, {h, b}, {h + a, 0}}), TRegionOp::roXor);
      r.Combine(PolygonRegion({{h - a, H}, {h, H - b}, {h + a, H}}), TRegionOp::roXor);
      break;
    }
    case 162: r = PolygonRegion(Zigzag(H, W, P, Y, true)); break;
    case 163: r = PolygonRegion(Zigzag(W, H, P, X, false)); break;
    case 164: {
      // With n = 31 the radius is 31 at progress 50, where neighbouring tips touch, and nears 62,
      // where the diamonds fill their cells.
      const int n = std::min(W, H) / 10 + 1, rr = MulDiv(n, P, 50);
      const TRegion diamond = PolygonRegion({{-rr, 0}, {0, -rr}, {rr, 0}, {0, rr}});
      for (int x = n; x - n < W; x += 2 * n)
        for (int y = n; y - n < H; y += 2 * n) r.Combine(Repeated(diamond, x, y), TRegionOp::roOr);
      break;
    }
    case 165: r = PolygonRegion({{h - X, v}, {h, v - Y}, {h + X, v}, {h, v + Y}}); break;
    case 166:
      r = TRegion(Rect(0, 0, W, H));
      // The diamond left out has half-width 2 * h - X, so for W = 400 it shrinks from 400 toward 0
      // and the new picture closes in from the corners.
      r.Combine(PolygonRegion({{X - h, v}, {h, Y - v}, {3 * h - X, v}, {h, 3 * v - Y}}), TRegionOp::roXor);
      break;
    case 167:
      // A ring between two diamonds: with W = 400 and X = 100 their half-widths are 250 and 150.
      // XOR removes the inner one because it lies within the outer.
      r = PolygonRegion({{-(X / 2), v}, {h, -(Y / 2)}, {2 * h + X / 2, v}, {h, 2 * v + Y / 2}});
      r.Combine(PolygonRegion({{X / 2, v}, {h, Y / 2}, {2 * h - X / 2, v}, {h, 2 * v - Y / 2}}), TRegionOp::roXor);
      break;
    // Returns before Clip, so other styles leave Screen untouched.
    default: return;
  }
  Clip(F, r);
}
