// The column table: a column's hidden flag, the width it was hidden with and its kept width stay
// together through insertions, removals and moves, whatever real number the column gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/grid/col_states.h"

namespace {

// One column's entries; past a list's end an entry reads as its default.
struct Col {
  bool hidden;
  int hiddenWidth, kept;
  bool operator==(const Col&) const = default;
};

std::vector<Col> Columns(const TColStates& T, int Count) {
  std::vector<Col> cols;
  for (int c = 0; c < Count; ++c) cols.push_back({T.Hidden(c), T.HiddenWidth(c), T.KeptWidth(c)});
  return cols;
}

// Five columns, the kept width of column k is 10 + k; columns 1 and 3 hidden with 41 and 43.
void Fill(TColStates& T, int Kept = 5) {
  T.SetCount(5);
  for (int c = 0; c < Kept; ++c) T.AppendKeptWidth(10 + c);
  T.Hide(1, 41);
  T.Hide(3, 43);
}

const Col c0{false, 0, 10}, c1{true, 41, 11}, c2{false, 0, 12}, c3{true, 43, 13}, c4{false, 0, 14};

}  // namespace

TEST(ColStates, EachColumnsStateFollowsItThroughInsertRemoveAndMove) {
  struct Case {
    const char* what;
    std::function<void(TColStates&)> act;
    std::vector<Col> expected;
    int count;  // the columns the hidden flags cover afterwards
  };
  const Case cases[] = {
      {"two inserted at 1", [](TColStates& T) { T.InsertCols(1, {7, 8}); }, {c0, {false, 0, 7}, {false, 0, 8}, c1, c2, c3, c4}, 7},
      {"one appended", [](TColStates& T) { T.InsertCols(5, {9}); }, {c0, c1, c2, c3, c4, {false, 0, 9}}, 6},
      {"two removed at 1", [](TColStates& T) { T.RemoveCols(1, 2); }, {c0, c3, c4}, 3},
      {"a removal past the end clipped", [](TColStates& T) { T.RemoveCols(3, 9); }, {c0, c1, c2}, 3},
      {"1 moved to 3", [](TColStates& T) { T.Move(1, 3, TColStates::csAll); }, {c0, c2, c3, c1, c4}, 5},
      {"4 moved to 0", [](TColStates& T) { T.Move(4, 0, TColStates::csAll); }, {c4, c0, c1, c2, c3}, 5},
      {"1 moved to 3, the kept widths left",
       [](TColStates& T) { T.Move(1, 3, TColStates::csHidden); },
       {c0, {false, 0, 11}, {true, 43, 12}, {true, 41, 13}, c4},
       5},
      {"a move past the end ignored", [](TColStates& T) { T.Move(1, 5, TColStates::csAll); }, {c0, c1, c2, c3, c4}, 5},
      {"a column hidden past the flags' end", [](TColStates& T) { T.Hide(6, 46); }, {c0, c1, c2, c3, c4, {false, 0, 0}, {true, 46, 0}}, 7},
      {"shown again", [](TColStates& T) { EXPECT_EQ(T.Show(3), 43); }, {c0, c1, c2, {false, 43, 13}, c4}, 5},
      {"the count lowered", [](TColStates& T) { T.SetCount(2); }, {c0, c1, {false, 0, 12}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TColStates t;
    Fill(t);
    c.act(t);
    EXPECT_EQ(Columns(t, static_cast<int>(c.expected.size())), c.expected);
    EXPECT_EQ(t.Count(), c.count);
  }
}

// A kept-width list shorter than the columns (widths kept for the first three only) takes no
// entries for columns inserted past its end and loses none for columns removed there, while the
// hidden flags follow their columns.
TEST(ColStates, AShortKeptWidthListOnlyChangesWhereItReaches) {
  TColStates t;
  Fill(t, 3);
  t.InsertCols(4, {9});
  EXPECT_EQ(t.KeptWidths(), (std::vector<int>{10, 11, 12}));
  EXPECT_TRUE(t.Hidden(3));
  EXPECT_FALSE(t.Hidden(4));
  t.RemoveCols(3, 2);
  EXPECT_EQ(t.KeptWidths(), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(t.Count(), 4);
  EXPECT_FALSE(t.Hidden(3));
  // Only the flag of a covered column changes by SetHidden.
  EXPECT_FALSE(t.SetHidden(9, true));
  EXPECT_TRUE(t.SetHidden(2, true));
  EXPECT_FALSE(t.SetHidden(2, true));
  EXPECT_EQ(t.Count(), 4);
}
