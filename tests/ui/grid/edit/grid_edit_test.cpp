// The editing library's hand-over to the grid.
#include <gtest/gtest.h>

#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/edit/grid_editors.h"

// A freshly made grid already carries an edit cycle, and that cycle's editors refer back to the
// very grid they serve.
TEST(GridEditRegistration, AGridMadeAfterTheRegistrationEditsThroughTheCycle) {
  EditStage stage;
  ASSERT_NE(stage.grid->Editing(), nullptr);
  EXPECT_NE(dynamic_cast<TGridEditCycle*>(stage.grid->Editing()), nullptr);
  EXPECT_EQ(&stage.Cycle().Editors().Grid(), stage.grid);
}
