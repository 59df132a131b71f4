// The string grid's reactions to a column or row the user sizes with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/application.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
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
