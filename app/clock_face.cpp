/*
 * Computes the hand angles, sizes and points of an analog clock, a pulsing colour and the time to
 * show, without drawing. ClockPoint turns an angle and one of the geometry's lengths into a pixel;
 * the negative tails land opposite the hand. The time source is shared, so replacing it affects
 * every caller of ClockNow.
 */
#include "app/clock_face.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/rounding.h"

void ClockHandAngles(int& Hour, int& Minute, int& Second) {
  // Must come first, while Minute still holds minutes. 14:30 gives 435 degrees, which sine and
  // cosine treat like 75.
  Hour = Hour * 30 + Minute / 2;
  Minute = Minute * 6;
  Second = Second * 6;
}

TClockGeometry ComputeClockGeometry(int W, int H) {
  TClockGeometry g;
  const int half = std::min(W, H) / 2;
  const int r = RoundHalfEvenDiv(static_cast<std::int64_t>(half) * 85, 100);
  g.Radius = r;
  g.HourLength = r - RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 10, 17);
  g.MinuteLength = r - RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 10, 43);
  g.SecondLength = r - RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 10, 60);
  g.TickInner = r - RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 10, 55);
  g.HourPen = RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 6, 100);
  g.MinutePen = RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 4, 100);
  g.SecondPen = RoundHalfEvenDiv(r, 100);
  g.TickPen = RoundHalfEvenDiv(static_cast<std::int64_t>(r) * 5, 100);
  g.Centre = {W / 2, H / 2};
  g.HourTail = -(g.TickInner / 8);
  g.MinuteTail = -(g.TickInner / 8);
  g.SecondTail = -(g.TickInner / 5);
  return g;
}

TPoint ClockPoint(TPoint Centre, int AngleDegrees, int Radius) {
  const double a = AngleDegrees * std::numbers::pi / 180.0;
  return {Centre.X + static_cast<int>(std::trunc(std::sin(a) * Radius)),
          Centre.Y + static_cast<int>(std::trunc(-std::cos(a) * Radius))};
}

TColor PulseStep(int& Value, bool& Rising) {
  if (Rising) {
    Value += 3;
    // From 16 the value peaks at 187 and falls to 13. Blue, 68 higher, thus reaches exactly 255
    // and stays within its byte.
    if (Value > 185) Rising = false;
  } else {
    Value -= 3;
    if (Value < 16) Rising = true;
  }
  return static_cast<TColor>((Value + 68) * 65536 + Value * 256);
}

namespace {

std::function<TDateTime()>& ClockSource() {
  static std::function<TDateTime()> source;
  return source;
}

}  // namespace

TDateTime ClockNow() { return ClockSource() ? ClockSource()() : Now(); }

std::function<TDateTime()> SetClockSource(std::function<TDateTime()> Source) {
  std::function<TDateTime()> previous = std::move(ClockSource());
  ClockSource() = std::move(Source);
  return previous;
}
