// The text editor grows with the typed text: SizeWhileTyping.Width widens the current column,
// SizeWhileTyping.Height raises the current row (wrapped lines, and line breaks typed with
// Ctrl+Enter in multi-line cells); after each key the grid hears the caret and whether the text
// is a formula.
#include "edit_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/grid/interaction_settings.h"

namespace {

int LineHeight(TQvStringGrid& g) { return g.Canvas().TextHeight("gh") + 2; }

// Multi-line cells without word wrap whose rows grow while typing; the editor is open on the
// current cell.
void OpenGrowingMultiLineEditor(EditStage& S) {
  TQvStringGrid& g = *S.grid;
  g.SetWordWrap(false);
  g.Multilinecells = true;
  g.SizeWhileTyping()->SetHeight(true);
  S.Show();
  S.Key(VK_F2);
  ASSERT_TRUE(S.EditorShown());
}

}  // namespace

TEST(InplaceEditSize, WidthGrowsTheColumnAndTheEditorWithTheTypedText) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "SizeWhileTyping.Width" : "off");
    EditStage s;
    TQvStringGrid& g = *s.grid;
    g.SetWordWrap(false);
    g.SizeWhileTyping()->SetWidth(on);
    s.Show();
    s.Key(VK_F2);
    ASSERT_TRUE(s.EditorShown());
    const std::string text = "a rather long text for one cell";
    s.Type(text);
    EXPECT_EQ(s.Editor()->Text(), text);
    const int needed = g.Canvas().TextWidth(text);
    if (!on) {
      EXPECT_EQ(g.ColWidths(1), 64);
      continue;
    }
    EXPECT_GT(g.ColWidths(1), needed) << "the column holds the text with its margins";
    EXPECT_LT(g.ColWidths(1), needed + 20);
    EXPECT_GT(s.Editor()->Width(), needed) << "the editor follows its column";
    // Deleting text never narrows the column under the typist.
    const int wide = g.ColWidths(1);
    s.Key(VK_BACK);
    EXPECT_EQ(g.ColWidths(1), wide);
  }
}

TEST(InplaceEditSize, HeightRaisesAWordWrappedRowAsTheTextWraps) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  ASSERT_TRUE(g.WordWrap());
  g.SizeWhileTyping()->SetHeight(true);
  std::vector<int> sized;
  g.OnEndRowSize = [&](TObject*, int ARow) { sized.push_back(ARow); };
  s.Show();
  g.SetRow(2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  s.Type("short");
  EXPECT_EQ(g.RowHeights(2), 22) << "one line stays in the default height";
  s.Type(" and then many more words that wrap");
  const int lines = s.Editor()->LineCount();
  ASSERT_GT(lines, 2);
  EXPECT_EQ(g.RowHeights(2), lines * LineHeight(g) + 6);
  EXPECT_GE(s.Editor()->Height(), g.RowHeights(2) - 2) << "the editor follows its row";
  EXPECT_FALSE(sized.empty());
  EXPECT_TRUE(std::all_of(sized.begin(), sized.end(), [](int r) { return r == 2; }));
  EXPECT_EQ(g.RowHeights(1), 22);
}

TEST(InplaceEditSize, CtrlEnterInAMultiLineCellAddsALineToTheRow) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  ASSERT_NO_FATAL_FAILURE(OpenGrowingMultiLineEditor(s));
  s.Type("one");
  EXPECT_EQ(g.RowHeights(1), 22);
  s.Key(VK_RETURN, ssCtrl);
  s.Type("two");
  EXPECT_EQ(g.RowHeights(1), 2 * LineHeight(g) + 6);
  s.Key(VK_RETURN, ssCtrl);
  s.Type("three");
  EXPECT_EQ(g.RowHeights(1), 3 * LineHeight(g) + 6);
  EXPECT_EQ(s.Editor()->Text(), "one\r\ntwo\r\nthree");
  s.Key(VK_RETURN);
  EXPECT_EQ(g.Cells(1, 1), "one\r\ntwo\r\nthree");
  EXPECT_EQ(g.RowHeights(1), 3 * LineHeight(g) + 6);

  // A taller cell elsewhere in the row keeps its lines.
  g.SetCells(3, 3, "1\r\n2\r\n3\r\n4");
  g.SetRow(3);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  s.Type("x");
  s.Key(VK_RETURN, ssCtrl);
  EXPECT_EQ(g.RowHeights(3), 4 * LineHeight(g) + 6);

  // Without SizeWhileTyping.Height the row keeps its height.
  g.SizeWhileTyping()->SetHeight(false);
  g.SetRow(2);
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  s.Type("a");
  s.Key(VK_RETURN, ssCtrl);
  s.Type("b");
  EXPECT_EQ(s.Editor()->Text(), "a\r\nb");
  EXPECT_EQ(g.RowHeights(2), 22);
}

// The row grown while typing keeps room for its other shown cells: past a hidden column those
// are still the cells the row shows, and the hidden column's lines take no room.
TEST(InplaceEditSize, CtrlEnterPastAHiddenColumnCountsTheShownCellsOfTheRow) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  g.SetCells(1, 1, "1\r\n2\r\n3\r\n4\r\n5");  // hidden
  g.SetCells(3, 1, "x");                        // edited: shown column 2
  g.SetCells(4, 1, "a\r\nb\r\nc");             // shown column 3
  g.HideColumn(1);
  g.MoveColRow(2, 1, true, true);
  ASSERT_NO_FATAL_FAILURE(OpenGrowingMultiLineEditor(s));
  s.Key(VK_END);
  s.Key(VK_RETURN, ssCtrl);
  EXPECT_EQ(g.RowHeights(1), 3 * LineHeight(g) + 6);
}

namespace {

struct HookGrid : TQvStringGrid {
  using TQvStringGrid::TQvStringGrid;
  std::vector<std::string> calls;
  void EditorCaretHook(const std::string& Text, TPoint Pos, int Index) override {
    const bool placed = Pos.X > 0 && Pos.Y >= 0;
    calls.push_back("caret " + Text + " " + std::to_string(Index) +
                    (Pos.X == -1 && Pos.Y == -1 ? " none" : placed ? " at" : " ?"));
  }
  void EditorFormulaHook(bool Formula) override { calls.push_back(Formula ? "formula" : "plain"); }
};

TQvStringGrid* MakeHookGrid(TComponent* Owner) { return new HookGrid(Owner); }

}  // namespace

TEST(InplaceEditSize, EachKeyTellsTheGridTheCaretAndWhetherTheTextIsAFormula) {
  EditStage s(5, 6, MakeHookGrid);
  auto& g = static_cast<HookGrid&>(*s.grid);
  s.Show();
  s.Key(VK_F2);
  ASSERT_TRUE(s.EditorShown());
  g.calls.clear();
  s.Type("=a");
  EXPECT_EQ(g.calls, (std::vector<std::string>{"caret = 1 at", "formula", "caret =a 2 at", "formula"}));
  g.calls.clear();
  s.Key(VK_HOME);  // caret at 0: no caret report
  EXPECT_EQ(g.calls, (std::vector<std::string>{"formula"}));
  g.calls.clear();
  s.Key(VK_DELETE);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"plain"}));
  // Leaving the editor: not a formula, and no caret.
  g.calls.clear();
  s.other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(s.EditorShown());
  ASSERT_GE(g.calls.size(), 2u);
  EXPECT_EQ(g.calls.front(), "plain");
  EXPECT_EQ(g.calls.back(), "caret a -1 none");
}

// A row sized to its content while the editor shows, growing so far that rows leave the view,
// starts the editor again with the caret after the typed text, which stays.
TEST(InplaceEditSize, ARowGrownOutOfViewRestartsTheEditorAtTheEnd) {
  EditStage s;
  TQvStringGrid& g = *s.grid;
  ASSERT_NO_FATAL_FAILURE(OpenGrowingMultiLineEditor(s));
  ASSERT_GE(g.VisibleRowCount() + g.FixedRows(), g.RowCount());
  s.Type("abc");
  s.Key(VK_HOME);
  ASSERT_EQ(s.Editor()->SelStart(), 0);
  g.SetCells(2, 1, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12");
  g.AutoSizeRowToContent(1, false, 0);
  ASSERT_LT(g.VisibleRowCount() + g.FixedRows(), g.RowCount());
  ASSERT_TRUE(s.EditorShown());
  EXPECT_EQ(s.Editor()->Text(), "abc");
  EXPECT_EQ(s.Editor()->SelStart(), 3);
}
