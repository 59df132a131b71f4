#include <gtest/gtest.h>

#include "grid_fixture.h"

#include "platform/gui/grid/grid_axis.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QScrollBar>

namespace {
TRect R(int l, int t, int r, int b) { return Rect(l, t, r, b); }
}  // namespace

TEST(GridView, TopRowAndLeftColAreClampedToWhatCanScroll) {
  GridStage s;  // 200 x 105: rows 1..3 fit whole below the fixed row, columns 1..2 right of it
  LoggingGrid& g = *s.grid;
  struct Case {
    bool rows;
    int value;
    int expected;
  } cases[] = {{true, 0, 1}, {true, 2, 2}, {true, 99, 2}, {false, -5, 1}, {false, 2, 2}, {false, 10, 3}};
  for (const Case& c : cases) {
    if (c.rows) {
      g.SetTopRow(c.value);
      EXPECT_EQ(g.TopRow(), c.expected) << "top row " << c.value;
    } else {
      g.SetLeftCol(c.value);
      EXPECT_EQ(g.LeftCol(), c.expected) << "left col " << c.value;
    }
  }
  EXPECT_EQ(g.VisibleRowCount(), 3);
  EXPECT_EQ(g.VisibleColCount(), 2);
  g.log.clear();
  g.SetTopRow(2);  // no change: no notice
  g.SetTopRow(1);
  EXPECT_EQ(g.log, (std::vector<std::string>{"TopLeftChanged"}));
}

// The last top row, found by walking back from the last row over the rows that fit, against the
// same answer read from the laid-out offsets: rows of many heights, hidden ones (height 0) among
// them, at the top, at the bottom and in runs, grids whose rows all fit, and runs of hidden rows
// too long to walk over.
TEST(GridView, TheLastTopRowMatchesTheLaidOutOffsetsWithHiddenAndTallRows) {
  GridStage s;  // no scroll bars: the client height is the rows' room
  LoggingGrid& g = *s.grid;
  auto check = [&](const std::vector<int>& heights, const std::string& label) {
    const int rows = static_cast<int>(heights.size());
    g.SetRowCount(rows);
    g.SetFixedRows(rows > 1 ? 1 : 0);
    TGridAxis model;
    model.SetDefaultSize(24);
    model.SetLineWidth(1);
    model.SetCount(rows);
    for (int r = 0; r < rows; ++r) {
      g.SetRowHeights(r, heights[static_cast<std::size_t>(r)]);
      model.SetSize(r, heights[static_cast<std::size_t>(r)]);
    }
    // The laid-out answer: the first row from which the last one is shown whole.
    const int fixed = g.FixedRows(), last = rows - 1;
    const std::int64_t avail = g.ClientHeight() - model.Start(fixed), end = model.Start(last + 1);
    int expected = std::max(fixed, last);
    if (avail > 0) {
      int t = std::max(0, model.IndexAt(std::max<std::int64_t>(0, end - avail)));
      if (t < model.Count() && model.Start(t) < end - avail) ++t;
      expected = std::clamp(t, fixed, std::max(fixed, last));
    }
    g.SetTopRow(rows);
    ASSERT_EQ(g.TopRow(), expected) << label;
  };
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<int> heights(1 + rng() % 12);
    for (int& h : heights) {
      const int kind = static_cast<int>(rng() % 4);
      h = kind == 0 ? 0 : kind == 1 ? 24 : kind == 2 ? 79 + static_cast<int>(rng() % 3) : static_cast<int>(rng() % 60);
    }
    check(heights, "round " + std::to_string(round));
  }
  for (const int hiddenRun : {4095, 4096, 4097, 9000}) {
    std::vector<int> heights(static_cast<std::size_t>(hiddenRun) + 4, 0);
    heights[0] = heights[1] = 24;
    heights[heights.size() - 2] = 30;
    heights.back() = 24;
    check(heights, "hidden run " + std::to_string(hiddenRun) + " above the last two rows");
    heights[heights.size() - 2] = 0;
    check(heights, "hidden run " + std::to_string(hiddenRun) + " above the last row");
  }
}

TEST(GridView, CellRectCoversShownAndPartlyShownCellsOnly) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  struct Case {
    int col, row, top;
    TRect expected;
  } cases[] = {
      {0, 0, 1, R(0, 0, 64, 24)},       {1, 1, 1, R(65, 25, 129, 49)},
      {3, 1, 1, R(195, 25, 259, 49)},   // partly shown: whole rectangle
      {4, 1, 1, {}},                    // right of the view
      {1, 4, 1, R(65, 100, 129, 124)},  // partly shown last row
      {1, 1, 2, {}},                    // scrolled above the view
      {1, 2, 2, R(65, 25, 129, 49)},    {0, 2, 2, R(0, 25, 64, 49)},
      {5, 0, 1, {}},                    {-1, 0, 1, {}},
  };
  for (const Case& c : cases) {
    g.SetTopRow(c.top);
    EXPECT_EQ(g.CellRect(c.col, c.row), c.expected) << c.col << "," << c.row << " top " << c.top;
  }
  g.SetTopRow(1);
  g.SetRowHeights(2, 0);
  EXPECT_EQ(g.CellRect(1, 2), TRect{});
  EXPECT_EQ(g.CellRect(1, 3), R(65, 50, 129, 74));
}

TEST(GridView, MouseToCellGivesMinusOneOutsideTheCells) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetColCount(3);  // columns end at 195
  struct Case {
    int x, y, col, row;
  } cases[] = {{0, 0, 0, 0},   {64, 24, 0, 0},   {65, 25, 1, 1},   {129, 49, 1, 1},
               {194, 104, 2, 4}, {195, 10, -1, 0}, {10, 105, 0, -1}, {-1, -1, -1, -1}};
  for (const Case& c : cases) {
    int col = 0, row = 0;
    g.MouseToCell(c.x, c.y, col, row);
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  g.SetRowHeights(2, 0);  // a hidden row is never hit
  EXPECT_EQ(g.MouseCoord(70, 50).Y, 3);
}

TEST(GridView, RightToLeftMirrorsColumnsAndHits) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetRightToLeft(true);
  EXPECT_EQ(g.CellRect(0, 0), R(136, 0, 200, 24));
  EXPECT_EQ(g.CellRect(1, 1), R(71, 25, 135, 49));
  EXPECT_EQ(g.MouseCoord(199, 0).X, 0);
  EXPECT_EQ(g.MouseCoord(100, 30).X, 1);
}

TEST(GridView, ThumbOfALongGridMapsOntoRowsThroughTheSevenBitRange) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetRowCount(10000);  // 3 rows shown, last top row 9997
  TGridScrollInfo info = g.ScrollInfo(SB_VERT);
  EXPECT_EQ(info.Max, 127);
  struct Case {
    int code, pos, top;
  } cases[] = {
      {SB_THUMBPOSITION, 64, 5038},  // MulDiv(64, 10000 - 3 - 1, 127) + 1
      {SB_LINEDOWN, 0, 5039},        {SB_PAGEUP, 0, 5036},
      {SB_THUMBTRACK, 10, 5036},     // tracking is off: the view stays
      {SB_BOTTOM, 0, 9997},          {SB_THUMBPOSITION, 127, 9997},
      {SB_TOP, 0, 1},                {SB_LINEUP, 0, 1},
  };
  for (const Case& c : cases) {
    g.Perform(WM_VSCROLL, MakeScrollWParam(c.code, c.pos));
    EXPECT_EQ(g.TopRow(), c.top) << "code " << c.code << " pos " << c.pos;
  }
  g.SetTopRow(5038);
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Pos, 64);
  g.SetOptions(g.Options() | goThumbTracking);
  g.Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBTRACK, 0));
  EXPECT_EQ(g.TopRow(), 1);

  g.SetRowCount(20);  // short grid: one thumb step per row
  info = g.ScrollInfo(SB_VERT);
  EXPECT_EQ(info.Max, 16);
  g.Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 5));
  EXPECT_EQ(g.TopRow(), 6);
  g.SetRowCount(3);
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 0);
}

TEST(GridView, PaintDrawsEachShownCellOnceFixedFirst) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  s.Show();
  g.SetRowHeights(2, 0);
  g.logDraw = true;
  g.Repaint();
  Application->ProcessMessages();
  // Rows 0, 1, 3, 4 (row 2 hidden) by columns 0..3 (column 3 partly shown).
  std::vector<std::pair<int, int>> expected;
  for (int r : {0, 1, 3, 4})
    for (int c = 0; c <= 3; ++c) expected.emplace_back(c, r);
  ASSERT_FALSE(g.drawn.empty());
  std::vector<std::pair<int, int>> firstPass(g.drawn.begin(),
                                             g.drawn.begin() + static_cast<long>(std::min(g.drawn.size(), expected.size())));
  EXPECT_EQ(firstPass, expected);
}

TEST(GridView, ScrollBarsTakeTheirRoomAndDriveTheView) {
  GridStage s(200, 105);
  LoggingGrid& g = *s.grid;
  g.SetColCount(3);  // 195 wide: fits without a vertical bar
  g.SetRowCount(4);  // 100 high: fits
  g.SetScrollBars(ssBoth);
  s.Show();
  EXPECT_FALSE(g.ScrollBarShown(SB_VERT));
  EXPECT_FALSE(g.ScrollBarShown(SB_HORZ));
  g.SetRowCount(40);  // a vertical bar, whose room makes the columns need a horizontal one too
  EXPECT_TRUE(g.ScrollBarShown(SB_VERT));
  EXPECT_TRUE(g.ScrollBarShown(SB_HORZ));
  const TRect client = g.GridClientRect();
  EXPECT_LT(client.Right, 195);
  EXPECT_LT(client.Bottom, 105);
  // A click below the vertical thumb pages down.
  QWidget* bar = g.Widget()->childAt(client.Right + 3, client.Bottom / 2);
  ASSERT_NE(bar, nullptr);
  const QPointF at(3, bar->height() * 3 / 4);  // on the track, below the thumb
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QApplication::sendEvent(bar, &release);
  EXPECT_GT(g.TopRow(), 1);
  EXPECT_EQ(g.TopRow(), 1 + g.VisibleRowCount());
  g.SetRowCount(3);
  EXPECT_FALSE(g.ScrollBarShown(SB_VERT));
}

TEST(GridView, AGivenPageSizesTheThumbAndLeavesRangeAndPosition) {
  GridStage s(200, 105);
  LoggingGrid& g = *s.grid;
  g.SetColCount(3);
  g.SetRowCount(1000);
  g.SetScrollBars(ssVertical);
  s.Show();
  g.SetTopRow(500);
  const TRect client = g.GridClientRect();
  auto* bar = qobject_cast<QScrollBar*>(g.Widget()->childAt(client.Right + 3, client.Bottom / 2));
  ASSERT_NE(bar, nullptr);
  const int pos = bar->value();
  EXPECT_EQ(bar->maximum(), 127);
  EXPECT_EQ(bar->pageStep(), g.VisibleRowCount());
  g.SetScrollPage(SB_VERT, 40);
  EXPECT_EQ(bar->pageStep(), 40);
  EXPECT_EQ(bar->maximum(), 127);
  EXPECT_EQ(bar->value(), pos);
  // The page holds while the view moves; 0 gives the rows in view again.
  g.SetTopRow(900);
  EXPECT_EQ(bar->pageStep(), 40);
  EXPECT_EQ(g.ScrollPage(SB_VERT), 40);
  g.SetScrollPage(SB_VERT, 0);
  EXPECT_EQ(bar->pageStep(), g.VisibleRowCount());
}

// A move of the current cell paints the old and the new cell (and what touches their lines), not
// the grid; a scroll by a row moves the picture and paints only the rows that come into view.
TEST(GridView, AMoveOfTheCurrentCellOrAScrollPaintsOnlyWhatChanged) {
  GridStage s;
  LoggingGrid& g = *s.grid;
  g.SetRowCount(40);
  s.Show();
  g.logDraw = true;
  auto rowsDrawn = [&g] {
    std::set<int> rows;
    for (const auto& [c, r] : g.drawn) rows.insert(r);
    return rows;
  };
  g.drawn.clear();
  g.SetCol(2);  // from (1, 1) to (2, 1)
  Application->ProcessMessages();
  ASSERT_FALSE(g.drawn.empty());
  for (int r : rowsDrawn()) EXPECT_LE(r, 2) << "row " << r << " lies away from the changed cells";

  g.drawn.clear();
  g.SetTopRow(2);  // rows 2..5 in view now; 4 and 5 come in at the bottom
  Application->ProcessMessages();
  ASSERT_FALSE(g.drawn.empty());
  for (int r : rowsDrawn()) EXPECT_GE(r, 4) << "row " << r << " was in view before and only moved";
}

// A click far from the current cell paints the cell left and the cell clicked, not the cells
// between them (those within the two cells' bounds included).
TEST(GridView, AMoveOfTheCurrentCellFarAwayPaintsNothingBetween) {
  GridStage s(400, 300);
  LoggingGrid& g = *s.grid;
  g.SetColCount(8);
  g.SetRowCount(20);
  s.Show();
  g.logDraw = true;
  g.drawn.clear();
  g.MoveColRow(5, 10, true, true);  // from (1, 1)
  Application->ProcessMessages();
  ASSERT_FALSE(g.drawn.empty());
  auto near = [](int C, int R, int ToC, int ToR) { return std::abs(C - ToC) <= 1 && std::abs(R - ToR) <= 1; };
  bool sawNew = false;
  for (const auto& [c, r] : g.drawn) {
    EXPECT_TRUE(near(c, r, 1, 1) || near(c, r, 5, 10)) << "cell " << c << "," << r << " lies between";
    sawNew = sawNew || (c == 5 && r == 10);
  }
  EXPECT_TRUE(sawNew);
}
