// The geometry of the analog clock and the pulse of the running-time page's small label.
#pragma once

#include <functional>

#include "platform/base/datetime.h"
#include "platform/graphics/graphics.h"

// The time the clocks show: the system's time, or what a replaced source gives (tests).
TDateTime ClockNow();
// Replaces the source (an empty one restores the system's time) and returns the previous one.
std::function<TDateTime()> SetClockSource(std::function<TDateTime()> Source);

// Turns a time (hours 0..23) into the hands' angles in degrees, in place: hour × 30 + minute div 2,
// minute × 6, second × 6. Angle 0 points up; angles grow clockwise.
void ClockHandAngles(int& Hour, int& Minute, int& Second);

// Radii, pen widths and centre of a clock face in a W × H paint box.
struct TClockGeometry {
  TPoint Centre;
  int Radius = 0;        // R: the outer end of the ticks
  int HourLength = 0;
  int MinuteLength = 0;
  int SecondLength = 0;
  int TickInner = 0;     // T: the inner end of the ticks
  int HourTail = 0;      // negative: the hand's far end, on the other side of the centre
  int MinuteTail = 0;
  int SecondTail = 0;
  int HourPen = 0;
  int MinutePen = 0;
  int SecondPen = 0;
  int TickPen = 0;
};
TClockGeometry ComputeClockGeometry(int W, int H);

// The point at Radius pixels from Centre in the direction of AngleDegrees (a negative radius lies
// on the opposite side): (x + trunc(sin a × r), y + trunc(−cos a × r)).
TPoint ClockPoint(TPoint Centre, int AngleDegrees, int Radius);

// The slowly pulsing colour of the running-time page's small label: the value runs up from 16 in
// steps of 3 to above 185, then down to below 16, and again; the colour has no red, green = value,
// blue = value + 68.
// One tick of the pulse held in Value and Rising; returns the colour of the new value.
TColor PulseStep(int& Value, bool& Rising);

class TPulse {
public:
  // One tick: the next value's colour.
  TColor Step() { return PulseStep(value_, rising_); }
  int Value() const { return value_; }
  bool Rising() const { return rising_; }
  void Reset() {
    value_ = 16;
    rising_ = true;
  }

private:
  int value_ = 16;
  bool rising_ = true;
};
