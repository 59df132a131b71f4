// Finding cells and the search footer: the first match and the count, stepping with the panel's
// buttons and wrapping around, matches at the start only, empty cells, the prefix goto, and the
// panel's height and place under the cells.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_grid.h"
#include "tests/support/locale_fixture.h"
#include "tests/support/ui_rig.h"
#include "ui/core/int_list.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/search_panel.h"

namespace {

// One fixed row and column; "ab" stands in three cells, "cab" in one.
struct FindGrid : DataGrid {
  FindGrid() : DataGrid(6, 4) {
    g().SetFixedRows(1);
    g().SetFixedCols(1);
    for (int r = 1; r < 6; ++r)
      for (int c = 1; c < 4; ++c) g().SetCells(c, r, "x");
    g().SetCells(2, 1, "ab");
    g().SetCells(1, 3, "AB one");
    g().SetCells(3, 4, "cab");
    g().SetCells(2, 5, "");
  }
};

TEST(GridFind, FlagsDecideWhereAndWhatMatches) {
  FindGrid grid;
  int col = 0, row = 0, count = 0;
  // Column by column, any case: (1,3) comes before (2,1).
  ASSERT_TRUE(grid.data().FindFirstAndCount("ab", 0, col, row, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 3);
  // Row by row.
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "ab", col, row, 0x8));
  EXPECT_EQ(row, 1);
  // Match case, match start, backwards.
  ASSERT_TRUE(grid.data().FindFirstAndCount("ab", 0x1 | 0x10, col, row, count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "ab", col, row, 0x400 | 0x8));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 4);
  // Two double quotes find the empty cell; focus moves there.
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "\"\"", col, row, 0x100));
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(grid.g().Row(), 5);
  EXPECT_EQ(grid.g().Col(), 2);
  EXPECT_FALSE(grid.data().FindCell(-1, -1, "zzz", col, row, 0));
  EXPECT_EQ(col, -1);
}

TEST(GridFind, TheFooterCountsAndStepsThroughTheMatchesAndWraps) {
  FindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetShowResults(true);
  footer.SetVisible(true);
  TSearchPanel& panel = *grid.g().SearchPanel();
  int ends = 0;
  grid.g().OnSearchFooterSearchEnd = [&](TObject*, bool& Continue) {
    ++ends;
    Continue = true;
  };
  panel.EditControl()->SetText("ab");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(2 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(3 of 3)");
  grid.data().SearchFooterFindNext(&panel);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 3)");
  EXPECT_EQ(grid.data().LastMatchRow(), 3);
  // With the match at the start only, cab no longer counts.
  footer.SetSearchMatchStart(true);
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "(1 of 2)");
  panel.EditControl()->SetText("zz");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(panel.ResultLabel()->Caption(), "");
  EXPECT_EQ(panel.EditControl()->Color(), footer.SearchErrorColor());
}

// The searches of one table: each grid shape with the flags that matter for it. A search steps
// from the far end (or from the current cell) through every match with find-next, and the same
// backwards with find-previous; each ends after the last match without starting over, and the
// count of FindFirstAndCount agrees. A search that tests more cells than the grid holds several
// times over is stopped and reported.
using CellList = std::vector<TPoint>;

std::string Show(const CellList& Cells) {
  std::string s;
  for (const TPoint& c : Cells) s += "(" + std::to_string(c.X) + "," + std::to_string(c.Y) + ")";
  return s;
}

struct SearchCase {
  const char* name;
  std::function<void(DataGrid&)> shape;
  const char* text;
  unsigned flags;
  TPoint from;  // (-1,-1): from the range's end; else the current cell the search starts after
  int presetColumn;  // -1: none; else the footer's search column, stored by its own search first
  CellList next, previous;
  int count;
};

// Six rows and four columns, one fixed row and column, "x" in every data cell and Text in Cells.
std::function<void(DataGrid&)> Plain(CellList Cells, const char* Text = "ab") {
  return [=](DataGrid& d) {
    TQvStringGrid& g = d.g();
    g.SetRowCount(6);
    g.SetColCount(4);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    for (int r = 1; r < 6; ++r)
      for (int c = 1; c < 4; ++c) g.SetCells(c, r, "x");
    for (const TPoint& c : Cells) g.SetCells(c.X, c.Y, Text);
  };
}

// Ten rows and three columns; node 1..6 holds node 3..5, both folded, so that real rows 2..6 are
// hidden; "hit" stands in column 2 of real rows 2, 5 and 9 (the last).
void FoldedNodes(DataGrid& d) {
  TQvStringGrid& g = d.g();
  g.SetColCount(3);
  for (int r = 1; r < 10; ++r) g.SetCells(2, r, "x");
  for (int r : {2, 5, 9}) g.SetCells(2, r, "hit");
  d.data().AddNode(1, 6);
  d.data().AddNode(3, 3);
  d.data().ContractNode(3);
  d.data().ContractNode(1);
}

// Ten rows and three columns, "hit" in column 2 of real rows 2, 5 and 9, and rows 4..6 hidden by
// HideRows: the shown rows with a hit are displayed rows 2 and 6.
void RowsHidden(DataGrid& d) {
  TQvStringGrid& g = d.g();
  g.SetColCount(3);
  for (int r = 1; r < 10; ++r) g.SetCells(2, r, "x");
  for (int r : {2, 5, 9}) g.SetCells(2, r, "hit");
  d.data().HideRows(4, 6);
}

// The same rows with a filter level hiding row 5 alone: the shown hits are displayed rows 2 and 8.
void RowFiltered(DataGrid& d) {
  TQvStringGrid& g = d.g();
  g.SetColCount(3);
  for (int r = 1; r < 10; ++r) g.SetCells(2, r, "x");
  for (int r : {2, 5, 9}) g.SetCells(2, r, "hit");
  TFilterData* f = g.Filter()->Add();
  f->SetColumn(1);
  f->SetCondition("!r5");
  d.data().SetFilterActive(true);
}

// Numbers shown with a thousands separator: 7000 in (2,3) and the last cell.
void Formatted(DataGrid& d) {
  Plain({{2, 3}, {3, 5}}, "7000")(d);
  d.g().OnGetFloatFormat = [](TObject*, int, int, bool& IsFloat, std::string& Format) {
    IsFloat = true;
    Format = "%.0n";
  };
}

const SearchCase kSearches[] = {
    {"last cell, by columns", Plain({{2, 1}, {1, 3}, {3, 5}}), "ab", 0, {-1, -1}, -1,
     {{1, 3}, {2, 1}, {3, 5}}, {{3, 5}, {2, 1}, {1, 3}}, 3},
    {"last cell, by rows", Plain({{2, 1}, {1, 3}, {3, 5}}), "ab", 0x8, {-1, -1}, -1,
     {{2, 1}, {1, 3}, {3, 5}}, {{3, 5}, {1, 3}, {2, 1}}, 3},
    {"first cell, by columns", Plain({{1, 1}, {3, 2}}), "ab", 0, {-1, -1}, -1, {{1, 1}, {3, 2}},
     {{3, 2}, {1, 1}}, 2},
    {"first and last cell, by rows, case and start", Plain({{1, 1}, {3, 5}}), "ab", 0x1 | 0x10 | 0x8, {-1, -1}, -1,
     {{1, 1}, {3, 5}}, {{3, 5}, {1, 1}}, 2},
    {"fixed cells included", Plain({{0, 0}, {3, 5}}), "ab", 0x80, {-1, -1}, -1, {{0, 0}, {3, 5}},
     {{3, 5}, {0, 0}}, 2},
    {"current column", Plain({{2, 1}, {2, 5}, {3, 5}}), "ab", 0x40, {2, 3}, -1, {{2, 5}}, {{2, 1}}, 2},
    {"preset column right of the current cell", Plain({{3, 1}, {3, 4}, {2, 3}}), "ab", 0x1000, {1, 2}, 3,
     {{3, 1}, {3, 4}}, {{3, 4}, {3, 1}}, 2},
    {"preset column left of the current cell", Plain({{1, 1}, {1, 4}, {2, 3}}), "ab", 0x1000, {3, 2}, 1,
     {{1, 1}, {1, 4}}, {{1, 4}, {1, 1}}, 2},
    {"preset column right of the current cell, by rows", Plain({{3, 1}, {3, 2}, {3, 4}}), "ab", 0x1000 | 0x8,
     {1, 2}, 3, {{3, 2}, {3, 4}}, {{3, 1}}, 3},
    {"formatted numbers as shown", Formatted, "7,000", 0, {-1, -1}, -1, {{2, 3}, {3, 5}}, {{3, 5}, {2, 3}}, 2},
    {"stored text of a formatted number", Formatted, "7000", 0, {-1, -1}, -1, {}, {}, 0},
    {"tags and accents left out", Plain({{3, 5}}, "<i>\xE4</i>b"), "ab", 0x200 | 0x10000, {-1, -1}, -1, {{3, 5}},
     {{3, 5}}, 1},
    {"folded nodes, shown rows", FoldedNodes, "hit", 0, {-1, -1}, -1, {{2, 4}}, {{2, 4}}, 1},
    {"folded nodes, hidden rows by real row", FoldedNodes, "hit", 0x8000, {-1, -1}, -1, {{2, 2}, {2, 5}, {2, 9}},
     {{2, 9}, {2, 5}, {2, 2}}, 3},
    {"a hidden column is not searched",
     [](DataGrid& d) {
       Plain({{2, 1}, {3, 5}})(d);
       d.g().HideColumn(2);
     },
     "ab", 0, {-1, -1}, -1, {{2, 5}}, {{2, 5}}, 1},
    {"hidden rows, shown rows", RowsHidden, "hit", 0, {-1, -1}, -1, {{2, 2}, {2, 6}}, {{2, 6}, {2, 2}}, 2},
    {"hidden rows, hidden rows by real row", RowsHidden, "hit", 0x8000, {-1, -1}, -1, {{2, 2}, {2, 5}, {2, 9}},
     {{2, 9}, {2, 5}, {2, 2}}, 3},
    {"filtered, shown rows", RowFiltered, "hit", 0, {-1, -1}, -1, {{2, 2}, {2, 8}}, {{2, 8}, {2, 2}}, 2},
    {"filtered, hidden rows by real row", RowFiltered, "hit", 0x8000, {-1, -1}, -1, {{2, 2}, {2, 5}, {2, 9}},
     {{2, 9}, {2, 5}, {2, 2}}, 3},
};

TEST(GridFind, EverySearchStepsThroughItsMatchesOnceAndEndsAfterTheLast) {
  ScopedLocale locale(EnglishLocale());
  for (const SearchCase& c : kSearches) {
    SCOPED_TRACE(c.name);
    DataGrid grid;
    TQvStringGrid& g = grid.g();
    c.shape(grid);
    TGridDataFeatures& f = grid.data();
    if (c.presetColumn >= 0) {
      g.SearchFooter()->SetSearchColumn(c.presetColumn);
      g.SearchPanel()->EditControl()->SetText(c.text);
      f.SearchFooterEditChange(g.SearchPanel());
    }
    if (c.from.X >= 0) {
      g.SetCurrentCol(c.from.X);
      g.SetCurrentRow(c.from.Y);
    }
    const int cells = g.ColCount() * (g.RowCount() + g.HiddenRowCount());
    int tested = 0;
    g.OnGetDisplText = [&](TObject*, int, int, std::string&) {
      if (++tested > 10 * cells) throw std::runtime_error("the search does not end");
    };
    auto steps = [&](unsigned Flags) {
      CellList found;
      tested = 0;
      int col = -1, row = -1;
      try {
        if (!f.FindCell(c.from.X, c.from.Y, c.text, col, row, Flags)) return found;
        do found.push_back({col, row});
        while (found.size() <= static_cast<std::size_t>(cells) && (tested = 0, f.FindNextCell(col, row)));
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      return found;
    };
    EXPECT_EQ(Show(steps(c.flags)), Show(c.next));
    EXPECT_EQ(Show(steps(c.flags | 0x400)), Show(c.previous));
    int col = -1, row = -1, count = -1;
    tested = 0;
    try {
      f.FindFirstAndCount(c.text, c.flags, col, row, count);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(count, c.count);
  }
}

// Forty rows, "hit" in column 2 of rows 12 and 30.
struct TallFindGrid : DataGrid {
  TallFindGrid() : DataGrid(40, 4) {
    g().SetFixedRows(1);
    g().SetFixedCols(1);
    g().SetCells(2, 12, "hit");
    g().SetCells(2, 30, "hit");
  }
};

TEST(GridFind, AFocusedMatchJoinsTheCellSelectionAndScrollsOutOfTheLastRows) {
  // A match in the last shown row scrolls the top row down by one, by three when the floating
  // footer covers the bottom; a match higher up leaves the view alone.
  struct {
    bool footer;
    int lastShownOffset;  // the match row relative to the last shown row
    int topMoves;
  } cases[] = {{false, 0, 1}, {false, -1, 0}, {true, -2, 3}, {true, -3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "footer " << c.footer << ", offset " << c.lastShownOffset);
    TallFindGrid grid;
    TQvStringGrid& g = grid.g();
    g.MouseActions()->SetDisjunctCellSelect(true);
    g.FloatingFooter()->SetVisible(c.footer);
    const int top = g.TopRow(), target = top + g.VisibleRowCount() - 1 + c.lastShownOffset;
    g.SetCells(2, 12, "");
    g.SetCells(2, target, "hit");
    int col = -1, row = -1;
    ASSERT_TRUE(grid.data().FindCellFrom(-1, -1, "hit", col, row, 0x100));
    EXPECT_EQ(row, target);
    EXPECT_EQ(g.Row(), target);
    EXPECT_TRUE(g.IsInSelectedCells(2, target));
    EXPECT_EQ(g.TopRow(), top + c.topMoves);
  }
}

TEST(GridFind, TheButtonsStepTheColumnTopDownWhenAColumnIsPreset) {
  // A preset column is searched top to bottom even with the row-by-row direction; the buttons
  // wrap at either end.
  TallFindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetVisible(true);
  footer.SetSearchDirection(sdLeftRight);
  footer.SetSearchColumn(2);
  grid.g().SetCells(3, 5, "hit");  // outside the preset column
  TSearchPanel& panel = *grid.g().SearchPanel();
  panel.EditControl()->SetText("hit");  // the edit's own search finds the first
  EXPECT_EQ(grid.data().LastMatchRow(), 12);
  std::vector<int> rows;
  for (bool forward : {true, true, false, false}) {
    forward ? grid.data().SearchForward(false) : grid.data().SearchBackward(false);
    EXPECT_EQ(grid.data().LastMatchCol(), 2);
    EXPECT_EQ(grid.g().Row(), grid.data().LastMatchRow());
    rows.push_back(grid.data().LastMatchRow());
  }
  EXPECT_EQ(rows, (std::vector<int>{30, 12, 30, 12}));
}

TEST(GridFind, NarrowDownModeFiltersAndClosingShowsEveryRow) {
  FindGrid grid;
  TSearchFooter& footer = *grid.g().SearchFooter();
  footer.SetSearchType(stNarrowDown);
  footer.SetVisible(true);
  TSearchPanel& panel = *grid.g().SearchPanel();
  panel.EditControl()->SetText("ab");
  grid.data().SearchFooterEditChange(&panel);
  EXPECT_EQ(grid.g().RowCount(), 4);
  grid.data().SearchFooterClose(&panel);
  EXPECT_EQ(grid.g().RowCount(), 6);
  EXPECT_FALSE(footer.Visible());
}

TEST(GridFind, AFocusedMatchInHiddenRowsOpensTheNodesThatHoldItAndNothingElse) {
  // Node 1..6 holds node 3..5; "hit" stands in row 5 (real), column 2.
  struct {
    const char* name;
    bool outer, inner, filtered;
    int current;  // the display row that is current afterwards
  } cases[] = {{"inner contracted", false, true, false, 5},
               {"both contracted", true, true, false, 5},
               {"filtered", false, false, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataGrid grid(10, 3);
    grid.g().SetCells(2, 5, "hit");
    grid.data().AddNode(1, 6);
    grid.data().AddNode(3, 3);
    grid.g().SetCurrentRow(1);
    if (c.inner) grid.data().ContractNode(3);
    if (c.outer) grid.data().ContractNode(1);
    if (c.filtered) {
      TFilterData* f = grid.g().Filter()->Add();
      f->SetColumn(2);
      f->SetCondition("!hit");
      grid.data().SetFilterActive(true);
    }
    int col = -1, row = -1;
    ASSERT_TRUE(grid.data().FindCell(-1, -1, "hit", col, row, 0x100 | 0x8000));
    EXPECT_EQ(grid.g().Row(), c.current);
    EXPECT_EQ(grid.g().GetPlainCell(2, grid.g().Row()), c.filtered ? "2,1" : "hit");
    EXPECT_FALSE(grid.data().IsNodeContracted(1));
    EXPECT_FALSE(grid.data().IsNodeContracted(3));
  }
}

TEST(GridFind, PrefixGotoUsesTheSortColumn) {
  FindGrid grid;
  grid.g().SetCells(1, 4, "<b>Beta</b>");
  EXPECT_EQ(grid.data().FindPrefixInSortColumn("BE"), 4);  // FixedCols without sort glyphs
  EXPECT_EQ(grid.data().FindPrefixInSortColumn("Q"), -1);
}

// Right of a hidden column the prefix goto reads the first scrollable column shown, and a search
// by rows passes over the ignored column by its real number.
TEST(GridFind, RightOfAHiddenColumnThePrefixGotoAndTheIgnoredColumnsAreTheShownOnes) {
  FindGrid grid;
  grid.g().HideColumn(1);  // "AB one" of row 3 out of view
  EXPECT_EQ(grid.data().FindPrefixInSortColumn("AB"), 1);
  grid.g().IgnoredColumns()->Add(2);  // "ab" of row 1 left out
  int col = -1, row = -1;
  ASSERT_TRUE(grid.data().FindCell(-1, -1, "ab", col, row, 0x8));
  EXPECT_EQ(grid.g().GetPlainCell(grid.g().DisplToRealCol(col), row), "cab");
}

TEST(GridFind, ThePanelIsScaledAndTheCellsEndAboveIt) {
  EXPECT_EQ(SearchFooterHeightAt(1.5), 51);
  EXPECT_EQ(SearchFooterHeightAt(0.8), 34);
  FindGrid grid;
  const int full = grid.g().GridClientRect().Bottom;
  grid.g().SearchFooter()->SetVisible(true);
  grid.g().UpdateSearchFooter();
  const TSearchPanel& panel = *grid.g().SearchPanel();
  ASSERT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Height(), 34);
  EXPECT_EQ(grid.g().GridClientRect().Bottom, panel.Top());
  EXPECT_LT(grid.g().GridClientRect().Bottom, full);
}

// The visible parts from the edit outwards must follow one another with their gaps and no room
// for a hidden part; hidden buttons are 0 high and visible ones 2 higher than the edit.
TEST(GridFind, TheFooterLaysItsShownPartsOutFromTheEditWithoutGapsForHiddenOnes) {
  struct {
    const char* name;
    bool rightToLeft, findPrev, matchCase;
    TSearchType type;
  } cases[] = {{"all", false, true, true, stSearch},
               {"no find-previous", false, false, true, stSearch},
               {"no match case", false, true, false, stSearch},
               {"narrow down", false, true, true, stNarrowDown},
               {"right to left", true, true, true, stSearch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FindGrid grid;
    grid.g().SetRightToLeft(c.rightToLeft);
    TSearchFooter& footer = *grid.g().SearchFooter();
    footer.SetShowFindPrev(c.findPrev);
    footer.SetShowMatchCase(c.matchCase);
    footer.SetSearchType(c.type);
    footer.SetMatchCaseCaption("Groß/klein");
    footer.SetVisible(true);
    grid.g().UpdateSearchFooter();
    TSearchPanel& panel = *grid.g().SearchPanel();
    const int width = panel.ClientWidth();
    // Distances from the panel's near side: left edges, or right edges mirrored.
    auto nearEdge = [&](TControl* p) { return c.rightToLeft ? width - p->Left() - p->Width() : p->Left(); };
    auto farEdge = [&](TControl* p) { return nearEdge(p) + p->Width(); };
    TControl* close = panel.CloseButton();
    EXPECT_EQ(nearEdge(close), 5);
    if (c.rightToLeft) {
      EXPECT_EQ(farEdge(close) + 8, nearEdge(panel.EditControl()));
    }
    TControl* parts[] = {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton(),
                         panel.MatchCaseCheck(), panel.ResultLabel()};
    const int gaps[] = {8, 8, 8, 10, 0};
    int expected = farEdge(panel.EditControl()) + 8;
    for (int i = 0; i < 5; ++i) {
      if (!parts[i]->Visible()) continue;
      EXPECT_EQ(nearEdge(parts[i]), expected) << "part " << i;
      expected = farEdge(parts[i]) + gaps[i];
    }
    const bool searching = c.type == stSearch;
    EXPECT_EQ(panel.FindNextButton()->Visible(), searching);
    EXPECT_EQ(panel.FindPrevButton()->Visible(), searching && c.findPrev);
    EXPECT_EQ(panel.HighlightButton()->Visible(), searching);
    for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()})
      EXPECT_EQ(b->Height(), b->Visible() ? panel.EditControl()->Height() + 2 : 0);
    EXPECT_EQ(panel.MatchCaseCheck()->Height(), c.matchCase ? 18 : 0);
    EXPECT_TRUE(panel.MatchCaseCheck()->Transparent());
    EXPECT_EQ(panel.MatchCaseCheck()->Caption(), "Groß/klein");
  }
}

// Right to left, the close button and the edit keep their distance from the panel's right edge
// when the grid, and with it the panel, gets narrower or wider.
TEST(GridFind, RightToLeftTheFootersPartsFollowTheRightEdgeWhenTheGridIsResized) {
  FindGrid grid;
  grid.g().SetRightToLeft(true);
  grid.g().SearchFooter()->SetVisible(true);
  grid.g().UpdateSearchFooter();
  TSearchPanel& panel = *grid.g().SearchPanel();
  for (const int delta : {-60, 90}) {
    SCOPED_TRACE(delta);
    const int before = panel.Width();
    grid.g().SetWidth(grid.g().Width() + delta);
    ASSERT_EQ(panel.Width(), before + delta);
    TControl* close = panel.CloseButton();
    EXPECT_EQ(panel.ClientWidth() - close->Left() - close->Width(), 5);
    EXPECT_EQ(close->Left() - 8, panel.EditControl()->Left() + panel.EditControl()->Width());
  }
}

TEST(GridFind, TheFooterButtonsTakeTheirLookFromTheControlStyle) {
  struct {
    TControlStyle style;
    bool themeAdapt, flat;
    int xpStyle;  // -1: left as it was
  } cases[] = {{csFlat, false, true, -1},   {csWinXP, false, false, 1},
               {csTheme, false, false, 1},  {csClassic, false, false, 0},
               {csClassic, true, true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + (c.themeAdapt ? " adapting" : ""));
    FindGrid grid;
    grid.g().ControlLook()->SetControlStyle(c.style);
    grid.g().AutoThemeAdapt = c.themeAdapt;
    grid.g().SearchFooter()->SetVisible(true);
    grid.g().UpdateSearchFooter();
    const TSearchPanel& panel = *grid.g().SearchPanel();
    for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()}) {
      EXPECT_EQ(b->Flat(), c.flat);
      if (c.xpStyle >= 0) {
        EXPECT_EQ(b->AutoXPStyle(), c.xpStyle == 1);
      }
      EXPECT_EQ(b->AutoThemeAdapt(), c.themeAdapt);
    }
  }
}

}  // namespace

namespace {

// As a user works the search footer: typing into its edit finds the first match and counts them
// all, Return steps to each further match in order with the label counting along, Return after
// the last match asks OnSearchFooterSearchEnd and starts over, and whatever is typed, the grid
// answers.
TEST(GridFind, TypingIntoTheFooterAndPressingReturnReachesEveryMatchInOrder) {
  DataGrid grid;
  Plain({{2, 1}, {1, 3}, {3, 5}})(grid);
  TQvStringGrid& g = grid.g();
  TSearchFooter& footer = *g.SearchFooter();
  footer.SetShowResults(true);
  footer.SetVisible(true);
  grid.form->Show();
  Application->ProcessMessages();
  TSearchPanel& panel = *g.SearchPanel();
  TRetEdit* edit = panel.EditControl();
  edit->SetFocus();
  Application->ProcessMessages();
  int ends = 0;
  g.OnSearchFooterSearchEnd = [&](TObject*, bool&) { ++ends; };
  std::vector<std::string> seen;
  auto note = [&] {
    Application->ProcessMessages();
    seen.push_back(std::to_string(g.Col()) + "," + std::to_string(g.Row()) + " " + panel.ResultLabel()->Caption());
  };
  TypeText(edit, "ab");
  note();
  for (int i = 0; i < 3; ++i) {
    SendKey(edit, VK_RETURN);
    note();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1,3 (1 of 3)", "2,1 (2 of 3)", "3,5 (3 of 3)", "1,3 (1 of 3)"}));
  EXPECT_EQ(ends, 1);
  // Texts typed anew: the one every other data cell holds, one of no cell, and one ending in the
  // last cell again.
  for (const auto& [typed, label] : {std::pair{"x", "(1 of 12)"}, {"q", ""}, {"b", "(1 of 3)"}}) {
    SCOPED_TRACE(typed);
    SendKey(edit, 'A', ssCtrl);
    TypeText(edit, typed);
    Application->ProcessMessages();
    EXPECT_EQ(edit->Text(), typed);
    EXPECT_EQ(panel.ResultLabel()->Caption(), label);
  }
}

}  // namespace
