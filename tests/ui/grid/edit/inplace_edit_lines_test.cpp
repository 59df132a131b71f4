// The text editor on a word-wrapped grid holds the cell's lines: Up and Down move between them
// and leave the cell only from the first or last line; Ctrl+Enter types a line break where the
// grid allows it; Enter stores the lines.
#include "edit_stage.h"

#include <gtest/gtest.h>

TEST(InplaceEditLines, UpAndDownLeaveTheCellOnlyFromItsFirstOrLastLine) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  ASSERT_TRUE(g.WordWrap());
  g.SetRowHeights(2, 70);
  g.SetCells(1, 2, "one\r\ntwo\r\nthree");
  s.Show();
  g.SetRow(2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  TQvInplaceEdit* e = s.Editor();
  EXPECT_TRUE(e->WordWrap());
  ASSERT_EQ(e->LineCount(), 3);
  e->SetSel(10, 10);  // on the third line
  s.Key(VK_UP);
  EXPECT_TRUE(s.EditorShown());
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(e->LineFromChar(), 1);
  s.Key(VK_UP);
  EXPECT_EQ(e->LineFromChar(), 0);
  EXPECT_EQ(g.Row(), 2);
  s.Key(VK_UP);
  EXPECT_EQ(g.Row(), 1) << "from the first line Up leaves the cell";
  EXPECT_EQ(g.Cells(1, 2), "one\r\ntwo\r\nthree");

  // Down walks the lines of the cell below the same way.
  s.Key(VK_DOWN);
  ASSERT_EQ(g.Row(), 2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  e->SetSel(0, 0);
  s.Key(VK_DOWN);
  s.Key(VK_DOWN);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(e->LineFromChar(), 2);
  s.Key(VK_DOWN);
  EXPECT_EQ(g.Row(), 3);
}

TEST(InplaceEditLines, CtrlEnterTypesALineBreakWhereTheGridAllowsIt) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  g.SetRowHeights(1, 70);
  g.SetCells(1, 1, "first");
  s.Show();
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  TQvInplaceEdit* e = s.Editor();
  e->SetSel(5, 5);
  s.Key(VK_RETURN, ssCtrl);
  ASSERT_TRUE(s.EditorShown());
  s.Type("second");
  EXPECT_EQ(e->Text(), "first\r\nsecond");
  s.Key(VK_RETURN);
  EXPECT_FALSE(s.EditorShown());
  EXPECT_EQ(g.Cells(1, 1), "first\r\nsecond");

  // Without AllowCtrlEnter the key goes to the grid's OnKeyDown and the text keeps one line.
  std::vector<std::string> keys;
  g.OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState Shift) {
    keys.push_back(std::to_string(Key) + ((Shift & ssCtrl) ? "+ctrl" : ""));
  };
  g.Navigation()->SetAllowCtrlEnter(false);
  g.SetCells(2, 1, "x");
  g.SetCol(2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  s.Editor()->SetSel(1, 1);
  keys.clear();
  s.Key(VK_RETURN, ssCtrl);
  EXPECT_EQ(s.Editor()->Text(), "x");
  EXPECT_EQ(keys, (std::vector<std::string>{std::to_string(VK_RETURN) + "+ctrl"}));
}
