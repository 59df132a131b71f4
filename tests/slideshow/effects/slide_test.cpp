#include <gtest/gtest.h>

#include "effect_support.h"

// Pictures 100 x 80: X is the progress, Y = X x 0.8.
TEST(SlideEffects, CopiesAndScalesTakeTheirPixelsFromTheRightPlaces) {
  CheckCodedFrames({
      {5, 100, 80, 50, {{10, 40, true, 10, 40}, {49, 79, true, 49, 79}, {50, 40, false, 50, 40}, {90, 10, false, 90, 10}}},
      {3, 100, 80, 50, {{50, 0, true, 0, 0}, {99, 79, true, 49, 79}, {49, 0, false, 49, 0}}},
      {21, 100, 80, 50, {{7, 0, true, 7, 40}, {7, 39, true, 7, 79}, {7, 40, false, 7, 40}}},
      {9, 100, 80, 50, {{50, 40, true, 50, 40}}},
      // Push right slides the new picture in; slide out keeps it in place.
      {129, 100, 80, 50, {{10, 5, true, 60, 5}, {60, 5, false, 10, 5}, {99, 79, false, 49, 79}}},
      {173, 100, 80, 50, {{10, 5, true, 10, 5}, {60, 5, false, 10, 5}}},
      {130, 100, 80, 25, {{0, 3, false, 25, 3}, {74, 3, false, 99, 3}, {75, 3, true, 0, 3}}},
      {133, 100, 80, 50, {{3, 0, true, 3, 40}, {3, 40, false, 3, 0}}},
      // The old picture squeezed into the right half.
      {131, 100, 80, 50, {{75, 5, false, 51, 5}, {10, 5, true, 60, 5}}},
      {53, 100, 80, 50, {{50, 40, true, 50, 40}, {10, 40, false, 10, 40}}},
  });
  // Quarters sliding in: 100 x 100 at 50, each tile 25 pixels short of its place.
  CheckCodedFrames({{57,
                     100,
                     100,
                     50,
                     {{0, 0, true, 25, 0},
                      {24, 49, true, 49, 49},
                      {60, 10, true, 60, 35},
                      {80, 60, true, 55, 60},
                      {10, 80, true, 10, 55},
                      {30, 10, false, 30, 10},
                      {40, 60, false, 40, 60}}}});
}

TEST(SlideEffects, ExpandInToMiddleMagnifiesTheMiddleStrip) {
  // At progress 1 the middle column of the new picture fills the screen.
  TBitmap frame = CodedFrame(9, 100, 80, 1);
  for (int x : {0, 50, 99}) EXPECT_EQ(At(frame, x, 10), Code(true, 49, 10)) << x;
}

TEST(SlideEffects, UnrollShadesItsRollDarkAtTheEdgesOnlyWhenItIsWideEnough) {
  // 100 wide at 50: roll of 10 columns from column 50, offsets -64, -52, ..., -4, -16, ..., -52.
  TBitmap frame = Frame(14, 100, 80, 50);
  EXPECT_EQ(At(frame, 10, 10), kNew);
  EXPECT_EQ(At(frame, 50, 10), 0xFFBFBFBFu);
  EXPECT_EQ(At(frame, 55, 10), 0xFFFBFBFBu);
  EXPECT_EQ(At(frame, 59, 10), 0xFFCBCBCBu);
  EXPECT_EQ(At(frame, 60, 10), kOld);
  // Rows of style 31 from the roll's bottom row upward.
  TBitmap rows = Frame(31, 80, 100, 50);
  EXPECT_EQ(At(rows, 10, 59), 0xFFBFBFBFu);
  EXPECT_EQ(At(rows, 10, 60), kOld);
  // Narrower than 20 pixels: no shading, only old and new pixels.
  for (int style : {14, 15, 31, 32}) {
    TBitmap small = Frame(style, 15, 15, 50);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) {
        const std::uint32_t p = At(small, x, y);
        EXPECT_TRUE(p == kOld || p == kNew) << style << " " << x << "," << y;
      }
  }
}
