#include <gtest/gtest.h>

#include "effect_support.h"

TEST(ShapeEffects, RoundedShapesAndGridsRevealTheirCells) {
  CheckSpots({
      // Blinds 12 pixels wide every 22 pixels on a 400-pixel-wide picture at 50.
      {137, 400, 300, 50, {{10, 100, true}, {16, 100, true}, {20, 100, false}, {30, 100, true}}},
      // X = 0 on a tiny picture: nothing.
      {139, 10, 10, 1, {{0, 0, false}, {9, 9, false}}},
      // Lower than 20 pixels: the rectangles never appear.
      {146, 100, 19, 50, {{50, 9, false}, {0, 0, false}}},
      {146, 100, 100, 50, {{10, 50, true}, {60, 50, true}, {30, 50, false}}},
      {84, 100, 100, 50, {{50, 50, true}, {1, 1, false}, {98, 98, false}}},
      {85, 100, 100, 50, {{1, 1, true}, {50, 50, false}}},
      {58, 100, 100, 50, {{10, 50, true}, {98, 50, true}, {95, 2, false}, {60, 5, false}}},
      {153, 100, 100, 50, {{11, 11, true}, {0, 0, false}}},
      {143, 100, 100, 50, {{11, 11, true}, {0, 0, false}}},
  });
}
