// What follows a move of the visible area: the current row with MoveRowOnScroll, a synchronised
// grid, and the in-cell controls (also after an update ends).
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/core/control_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

// A grid of 12 columns 64 wide and 100 rows 20 high in 400 x 200 (9 whole rows below the fixed
// one), shown.
struct FollowStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  FollowStage() { grid = Make(0); }
  TQvStringGrid* Make(int Left) {
    auto* g = new TQvStringGrid(form.get());
    g->SetParent(form.get());
    g->SetBounds(Left, 0, 400, 204);
    g->SetScrollBars(ssNone);
    g->SetColCount(12);
    g->SetRowCount(100);
    g->SetDefaultColWidth(64);
    g->SetDefaultRowHeight(20);
    return g;
  }
  void Show() {
    form->SetBounds(0, 0, 840, 260);
    form->Show();
    Application->ProcessMessages();
  }
};

}  // namespace

TEST(ScrollFollow, MoveRowOnScrollTakesTheCurrentRowAlongWithTheView) {
  FollowStage s;
  s.Show();
  s.grid->Navigation()->SetMoveRowOnScroll(true);
  s.grid->MoveColRow(1, 5, true, true);
  const int visible = s.grid->VisibleRowCount();
  s.grid->SetTopRow(3);  // down: the current row was in view, it goes to the last whole row
  EXPECT_EQ(s.grid->Row(), 3 + visible - 1);
  s.grid->SetTopRow(40);  // the current row is left above the view: it goes to the top row
  EXPECT_EQ(s.grid->Row(), 40);
  s.grid->MoveColRow(1, 45, true, true);
  s.grid->SetTopRow(43);
  EXPECT_EQ(s.grid->Row(), 43 + visible - 1);
  s.grid->SetTopRow(1);  // back at the top: the top row
  EXPECT_EQ(s.grid->Row(), 1);
  s.grid->Navigation()->SetMoveRowOnScroll(false);
  s.grid->SetTopRow(20);
  EXPECT_EQ(s.grid->Row(), 1);
}

TEST(ScrollFollow, ASynchronisedGridScrollsAlongByItsSettings) {
  FollowStage s;
  TQvStringGrid* other = s.Make(420);
  s.Show();
  s.grid->SyncGrid()->SetGrid(other);
  s.grid->SyncGrid()->SetScrollVertical(true);
  s.grid->SetTopRow(12);
  EXPECT_EQ(other->TopRow(), 12);
  s.grid->SetLeftCol(2);
  EXPECT_EQ(other->LeftCol(), 1);
  s.grid->SyncGrid()->SetScrollHorizontal(true);
  s.grid->SetLeftCol(3);
  EXPECT_EQ(other->LeftCol(), 3);
}

TEST(ScrollFollow, InCellControlsLieOnTheirCellsAndHideInHiddenColumnsOrOutOfView) {
  FollowStage s;
  s.grid->SetFixedRows(1);
  auto* panel = new TPanel(s.form.get());
  panel->SetParent(s.grid);
  auto* header = new TPanel(s.form.get());
  header->SetParent(s.grid);
  s.Show();
  s.grid->CellControls()->AddControl(2, 3, panel);
  s.grid->CellControls()->AddControl(2, 0, header);
  s.grid->UpdateCellControls(false);
  const TRect cell = s.grid->CellRect(2, 3);
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(panel->BoundsRect(), (TRect{cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 1}));

  s.grid->SetTopRow(10);  // out of view: the normal cell's control hides, the header's stays
  EXPECT_FALSE(panel->Visible());
  EXPECT_TRUE(header->Visible());
  s.grid->SetTopRow(1);
  EXPECT_TRUE(panel->Visible());

  // Sized inside an update: placed again as the update ends.
  s.grid->BeginUpdate();
  s.grid->SetColWidths(1, 100);
  s.grid->EndUpdate();
  EXPECT_EQ(panel->Left(), s.grid->CellRect(2, 3).Left);

  s.grid->SetColWidths(2, 0);  // a hidden column hides its control though its cell is in view
  s.grid->UpdateCellControls(false);
  EXPECT_FALSE(panel->Visible());
  EXPECT_FALSE(header->Visible());
}
