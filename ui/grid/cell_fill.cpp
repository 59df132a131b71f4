/*
 * Paints cell backgrounds and selection frames straight onto a canvas, keeping no state between
 * calls. Solid and DrawGradient do the filling; the two larger routines split their rectangle,
 * hand the parts to them and then draw borders on top. The order of painting matters, since later
 * strokes cover the edges of earlier ones. A colour of clNone mostly means that a part is left out
 * or a simpler fill is used.
 */
#include "ui/grid/cell_fill.h"

#include <algorithm>
#include <cmath>

namespace grid_fill {

namespace {
int Channel(int From, int To, int I, int Steps) {
  return From + static_cast<int>(std::lround(static_cast<double>(I) * (To - From) / Steps));
}

void Solid(TCanvas& Canvas, TColor Color, const TRect& R) {
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.FillRect(R);
}
}  // namespace

void DrawGradient(TCanvas& Canvas, TColor From, TColor To, bool Horizontal, const TRect& Rin, int Steps) {
  TRect R = Rin;
  if (R.Top == R.Bottom) return;
  // Only top and bottom are put in order; left and right are taken as given.
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  if (From == clNone || To == clNone) {
    Solid(Canvas, To != clNone ? To : From, R);
    return;
  }
  // The offset of the last pixel along the gradient, so the last band starts on that pixel.
  const int extent = Horizontal ? R.Width() - 1 : R.Height() - 1;
  // No more steps than pixels, and at least one, which keeps the divisions here and in Channel
  // away from zero. A height of 33 with 16 steps gives an extent of 32 and bands starting 2 pixels
  // apart.
  Steps = std::max(1, std::min(Steps, extent));
  const double stepSize = static_cast<double>(std::max(extent, 1)) / Steps;
  const std::uint32_t a = ColorToRGB(From), b = ColorToRGB(To);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  // Runs to Steps inclusive, so the first band has exactly the From colour and the last exactly
  // To: 16 steps paint 17 bands.
  for (int i = 0; i <= Steps; ++i) {
    const TColor c = RGB(static_cast<std::uint8_t>(Channel(GetRValue(a), GetRValue(b), i, Steps)),
                         static_cast<std::uint8_t>(Channel(GetGValue(a), GetGValue(b), i, Steps)),
                         static_cast<std::uint8_t>(Channel(GetBValue(a), GetBValue(b), i, Steps)));
    const int start = static_cast<int>(i * stepSize);
    // Each band reaches past the start of the next where needed, so starts cut down to whole
    // pixels leave no gaps. The next band paints over any overlap, and the last is clipped to the
    // rectangle.
    const int width = static_cast<int>(stepSize + 1);
    Canvas.Brush().SetColor(c);
    if (Horizontal)
      Canvas.FillRect(Rect(R.Left + start, R.Top, std::min(R.Right, R.Left + start + width), R.Bottom));
    else
      Canvas.FillRect(Rect(R.Left, R.Top + start, R.Right, std::min(R.Bottom, R.Top + start + width)));
  }
}

// Fill and border are independent: without a fill the border is still drawn, and the reverse. The
// border comes last so that the fill cannot cover it.
void DrawCellBackgroundGradient(TCanvas& Canvas, const TRect& R, TColor Color, bool Fill,
                                bool LinesOnly, TColor BorderColor, int Direction,
                                TColor MirrorColorTo, TColor MirrorColor, TColor ColorTo) {
  if (Fill && Color != clNone) {
    if (MirrorColor == clNone && ColorTo == clNone) {
      // The solid fill reaches one row below R, while the gradients stop at R.Bottom.
      Solid(Canvas, Color, Rect(R.Left, R.Top, R.Right, R.Bottom + 1));
    } else if (MirrorColor == clNone) {
      DrawGradient(Canvas, Color, ColorTo, Direction == 0, R, 128);
    } else if (Direction == 0) {
      // Both halves meet at mid without overlapping; with an odd width the extra pixel goes to the
      // second half. A left edge of 10 and a width of 101 split at 60.
      const int mid = R.Left + R.Width() / 2;
      DrawGradient(Canvas, Color, ColorTo, true, Rect(R.Left, R.Top, mid, R.Bottom), 128);
      DrawGradient(Canvas, MirrorColor, MirrorColorTo, true, Rect(mid, R.Top, R.Right, R.Bottom), 128);
    } else {
      const int mid = R.Top + R.Height() / 2;
      DrawGradient(Canvas, Color, ColorTo, false, Rect(R.Left, R.Top, R.Right, mid), 128);
      DrawGradient(Canvas, MirrorColor, MirrorColorTo, false, Rect(R.Left, mid, R.Right, R.Bottom), 128);
    }
  }
  if (BorderColor == clNone) return;
  // Draws just the left and right edges; the right one lies at Right - 1 because the rectangle's
  // right side is exclusive.
  if (LinesOnly) {
    Canvas.Pen().SetColor(BorderColor);
    Canvas.MoveTo(R.Left, R.Top);
    Canvas.LineTo(R.Left, R.Bottom);
    Canvas.MoveTo(R.Right - 1, R.Top);
    Canvas.LineTo(R.Right - 1, R.Bottom);
  } else {
    Canvas.Brush().SetColor(BorderColor);
    Canvas.FrameRect(R);
  }
}

// Paints from the inside out: fill, inner lines, border, then corner pixels. Sides that Part
// leaves open get no vertical lines or corners, and their horizontal lines run to the edge of R.
void DrawSelectionGradient(TCanvas& Canvas, TColor From, TColor To, int Part, const TRect& Rin,
                           TColor OuterCorner, TColor InnerCorner, TColor Border,
                           TColor InnerBottom, TColor InnerTop, TColor MirrorTo, TColor Mirror) {
  // R.Right is exclusive, but R.Bottom is the row of the bottom border itself. For a 100 by 20
  // cell at the origin the right border is column 98 and the bottom border row 18.
  const TRect R = Rect(Rin.Left, Rin.Top, Rin.Right - 1, Rin.Bottom - 2);
  const bool leftClosed = Part == 0 || Part == 1;
  const bool rightClosed = Part == 0 || Part == 2;
  // Fill inside the frame.
  const TRect inner = Rect(R.Left + (leftClosed ? 2 : 0), R.Top + 2, R.Right - (rightClosed ? 2 : 0), R.Bottom - 1);
  if (!inner.IsEmpty()) {
    if (To == clNone) {
      Solid(Canvas, From, inner);
    } else if (Mirror == clNone) {
      DrawGradient(Canvas, From, To, false, inner, 16);
    } else {
      const int mid = inner.Top + inner.Height() / 2;
      DrawGradient(Canvas, From, To, false, Rect(inner.Left, inner.Top, inner.Right, mid), 16);
      DrawGradient(Canvas, Mirror, MirrorTo, false, Rect(inner.Left, mid, inner.Right, inner.Bottom), 16);
    }
  }
  auto hline = [&](int y, int x0, int x1, TColor c) {
    if (c == clNone || x1 <= x0) return;
    Solid(Canvas, c, Rect(x0, y, x1, y + 1));
  };
  auto vline = [&](int x, int y0, int y1, TColor c) {
    if (c == clNone || y1 <= y0) return;
    Solid(Canvas, c, Rect(x, y0, x + 1, y1));
  };
  // The inner side lines change from InnerTop to InnerBottom at this height.
  const int mid = R.Top + (R.Bottom - R.Top) / 2;
  hline(R.Top + 1, R.Left, R.Right, InnerTop);
  hline(R.Bottom - 1, R.Left, R.Right, InnerBottom);
  for (int side = 0; side < 2; ++side) {
    if (side == 0 ? !leftClosed : !rightClosed) continue;
    const int x = side == 0 ? R.Left + 1 : R.Right - 2;
    vline(x, R.Top + 1, mid, InnerTop);
    vline(x, mid, R.Bottom - 1, InnerBottom);
  }
  hline(R.Top, R.Left + (leftClosed ? 2 : 0), R.Right - (rightClosed ? 2 : 0), Border);
  hline(R.Bottom, R.Left + (leftClosed ? 2 : 0), R.Right - (rightClosed ? 2 : 0), Border);
  if (leftClosed) vline(R.Left, R.Top + 2, R.Bottom - 1, Border);
  if (rightClosed) vline(R.Right - 1, R.Top + 2, R.Bottom - 1, Border);
  auto pixel = [&](int x, int y, TColor c) {
    if (c != clNone) Canvas.SetPixel(x, y, c);
  };
  // Corners must come last: the inner horizontal lines run the full width of R and have already
  // painted over some of these pixels.
  for (int side = 0; side < 2; ++side) {
    if (side == 0 ? !leftClosed : !rightClosed) continue;
    const int x0 = side == 0 ? R.Left : R.Right - 1;
    const int dx = side == 0 ? 1 : -1;
    // Inner corner pixels (three per corner) and outer corner pixels (two per side).
    for (int y : {R.Top, R.Bottom}) {
      const int dy = y == R.Top ? 1 : -1;
      pixel(x0 + dx, y, InnerCorner);
      pixel(x0, y + dy, InnerCorner);
      pixel(x0 + dx, y + dy, InnerCorner);
      pixel(x0, y, OuterCorner);
    }
  }
}

}  // namespace grid_fill
