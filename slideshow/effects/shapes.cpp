/*
 * Draws the new picture through a region whose shape follows the progress: rounded rectangles,
 * random cells, bars, blinds, squares or circles. ShapeEffect picks the shape by style number,
 * works it out from the frame's size, extents and percentage, and passes it to Clip, by way of
 * ClipWith where there may be no region. Shapes made of rectangles are collected first and become
 * one region at the end. Nothing is kept between calls, so a frame depends on its own values
 * alone.
 */
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"
#include "slideshow/effects/random.h"
#include "slideshow/effects/regions.h"

namespace {

// Without a rectangle there is no region, as in style 128 at P = 0, and the screen stays as it is.
void ClipWith(const TEffectFrame& F, const std::optional<TRegion>& Region) {
  if (Region) Clip(F, *Region);
}

// Rows of bars b thick every 3b that grow to 2a from their middle line (the first one above the
// top edge), then columns of the extent X that fill from their left edge to c.
std::optional<TRegion> BandsAndColumns(const TEffectFrame& F, bool Horizontal, bool Backward) {
  const int W = F.W, H = F.H, P = F.Progress;
  const int X = Horizontal ? F.X : F.Y;              // the extent the columns repeat at
  const int across = Horizontal ? H : W, along = Horizontal ? W : H;
  const int b = Horizontal ? H / 20 : W / 20;
  // Both values are loop steps below: at 0 the loops would not end. b is 0 when the picture
  // measures less than 20 across the bars.
  if (X <= 0 || b <= 0) return std::nullopt;
  TComplexRegion r;
  auto add = [&](int a0, int a1, int c0, int c1) {  // a: along the columns' axis, c: across
    if (Horizontal)
      r.AddRect(a0, c0, a1, c1);
    else
      r.AddRect(c0, a0, c1, a1);
  };
  // With b = 30 and P = 50, a is 15 and the bars cover 45..75, 135..165 and so on. At P = 100 they
  // cover two thirds, and the columns, then X wide, close the rest.
  const int a = MulDiv(b, P, 100);
  for (int y = -b; y < across; y += 3 * b) add(0, along, y - a, y + a);
  const int c = MulDiv(X, P, 100);
  if (Backward) {
    for (int x = along; x > 0; x -= X) add(x - c, x, 0, across);
  } else {
    for (int x = 0; x < along; x += X) add(x, x + c, 0, across);
  }
  return r.CreateRegion();
}

// Blinds every Extent pixels that open to Extent x Progress / 100 from one side: columns
// (Vertical) or rows, from the left or top edge or, Backward, from the right or bottom edge.
std::optional<TRegion> UnevenBlinds(const TEffectFrame& F, int Extent, bool Vertical, bool Backward) {
  // An extent of 0 would leave the loops below standing still.
  if (Extent <= 0) return std::nullopt;
  const int a = MulDiv(Extent, F.Progress, 100), along = Vertical ? F.W : F.H;
  TComplexRegion r;
  auto add = [&](int from, int to) {
    if (Vertical)
      r.AddRect(from, 0, to, F.H);
    else
      r.AddRect(0, from, F.W, to);
  };
  // Counting starts at the edge the blinds open from, so a blind cut short by the picture's size
  // lies at the opposite edge.
  if (Backward) {
    for (int x = along; x > 0; x -= Extent) add(x - a, x);
  } else {
    for (int x = 0; x < along; x += Extent) add(x, x + a);
  }
  return r.CreateRegion();
}

}  // namespace

void ShapeEffect(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y, P = F.Progress;
  switch (Style) {
    // The left end lies far outside, so only the right end's curve is seen. At X = W that end is
    // at 2W and its curve, at most W wide, starts at W: the picture is covered.
    case 58: Clip(F, TRegion::RoundRect(Rect(-2 * W, 0, 2 * X, H + 1), 2 * W, 2 * W)); break;
    case 59: Clip(F, TRegion::RoundRect(Rect(W - 2 * X, 0, 3 * W, H + 1), 2 * W, 2 * W)); break;
    case 69: Clip(F, TRegion::RoundRect(Rect(0, -2 * H, W + 1, 2 * Y), 2 * H, 2 * H)); break;
    case 70: Clip(F, TRegion::RoundRect(Rect(0, H - 2 * Y, W + 1, 3 * H), 2 * H, 2 * H)); break;
    // At full extent the corner curve has its centre at (W/2, H/2) and the radii W and H. The
    // picture's far corner is half a radius away each way, 0.25 + 0.25 < 1, so it is inside.
    case 80: Clip(F, TRegion::RoundRect(Rect(-W, -H, 3 * X / 2, 3 * Y / 2), 2 * W, 2 * H)); break;
    case 81: Clip(F, TRegion::RoundRect(Rect(W - 3 * X / 2, -H, 2 * W, 3 * Y / 2), 2 * W, 2 * H)); break;
    case 82: Clip(F, TRegion::RoundRect(Rect(-W, H - 3 * Y / 2, 3 * X / 2, 2 * H), 2 * W, 2 * H)); break;
    case 83: Clip(F, TRegion::RoundRect(Rect(W - 3 * X / 2, H - 3 * Y / 2, 2 * W, 2 * H), 2 * W, 2 * H)); break;
    case 84:
      Clip(F, TRegion::RoundRect(Rect(W / 2 - X, H / 2 - Y, W / 2 + X, H / 2 + Y), 9 * X / 5, 9 * Y / 5));
      break;
    case 85: {
      TRegion r(Rect(0, 0, W, H));
      // Xor takes the rounded rectangle out of the full picture. It shrinks to nothing at the
      // centre as X and Y grow, so the new picture closes in from the edges.
      r.Combine(TRegion::RoundRect(Rect(X - W / 2, Y - H / 2, 3 * (W / 2) - X, 3 * (H / 2) - Y), 9 * (W - X) / 5,
                                   9 * (H - Y) / 5),
                TRegionOp::roXor);
      Clip(F, r);
      break;
    }
    case 128: {
      // Starting again from the same seed and visiting the cells in the same order gives each cell
      // the same number in every frame. A rising P then only adds cells; numbers run 0..99, so P =
      // 100 takes all.
      TEffectRandom random(F.Seed);
      const int s = 2 * (std::min(W, H) / 50) + 2;
      TComplexRegion r;
      for (int x = 0; x < W; x += s)
        for (int y = 0; y < H; y += s)
          if (random.Random(100) < P) r.AddRect(x, y, x + s, y + s);
      ClipWith(F, r.CreateRegion());
      break;
    }
    case 137: {
      // The + 1 keeps the step above 0 for narrow pictures. Bars grow both ways from x + n and
      // meet when a reaches n.
      const int n = W / 40 + 1, a = MulDiv(n, P, 100);
      TComplexRegion r;
      for (int x = 0; x < W; x += 2 * n) r.AddRect(x + n - a, 0, x + n + a, H);
      ClipWith(F, r.CreateRegion());
      break;
    }
    case 138: {
      const int n = H / 40 + 1, a = MulDiv(n, P, 100);
      TComplexRegion r;
      for (int y = 0; y < H; y += 2 * n) r.AddRect(0, y + n - a, W, y + n + a);
      ClipWith(F, r.CreateRegion());
      break;
    }
    case 139: ClipWith(F, UnevenBlinds(F, X, true, false)); break;
    case 140: ClipWith(F, UnevenBlinds(F, X, true, true)); break;
    case 141: ClipWith(F, UnevenBlinds(F, Y, false, false)); break;
    case 142: ClipWith(F, UnevenBlinds(F, Y, false, true)); break;
    case 143: {
      const int n = std::min(W, H) / 10 + 1, a = MulDiv(n, P, 100);
      TComplexRegion r;
      for (int x = 0; x < W; x += 2 * n)
        for (int y = 0; y < H; y += 2 * n) r.AddRect(x + n - a, y + n - a, x + n + a, y + n + a);
      ClipWith(F, r.CreateRegion());
      break;
    }
    case 146: ClipWith(F, BandsAndColumns(F, true, false)); break;
    case 147: ClipWith(F, BandsAndColumns(F, true, true)); break;
    case 148: ClipWith(F, BandsAndColumns(F, false, false)); break;
    case 149: ClipWith(F, BandsAndColumns(F, false, true)); break;
    case 153: {
      // The radius ends at about 1.5n, because a cell's corner is 1.414n from its centre: with a
      // radius of n, gaps would stay between the circles.
      const int n = std::min(W, H) / 10 + 1, r = MulDiv(3 * n, P, 200);
      // One circle's region, moved to every place.
      const TRegion circle = TRegion::Ellipse(Rect(n - r, n - r, n + r, n + r));
      TRegion circles;
      for (int x = 0; x < W; x += 2 * n)
        for (int y = 0; y < H; y += 2 * n) {
          // Offset moves the region it is called on, so each place needs a fresh copy of the
          // circle.
          TRegion moved(circle);
          moved.Offset(x, y);
          circles.Combine(moved, TRegionOp::roOr);
        }
      Clip(F, circles);
      break;
    }
    default: break;
  }
}
