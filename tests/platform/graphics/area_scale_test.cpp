#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/area_scale.h"

// Every target pixel is the mean of the source area it covers: whole blocks at a whole shrink,
// pixels weighed by the part that lies inside at any other; growing a side is refused.
TEST(AreaScale, TargetPixelsAreTheMeansOfTheAreasTheyCover) {
  // 4 x 2 onto 2 x 1: the two 2 x 2 blocks.
  const std::vector<std::uint32_t> source = {0x00000000u, 0x04080C10u, 0xFF000000u, 0xFF000000u,
                                             0x0C080400u, 0x08080808u, 0x01010101u, 0x03030303u};
  std::vector<std::uint32_t> target(2, 0xDEADBEEFu);
  ASSERT_TRUE(AreaScale(source.data(), 4, 2, 16, target.data(), 2, 1, 8));
  EXPECT_EQ(target[0], 0x06060606u);
  EXPECT_EQ(target[1], 0x81010101u);  // (255 + 255 + 1 + 3) / 4 = 128.5 rounded up, and (1 + 3) / 4

  // 3 pixels onto 2: the middle one counts half to each.
  const std::vector<std::uint32_t> row = {0x00000000u, 0x00000064u, 0x000000C8u};
  std::vector<std::uint32_t> two(2);
  ASSERT_TRUE(AreaScale(row.data(), 3, 1, 12, two.data(), 2, 1, 8));
  EXPECT_EQ(two[0] & 0xFF, 33u);   // (0 x 2 + 100 x 1) / 3
  EXPECT_EQ(two[1] & 0xFF, 167u);  // (100 x 1 + 200 x 2) / 3

  // Keeping the size copies; growing is refused and writes nothing.
  std::vector<std::uint32_t> same(8), wide(10, 7u);
  ASSERT_TRUE(AreaScale(source.data(), 4, 2, 16, same.data(), 4, 2, 16));
  EXPECT_EQ(same, source);
  EXPECT_FALSE(AreaScale(source.data(), 4, 2, 16, wide.data(), 5, 2, 20));
  EXPECT_EQ(wide, std::vector<std::uint32_t>(10, 7u));
}
