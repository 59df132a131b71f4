// The string grid's service operations as the grid base offers them before the string grid's
// features fill them in: the complete ones work, the rest answer neutrally.
#include <gtest/gtest.h>

#include "base_grid_fixture.h"
#include "ui/grid/grid_services.h"

namespace {
// A grid with both service groups, as the string grid will hold them.
class ServedGrid : public CountingBaseGrid, public TGridEditingServices, public TGridDataServices {
public:
  explicit ServedGrid(TComponent* AOwner)
      : CountingBaseGrid(AOwner), TGridEditingServices(this), TGridDataServices(this) {}
  double scale = 1.0;
  double GetScaleFactor() override { return scale; }
};
}  // namespace

TEST(GridServices, TopRowInRangeAndTheCurrentRowQueries) {
  TForm form(nullptr);
  auto* g = new ServedGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 200, 105);
  g->SetScrollBars(ssNone);
  g->SetDefaultRowHeight(24);
  g->SetRowCount(20);
  struct Case {
    int row, top;
  } cases[] = {{5, 5}, {0, 5}, {20, 5}, {-1, 5}, {1, 1}, {19, 17}};  // 17: the last top row
  for (const Case& c : cases) {
    g->SetTopRowInRange(c.row);
    EXPECT_EQ(g->TopRow(), c.top) << c.row;
  }
  g->SetRow(7);
  EXPECT_EQ(g->GetCurrentRow(), 7);
  EXPECT_EQ(g->GetTopRow(), g->TopRow());
  EXPECT_EQ(g->GetCurrentRealCol(), 1);
  EXPECT_EQ(g->GetExpandCellHeight(1, 1, true), 24);
  EXPECT_TRUE(g->IsCellSelected(1, 7));
  EXPECT_FALSE(g->IsCellSelected(0, 7));
  EXPECT_FALSE(g->IsCellSelected(2, 7));
}

TEST(GridServices, CompleteAnswersAndNeutralDefaults) {
  TForm form(nullptr);
  auto* g = new ServedGrid(&form);
  g->SetParent(&form);
  EXPECT_EQ(g->GetVersionNumber(), 0x08060E01);
  EXPECT_EQ(g->GetSearchFooterHeight(), 34);
  g->scale = 1.5;
  EXPECT_EQ(g->GetSearchFooterHeight(), 51);
  g->scale = 0.5;  // never below the unscaled height
  EXPECT_EQ(g->GetSearchFooterHeight(), 34);
  g->SetCells(1, 1, "a");
  g->SetCells(1, 3, "c");
  g->SwapRows(1, 3);
  EXPECT_EQ(g->GetCells(1, 1), "c");
  EXPECT_EQ(g->DoEllipsClick("text"), "text");
  EXPECT_EQ(g->MaxCellLines(1), 1);
  EXPECT_EQ(g->FindPrefixInSortColumn("x"), -1);
  int page = 0, limit = 0;
  g->GetCellScrollBarRange(1, 1, page, limit);
  EXPECT_EQ(page, -1);
  EXPECT_EQ(limit, -1);
  EXPECT_EQ(g->GetNodeLevel(1), -1);
  EXPECT_TRUE(g->MatchFilter(1));
}
