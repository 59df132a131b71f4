// The string grid's disjunct row and column selection and its row states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/core/int_list.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

// Both handlers capture this, so the log has to stay at its address while the grid can still fire
// them. They write into one vector, which lets a test check how "select" and "selected" interleave
// as well as how often each fires.
struct SelectionLog {
  std::vector<std::string> events;
  void Attach(TQvStringGrid& g) {
    g.OnRowDisjunctSelect = [this](TObject*, int Row, bool State, bool&) {
      events.push_back("select " + std::to_string(Row) + (State ? "+" : "-"));
    };
    g.OnRowDisjunctSelected = [this](TObject*, int Row) {
      events.push_back("selected " + std::to_string(Row));
    };
  }
};

// Returns the message of the EQvGridError that Fn raises, or an empty string when Fn returns
// normally. An exception of another type is not caught here and fails the calling test.
std::string ErrorOf(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const EQvGridError& e) {
    return e.Message();
  }
  return "";
}

}  // namespace

TEST(StringGridSelection, DisjunctRowsFireOncePerChangeAndKeepTheirOrder) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.MouseActions()->SetDisjunctRowSelect(true);
  SelectionLog log;
  log.Attach(g);
  g.SetRowSelected(5, true);
  // Row 5 is already selected, so this call must leave no trace: the log below holds a single pair
  // of events for it.
  g.SetRowSelected(5, true);
  g.SetRowSelected(3, true);
  g.SetRowSelected(0, true);  // a fixed row: selected but not in the order list
  EXPECT_EQ(g.SelectionOrder()->GetCommaText(), "5,3");
  // The count includes fixed row 0 while the order list leaves it out, hence 3 against the two
  // entries "5,3".
  EXPECT_EQ(g.GetSelectedRowCount(), 3);
  EXPECT_EQ(log.events, (std::vector<std::string>{"select 5+", "selected 5", "select 3+",
                                                   "selected 3", "select 0+", "selected 0"}));
  log.events.clear();
  g.ClearRowSelection();
  // Clearing reports in ascending row order, not in the order of selection, and does not ask
  // "select" first, so a handler cannot refuse it there.
  EXPECT_EQ(log.events, (std::vector<std::string>{"selected 0", "selected 3", "selected 5"}));
  EXPECT_EQ(g.SelectionOrder()->Count(), 0);
  EXPECT_FALSE(g.GetRowSelected(5));

  // A refusal leaves the row and fires no "selected".
  log.events.clear();
  // This replaces the logging handler, so from here on only "selected" could still reach the log.
  g.OnRowDisjunctSelect = [](TObject*, int, bool, bool& Allow) { Allow = false; };
  g.SetRowSelected(4, true);
  EXPECT_FALSE(g.GetRowSelected(4));
  EXPECT_TRUE(log.events.empty());
}

TEST(StringGridSelection, OutOfRangeRowsAndColumnsRaise) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.MouseActions()->SetDisjunctRowSelect(true);
  EXPECT_EQ(ErrorOf([&] { g.GetRowSelected(-1); }), "Invalid row -1 accessed");
  // The grid starts with 10 rows, so 10 is the first index past the end. The getter names the row
  // in its message, the setter does not.
  EXPECT_EQ(ErrorOf([&] { g.GetRowSelected(10); }), "Invalid row 10 accessed");
  EXPECT_EQ(ErrorOf([&] { g.SetRowSelected(-1, true); }), "Invalid row accessed");
  EXPECT_EQ(ErrorOf([&] { g.SetRowSelected(10, true); }), "Invalid row accessed");
  EXPECT_EQ(ErrorOf([&] { g.GetColSelected(4); }), "Invalid column accessed");
  EXPECT_EQ(ErrorOf([&] { g.SetColSelected(-1, true); }), "Invalid column accessed");
  // With persistent row selection the getter answers false for a bad row instead of raising.
  g.MouseActions()->SetRowSelectPersistent(true);
  EXPECT_FALSE(g.GetRowSelected(-1));
  // A grid of fixed rows only accepts any row at or beyond its end.
  TQvStringGrid f(nullptr);
  // With this flag FixedRows() still reports 1 when the grid has one row in total. The ASSERT
  // below pins that precondition before the row check is tried.
  f.FixedRowAlways = true;
  f.SetFixedRows(1);
  f.SetRowCount(1);
  ASSERT_EQ(f.FixedRows(), 1);
  EXPECT_EQ(ErrorOf([&] { f.SetRowSelected(7, true); }), "");
}

TEST(StringGridSelection, HiddenColumnsReadButDoNotSelect) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.HideColumn(1);
  EXPECT_FALSE(g.GetColSelected(3));
  // With one of four columns hidden, index 3 can still be read but no longer selected; index 2 is
  // still accepted below.
  EXPECT_EQ(ErrorOf([&] { g.SetColSelected(3, true); }), "Invalid column accessed");
  std::vector<int> selected;
  g.OnColDisjunctSelected = [&](TObject*, int Col) { selected.push_back(Col); };
  g.SetColSelected(2, true);
  g.SetColSelected(2, true);
  EXPECT_TRUE(g.GetColSelected(2));
  g.ClearColSelection();
  // Two reports come from the two equal sets and the clear together. The check pins the total, not
  // which call made which report.
  EXPECT_EQ(selected, (std::vector<int>{2, 2}));
}

TEST(StringGridSelection, RectangleSyncAndRowRuns) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.SetOptions(g.Options() | goRangeSelect | goRowSelect);
  // The arguments are the first row and a count, so the rectangle ends at 2 + 3 - 1 = 4.
  g.SelectRows(2, 3);
  EXPECT_EQ(g.Selection().Top, 2);
  EXPECT_EQ(g.Selection().Bottom, 4);
  EXPECT_EQ(g.GetSelectedRowCount(), 3);
  EXPECT_TRUE(g.GetRowSelected(3));

  g.MouseActions()->SetDisjunctRowSelect(true);
  // The disjunct selection takes over rows 2 to 4 from the rectangle, and the result tells that a
  // sync took place.
  EXPECT_TRUE(g.SyncRowSelection(false));
  EXPECT_TRUE(g.GetRowSelected(2) && g.GetRowSelected(4));
  EXPECT_FALSE(g.GetRowSelected(5));
  EXPECT_FALSE(g.SyncRowSelection(true));  // the top has not moved since
  g.SelectAllRows();
  // Ten rows less the fixed one.
  EXPECT_EQ(g.GetSelectedRowCount(), 9);
}

// Setting the current row brings the disjunct row selection in line with the selection rectangle
// without reporting a selection change.
TEST(StringGridSelection, CurrentRowJoinsTheDisjunctRowSelection) {
  TQvStringGrid g(nullptr);
  g.SetRowCount(6);
  g.SetFixedRows(1);
  g.SetOptions(g.Options() | goRowSelect);
  g.MouseActions()->SetDisjunctRowSelect(true);
  int changes = 0;
  // Attached after the setup, so only SetCurrentRow could raise the counter.
  g.OnSelectionChanged = [&](TObject*, int, int, int, int) { ++changes; };
  g.SetCurrentRow(3);
  EXPECT_TRUE(g.GetRowSelected(3));
  // Rows 1 and 2 lie between the fixed row and the new current row. They stay unselected because
  // the selection moves to row 3 and does not stretch down to it.
  EXPECT_FALSE(g.GetRowSelected(1));
  EXPECT_FALSE(g.GetRowSelected(2));
  EXPECT_EQ(changes, 0);
}

TEST(StringGridSelection, DisabledCurrentRowHandsOverAndModifiedMarks) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.SetCurrentRow(1);
  g.SetRowEnabled(1, false);
  EXPECT_FALSE(g.GetRowEnabled(1));
  // Row 1 was current when it was disabled, so the current row moved on to the next one.
  EXPECT_EQ(g.Row(), 2);
  EXPECT_TRUE(g.RowsEnabledChanged);
  // A row past the end reads as enabled and raises nothing, unlike the selection getters.
  EXPECT_TRUE(g.GetRowEnabled(50));
  g.SetRowEnabled(1, true);
  EXPECT_TRUE(g.GetRowEnabled(1));

  g.SetRowModified(3, true);
  EXPECT_TRUE(g.GetRowModified(3));
  EXPECT_FALSE(g.GetRowModified(4));
  // No text was set for column 2, so it answers with "Y", the text a new grid has in
  // CheckTrueText.
  EXPECT_EQ(g.GetColumnCheckTrueText(2), "Y");
}

TEST(StringGridSelection, TheMixerFactorStaysWithinAHundred) {
  TQvStringGrid g(nullptr);
  // Values outside the range are clamped, not refused: 150 is kept as 100 and -5 as 0, while 30
  // passes unchanged.
  for (const auto& [given, kept] : {std::pair{150, 100}, {-5, 0}, {30, 30}}) {
    g.SetSelectionColorMixerFactor(given);
    EXPECT_EQ(g.SelectionColorMixerFactor(), kept) << given;
  }
}
