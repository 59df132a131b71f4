// Painters of the graphic cell kinds: range indicator, progress bar, progress pie, XP-style
// progress bar and shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/draw_text.h"
#include "ui/style/paint_utils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// clNone stands for no outline or no interior: the style becomes clear and the old colour stays in
// place unused.
void PenBrush(TCanvas& canvas, TColor pen, TColor brush) {
  canvas.Pen().SetStyle(pen == clNone ? TPenStyle::psClear : TPenStyle::psSolid);
  if (pen != clNone) canvas.Pen().SetColor(pen);
  canvas.Pen().SetWidth(1);
  canvas.Brush().SetStyle(brush == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
  if (brush != clNone) canvas.Brush().SetColor(brush);
}

// Negative amounts shrink the rectangle, and the result may be empty or inverted for a small one.
TRect Inflate(TRect r, int dx, int dy) { return Rect(r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy); }

}  // namespace

// Draws a bar that grows left or right from the centre, which stands for 0. With Rc 104 wide from
// 0, the centre is 52 and each half 50; a Value of -30 in a Range of 100 fills 37 to 52.
void DrawRangeIndicator(TCanvas& Canvas, const TRect& Rc, int Value, TColor PositiveColor, TColor NegativeColor,
                        bool ShowValue, int Range) {
  const TRect r = Inflate(Rc, -2, -2);
  const int half = r.Width() / 2;
  const int centre = r.Left + half;
  // Must come before the clamp, which requires its lower bound not to exceed the upper one.
  Range = std::abs(Range);
  const int value = std::clamp(Value, -Range, Range);
  // A range of 0 leaves the bar at the centre.
  const int length = Range == 0 ? 0 : RoundEven(static_cast<double>(half) * value / Range);
  if (length < 0) {
    PenBrush(Canvas, NegativeColor, NegativeColor);
    Canvas.Rectangle(centre + length, r.Top, centre, r.Bottom);
  } else if (length > 0) {
    PenBrush(Canvas, PositiveColor, PositiveColor);
    Canvas.Rectangle(centre, r.Top, centre + length, r.Bottom);
  }
  if (ShowValue) {
    const int saved = Canvas.BkMode();
    Canvas.SetBkMode(TRANSPARENT);
    TRect tr = r;
    // Shows the clamped number: 150 in a Range of 100 reads 100.
    DrawTextEx(Canvas, IntToStr(value), tr, DT_CENTER);
    Canvas.SetBkMode(saved);
  }
}

// Works in two modes. With an empty Fmt, Value is itself the percentage. Otherwise Value is placed
// between Minimum and Maximum for the bar, while the text shows it divided by Divisor.
void DrawProgressBar(TCanvas& Canvas, const TRect& Rc, TColor CompleteColor, bool TextBelow, TColor BorderColor,
                     const std::string& Fmt, double Divisor, int Maximum, int Minimum, int MarginY, int MarginX,
                     double Value, TColor IncompleteFontColor, TColor IncompleteColor, TColor CompleteFontColor) {
  // The caller's brush colour is an input: it becomes the outermost frame, so it has to be read
  // before the fills replace it.
  const TColor frameColor = Canvas.Brush().Color();
  std::string text;
  int percent = 0;
  if (!Fmt.empty()) {
    const double divisor = Divisor == 0 ? 1.0 : Divisor;
    try {
      // Integer conversions need an integer argument, so the value is rounded for them; other
      // formats receive the double.
      if (Fmt.find_first_of("du") != std::string::npos)
        text = Format(Fmt, {static_cast<long long>(std::nearbyint(Value / divisor))});
      else
        text = Format(Fmt, {Value / divisor});
    } catch (const EConvertError&) {
      text = Fmt;  // a format the number does not fit is shown as written
    }
    // Maximum equal to minimum: an empty bar.
    percent = Maximum == Minimum ? 0 : RoundEven((Value - Minimum) * 100.0 / (Maximum - Minimum));
  } else {
    percent = RoundEven(Value);
    text = IntToStr(percent) + "%";
  }
  // The text is already made, so in the plain mode a Value of 120 reads 120% beside a full bar.
  percent = std::clamp(percent, 0, 100);
  const TRect r = Inflate(Rc, -MarginX, -MarginY);
  const int filled = r.Left + RoundEven(static_cast<double>(percent) * r.Width() / 100.0);
  const TSize ts = Canvas.TextExtent(text);
  // The position is taken from the whole bar and shared by both parts, so a letter cut by the
  // boundary continues in the other colour.
  const int x = r.Left + (r.Width() - ts.cx) / 2;
  // TextBelow lowers the text by its own height: in a bar 20 high, text 12 high starts at 16
  // instead of 4.
  const int y = r.Top + (TextBelow ? (r.Height() + ts.cy) / 2 : (r.Height() - ts.cy) / 2);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  // Each part filled, then the text clipped to it in that part's colour.
  auto part = [&](const TRect& pr, TColor back, TColor fore) {
    // At 0 or 100 percent one of the two parts is empty.
    if (pr.IsEmpty()) return;
    Canvas.Brush().SetColor(back);
    Canvas.FillRect(pr);
    Canvas.Font().SetColor(fore);
    Canvas.SetBkMode(TRANSPARENT);
    Canvas.TextRect(pr, x, y, text);
    Canvas.SetBkMode(OPAQUE);
  };
  part(Rect(r.Left, r.Top, filled, r.Bottom), CompleteColor, CompleteFontColor);
  part(Rect(filled, r.Top, r.Right, r.Bottom), IncompleteColor, IncompleteFontColor);
  if (BorderColor != clNone) {
    Canvas.Brush().SetColor(BorderColor);
    Canvas.FrameRect(Inflate(r, 1, 1));
  }
  Canvas.Brush().SetColor(frameColor);
  // This frame lies 2 pixels outside the bar, so with margins of 2 it falls on the edge of Rc. The
  // optional border fits between it and the bar.
  Canvas.FrameRect(Inflate(r, 2, 2));
}

// Draws the circle and two radii in grey, then floods the sector between them. The angle runs
// clockwise from the top, so 25 percent ends pointing right.
void DrawProgressPie(TCanvas& Canvas, const TRect& R, TColor FillColor, bool SeedAbove, int Percent) {
  constexpr TColor grey = 0x808080;
  const int w = R.Width(), h = R.Height();
  const int cx = R.Left + w / 2, cy = R.Top + h / 2;
  const double a = Percent / 100.0 * 2 * kPi;
  // The radius is half a pixel longer than the circle's, to meet the outline. A gap there would
  // let the flood escape from the sector.
  const int x = cx + RoundEven((w + 1) / 2.0 * std::sin(a));
  const int y = cy - RoundEven((h + 1) / 2.0 * std::cos(a));
  Canvas.Pen().SetStyle(TPenStyle::psSolid);
  Canvas.Pen().SetColor(grey);
  Canvas.Pen().SetWidth(1);
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  Canvas.Ellipse(R);
  Canvas.MoveTo(cx, R.Top);
  Canvas.LineTo(cx, cy);
  Canvas.MoveTo(cx, cy);
  Canvas.LineTo(x, y);
  // At 0 the two radii coincide and nothing separates a sector from the rest, so a flood would
  // cover the whole disc. That same effect fills the disc at 100.
  if (Percent == 0) return;
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(FillColor);
  // The fill spreads over any colour until it meets grey. It normally starts one pixel right of
  // the upright radius, just inside the sector; SeedAbove starts it 2 pixels above R.
  if (Canvas.FloodFill(cx + 1, SeedAbove ? R.Top - 2 : R.Top + 2, grey, TFillStyle::fsBorder)) return;
  // A surface that cannot be read (a window being painted): the sector as a polygon.
  std::vector<TPoint> sector{{cx, cy}};
  // One step for about 2 percent, so 50 percent has 25 steps along the arc. At least 2 keep a thin
  // sector a real polygon.
  const int n = std::max(2, std::abs(Percent) / 2);
  for (int i = 0; i <= n; ++i) {
    const double t = a * i / n;
    sector.push_back({cx + RoundEven(w / 2.0 * std::sin(t)), cy - RoundEven(h / 2.0 * std::cos(t))});
  }
  Canvas.Pen().SetColor(grey);
  Canvas.Polygon(sector);
}

namespace {

// Shades the segment as two mirrored halves, with colorTo at both long edges and color along the
// middle. The shading runs across the bar, hence down for a horizontal bar and sideways for a
// vertical one.
void PaintSegment(TCanvas& canvas, const TRect& r, TColor color, TColor colorTo, const TXPProgressStyle& s) {
  // Zero lengths do arrive from DrawXPProgress, and DrawGradient does not reject all empty
  // rectangles itself.
  if (r.IsEmpty()) return;
  if (!s.ShowGradient) {
    FillRectColor(canvas, r, color);
    return;
  }
  if (!s.Vertical) {
    const int mid = r.Top + r.Height() / 2;
    DrawGradient(canvas, colorTo, color, false, Rect(r.Left, r.Top, r.Right, mid), s.Steps);
    DrawGradient(canvas, color, colorTo, false, Rect(r.Left, mid, r.Right, r.Bottom), s.Steps);
  } else {
    const int mid = r.Left + r.Width() / 2;
    DrawGradient(canvas, colorTo, color, true, Rect(r.Left, r.Top, mid, r.Bottom), s.Steps);
    DrawGradient(canvas, color, colorTo, true, Rect(mid, r.Top, r.Right, r.Bottom), s.Steps);
  }
}

}  // namespace

// Paints the background, then the segments, the percentage and last the frame. Without a border
// the frame takes the background colour, so clNone there leaves what was on the canvas visible.
void DrawXPProgress(TCanvas& Canvas, const TRect& R, int Percent, const TXPProgressStyle& S) {
  const TColor framePen = S.ShowBorder ? S.BorderColor : S.UnCompleteColor;
  PenBrush(Canvas, framePen, S.UnCompleteColor);
  Canvas.Rectangle(R);
  // The frame takes one pixel at each end, so a bar 102 long has 100 to fill.
  const int extent = S.Vertical ? R.Height() - 2 : R.Width() - 2;
  // The inner maximum keeps the clamp's bounds in order for a bar shorter than its frame.
  auto len = [&](double p) { return std::clamp(RoundEven(p / 100.0 * extent), 0, std::max(0, extent)); };
  // A segment of length n starting at offset `at` along the bar.
  auto segment = [&](int at, int n, int inset) {
    if (!S.Vertical) return Rect(R.Left + 1 + at, R.Top + inset, R.Left + 1 + at + n, R.Bottom - inset);
    // A vertical bar fills from the bottom up, so offsets are subtracted from the lower edge.
    return Rect(R.Left + inset, R.Bottom - 1 - at - n, R.Right - inset, R.Bottom - 1 - at);
  };
  if (Percent > 0) {
    if (S.Stacked) {
      // Each level reached adds its own piece. With levels 70 and 90, an extent of 100 and Percent
      // 95, the pieces are 70, 20 and 5 long.
      const int l0 = len(std::min(Percent, S.Level1Perc));
      PaintSegment(Canvas, segment(0, l0, 1), S.Level0Color, S.Level0ColorTo, S);
      if (Percent >= S.Level1Perc) {
        const int l1 = std::min(len(std::min(Percent, S.Level2Perc) - S.Level1Perc), extent - l0);
        PaintSegment(Canvas, segment(l0, l1, 1), S.Level1Color, S.Level1ColorTo, S);
        if (Percent >= S.Level2Perc) {
          // At 100 the last piece takes all that remains, because separate rounding can fall
          // short: an extent of 42 gives 29, 8 and 4, just 41 in total. Below 100 the cap stops
          // rounding from running past the bar.
          int l2 = Percent >= 100 ? extent - l0 - l1 : std::min(len(Percent - S.Level2Perc), extent - l0 - l1);
          int at = l0 + l1;
          if (S.Vertical) {
            ++at;  // vertical third segments stop 1 pixel short of the second
            l2 = std::max(0, l2 - 1);
          }
          PaintSegment(Canvas, segment(at, l2, 1), S.Level3Color, S.Level3ColorTo, S);
        }
      }
    } else {
      // Unstacked, one colour pair covers the whole bar. With levels 70 and 90, 69 takes Level0,
      // 70 Level1, 90 Level2 and 100 Level3.
      TColor c = S.Level2Color, ct = S.Level2ColorTo;
      if (Percent < S.Level1Perc) c = S.Level0Color, ct = S.Level0ColorTo;
      else if (Percent < S.Level2Perc) c = S.Level1Color, ct = S.Level1ColorTo;
      else if (Percent >= 100) c = S.Level3Color, ct = S.Level3ColorTo;
      if (S.CompletionSmooth) {
        PaintSegment(Canvas, segment(0, len(Percent), 1), c, ct, S);
      } else {
        const int d = std::min(RoundEven(static_cast<double>(Percent) * extent / 100.0), std::max(0, extent));
        // Blocks 2 pixels inside the frame, 7 long with 2-pixel gaps.
        auto block = [&](int at, int n) { PaintSegment(Canvas, segment(1 + at, n, 2), c, ct, S); };
        // Too short for the block pattern, so one block of d - 1 is drawn; a length of 1 draws
        // none.
        if (d < 10) {
          if (d > 1) block(0, d - 1);
        } else {
          int at = 0;
          block(at, 7);
          // Blocks repeat every 9 pixels. For d = 50 the first is at 0 and four more follow at 9
          // to 36.
          for (int i = 0; i < d / 9 - 1; ++i) {
            at += 9;
            block(at, 7);
          }
          // The rest becomes a shortened block that ends exactly at offset d: for 50 it starts at
          // 45 and is 4 long. A rest of 1 or 2 falls into the gap.
          if (d % 9 > 2) block(at + 9, d % 9 - 1);
        }
      }
    }
  }
  if (S.ShowPercentage) {
    Canvas.Font().Assign(S.Font);
    Canvas.Font().SetColor(S.CompleteFontColor);
    Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    const std::string text = IntToStr(Percent) + "%";
    const TSize ts = Canvas.TextExtent(text);
    const int cx = R.Left + R.Width() / 2, cy = R.Top + R.Height() / 2;
    if (S.Vertical) {
      // The orientation is in tenths of a degree, so the text reads upward and starts at the lower
      // end. It must return to 0, as the font stays on the canvas and later text would be turned
      // too.
      Canvas.Font().SetOrientation(900);
      Canvas.TextOut(cx - ts.cy / 2, cy + ts.cx / 2, text);
      Canvas.Font().SetOrientation(0);
    } else {
      Canvas.TextOut(R.Left + (R.Width() - ts.cx) / 2, R.Top + (R.Height() - ts.cy) / 2, text);
    }
  }
  // The hollow brush redraws the outline alone, over anything the text put on it.
  PenBrush(Canvas, framePen, clNone);
  Canvas.Rectangle(R);
}

// Height comes before Width here, and since both are int a swapped call still compiles.
void DrawShape(TCanvas& Canvas, int Left, int Top, TColor PenColor, TColor BrushColor, int Kind, int Height,
               int Width) {
  // These kinds need equal sides. The shape takes the smaller one and stays at the top left
  // instead of being centred.
  if (Kind == 1 || Kind == 11 || Kind == 12) Width = Height = std::min(Width, Height);
  const int l = Left, t = Top, w = Width, h = Height, r = l + w, b = t + h;
  const int cx = l + w / 2, cy = t + h / 2;
  PenBrush(Canvas, PenColor, BrushColor);
  auto star = [&](const std::vector<int>& angles) {
    std::vector<TPoint> pts;
    for (int deg : angles) {
      // Angles run clockwise from the top. Even multiples of 36 are points at the full radius, odd
      // ones are notches at a third of it: 72 is a point, 36 a notch.
      const bool outer = (deg / 36) % 2 == 0;
      const double rx = outer ? w / 2.0 : w / 6.0, ry = outer ? h / 2.0 : h / 6.0;
      const double a = deg * kPi / 180.0;
      pts.push_back({cx + RoundEven(std::sin(a) * rx), cy - RoundEven(std::cos(a) * ry)});
    }
    Canvas.Polygon(pts);
  };
  // Clearing the lowest bit makes both halves equal: 13 becomes 12, with 6 on each side.
  const int ew = w & ~1, eh = h & ~1;
  switch (Kind) {
    case 0:
    case 11: Canvas.Rectangle(l + 1, t + 1, r - 1, b - 1); break;
    case 1:
    case 10: Canvas.Ellipse(l, t, r, b); break;
    case 2: Canvas.Polygon({{r, t}, {r, b}, {l, cy}}); break;
    case 3: Canvas.Polygon({{l, t}, {l, b}, {r, cy}}); break;
    case 4: Canvas.Polygon({{l, b}, {r, b}, {cx, t}}); break;
    case 5: Canvas.Polygon({{l, t}, {r, t}, {cx, b}}); break;
    // The right and bottom corners are rounded to even distances to stay symmetric about the
    // centre: at width 13 they lie 6 pixels either side.
    case 6: Canvas.Polygon({{l, cy}, {cx, t}, {l + 2 * (w / 2), cy}, {cx, t + 2 * (h / 2)}}); break;
    case 7:
      Canvas.MoveTo(cx, t);
      Canvas.LineTo(cx, b);
      break;
    case 8:
      Canvas.MoveTo(l, cy);
      Canvas.LineTo(r, cy);
      break;
    case 9:
    case 12: Canvas.RoundRect(l, t, r, b, 10, 10); break;
    case 13: star({0, 36, 72, 108, 144, 180, 216, 252, 288, 324}); break;
    case 14:
      // In a 16 by 16 box the head runs from (0,8) over the tip (8,0) to (16,8), and the shaft
      // fills columns 4 to 12 below it. The next kind is the same arrow upside down.
      Canvas.Polygon({{l, cy}, {l + ew / 2, t}, {l + ew, cy}, {l + 3 * ew / 4, cy}, {l + 3 * ew / 4, b},
                      {l + ew / 4, b}, {l + ew / 4, cy}});
      break;
    case 15:
      Canvas.Polygon({{l, cy}, {l + ew / 2, b}, {l + ew, cy}, {l + 3 * ew / 4, cy}, {l + 3 * ew / 4, t},
                      {l + ew / 4, t}, {l + ew / 4, cy}});
      break;
    case 16:
      Canvas.Polygon({{l, t + eh / 2}, {cx, t}, {cx, t + eh / 4}, {r, t + eh / 4}, {r, t + 3 * eh / 4},
                      {cx, t + 3 * eh / 4}, {cx, t + eh}});
      break;
    case 17:
      Canvas.Polygon({{r, t + eh / 2}, {cx, t}, {cx, t + eh / 4}, {l, t + eh / 4}, {l, t + 3 * eh / 4},
                      {cx, t + 3 * eh / 4}, {cx, t + eh}});
      break;
    // The left half of the star: from the top straight down to the lower notch, then back up
    // through the left points.
    case 18: star({0, 180, 216, 252, 288, 324}); break;
    default: break;
  }
}
