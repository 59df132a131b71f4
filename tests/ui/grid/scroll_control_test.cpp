// The metro scroll type's thin bars: thumb geometry, paging clicks and dragging.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/gui/forms.h"
#include "ui/grid/scroll_control.h"
#include "ui/grid/string_grid.h"
#include "ui/style/style_if.h"

namespace {

class ClickableScroll : public TScrollControl {
public:
  using TScrollControl::MouseDown;
  using TScrollControl::MouseMove;
  using TScrollControl::MouseUp;
  using TScrollControl::TScrollControl;
};

// A grid with rows of 20 pixels in 420 and a vertical bar of its height at its right edge.
struct MetroStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQvStringGrid* grid;
  ClickableScroll* bar;
  explicit MetroStage(int Rows) {
    form->SetBounds(0, 0, 440, 440);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 420);
    grid->SetDefaultRowHeight(20);
    grid->SetColCount(3);
    grid->SetRowCount(Rows);
    grid->SetScrollBars(ssNone);
    bar = new ClickableScroll(grid);
    bar->SetParent(grid);
    bar->SetBounds(392, 0, 8, 420);
  }
};

}  // namespace

TEST(MetroScrollBar, ThumbGeometry) {
  MetroStage few(10);
  EXPECT_FALSE(few.bar->ThumbShown());  // every row fits: no thumb

  MetroStage many(1000);
  TQvStringGrid& g = *many.grid;
  ASSERT_LT(g.VisibleRowCount(), 30);
  EXPECT_TRUE(many.bar->ThumbShown());
  // A sliver of a thousand rows is still 20 pixels long, below the fixed row.
  EXPECT_EQ(many.bar->ThumbLength(), 20);
  EXPECT_EQ(many.bar->ThumbStart(), g.RowHeights(0));
  // At the end the thumb ends at the bar's end.
  g.SetTopRow(g.RowCount() - g.VisibleRowCount());
  EXPECT_EQ(many.bar->ThumbStart() + many.bar->ThumbLength(), 420);
  // Without a grid as its parent it does nothing.
  TForm form(nullptr);
  ClickableScroll loose(&form);
  loose.SetParent(&form);
  EXPECT_EQ(loose.Grid(), nullptr);
  EXPECT_FALSE(loose.ThumbShown());
  loose.MouseDown(mbLeft, 0, 1, 1);
  EXPECT_FALSE(loose.Dragging());
}

TEST(MetroScrollBar, PagingAndDragging) {
  MetroStage stage(1000);
  TQvStringGrid& g = *stage.grid;
  ClickableScroll& bar = *stage.bar;
  const int page = g.VisibleRowCount();
  // Below the thumb: one page down, never past the last page.
  bar.MouseDown(mbLeft, 0, 2, 400);
  bar.MouseUp(mbLeft, 0, 2, 400);
  EXPECT_EQ(g.TopRow(), 1 + page);
  g.SetTopRow(g.RowCount() - page - 3);
  bar.MouseDown(mbLeft, 0, 2, bar.ThumbStart() - 1);  // above: one page back
  EXPECT_EQ(g.TopRow(), g.RowCount() - 2 * page - 3);
  g.SetTopRow(g.RowCount() - page - 3);
  bar.MouseDown(mbLeft, 0, 2, bar.ThumbStart() + bar.ThumbLength() + 1);
  EXPECT_EQ(g.TopRow(), g.RowCount() - page);
  // Above the thumb at the top stays at the first scrolling row.
  g.SetTopRow(2);
  bar.MouseDown(mbLeft, 0, 2, bar.ThumbStart() - 1);
  EXPECT_EQ(g.TopRow(), g.FixedRows());

  // Dragging the thumb: rows in proportion to the way moved over the bar's height less row 0.
  const int from = bar.ThumbStart() + 5;
  bar.MouseDown(mbLeft, 0, 2, from);
  ASSERT_TRUE(bar.Dragging());
  bar.MouseMove(ssLeft, 2, from + 40);
  EXPECT_EQ(g.TopRow(), 1 + static_cast<int>(std::lround(40.0 / (420 - 20) * 1000)));
  bar.MouseMove(ssLeft, 2, from + 4000);
  EXPECT_EQ(g.TopRow(), g.RowCount() - page);
  bar.MouseMove(ssLeft, 2, from - 4000);
  EXPECT_EQ(g.TopRow(), g.FixedRows());
  bar.MouseUp(mbLeft, 0, 2, from);
  EXPECT_FALSE(bar.Dragging());
  bar.MouseMove(0, 2, from + 40);
  EXPECT_EQ(g.TopRow(), g.FixedRows());
}

TEST(MetroScrollBar, MetroScrollTypeTakesTheGridsBars) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 300, 200);
  g->SetScrollType(ssMetro);
  ASSERT_NE(g->MetroScrollControl(SB_VERT), nullptr);
  ASSERT_NE(g->MetroScrollControl(SB_HORZ), nullptr);
  EXPECT_EQ(g->MetroScrollControl(SB_VERT)->Direction(), sdVertical);
  EXPECT_EQ(g->MetroScrollControl(SB_VERT)->Grid(), g);
  EXPECT_EQ(g->ScrollBars(), ssNone);
  g->SetScrollType(ssNormal);
  EXPECT_EQ(g->MetroScrollControl(SB_VERT), nullptr);
  EXPECT_EQ(g->ScrollBars(), ssBoth);

  // Set before the grid has a window: the bars come with the window.
  auto* early = new TQvStringGrid(&form);
  early->SetScrollType(ssMetro);
  EXPECT_EQ(early->MetroScrollControl(SB_VERT), nullptr);
  early->SetParent(&form);
  ASSERT_NE(early->MetroScrollControl(SB_VERT), nullptr);
  ASSERT_NE(early->MetroScrollControl(SB_HORZ), nullptr);
  EXPECT_EQ(early->MetroScrollControl(SB_VERT)->Parent(), early);
  EXPECT_EQ(early->ScrollBars(), ssNone);
  // They keep to the edges as the grid changes its size.
  early->SetBounds(0, 0, 250, 180);
  const TScrollControl& v = *early->MetroScrollControl(SB_VERT);
  const TScrollControl& h = *early->MetroScrollControl(SB_HORZ);
  EXPECT_EQ(v.Left() + v.Width(), early->ClientWidth());
  EXPECT_EQ(v.Width(), 6);
  EXPECT_EQ(h.Top() + h.Height(), early->ClientHeight());
  EXPECT_EQ(h.Height(), 6);
  EXPECT_EQ(h.Width(), early->ClientWidth());
}

// A metro style brings the metro bars; a style of another kind gives the window's bars back.
TEST(MetroScrollBar, MetroStyleBringsTheBarsOtherStylesTakeThemAway) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 300, 200);
  g->ApplyMetroStyle(MakeMetroColors(true, RGB(0, 0, 200)));
  EXPECT_EQ(g->ScrollType, ssMetro);
  EXPECT_NE(g->MetroScrollControl(SB_VERT), nullptr);
  EXPECT_EQ(g->ScrollBars(), ssNone);
  g->ApplyUIStyle(tsOffice2016White, clNone);
  EXPECT_EQ(g->ScrollType, ssNormal);
  EXPECT_EQ(g->MetroScrollControl(SB_VERT), nullptr);
  EXPECT_EQ(g->ScrollBars(), ssBoth);
}
