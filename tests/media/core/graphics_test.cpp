/*
 * Pins down the edge and rounding rules of the rectangle, DPI and colour helpers with fixed inputs
 * and exact results; colours keep red in the low byte unless a flag reverses the order.
 */
#include "media/core/vs_graphics.h"

#include <gtest/gtest.h>

TEST(VsGraphics, RectangleTests) {
  EXPECT_TRUE(RectIsEmpty(MakeRect(5, 5, 5, 5)));
  EXPECT_FALSE(RectIsEmpty(MakeRect(5, 5, 5, 9)));  // zero width, some height
  EXPECT_TRUE(RectIsEmpty(MakeRect(6, 5, 5, 9)));
  TRect touch;
  EXPECT_TRUE(RectsTouch(touch, MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10)));
  EXPECT_FALSE(RectsTouch(touch, MakeRect(0, 0, 10, 10), MakeRect(12, 0, 20, 10)));
  EXPECT_TRUE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(5, 5, 20, 20)));
  EXPECT_FALSE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(11, 0, 20, 10)));
  TRect r = MakeRect(-5, -5, 700, 500);
  // The limits are a size, but the clamped edges are the last usable coordinates, so 640 by 480
  // gives 639 and 479.
  ClampRect(r, 640, 480);
  EXPECT_EQ(r, MakeRect(0, 0, 639, 479));
  EXPECT_EQ(MakeBounds(2, 3, 4, 5), MakeRect(2, 3, 6, 8));
  EXPECT_EQ(ScaleByDPIAt(16, 120), 20);
}

TEST(VsGraphics, ColourConversionsRoundTrip) {
  struct Case {
    std::uint32_t colour;
    int h, l, s;
  };
  for (const Case& c : {Case{0x0000FF, 0, 120, 240}, Case{0xFFFFFF, 160, 240, 0}, Case{0x000000, 160, 0, 0}}) {
    SCOPED_TRACE(c.colour);
    int h, l, s;
    RGBToHLS(c.colour, h, l, s);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(HLSToRGB(h, l, s), c.colour);
  }
  EXPECT_EQ(ScaleLightness(0x0000FF, 1.0f), 0x0000FFu);
  EXPECT_EQ(ScaleLightness(0x808080, 1.0f), 0x808080u);
  // Greys 0x7F and 0x80 both come back as 0x80, because lightness has only the steps 0 to 240 for
  // 256 byte values.
  EXPECT_EQ(ScaleLightness(0x7F7F7F, 1.0f), 0x808080u);
  EXPECT_EQ(BlendColors(0xFFFFFF, 0xFFFFFF, 1.0f), 0xFEFEFEu);
  EXPECT_EQ(BlendColors(0x0000FF, 0x00FF00, 0.0f), 0x00FE00u);
  EXPECT_EQ(PackRGB(1, 2, 3, false), 0x030201u);
  EXPECT_EQ(PackRGBA(1, 2, 3, true, 4), 0x04010203u);
}
