// Column geometry of the text table.
#include <gtest/gtest.h>

#include <vector>

#include "app/table_layout.h"

namespace {

std::vector<TColumnBox> Boxes(std::initializer_list<std::pair<int, int>> list) {
  std::vector<TColumnBox> result;
  for (auto [left, width] : list) result.push_back({left, width});
  return result;
}

TEST(TableLayout, WeightsBecomePercentagesAndColumns) {
  // The weights "11931" on a 1000-pixel table, cells 20 pixels high: gap round(3) + 4 = 7.
  double weights[12] = {1, 1, 9, 3, 1, 7, 7, 7, 7, 7, 7, 7};
  WeightsToPercentages(weights, 5);
  EXPECT_DOUBLE_EQ(weights[0], 100.0 / 15);
  EXPECT_DOUBLE_EQ(weights[2], 60);
  EXPECT_DOUBLE_EQ(weights[3], 20);
  EXPECT_DOUBLE_EQ(weights[4], 100.0 / 15);
  EXPECT_EQ(weights[5], 7);  // columns beyond the count are left alone
  const auto columns = ColumnBoxes(1000, weights, {20, 20, 20, 20, 20});
  EXPECT_EQ(columns, Boxes({{2, 60}, {69, 60}, {136, 593}, {736, 193}, {936, 60}}));
  // Percentages are stable: a second pass gives the same table.
  WeightsToPercentages(weights, 5);
  EXPECT_EQ(ColumnBoxes(1000, weights, {20, 20, 20, 20, 20}), columns);

  // Weights summing to nothing count as a sum of 1.
  double zero[3] = {0, 0, 0};
  WeightsToPercentages(zero, 3);
  EXPECT_EQ(ColumnBoxes(300, zero, {10, 10, 10}), Boxes({{2, -6}, {2, -6}, {2, -6}}));
}

TEST(TableLayout, GapsAndWidthsRoundHalfToEven) {
  struct Case {
    int width;
    double percent;
    int height;
    int expectedWidth;
  };
  const Case cases[] = {
      {1000, 50, 10, 500 - 6},  // 10 × 0.15 = 1.5 → 2
      {1000, 50, 30, 500 - 8},  // 4.5 → 4
      {1000, 50, 50, 500 - 12}, // 7.5 → 8
      {1001, 50, 0, 500 - 4},   // 500.5 → 500
      {1003, 50, 0, 502 - 4},   // 501.5 → 502
  };
  for (const auto& c : cases) {
    const double percent[1] = {c.percent};
    EXPECT_EQ(ColumnBoxes(c.width, percent, {c.height})[0].Width, c.expectedWidth) << c.width << " " << c.height;
  }
}

TEST(TableLayout, MatchingLetters) {
  struct Case {
    const char* in;
    int cols;
    const char* out;
  };
  const Case cases[] = {
      {"ffv%f", 5, "FFV%F"},   {"ffv%f%%%%%%%", 12, "FFV%F%%%%%%%"}, {"fvVx", 6, "FV%%%%"},
      {"", 3, "%%%"},          {"abc", 2, "%%C"},                   {"FFFFV", 3, "FFFFV"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeMatching(c.in, c.cols), c.out) << c.in;
}

TEST(TableLayout, MatchedColumnsTakeTheirMeasuredWidths) {
  // Five columns 100 wide with gaps of 10: 0..100, 110..210, 220..320, 330..430, 440..540.
  const auto start = Boxes({{0, 100}, {110, 100}, {220, 100}, {330, 100}, {440, 100}});
  struct Case {
    const char* matching;
    std::vector<int> measured;
    std::vector<TColumnBox> expected;
  };
  const Case cases[] = {
      // F columns get exactly their widths, V takes the difference, the others shift.
      {"FFV%F", {80, 130, 50, 60, 90}, Boxes({{0, 80}, {90, 130}, {230, 140}, {380, 60}, {450, 90}})},
      // A % column never grows.
      {"FFV%F", {100, 100, 50, 150, 100}, start},
      // Without V: F columns keep their widths; a % column shrinks towards its right edge.
      {"F%F%F", {10, 40, 10, 90, 10}, Boxes({{0, 100}, {170, 40}, {220, 100}, {340, 90}, {440, 100}})},
      // A % column before V shrinks, V grows to the left.
      {"%V%%%", {70, 100, 100, 100, 100}, Boxes({{0, 70}, {80, 130}, {220, 100}, {330, 100}, {440, 100}})},
      // A % column after V with columns between: they move along with the room V takes, so
      // nothing overlaps and the last column keeps its right edge.
      {"FV%F%", {100, 100, 100, 100, 60}, Boxes({{0, 100}, {110, 140}, {260, 100}, {370, 100}, {480, 60}})},
  };
  for (const auto& c : cases) {
    auto columns = start;
    MatchColumnWidths(columns, c.matching, c.measured);
    EXPECT_EQ(columns, c.expected) << c.matching;
    for (std::size_t i = 1; i < columns.size(); ++i)
      EXPECT_GE(columns[i].Left, columns[i - 1].Left + columns[i - 1].Width) << c.matching << " column " << i + 1;
  }
}

TEST(TableLayout, MeasuredWidthCaptionsAndAlignmentLetters) {
  EXPECT_EQ(MeasuredWidthFromCaption("42"), 42);
  EXPECT_EQ(MeasuredWidthFromCaption(" 8"), 8);
  EXPECT_EQ(MeasuredWidthFromCaption("-3"), -3);
  for (const char* bad : {"", "Col1", "12px", "1.5", "99999999999"})
    EXPECT_EQ(MeasuredWidthFromCaption(bad), 2) << bad;

  EXPECT_EQ(AlignmentFromLetter('c'), taCenter);
  EXPECT_EQ(AlignmentFromLetter('M'), taCenter);
  EXPECT_EQ(AlignmentFromLetter('z'), taCenter);
  EXPECT_EQ(AlignmentFromLetter('l'), taLeftJustify);
  EXPECT_EQ(AlignmentFromLetter('R'), taRightJustify);
  EXPECT_EQ(AlignmentFromLetter('x'), std::nullopt);
  EXPECT_EQ(AlignmentFromLetter('%'), std::nullopt);
}

}  // namespace
