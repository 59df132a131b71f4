#include <gtest/gtest.h>

#include "effect_support.h"

// 100 x 100 pictures: bars 3 thick every 6 pixels.
TEST(BarEffects, BarsAndCrissCrossRevealTheirRows) {
  CheckSpots({
      // Half way every other row is complete and the rows between are empty...
      {60, 100, 100, 50, {{50, 1, true}, {0, 0, true}, {99, 2, true}, {50, 4, false}}},
      // ...at 75 those grow from the right, half way.
      {60, 100, 100, 75, {{75, 4, true}, {25, 4, false}, {25, 1, true}}},
      // Both sides at once: rows from 0 from the right, the rows between from the left.
      {64, 100, 100, 50, {{75, 1, true}, {25, 1, false}, {25, 4, true}, {75, 4, false}}},
      // Columns from the top.
      {72, 100, 100, 25, {{1, 10, true}, {1, 60, false}, {4, 10, false}}},
      // Only where the bars of both patterns cross.
      {99, 100, 100, 25, {{54, 1, true}, {57, 1, false}, {10, 1, false}, {54, 60, false}, {1, 54, true}}},
  });
}

TEST(BarEffects, ShredsAndSpecklesKeepToTheirSide) {
  // Shreds from the right at 50 on 100 x 100: every row is 40..59 long from the right edge.
  TBitmap shred = Frame(65, 100, 100, 50);
  for (int y = 0; y < 100; y += 9) {
    EXPECT_EQ(At(shred, 99, y), kNew) << y;
    EXPECT_EQ(At(shred, 70, y), kNew) << y;
    EXPECT_EQ(At(shred, 30, y), kOld) << y;
  }
  // Speckles from the left at 50 on 200 x 100: solid up to 100, nothing past 100 + 20.
  TBitmap speckle = Frame(125, 200, 100, 50);
  for (int y = 0; y < 100; y += 7) {
    EXPECT_EQ(At(speckle, 99, y), kNew) << y;
    EXPECT_EQ(At(speckle, 150, y), kOld) << y;
  }
}
