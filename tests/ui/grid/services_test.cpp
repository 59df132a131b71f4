// The string grid's data-feature operations as the grid base offers them before the data features
// fill them in: the complete ones work, the rest answer neutrally; the search footer's height.
#include <gtest/gtest.h>

#include "base_grid_fixture.h"
#include "ui/grid/grid_services.h"

namespace {
// A grid that answers for its own data features.
class ServedGrid : public CountingBaseGrid, public TGridDataServices {
public:
  explicit ServedGrid(TComponent* AOwner) : CountingBaseGrid(AOwner), TGridDataServices(this) {}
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

TEST(GridServices, SearchFooterHeightIsScaledButNeverBelowItsUnscaledHeight) {
  EXPECT_EQ(SearchFooterHeightAt(1.0), 34);
  EXPECT_EQ(SearchFooterHeightAt(1.5), 51);
  EXPECT_EQ(SearchFooterHeightAt(0.5), 34);
}

TEST(GridServices, NeutralDataAnswers) {
  TForm form(nullptr);
  auto* g = new ServedGrid(&form);
  g->SetParent(&form);
  EXPECT_EQ(g->FindPrefixInSortColumn("x"), -1);
  int page = 0, limit = 0;
  g->GetCellScrollBarRange(1, 1, page, limit);
  EXPECT_EQ(page, -1);
  EXPECT_EQ(limit, -1);
  EXPECT_EQ(g->GetNodeLevel(1), -1);
  EXPECT_TRUE(g->MatchFilter(1));
}
