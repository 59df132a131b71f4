/*
 * Computes rectangles, converts and mixes colours, and draws on canvases with free functions that
 * keep no state of their own. RGBToHLS splits a packed colour into whole numbers, HLSToRGB
 * rebuilds it through HueToRGB and ClampToByte, and ScaleLightness chains the two. IntersectRects
 * and RectUnion take Right and Bottom as lying just outside the rectangle, while ClampRect turns
 * them into the last pixel inside. Several canvas functions change the pen, brush or font they are
 * given, and those settings stay in force for later drawing.
 */
#include "media/core/vs_graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

TRect MakeRect(int Left, int Top, int Right, int Bottom) { return TRect{Left, Top, Right, Bottom}; }
TRect MakeBounds(int Left, int Top, int Width, int Height) { return TRect{Left, Top, Left + Width, Top + Height}; }
TPoint MakePoint(int X, int Y) { return TPoint{X, Y}; }
void AssignRect(const TRect& Source, TRect& Dest) { Dest = Source; }

// The overlap is built in a local first, so Dest may be the same object as A or B. Rectangles that
// merely share an edge give zero width or height and count as empty here.
bool IntersectRects(TRect& Dest, const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  if (r.Right <= r.Left || r.Bottom <= r.Top) r = TRect{};
  Dest = r;
  return !(r.Right <= r.Left || r.Bottom <= r.Top);
}

// An empty operand is ignored rather than merged, since its (0, 0, 0, 0) would pull the union to
// the origin: empty with (10, 10, 20, 20) gives (10, 10, 20, 20), not (0, 0, 20, 20).
bool RectUnion(TRect& Dest, const TRect& A, const TRect& B) {
  const bool aEmpty = A.Right <= A.Left || A.Bottom <= A.Top;
  const bool bEmpty = B.Right <= B.Left || B.Bottom <= B.Top;
  if (aEmpty && bEmpty) Dest = TRect{};
  else if (aEmpty) Dest = B;
  else if (bEmpty) Dest = A;
  else Dest = TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
  return !(Dest.Right <= Dest.Left || Dest.Bottom <= Dest.Top);
}

bool RectIsEmpty(const TRect& R) {
  return R.Right < R.Left || R.Bottom < R.Top || (R.Right == R.Left && R.Bottom == R.Top);
}

// Emptiness is judged by RectIsEmpty, which is looser than the test in IntersectRects: columns
// 0..10 and 10..20 over the same rows count as overlapping here, though IntersectRects returns
// false for them.
bool RectsOverlap(const TRect& A, const TRect& B) {
  return !RectIsEmpty(TRect{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                            std::min(A.Bottom, B.Bottom)});
}

// Dest receives the overlap of the grown rectangles, not of A and B. Columns 0..10 and 11..21 grow
// to -1..11 and 10..22 and still touch across the one-pixel gap; a gap of two pixels does not.
bool RectsTouch(TRect& Dest, const TRect& A, const TRect& B) {
  const TRect a{A.Left - 1, A.Top - 1, A.Right + 1, A.Bottom + 1};
  const TRect b{B.Left - 1, B.Top - 1, B.Right + 1, B.Bottom + 1};
  return IntersectRects(Dest, a, b);
}

void ClampRect(TRect& R, int Width, int Height) {
  // The lower bound is applied last, so a Width or Height of 0, whose upper limit is -1, still
  // yields 0. With Width 640, a Right of 640 becomes 639.
  auto clamp = [](int v, int hi) { return std::max(0, std::min(v, hi)); };
  R.Left = clamp(R.Left, Width - 1);
  R.Right = clamp(R.Right, Width - 1);
  R.Top = clamp(R.Top, Height - 1);
  R.Bottom = clamp(R.Bottom, Height - 1);
}

int ScreenDPI() { return ScreenPixelsPerInch; }
// 96 DPI is the unscaled size, and MulDiv rounds to the nearest integer: 10 at 144 DPI gives 15,
// and 7 at 120 DPI gives 9.
int ScaleByDPIAt(int N, int Dpi) { return MulDiv(N, Dpi, 96); }
int ScaleByDPI(int N) { return ScaleByDPIAt(N, ScreenDPI()); }

std::uint32_t ColorToRGBValue(TColor Color) { return static_cast<std::uint32_t>(ColorToRGB(Color)); }

std::uint32_t BlendColors(std::uint32_t A, std::uint32_t B, float Weight) {
  // Weight must lie within 0..1, because the narrowing to a byte wraps anything larger. A weight
  // of 0.5 becomes 128, so mixing 200 with 100 gives (200 * 128 + 100 * 127) >> 8 = 149.
  const std::uint32_t w = static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(Weight * 255.0f)));
  std::uint32_t out = 0;
  // The loop covers the three colour bytes only, so the top byte of the result is 0 whatever A and
  // B held there.
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    out |= (((a * w + b * (255 - w)) >> 8) & 0xFF) << shift;
  }
  return out;
}

// Integer arithmetic, with half the divisor added for rounding. Pure red (255, 0, 0) gives L =
// 61455 / 510 = 120, S = 240 and H = 0.
void RGBToHLS(std::uint32_t Color, int& H, int& L, int& S) {
  const int r = RedOf(Color), g = GreenOf(Color), b = BlueOf(Color);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  L = ((mx + mn) * 240 + 255) / 510;
  // Greys must leave here: d would be 0 and the hue divisions below would divide by it. It also
  // keeps the saturation divisors above zero, as black and white never get that far.
  if (mx == mn) {
    H = 160;
    S = 0;
    return;
  }
  const int d = mx - mn;
  if (L <= 120)
    S = (d * 240 + (mx + mn) / 2) / (mx + mn);
  else
    S = (d * 240 + (510 - mx - mn) / 2) / (510 - mx - mn);
  // These are the distances of the channels from the largest one, 0..40 each. The largest channel
  // picks the base hue, 0 for red, 80 for green and 160 for blue, and the other two shift it by up
  // to 40 either way.
  const int rd = ((mx - r) * 40 + d / 2) / d;
  const int gd = ((mx - g) * 40 + d / 2) / d;
  const int bd = ((mx - b) * 40 + d / 2) / d;
  if (r == mx) H = bd - gd;
  else if (g == mx) H = 80 + rd - bd;
  else H = 160 + gd - rd;
  // Reds leaning to blue come out negative: (255, 0, 128) gives 20 - 40 = -20, which wraps to 220.
  if (H < 0) H += 240;
  if (H > 240) H -= 240;
}

// One colour channel as a function of hue: it climbs from M1 to M2 over 0..40, holds M2 up to 120,
// falls back by 160 and then stays at M1. Only one turn is corrected, which is enough for a hue of
// 0..240 shifted by 80.
double HueToRGB(double Hue, double M2, double M1) {
  if (Hue < 0) Hue += 240;
  if (Hue > 240) Hue -= 240;
  double v;
  if (Hue < 40) v = M1 + ((M2 - M1) * Hue + 20) / 40;
  else if (Hue < 120) v = M2;
  else if (Hue < 160) v = M1 + ((M2 - M1) * (160 - Hue) + 20) / 40;
  else v = M1;
  return std::nearbyint(v);
}

// The range is tested before the cast, since converting an out-of-range double to a byte is
// undefined.
std::uint8_t ClampToByte(double Value) {
  if (Value > 255) return 255;
  if (Value < 0) return 0;
  return static_cast<std::uint8_t>(std::nearbyint(Value));
}

std::uint32_t HLSToRGB(double H, double L, double S) {
  double r, g, b;
  if (S == 0) {
    r = g = b = L * 255 / 240;
  } else {
    // m2 and m1 are the highest and lowest channel levels on the 240 scale. Red and blue read the
    // same curve as green, shifted by 80 either way. H = 0, L = 120, S = 240 gives m2 = 240.5 and
    // m1 = -0.5, and ends as (255, 0, 0).
    const double m2 = L <= 120 ? (L * (S + 240) + 120) / 240 : L + S - (L * S + 120) / 240;
    const double m1 = 2 * L - m2;
    r = (HueToRGB(H + 80, m2, m1) * 255 + 120) / 240;
    g = (HueToRGB(H, m2, m1) * 255 + 120) / 240;
    b = (HueToRGB(H - 80, m2, m1) * 255 + 120) / 240;
  }
  return PackRGB(ClampToByte(r), ClampToByte(g), ClampToByte(b), false);
}

// Hue and saturation are kept. A Factor above 1 can push the lightness past 240; ClampToByte then
// caps the channels.
std::uint32_t ScaleLightness(std::uint32_t Color, float Factor) {
  int h, l, s;
  RGBToHLS(Color, h, l, s);
  const double l2 = std::nearbyint(static_cast<double>(l) * Factor);
  return HLSToRGB(h, l2, s);
}

void SetBrushColor(TCanvas& Canvas, TColor Color) { Canvas.Brush().SetColor(Color); }
void SetPenColor(TCanvas& Canvas, TColor Color) { Canvas.Pen().SetColor(Color); }
void SetPenWidth(TCanvas& Canvas, int Width) { Canvas.Pen().SetWidth(Width); }

void SetPenStyleCode(TCanvas& Canvas, int Code) {
  switch (Code & 0x7F) {
    case 0: Canvas.Pen().SetStyle(TPenStyle::psClear); break;
    case 1: Canvas.Pen().SetStyle(TPenStyle::psSolid); break;
    case 2: Canvas.Pen().SetStyle(TPenStyle::psDot); break;
    case 3: Canvas.Pen().SetStyle(TPenStyle::psDashDot); break;
    case 4: Canvas.Pen().SetStyle(TPenStyle::psDashDotDot); break;
    default: break;
  }
}

void SetBrushFill(TCanvas& Canvas, int Code) {
  if (Code == 0) Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  else if (Code == 1) Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void SetCanvasFont(TCanvas& Canvas, const TFont& Font, TColor Color) {
  // The font goes first, because assigning it afterwards would bring back its own colour over
  // Color.
  Canvas.Font() = Font;
  Canvas.Font().SetColor(Color);
}

void DrawRectangle(TCanvas& Canvas, const TRect& R) { Canvas.Rectangle(R); }
void FillRectangle(TCanvas& Canvas, const TRect& R) { Canvas.FillRect(R); }

// Right and Bottom lie outside the frame, hence the - 1: for (0, 0, 10, 5) the far corner is (9,
// 4). The last line returns to the start to close the outline.
void DrawFrameLines(TCanvas& Canvas, const TRect& R) {
  Canvas.MoveTo(R.Left, R.Top);
  Canvas.LineTo(R.Right - 1, R.Top);
  Canvas.LineTo(R.Right - 1, R.Bottom - 1);
  Canvas.LineTo(R.Left, R.Bottom - 1);
  Canvas.LineTo(R.Left, R.Top);
}

void DrawLine(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X2, Y2);
}

void DrawEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) { Canvas.Ellipse(X1, Y1, X2, Y2); }
void DrawPolygon(TCanvas& Canvas, const std::vector<TPoint>& Points) { Canvas.Polygon(Points); }

// The brush is left solid whatever its style was before, so a caller that needs a clear brush must
// set it again. Text taller than R gets a y above R.Top when centred.
void DrawTextInRect(TCanvas& Canvas, const TRect& R, const std::string& Text, bool CentreVertically) {
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  int y = R.Top;
  if (CentreVertically) y = R.Top + (R.Height() - Canvas.TextHeight(Text)) / 2;
  std::string shown = Text;
  // End ellipsis: drop characters until the text with "..." fits.
  if (Canvas.TextWidth(shown) > R.Width()) {
    while (!shown.empty() && Canvas.TextWidth(shown + "...") > R.Width()) shown.pop_back();
    // If not even the dots fit, all the text has been dropped and the dots alone are drawn, cut
    // off by R.
    shown += "...";
  }
  Canvas.TextRect(R, R.Left, y, shown);
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void StretchBitmapTo(TCanvas& Canvas, const TRect& R, TBitmap& Bitmap) { Canvas.StretchDraw(R, Bitmap); }
void BlitBitmapAt(TCanvas& Canvas, int X, int Y, TBitmap& Bitmap) { Canvas.Draw(X, Y, Bitmap); }
void SetCanvasPixel(int X, int Y, TColor Color, TCanvas& Canvas) { Canvas.SetPixel(X, Y, Color); }

// Weight is the share of the pen colour. The pixel is read back from the canvas, so repeated calls
// at one point move it further towards the pen.
void BlendPixel(int X, int Y, TCanvas& Canvas, float Weight) {
  const std::uint32_t pen = ColorToRGBValue(Canvas.Pen().Color());
  const std::uint32_t here = ColorToRGBValue(Canvas.Pixel(X, Y));
  Canvas.SetPixel(X, Y, static_cast<TColor>(BlendColors(pen, here, Weight)));
}
