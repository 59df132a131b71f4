/*
 * Turns points and sizes of the pan/tilt pad into directions, move codes and arrow shapes.
 * CamPadHitTest derives the centre and home radius from the pad's size and leaves the angles to
 * CamDirectionsAround, whose flags CamPadDirectionOf can reduce to one code. CamPadGeometry uses
 * the same centre and home radius for drawing, so a change to the 45 percent must be made in both.
 */
#include "media/view/vs_campad_geometry.h"

#include <cmath>
#include <cstdlib>

std::optional<std::uint8_t> CamPadDirectionOf(const TVsCamPadFlags& F) {
  // Home wins over the arrows, and the pairs are tested before the single arrows; otherwise left
  // with up would end as plain 3 instead of 7.
  if (F.Home) return 0;
  if (F.Left && F.Up) return 7;
  if (F.Left && F.Down) return 9;
  if (F.Right && F.Up) return 8;
  if (F.Right && F.Down) return 10;
  if (F.Left) return 3;
  if (F.Right) return 5;
  if (F.Up) return 4;
  if (F.Down) return 6;
  return std::nullopt;
}

TVsCamPadFlags CamDirectionsAround(int X, int Y, int CX, int CY, int HomeRadius, bool WithHome) {
  TVsCamPadFlags f;
  const int dx = X - CX, dy = Y - CY;
  f.Home = WithHome && std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) < HomeRadius;
  const double t = std::tan(M_PI / 3);
  // tan(60°) is about 1.73: for dx -10, dy -5, lv is 9 and only Left is set; with dy -6 it is 10
  // and Up joins.
  const long lh = std::lround(t * std::abs(dx));
  const long lv = std::lround(t * std::abs(dy));
  f.Left = !f.Home && X < CX && std::abs(dy) <= lh;
  f.Right = !f.Home && X > CX && std::abs(dy) <= lh;
  f.Up = !f.Home && Y < CY && std::abs(dx) <= lv;
  f.Down = !f.Home && Y > CY && std::abs(dx) <= lv;
  return f;
}

TVsCamPadFlags CamPadHitTest(int W, int H, int X, int Y) {
  return CamDirectionsAround(X, Y, W / 2, H / 2, ((W * 45) / 100) / 2, true);
}

TVsCamPadGeometry CamPadGeometry(int W, int H) {
  TVsCamPadGeometry g;
  g.CenterX = W / 2;
  g.CenterY = H / 2;
  const int h = (W * 45) / 100;
  g.RingOuter = h;
  g.HomeRadius = h / 2;
  g.ArrowSize = (W * 16) / 100;
  g.TipDistance = (W * 42) / 100;
  const int cx = g.CenterX, cy = g.CenterY, f = g.TipDistance, m = g.ArrowSize, half = m / 2;
  // Each arrow points away from the centre: its tip f out on its axis, its base m nearer.
  g.Up = {{cx, cx - half, cx + half}, {cy - f, cy - f + m, cy - f + m}};
  g.Down = {{cx, cx - half, cx + half}, {cy + f, cy + f - m, cy + f - m}};
  g.Left = {{cx - f, cx - f + m, cx - f + m}, {cy, cy - half, cy + half}};
  g.Right = {{cx + f, cx + f - m, cx + f - m}, {cy, cy - half, cy + half}};
  return g;
}
