// The grid base: property objects, merge-aware texts and merges.
#include <gtest/gtest.h>

#include "base_grid_fixture.h"
#include "ui/core/undo_recorder.h"

namespace {
// Shared by the whole file, so a test that uses it sets it to 0 first.
int freedObjects = 0;
struct CountingObject : TObject {
  ~CountingObject() override { ++freedObjects; }
};
}  // namespace

TEST(BaseGridCells, ReadingNeverCreatesPropertyObjects) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  // Writing plain text makes no property object, so the getters below run with none present and
  // have to answer with neutral values. If one of them created an object, HasPropertyObjects would
  // give it away.
  g.SetPlainCell(2, 2, "x");
  EXPECT_EQ(g.GetCells(2, 2), "x");
  EXPECT_EQ(g.GetCellObject(2, 2), 0);
  EXPECT_EQ(g.GetCellGraphic(2, 2), nullptr);
  EXPECT_FALSE(g.HasCellProperties(2, 2));
  EXPECT_FALSE(g.IsMergedCell(2, 2));
  EXPECT_EQ(g.GetCellSpan(2, 2), (TPoint{0, 0}));
  EXPECT_FALSE(g.HasPropertyObjects());
  // Positions outside the grid answer false instead of failing.
  EXPECT_FALSE(g.HasCellProperties(-1, 0));
  EXPECT_FALSE(g.HasCellProperties(99, 0));
}

TEST(BaseGridCells, CellObjectOnAnEmptyCellKeepsTheTextEmpty) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  g.SetCellObject(1, 1, 42);
  EXPECT_EQ(g.GetPlainCell(1, 1), "");
  ASSERT_TRUE(g.HasCellProperties(1, 1));
  EXPECT_EQ(g.GetCellObject(1, 1), 42);
  // A new property object takes the grid's looks.
  const TCellProperties* p = g.GetExistingCellProperties(1, 1);
  EXPECT_EQ(p->BrushColor(), clWhite);
  EXPECT_EQ(p->FontName, g.Font().Name());
  EXPECT_TRUE(p->WordWrap());
  // Spans of a cell that was never merged are -1, not 0. Splitting a merge puts this value back.
  EXPECT_EQ(p->CellSpanX, -1);
  EXPECT_EQ(p->CellSpanY(), -1);
}

TEST(BaseGridCells, DisplayTextEventsFireOnlyBelowTheRowLimit) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  int calls = 0;
  g.OnGetDisplText = [&](TObject*, int, int, std::string& v) {
    ++calls;
    v = "<" + v + ">";
  };
  g.SetCells(1, 1, "a");
  g.SetCells(1, 3, "b");
  g.SetDisplTextRowLimit(3);
  EXPECT_EQ(g.GetCells(1, 1), "<a>");
  EXPECT_EQ(g.GetCells(1, 3), "b");  // at the limit: plain
  // Two writes and two reads gave one call: writing fires no event, and neither does a read at or
  // past the limit.
  EXPECT_EQ(calls, 1);
  // The narrow handler is removed so that only the wide one shapes the next result.
  g.OnGetDisplText = nullptr;
  g.OnGetDisplWideText = [](TObject*, int, int, std::u16string& v) { v += u"\u20AC"; };
  const std::string wide = g.GetCells(1, 1);
  ASSERT_GE(wide.size(), 2u);
  EXPECT_EQ(wide.substr(0, 2), "|\\");  // the result comes back in the wide cell form
}

TEST(BaseGridCells, LastRowWritesNotifyTheFooter) {
  BaseGridStage s;
  CountingBaseGrid& g = *s.grid;
  // Row 4 is the last of the five rows, but without a footer in it a write there is nobody's
  // concern.
  g.SetCells(1, 4, "x");
  EXPECT_EQ(g.lastRowChanges, 0);
  g.SetFooterInLastRow(true);
  // Row 3 is not the last row, so only the write after this one counts.
  g.SetCells(1, 3, "x");
  g.SetCells(1, 4, "y");
  EXPECT_EQ(g.lastRowChanges, 1);
}

TEST(BaseGridCells, FreeingPassesFreeOnlyCellGraphicsAndPropertyObjects) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  freedObjects = 0;
  // This object lives on the stack, so a delete by the grid would be an error in itself, besides
  // raising the counter. It also dies before the stage does, so the grid must have let go of it by
  // then.
  CountingObject foreign;
  g.SetCellGraphic(1, 1, &foreign);  // not a cell graphic record: never freed by the grid
  // Unlike GetExistingCellProperties, GetCellProperties creates the object when the cell has none.
  g.GetCellProperties(2, 2)->CalcData = &foreign;
  g.FreeCellPropertiesRange(0, 0, 4, 4);
  EXPECT_EQ(freedObjects, 0);
  EXPECT_FALSE(g.HasCellProperties(1, 1));
  EXPECT_FALSE(g.HasCellProperties(2, 2));
}

TEST(BaseGridCells, LoweringTheCountsFreesThePropertyObjectsOfTheDroppedCells) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  g.GetCellProperties(4, 4)->CellObject = 7;
  g.SetRowCount(3);
  // Raising the count again brings row 4 back into range, so the lookup really reaches the cell
  // whose object should be gone.
  g.SetRowCount(5);
  EXPECT_FALSE(g.HasCellProperties(4, 4));  // gone with its row, not kept as a stray pointer
}

TEST(BaseGridCells, PropertiesAssignCopiesTheLookAndSpanButNotPaintState) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  TCellProperties a(&g, 1, 1), b(&g, 2, 2);
  a.IsBaseCell = false;
  a.CellSpanX = 1;
  a.SetCellSpanY(2);
  a.SpanCollapsed = true;
  a.CellObject = 5;
  a.SetBrushColor(clRed);
  a.SetBrushColorTo(clBlue);
  a.FontName = "Arial";
  a.ReadOnly = true;
  a.Editor = edComboList;
  a.PaintStamp = 9;
  a.CalcKind = 3;
  a.GradientDirection = GradientHorizontal;
  b.Assign(&a);
  EXPECT_FALSE(b.IsBaseCell);
  EXPECT_EQ(b.CellSpanX, 1);
  // The source was given a span of 2, but a collapsed merge counts as 0 and that is what gets
  // copied.
  EXPECT_EQ(b.RawCellSpanY(), 0);  // the effective span of a collapsed merge
  EXPECT_TRUE(b.SpanCollapsed);
  // The owner column comes along as well: b was made for cell (2, 2) and now answers 1.
  EXPECT_EQ(b.OwnerCol, 1);
  EXPECT_EQ(b.CellObject, 5);
  EXPECT_EQ(b.BrushColor(), clRed);
  EXPECT_EQ(b.FontName, "Arial");
  EXPECT_TRUE(b.ReadOnly);
  EXPECT_EQ(b.Editor, edComboList);
  // From here on the source's values must not show up: the second brush colour, the paint stamp,
  // the calculation kind and the gradient direction stay at the defaults of b.
  EXPECT_EQ(b.BrushColorTo(), clNone);
  EXPECT_EQ(b.PaintStamp, 0);
  EXPECT_EQ(b.CalcKind, 0);
  EXPECT_EQ(b.GradientDirection, GradientVertical);
  TBrush brushHolder;
  struct Other : TPersistent {} other;
  b.Assign(&other);  // another class: ignored
  EXPECT_EQ(b.CellSpanX, 1);
}

TEST(BaseGridCells, UndoRecorderLinkIsClearedWhenTheRecorderGoes) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  auto* recorder = new TQvGridUndoRedo(nullptr);
  g.SetUndoRedo(recorder);
  EXPECT_EQ(recorder->Grid(), &g);
  // The recorder has no owner, so the test deletes it. The grid must drop its pointer at that
  // moment or it would be left dangling.
  delete recorder;
  EXPECT_EQ(g.UndoRedo(), nullptr);
}

TEST(BaseGridMerge, MergeMapsEveryCellOntoItsBase) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  // Column 5 is needed as a cell just right of the merge, to show that the merge ends there.
  g.SetColCount(6);
  g.SetCells(2, 1, "base");
  // The arguments are the size in cells, but spans are stored as the extra cells: 3 x 2 cells give
  // a span of {2, 1}. Each covered cell reports the same span as the base.
  g.MergeCells(2, 1, 3, 2);
  EXPECT_EQ(g.MergeCount(), 1);
  struct Case {
    int col, row;
    TPoint base, span;
    bool baseCell;
  } cases[] = {
      {2, 1, {2, 1}, {2, 1}, true}, {4, 2, {2, 1}, {2, 1}, false}, {3, 1, {2, 1}, {2, 1}, false},
      {5, 1, {5, 1}, {0, 0}, true}, {1, 1, {1, 1}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.GetBaseCell(c.col, c.row), c.base) << c.col << "," << c.row;
    EXPECT_EQ(g.GetCellSpan(c.col, c.row), c.span) << c.col << "," << c.row;
    EXPECT_EQ(g.IsBaseCell(c.col, c.row), c.baseCell) << c.col << "," << c.row;
  }
  const TCellProperties* p = g.GetExistingCellProperties(4, 2);
  EXPECT_EQ(p->CellSpanX, 2);
  EXPECT_EQ(p->CellSpanY(), 1);
  int bc = 0, br = 0;
  // False means that the cell is not itself a base; the base position is filled in all the same.
  EXPECT_FALSE(g.FindBaseCell(4, 2, bc, br));
  EXPECT_EQ(bc, 2);
  EXPECT_EQ(br, 1);
  EXPECT_EQ(g.GetCells(4, 2), "base");
  g.SetCells(3, 2, "written");  // any cell writes the base
  EXPECT_EQ(g.GetPlainCell(2, 1), "written");
  // The text went to the base alone, and the covered cell's own text stays empty.
  EXPECT_EQ(g.GetPlainCell(3, 2), "");
  EXPECT_TRUE(g.HasColSpan(4, 2));
  EXPECT_TRUE(g.HasRowSpan(4, 2));
  EXPECT_TRUE(g.IsMergedNonBaseCell(4, 2));
  // Columns 2 to 4 at 64 each run from 128 to 320, and rows 1 and 2 at 24 each from 24 to 72,
  // which makes 192 x 48.
  EXPECT_EQ(g.GetMergedCellRect(4, 2), Rect(128, 24, 320, 72));
  EXPECT_EQ(g.GetMergedCellSize(3, 1), (TPoint{192, 48}));

  // A covered cell is enough to name the merge; all six cells are released.
  g.SplitCells(3, 2);
  EXPECT_EQ(g.MergeCount(), 0);
  for (int c = 2; c <= 4; ++c)
    for (int r = 1; r <= 2; ++r) {
      ASSERT_TRUE(g.HasCellProperties(c, r));  // the objects stay
      EXPECT_TRUE(g.IsBaseCell(c, r));
      EXPECT_EQ(g.GetExistingCellProperties(c, r)->CellSpanX, -1);
      EXPECT_EQ(g.GetExistingCellProperties(c, r)->CellSpanY(), -1);
    }
}

TEST(BaseGridMerge, OneByOneAndCollapsedMergesAreNotMerged) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  g.MergeCells(1, 1, 1, 1);
  EXPECT_FALSE(g.IsMergedCell(1, 1));
  g.MergeCells(2, 1, 1, 3);
  EXPECT_TRUE(g.HasRowSpan(2, 2));
  // The flag is kept in each cell, so it is set on the base and on both covered cells. The row
  // span then counts as 0 although the merge was never split.
  for (int r = 1; r <= 3; ++r) g.GetExistingCellProperties(2, r)->SpanCollapsed = true;
  EXPECT_FALSE(g.HasRowSpan(2, 1));
  EXPECT_EQ(g.GetCellSpan(2, 1).Y, 0);
}

TEST(BaseGridMerge, RowsMergedTogetherNeedEveryVerticalMergeToAgree) {
  BaseGridStage s;
  TBaseGrid& g = *s.grid;
  EXPECT_FALSE(g.AreRowsMergedTogether(1, 2));  // no vertical merges at all
  g.MergeCells(1, 1, 1, 2);
  EXPECT_TRUE(g.AreRowsMergedTogether(1, 2));
  g.MergeCells(2, 1, 1, 1);
  g.MergeCells(2, 2, 1, 2);  // column 2 keeps rows 1 and 2 apart
  g.MergeCells(2, 1, 1, 1);
  g.SplitCells(2, 1);
  g.MergeCells(3, 1, 1, 1);
  g.MergeCells(3, 2, 1, 2);
  // Column 3 now has one block for rows 0 and 1 and another for rows 2 and 3.
  g.MergeCells(3, 0, 1, 2);  // rows 0..1 in one block: row 1 now in a different block from row 2
  // Column 1 still joins rows 1 and 2, but one column that agrees is not enough when others keep
  // the rows apart.
  EXPECT_FALSE(g.AreRowsMergedTogether(1, 2));
}

TEST(BaseGridMerge, KeysStepOverMergesAndSnapToTheBase) {
  // Six columns of 64 and six rows of 24 need 384 x 144, so this larger stage shows them all
  // without scrolling.
  BaseGridStage s(400, 200);
  CountingBaseGrid& g = *s.grid;
  g.SetColCount(6);
  g.SetRowCount(6);
  g.MergeCells(2, 1, 2, 2);  // columns 2..3, rows 1..2
  s.Show();
  g.SetCol(1);
  g.SetRow(1);
  struct Case {
    std::uint16_t key;
    int col, row;
  } cases[] = {
      {VK_RIGHT, 2, 1},  // into the merge: its base
      {VK_RIGHT, 4, 1},  // out of it on the far side
      {VK_LEFT, 2, 1},   {VK_DOWN, 2, 3},  {VK_UP, 2, 1},
  };
  // The steps build on each other, each starting where the last one ended. Left from column 4
  // meets the covered column 3 and snaps to 2; Down from the base skips the covered row 2 and
  // lands on 3.
  for (const Case& c : cases) {
    std::uint16_t key = c.key;
    g.KeyDown(key, 0);
    EXPECT_EQ(g.Col(), c.col) << "key " << c.key;
    EXPECT_EQ(g.Row(), c.row) << "key " << c.key;
  }
}
