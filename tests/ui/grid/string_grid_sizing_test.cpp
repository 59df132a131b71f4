// The string grid under the mouse and the keyboard: the reactions to a column or row the user
// sizes, the pop-up tool bar over a cell, and the keys the grid claims from the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/application.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/popup_tool_bar.h"
#include "ui/grid/string_grid.h"

namespace {

// Columns and rows 64 x 20, one fixed row and column, sized with the left button.
struct SizingStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  SizingStage() {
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
    grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
    form->Show();
    Application->ProcessMessages();
  }
  void Drag(int X, int Y, int ToX, int ToY) {
    grid->Perform(WM_LBUTTONDOWN, 0, (static_cast<LPARAM>(Y) << 16) | X);
    grid->Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(ToY) << 16) | ToX);
    grid->Perform(WM_LBUTTONUP, 0, (static_cast<LPARAM>(ToY) << 16) | ToX);
  }
  // The mouse moves to the middle of a cell.
  void MoveOver(int ACol, int ARow) {
    const TRect r = grid->CellRect(ACol, ARow);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    grid->Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(y) << 16) | x);
  }
  // The pointer rests at a client point: the cursor the grid chooses there.
  TCursor CursorAt(int X, int Y) {
    const TPoint screen = grid->ClientToScreen(Point(X, Y));
    QCursor::setPos(screen.X, screen.Y);
    QMouseEvent move(QEvent::MouseMove, QPointF(X, Y), QPointF(screen.X, screen.Y), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->Widget(), &move);
    return ShownControlCursor(*grid);
  }
};

}  // namespace

TEST(StringGridSizing, SizedColumnEndsWithItsEventAndTheUpdatedWidth) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  std::vector<int> ended;
  g.OnEndColumnSize = [&](TObject*, int ACol) { ended.push_back(ACol); };
  g.OnUpdateColumnSize = [](TObject*, int, int& AWidth) {
    if (AWidth > 80) AWidth = 100;
  };
  s.Drag(127, 5, 147, 5);  // the right edge of column 1, 20 pixels further
  EXPECT_EQ(g.ColWidths(1), 100);
  EXPECT_EQ(ended, std::vector<int>{1});
  // A width set by program is no user sizing.
  g.SetColWidths(2, 90);
  EXPECT_EQ(g.ColWidths(2), 90);
  EXPECT_EQ(ended.size(), 1u);
}

TEST(StringGridSizing, AllColumnsScaleWithTheSizedOneButFixedOnesStay) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  g.MouseActions()->SetAllColumnSize(true);
  g.SetColWidths(3, 40);
  s.Drag(127, 5, 191, 5);  // column 1 from 64 to 128: doubled
  EXPECT_EQ(g.ColWidths(1), 128);
  EXPECT_EQ(g.ColWidths(2), 128);
  EXPECT_EQ(g.ColWidths(3), 80);
  EXPECT_EQ(g.ColWidths(0), 64);
}

TEST(StringGridSizing, AllRowsTakeTheSizedRowsHeight) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  g.MouseActions()->SetAllRowSize(true);
  std::vector<int> ended;
  g.OnEndRowSize = [&](TObject*, int ARow) { ended.push_back(ARow); };
  g.SetCurrentRow(3);
  s.Drag(5, 39, 5, 59);  // the lower edge of row 1, 20 pixels further: doubled
  EXPECT_EQ(g.RowHeights(1), 40);
  EXPECT_EQ(g.RowHeights(4), 40);
  EXPECT_EQ(g.RowHeights(0), 20);  // the fixed row keeps its height
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(ended, std::vector<int>{1});
}

// A border the handlers refuse shows no split cursor and keeps its size when dragged; its
// neighbour still sizes. Column borders ask OnColumnSize in the fixed row, row borders OnRowSize in
// the fixed column, each only with its sizing option.
TEST(StringGridSizing, RefusedBordersShowNoSplitCursorAndKeepTheirSize) {
  struct Case {
    const char* name;
    bool columns;       // a column border (else a row border)
    int refused;        // the index the handler refuses
    int index;          // the border dragged: the right edge of this column / lower edge of this row
    bool option;        // the sizing option stays on
    int asked;          // the index the handler heard first (-1: not asked)
    TCursor cursor;     // over the border before the press
    int size;           // after a drag of 20 pixels
  };
  const Case cases[] = {
      {"refused column", true, 2, 2, true, 2, crDefault, 64},
      {"allowed column", true, 2, 1, true, 1, crHSplit, 84},
      {"refused row", false, 2, 2, true, 2, crDefault, 20},
      {"allowed row", false, 2, 3, true, 3, crVSplit, 40},
      {"column without goColSizing", true, 2, 2, false, -1, crDefault, 64},
      {"row without goRowSizing", false, 2, 2, false, -1, crDefault, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizingStage s;
    TQvStringGrid& g = *s.grid;
    if (!c.option) g.SetOptions(g.Options() & ~(c.columns ? goColSizing : goRowSizing));
    std::vector<int> asked;
    auto handler = [&](TObject* Sender, int Index, bool& Allow) {
      EXPECT_EQ(Sender, &g);
      EXPECT_TRUE(Allow);
      asked.push_back(Index);
      if (Index == c.refused) Allow = false;
    };
    if (c.columns)
      g.OnColumnSize = handler;
    else
      g.OnRowSize = handler;
    // Column i's right edge lies at 64 (i + 1) - 1, row i's lower edge at 20 (i + 1) - 1.
    const int edge = (c.columns ? 64 : 20) * (c.index + 1) - 1;
    const int x = c.columns ? edge : 5, y = c.columns ? 5 : edge;
    EXPECT_EQ(s.CursorAt(x, y), c.cursor);
    if (c.asked >= 0) {
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.front(), c.asked);
    } else {
      EXPECT_TRUE(asked.empty());
    }
    s.Drag(x, y, c.columns ? x + 20 : x, c.columns ? y : y + 20);
    EXPECT_EQ(c.columns ? g.ColWidths(c.index) : g.RowHeights(c.index), c.size);
    // Merely resting on a border is no sizing: a width set by program afterwards ends none.
    int ended = 0;
    g.OnEndColumnSize = [&](TObject*, int) { ++ended; };
    g.OnEndRowSize = [&](TObject*, int) { ++ended; };
    s.CursorAt(x, y);
    g.SetColWidths(3, 70);
    g.SetRowHeights(3, 25);
    EXPECT_EQ(ended, 0);
  }
}

// A row refusal also ends a column sizing found at the same point (the corner of the fixed cell),
// and the refusal clears the mark of a fixed-column sizing.
TEST(StringGridSizing, ARowRefusalAtTheFixedCornerEndsTheColumnSizing) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  g.OnRowSize = [](TObject*, int, bool& Allow) { Allow = false; };
  g.ColumnSizingDrag = true;
  g.OnColumnSize = [](TObject*, int, bool& Allow) { Allow = false; };
  s.Drag(63, 19, 83, 19);  // the fixed cell's right and lower edge at once
  EXPECT_EQ(g.ColWidths(0), 64);
  EXPECT_EQ(g.RowHeights(0), 20);
  EXPECT_FALSE(g.ColumnSizingDrag);
}

TEST(StringGridSizing, RowCountWithHiddenCountsTheRowsPutAway) {
  SizingStage s;
  TQvStringGrid& g = *s.grid;
  EXPECT_EQ(g.GetRowCountWithHidden(), 6);
  // Two rows kept in the store of hidden rows, as the hidden-row feature puts them away.
  for (int idx : {7, 2}) g.HiddenRowItems()->Add()->SetIdx(idx);
  EXPECT_EQ(g.GetRowCountWithHidden(), 8);
}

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
    SizingStage s;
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
  SizingStage s;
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

// The grid keeps arrows and characters; Tab with goTabs, but not while Ctrl is held.
TEST(StringGridKeys, DialogCodesFollowTheOptionsAndCtrl) {
  SizingStage s;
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
