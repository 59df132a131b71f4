// The string grid sized to its content and zoomed, and where rotated text starts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/core/int_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/style/theme.h"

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

// The step grows sizes by the grid's DPI scale; a zoom out that would take a column to 0 leaves
// it as it is.
TEST(GridZoom, StepsGrowByTheScaledStep) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.ScaleFactor = 2.0;
  EXPECT_DOUBLE_EQ(g.GetScaleFactor(), 2.0);
  g.SetColWidths(3, 2);
  g.Zoom(1);
  EXPECT_EQ(s.Widths(), (std::vector<int>{66, 66, 66, 4}));
  EXPECT_EQ(s.Heights(), (std::vector<int>{22, 22, 22, 22, 22}));
  g.Zoom(-2);
  EXPECT_EQ(s.Widths(), (std::vector<int>{62, 62, 62, 4}));
  g.Zoom(-1);
  EXPECT_EQ(s.Widths(), (std::vector<int>{60, 60, 60, 2}));
  g.Zoom(-1);
  EXPECT_EQ(s.Widths(), (std::vector<int>{58, 58, 58, 2}));
  EXPECT_EQ(g.ZoomStep, -3);
}

// A form scaled by 5/4 scales the default row height once and tells the scale the grid's canvas
// has now, whatever scale the grid held before.
TEST(GridZoom, AScaleChangeScalesTheDefaultRowHeightAndReportsTheCanvasScale) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.ScaleFactor = 3.0;
  std::vector<float> told;
  g.OnChangeScale = [&](TObject* Sender, float NewScale) {
    EXPECT_EQ(Sender, &g);
    told.push_back(NewScale);
  };
  g.ChangeScale(120, 96);
  EXPECT_EQ(g.DefaultRowHeight(), 25);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FLOAT_EQ(told[0], static_cast<float>(GetControlDPIScale(&g, &g.Canvas())));
  EXPECT_DOUBLE_EQ(g.ScaleFactor, GetControlDPIScale(&g, &g.Canvas()));
  EXPECT_NE(g.ScaleFactor, 3.0);
  g.ChangeScale(96, 96);  // no change of size, the scale is still told
  EXPECT_EQ(g.DefaultRowHeight(), 25);
  EXPECT_EQ(told.size(), 2u);
}

TEST(GridAutoSize, ColumnsTakeTheirContentWidthWithinTheLimits) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 2, "a fairly long text in here");
  g.SetCells(2, 3, "short");
  std::vector<int> asked;
  g.OnUpdateColumnSize = [&](TObject*, int ACol, int& AWidth) { asked.push_back(ACol * 10000 + AWidth); };
  g.AutoSizeColToContent(1, false);
  const int need = g.ColWidths(1);
  EXPECT_GT(need, g.Canvas().TextWidth("a fairly long text in here"));
  EXPECT_EQ(asked, std::vector<int>{10000 + need});
  // Only growing leaves a wider column; the plain call narrows it again.
  g.SetColWidths(1, need + 30);
  g.AutoSizeColToContent(1, true);
  EXPECT_EQ(g.ColWidths(1), need + 30);
  g.AutoSizeColToContent(1, false);
  EXPECT_EQ(g.ColWidths(1), need);
  // Extra pixels on top, and the limits.
  g.SetColWidths(1, 10);
  g.AutoSizeColumn(1, 10);
  EXPECT_EQ(g.ColWidths(1), need + 10);
  g.MaxColWidth = need - 5;
  g.AutoSizeColumn(1, 10);
  EXPECT_EQ(g.ColWidths(1), need - 5);
  g.MaxColWidth = 0;
  g.MinColWidth = 200;
  g.AutoSizeColToContent(2, false);
  EXPECT_EQ(g.ColWidths(2), 200);
}

TEST(GridAutoSize, TheMeasuredRowsFollowTheColumnSizeSetting) {
  // The long text stands in the second normal row: arFixed measures the fixed row and the first
  // row below it only, arNormal and arAll reach it; arVisible misses it once scrolled past.
  struct {
    TAutoSizeRows rows;
    bool scrolled;
    bool wide;
  } cases[] = {{arFixed, false, false}, {arNormal, false, true}, {arAll, false, true}, {arVisible, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rows));
    AutoSizeStage s;
    TQvStringGrid& g = *s.grid;
    g.SetRowCount(30);
    g.SetCells(1, 0, "head");
    g.SetCells(1, 2, "a much longer text than the head");
    g.ColumnSize()->SetRows(c.rows);
    if (c.scrolled) g.SetTopRow(5);
    g.AutoSizeColToContent(1, false);
    const int headNeed = g.Canvas().TextWidth("a much longer text than the head");
    EXPECT_EQ(g.ColWidths(1) > headNeed, c.wide);
  }
}

TEST(GridAutoSize, RowsTakeTheirLinesAndGrowOnlyWhenAsked) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.Multilinecells = true;
  g.SetCells(2, 1, "one\r\ntwo\r\nthree");
  g.SetCells(3, 1, "x\r\ny");
  EXPECT_EQ(g.MaxCellLines(1), 3);
  EXPECT_EQ(g.MaxCellLines(2), 1);
  g.AutoSizeRowToContent(1, false, 0);
  const int three = g.RowHeights(1);
  g.AutoSizeRowToContent(2, false, 0);
  const int one = g.RowHeights(2);
  EXPECT_GT(three, 2 * one);
  g.SetRowHeights(1, three + 20);
  g.AutoSizeRow(1, 0);
  EXPECT_EQ(g.RowHeights(1), three);
  g.SetRowHeights(1, 5);
  g.AutoSizeRow(1, 4);
  EXPECT_EQ(g.RowHeights(1), three + 4);
  g.MaxRowHeight = 30;
  g.AutoSizeRowToContent(1, false, 0);
  EXPECT_EQ(g.RowHeights(1), 30);
  g.MaxRowHeight = 0;
  // Lines of the row's font: two lines, 2 pixels apart, plus the top margin.
  const int h = g.Canvas().TextHeight("gh");
  g.SizeRowToLines(3, 2, 0);
  EXPECT_EQ(g.RowHeights(3), (h + 2) * 2 + 2);
}

// The ignored columns are real ones: right of a hidden column the row is sized without the
// ignored column's lines and with those of the column beside it.
TEST(GridAutoSize, ARowLeavesOutTheIgnoredColumnByItsRealNumber) {
  struct {
    int ignored;
    bool tall;
  } cases[] = {{3, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ignored);
    AutoSizeStage s;
    TQvStringGrid& g = *s.grid;
    g.Multilinecells = true;
    g.SetCells(3, 1, "one\r\ntwo\r\nthree");
    g.IgnoredColumns()->Add(c.ignored);
    g.HideColumn(1);
    g.AutoSizeRowToContent(1, false, 0);
    g.AutoSizeRowToContent(2, false, 0);
    EXPECT_EQ(g.RowHeights(1) > g.RowHeights(2), c.tall);
  }
}

// AutoSizeColumn and AutoSizeRow size to the content, narrowing too, unless AutoSizeOnlyGrow;
// Extra comes on top either way.
TEST(GridAutoSize, AutoSizeColumnAndRowNarrowUnlessOnlyGrowing) {
  for (const bool onlyGrow : {false, true}) {
    SCOPED_TRACE(onlyGrow);
    AutoSizeStage s;
    TQvStringGrid& g = *s.grid;
    g.SetCells(1, 2, "abc");
    g.AutoSizeColToContent(1, false);
    g.AutoSizeRowToContent(2, false, 0);
    const int need = g.ColWidths(1), lineHeight = g.RowHeights(2);
    ASSERT_LT(need, 54);
    ASSERT_LT(lineHeight, 36);
    g.SetColWidths(1, 64);
    g.SetRowHeights(2, 40);
    g.AutoSizeOnlyGrow = onlyGrow;
    g.AutoSizeColumn(1, 10);
    g.AutoSizeRow(2, 4);
    EXPECT_EQ(g.ColWidths(1), onlyGrow ? 74 : need + 10);
    EXPECT_EQ(g.RowHeights(2), onlyGrow ? 44 : lineHeight + 4);
  }
}

// Loading sets the limits: autosized columns are at least 10 wide, rows at least the default
// row height.
TEST(GridAutoSize, AfterLoadingColumnsAndRowsKeepTheirMinimum) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.SetDefaultRowHeight(30);
  g.SetCells(1, 2, "x");
  g.AutoSizeColToContent(2, false);
  g.AutoSizeRowToContent(2, false, 0);
  EXPECT_EQ(g.ColWidths(2), 8);  // margins and lines of an empty column
  EXPECT_LT(g.RowHeights(2), 30);
  g.BeginLoading();
  g.Loaded();
  g.AutoSizeColToContent(2, false);
  g.AutoSizeRowToContent(2, false, 0);
  EXPECT_EQ(g.ColWidths(2), 10);
  EXPECT_EQ(g.RowHeights(2), 30);
}

TEST(GridAutoSize, RotatedTextStartsWhereItsQuadrantAndAlignmentPutIt) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  const std::string text = "Rotated";
  const int w = g.Canvas().TextWidth(text), h = g.Canvas().TextHeight(text);
  struct {
    int angle;
    TAlignment ha;
    TVAlignment va;
    int left, top;  // relative to the shrunk rectangle (2..98, 2..198)
  } cases[] = {
      {90, taRightJustify, vtaBottom, 96 - h, 196},  // d = 0, c = h, a = 0
      {0, taLeftJustify, vtaTop, 0, 0},
      {0, taRightJustify, vtaBottom, 96 - w, 196 - h},
      {180, taLeftJustify, vtaTop, w, h},
      {270, taRightJustify, vtaTop, 96, 0},  // quadrant 3: right edge, top + a (a = 0)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    TRect r = Rect(0, 0, 100, 200);
    TSize size{0, 0};
    g.GetRotatedTextRect(r, size, c.angle, text, c.ha, c.va);
    EXPECT_EQ(size.cx, w);
    EXPECT_EQ(r.Left, 2 + c.left);
    EXPECT_EQ(r.Top, 2 + c.top);
  }
}

TEST(GridAutoSize, ColumnProportionsKeepTheWidthsAndTheWidthTheyShare) {
  AutoSizeStage s;
  TQvStringGrid& g = *s.grid;
  g.SetColWidths(2, 100);
  g.SetOptions(g.Options() & ~goVertLine);
  g.SaveColumnProportions();
  ASSERT_EQ(g.ColumnProportions()->Count(), 4);
  EXPECT_EQ(g.ColumnProportions()->Items(2), 100);
  const int plain = g.ColumnProportionsWidth();
  EXPECT_EQ(plain, g.Width() + (g.BorderStyle == bsSingle ? 0 : 2));
  g.ColumnSize()->SetSynchNormalCellsOnly(true);
  g.SetOptions(g.Options() | goVertLine);
  g.SaveColumnProportions();
  // Less the one fixed column, and one pixel per vertical line but one.
  EXPECT_EQ(g.ColumnProportionsWidth(), plain - g.GetFixedColsWidth() + 1 - 4);
}

}  // namespace
