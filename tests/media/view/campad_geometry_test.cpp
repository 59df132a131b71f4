// The round pan/tilt pad's geometry: sizes at the default width, what points hit, and the move
// code of each combination of elements.
#include <gtest/gtest.h>

#include <cmath>

#include "media/view/vs_campad_geometry.h"

TEST(CamPadGeometry, DefaultPadSizes) {
  const TVsCamPadGeometry g = CamPadGeometry(50, 50);
  EXPECT_EQ(g.CenterX, 25);
  EXPECT_EQ(g.CenterY, 25);
  EXPECT_EQ(g.RingOuter, 22);
  EXPECT_EQ(g.HomeRadius, 11);
  EXPECT_EQ(g.ArrowSize, 8);
  EXPECT_EQ(g.TipDistance, 21);
  // Every tip lies 21 pixels from the centre on its axis; the bases are 8 wide and 8 nearer.
  const TVsCamPadArrow* arrows[] = {&g.Up, &g.Right, &g.Down, &g.Left};
  for (const TVsCamPadArrow* a : arrows) {
    EXPECT_EQ(std::hypot(a->X[0] - 25, a->Y[0] - 25), 21.0);
    EXPECT_EQ(std::hypot(a->X[1] - a->X[2], a->Y[1] - a->Y[2]), 8.0);
    EXPECT_EQ(std::hypot((a->X[1] + a->X[2]) / 2.0 - 25, (a->Y[1] + a->Y[2]) / 2.0 - 25), 13.0);
  }
  EXPECT_EQ(g.Up.Y[0], 4);
  EXPECT_EQ(g.Right.X[0], 46);
  EXPECT_EQ(g.Down.Y[0], 46);
  EXPECT_EQ(g.Left.X[0], 4);
}

TEST(CamPadGeometry, HitTestAndDirections) {
  struct Case {
    int x, y;
    TVsCamPadFlags flags;
    int code;  // -1: none
  };
  const Case cases[] = {
      {25, 25, {true, false, false, false, false}, 0},   // the exact centre: home
      {35, 25, {true, false, false, false, false}, 0},   // 10 from the centre: still home
      {36, 25, {false, false, true, false, false}, 5},   // 11: the right arrow
      {4, 25, {false, true, false, false, false}, 3},
      {25, 4, {false, false, false, true, false}, 4},
      {25, 46, {false, false, false, false, true}, 6},
      {5, 5, {false, true, false, true, false}, 7},      // on the diagonal: both sectors
      {45, 5, {false, false, true, true, false}, 8},
      {5, 45, {false, true, false, false, true}, 9},
      {45, 45, {false, false, true, false, true}, 10},
      {15, 4, {false, false, false, true, false}, 4},    // 10 left of the axis at 21 up: only up
      {13, 4, {false, true, false, true, false}, 7},     // 12 left: the sectors overlap by rounding
      {10, 17, {false, true, false, false, false}, 3},
  };
  for (const Case& c : cases) {
    const TVsCamPadFlags f = CamPadHitTest(50, 50, c.x, c.y);
    EXPECT_EQ(f, c.flags) << c.x << "," << c.y;
    const auto code = CamPadDirectionOf(f);
    EXPECT_EQ(code ? int(*code) : -1, c.code) << c.x << "," << c.y;
  }
  EXPECT_FALSE(CamPadDirectionOf({}).has_value());
  // Home wins over every direction.
  EXPECT_EQ(CamPadDirectionOf({true, true, false, true, false}).value(), 0);
}
