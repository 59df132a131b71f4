// Colour arithmetic, banded gradients, cell backgrounds and the selection frame.
#include <algorithm>
#include <cmath>

#include "ui/style/paint_utils.h"

namespace {

// Rounded to the nearest integer, halves to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Callers clamp before narrowing to a byte, since a value such as 280 would wrap to 24.
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Outline and interior in one colour.
void SolidRect(TCanvas& canvas, TColor color, int left, int top, int right, int bottom) {
  // The pen width stays as found; a pen wider than 1 would spread beyond the given edges.
  canvas.Pen().SetColor(color);
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Brush().SetColor(color);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Rectangle(left, top, right, bottom);
}

void Line(TCanvas& canvas, TColor color, int x0, int y0, int x1, int y1) {
  canvas.Pen().SetColor(color);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

void Dot(TCanvas& canvas, TColor color, int x, int y) { canvas.SetPixel(x, y, color); }

}  // namespace

TColor DarkenColorHalf(TColor Color) {
  // System colours are resolved to real RGB first, as their own values hold no channels to split.
  // The halves are cut down, so 255 becomes 127.
  const std::uint32_t c = ColorToRGB(Color);
  return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

TColor ChangeColorBrightness(TColor Color, int Percent) {
  const std::uint32_t c = ColorToRGB(Color);
  // The change is proportional to the channel: at 50 percent, 100 becomes 150 and 200 stops at
  // 255. A channel of 0 stays 0, so black cannot be brightened this way.
  auto channel = [&](int v) { return static_cast<std::uint8_t>(Clamp255(RoundEven(v + Percent * v / 100.0))); };
  return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

TColor InterpolateColor(TColor Color1, TColor Color2, int Low, int Position, int High) {
  // Equal bounds must leave here, before the division by their difference.
  if (Color2 == clNone || High == Low) return Color1;
  const std::uint32_t a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  auto channel = [&](int c1, int c2) {
    // With Low 0, High 10 and Position 3, a channel going from 0 to 100 gives 30. A Position
    // outside the range is caught by the clamp.
    return static_cast<std::uint8_t>(Clamp255(c1 + RoundEven(static_cast<double>(c2 - c1) / (High - Low) * Position)));
  };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

void FillRectColor(TCanvas& Canvas, const TRect& R, TColor Color) {
  Canvas.Brush().SetColor(Color);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.FillRect(R);
}

// Paints overlapping bands one after another, each covering the spare pixel of the one before. R
// is taken by value because its edges may be swapped.
void DrawGradient(TCanvas& Canvas, TColor ColorFrom, TColor ColorTo, bool Horizontal, TRect R, int Steps) {
  if (R.Top == R.Bottom) return;
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  if (ColorFrom == clNone || ColorTo == clNone) {
    // The one real colour is used for the whole area, which lets callers pass clNone as the end
    // colour for a plain fill.
    SolidRect(Canvas, ColorTo != clNone ? ColorTo : ColorFrom, R.Left, R.Top, R.Right, R.Bottom);
    return;
  }
  const int extent = Horizontal ? R.Width() - 1 : R.Height() - 1;
  // The lower limit of 1 protects the divisions below when the extent is a single pixel or less.
  Steps = std::max(1, std::min(Steps, extent));
  const double stepSize = static_cast<double>(extent) / Steps;
  const std::uint32_t from = ColorToRGB(ColorFrom), to = ColorToRGB(ColorTo);
  const int fr = GetRValue(from), fg = GetGValue(from), fb = GetBValue(from);
  const int dr = GetRValue(to) - fr, dg = GetGValue(to) - fg, db = GetBValue(to) - fb;
  // One pixel more than the whole step closes the gaps that truncated starts would leave. For a
  // width of 101 and 4 steps, bands 26 wide start at 0, 25, 50, 75 and 100.
  const int band = static_cast<int>(stepSize + 1);
  // Runs to Steps inclusive, so the last band has exactly ColorTo and starts on the last pixel;
  // the limit on its far edge keeps it inside R.
  for (int i = 0; i <= Steps; ++i) {
    const TColor c = RGB(static_cast<std::uint8_t>(Clamp255(fr + RoundEven(static_cast<double>(i) * dr / Steps))),
                         static_cast<std::uint8_t>(Clamp255(fg + RoundEven(static_cast<double>(i) * dg / Steps))),
                         static_cast<std::uint8_t>(Clamp255(fb + RoundEven(static_cast<double>(i) * db / Steps))));
    const int start = static_cast<int>(i * stepSize);
    if (Horizontal) {
      const int l = R.Left + start;
      SolidRect(Canvas, c, l, R.Top, std::min(l + band, R.Right), R.Bottom);
    } else {
      const int t = R.Top + start;
      SolidRect(Canvas, c, R.Left, t, R.Right, std::min(t + band, R.Bottom));
    }
  }
}

// Fill and border are independent, so a border can be drawn without a fill. Mind the order of the
// colours: MirrorColorTo comes before MirrorColor, ColorTo is last, and swapped arguments still
// compile.
void DrawCellBackgroundGradient(TCanvas& Canvas, const TRect& R, TColor Color, bool Fill, bool LinesOnly,
                                TColor BorderColor, int Direction, TColor MirrorColorTo, TColor MirrorColor,
                                TColor ColorTo) {
  if (Fill && Color != clNone) {
    if (MirrorColor == clNone && ColorTo == clNone) {
      Canvas.Pen().SetWidth(1);
      // The plain fill reaches one row past R.Bottom, while the gradients end at it.
      SolidRect(Canvas, Color, R.Left, R.Top, R.Right, R.Bottom + 1);
    } else if (MirrorColor == clNone) {
      // Direction 0 runs left to right, any other value top to bottom.
      DrawGradient(Canvas, Color, ColorTo, Direction == 0, R, 128);
    } else if (Direction == 0) {
      // Both halves share this edge. An odd pixel goes to the second one: a width of 25 splits
      // into 12 and 13.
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
  // Draws just the left and right sides. The style is set first because Line changes only the
  // colour of the pen.
  if (LinesOnly) {
    Canvas.Pen().SetStyle(TPenStyle::psSolid);
    Line(Canvas, BorderColor, R.Left, R.Top, R.Left, R.Bottom);
    Line(Canvas, BorderColor, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
  } else {
    Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    Canvas.Brush().SetColor(BorderColor);
    Canvas.FrameRect(R);
  }
}

void DrawSelectionGradient(TCanvas& Canvas, TColor ColorFrom, TColor ColorTo, int Part, const TRect& Rc,
                           TColor OuterCornerColor, TColor InnerCornerColor, TColor BorderColor,
                           TColor InnerBottomColor, TColor InnerTopColor, TColor MirrorColorTo, TColor MirrorColor) {
  // A closed end gets side lines and rounded corners. At an open end the horizontal lines run on
  // to the edge, so that neighbouring pieces join into one frame.
  const bool closedLeft = Part == 0 || Part == 1;
  const bool closedRight = Part == 0 || Part == 2;
  // For Rc 0,0,50,20 this gives r = 49 and b = 18: the top and bottom lines are at rows 0 and 18,
  // the sides at columns 0 and 48, and the last row stays free.
  const int l = Rc.Left, t = Rc.Top, r = Rc.Right - 1, b = Rc.Bottom - 2;
  // A height of 4 or less has no room for the frame, so nothing is drawn.
  if (r <= l || b <= t + 2) return;
  const int mid = t + (b - t) / 2;
  Canvas.Pen().SetStyle(TPenStyle::psSolid);
  Canvas.Pen().SetWidth(1);

  // The fill first, inside the frame.
  const TRect fill = Rect(l + (closedLeft ? 2 : 0), t + 2, r - (closedRight ? 2 : 0), b - 1);
  // A narrow closed cell can have no interior left, yet its frame is still drawn.
  if (!fill.IsEmpty()) {
    // Without ColorTo the fill is plain and the mirror colours are ignored.
    if (ColorTo == clNone) {
      SolidRect(Canvas, ColorFrom, fill.Left, fill.Top, fill.Right, fill.Bottom);
    } else if (MirrorColor == clNone) {
      DrawGradient(Canvas, ColorFrom, ColorTo, false, fill, 16);
    } else {
      const int half = fill.Top + fill.Height() / 2;
      DrawGradient(Canvas, ColorFrom, ColorTo, false, Rect(fill.Left, fill.Top, fill.Right, half), 16);
      DrawGradient(Canvas, MirrorColor, MirrorColorTo, false, Rect(fill.Left, half, fill.Right, fill.Bottom), 16);
    }
  }
  // Inner lines.
  Line(Canvas, InnerTopColor, l, t + 1, r, t + 1);
  Line(Canvas, InnerBottomColor, l, b - 1, r, b - 1);
  if (closedLeft) {
    // The inner side line changes from the top colour to the bottom colour at half height.
    Line(Canvas, InnerTopColor, l + 1, t + 1, l + 1, mid);
    Line(Canvas, InnerBottomColor, l + 1, mid, l + 1, b - 1);
  }
  if (closedRight) {
    Line(Canvas, InnerTopColor, r - 2, t + 1, r - 2, mid);
    Line(Canvas, InnerBottomColor, r - 2, mid, r - 2, b - 1);
  }
  // Outer lines.
  const int ol = l + (closedLeft ? 2 : 0), or_ = r - (closedRight ? 2 : 0);
  // The outer lines stop 2 pixels short of a closed end, leaving room for the corner dots.
  Line(Canvas, BorderColor, ol, t, or_, t);
  Line(Canvas, BorderColor, ol, b, or_, b);
  if (closedLeft) Line(Canvas, BorderColor, l, t + 2, l, b - 1);
  if (closedRight) Line(Canvas, BorderColor, r - 1, t + 2, r - 1, b - 1);
  // Rounded corners.
  auto corners = [&](int x, int dx) {
    // dx points into the frame, so one set of dots serves both ends. The outermost corner pixel
    // (x, t) is left unpainted, which makes the corner look round.
    Dot(Canvas, InnerCornerColor, x + dx, t + 1);
    Dot(Canvas, InnerCornerColor, x + 2 * dx, t + 1);
    Dot(Canvas, InnerCornerColor, x + dx, t + 2);
    Dot(Canvas, InnerCornerColor, x + dx, b - 1);
    Dot(Canvas, InnerCornerColor, x + 2 * dx, b - 1);
    Dot(Canvas, InnerCornerColor, x + dx, b - 2);
    Dot(Canvas, OuterCornerColor, x + dx, t);
    Dot(Canvas, OuterCornerColor, x, t + 1);
    Dot(Canvas, OuterCornerColor, x + dx, b);
    Dot(Canvas, OuterCornerColor, x, b - 1);
  };
  // The corners must come last, since they replace pixels of the inner lines on rows t + 1 and b -
  // 1.
  if (closedLeft) corners(l, 1);
  if (closedRight) corners(r - 1, -1);
}
