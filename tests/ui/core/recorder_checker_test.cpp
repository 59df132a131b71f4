// The change recorder and the base cell checker.
#include "ui/core/cell_checker.h"
#include "ui/core/undo_recorder.h"

#include <gtest/gtest.h>

#include <memory>

TEST(UndoRecorder, BoundKeepsTheNewestChanges) {
  TQvGridUndoRedo r;
  r.SetMaxLevel(3);
  for (int i = 1; i <= 4; ++i) r.AddChange(i, 0, "old" + std::to_string(i), "new" + std::to_string(i));
  // Change 1 was pushed out by change 4, so the first entry left is the one for column 2.
  ASSERT_EQ(r.Items().Count(), 3);
  EXPECT_EQ(r.Level(), 3);
  EXPECT_EQ(r.Items().Items(0)->Col(), 2);
  EXPECT_EQ(r.Items().Items(2)->Value(), "new4");
  EXPECT_EQ(r.Items().Items(2)->OrigValue(), "old4");
  // Markers go beyond the bound and push nothing out; the next change trims back to the bound.
  r.StartSequence();
  r.StopSequence();
  EXPECT_EQ(r.Items().Count(), 5);
  // Five entries and the new one are cut to three in a single step, so the markers count against
  // the bound here and more than one old entry goes.
  r.AddChange(9, 9, "a", "b");
  EXPECT_EQ(r.Items().Count(), 3);
  EXPECT_EQ(r.Level(), 3);

  // Without a call to SetMaxLevel nothing is trimmed.
  TQvGridUndoRedo unbounded;
  for (int i = 0; i < 100; ++i) unbounded.AddChange(0, i, "", "x");
  EXPECT_EQ(unbounded.Level(), 100);
}

TEST(UndoRecorder, CutOfABlockIsOneSequence) {
  TQvGridUndoRedo r;
  r.StartSequence();
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= 2; ++col) r.AddChange(col, row, "t", "");
  r.StopSequence();
  // Four cell changes between a start and a stop marker. Marker entries have no cell and carry -1
  // for column and row.
  ASSERT_EQ(r.Items().Count(), 6);
  const auto* first = r.Items().Items(0);
  const auto* last = r.Items().Items(5);
  EXPECT_TRUE(first->SequenceStart());
  EXPECT_FALSE(first->SequenceStop());
  EXPECT_EQ(first->Col(), -1);
  EXPECT_EQ(first->Row(), -1);
  EXPECT_TRUE(last->SequenceStop());
  // Entry 3 is the third change, column 1 of row 2. Value is the text after the change, which a
  // cut leaves empty.
  EXPECT_EQ(r.Items().Items(3)->Value(), "");
  // The level counts the two markers as well as the four changes.
  EXPECT_EQ(r.Level(), 6);
}

TEST(UndoRecorder, GridLinkClearedWhenTheGridGoes) {
  TQvGridUndoRedo r;
  TQvStringGridCheck checker;
  {
    // A plain TComponent serves as the grid, because the link depends only on the component's
    // lifetime.
    auto grid = std::make_unique<TComponent>();
    r.SetGrid(grid.get());
    checker.SetGrid(grid.get());
    EXPECT_EQ(r.Grid(), grid.get());
  }
  // Destroying the grid resets the link in both the recorder and the checker, so neither is left
  // with a dangling pointer.
  EXPECT_EQ(r.Grid(), nullptr);
  EXPECT_EQ(checker.Grid(), nullptr);
  // Now the other order: the recorder goes first and has to withdraw from the grid before the grid
  // is destroyed.
  auto grid = std::make_unique<TComponent>();
  { TQvGridUndoRedo shortLived; shortLived.SetGrid(grid.get()); }
  grid.reset();  // the grid must not tell a recorder that is gone
}

TEST(CellChecker, BaseReturnsTextsUnchanged) {
  TQvStringGridCheck c;
  EXPECT_TRUE(c.LastResult());
  EXPECT_FALSE(c.AutoCorrect() || c.AutoMarkError() || c.GotoCell() || c.UseCorrect() || c.UseMarkError());
  c.SetAutoCorrect(true);
  c.SetAutoMarkError(true);
  // Even with both automatic flags on, the base class neither corrects a misspelling nor touches
  // markup or an empty text, and LastResult stays true.
  for (const std::string text : {"", "teh txet", "<b>x</b>"}) {
    EXPECT_EQ(c.Correct(1, 2, text), text);
    EXPECT_EQ(c.MarkError(1, 2, text), text);
  }
  EXPECT_TRUE(c.LastResult());
}
