/*
 * Draws each button picture from rectangles, ellipses, polygons and lines placed on a 16-unit
 * design grid. PaintButtonGlyph wraps the canvas and the area in a Grid and picks a drawing
 * function by the glyph value. The functions paint back to front, so the order of their calls
 * decides what covers what. Those that take l, t, r and b fit themselves into that rectangle,
 * which lets Background reuse them as small signs over a landscape. SetButtonGlyph draws nothing
 * itself; it gives the button a painter that calls PaintButtonGlyph.
 */
#include "app/button_glyphs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/gui/buttons.h"

namespace {

constexpr TColor Ink = RGB(40, 40, 40);
constexpr TColor Frame = RGB(70, 70, 76);
constexpr TColor Paper = RGB(250, 250, 250);
constexpr TColor Sky = RGB(140, 200, 245);
constexpr TColor Meadow = RGB(40, 150, 60);
constexpr TColor Sun = RGB(250, 200, 30);
constexpr TColor Arrow = RGB(30, 110, 210);
constexpr TColor Go = RGB(40, 160, 70);
constexpr TColor Alarm = RGB(210, 40, 40);
constexpr TColor Leather = RGB(150, 80, 35);
constexpr TColor Steel = RGB(130, 134, 142);
constexpr TColor Segment = RGB(60, 230, 90);

// The glyph's square as a 16 x 16 unit grid; a unit is Area's width / 16 pixels.
class Grid {
public:
  // The scale comes from the width alone, so a flat area keeps square units: 32 x 12 pixels give a
  // scale of 2 and a height of 6 units.
  Grid(TCanvas& Canvas, const TRect& Area) : c_(Canvas), a_(Area), s_(Area.Width() / 16.0) {}

  // Every edge is rounded from its own grid position, not from a rounded size, so shapes that
  // share a unit coordinate meet on the same pixel. With an area 20 pixels wide, unit 7 is 8.75
  // and lands on pixel 9 for both neighbours.
  int X(double u) const { return a_.Left + static_cast<int>(std::lround(u * s_)); }
  int Y(double u) const { return a_.Top + static_cast<int>(std::lround(u * s_)); }
  // Pen widths never fall below one pixel. A width of 1.2 units gives 1 pixel at a scale of 1 and
  // 2 pixels at a scale of 2.
  int Units(double u) const { return std::max(1, static_cast<int>(std::lround(u * s_))); }

  // Left, top, right and bottom in units; the right and bottom edges are outside (as the canvas has it).
  void Fill(double l, double t, double r, double b, TColor color) {
    // An earlier Line leaves the brush clear, so the solid style has to be set again before
    // filling.
    c_.Brush().SetStyle(TBrushStyle::bsSolid);
    c_.Brush().SetColor(color);
    c_.FillRect(Rect(X(l), Y(t), X(r), Y(b)));
  }
  void Box(double l, double t, double r, double b, TColor pen, TColor brush) {
    Use(pen, brush, 1);
    c_.Rectangle(X(l), Y(t), X(r), Y(b));
  }
  void Oval(double l, double t, double r, double b, TColor pen, TColor brush) {
    Use(pen, brush, 1);
    c_.Ellipse(X(l), Y(t), X(r), Y(b));
  }
  void Shape(std::initializer_list<std::pair<double, double>> points, TColor pen, TColor brush) {
    // Outlines written as literals and outlines computed in loops end in the same routine.
    Shape(std::vector<std::pair<double, double>>(points), pen, brush);
  }
  void Shape(const std::vector<std::pair<double, double>>& points, TColor pen, TColor brush) {
    std::vector<TPoint> p;
    for (const auto& [x, y] : points) p.push_back({X(x), Y(y)});
    Use(pen, brush, 1);
    c_.Polygon(p);
  }
  void Line(double x0, double y0, double x1, double y1, TColor color, double width = 1) {
    Use(color, clNone, width);
    c_.MoveTo(X(x0), Y(y0));
    c_.LineTo(X(x1), Y(y1));
  }

private:
  // Sets each pen and brush property the outlined shapes rely on, so nothing carries over from the
  // shape before. clNone is only a marker for "no outline" or "no filling": it selects the clear
  // style and is not passed on as a colour.
  void Use(TColor pen, TColor brush, double width) {
    c_.Pen().SetStyle(pen == clNone ? TPenStyle::psClear : TPenStyle::psSolid);
    c_.Pen().SetColor(pen == clNone ? clBlack : pen);
    c_.Pen().SetWidth(Units(width));
    c_.Pen().SetMode(TPenMode::pmCopy);
    c_.Brush().SetStyle(brush == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
    if (brush != clNone) c_.Brush().SetColor(brush);
  }

  TCanvas& c_;
  TRect a_;
  double s_;
};

void Monitor(Grid& g, TColor screen) {
  g.Fill(1, 2, 15, 12, Frame);
  // Covers the frame except for a rim one unit wide.
  g.Fill(2, 3, 14, 11, screen);
  g.Fill(7, 12, 9, 14, Frame);
  g.Fill(4, 14, 12, 15, Frame);
}

void Landscape(Grid& g, double l, double t, double r, double b) {
  // Width and height are scaled separately, so the scene of 14 x 10 parts stretches with its
  // rectangle. The Picture glyph gives 1 unit per part both ways; Background gives 13 / 14 across
  // and 1 down.
  const double w = (r - l) / 14.0, h = (b - t) / 10.0;
  auto x = [&](double u) { return l + u * w; };
  auto y = [&](double u) { return t + u * h; };
  g.Box(l, t, r, b, Ink, Sky);
  g.Oval(x(9), y(1.5), x(12), y(4.5), clNone, Sun);
  g.Shape({{x(1), y(9)}, {x(5), y(3.5)}, {x(8), y(7)}, {x(10), y(5)}, {x(13), y(9)}}, Meadow, Meadow);
}

void ClockFace(Grid& g, double l, double t, double r, double b) {
  // k is a fourteenth of the width and also scales the vertical distances, so the rectangle should
  // be square. The full glyph has k = 1, the sign on a background 9.5 / 14, about 0.68.
  const double cx = (l + r) / 2, cy = (t + b) / 2, k = (r - l) / 14.0;
  g.Oval(l, t, r, b, Ink, Paper);
  g.Line(cx, t + k, cx, t + 2.5 * k, Ink);
  g.Line(cx, b - 2.5 * k, cx, b - k, Ink);
  g.Line(l + k, cy, l + 2.5 * k, cy, Ink);
  g.Line(r - 2.5 * k, cy, r - k, cy, Ink);
  // The threshold of 0.7 lies between those two sizes: the full clock gets the thicker hour hand,
  // the small sign a plain one.
  g.Line(cx, cy, cx - 3 * k, cy - 2.5 * k, Ink, k > 0.7 ? 1.5 : 1);  // hour hand at ten
  g.Line(cx, cy, cx + 3.5 * k, cy - 4 * k, Ink);                      // minute hand at two
  // Drawn last to cover the point where the hands meet.
  g.Oval(cx - 0.75 * k, cy - 0.75 * k, cx + 0.75 * k, cy + 0.75 * k, clNone, Alarm);
}

void Football(Grid& g, double l, double t, double r, double b) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, k = (r - l) / 14.0;
  g.Oval(l, t, r, b, Ink, Paper);
  std::vector<std::pair<double, double>> patch;
  for (int i = 0; i < 5; ++i) {
    // Starts at the top, because y grows downwards, and goes on in steps of 72 degrees. For i = 0
    // the corner is (cx, cy - 3k).
    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
    patch.emplace_back(cx + 3 * k * std::cos(a), cy + 3 * k * std::sin(a));
  }
  g.Shape(patch, Ink, Ink);
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
    // Each seam continues outwards from a corner of the patch and stops at 6.5k, just inside the
    // rim at 7k, so both loops must use the same angles.
    g.Line(cx + 3 * k * std::cos(a), cy + 3 * k * std::sin(a), cx + 6.5 * k * std::cos(a), cy + 6.5 * k * std::sin(a),
           Ink);
  }
}

void AmericanFootball(Grid& g, double l, double t, double r, double b) {
  const double cy = (t + b) / 2, k = (r - l) / 14.0;
  g.Oval(l, t + 2 * k, r, b - 2 * k, Ink, Leather);
  g.Line(l + 4 * k, cy, r - 4 * k, cy, Paper);
  // The stitches stand at 5k, 6.5k and 8k from the left edge; the next one, at 9.5k, would pass
  // the limit of 9k.
  for (double x = l + 5 * k; x <= r - 5 * k + 0.01; x += 1.5 * k) g.Line(x, cy - 1.2 * k, x, cy + 1.2 * k, Paper);
}

void TextSheet(Grid& g, double l, double t, double r, double b) {
  const double k = (r - l) / 12.0;
  g.Box(l, t, r, b, Ink, Paper);
  // In a square sheet 12k high the rows lie at 2.5k, 5k, 7.5k and 10k, and the limit of 10.5k ends
  // the loop.
  for (double y = t + 2.5 * k; y < b - 1.5 * k; y += 2.5 * k) {
    g.Line(l + 2 * k, y, l + 4 * k, y, Arrow);
    g.Line(l + 5 * k, y, r - 2 * k, y, Ink);
  }
}

// A picture with a sign in its lower right corner: a background for a page.
void Background(Grid& g, void (*sign)(Grid&, double, double, double, double)) {
  Landscape(g, 0, 1, 13, 11);
  // The sign overlaps the landscape from 6.5 units on, so it has to be painted second.
  sign(g, 6.5, 6.5, 16, 16);
}

void ArrowShape(Grid& g, bool right) {
  // The outline is written for the arrow to the left; mirroring x about the middle moves its tip
  // from 1 to 15.
  auto x = [&](double u) { return right ? 16 - u : u; };
  g.Shape({{x(1), 8}, {x(7), 2}, {x(7), 5}, {x(15), 5}, {x(15), 11}, {x(7), 11}, {x(7), 14}}, Ink, Arrow);
}

void Gear(Grid& g) {
  std::vector<std::pair<double, double>> outline;
  constexpr int teeth = 8;
  for (int i = 0; i < teeth; ++i) {
    const double a = i * 2 * M_PI / teeth;
    const double step = 2 * M_PI / teeth;
    // Four corners per tooth: root, tip, tip, root. A step is 45 degrees, so the offsets become
    // 21.6 and 12.24 degrees to each side. The root offset must stay below 22.5 degrees, or
    // neighbouring teeth would overlap and the outline would cross itself.
    for (const auto& [da, rad] : {std::pair{-0.30, 5.0}, {-0.17, 7.5}, {0.17, 7.5}, {0.30, 5.0}})
      outline.emplace_back(8 + rad * std::cos(a + da * step * 1.6), 8 + rad * std::sin(a + da * step * 1.6));
  }
  g.Shape(outline, Ink, Steel);
  g.Oval(5.5, 5.5, 11, 11, Ink, Paper);
}

void Door(Grid& g) {
  g.Box(2, 1, 10, 15, Ink, Leather);
  g.Fill(7.5, 7.5, 9, 9, Sun);
  // The arrow begins inside the door and ends at 15.5, well past the door's right edge at 10.
  g.Shape({{7, 6.5}, {11, 6.5}, {11, 4}, {15.5, 8}, {11, 12}, {11, 9.5}, {7, 9.5}}, Ink, Go);
}

void Camera(Grid& g) {
  g.Box(1, 4, 11, 13, Ink, Frame);
  g.Shape({{11, 7}, {15, 4.5}, {15, 12.5}, {11, 10}}, Ink, Frame);
  g.Oval(3, 5.5, 9, 11.5, Ink, Sky);
  g.Oval(5, 7.5, 7, 9.5, clNone, Ink);
  g.Oval(8, 1.5, 10.5, 4, clNone, Alarm);  // the lamp that says it is sending
}

void Film(Grid& g) {
  g.Fill(1, 2, 15, 14, Ink);
  // One loop places the upper and lower holes, which keeps the two rows aligned.
  for (double x = 2; x < 14.5; x += 3) {
    g.Fill(x, 3, x + 1.5, 4.5, Paper);
    g.Fill(x, 11.5, x + 1.5, 13, Paper);
  }
  g.Fill(2.5, 5.5, 7.5, 10.5, Sky);
  g.Fill(8.5, 5.5, 13.5, 10.5, Sky);
}

// Stays within the top six units, in agreement with the height SetButtonGlyph asks for.
void DigitalStrip(Grid& g) {
  // A flat display of 16 x 6 units showing "88:88" in segments.
  g.Fill(0, 0, 16, 6, Ink);
  // Left edges of the digits, each 2.5 units wide. The second ends at 6.5 and the third starts at
  // 9.5, which leaves the gap for the colon.
  for (double x : {1.0, 4.0, 9.5, 12.5}) {
    g.Fill(x, 1, x + 2.5, 1.5, Segment);      // top
    g.Fill(x, 2.5, x + 2.5, 3.5, Segment);    // middle
    g.Fill(x, 4.5, x + 2.5, 5, Segment);      // bottom
    g.Fill(x, 1, x + 0.5, 5, Segment);        // left
    g.Fill(x + 2, 1, x + 2.5, 5, Segment);    // right
  }
  g.Fill(7.5, 1.5, 8.5, 2.5, Segment);
  g.Fill(7.5, 3.5, 8.5, 4.5, Segment);
}

void SendArrow(Grid& g) {
  g.Shape({{1, 3}, {15, 8}, {1, 13}, {4, 8}}, Ink, Arrow);
}

void Stopwatch(Grid& g) {
  g.Fill(6.5, 0, 9.5, 1.5, Ink);
  g.Fill(7.5, 1.5, 8.5, 3, Ink);
  g.Oval(1.5, 2.5, 14.5, 15.5, Ink, Paper);
  // Both hands start at (8, 9), the centre of the dial.
  g.Line(8, 9, 8, 4.5, Alarm, 1.2);
  g.Line(8, 9, 11, 9, Ink);
}

void SecondScreen(Grid& g) {
  g.Fill(0, 4, 7, 10, Frame);
  g.Fill(1, 5, 6, 9, Sky);
  g.Fill(9, 4, 16, 10, Frame);
  g.Fill(10, 5, 15, 9, Sky);
  g.Fill(3, 10, 4, 11.5, Frame);
  g.Fill(12, 10, 13, 11.5, Frame);
  g.Shape({{2, 12.5}, {11, 12.5}, {11, 11}, {14, 13.5}, {11, 16}, {11, 14.5}, {2, 14.5}}, Ink, Go);
}

}  // namespace

void PaintButtonGlyph(TButtonGlyph Glyph, TCanvas& Canvas, const TRect& Area) {
  Grid g(Canvas, Area);
  // A value without a case paints nothing, so a new glyph needs its own case here.
  switch (Glyph) {
    case TButtonGlyph::ClearScreen:
      Monitor(g, clBlack);
      // An eraser sweeping the screen.
      g.Shape({{7, 10.5}, {11.5, 6}, {15, 9.5}, {10.5, 14}}, Ink, RGB(240, 130, 160));
      // Lies over the lower 40 percent of the eraser and shares its bottom left edge.
      g.Shape({{7, 10.5}, {8.8, 8.7}, {12.3, 12.2}, {10.5, 14}}, Ink, Paper);
      break;
    case TButtonGlyph::Picture: Landscape(g, 1, 3, 15, 13); break;
    case TButtonGlyph::DigitalClock: DigitalStrip(g); break;
    case TButtonGlyph::AnalogClock: ClockFace(g, 1, 1, 15, 15); break;
    case TButtonGlyph::IPCamera: Camera(g); break;
    case TButtonGlyph::ShowDisplay:
      Monitor(g, Arrow);
      g.Fill(3, 4, 13, 5, Paper);
      break;
    case TButtonGlyph::Configuration: Gear(g); break;
    case TButtonGlyph::PageLeft: ArrowShape(g, false); break;
    case TButtonGlyph::PageRight: ArrowShape(g, true); break;
    case TButtonGlyph::Exit: Door(g); break;
    case TButtonGlyph::BackgroundClock: Background(g, ClockFace); break;
    case TButtonGlyph::BackgroundFootball: Background(g, Football); break;
    case TButtonGlyph::BackgroundAmericanFootball: Background(g, AmericanFootball); break;
    case TButtonGlyph::BackgroundTextList: Background(g, TextSheet); break;
    case TButtonGlyph::Video: Film(g); break;
    case TButtonGlyph::Send: SendArrow(g); break;
    case TButtonGlyph::Competition: Stopwatch(g); break;
    case TButtonGlyph::SecondScreen: SecondScreen(g); break;
  }
}

void SetButtonGlyph(TSpeedButton* Button, TButtonGlyph Glyph) {
  const int height = Glyph == TButtonGlyph::DigitalClock ? 6 : 16;
  // The glyph is captured by value because the painter outlives this call.
  Button->SetGlyphPainter([Glyph](TCanvas& Canvas, const TRect& Area) { PaintButtonGlyph(Glyph, Canvas, Area); }, 16,
                          height);
  if (Glyph == TButtonGlyph::DigitalClock) {
    Button->SetLayout(blGlyphTop);
    Button->SetSpacing(1);
  }
}
