// Clock geometry, hand angles and the pulse of the running-time label.
#include <gtest/gtest.h>

#include <vector>

#include "app/clock_face.h"

namespace {

TEST(ClockFace, HandAngles) {
  struct Case {
    int h, m, s, hour, minute, second;
  };
  const Case cases[] = {
      {15, 45, 30, 472, 270, 180}, {13, 0, 0, 390, 0, 0}, {0, 0, 0, 0, 0, 0}, {23, 59, 59, 719, 354, 354},
      {6, 1, 0, 180, 6, 0},  // minute div 2: one minute does not move the hour hand
  };
  for (const auto& c : cases) {
    int h = c.h, m = c.m, s = c.s;
    ClockHandAngles(h, m, s);
    EXPECT_EQ(h, c.hour) << c.h << ":" << c.m;
    EXPECT_EQ(m, c.minute);
    EXPECT_EQ(s, c.second);
  }
}

TEST(ClockFace, GeometryOfAPaintBox) {
  const TClockGeometry g = ComputeClockGeometry(640, 480);
  EXPECT_EQ(g.Centre, (TPoint{320, 240}));
  EXPECT_EQ(g.Radius, 204);
  EXPECT_EQ(g.HourLength, 84);
  EXPECT_EQ(g.MinuteLength, 157);
  EXPECT_EQ(g.SecondLength, 170);
  EXPECT_EQ(g.TickInner, 167);
  EXPECT_EQ(g.HourTail, -20);
  EXPECT_EQ(g.MinuteTail, -20);
  EXPECT_EQ(g.SecondTail, -33);
  EXPECT_EQ(g.HourPen, 12);
  EXPECT_EQ(g.MinutePen, 8);
  EXPECT_EQ(g.SecondPen, 2);
  EXPECT_EQ(g.TickPen, 10);

  // Halves round to even: half 50 gives R = 42.5 → 42; a 100-pixel square: half 50.
  EXPECT_EQ(ComputeClockGeometry(100, 300).Radius, 42);
  // half 70: 59.5 → 60.
  EXPECT_EQ(ComputeClockGeometry(140, 140).Radius, 60);
  // An empty paint box has no clock but no failure either.
  const TClockGeometry none = ComputeClockGeometry(0, 0);
  EXPECT_EQ(none.Radius, 0);
  EXPECT_EQ(none.HourPen, 0);
}

TEST(ClockFace, PointsGrowClockwiseFromTheTop) {
  const TPoint c{100, 100};
  EXPECT_EQ(ClockPoint(c, 0, 50), (TPoint{100, 50}));
  EXPECT_EQ(ClockPoint(c, 90, 50), (TPoint{150, 100}));
  EXPECT_EQ(ClockPoint(c, 180, 50), (TPoint{100, 150}));
  EXPECT_EQ(ClockPoint(c, 270, 50), (TPoint{50, 100}));
  EXPECT_EQ(ClockPoint(c, 360, 50), (TPoint{100, 50}));
  // A negative radius lies on the other side (the hand's tail).
  EXPECT_EQ(ClockPoint(c, 90, -20), (TPoint{80, 100}));
  // Truncated toward zero: 45° at 10 is 7.07 → 7 both ways.
  EXPECT_EQ(ClockPoint(c, 45, 10), (TPoint{107, 93}));
  EXPECT_EQ(ClockPoint(c, 225, 10), (TPoint{93, 107}));
}

TEST(ClockFace, PulseRunsUpAndDownIn116Ticks) {
  TPulse pulse;
  std::vector<int> values;
  TColor first = pulse.Step();
  values.push_back(pulse.Value());
  EXPECT_EQ(first, (19 + 68) * 65536 + 19 * 256);
  EXPECT_EQ(static_cast<std::uint32_t>(first) & 0xFF, 0u);  // no red
  for (int i = 1; i < 116 * 2; ++i) {
    pulse.Step();
    values.push_back(pulse.Value());
  }
  EXPECT_EQ(values[1], 22);
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), 187);
  EXPECT_EQ(*std::min_element(values.begin(), values.end()), 13);
  // 187 then 184 on the way down, 13 then 16 on the way up.
  const auto top = std::find(values.begin(), values.end(), 187);
  ASSERT_NE(top, values.end());
  EXPECT_EQ(*(top + 1), 184);
  const auto bottom = std::find(values.begin(), values.end(), 13);
  ASSERT_NE(bottom, values.end());
  EXPECT_EQ(*(bottom + 1), 16);
  for (int i = 0; i < 116; ++i) EXPECT_EQ(values[i], values[i + 116]) << i;  // a full cycle
}

}  // namespace
