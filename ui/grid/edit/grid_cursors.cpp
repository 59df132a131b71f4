// The string grid's cursors: a two-headed arrow across a bar for the column and row borders and
// a diagonal two-headed arrow for the selection resizer; the middle is the hot spot.
#include "ui/grid/edit/grid_cursors.h"

#include <mutex>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/gui/custom_cursors.h"

namespace {

constexpr int kSize = 32;
constexpr int kMid = kSize / 2;
constexpr TColor kClear = clFuchsia;

// Draws the shape given for a horizontal arrow (X along, Y across the arrow) turned by the
// direction: Dx, Dy the unit step along the arrow.
std::vector<TPoint> Turned(const std::vector<TPoint>& Shape, int Dx, int Dy) {
  std::vector<TPoint> out;
  for (const TPoint& p : Shape) out.push_back({kMid + p.X * Dx - p.Y * Dy, kMid + p.X * Dy + p.Y * Dx});
  return out;
}

void RegisterBorderCursor(TCursor Number, int Dx, int Dy, bool Bar) {
  TBitmap b(kSize, kSize);
  TCanvas& c = b.Canvas();
  c.Brush().SetColor(kClear);
  c.FillRect(Rect(0, 0, kSize, kSize));
  c.Pen().SetColor(clWhite);
  c.Brush().SetColor(clBlack);
  // Two heads joined by a shaft, 23 pixels from tip to tip.
  c.Polygon(Turned({{-11, 0}, {-6, -5}, {-6, -1}, {6, -1}, {6, -5}, {11, 0}, {6, 5}, {6, 1}, {-6, 1}, {-6, 5}}, Dx, Dy));
  if (Bar) c.Polygon(Turned({{-2, -9}, {1, -9}, {1, 9}, {-2, 9}}, Dx, Dy));
  SetCustomCursor(Number, b, kClear, kMid, kMid);
}

}  // namespace

void LoadGridCursors() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterBorderCursor(crGridColBorder, 1, 0, true);
    RegisterBorderCursor(crGridRowBorder, 0, 1, true);
    RegisterBorderCursor(crGridSelectionResize, 1, 1, false);
  });
}
