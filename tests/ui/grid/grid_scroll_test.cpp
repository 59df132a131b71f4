// The string grid's scrolling: proportional thumbs, thumb-tracking hints and synchronous
// scrolling, the cell scroll bar, drag scrolling near the edges and the swipe glide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "tests/support/grid_data_scope.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/html_hint_window.h"
#include "platform/kernel/application.h"
#include "platform/kernel/timer.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "platform/gui/scrollbar.h"

namespace {

class ScrollGrid : public TQvStringGrid {
public:
  using TQvStringGrid::DragOver;
  using TQvStringGrid::TQvStringGrid;
};

// A grid of 20 columns and 1000 rows on a form, 400 x 300.
struct ScrollStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  ScrollGrid* grid;
  ScrollStage() {
    form->SetBounds(0, 0, 420, 320);
    grid = new ScrollGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 300);
    grid->SetColCount(20);
    grid->SetRowCount(1000);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(20);
  }
  // Three rows and columns that all fit, shown.
  void ShowFitting() {
    grid->SetRowCount(3);
    grid->SetColCount(3);
    form->Show();
    Application->ProcessMessages();
  }
  void VScroll(int Code, int Pos, LPARAM Source = 0) {
    grid->Perform(WM_VSCROLL, MakeScrollWParam(Code, Pos), Source);
  }
};

}  // namespace

TEST(ScrollArithmetic, ProportionalThumbs) {
  struct Case {
    const char* name;
    bool vertical;
    int avail, fixed, total, before, current;
    bool changes;
    TWindowScrollInfo info;
  };
  const std::vector<Case> cases = {
      // f = 435 / 2000: Max = (f + 127) / (1 - f), the page Max - 126.
      {"long grid at its start", false, 500, 65, 2000, 0, 9, true, {0, 162, 36, 0}},
      {"long grid scrolled", false, 500, 65, 2000, 1000, 9, true, {0, 162, 36, 85}},
      {"all columns fit", false, 500, 65, 435, 0, 9, false, {}},
      {"no scrolling columns", false, 500, 65, 0, 0, 9, false, {}},
      // f = 0.9999: the page would be far above 10000.
      {"page of 10000 or more", false, 10064, 65, 10000, 0, 9, false, {}},
      {"rows, top", true, 300, 21, 20001, 0, 0, true, {0, 128, 2, 0}},
      {"rows, scrolled", true, 300, 21, 20001, 10000, 0, true, {0, 128, 2, 64}},
      {"rows fit", true, 300, 21, 279, 0, 0, false, {}},
      {"no rows", true, 300, 21, 0, 0, 0, false, {}},
      // Taller than its rows, yet not every row in view (the fixed rows take room): thumb at 127.
      {"rows taller than the total", true, 300, 100, 250, 0, 0, true, {0, 639, 513, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto thumb = c.vertical ? ProportionalVThumb(c.avail, c.fixed, c.total, c.before)
                                  : ProportionalHThumb(c.avail, c.fixed, c.total, c.before, c.current);
    ASSERT_EQ(thumb.has_value(), c.changes);
    if (c.changes) {
      EXPECT_EQ(*thumb, c.info);
    }
  }
}

TEST(ScrollArithmetic, ThumbToCellAndCellScrollBar) {
  // Position 4 over 127 rows to scroll, one fixed row: row 5.
  EXPECT_EQ(ThumbPosToCell(4, 1 + 10 + 127, 10, 1), 5);
  EXPECT_EQ(ThumbPosToCell(127, 1 + 10 + 500, 10, 1), 501);
  EXPECT_EQ(ThumbPosToCell(0, 50, 10, 2), 2);

  struct Case {
    int code, pos, from, to;
    bool changed;
  };
  const std::vector<Case> cases = {
      {SB_LINEDOWN, 0, 100, 100, false},  // at its maximum
      {SB_LINEDOWN, 0, 95, 100, true},   {SB_LINEUP, 0, 50, 40, true},      {SB_LINEUP, 0, 0, 0, false},
      {SB_PAGEDOWN, 0, 0, 100, true},    {SB_PAGEUP, 0, 100, 0, true},      {SB_THUMBTRACK, 33, 0, 33, true},
      {SB_THUMBTRACK, 500, 0, 100, true}, {SB_ENDSCROLL, 0, 20, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " from " << c.from);
    TCellScrollBar bar;
    bar.Position = c.from;
    EXPECT_EQ(bar.Scroll(c.code, c.pos), c.changed);
    EXPECT_EQ(bar.Position, c.to);
  }
}

TEST(GridScroll, ThumbTrackingHintAndSynch) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  g.SetScrollHints(shVertical);
  ASSERT_NE(g.ScrollHintWindow(), nullptr);
  const int span = g.RowCount() - g.VisibleRowCount() - g.FixedRows();
  int hintRow = -1;
  g.OnScrollHint = [&](TObject*, int ARow, std::string& Text) {
    hintRow = ARow;
    if (ARow > 900) Text += " (end)";
  };
  stage.VScroll(SB_THUMBTRACK, 4);
  EXPECT_EQ(hintRow, MulDiv(4, span, 127) + 1);
  EXPECT_EQ(g.ScrollHintWindow()->Hint(), "Row : " + std::to_string(hintRow));
  EXPECT_TRUE(g.ScrollHintShowing());
  EXPECT_EQ(g.ScrollHintWindow()->Color(), g.HintColor);
  EXPECT_EQ(g.LastScrollCode(), SB_THUMBTRACK);
  stage.VScroll(SB_THUMBTRACK, 127);
  EXPECT_EQ(g.ScrollHintWindow()->Hint(), "Row : " + std::to_string(span + 1) + " (end)");
  stage.VScroll(SB_ENDSCROLL, 0);
  EXPECT_FALSE(g.ScrollHintShowing());
  EXPECT_FALSE(g.ScrollHintWindow()->Showing());
  // The horizontal thumb shows no hint with vertical hints only.
  g.Perform(WM_HSCROLL, MakeScrollWParam(SB_THUMBTRACK, 3), 0);
  EXPECT_FALSE(g.ScrollHintShowing());

  // With ScrollSynch the top row follows the thumb at once.
  g.ScrollSynch = true;
  g.SetTopRow(1);
  stage.VScroll(SB_THUMBTRACK, 64);
  EXPECT_EQ(g.TopRow(), MulDiv(64, span, 127) + 1);
  g.SetLeftCol(1);
  const int colSpan = g.ColCount() - g.VisibleColCount() - g.FixedCols();
  g.Perform(WM_HSCROLL, MakeScrollWParam(SB_THUMBTRACK, 127), 0);
  EXPECT_EQ(g.LeftCol(), colSpan + 1);
}

TEST(GridScroll, CellScrollBarMovesTheCellValue) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  TCellGraphic* graphic = g.NewCellGraphic(2, 3);
  ASSERT_NE(graphic, nullptr);
  graphic->SetCellType(ctScrollbar);
  g.ShowCellScrollBar(2, 3, 0, 100, 95);
  std::vector<std::string> fired;
  g.OnScrollCell = [&](TObject*, int ACol, int ARow, int Pos, int Min, int Max) {
    fired.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + ":" + std::to_string(Pos) + " " +
                    std::to_string(Min) + ".." + std::to_string(Max));
  };
  const int top = g.TopRow();
  EXPECT_EQ(g.Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEDOWN, 0), g.CellScrollBarSource()), 1);
  EXPECT_EQ(graphic->CellIndex(), 100);
  // At its maximum a further step changes nothing and tells nobody; the grid itself never moved.
  EXPECT_EQ(g.Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEDOWN, 0), g.CellScrollBarSource()), 0);
  EXPECT_EQ(fired, std::vector<std::string>{"2,3:100 0..100"});
  EXPECT_EQ(g.TopRow(), top);
}

TEST(GridScroll, CellScrollBarIsLaidOverItsCellAndFollowsIt) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  TCellGraphic* graphic = g.NewCellGraphic(2, 3);
  graphic->SetCellType(ctScrollbar);
  TScrollBar* bar = g.CellHoverBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->Visible());
  g.ShowCellScrollBar(2, 3, 0, 100, 40);
  const TRect cell = g.CellRect(2, 3);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->BoundsRect(), Rect(cell.Right - 17, cell.Top, cell.Right, cell.Bottom));
  EXPECT_EQ(bar->Position(), 40);
  EXPECT_EQ(bar->Max(), 100);
  g.Perform(WM_VSCROLL, MakeScrollWParam(SB_PAGEDOWN, 0), g.CellScrollBarSource());
  EXPECT_EQ(bar->Position(), 100);
  g.HideCellScrollBar();
  EXPECT_FALSE(bar->Visible());
}

// After the view moved the shown bar stays on its cell; with the cell scrolled out of view it
// keeps no height.
TEST(GridScroll, CellScrollBarMovesWithItsCellWhenTheViewScrolls) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  stage.form->Show();
  Application->ProcessMessages();
  g.NewCellGraphic(2, 5)->SetCellType(ctScrollbar);
  TScrollBar* bar = g.CellHoverBar();
  ASSERT_NE(bar, nullptr);
  g.ShowCellScrollBar(2, 5, 0, 100, 40);
  g.SetTopRow(3);
  Application->ProcessMessages();
  const TRect cell = g.CellRect(2, 5);
  EXPECT_EQ(bar->BoundsRect(), Rect(cell.Right - 17, cell.Top, cell.Right, cell.Bottom));
  g.SetTopRow(40);
  Application->ProcessMessages();
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Height(), 0);
  g.SetTopRow(1);
  Application->ProcessMessages();
  EXPECT_EQ(bar->BoundsRect(), Rect(g.CellRect(2, 5).Right - 17, g.CellRect(2, 5).Top, g.CellRect(2, 5).Right,
                                    g.CellRect(2, 5).Bottom));
}

// The mouse over a scroll-bar cell lays the bar over it, with the cell's position and range; the
// user's moves of the bar land in the cell's position, and each change of it is
// reported once; over a plain cell the bar goes away.
TEST(GridScroll, CellScrollBarFollowsTheMouseAndFeedsItsMovesBack) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  g.HideColumn(0);  // the cell lies in display column 2 but real column 3
  TCellGraphic* graphic = g.NewCellGraphic(3, 4);
  graphic->SetCellType(ctScrollbar);
  graphic->SetCellIndex(30);
  g.SetCellScrollBarRange(2, 4, 20, 200);
  EXPECT_EQ(graphic->CellAngle(), 20);
  EXPECT_EQ(graphic->CellErrFrom(), 200);
  std::vector<std::string> fired;
  g.OnScrollCell = [&](TObject*, int ACol, int ARow, int Pos, int Min, int Max) {
    fired.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + ":" + std::to_string(Pos) + " " +
                    std::to_string(Min) + ".." + std::to_string(Max));
  };
  auto moveTo = [&](int ACol, int ARow) {
    const TRect r = g.CellRect(ACol, ARow);
    g.Perform(WM_MOUSEMOVE, 0, (static_cast<LPARAM>(r.Top + 3) << 16) | (r.Left + 3));
  };
  TScrollBar* bar = g.CellHoverBar();
  ASSERT_NE(bar, nullptr);

  moveTo(1, 4);
  EXPECT_FALSE(bar->Visible());
  moveTo(2, 4);
  ASSERT_TRUE(bar->Visible());
  const TRect cell = g.CellRect(2, 4);
  EXPECT_EQ(bar->BoundsRect(), Rect(cell.Right - 17, cell.Top, cell.Right, cell.Bottom));
  EXPECT_EQ(bar->Position(), 30);
  EXPECT_EQ(bar->Max(), 200);
  EXPECT_EQ(bar->PageSize(), 20);

  // A line step of the bar moves the cell by 10, a drag of the thumb to where it is dropped; a
  // step that the cell's range stops changes nothing and is not reported.
  bar->UserScroll(scLineDown, 31);
  EXPECT_EQ(graphic->CellIndex(), 40);
  EXPECT_EQ(bar->Position(), 40);
  bar->UserScroll(scTrack, 195);
  EXPECT_EQ(g.GetCellScrollBarPosition(3, 4), 195);
  bar->UserScroll(scLineDown, 196);
  EXPECT_EQ(graphic->CellIndex(), 200);
  bar->UserScroll(scLineDown, 200);
  EXPECT_EQ(fired, (std::vector<std::string>{"3,4:40 0..200", "3,4:195 0..200", "3,4:200 0..200"}));

  // Moving over another cell of the same row takes the bar away.
  moveTo(5, 4);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(g.CellScrollBar(), nullptr);
  // Writers leave cells without a scroll bar alone.
  g.SetCellScrollBarPosition(5, 4, 7);
  g.SetCellScrollBarRange(5, 4, 1, 2);
  EXPECT_EQ(g.GetCellScrollBarPosition(6, 4), -1);
  EXPECT_FALSE(g.IsTextScrollBarCell(2, 4));
  graphic->SetCellBoolean(true);
  EXPECT_TRUE(g.IsTextScrollBarCell(2, 4));
}

TEST(GridScroll, ProportionalThumbOnTheGrid) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  g.SetColCount(3);  // 3 x 64 fit in 400
  const TWindowScrollInfo before = g.WindowScrollInfo(SB_HORZ);
  g.SetScrollProportional(true);
  EXPECT_EQ(g.WindowScrollInfo(SB_HORZ), before);
  // A thousand rows of 20 in 300: a small page at the top.
  const TWindowScrollInfo v = g.WindowScrollInfo(SB_VERT);
  EXPECT_EQ(v.Page, v.Max - 126);
  EXPECT_GT(v.Page, 0);
  EXPECT_EQ(v.Pos, 0);
  g.SetColCount(40);
  g.UpdateProportionalHScroll();
  const TWindowScrollInfo h = g.WindowScrollInfo(SB_HORZ);
  EXPECT_GT(h.Page, 0);
  EXPECT_EQ(h.Page, h.Max - 126);
  // The window's bars show those pages, and give them up when the thumbs are no longer
  // proportional.
  EXPECT_EQ(g.ScrollPage(SB_VERT), v.Page);
  EXPECT_EQ(g.ScrollPage(SB_HORZ), h.Page);
  g.SetScrollProportional(false);
  EXPECT_EQ(g.ScrollPage(SB_VERT), 0);
  EXPECT_EQ(g.ScrollPage(SB_HORZ), 0);
}

TEST(GridScroll, FlatStylesKeepTheNormalBars) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  for (TScrollType type : {ssFlat, ssEncarta}) {
    g.SetScrollType(type);
    EXPECT_EQ(g.ScrollType, type);
    EXPECT_FALSE(g.FlatScrollBarsInitialised());
    EXPECT_EQ(g.ScrollBars(), ssBoth);
    g.SetScrollColor(clRed);
    g.SetScrollWidth(9);
    g.UpdateFlatScrollBars();
    EXPECT_EQ(g.FlatSetScrollInfo(SB_VERT, g.WindowScrollInfo(SB_VERT), true), 0);
  }
  g.SetScrollType(ssNormal);
  EXPECT_EQ(g.ScrollBars(), ssBoth);
}

// Setting ScrollBarAlways shows a bar with nothing to scroll at once, disabled; saNone gives the
// bar back to the engine.
TEST(GridScroll, ScrollBarAlwaysTakesEffectWhenSet) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  stage.ShowFitting();
  ASSERT_FALSE(g.ScrollBarShown(SB_VERT));
  g.SetScrollBarAlways(saVert);
  EXPECT_EQ(g.ScrollBarAlways, saVert);
  EXPECT_TRUE(g.ScrollBarShown(SB_VERT));
  EXPECT_FALSE(g.ScrollBarEnabled(SB_VERT));
  EXPECT_FALSE(g.ScrollBarShown(SB_HORZ));
  g.SetScrollBarAlways(saBoth);
  EXPECT_TRUE(g.ScrollBarShown(SB_HORZ));
  g.SetScrollBarAlways(saNone);
  EXPECT_FALSE(g.ScrollBarShown(SB_VERT));
  EXPECT_FALSE(g.ScrollBarShown(SB_HORZ));
}

// A new column count makes the stretch column take the room again, once the grid has a window;
// a grid without a parent only follows in the engine.
TEST(GridScroll, NewDimensionsStretchTheStretchColumn) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  stage.ShowFitting();
  g.ColumnSize()->SetStretchColumn(1);
  g.ColumnSize()->SetStretch(true);
  auto total = [&g] {
    int sum = 0;
    for (int c = 0; c < g.ColCount(); ++c) sum += g.ColWidths(c);
    return sum;
  };
  const int room = g.GridClientRect().Right - g.GridClientRect().Left;
  g.StretchColumns();
  EXPECT_EQ(g.ColWidths(1), room - 128);
  g.SetColCount(4);
  EXPECT_EQ(total(), room);
  EXPECT_EQ(g.ColWidths(1), room - 192);
  g.SetColCount(2);
  EXPECT_EQ(g.ColWidths(1), room - 64);

  TQvStringGrid loose(nullptr);
  loose.ColumnSize()->SetStretch(true);
  loose.SetColCount(3);
  EXPECT_EQ(loose.ColWidths(2), loose.DefaultColWidth());
}

namespace {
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

// A horizontal scroll repaints the footer panel (its column values follow the columns).
TEST(GridScroll, HorizontalScrollRepaintsTheFooterPanel) {
  GridDataServicesScope scope([](TBaseGrid& Grid) { return std::make_unique<FooterData>(&Grid); });
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  g.FloatingFooter()->SetVisible(true);
  stage.form->Show();
  auto* footer = dynamic_cast<PaintCountingPanel*>(g.FooterPanel());
  ASSERT_NE(footer, nullptr);
  footer->SetBounds(footer->Left(), footer->Top(), footer->Width(), 20);
  footer->Show();
  Application->ProcessMessages();
  const int before = footer->paints;
  const int left = g.LeftCol();
  g.Perform(WM_HSCROLL, MakeScrollWParam(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(g.LeftCol(), left + 1);
  EXPECT_GT(footer->paints, before);
  const int afterHorizontal = footer->paints;
  stage.VScroll(SB_LINEDOWN, 0);
  EXPECT_EQ(footer->paints, afterHorizontal);
}

// A change in the last row, while it shows the floating footer, repaints the footer panel; a
// change elsewhere does not.
TEST(StringGridFooter, LastRowChangeRepaintsTheFooterPanel) {
  GridDataServicesScope scope([](TBaseGrid& Grid) { return std::make_unique<FooterData>(&Grid); });
  ScrollStage s;
  TQvStringGrid& g = *s.grid;
  s.form->Show();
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

TEST(GridScroll, DragScrollMarginsAndDelays) {
  ScrollStage stage;
  ScrollGrid& g = *stage.grid;
  TDragScrollOptions& options = *g.DragScrollOptions();
  bool accept = true;
  // Inactive: no timer.
  g.DragOver(nullptr, 200, 5, dsDragMove, accept);
  EXPECT_EQ(g.DragScrollTimerObject(), nullptr);

  options.SetActive(true);
  options.Delays().SetInitialDelay(700);
  options.Delays().SetRepeatDelay(120);
  struct Case {
    int x, y;
    TDragScrollDirection dirs;
  };
  const std::vector<Case> cases = {{200, 5, dsdUp},   {200, 295, dsdDown},           {5, 150, dsdLeft},
                                   {395, 150, dsdRight}, {5, 5, dsdUp | dsdLeft}, {200, 150, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    g.DragOver(nullptr, c.x, c.y, dsDragEnter, accept);
    EXPECT_EQ(g.PendingDragScroll(), c.dirs);
    if (c.dirs == 0) {
      EXPECT_EQ(g.DragScrollTimerObject(), nullptr);
    } else {
      ASSERT_NE(g.DragScrollTimerObject(), nullptr);
      EXPECT_EQ(g.DragScrollTimerObject()->Interval(), 700u);
    }
    g.DragOver(nullptr, 0, 0, dsDragLeave, accept);
    EXPECT_EQ(g.DragScrollTimerObject(), nullptr);
  }

  // Near the bottom: the first step waits the initial delay, the next ones the repeat delay.
  g.SetTopRow(10);
  g.DragOver(nullptr, 200, 295, dsDragMove, accept);
  g.DragScrollTimer();
  EXPECT_EQ(g.TopRow(), 11);
  EXPECT_EQ(g.DragScrollTimerObject()->Interval(), 120u);
  // Still near the edge: the running timer keeps its repeat delay.
  g.DragOver(nullptr, 200, 296, dsDragMove, accept);
  EXPECT_EQ(g.DragScrollTimerObject()->Interval(), 120u);
  // The handler may turn the step around or veto it.
  g.OnDragScroll = [](TObject*, int, int, TDragScrollDirection& Dir, bool&) { Dir = dsdUp; };
  g.DragScrollTimer();
  EXPECT_EQ(g.TopRow(), 10);
  g.OnDragScroll = [](TObject*, int, int, TDragScrollDirection&, bool& Can) { Can = false; };
  g.DragScrollTimer();
  EXPECT_EQ(g.TopRow(), 10);
  g.OnDragScroll = nullptr;
  // At the first scrolling row an upward step stops.
  g.SetTopRow(1);
  g.DragOver(nullptr, 200, 2, dsDragMove, accept);
  g.DragScrollTimer();
  EXPECT_EQ(g.TopRow(), 1);
  // Switched off meanwhile: the next tick stops the timer and scrolls nothing.
  g.DragOver(nullptr, 200, 295, dsDragMove, accept);
  options.SetActive(false);
  g.DragScrollTimer();
  EXPECT_EQ(g.TopRow(), 1);
  ASSERT_NE(g.DragScrollTimerObject(), nullptr);
  EXPECT_FALSE(g.DragScrollTimerObject()->Enabled());
  g.DragOver(nullptr, 200, 295, dsDragMove, accept);
  EXPECT_EQ(g.DragScrollTimerObject(), nullptr);
}

TEST(GridScroll, SwipeGlidesTenSteps) {
  ScrollStage stage;
  TQvStringGrid& g = *stage.grid;
  g.SetTopRow(50);
  g.StartSwipeScroll(1, false);
  EXPECT_TRUE(g.SwipeScrolling());
  for (int i = 0; i < 12; ++i) g.SwipeScrollTimer();
  EXPECT_EQ(g.TopRow(), 60);
  EXPECT_FALSE(g.SwipeScrolling());
  // Backwards it stops at the first scrolling column.
  g.SetLeftCol(4);
  g.StartSwipeScroll(-1, true);
  for (int i = 0; i < 10; ++i) g.SwipeScrollTimer();
  EXPECT_EQ(g.LeftCol(), g.FixedCols());
  EXPECT_FALSE(g.SwipeScrolling());
}

// On the tick clock: a drag held at the bottom edge scrolls first after the initial delay, then at
// every repeat delay; a swipe glides one row per 10 ms for ten steps.
TEST(GridScroll, DragScrollAndGlideRunOnTheClock) {
  ManualClock clock;
  ScrollStage stage;
  ScrollGrid& g = *stage.grid;
  stage.form->Show();
  Application->ProcessMessages();
  TDragScrollOptions& options = *g.DragScrollOptions();
  options.SetActive(true);
  options.Delays().SetInitialDelay(700);
  options.Delays().SetRepeatDelay(120);
  g.SetTopRow(10);
  bool accept = true;
  g.DragOver(nullptr, 200, 295, dsDragEnter, accept);
  clock.Advance(699);
  EXPECT_EQ(g.TopRow(), 10);
  clock.Advance(1);
  EXPECT_EQ(g.TopRow(), 11);
  clock.Advance(119);
  EXPECT_EQ(g.TopRow(), 11);
  clock.Advance(1);
  EXPECT_EQ(g.TopRow(), 12);
  // Leaving the grid stops it.
  g.DragOver(nullptr, 200, 295, dsDragLeave, accept);
  clock.Advance(1000);
  EXPECT_EQ(g.TopRow(), 12);

  g.StartSwipeScroll(1, false);
  for (int step = 1; step <= 10; ++step) {
    clock.Advance(10);
    EXPECT_EQ(g.TopRow(), 12 + step);
  }
  clock.Advance(100);
  EXPECT_EQ(g.TopRow(), 22);
  EXPECT_FALSE(g.SwipeScrolling());
}

namespace {
// An open edit that records when the grid ends it.
class OpenEditEditing : public TGridEditing {
public:
  OpenEditEditing(TQvStringGrid& Grid, std::vector<std::string>& Log) : TGridEditing(Grid), log_(Log) {}
  bool EditorActive() const override { return true; }
  void CloseCellEditor() override { log_.push_back("end"); }

private:
  std::vector<std::string>& log_;
};
}  // namespace

// Scrolling ends an open edit (committing it) with Navigation.AlwaysEdit, and a horizontal scroll
// of a grid without fixed columns towards the right of the current column ends it as well.
TEST(GridScroll, ScrollingEndsTheEditing) {
  std::vector<std::string> log;
  RegisterGridEditing([&log](TQvStringGrid& Grid) { return std::make_unique<OpenEditEditing>(Grid, log); });
  struct Case {
    bool alwaysEdit;
    int fixedCols;
    bool horizontal;
    bool ends;
  };
  for (const Case& c : {Case{true, 1, false, true}, Case{true, 1, true, true}, Case{false, 1, false, false},
                        Case{false, 1, true, false}, Case{false, 0, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.alwaysEdit << " " << c.fixedCols << " " << c.horizontal);
    ScrollStage stage;
    TQvStringGrid& g = *stage.grid;
    g.SetFixedCols(c.fixedCols);
    g.Navigation()->SetAlwaysEdit(c.alwaysEdit);
    log.clear();
    if (c.horizontal)  // the thumb let go at the far right
      g.Perform(WM_HSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 127), 0);
    else
      stage.VScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(!log.empty(), c.ends);
  }
  RegisterGridEditing(nullptr);
}
