#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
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

// The source rows cut into parts, each worked out on its own as its rows come: the rows that
// several parts cover (a part may lie within one target row) get the sums of all of them, written
// when the last part comes, and the target is AreaScale's, pixel for pixel.
TEST(AreaScale, SourceRowsInPartsGiveTheWholeShrink) {
  struct Case {
    int sw, sh, tw, th;
    std::vector<int> cuts;  // where the parts start, after 0
  };
  const Case cases[] = {{7, 20, 3, 7, {8, 16}},             // parts of whole multiples
                        {9, 23, 4, 5, {1, 2, 3, 9, 10, 22}},  // parts of one row within a target row
                        {6, 11, 6, 11, {5}},                 // nothing shrunk down
                        {5, 30, 2, 1, {4, 8, 12, 29}},        // one target row over all parts
                        {8, 17, 8, 16, {3, 6, 7, 16}}};      // rows shared by two target rows
  for (const Case& c : cases) {
    std::vector<std::uint32_t> source(static_cast<std::size_t>(c.sw) * c.sh);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(c.tw) * c.th), target(expected.size(), 0xDEADBEEFu);
    ASSERT_TRUE(AreaScale(source.data(), c.sw, c.sh, c.sw * 4, expected.data(), c.tw, c.th, c.tw * 4));
    TAreaScaleShared shared(c.sw, c.sh, target.data(), c.tw, c.th, c.tw * 4);
    std::vector<int> starts = {0};
    starts.insert(starts.end(), c.cuts.begin(), c.cuts.end());
    starts.push_back(c.sh);
    // The parts in reverse order, as threads may finish them.
    for (std::size_t p = starts.size() - 1; p-- > 0;) {
      TAreaScaleRows rows(c.sw, c.sh, target.data(), c.tw, c.th, c.tw * 4, TAreaScaleSource{starts[p], starts[p + 1]},
                          shared);
      for (int y = starts[p]; y < starts[p + 1]; ++y) {
        EXPECT_FALSE(rows.Done());
        rows.Add(source.data() + static_cast<std::size_t>(y) * c.sw);
      }
      EXPECT_TRUE(rows.Done()) << c.sw << "x" << c.sh << ", part " << p;
    }
    EXPECT_TRUE(shared.Done());
    EXPECT_EQ(target, expected) << c.sw << "x" << c.sh << " onto " << c.tw << "x" << c.th;
  }
  // White everywhere: a row's weighted sums reach their largest (255 x 256 in all), whole or
  // gathered from several parts, and still give white.
  {
    std::vector<std::uint32_t> white(static_cast<std::size_t>(9) * 23, 0xFFFFFFFFu), target(4 * 5, 0u);
    TAreaScaleShared shared(9, 23, target.data(), 4, 5, 16);
    for (const auto& [from, to] : {std::pair{0, 3}, std::pair{3, 11}, std::pair{11, 23}}) {
      TAreaScaleRows rows(9, 23, target.data(), 4, 5, 16, TAreaScaleSource{from, to}, shared);
      for (int y = from; y < to; ++y) rows.Add(white.data() + static_cast<std::size_t>(y) * 9);
      EXPECT_TRUE(rows.Done());
    }
    EXPECT_TRUE(shared.Done());
    EXPECT_EQ(target, std::vector<std::uint32_t>(4 * 5, 0xFFFFFFFFu));
  }
  // A part that never comes leaves its shared rows unwritten, and the whole not done.
  std::vector<std::uint32_t> source(4 * 9, 0x10203040u), target(2 * 3, 7u);
  TAreaScaleShared shared(4, 9, target.data(), 2, 3, 8);
  TAreaScaleRows rows(4, 9, target.data(), 2, 3, 8, TAreaScaleSource{0, 4}, shared);
  for (int y = 0; y < 4; ++y) rows.Add(source.data() + 4 * y);
  EXPECT_TRUE(rows.Done());
  EXPECT_FALSE(shared.Done());
  EXPECT_EQ(target[2], 7u);  // row 1 covers source rows 3..5
}
