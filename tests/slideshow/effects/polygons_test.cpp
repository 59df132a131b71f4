#include <gtest/gtest.h>

#include "effect_support.h"

// 100 x 100 pictures, centre (50, 50).
TEST(PolygonEffects, ShapesRevealTheNewPictureWellInsideThem) {
  CheckSpots({
      {110, 100, 100, 25, {{10, 10, true}, {40, 40, false}}},
      {116, 100, 100, 25, {{10, 3, true}, {3, 90, true}, {60, 3, false}, {50, 90, false}}},
      // A clock sweep at 25 runs from 12 o'clock clockwise to 86.4 degrees.
      {144, 100, 100, 25, {{60, 20, true}, {80, 45, true}, {40, 20, false}, {80, 60, false}}},
      {145, 100, 100, 25, {{40, 20, true}, {20, 45, true}, {60, 20, false}}},
      // At progress 1 the sector is the centre and one point: nothing shows.
      {144, 100, 100, 1, {{50, 49, false}, {51, 10, false}}},
      // The corners outside the diamond through the edge midpoints show the new picture.
      {166, 100, 100, 50, {{5, 5, true}, {95, 95, true}, {95, 5, true}, {50, 50, false}, {30, 50, false}}},
      {165, 100, 100, 25, {{50, 50, true}, {5, 5, false}}},
      // Zigzag band at 50: at x = 10 it runs from 10 to 70, at x = 20 from 30 to 90.
      {162, 100, 100, 50, {{10, 15, true}, {10, 80, false}, {20, 35, true}, {20, 20, false}}},
      {163, 100, 100, 50, {{15, 10, true}, {80, 10, false}}},
      {154, 100, 100, 25, {{5, 50, true}, {60, 50, false}}},
      {160, 100, 100, 50, {{2, 50, true}, {50, 2, true}, {50, 50, false}}},
      {161, 100, 100, 50, {{50, 50, true}, {2, 50, false}, {5, 5, true}}},
  });
}

TEST(PolygonEffects, TurningShapesTurnOneWayForATransition) {
  // The seed's lowest bit chooses the direction; either way the shape is centred and covers
  // the middle.
  for (std::uint32_t seed : {2u, 3u}) {
    TBitmap frame = Frame(150, 100, 100, 50, seed);
    EXPECT_EQ(At(frame, 50, 50), kNew);
    EXPECT_EQ(At(frame, 1, 1), kOld);
  }
  TBitmap even = Frame(150, 100, 100, 10, 2), odd = Frame(150, 100, 100, 10, 3);
  int differences = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) differences += At(even, x, y) != At(odd, x, y);
  EXPECT_GT(differences, 0);
}
