// The camera view's move cursors: an arrow for each of the eight directions, a disc for home
// and a stop sign, drawn once and registered under their numbers.
#include <cmath>
#include <mutex>
#include <vector>

#include "media/view/vs_camview.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/custom_cursors.h"

namespace {

constexpr int kSize = 32;
constexpr TColor kClear = clFuchsia;

TBitmap BlankCursor() {
  TBitmap b(kSize, kSize);
  b.Canvas().Brush().SetColor(kClear);
  b.Canvas().FillRect(Rect(0, 0, kSize, kSize));
  return b;
}

// An arrow from the centre pointing at Angle degrees (0 right, 90 down); the tip is the hot spot.
void RegisterArrow(TCursor Number, double Angle) {
  TBitmap b = BlankCursor();
  const double a = Angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double centre = kSize / 2.0;
  auto at = [&](double Along, double Across) {
    return TPoint{static_cast<int>(std::lround(centre + Along * c - Across * s)),
                  static_cast<int>(std::lround(centre + Along * s + Across * c))};
  };
  const std::vector<TPoint> shape = {at(14, 0), at(4, -9), at(4, -4), at(-10, -4), at(-10, 4), at(4, 4), at(4, 9)};
  b.Canvas().Pen().SetColor(clWhite);
  b.Canvas().Brush().SetColor(clBlack);
  b.Canvas().Polygon(shape);
  const TPoint tip = at(14, 0);
  SetCustomCursor(Number, b, kClear, tip.X, tip.Y);
}

void RegisterDisc(TCursor Number, TColor Fill) {
  TBitmap b = BlankCursor();
  b.Canvas().Pen().SetColor(clWhite);
  b.Canvas().Brush().SetColor(Fill);
  b.Canvas().Ellipse(6, 6, 26, 26);
  SetCustomCursor(Number, b, kClear, kSize / 2, kSize / 2);
}

}  // namespace

void LoadCamViewCursors() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterArrow(crCamLeft, 180);
    RegisterArrow(crCamRight, 0);
    RegisterArrow(crCamUp, -90);
    RegisterArrow(crCamDown, 90);
    RegisterArrow(crCamLeftDown, 135);
    RegisterArrow(crCamLeftUp, -135);
    RegisterArrow(crCamRightDown, 45);
    RegisterArrow(crCamRightUp, -45);
    RegisterDisc(crCamCenter, clBlack);
    RegisterDisc(crCamStop, clRed);
  });
}
