// The interaction's place in the grid: what registration gives every new grid, and which
// messages reach its steps.
#include <gtest/gtest.h>

#include "tests/ui/grid/interact/mouse_stage.h"

TEST(GridInteraction, RegisteredInteractionTakesTheMouseOfNewGrids) {
  MouseStage s;
  ASSERT_NE(dynamic_cast<TGridInteraction*>(s.grid->Editing()), nullptr);
  s.Click(s.Middle(3, 4));
  EXPECT_EQ(s.grid->Col(), 3);
  EXPECT_EQ(s.grid->Row(), 4);
  EXPECT_EQ(s.grid->GridState(), gsNormal);
}
