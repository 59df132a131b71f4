/*
 * Checks the numbered transition styles from three sides: the lookup between number and name, the
 * integer arithmetic of sizes and fades, and the drawing of styles 1 to EffectCount. In the
 * drawing tests RunEffect turns the old picture's bitmap into the frame in place, so the result is
 * read from the bitmap that went in. The expected values pin exact rounding.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effect_support.h"
#include "platform/graphics/region.h"

TEST(EffectTable, NamesAndLookupFollowTheTableOrder) {
  EXPECT_EQ(EffectName(0), "Custom");
  EXPECT_EQ(EffectName(1), "Expand from right");
  EXPECT_EQ(EffectName(76), "Unven shred from bottom");
  EXPECT_EQ(EffectName(119), "Fade");
  EXPECT_EQ(EffectName(135), "Push and sqeeze down");
  EXPECT_EQ(EffectName(176), "Slide out from top");
  EXPECT_EQ(EffectName(177), "");
  EXPECT_EQ(EffectName(33), EffectName(18));
  EXPECT_EQ(EffectName(34), EffectName(25));
  // Every other name is unique, and every style finds itself by name unless it repeats one.
  std::set<std::string> names;
  for (int s = 1; s <= EffectCount; ++s) {
    names.insert(EffectName(s));
    // Styles 33 and 34 share their names with 18 and 25, and the lookup answers with the lower
    // number.
    if (s != 33 && s != 34) {
      EXPECT_EQ(FindEffect(EffectName(s)), s);
    }
  }
  // 176 styles less the two repeated names.
  EXPECT_EQ(names.size(), 174u);
  EXPECT_EQ(FindEffect("expand FROM bottom"), 18);
  EXPECT_EQ(FindEffect("Expand in from top"), 25);
  EXPECT_EQ(FindEffect("CUSTOM"), 0);
  // Case is ignored but a trailing space is not, and a miss is -1 because 0 already means Custom.
  EXPECT_EQ(FindEffect("Fade "), -1);
}

TEST(EffectTable, ExtentsKeepTheAspectRatio) {
  struct Case {
    int w, h, progress, x, y;
  };
  // For 640 x 480 at 99, x is 633.6 rounded to 634, and y follows from that rounded x: 634 x 480 /
  // 640 = 475.5, so 476. Scaling 480 directly would give 475.
  for (const Case& c : {Case{200, 100, 50, 100, 50}, Case{100, 300, 33, 33, 99}, Case{1, 1, 50, 1, 1},
                        Case{7, 5, 1, 0, 0}, Case{640, 480, 99, 634, 476}}) {
    // No case expects -1, so an output left unwritten fails.
    int x = -1, y = -1;
    EffectExtents(c.w, c.h, c.progress, x, y);
    EXPECT_EQ(x, c.x) << c.w << "x" << c.h << " at " << c.progress;
    EXPECT_EQ(y, c.y) << c.w << "x" << c.h << " at " << c.progress;
  }
}

TEST(Fade, EachColourByteMovesByTheWeightRoundingDownAndTheFourthByteStays) {
  struct Case {
    std::uint32_t old, neu;
    int progress;
    std::uint32_t expected;
  };
  // The weight w is the progress scaled to 256 and rounded: 50 gives 128, 1 gives 3, 99 gives 253.
  for (const Case& c : {
           Case{0x11C86400u, 0x22643200u, 50, 0x11964B00u},  // 200->100: 150, 100->50: 75
           Case{0x0064C800u, 0x00C96400u, 50, 0x00969600u},  // 100->201: 150
           Case{0x00000000u, 0x00FFFFFFu, 1, 0x00020202u},  // w 3: 255 x 3 >> 8 = 2
           Case{0x00FFFFFFu, 0x00000000u, 1, 0x00FCFCFCu},  // -255 x 3 >> 8 = -3: toward minus infinity
           Case{0x00000000u, 0x00FFFFFFu, 99, 0x00FCFCFCu},  // w 253
           Case{0x7F123456u, 0x00123456u, 60, 0x7F123456u},  // identical colours stay
       }) {
    TBitmap screen = Solid(3, 2, c.old);
    TBitmap picture = Solid(3, 2, c.neu);
    RunEffect(119, screen, picture, c.progress, 0);
    // The last pixel of the last row, which a loop ending too early would miss.
    EXPECT_EQ(At(screen, 2, 1), c.expected) << std::hex << c.old << " " << c.neu << std::dec << " at " << c.progress;
  }
}

// Every style at sizes from 1 x 1 up and progress 1, 50 and 99: the frame keeps its size, no
// clipping stays selected, and styles that only copy leave nothing but old and new pixels.
TEST(AllEffects, DrawInsideTheirBitmapsAtAnySize) {
  // These styles mix colours, so only their size and clipping are checked.
  const std::set<int> blending = {14, 15, 31, 32, 119, 168, 172};
  struct Size {
    int w, h;
  };
  for (const Size& size : {Size{1, 1}, Size{2, 3}, Size{7, 5}, Size{33, 20}, Size{640, 480}}) {
    const TBitmap old = Solid(size.w, size.h, kOld);
    TBitmap picture = Solid(size.w, size.h, kNew);
    for (int style = 1; style <= EffectCount; ++style) {
      for (int progress : {1, 50, 99}) {
        SCOPED_TRACE(::testing::Message() << "style " << style << " " << size.w << "x" << size.h << " at " << progress);
        // A fresh copy each time, since the previous run drew over its own.
        TBitmap screen(old);
        RunEffect(style, screen, picture, progress, 777);
        // The loops below index by the expected size, so a wrong one must end the test here.
        ASSERT_EQ(screen.Width(), size.w);
        ASSERT_EQ(screen.Height(), size.h);
        EXPECT_EQ(screen.Canvas().ClipRegion(), nullptr);
        if (blending.count(style) != 0) continue;
        for (int y = 0; y < size.h; ++y) {
          const std::uint32_t* row = screen.ScanLine(y);
          for (int x = 0; x < size.w; ++x) {
            const std::uint32_t p = row[x];
            if (p != kOld && p != kNew) {
              ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << p;
              // Ends the outer loop too: one report per run is enough.
              y = size.h;
              break;
            }
          }
        }
      }
    }
  }
}
