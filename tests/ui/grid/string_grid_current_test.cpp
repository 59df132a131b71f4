// What follows the current cell and the mouse: the pop-up tool bar over a cell, the footer panel
// when the last row changes, and the keys the grid claims from the form's navigation.
#include <gtest/gtest.h>

#include <QCursor>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "platform/kernel/messages.h"
#include "tests/support/grid_data_scope.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/popup_tool_bar.h"
#include "ui/grid/string_grid.h"

namespace {

// Five columns and six rows of 64 x 20, one fixed row and column, on a shown form.
struct CurrentStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  CurrentStage() {
    form->SetBounds(0, 0, 520, 320);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, 500, 300);
    grid->SetColCount(5);
    grid->SetRowCount(6);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(20);
    form->Show();
    Application->ProcessMessages();
  }
  // The mouse moves to the middle of a cell.
  void MoveOver(int ACol, int ARow) {
    const TRect r = grid->CellRect(ACol, ARow);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    grid->Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(y) << 16) | x);
  }
};

struct PaintCountingPanel : TPanel {
  using TPanel::TPanel;
  int paints = 0;
  void Paint() override {
    ++paints;
    TPanel::Paint();
  }
};

class FooterData : public TGridDataServices {
public:
  using TGridDataServices::TGridDataServices;
  TWinControl* CreateFooterPanel() override { return new PaintCountingPanel(&grid_); }
};

}  // namespace

// The bar shows 44 pixels above the cell it serves and learns the grid and the cell; by mode it
// follows the current cell or the hovered one, and a bar that shows goes away on the next cell.
TEST(StringGridPopupToolBar, ShownOverTheCellItsModeChooses) {
  struct Step {
    int col, row;
    bool shown;  // afterwards
  };
  struct Case {
    const char* name;
    TPopupToolBarMode mode;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // The current cell is (1, 1).
      {"active cell", tbActiveCell, {{2, 2, false}, {1, 1, true}, {1, 1, true}, {3, 2, false}, {1, 1, true}}},
      {"hover cell", tbHoverCell, {{2, 2, true}, {2, 2, true}, {3, 2, false}, {3, 2, true}, {0, 3, false}, {0, 3, true}}},
      {"hover normal cell", tbHoverNormalCell, {{0, 3, false}, {3, 0, false}, {2, 2, true}, {0, 3, false}, {0, 3, false}}},
      {"none", tbNone, {{1, 1, false}, {2, 2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentStage s;
    TQvStringGrid& g = *s.grid;
    auto* bar = new TGridPopupToolBar(s.form.get());
    g.SetPopupToolBar(bar);
    g.PopupToolBarMode = c.mode;
    g.SetCol(1);
    g.SetRow(1);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(testing::Message() << "over " << step.col << "," << step.row);
      s.MoveOver(step.col, step.row);
      EXPECT_EQ(bar->Visible(), step.shown);
      if (!step.shown) continue;
      EXPECT_EQ(bar->Grid(), &g);
      EXPECT_EQ(bar->Col(), step.col);
      EXPECT_EQ(bar->Row(), step.row);
      const TRect r = g.CellRect(step.col, step.row);
      const TPoint at = g.ClientToScreen(Point(r.Left, r.Top - 44));
      EXPECT_EQ(bar->Left(), at.X);
      EXPECT_EQ(bar->Top(), at.Y);
    }
  }
}

// Leaving the grid takes the bar away, unless the mouse went onto the bar; a component that is
// no tool bar is never shown.
TEST(StringGridPopupToolBar, HiddenWhenTheMouseLeavesTheGridElsewhere) {
  CurrentStage s;
  TQvStringGrid& g = *s.grid;
  auto* bar = new TGridPopupToolBar(s.form.get());
  g.SetPopupToolBar(bar);
  g.PopupToolBarMode = tbHoverCell;
  s.MoveOver(2, 2);
  ASSERT_TRUE(bar->Visible());
  const TPoint onBar = bar->ClientToScreen(Point(5, 5));
  QCursor::setPos(onBar.X, onBar.Y);
  g.Perform(CM_MOUSELEAVE);
  EXPECT_TRUE(bar->Visible());
  const TPoint away = g.ClientToScreen(Point(600, 600));
  QCursor::setPos(away.X, away.Y);
  g.Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(bar->Visible());

  auto* panel = new TPanel(s.form.get());
  panel->SetParent(s.form.get());
  panel->Hide();
  g.SetPopupToolBar(panel);
  s.MoveOver(3, 3);
  EXPECT_FALSE(panel->Visible());
}

// A change in the last row, while it shows the floating footer, repaints the footer panel; a
// change elsewhere does not.
TEST(StringGridFooter, LastRowChangeRepaintsTheFooterPanel) {
  GridDataServicesScope scope([](TBaseGrid& Grid) { return std::make_unique<FooterData>(&Grid); });
  CurrentStage s;
  TQvStringGrid& g = *s.grid;
  auto* footer = dynamic_cast<PaintCountingPanel*>(g.FooterPanel());
  ASSERT_NE(footer, nullptr);
  footer->SetParent(s.form.get());
  footer->SetBounds(0, 300, 500, 20);
  footer->Show();
  g.SetFooterInLastRow(true);
  Application->ProcessMessages();
  int before = footer->paints;
  g.SetCells(2, 2, "Tor");
  Application->ProcessMessages();
  EXPECT_EQ(footer->paints, before);
  g.SetCells(2, g.RowCount() - 1, "3:1");
  Application->ProcessMessages();
  EXPECT_GT(footer->paints, before);
}

// The grid keeps arrows and characters; Tab with goTabs, but not while Ctrl is held.
TEST(StringGridKeys, DialogCodesFollowTheOptionsAndCtrl) {
  CurrentStage s;
  TQvStringGrid& g = *s.grid;
  std::vector<LRESULT> codes;
  g.OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { codes.push_back(g.Perform(WM_GETDLGCODE, VK_TAB)); };
  g.SetFocus();
  g.SetOptions(g.Options() | goTabs);
  SendKey(&g, 'A');
  SendKey(&g, 'A', ssCtrl);
  g.SetOptions(g.Options() & ~goTabs);
  SendKey(&g, 'A');
  ASSERT_EQ(codes.size(), 3u);
  for (LRESULT code : codes) {
    EXPECT_TRUE(code & DLGC_WANTARROWS);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
  }
  EXPECT_TRUE(codes[0] & DLGC_WANTTAB);
  EXPECT_FALSE(codes[1] & DLGC_WANTTAB) << "Ctrl+Tab belongs to the form";
  EXPECT_FALSE(codes[2] & DLGC_WANTTAB);
}
