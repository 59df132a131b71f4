// The floating footer: showing and hiding it in each style, the row it adds under its panel, the
// panel's size, its template preview, its top line, clicks on its cells,
// and its hints and balloons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QCursor>

#include "data_grid.h"
#include "platform/gui/tooltip_notify.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/data/footer_panel.h"
#include "ui/grid/grid_balloon_window.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"

namespace {

TFooterPanel& PanelOf(DataGrid& Grid) {
  auto* panel = dynamic_cast<TFooterPanel*>(Grid.g().FooterPanel());
  EXPECT_NE(panel, nullptr);
  return *panel;
}

TEST(FloatingFooter, ThePreviewStylesAddARowUnderThePanelAndTheLastRowStyleMakesItTheFooter) {
  DataGrid grid(6, 3);
  grid.g().SetFixedRows(1);
  TFloatingFooter& footer = *grid.g().FloatingFooter();
  TFooterPanel& panel = PanelOf(grid);
  const int rows = grid.g().RowCount();

  footer.SetFooterStyle(fsColumnPreview);
  footer.SetVisible(true);
  EXPECT_EQ(grid.g().RowCount(), rows + 1);
  EXPECT_TRUE(footer.RowAdded());
  EXPECT_EQ(grid.g().FixedFooters(), 0);
  EXPECT_FALSE(grid.g().FooterInLastRow());
  EXPECT_TRUE(grid.g().FixedRowAlways);
  EXPECT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Height(), static_cast<int>(std::lround((grid.g().DefaultRowHeight() - 1) * grid.g().ScaleFactor)));

  footer.SetFooterStyle(fsFixedLastRow);
  EXPECT_EQ(grid.g().RowCount(), rows);
  EXPECT_FALSE(footer.RowAdded());
  EXPECT_TRUE(grid.g().FooterInLastRow());

  footer.SetVisible(false);
  EXPECT_EQ(panel.Height(), 0);
  EXPECT_EQ(grid.g().FixedFooters(), 0);
  footer.SetVisible(true);
  EXPECT_EQ(grid.g().FixedFooters(), 1);

  // Shown and hidden twice in a preview style, the grid ends with the rows it had.
  footer.SetVisible(false);
  footer.SetFooterStyle(fsCustomPreview);
  for (int i = 0; i < 2; ++i) {
    footer.SetVisible(true);
    EXPECT_EQ(grid.g().RowCount(), rows + 1);
    footer.SetVisible(false);
    EXPECT_EQ(grid.g().RowCount(), rows);
  }
}

TEST(FloatingFooter, AssignCopiesTheLooksAndShowsThroughTheSetter) {
  DataGrid source(4, 3), target(4, 3);
  TFloatingFooter& from = *source.g().FloatingFooter();
  from.SetColor(clYellow);
  from.SetColumn(2);
  from.SetCustomTemplate("<#1>");
  from.SetFooterStyle(fsColumnPreview);
  from.CalculateHiddenRows = false;
  from.SetVisible(true);
  from.SetShowHint(true);
  target.g().FloatingFooter()->Assign(from);
  const TFloatingFooter& to = *target.g().FloatingFooter();
  EXPECT_EQ(to.Color(), clYellow);
  EXPECT_EQ(to.Column(), 2);
  EXPECT_EQ(to.CustomTemplate(), "<#1>");
  EXPECT_EQ(to.FooterStyle(), fsColumnPreview);
  EXPECT_FALSE(to.CalculateHiddenRows);
  EXPECT_TRUE(to.ShowHint());
  EXPECT_TRUE(target.g().FooterPanel()->ShowHint());
  EXPECT_EQ(target.g().RowCount(), 5) << "the row under the panel is added by the setter";
}

TEST(FooterPanel, TheTemplateTakesTheCurrentRowsTextsAndDropsPlaceholdersThatAreNoNumbers) {
  DataGrid grid(4, 3);
  const std::pair<std::string, std::string> cases[] = {
      {"Sum <#2>", "Sum 2,2"},
      {"<#1>/<#0>", "r2/0,2"},
      {"a<#x>b", "ab"},
      {"<#>", ""},
      {"<#9>", ""},  // past the last column
      {"open <#1", "open <#1"},
      {"no placeholder", "no placeholder"},
  };
  for (const auto& [tmpl, shown] : cases) EXPECT_EQ(ExpandFooterTemplate(grid.g(), tmpl, 2), shown) << tmpl;
  // A placeholder names a column of the cell store, as the cell texts do: hiding a column shifts
  // none of them, and the last one is still there.
  for (const int hidden : {0, 2}) {
    SCOPED_TRACE("hidden column " + std::to_string(hidden));
    DataGrid hiding(4, 3);
    hiding.g().HideColumn(hidden);
    EXPECT_EQ(ExpandFooterTemplate(hiding.g(), "<#0>|<#1>|<#2>|<#3>", 2), "0,2|r2|2,2|");
  }
}

TEST(FooterPanel, ItsColumnsFollowTheFixedColumnsAndTheScrolledOnesAndAClickReachesTheFooterCell) {
  DataGrid grid(6, 6);
  grid.g().SetFixedCols(1);
  const int widths[] = {30, 100, 110, 120, 130, 140};
  for (int c = 0; c < 6; ++c) grid.g().SetColWidths(c, widths[c]);
  grid.g().FloatingFooter()->SetVisible(true);
  TFooterPanel& panel = PanelOf(grid);
  EXPECT_EQ(panel.ContentWidth(), 630);
  grid.g().SetLeftCol(3);
  ASSERT_EQ(grid.g().LeftCol(), 3);
  EXPECT_EQ(panel.ContentWidth(), 30 + 120 + 130 + 140);
  const std::pair<int, int> points[] = {{0, 0}, {29, 0}, {30, 3}, {149, 3}, {150, 4}, {419, 5}, {420, -1}};
  for (const auto& [x, col] : points) EXPECT_EQ(panel.ColumnAt(x), col) << x;

  std::vector<std::pair<int, int>> clicks;
  int gridClicks = 0;
  grid.g().OnClickCell = [&](TObject*, int ARow, int ACol) { clicks.emplace_back(ARow, ACol); };
  grid.g().OnClick = [&](TObject*) { ++gridClicks; };
  SendClick(&panel, 155, 2);
  EXPECT_EQ(gridClicks, 1);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(grid.g().RowCount() - 1, 4));
}

// The column under a point is the one painted there, also in a right-to-left grid, where the
// cells are painted from the right edge on: a click reaches that column.
TEST(FooterPanel, TheColumnUnderAPointIsTheOnePaintedThereAlsoRightToLeft) {
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    DataGrid grid(5, 3);
    grid.g().SetFixedCols(0);
    for (int c = 0; c < 3; ++c) grid.g().SetColWidths(c, 100);
    const int last = grid.g().RowCount() - 1;
    const TColor colours[] = {clRed, clLime, clBlue};
    for (int c = 0; c < 3; ++c) grid.g().SetCellColor(c, last, colours[c]);
    grid.g().SetRightToLeft(rightToLeft);
    grid.g().FloatingFooter()->SetVisible(true);
    TFooterPanel& panel = PanelOf(grid);
    ControlPicture picture(&panel);
    std::vector<int> clicked;
    grid.g().OnClickCell = [&](TObject*, int, int ACol) { clicked.push_back(ACol); };
    for (int c = 0; c < 3; ++c) {
      const TColor colour = static_cast<TColor>(ColorToRGB(colours[c]));
      int x = 0;
      while (x < picture.Width() && picture.Pixel(x, picture.Height() / 2) != colour) ++x;
      ASSERT_LT(x, picture.Width()) << "column " << c << " is not painted";
      EXPECT_EQ(panel.ColumnAt(x + 50), c);
      SendClick(&panel, x + 50, 2);
      ASSERT_FALSE(clicked.empty());
      EXPECT_EQ(clicked.back(), c);
    }
  }
}

TEST(FooterPanel, ATopLineInTheBorderColourRunsOverThePaintedWidthOnly) {
  for (const TColor border : {clNone, clRed}) {
    SCOPED_TRACE(border == clNone ? "no border" : "red border");
    DataGrid grid(4, 2);
    grid.g().SetColWidths(0, 60);
    grid.g().SetColWidths(1, 60);
    TFloatingFooter& footer = *grid.g().FloatingFooter();
    footer.SetColor(clYellow);
    footer.SetBorderColor(border);
    footer.SetVisible(true);
    TFooterPanel& panel = PanelOf(grid);
    ASSERT_GT(panel.Width(), 120);
    ASSERT_GT(panel.Height(), 2);
    ControlPicture picture(&panel);
    const int red = picture.Count(clRed, Rect(0, 0, picture.Width(), 1));
    EXPECT_EQ(red, border == clNone ? 0 : 120);
    // Right of the columns the panel takes the grid's colour, not the footer's.
    EXPECT_EQ(picture.Pixel(picture.Width() - 2, picture.Height() / 2), static_cast<TColor>(ColorToRGB(grid.g().Color())));
  }
}

// Pixels darker than the grid lines (0x808080) and the footer's colour: text.
int DarkPixels(const ControlPicture& Picture, int Left, int Right) {
  int n = 0;
  for (int y = 0; y < Picture.Height(); ++y)
    for (int x = Left; x < Right; ++x) {
      const TColor c = Picture.Pixel(x, y);
      if ((c & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && ((c >> 16) & 0xFF) < 96) ++n;
    }
  return n;
}

// In the last-row style the panel draws the last row's cells, each text inside its own column:
// the fixed columns first, then the scrolled ones from the left column; a merged cell spans its
// shown columns and still draws when the panel paints again without the grid painting in between.
TEST(FooterPanel, TheLastRowStyleDrawsEachFooterCellsTextInsideItsColumn) {
  struct Case {
    const char* name;
    int leftCol;
    int hidden;  // a hidden column, -1 none
    int merged;  // the columns merged from column 1 (its text right-aligned), 0 none
    std::vector<bool> texts;  // per panel column of 150 pixels: text expected
  };
  const Case cases[] = {
      {"unscrolled", 1, -1, 0, {true, true, false}},
      {"scrolled to column 3", 3, -1, 0, {true, true, true}},
      {"merged", 1, -1, 2, {true, false, true}},
      {"merged over a hidden column", 1, 2, 3, {true, false, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DataGrid grid(5, 5);
    grid.g().SetFixedCols(1);
    for (int c = 0; c < 5; ++c) grid.g().SetColWidths(c, 150);
    const int last = grid.g().RowCount() - 1;
    for (int c = 0; c < 5; ++c) grid.g().SetCells(c, last, c == 2 ? "" : "Summe " + std::to_string(c));
    if (k.merged > 0) {
      grid.g().SetCells(1, last, "Gesamt");
      grid.g().MergeCells(1, last, k.merged, 1);
      grid.g().OnGetAlignment = [&](TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
        if (ARow == last && ACol == 1) HAlign = taRightJustify;
      };
    }
    if (k.hidden >= 0) grid.g().HideColumn(k.hidden);
    TFloatingFooter& footer = *grid.g().FloatingFooter();
    footer.SetColor(clWhite);
    footer.SetVisible(true);
    grid.g().SetLeftCol(k.leftCol);
    ASSERT_EQ(grid.g().LeftCol(), k.leftCol);
    TFooterPanel& panel = PanelOf(grid);
    ASSERT_GE(panel.Width(), 450);
    for (int pass = 0; pass < 2; ++pass) {
      ControlPicture picture(&panel);
      for (std::size_t i = 0; i < k.texts.size(); ++i) {
        const int left = static_cast<int>(i) * 150 + 2;
        const int right = left + 145;
        const int dark = DarkPixels(picture, left, right);
        if (k.texts[i])
          EXPECT_GT(dark, 20) << "pass " << pass << ", panel column " << i;
        else
          EXPECT_EQ(dark, 0) << "pass " << pass << ", panel column " << i;
      }
    }
  }
}

// In the last-row style a footer cell's own colour, or the one OnGetCellColor gives it, fills the
// cell, also when OnFooterPaint draws it instead of the cell painter; the colour of a column
// behind a hidden one fills the place where that column shows.
TEST(FooterPanel, TheLastRowStyleFillsAFooterCellsColourAlsoUnderOnFooterPaint) {
  for (const bool ownColour : {true, false})
    for (const bool footerPaint : {false, true})
      for (const int hidden : {-1, 0}) {
        SCOPED_TRACE(std::string(ownColour ? "own colour" : "colour event") +
                     (footerPaint ? ", OnFooterPaint" : ", cell painter") + ", hidden column " + std::to_string(hidden));
        DataGrid grid(5, 4);
        grid.g().SetFixedCols(0);
        for (int c = 0; c < 4; ++c) grid.g().SetColWidths(c, 100);
        const int last = grid.g().RowCount() - 1;
        const int real = 2;  // the coloured cell's real column
        if (ownColour)
          grid.g().SetCellColor(real, last, clRed);
        else
          grid.g().OnGetCellColor = [&](TObject*, int ARow, int ACol, TGridDrawState, TBrush& B, TFont&) {
            if (ARow == last && grid.g().DisplToRealCol(ACol) == real) B.SetColor(clRed);
          };
        std::vector<int> painted;
        if (footerPaint) grid.g().OnFooterPaint = [&](TObject*, int ACol, TCanvas*, TRect) { painted.push_back(ACol); };
        if (hidden >= 0) grid.g().HideColumn(hidden);
        grid.g().FloatingFooter()->SetColor(clWhite);
        grid.g().FloatingFooter()->SetVisible(true);
        TFooterPanel& panel = PanelOf(grid);
        ControlPicture picture(&panel);
        const int shown = grid.g().RealToDisplCol(real);
        const TColor red = static_cast<TColor>(ColorToRGB(clRed));
        for (int c = 0; c < grid.g().ColCount(); ++c) {
          const int n = picture.Count(red, Rect(c * 100, 0, c * 100 + 100, picture.Height()));
          if (c == shown)
            EXPECT_GT(n, 90 * (picture.Height() - 2)) << "column " << c;
          else
            EXPECT_EQ(n, 0) << "column " << c;
        }
        if (footerPaint) {
          EXPECT_EQ(static_cast<int>(painted.size()), grid.g().ColCount());
        }
      }
}

// The column preview draws the current row's cell of the footer's column in the panel, whatever
// row is current and wherever that cell lies in the grid.
TEST(FooterPanel, TheColumnPreviewDrawsTheCurrentRowsCellOfItsColumn) {
  DataGrid grid(30, 3);
  for (int c = 0; c < 3; ++c) grid.g().SetColWidths(c, 120);
  TFloatingFooter& footer = *grid.g().FloatingFooter();
  footer.SetColor(clWhite);
  footer.SetFooterStyle(fsColumnPreview);
  footer.SetColumn(2);
  footer.SetVisible(true);
  TFooterPanel& panel = PanelOf(grid);
  for (const int row : {2, 25}) {
    grid.g().SetCells(2, row, "Vorschau der Zeile");
    grid.g().SetRow(row);
    ControlPicture picture(&panel);
    EXPECT_GT(DarkPixels(picture, 2, 358), 40) << "row " << row;
    grid.g().SetCells(2, row, "");
    EXPECT_EQ(DarkPixels(ControlPicture(&panel), 2, 358), 0) << "row " << row;
  }
}

// The previewed column counts shown columns, as the grid's painting does; the cell drawn is the
// one shown there in the current row, or the base of the merge that covers it, whose colour
// fills the preview.
TEST(FooterPanel, TheColumnPreviewDrawsTheShownColumnsCellOrItsMergeWithHiddenColumns) {
  struct Case {
    const char* name;
    int hidden;       // a hidden real column, -1 none
    int mergedFrom;   // real column whose cell merges with the next one in the current row, -1 none
    int paintedReal;  // the real column whose cell colour fills the preview
  };
  const Case cases[] = {
      {"no hidden column", -1, -1, 2},
      {"a hidden column before", 0, -1, 3},
      {"a hidden column after", 3, -1, 2},
      {"inside a merge", -1, 1, 1},
      {"inside a merge behind a hidden column", 0, 2, 2},
  };
  const TColor colours[] = {clRed, clLime, clBlue, clFuchsia};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DataGrid grid(8, 4);
    grid.g().SetFixedCols(0);
    for (int c = 0; c < 4; ++c) grid.g().SetColWidths(c, 100);
    const int row = 3;
    for (int c = 0; c < 4; ++c) grid.g().SetCellColor(c, row, colours[c]);
    if (k.mergedFrom >= 0) grid.g().MergeCells(k.mergedFrom, row, 2, 1);
    if (k.hidden >= 0) grid.g().HideColumn(k.hidden);
    TFloatingFooter& footer = *grid.g().FloatingFooter();
    footer.SetColor(clWhite);
    footer.SetFooterStyle(fsColumnPreview);
    footer.SetColumn(2);
    footer.SetVisible(true);
    grid.g().SetRow(row);
    TFooterPanel& panel = PanelOf(grid);
    // The grid paints first, so a merge's base has had its turn in this pass already.
    ControlPicture gridPicture(&grid.g());
    ControlPicture picture(&panel);
    const TRect all = Rect(0, 0, picture.Width(), picture.Height());
    for (int c = 0; c < 4; ++c) {
      const int n = picture.Count(static_cast<TColor>(ColorToRGB(colours[c])), all);
      if (c == k.paintedReal)
        EXPECT_GT(n, panel.ContentWidth() * (picture.Height() - 6) / 2) << "column " << c;
      else
        EXPECT_EQ(n, 0) << "column " << c;
    }
  }
}

// The panel's columns are the grid's shown columns: a click and a hint over the footer name the
// column the grid itself finds under the same X, and only the balloon, which reads the cell,
// turns it into the real column.
TEST(FooterPanel, ClicksAndHintsNameTheShownColumnAndTheBalloonTheRealOneWithHiddenColumns) {
  struct Case {
    const char* name;
    int hidden;  // a hidden real column, -1 none
    int real;    // the real column shown third
  };
  const Case cases[] = {
      {"no hidden column", -1, 2},
      {"a hidden column before", 1, 3},
      {"a hidden column after", 3, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DataGrid grid(6, 5);
    grid.g().SetFixedCols(1);
    for (int c = 0; c < 5; ++c) grid.g().SetColWidths(c, 90);
    if (k.hidden >= 0) grid.g().HideColumn(k.hidden);
    grid.g().Balloon()->SetEnable(true);
    grid.g().FloatingFooter()->SetVisible(true);
    TFooterPanel& panel = PanelOf(grid);
    panel.SetParent(nullptr);
    panel.SetParent(&grid.g());
    ASSERT_NE(panel.BalloonWindow(), nullptr);
    grid.form->Show();
    const int x = 2 * 90 + 40;
    int gridCol = -1, gridRow = -1;
    grid.g().MouseToCell(x, grid.g().RowHeights(0) + 3, gridCol, gridRow);
    ASSERT_EQ(gridCol, 2);
    const int last = grid.g().RowCount() - 1;

    std::vector<std::pair<int, int>> clicks, hints;
    grid.g().OnClickCell = [&](TObject*, int ARow, int ACol) { clicks.emplace_back(ARow, ACol); };
    grid.g().OnGridHint = [&](TObject*, int ARow, int ACol, std::string&) { hints.emplace_back(ARow, ACol); };
    SendClick(&panel, x, 2);
    THintInfo info;
    panel.DispatchHintShow(Point(x, 2), info);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{last, gridCol}}));
    EXPECT_EQ(hints, (std::vector<std::pair<int, int>>{{last, gridCol}}));

    const TPoint at = panel.ClientToScreen(Point(x, 2));
    QCursor::setPos(at.X, at.Y);
    TNMTTDispInfo request;
    request.hdr.hwndFrom = panel.BalloonWindow()->Handle();
    request.hdr.code = TTN_NEEDTEXTA;
    panel.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(panel.BalloonCell(), Point(k.real, last));
  }
}

// A hint over the panel asks the grid's OnGridHint for the footer cell (the last row); it shows
// only with the footer's ShowHint, goes when the mouse reaches another column, and leaving the
// panel forgets its column.
TEST(FooterPanel, HintsAskTheGridAndShowOnlyWithTheFootersShowHint) {
  DataGrid grid(4, 3);
  for (int c = 0; c < 3; ++c) grid.g().SetColWidths(c, 60);
  grid.g().SetFixedCols(0);
  TFloatingFooter& footer = *grid.g().FloatingFooter();
  footer.SetVisible(true);
  TFooterPanel& panel = PanelOf(grid);
  std::vector<std::pair<int, int>> asked;
  grid.g().OnGridHint = [&](TObject* Sender, int ARow, int ACol, std::string& Hint) {
    EXPECT_EQ(Sender, &grid.g());
    asked.emplace_back(ARow, ACol);
    Hint = "Summe " + std::to_string(ACol);
  };
  THintInfo info;
  EXPECT_FALSE(panel.DispatchHintShow(Point(70, 3), info));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(grid.g().RowCount() - 1, 1));
  EXPECT_EQ(panel.HintColumn(), -1);

  footer.SetShowHint(true);
  ASSERT_TRUE(panel.DispatchHintShow(Point(70, 3), info));
  EXPECT_EQ(info.HintStr, "Summe 1");
  EXPECT_EQ(panel.HintColumn(), 1);
  panel.DispatchMouseMove({}, 100, 3);
  EXPECT_EQ(panel.HintColumn(), 1);
  panel.DispatchMouseMove({}, 130, 3);
  EXPECT_EQ(panel.HintColumn(), -1);
  ASSERT_TRUE(panel.DispatchHintShow(Point(130, 3), info));
  EXPECT_EQ(panel.HintColumn(), 2);
  panel.Perform(CM_MOUSELEAVE);
  EXPECT_EQ(panel.HintColumn(), -1);
  // Past the last column the grid is not asked.
  asked.clear();
  panel.DispatchHintShow(Point(200, 3), info);
  EXPECT_TRUE(asked.empty());
}

// With Balloon.Enable the panel gets a balloon window of its own when its window is made, with
// the grid's balloon settings; its text request is answered for the footer cell under the mouse,
// shaped as the grid's balloons, with the panel as the event's sender.
TEST(FooterPanel, ItsBalloonAnswersForTheFooterCellUnderTheMouse) {
  DataGrid grid(4, 3);
  for (int c = 0; c < 3; ++c) grid.g().SetColWidths(c, 60);
  grid.g().FloatingFooter()->SetVisible(true);
  TFooterPanel& panel = PanelOf(grid);
  EXPECT_EQ(panel.BalloonWindow(), nullptr);
  grid.g().Balloon()->SetEnable(true);
  grid.g().Balloon()->SetInitialDelay(20);
  grid.g().Balloon()->SetTransparency(55);
  panel.SetParent(nullptr);
  panel.SetParent(&grid.g());
  TGridBalloonWindow* window = panel.BalloonWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Tool().hwnd, panel.Handle());
  EXPECT_EQ(window->Title(), "ToolTipText");
  EXPECT_EQ(window->Icon(), 3);
  EXPECT_EQ(window->Delay(TTDT_INITIAL), 20);
  EXPECT_EQ(window->Tip().Opacity(), 200);

  grid.form->Show();
  const int last = grid.g().RowCount() - 1;
  grid.g().SetCells(1, last, std::string(2000, 'x'));
  TObject* sender = nullptr;
  grid.g().OnCellBalloon = [&](TObject* Sender, int, int, std::string&, std::string&, int&) { sender = Sender; };
  const TPoint at = panel.ClientToScreen(Point(70, 3));
  QCursor::setPos(at.X, at.Y);
  TNMTTDispInfo info;
  info.hdr.hwndFrom = window->Handle();
  info.hdr.code = TTN_NEEDTEXTA;
  panel.Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.Text, nullptr);
  EXPECT_EQ(std::string(info.Text), std::string(1021, 'x') + "...");
  EXPECT_EQ(panel.BalloonCell(), Point(1, last));
  EXPECT_EQ(sender, &panel);
  EXPECT_EQ(window->Title(), " ");
  EXPECT_EQ(window->Icon(), 1);
}


}  // namespace
