// Column statistics through the floating footer row and directly: numbers only, the range's row
// count for the average, population standard deviation, distinct texts without case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_grid.h"
#include "tests/support/locale_fixture.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_parts.h"

namespace {

// One fixed row, the values in column 1, then the footer row.
DataGrid& Fill(DataGrid& grid, const std::vector<std::string>& Values) {
  grid.g().SetFixedRows(1);
  for (std::size_t i = 0; i < Values.size(); ++i) grid.g().SetCells(1, static_cast<int>(i) + 1, Values[i]);
  return grid;
}

TEST(GridStatistics, NonNumbersTakeNoPartAndEmptyCellsCountAsZero) {
  DataGrid grid(5, 2);
  Fill(grid, {"1", "2", "x", ""});
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(1, 1, 4), 3);
  EXPECT_DOUBLE_EQ(grid.data().ColumnAvg(1, 1, 4), 0.75);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMin(1, 1, 4), 0);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMax(1, 1, 4), 2);
  // Starting at the non-number is no failure: it is skipped like everywhere else.
  EXPECT_DOUBLE_EQ(grid.data().ColumnMin(1, 3, 4), 0);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMax(1, 3, 3), 0);
  EXPECT_NO_THROW(grid.data().ColumnStdDev(1, 1, 4));
  EXPECT_EQ(grid.data().ColumnDistinctCount(1, 1, 4), 4);
}

TEST(GridStatistics, StandardDeviationIsThePopulationOneAndDistinctIgnoresCase) {
  DataGrid grid(9, 2);
  Fill(grid, {"2", "4", "4", "4", "5", "5", "7", "9"});
  EXPECT_DOUBLE_EQ(grid.data().ColumnStdDev(1, 1, 8), 2);
  DataGrid texts(5, 2);
  Fill(texts, {"a", "A", "b", ""});
  EXPECT_EQ(texts.data().ColumnDistinctCount(1, 1, 4), 3);
}

TEST(GridStatistics, TheFooterRowShowsEachKindAndStaysWhenShownTwice) {
  DataGrid grid(6, 6);
  Fill(grid, {"1", "2", "x", ""});
  grid.g().FloatingFooter()->SetVisible(true);
  const int rows = grid.g().RowCount();
  const int foot = rows - 1;
  // sum, average, min, max, distinct, standard deviation
  const int kinds[] = {1, 2, 4, 5, 8, 9};
  for (int c = 0; c < 6; ++c) {
    for (int r = 1; r < foot; ++r) grid.g().SetCells(c, r, grid.g().GetPlainCell(1, r));
    grid.g().GetCellProperties(c, foot)->CalcKind = static_cast<std::uint8_t>(kinds[c]);
  }
  grid.g().CalcFooter(-1);
  EXPECT_DOUBLE_EQ(grid.g().GetCellFloat(0, foot), 3);
  EXPECT_DOUBLE_EQ(grid.g().GetCellFloat(1, foot), 0.75);
  EXPECT_DOUBLE_EQ(grid.g().GetCellFloat(2, foot), 0);
  EXPECT_DOUBLE_EQ(grid.g().GetCellFloat(3, foot), 2);
  EXPECT_EQ(grid.g().GetCellInt(4, foot), 4);
  // Typing a letter into a summed column changes the sum only by what it no longer adds.
  grid.g().SetCells(0, 2, "zz");
  grid.g().CalcFooter(-1);
  EXPECT_DOUBLE_EQ(grid.g().GetCellFloat(0, foot), 1);
  grid.g().FloatingFooter()->SetVisible(false);
  grid.g().FloatingFooter()->SetVisible(true);
  grid.g().FloatingFooter()->SetVisible(false);
  grid.g().FloatingFooter()->SetVisible(true);
  EXPECT_EQ(grid.g().RowCount(), rows);
}

TEST(GridStatistics, GroupHeadsAndSummariesCountOnlyInAGridThatIsNotGroupedAndHiddenRowsCountPastTheShownOnes) {
  DataGrid plain(5, 2);
  Fill(plain, {"1", "2", "4", "8"});
  plain.data().AddNode(1, 2);
  plain.data().MakeSummaryRow(4);
  EXPECT_DOUBLE_EQ(plain.data().ColumnSum(1, -1, -1), 15);

  // Grouped by the kinds in column 2, the numbers end up in column 2; heads and summaries get 100.
  DataGrid grid(4, 4);
  grid.g().SetFixedRows(1);
  const char* kinds[] = {"A", "A", "B"};
  for (int r = 1; r < 4; ++r) {
    grid.g().SetCells(2, r, kinds[r - 1]);
    grid.g().SetCells(3, r, std::to_string(1 << (r - 1)));
  }
  grid.g().Grouping()->SetSummary(true);
  grid.data().Group(2);
  ASSERT_TRUE(grid.data().IsGrouped());
  int marked = 0;
  for (int r = 1; r < grid.g().RowCount(); ++r)
    if (grid.data().IsNodeRow(r) || grid.data().IsSummaryRow(r)) {
      grid.g().SetCells(2, r, "100");
      ++marked;
    }
  ASSERT_EQ(marked, 4);
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(2, -1, -1), 7);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMax(2, 2, grid.g().RowCount() - 1), 4);
  // A range past the shown rows reads the rows a contracted group hides.
  grid.data().ContractNode(1);
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(2, -1, -1), 4);
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(2, 1, grid.g().GetRowCountWithHidden() - 1), 7);
}

// A range past the shown rows counts real rows, but its minimum and maximum start from the value
// the grid shows in FromRow.
TEST(GridStatistics, OverHiddenRowsTheExtremesStartFromTheShownFromRow) {
  DataGrid grid(10, 2);
  Fill(grid, {"1", "3", "8", "2", "5", "4", "100", "0", "6"});
  grid.data().AddNode(1, 6);
  grid.data().ContractNode(1);  // shows real rows 0, 1, 7, 8, 9
  ASSERT_EQ(grid.g().RowCount(), 5);
  ASSERT_EQ(grid.g().GetPlainCell(1, 2), "100");
  // Real rows 2..6 hold 3, 8, 2, 5 and 4; display row 2 shows 100.
  EXPECT_DOUBLE_EQ(grid.data().ColumnMax(1, 2, 6), 100);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMin(1, 2, 6), 2);
  EXPECT_DOUBLE_EQ(grid.data().ColumnSum(1, 2, 6), 22);
  // Over shown rows nothing changes: FromRow is a shown row anyway.
  EXPECT_DOUBLE_EQ(grid.data().ColumnMax(1, 1, 3), 100);
  EXPECT_DOUBLE_EQ(grid.data().ColumnMin(1, 2, 4), 0);
}

TEST(GridStatistics, AutoSizeWithExtraStaysWithinTheLimits) {
  DataGrid grid(3, 3);
  grid.g().SetFixedCols(0);
  grid.g().MaxColWidth = 50;
  for (int c = 0; c < 3; ++c) grid.g().SetColWidths(c, 48);
  grid.data().AutoSizeColumns(true, 4);
  for (int c = 0; c < 3; ++c) EXPECT_LE(grid.g().ColWidths(c), 50);
  grid.g().MinColWidth = 30;
  grid.g().MaxColWidth = 30;
  grid.g().AutoSizeOnlyGrow = true;  // the column keeps its 48 and gets the Extra on top
  grid.g().SetColWidths(1, 48);
  grid.data().AutoSizeColumns(true, 4);
  EXPECT_EQ(grid.g().ColWidths(1), 52);
}

TEST(StringGridFooter, FooterRowIsCalculatedAndFollowsTheLastRow) {
  ScopedLocale en(EnglishLocale());
  RegisterGridDataWithGrid();
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetFixedRows(1);
  g.SetRowCount(5);
  for (int r = 1; r <= 3; ++r) g.SetCellInt(1, r, r * 10);
  g.GetCellProperties(1, 4)->CalcKind = 1;  // sum
  g.GetCellProperties(2, 4)->CalcKind = 7;  // custom
  g.SetCells(2, 4, "stale");
  g.CalcFooterColumn(-1);
  EXPECT_EQ(g.GetCells(1, 4), "") << "hidden footer: nothing calculated";

  g.FloatingFooter()->SetVisible(true);
  g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
  g.CalcFooterColumn(-1);
  EXPECT_EQ(g.GetCells(1, 4), "");
  g.FloatingFooter()->SetFooterStyle(fsFixedLastRow);
  g.CalcFooterColumn(-1);
  EXPECT_EQ(g.GetCells(1, 4), "60.00");
  EXPECT_EQ(g.GetCells(2, 4), "") << "custom cell without a handler is emptied";
  // The footer's own handler writes the custom cell when the grid's OnFooterCalc is not assigned.
  std::vector<std::string> asked;
  g.FloatingFooter()->OnCalcFooter = [&](TObject* Sender, int ACol, int ARow, std::string& Value) {
    EXPECT_EQ(Sender, &g);
    EXPECT_TRUE(Value.empty());
    asked.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
    Value = "custom";
  };
  g.CalcFooterColumn(-1);
  EXPECT_EQ(g.GetCells(2, 4), "custom");
  EXPECT_EQ(asked, std::vector<std::string>{"2,4"});
  g.OnFooterCalc = [](TObject*, int, int, std::string& Value) { Value = "grid"; };
  g.CalcFooterColumn(2);
  EXPECT_EQ(g.GetCells(2, 4), "grid");
  EXPECT_EQ(asked.size(), 1u);
  g.OnFooterCalc = nullptr;
  g.FloatingFooter()->OnCalcFooter = nullptr;

  g.SetCells(0, 4, "Total");
  g.SetRowCount(8);
  EXPECT_EQ(g.GetCells(0, 7), "Total");
  EXPECT_EQ(g.GetCells(0, 4), "");
  // The calculation kinds go with the footer, which is calculated at its new place.
  EXPECT_EQ(g.GetExistingCellProperties(1, 4), nullptr);
  ASSERT_NE(g.GetExistingCellProperties(1, 7), nullptr);
  EXPECT_EQ(g.GetExistingCellProperties(1, 7)->CalcKind, 1);
  EXPECT_EQ(g.GetCells(1, 7), "60.00");
  // Shrinking keeps the footer texts too: they are copied before the rows are cut off.
  g.SetRowCount(6);
  EXPECT_EQ(g.GetCells(0, 5), "Total");
  ASSERT_NE(g.GetExistingCellProperties(1, 5), nullptr);
  EXPECT_EQ(g.GetExistingCellProperties(1, 5)->CalcKind, 1);
  EXPECT_EQ(g.GetExistingCellProperties(2, 5)->OwnerRow, 5);
  EXPECT_EQ(g.GetCells(1, 5), "60.00");
}

TEST(StringGridFooter, DistinctCountAndStandardDeviation) {
  ScopedLocale en(EnglishLocale());
  RegisterGridDataWithGrid();
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetFixedRows(1);
  g.SetRowCount(6);
  const char* texts[] = {"2", "4", "4", "6"};
  for (int r = 1; r <= 4; ++r) {
    g.SetCells(1, r, texts[r - 1]);
    g.SetCells(2, r, texts[r - 1]);
  }
  g.FloatingFooter()->SetVisible(true);
  g.GetCellProperties(1, 5)->CalcKind = 8;
  g.GetCellProperties(2, 5)->CalcKind = 9;
  g.GetCellProperties(0, 5)->CalcKind = 3;
  g.CalcFooterColumn(-1);
  EXPECT_EQ(g.GetCells(1, 5), "3");
  EXPECT_EQ(g.GetCells(2, 5), "1.41");  // population deviation of 2, 4, 4, 6
  EXPECT_EQ(g.GetCells(0, 5), "4");
}

}  // namespace
