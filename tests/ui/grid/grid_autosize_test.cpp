// The string grid sized to its content and zoomed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/string_grid.h"

namespace {

// Four columns 64 wide and five rows 20 high, one fixed row and column.
struct AutoSizeStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  AutoSizeStage() {
    form->SetBounds(0, 0, 420, 220);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetColCount(4);
    grid->SetRowCount(5);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(20);
  }
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (int c = 0; c < grid->ColCount(); ++c) w.push_back(grid->ColWidths(c));
    return w;
  }
  std::vector<int> Heights() const {
    std::vector<int> h;
    for (int r = 0; r < grid->RowCount(); ++r) h.push_back(grid->RowHeights(r));
    return h;
  }
};

TEST(GridZoom, StepsGrowSizesWithinTwentyEitherWay) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(3, 1);  // would not stay above 0 when zoomed out
  g.SetColWidths(2, 0);  // a hidden column stays hidden
  g.Zoom(21);            // out of range from the start
  EXPECT_EQ(g.ZoomStep, 0);
  EXPECT_EQ(s.Widths(), (std::vector<int>{64, 64, 0, 1}));
  g.Zoom(-1);
  EXPECT_EQ(g.ZoomStep, -1);
  EXPECT_EQ(s.Widths(), (std::vector<int>{63, 63, 0, 1}));
  EXPECT_EQ(s.Heights(), (std::vector<int>{19, 19, 19, 19, 19}));
  g.ResetZoom();
  EXPECT_EQ(g.ZoomStep, 0);
  EXPECT_EQ(s.Widths(), (std::vector<int>{64, 64, 0, 2}));  // the 1 grew back once
  for (int i = 0; i < 20; ++i) g.Zoom(1);
  EXPECT_EQ(g.ZoomStep, 20);
  g.Zoom(1);  // the twenty-first step does nothing
  EXPECT_EQ(g.ZoomStep, 20);
  EXPECT_EQ(s.Widths(), (std::vector<int>{84, 84, 0, 22}));
  EXPECT_EQ(s.Heights(), (std::vector<int>{40, 40, 40, 40, 40}));
  EXPECT_FALSE(g.Zooming());
  g.ResetZoom();
  EXPECT_EQ(s.Heights(), (std::vector<int>{20, 20, 20, 20, 20}));
}

}  // namespace
