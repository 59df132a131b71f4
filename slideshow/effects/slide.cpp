/*
 * Brings the new picture in by plain rectangle copies and stretches: sliding, growing, uncovering,
 * zooming, unrolling, or pushing the old picture out. SlideEffect sends the style number to the
 * function for its range, and that function turns the extents X and Y into target and source
 * rectangles. An extent of 0 is the start and the full W or H the end, where the rectangles reach
 * their final places. Only the unrolling styles also change pixels already on the screen, shading
 * the roll after it is drawn.
 */
#include <algorithm>
#include <vector>

#include "platform/graphics/pixel_bands.h"
#include "platform/graphics/region.h"
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"

namespace {

// Adds an offset to the blue, green and red bytes of the pixels in columns First.. of the rows
// y0..y1-1, Offsets[i] to column First + i, clamped to 0..255; the fourth byte stays. Columns
// outside the bitmap are left out.
void Shade(TBitmap& Screen, int First, const std::vector<int>& Offsets, int y0, int y1) {
  // Clipping moves the start but not the numbering of Offsets: with First = -3 the loop begins at
  // column 0, which takes Offsets[3].
  const int x0 = std::max(First, 0), x1 = std::min(First + static_cast<int>(Offsets.size()), Screen.Width());
  y0 = std::max(y0, 0);
  y1 = std::min(y1, Screen.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const TRows rows(Screen);
  // The bands count rows from 0, so y0 is added back to get rows of the bitmap.
  ForEachBand(y1 - y0, 64, [&](int a, int b) {
    for (int y = y0 + a; y < y0 + b; ++y) {
      auto* row = reinterpret_cast<std::uint8_t*>(rows[y]);
      for (int x = x0; x < x1; ++x) {
        const int offset = Offsets[static_cast<std::size_t>(x - First)];
        // The sum is an int and must be clamped before the cast: 20 - 64 is -44, which would wrap
        // to a bright 212 as a byte.
        for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<std::uint8_t>(std::clamp(row[4 * x + c] + offset, 0, 255));
      }
    }
  });
}

// Darkens a strip of n columns from column First, as a roll seen from above: -d at the edges.
void ShadeColumns(TBitmap& Screen, int First, int n, int H) {
  // With n below 2, m would be 0 and d / m would divide by zero. Unroll gets here with such strips
  // at the start and the end.
  if (n < 2) return;
  const int d = 64, m = n / 2;
  std::vector<int> offsets(static_cast<std::size_t>(n));
  int offset = -d;
  for (int i = 0; i < n; ++i) {
    // The first column keeps -d; steps start with the second.
    if (i > 0) {
      // A narrow strip changes by several levels per column, a wide one by one level every m / d
      // columns, so neither division gives 0. For n = 20 the step is 6: -64 at column 0, -4 at
      // column 10, -58 at column 19.
      if (m < d) {
        offset += i <= m ? d / m : -(d / m);
      } else if (i % (m / d) == 0) {
        offset += i < m ? 1 : -1;
      }
    }
    offsets[static_cast<std::size_t>(i)] = offset;
  }
  Shade(Screen, First, offsets, 0, H);
}

// The same over n rows, from the strip's bottom row (Last) upward.
void ShadeRows(TBitmap& Screen, int Last, int n, int W) {
  // Guards the divisions by m, as in ShadeColumns.
  if (n < 2) return;
  const int d = 64, m = n / 2;
  int offset = -d;
  std::vector<int> row(static_cast<std::size_t>(W));
  for (int i = 1; i <= n; ++i) {
    const int y = Last - (i - 1);
    // Shade takes one offset per column, so a row of equal offsets is painted by a call of its
    // own.
    std::fill(row.begin(), row.end(), offset);
    Shade(Screen, 0, row, y, y + 1);
    const int step = m < d ? d / m : 1;
    // The step comes after the row is painted and shows in the next one. For n = 20 the first row
    // gets -64, the tenth -10 and the twentieth -70.
    if (m < d || i % (m / d) == 0) offset += i < m ? step : -step;
  }
}

// Shows the new picture up to the extent and, just ahead of it, a roll of r columns or rows: a
// mirrored strip of the new picture, shaded last because the stretch would overwrite the shading.
void Unroll(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y;
  const bool columns = Style == 14 || Style == 15;
  const int size = columns ? W : H, extent = columns ? X : Y;
  int r = size / 10;
  // The roll starts no thicker than the part already unrolled. Near the end it shrinks, since the
  // roll and the strip it mirrors both need room: with size 1000 and extent 900, r drops from 100
  // to 50. At full extent it is 0.
  if (extent < r)
    r = extent;
  else if (size - extent < 2 * r)
    r = (size - extent) / 2;
  switch (Style) {
    case 14:
      // The negative width runs leftward from X + r - 1, so the strip X + r..X + 2r - 1 lands
      // mirrored on X..X + r - 1.
      Stretch(F, X + r - 1, 0, -r, H, X + r, 0, r, H);
      Copy(F, 0, 0, X, H, 0, 0);
      ShadeColumns(F.Screen, X, r, H);
      break;
    case 15: {
      const int x = W - X;
      Stretch(F, x - 1, 0, -r, H, x - 2 * r - 1, 0, r, H);
      Copy(F, x, 0, X, H, x, 0);
      ShadeColumns(F.Screen, x - r, r, H);
      break;
    }
    case 31:
      Stretch(F, 0, Y + r - 1, W, -r, 0, Y + r, W, r);
      Copy(F, 0, 0, W, Y, 0, 0);
      ShadeRows(F.Screen, Y + r - 1, r, W);
      break;
    // Style 32, the only other one passed in: the roll lies above the edge y and the new picture
    // below it.
    default: {
      const int y = H - Y;
      Stretch(F, 0, y - 1, W, -r, 0, y - 2 * r - 1, W, r);
      Copy(F, 0, y, W, Y, 0, y);
      ShadeRows(F.Screen, y - 1, r, W);
      break;
    }
  }
}

// Styles 1 to 17: the new picture slides, stretches, opens or rolls in from the left or right.
void HorizontalSlide(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X;
  switch (Style) {
    case 1: Stretch(F, W - X, 0, X, H, 0, 0, W, H); break;
    case 2: Stretch(F, 0, 0, X, H, 0, 0, W, H); break;
    // The whole picture is placed at an offset and runs past the edge. With W = 800 and X = 200 it
    // starts at column 600, so its left 200 columns are in view.
    case 3: Copy(F, W - X, 0, W, H, 0, 0); break;
    case 4: Copy(F, X - W, 0, W, H, 0, 0); break;
    case 5: Copy(F, 0, 0, X, H, 0, 0); break;
    // Source and target columns are equal here, so the picture stands still and is only uncovered.
    case 6: Copy(F, W - X, 0, X, H, W - X, 0); break;
    // A zoom that settles: X source columns fill 2W - X, a factor of 7 for W = 800 and X = 200,
    // and 1 at X = W. Style 8 holds the right edge instead of the left, style 9 the middle.
    case 7: Stretch(F, 0, 0, 2 * W - X, H, 0, 0, X, H); break;
    case 8: Stretch(F, X - W, 0, 2 * W - X, H, W - X, 0, X, H); break;
    case 9: Stretch(F, X - W, 0, 3 * W - 2 * X, H, Div(W - X, 2), 0, X, H); break;
    case 10: Stretch(F, Div(W - X, 2), 0, X, H, 0, 0, W, H); break;
    case 11: {
      const int x = Div(W - X, 2);
      Copy(F, x, 0, X, H, x, 0);
      break;
    }
    case 12: {
      const int c = Div(X, 2);
      Copy(F, 0, 0, c, H, 0, 0);
      Copy(F, W - c, 0, c, H, W - c, 0);
      break;
    }
    case 13: {
      const int d = Div(X, 2), s = Div(W, 2);
      Stretch(F, 0, 0, d, H, 0, 0, s, H);
      Stretch(F, W - d, 0, d, H, s, 0, s, H);
      break;
    }
    case 14:
    case 15: Unroll(Style, F); break;
    case 16: {
      // The strip just ahead of the edge is smeared over all that is left. The minimum keeps it
      // inside the picture: for W = 800 it is 80 columns wide, but 40 at X = 760, where it is no
      // longer stretched.
      const int r = std::min(W - X, Div(W, 10));
      Copy(F, 0, 0, X, H, 0, 0);
      Stretch(F, X, 0, W - X, H, X, 0, r, H);
      break;
    }
    case 17: {
      // Style 16 mirrored: the strip ends at d, and the maximum stops it at column 0 when fewer
      // than a tenth of the columns are left.
      const int d = W - X, sx = std::max(d - Div(W, 10), 0);
      Copy(F, d, 0, X, H, d, 0);
      Stretch(F, 0, 0, d, H, sx, 0, d - sx, H);
      break;
    }
    default: break;
  }
}

// Styles 18 to 34: the same from the top or bottom.
void VerticalSlide(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, Y = F.Y;
  switch (Style) {
    case 31:
    case 32: Unroll(Style, F); break;
    case 18: Stretch(F, 0, H - Y, W, Y, 0, 0, W, H); break;
    case 19: Stretch(F, 0, 0, W, Y, 0, 0, W, H); break;
    case 20: Copy(F, 0, H - Y, W, H, 0, 0); break;
    case 21: Copy(F, 0, Y - H, W, H, 0, 0); break;
    case 22: Copy(F, 0, 0, W, Y, 0, 0); break;
    case 23: Copy(F, 0, H - Y, W, Y, 0, H - Y); break;
    // Styles 24 to 26 zoom like 7 to 9, holding the top edge, the bottom edge and the middle.
    case 24: Stretch(F, 0, 0, W, 2 * H - Y, 0, 0, W, Y); break;
    case 25: Stretch(F, 0, Y - H, W, 2 * H - Y, 0, H - Y, W, Y); break;
    case 26: Stretch(F, 0, Y - H, W, 3 * H - 2 * Y, 0, Div(H - Y, 2), W, Y); break;
    case 27: Stretch(F, 0, Div(H - Y, 2), W, Y, 0, 0, W, H); break;
    case 28: {
      const int y = Div(H - Y, 2);
      Copy(F, 0, y, W, Y, 0, y);
      break;
    }
    case 29: {
      const int c = Div(Y, 2);
      Copy(F, 0, 0, W, c, 0, 0);
      Copy(F, 0, H - c, W, c, 0, H - c);
      break;
    }
    case 30: {
      const int d = Div(Y, 2), s = Div(H, 2);
      Stretch(F, 0, 0, W, d, 0, 0, W, s);
      Stretch(F, 0, H - d, W, d, 0, s, W, s);
      break;
    }
    case 33: {
      const int r = std::min(H - Y, Div(H, 10));
      Copy(F, 0, 0, W, Y, 0, 0);
      Stretch(F, 0, Y, W, H - Y, 0, Y, W, r);
      break;
    }
    case 34: {
      const int d = H - Y, sy = std::max(d - Div(H, 10), 0);
      Copy(F, 0, d, W, Y, 0, d);
      Stretch(F, 0, 0, W, d, 0, sy, W, d - sy);
      break;
    }
    default: break;
  }
}

// Styles 35 to 53: from a corner, and growing from or shrinking to the centre.
void DiagonalSlide(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y;
  switch (Style) {
    case 35: Stretch(F, W - X, H - Y, X, Y, 0, 0, W, H); break;
    case 36: Stretch(F, W - X, 0, X, Y, 0, 0, W, H); break;
    case 37: Stretch(F, 0, 0, X, Y, 0, 0, W, H); break;
    case 38: Stretch(F, 0, H - Y, X, Y, 0, 0, W, H); break;
    // Styles 39 to 42 move the whole picture along both axes at once, in from the bottom right,
    // top right, top left and bottom left.
    case 39: Copy(F, W - X, H - Y, W, H, 0, 0); break;
    case 40: Copy(F, W - X, Y - H, W, H, 0, 0); break;
    case 41: Copy(F, X - W, Y - H, W, H, 0, 0); break;
    case 42: Copy(F, X - W, H - Y, W, H, 0, 0); break;
    case 43: Copy(F, 0, 0, X, Y, 0, 0); break;
    case 44: Copy(F, 0, H - Y, X, Y, 0, H - Y); break;
    case 45: Copy(F, W - X, H - Y, X, Y, W - X, H - Y); break;
    case 46: Copy(F, W - X, 0, X, Y, W - X, 0); break;
    case 47: Stretch(F, 0, 0, 2 * W - X, 2 * H - Y, 0, 0, X, Y); break;
    case 48: Stretch(F, 0, Y - H, 2 * W - X, 2 * H - Y, 0, H - Y, X, Y); break;
    case 49: Stretch(F, X - W, Y - H, 2 * W - X, 2 * H - Y, W - X, H - Y, X, Y); break;
    case 50: Stretch(F, X - W, 0, 2 * W - X, 2 * H - Y, W - X, 0, X, Y); break;
    // The target overhangs the picture by W - X and H - Y on every side, so the zoom stays
    // centred. For W = 800 and X = 400, source columns 200..599 fill -400..1199.
    case 51: Stretch(F, X - W, Y - H, 3 * W - 2 * X, 3 * H - 2 * Y, Div(W - X, 2), Div(H - Y, 2), X, Y); break;
    case 52: Stretch(F, Div(W - X, 2), Div(H - Y, 2), X, Y, 0, 0, W, H); break;
    case 53: {
      const int x = Div(W - X, 2), y = Div(H - Y, 2);
      Copy(F, x, y, X, Y, x, y);
      break;
    }
    default: break;
  }
}

// Styles 54 to 57: the four corners at once.
void CornerSlide(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y;
  switch (Style) {
    case 54: {
      const int l = Div(X, 2), t = Div(Y, 2);
      TRegion outside(Rect(0, 0, W, H));
      // Cutting out the middle leaves a frame that thickens inward. At 800 x 600 with X = 400 and
      // Y = 300 the hole is 200..600 by 150..450.
      outside.Combine(TRegion(Rect(l, t, W - l, H - t)), TRegionOp::roDiff);
      Clip(F, outside);
      break;
    }
    case 55: {
      const int a = Div(X, 2), b = Div(Y, 2);
      Copy(F, 0, 0, a, b, 0, 0);
      Copy(F, 0, H - b, a, b, 0, H - b);
      Copy(F, W - a, H - b, a, b, W - a, H - b);
      Copy(F, W - a, 0, a, b, W - a, 0);
      break;
    }
    case 56: {
      const int a = Div(X, 2), b = Div(Y, 2), s = Div(W, 2), t = Div(H, 2);
      Stretch(F, 0, 0, a, b, 0, 0, s, t);
      Stretch(F, 0, H - b, a, b, 0, t, s, t);
      Stretch(F, W - a, H - b, a, b, s, t, s, t);
      Stretch(F, W - a, 0, a, b, s, 0, s, t);
      break;
    }
    case 57: {
      const int a = Div(X, 2), b = Div(Y, 2), s = Div(W, 2), t = Div(H, 2);
      // Each quarter comes in from a different side: top left from the left, top right from above,
      // bottom right from the right, bottom left from below. They are in place when a reaches s
      // and b reaches t.
      Copy(F, a - s, 0, s, t, 0, 0);
      Copy(F, s, b - t, s, t, s, 0);
      Copy(F, W - a, t, s, t, s, t);
      Copy(F, 0, H - b, s, t, 0, t);
      break;
    }
    default: break;
  }
}

// Styles 129 to 176: the old picture moves out while the new one moves in.
void SlideOverOld(int Style, const TEffectFrame& F) {
  const int W = F.W, H = F.H, X = F.X, Y = F.Y;
  switch (Style) {
    case 129:
      // In all these styles the old and the new part share the picture without overlap, so their
      // order does not matter. For W = 800 and X = 200, old columns 0..599 move to 200..799 and
      // new columns 600..799 fill 0..199.
      CopyOld(F, X, 0, W - X, H, 0, 0);
      Copy(F, 0, 0, X, H, W - X, 0);
      break;
    case 130:
      CopyOld(F, 0, 0, W - X, H, X, 0);
      Copy(F, W - X, 0, X, H, 0, 0);
      break;
    case 131:
      // Here the old picture is squeezed whole into the remaining space instead of being pushed
      // out.
      StretchOld(F, X, 0, W - X, H, 0, 0, W, H);
      Copy(F, 0, 0, X, H, W - X, 0);
      break;
    case 132:
      StretchOld(F, 0, 0, W - X, H, 0, 0, W, H);
      Copy(F, W - X, 0, X, H, 0, 0);
      break;
    case 133:
      CopyOld(F, 0, Y, W, H - Y, 0, 0);
      Copy(F, 0, 0, W, Y, 0, H - Y);
      break;
    case 134:
      CopyOld(F, 0, 0, W, H - Y, 0, Y);
      Copy(F, 0, H - Y, W, Y, 0, 0);
      break;
    case 135:
      StretchOld(F, 0, Y, W, H - Y, 0, 0, W, H);
      Copy(F, 0, 0, W, Y, 0, H - Y);
      break;
    case 136:
      StretchOld(F, 0, 0, W, H - Y, 0, 0, W, H);
      Copy(F, 0, H - Y, W, Y, 0, 0);
      break;
    case 173:
      CopyOld(F, X, 0, W - X, H, 0, 0);
      // In styles 173 to 176 the new picture stays in place and is uncovered while the old one
      // moves off.
      Copy(F, 0, 0, X, H, 0, 0);
      break;
    case 174:
      CopyOld(F, 0, 0, W - X, H, X, 0);
      Copy(F, W - X, 0, X, H, W - X, 0);
      break;
    case 175:
      CopyOld(F, 0, Y, W, H - Y, 0, 0);
      Copy(F, 0, 0, W, Y, 0, 0);
      break;
    case 176:
      CopyOld(F, 0, 0, W, H - Y, 0, Y);
      Copy(F, 0, H - Y, W, Y, 0, H - Y);
      break;
    default: break;
  }
}

}  // namespace

// The bounds are tested in rising order, so each branch relies on the ones before it. Numbers that
// no case handles reach a default and draw nothing.
void SlideEffect(int Style, const TEffectFrame& F) {
  if (Style <= 17) HorizontalSlide(Style, F);
  else if (Style <= 34) VerticalSlide(Style, F);
  else if (Style <= 53) DiagonalSlide(Style, F);
  else if (Style <= 57) CornerSlide(Style, F);
  else SlideOverOld(Style, F);
}
