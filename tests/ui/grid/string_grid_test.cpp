// The string grid: defaults, typed values under both locales, counts, the current cell, column
// maps, the footer row and column stretching.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "tests/support/locale_fixture.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

// A string grid on a shown form, without scroll bars, so that its client width is its width.
struct StringGridStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  // A plain pointer, because the grid is created with the form as its owner and goes away with it.
  TQvStringGrid* grid;
  explicit StringGridStage(int Width = 300, int Height = 200) {
    // The form is 20 pixels larger each way so that the grid fits inside it.
    form->SetBounds(0, 0, Width + 20, Height + 20);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetScrollBars(ssNone);
    grid->SetBounds(0, 0, Width, Height);
  }
  // Kept apart from the constructor so that a test can set counts and widths before the form
  // appears. Pending messages are processed here, so the layout has settled when the checks run.
  void Show() {
    form->Show();
    Application->ProcessMessages();
  }
};

// Tests derive the expected stretched widths from this value, so they follow the area the grid
// really has for its cells.
int ClientWidth(const TQvStringGrid& g) {
  const TRect r = g.GridClientRect();
  return r.Right - r.Left;
}

}  // namespace

TEST(StringGridConstruction, NewGridHasItsDefaults) {
  TQvStringGrid g(nullptr);
  EXPECT_EQ(g.RowCount(), 10);
  EXPECT_EQ(g.DefaultRowHeight(), 22);
  EXPECT_EQ(g.FixedRowHeight(), 22);
  EXPECT_EQ(g.FloatFormat, "%.2f");
  EXPECT_EQ(g.SelectionColor, static_cast<TColor>(0xEACAB6));
  EXPECT_TRUE(g.WordWrap());
  EXPECT_EQ(g.ScrollBars(), ssBoth);
  EXPECT_EQ(g.Width(), 400);
  EXPECT_EQ(g.Height(), 250);
  EXPECT_EQ(g.CheckTrueText, "Y");
  EXPECT_EQ(g.CheckFalseText, "N");
  // Fixed cells have a font of their own; CellFontForFixedAndScaledCells shows when it applies.
  EXPECT_EQ(g.FixedFont()->Name(), "MS Sans Serif");
  EXPECT_EQ(g.FixedFont()->Height(), -11);
  EXPECT_EQ(g.GetVersion(), "8.6.14.1");
  // The setter accepts a value but changes nothing: the version reads the same afterwards.
  g.SetVersion("1.0");
  EXPECT_EQ(g.GetVersion(), "8.6.14.1");
  // The kept sizes have one entry for each row and each column from the start.
  EXPECT_EQ(static_cast<int>(g.RowHeightsKept().size()), 10);
  EXPECT_EQ(static_cast<int>(g.ColWidthsKept().size()), g.ColCount());
}

// The hidden debug panel's grid, set up and used the way the main window does.
TEST(StringGridDebugPanel, StretchedColumnFillsTheWidthAndCellsReadBack) {
  StringGridStage s(320, 200);
  TQvStringGrid& g = *s.grid;
  g.SetColCount(5);
  g.SetRowCount(8);
  g.SetFixedRows(0);
  g.SetFixedCols(0);
  g.SetDefaultColWidth(40);
  g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
               goEditing);
  g.Font().SetName("Tahoma");
  g.Font().SetHeight(-11);
  g.Font().SetColor(clNavy);
  g.ColumnSize()->SetStretchColumn(0);
  s.Show();

  // Stretching is off while the column changes from 0 to 2, so column 0 is back at, or still has,
  // its default width of 40 when the checks run.
  g.ColumnSize()->SetStretch(false);
  g.ColumnSize()->SetStretchColumn(2);
  g.ColumnSize()->SetStretch(true);
  // The stretched column gets what the other four leave over: with a client width of 320 that is
  // 320 - 4 * 40 = 160.
  EXPECT_EQ(g.ColWidths(2), ClientWidth(g) - 4 * 40);
  EXPECT_EQ(g.ColWidths(0), 40);
  EXPECT_EQ(g.ColWidths(4), 40);

  for (int r = 0; r < 8; ++r) {
    g.SetCells(0, r, IntToStr(r + 1) + ".");
    g.SetCells(1, r, IntToStr(100 + r));
    g.SetCells(2, r, "Name" + IntToStr(r) + ", First");
    g.SetCells(3, r, "SN");
    g.SetCells(4, r, "12.34");
  }
  // Overwrites the "SN" the loop wrote into this cell, so the later read must return the newer
  // text.
  g.SetCells(3, 6, "Vozeva Derovo vez Idezaz");
  g.Repaint();
  g.SetCurrentCol(2);
  g.SetCurrentRow(0);
  Application->ProcessMessages();

  EXPECT_EQ(g.RowCount(), 8);
  EXPECT_EQ(g.GetCells(0, 7), "8.");
  EXPECT_EQ(g.GetCells(1, 3), "103");
  EXPECT_EQ(g.GetCells(2, 5), "Name5, First");
  EXPECT_EQ(g.GetCells(3, 6), "Vozeva Derovo vez Idezaz");
  EXPECT_EQ(g.GetCells(4, 0), "12.34");
  EXPECT_EQ(g.GetCurrentCol(), 2);
  EXPECT_EQ(g.Row(), 0);
  // The stretch holds after the other widths change.
  g.SetColWidths(0, 60);
  // No stretch call is made here: widening column 0 by 20 is enough to shrink column 2 by 20, from
  // 160 to 140 at a client width of 320.
  EXPECT_EQ(g.ColWidths(2), ClientWidth(g) - 60 - 3 * 40);
}

TEST(StringGridValues, TypedAccessorsUnderBothLocales) {
  // One text is read as both an integer and a float. The integer read rounds, so "12.6" gives 13,
  // and brackets make a number negative. The locale decides what a dot means: "1.234" is 1234 in
  // German, where the dot groups thousands. Empty, blank and lone "-" texts count as 0 and do not
  // raise.
  struct Case {
    bool german;
    const char* text;
    int asInt;        // kNoInt: raises
    double asFloat;   // NaN: raises
  };
  // Marks a case whose integer read must raise. It has to differ from every integer the table
  // expects.
  constexpr int kNoInt = -999999;
  const double nan = std::nan("");
  const Case cases[] = {
      {false, "", 0, 0.0},
      {false, "   ", 0, 0.0},
      {false, "-", 0, 0.0},
      {false, "42", 42, 42.0},
      {false, "-7", -7, -7.0},
      {false, "12.6", 13, 12.6},
      {false, "(1,234.50)", -1234 /* rounds -1234.5 away from zero */ - 1, -1234.5},
      {false, "abc", kNoInt, 0.0},  // leading non-numeric text is dropped for float reads
      {false, "1e", kNoInt, nan},
      {true, "1.234", 1234, 1234.0},
      {true, "12,6", 13, 12.6},
      {true, "-", 0, 0.0},
      {true, "1e", kNoInt, nan},
  };
  TQvStringGrid g(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.german ? "de " : "en ") + "'" + c.text + "'");
    // The locale has to be in force before the text is stored and through both reads, so it lives
    // as long as this pass of the loop.
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    g.SetCells(1, 1, c.text);
    if (c.asInt == kNoInt) {
      try {
        g.GetCellInt(1, 1);
        // Reached only when the read did not raise; it records the failure and lets the remaining
        // cases run.
        ADD_FAILURE() << "no error";
      } catch (const EQvGridError& e) {
        EXPECT_EQ(e.Message(), "Cell does not contain integer value");
      }
    } else {
      EXPECT_EQ(g.GetCellInt(1, 1), c.asInt);
    }
    // NaN is unequal to itself, so the marker has to be tested with isnan and not with a
    // comparison.
    if (std::isnan(c.asFloat)) {
      try {
        g.GetCellFloat(1, 1);
        ADD_FAILURE() << "no error";
      } catch (const EQvGridError& e) {
        EXPECT_EQ(e.Message(), "Cell does not contain a float value");
      }
    } else {
      EXPECT_DOUBLE_EQ(g.GetCellFloat(1, 1), c.asFloat);
    }
    EXPECT_EQ(g.GetCells(1, 1), c.text);  // a failed read leaves the cell as it was
  }
  {
    ScopedLocale de(GermanLocale());
    // The value is stored as text through FloatFormat, "%.2f" by default, with the decimal sign of
    // the locale. The digits beyond the format are lost, so reading back gives 3.14 and not
    // 3.14159.
    g.SetCellFloat(2, 2, 3.14159);
    EXPECT_EQ(g.GetCells(2, 2), "3,14");
    EXPECT_DOUBLE_EQ(g.GetCellFloat(2, 2), 3.14);
  }
  {
    ScopedLocale en(EnglishLocale());
    g.SetCellFloat(2, 2, 3.14159);
    EXPECT_EQ(g.GetCells(2, 2), "3.14");
    g.SetCellInt(2, 3, -15);
    EXPECT_EQ(g.GetCellInt(2, 3), -15);
  }
}

TEST(StringGridCounts, AskedFixedRowsComeBackWhenTheGridGrows) {
  TQvStringGrid g(nullptr);
  g.FixedRowAlways = true;
  g.SetRowCount(5);
  g.SetFixedRows(1);
  g.SetRowCount(1);
  // The qualified call asks the base class, which has no fixed row left in a grid of one row. The
  // string grid's own FixedRows() still reports the 1 that was asked for.
  EXPECT_EQ(g.TBaseGrid::FixedRows(), 0);
  EXPECT_EQ(g.FixedRows(), 1);
  g.SetRowCount(3);
  // The remembered fixed row is handed back to the base class once there are enough rows again.
  EXPECT_EQ(g.TBaseGrid::FixedRows(), 1);
  // The row count went from 10 through 5 and 1 to 3, yet the maximum and the kept heights stay at
  // 10: shrinking the grid does not cut them down.
  EXPECT_EQ(g.MaxRowCount(), 10);
  EXPECT_EQ(static_cast<int>(g.RowHeightsKept().size()), 10);
}

TEST(StringGridCounts, FixedColumnsWidthCountsOneMoreRightColumn) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.SetFixedCols(1);
  g.SetColWidths(0, 64);
  g.SetColWidths(3, 80);
  // The sum is 64 for fixed column 0 plus 80 for column 3, the last one, although no right column
  // is fixed yet. Fixing one right column then adds column 2 as well.
  EXPECT_EQ(g.GetFixedColsWidth(), 144);
  g.SetFixedRightCols(1);
  EXPECT_EQ(g.GetFixedColsWidth(), 144 + g.ColWidths(2));
}

TEST(StringGridCounts, RowCountChangeIsReportedBeforeTheChange) {
  TQvStringGrid g(nullptr);
  std::vector<std::pair<int, int>> log;
  g.OnRowCountChange = [&](TObject*, int From, int To) { log.emplace_back(From, To); };
  // The grid already has 10 rows, so this call reports nothing and the log holds the change from
  // 10 to 4 alone.
  g.SetRowCount(10);
  g.SetRowCount(4);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::make_pair(10, 4));
}

TEST(StringGridHeaders, HeadersFillTheFixedRowAndColumn) {
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  // Column 2 gets no header from the two-entry list, so this text would survive if the header row
  // were not cleared.
  g.SetCells(2, 0, "old");
  TStringList cols;
  cols.Add("A");
  // The entry holds a backslash and an "n" as two characters. The grid turns the pair into a
  // carriage return in the cell.
  cols.Add("B\\nC");
  g.SetColumnHeaders(cols);
  EXPECT_EQ(g.GetCells(0, 0), "A");
  EXPECT_EQ(g.GetCells(1, 0), "B\rC");
  EXPECT_EQ(g.GetCells(2, 0), "");  // the header row was cleared first
  g.ColumnHeaders()->Add("D");      // a change of the list is applied at once
  EXPECT_EQ(g.GetCells(2, 0), "D");
  TStringList rows;
  rows.Add("r0");
  rows.Add("r1");
  g.SetRowHeaders(rows);
  // The entry's index is the row's index, counted from the fixed row 0, so "r1" and not "r0"
  // stands beside the first normal row.
  EXPECT_EQ(g.GetCells(0, 1), "r1");
}

TEST(StringGridCurrent, CurrentRowSkipsFixedRowsAndReportsChanges) {
  TQvStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetFixedRows(1);
  std::vector<std::pair<int, int>> log;
  g.OnRowUpdate = [&](TObject*, int Old, int New) { log.emplace_back(Old, New); };
  // Row 0 is fixed and cannot be current, so the request lands on row 1.
  g.SetCurrentRow(0);
  EXPECT_EQ(g.Row(), 1);
  g.SetCurrentRow(4);
  // Asking for the row that is already current reports nothing, which keeps the log at two
  // entries.
  g.SetCurrentRow(4);
  EXPECT_EQ(g.Row(), 4);
  ASSERT_EQ(log.size(), 2u);
  // The first report has -1 as the old row, so a handler must not use that argument as an index
  // unchecked.
  EXPECT_EQ(log[0], std::make_pair(-1, 1));
  EXPECT_EQ(log[1], std::make_pair(1, 4));
}

TEST(StringGridCurrent, SynchronisedGridsFollowEachOtherWithoutRecursion) {
  TQvStringGrid a(nullptr), b(nullptr);
  for (TQvStringGrid* g : {&a, &b}) {
    g->SetColCount(5);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
  }
  // The grids are linked both ways, so a move in one would come back from the other without end if
  // the grid did not break the circle.
  a.SyncGrid()->SetGrid(&b);
  a.SyncGrid()->SetSelectionRow(true);
  a.SyncGrid()->SetSelectionColumn(true);
  b.SyncGrid()->SetGrid(&a);
  b.SyncGrid()->SetSelectionRow(true);
  b.SyncGrid()->SetSelectionColumn(true);
  int clicks = 0;
  b.OnClick = [&](TObject*) { ++clicks; };
  a.SetCurrentRow(6);
  a.SetCurrentCol(3);
  EXPECT_EQ(b.Row(), 6);
  EXPECT_EQ(b.Col(), 3);
  EXPECT_TRUE(static_cast<bool>(b.OnClick));  // detached only during the call
  // The partner's row and column moved, but a move made by synchronising is no click.
  EXPECT_EQ(clicks, 0);
}

// A partner that goes first must not leave a dangling link: the next row change would use it.
TEST(StringGridCurrent, PartnerThatIsFreedIsDropped) {
  TQvStringGrid a(nullptr);
  a.SetColCount(4);
  a.SyncGrid()->SetSelectionRow(true);
  {
    TQvStringGrid b(nullptr);
    b.SetColCount(4);
    a.SyncGrid()->SetGrid(&b);
    a.SetCurrentRow(3);
    EXPECT_EQ(b.Row(), 3);
  }
  // The destructor of b has run by now, and the link in a must have been reset by it.
  EXPECT_EQ(a.SyncGrid()->Grid(), nullptr);
  // Row synchronising is still switched on, so this change runs with no partner and must simply
  // move the row.
  a.SetCurrentRow(5);
  EXPECT_EQ(a.Row(), 5);
}

TEST(StringGridCurrent, CellFontForFixedAndScaledCells) {
  TQvStringGrid g(nullptr);
  g.Font().SetName("Tahoma");
  g.Font().SetHeight(-22);
  TFont f;
  // The second argument asks for a fixed cell and the third for scaling. A fixed cell gets the
  // fixed font even though the grid's own font was changed.
  g.GetCellFont(f, true, false);
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  // Without the fixed font, fixed cells fall back to the grid's font.
  g.UseFixedFont = false;
  g.GetCellFont(f, true, false);
  EXPECT_EQ(f.Name(), "Tahoma");
  // The factor divides the height, and only when the caller asks for scaling: -22 / 2 = -11 with
  // the third argument true, -22 with it false.
  g.ScaleFactor = 2.0;
  g.GetCellFont(f, false, true);
  EXPECT_EQ(f.Height(), -11);
  g.GetCellFont(f, false, false);
  EXPECT_EQ(f.Height(), -22);
}

TEST(StringGridColumns, DisplayAndRealColumnsWithHiddenColumns) {
  TQvStringGrid g(nullptr);
  g.SetColCount(5);
  EXPECT_EQ(g.DisplToRealCol(2), 2);  // nothing hidden: the same index
  g.SetColVisible(1, false);
  g.SetColVisible(3, false);
  g.SetColVisible(99, false);  // outside: ignored
  g.SetColCount(3);            // the grid shows the three visible columns
  EXPECT_EQ(g.HiddenColCount(), 2);
  // A column outside the grid counts as visible, and hiding it above did not raise the hidden
  // count of 2.
  EXPECT_TRUE(g.ColVisible(99));
  // Pairs of real and displayed index, checked in both directions. Real column 4 has the hidden
  // columns 1 and 3 before it, so it shows at 4 - 2 = 2.
  const int realToDispl[][2] = {{0, 0}, {2, 1}, {4, 2}};
  for (const auto& m : realToDispl) {
    EXPECT_EQ(g.RealToDisplCol(m[0]), m[1]) << m[0];
    EXPECT_EQ(g.DisplToRealCol(m[1]), m[0]) << m[1];
  }
  EXPECT_EQ(g.DisplToRealCol(3), 3);  // no such visible column
}

TEST(StringGridExchange, FixedCellsBelongToTheBlockOnlyWhenAsked) {
  TQvStringGrid g(nullptr);
  g.SetColCount(6);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.SetFixedRightCols(1);
  g.SetFixedFooters(1);
  // By default the block is the whole grid, with the fixed columns, the fixed row and the footer
  // in it.
  EXPECT_EQ(g.GetExchangeStartCol(), 0);
  EXPECT_EQ(g.GetExchangeEndRow(), 9);
  EXPECT_EQ(g.GetExchangeColCount(), 6);
  // Now the fixed cells drop out on all sides. Columns 0 and 5 go, which leaves 1 to 4; header row
  // 0 and footer row 9 go, which leaves rows 1 to 8.
  g.ExchangeFixedCells = false;
  EXPECT_EQ(g.GetExchangeStartCol(), 1);
  EXPECT_EQ(g.GetExchangeStartRow(), 1);
  EXPECT_EQ(g.GetExchangeEndCol(), 4);
  EXPECT_EQ(g.GetExchangeEndRow(), 8);
  EXPECT_EQ(g.GetExchangeColCount(), 4);
  EXPECT_EQ(g.GetExchangeRowCount(), 8);
  // Brings back the fixed rows alone, the footer as well as the header: the count of 10 from row 0
  // reaches row 9 again.
  g.ExchangeFixedRows = true;
  EXPECT_EQ(g.GetExchangeStartRow(), 0);
  EXPECT_EQ(g.GetExchangeRowCount(), 10);
}

TEST(StringGridStretch, OneColumnOrAllColumnsFillTheClientWidth) {
  // With one stretched column the last takes the rest: 300 - 4 * 64 = 44. With all stretched, the
  // fixed column keeps 64 and the others share what is left: 236 / 4 = 59 at a width of 300. At
  // 302 the share is 238, so 59 each leaves two pixels, which go to the first two columns.
  struct Case {
    int width;
    bool all;
    int expected[5];
  };
  const Case cases[] = {
      {300, false, {64, 64, 64, 64, 44}},
      {300, true, {64, 59, 59, 59, 59}},
      {302, true, {64, 60, 60, 59, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    StringGridStage s(c.width);
    TQvStringGrid& g = *s.grid;
    g.SetColCount(5);
    g.SetFixedCols(1);
    g.SetDefaultColWidth(64);
    s.Show();
    // The expected widths are worked out from the full width, so a border or scroll bar taking
    // space would make them meaningless.
    ASSERT_EQ(ClientWidth(g), c.width);
    // With -1 no column is named, and the last one is stretched.
    g.ColumnSize()->SetStretchColumn(-1);
    g.ColumnSize()->SetStretchAll(c.all);
    g.ColumnSize()->SetStretch(true);
    for (int col = 0; col < 5; ++col) EXPECT_EQ(g.ColWidths(col), c.expected[col]) << col;
  }
}

TEST(StringGridStretch, RefusedColumnKeepsItsWidthButUsesItsExtraPixel) {
  StringGridStage s(302);
  TQvStringGrid& g = *s.grid;
  g.SetColCount(5);
  g.SetFixedCols(1);
  g.SetDefaultColWidth(64);
  // The stretch asks this handler as a user's sizing does, and column 1 refuses.
  g.OnColumnSize = [](TObject*, int ACol, bool& Allow) { Allow = ACol != 1; };
  s.Show();
  g.ColumnSize()->SetStretchAll(true);
  g.ColumnSize()->SetStretch(true);
  // Sharing 302 - 64 = 238 among four columns gives 59 each and two pixels over, meant for columns
  // 1 and 2. Column 1 stays at 64, yet its extra pixel is used up: column 2 gets 60 and column 3
  // stays at 59.
  EXPECT_EQ(g.ColWidths(1), 64);
  EXPECT_EQ(g.ColWidths(2), 60);
  EXPECT_EQ(g.ColWidths(3), 59);
}

TEST(StringGridStretch, TooWideColumnsAndBadIndexes) {
  StringGridStage s(200);
  TQvStringGrid& g = *s.grid;
  g.SetColCount(5);
  g.SetDefaultColWidth(64);
  // Differs from the default width of 64, so both an unwanted change and the later reset would
  // show.
  g.SetColWidths(4, 10);
  s.Show();
  g.StretchColumn(5, -1);  // ColCount: nothing
  g.StretchColumn(-2, -1);
  EXPECT_EQ(g.ColWidths(4), 10);
  // The others are wider than the client: scrolled fully left the column gets the default width.
  g.ColumnSize()->SetStretch(true);
  // The other four columns need 4 * 64 = 256 pixels of the 200 there are, so there is no rest to
  // hand out.
  EXPECT_EQ(g.ColWidths(4), 64);
}

TEST(StringGridContent, BoundingRectOfTheFilledCells) {
  TQvStringGrid g(nullptr);
  g.SetColCount(6);
  // Filled with nines so that a call which left the rectangle untouched would be noticed. An empty
  // grid must set it to zeros.
  TRect r{9, 9, 9, 9};
  g.GetCellsBoundingRect(r);
  EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
  g.SetCells(3, 2, "a");
  g.SetCells(1, 5, "b");
  g.SetCells(4, 4, "c");
  g.GetCellsBoundingRect(r);
  // The edges are cell indexes and the right and bottom ones are inclusive: left 1 and bottom 5
  // come from "b", top 2 from "a", right 4 from "c".
  EXPECT_EQ(r, (TRect{1, 2, 4, 5}));
  g.AddRow();
  EXPECT_EQ(g.RowCount(), 11);
}

TEST(StringGridContent, SizingBordersOnlyWhereTheUserMayDrag) {
  StringGridStage s(300, 200);
  TQvStringGrid& g = *s.grid;
  g.SetColCount(4);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.SetDefaultColWidth(64);
  s.Show();
  // Taken after the form is shown, so the points below are derived from the cells as laid out.
  const TRect fixed = g.CellRect(0, 0);
  const TRect inner = g.CellRect(2, 3);
  struct Case {
    TGridOptions options;
    int x, y;
    bool expected;
  };
  // A column border counts in the fixed row and a row border in the fixed column, each just with
  // its own sizing option. The points lie one or two pixels inside the edge, so a hit does not
  // need the exact pixel.
  const Case cases[] = {
      {goColSizing | goRowSizing, fixed.Right - 2, fixed.Top + 10, true},
      {goRowSizing, fixed.Right - 2, fixed.Top + 10, false},
      {goColSizing | goRowSizing, fixed.Left + 20, fixed.Top + 10, false},
      {goColSizing | goRowSizing, inner.Right - 2, inner.Top + 10, false},  // not in a header
      {goRowSizing, fixed.Left + 20, fixed.Bottom - 1, true},
      {goColSizing | goRowSizing, 299, 199, false},  // outside the cells
  };
  for (const Case& c : cases) {
    g.SetOptions(c.options);
    EXPECT_EQ(g.IsOnSizingBorder(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST(StringGridValues, DateCellsUseTheLocaleDateForm) {
  ScopedLocale de(GermanLocale());
  TQvStringGrid g(nullptr);
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 9;
  // Noon keeps the day clear of a shift by an hour, and -1 below leaves it to mktime to find out
  // whether summer time applies.
  t.tm_hour = 12;
  t.tm_isdst = -1;
  const TDateTime d = std::chrono::system_clock::from_time_t(std::mktime(&t));
  g.SetCellDate(1, 1, d);
  EXPECT_EQ(g.GetCells(1, 1), "09.03.2024");
}

TEST(StringGridValues, MarkupAndHiddenRowsInTypedReads) {
  ScopedLocale en(EnglishLocale());
  TQvStringGrid g(nullptr);
  g.SetCells(1, 1, "<b>12</b>");
  // The markup is stripped before the text is converted; the tags would otherwise make it no
  // integer.
  EXPECT_EQ(g.GetCellInt(1, 1), 12);
  g.SetCells(1, 2, "2.5");
  EXPECT_DOUBLE_EQ(g.GetAllCellFloat(1, 2), 2.5);
  // A row taken out of the grid still reads through its real index.
  TGridItem* hidden = g.HiddenRowItems()->Add();
  // The index is the real row the item stands for. Its texts are indexed by column, so "1e"
  // belongs to column 0 and "7.25" to column 1.
  hidden->SetIdx(1);
  TStringList texts;
  texts.Add("1e");
  texts.Add("7.25");
  hidden->SetItems(&texts);
  // The hidden row wins over the shown cell (1, 1), which still holds the marked-up 12.
  EXPECT_DOUBLE_EQ(g.GetAllCellFloat(1, 1), 7.25);
  // Text that is no number raises from a hidden row just as it does from a shown cell.
  EXPECT_THROW(g.GetAllCellFloat(0, 1), EQvGridError);
  EXPECT_DOUBLE_EQ(g.GetAllCellFloat(1, 3), 2.5);  // real row 3 shows as row 2
}

TEST(StringGridValues, NaturalCompareOrdersNumbersByValue) {
  // A plain character comparison would put "item10" first, because '1' sorts before '2'. Here the
  // digits compare as the numbers 2 and 10, and letter case makes no difference.
  EXPECT_LT(NaturalCompareStr("item2", "item10"), 0);
  EXPECT_GT(NaturalCompareStr("item10", "item2"), 0);
  EXPECT_EQ(NaturalCompareStr("Item7", "item7"), 0);
}
