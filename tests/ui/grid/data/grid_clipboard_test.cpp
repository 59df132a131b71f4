// Copy, cut and paste through the offscreen clipboard with the real data features: the text,
// rich text and cell stream formats, the paste permissions, growth, the smart fill and series,
// and the clipboard keys.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_grid.h"
#include "tests/support/locale_fixture.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "platform/base/exception.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_drag_move.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid_init.h"

namespace {

struct ClipGrid : DataGrid {
  explicit ClipGrid(int Rows = 8, int Cols = 5) : DataGrid(Rows, Cols) {
    g().SetOptions(g().Options() | goEditing);
    g().SetFixedRows(1);
    g().SetFixedCols(1);
  }
  void Select(int L, int T, int R, int B) { g().SetSelection(TGridRect{L, T, R, B}); }
  std::vector<std::string> Row(int R, int From, int To) {
    std::vector<std::string> v;
    for (int c = From; c <= To; ++c) v.push_back(g().GetPlainCell(c, R));
    return v;
  }
};

}  // namespace

TEST(GridClipboardText, BlocksRowsAndMultiLineCells) {
  ClipGrid grid;
  EXPECT_EQ(grid.data().GetRectText(TRect{2, 1, 3, 1}, false), "2,1\t3,1");
  EXPECT_EQ(grid.data().GetRectText(TRect{2, 1, 2, 2}, false), "2,1\r\n2,2\r\n");
  grid.g().SetCells(2, 1, "a\r\nb");
  grid.g().SetCells(3, 1, "say \"hi\"\tthere");
  const std::string text = grid.data().GetRectText(TRect{2, 1, 4, 1}, false);
  EXPECT_EQ(text, "\"a\r\nb\"\t\"say \"\"hi\"\"\tthere\"\t4,1");
  // Pasting the text back gives the cells as they were.
  EXPECT_EQ(grid.data().CopyOrigin().X, 2);
  int cols = 0, rows = 0;
  EXPECT_EQ(grid.data().PasteTextAt(2, 5, text, cols, rows), 3);
  EXPECT_EQ(grid.Row(5, 2, 4), (std::vector<std::string>{"a\r\nb", "say \"hi\"\tthere", "4,1"}));
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 1);
}

// Only what the paste could not read back is quoted, so a quote inside a cell reaches a text
// editor as it stands; every cell comes back as it was.
TEST(GridClipboardText, QuotesOnlyWhatThePasteNeedsAndRoundTripsExactly) {
  ClipGrid grid(8, 9);
  const std::vector<std::string> cells = {"5\" TV", "\"x\"", "a\tb", "l1\r\nl2", "l1\nl2", "", "\"", "end\""};
  for (std::size_t i = 0; i < cells.size(); ++i) grid.g().SetCells(int(i) + 1, 1, cells[i]);
  EXPECT_EQ(grid.data().GetRectText(TRect{1, 1, 1, 1}, false), "5\" TV");
  const std::string text = grid.data().GetRectText(TRect{1, 1, 8, 1}, false);
  EXPECT_EQ(text, "5\" TV\t\"\"\"x\"\"\"\t\"a\tb\"\t\"l1\r\nl2\"\t\"l1\nl2\"\t\t\"\"\"\"\tend\"");
  int cols = 0, rows = 0;
  grid.data().PasteTextAt(1, 3, text, cols, rows);
  EXPECT_EQ(grid.Row(3, 1, 8), cells);
  EXPECT_EQ(cols, 8);
  EXPECT_EQ(rows, 1);
}

// Text from this platform's programs ends its lines with LF alone: each line is a row.
TEST(GridClipboardText, LinesEndAtLineFeedsAsAtCarriageReturns) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {{"LF", "a\tb\nc\td\n"}, {"CR LF", "a\tb\r\nc\td\r\n"}, {"CR", "a\tb\rc\td\r"},
               {"LF without a last one", "a\tb\nc\td"}};
  for (const Case& c : cases) {
    ClipGrid grid;
    int cols = 0, rows = 0;
    EXPECT_EQ(grid.data().PasteTextAt(1, 1, c.text, cols, rows), c.text.back() == 'd' ? 4 : 5) << c.what;
    EXPECT_EQ(grid.Row(1, 1, 2), (std::vector<std::string>{"a", "b"})) << c.what;
    EXPECT_EQ(grid.Row(2, 1, 2), (std::vector<std::string>{"c", "d"})) << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(2, 3), "2,3") << c.what;
    EXPECT_EQ(cols, 2) << c.what;
    EXPECT_EQ(rows, 2) << c.what;
  }
}

TEST(GridClipboardText, PasteCountsFieldsAndGrowsOnlyAsAllowed) {
  struct Case {
    const char* what;
    std::string text;
    bool rowGrow, colGrow;
    int count, cols, rows, rowCount, colCount;
  } cases[] = {
      {"two lines at the last row grow one row", "a\tb\r\nc\td\r\n", true, false, 5, 2, 2, 9, 5},
      {"without row growth the second line is dropped", "a\tb\r\nc\td\r\n", false, false, 5, 2, 2, 8, 5},
      {"a field past the last column grows it", "a\tb\tc", false, true, 3, 3, 1, 8, 6},
      {"without column growth it is dropped", "a\tb\tc", false, false, 3, 3, 1, 8, 5},
      {"an empty text", "", true, true, 1, 0, 0, 8, 5},
      {"a last line without a line end is a row", "a\tb\r\nc\td", true, false, 4, 2, 2, 9, 5},
  };
  for (const Case& c : cases) {
    ClipGrid grid;
    grid.g().Navigation()->SetAllowClipboardRowGrow(c.rowGrow);
    grid.g().Navigation()->SetAllowClipboardColGrow(c.colGrow);
    int cols = -1, rows = -1;
    EXPECT_EQ(grid.data().PasteTextAt(3, 7, c.text, cols, rows), c.count) << c.what;
    EXPECT_EQ(cols, c.cols) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(grid.g().RowCount(), c.rowCount) << c.what;
    EXPECT_EQ(grid.g().ColCount(), c.colCount) << c.what;
    if (!c.text.empty()) {
      EXPECT_EQ(grid.g().GetPlainCell(3, 7), "a") << c.what;
    }
  }
  // A column added for a field that is then not written goes again.
  ClipGrid grid;
  grid.g().Navigation()->SetAllowClipboardColGrow(true);
  grid.g().OnClipboardBeforePasteCell = [](TObject*, int ACol, int, std::string&, bool& Allow) { Allow = ACol < 5; };
  int cols = 0, rows = 0;
  grid.data().PasteTextAt(3, 2, "a\tb\tc\r\nd\te\tf", cols, rows);
  EXPECT_EQ(grid.g().ColCount(), 5);
  EXPECT_EQ(grid.Row(3, 3, 4), (std::vector<std::string>{"d", "e"}));
}

TEST(GridClipboardText, PasteObeysEditingReadOnlyAndTheEvents) {
  ClipGrid grid;
  grid.g().SetOptions(grid.g().Options() & ~goEditing);
  int cols = 0, rows = 0;
  EXPECT_EQ(grid.data().PasteTextAt(1, 1, "x", cols, rows), 0);
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "r1");
  grid.g().SetOptions(grid.g().Options() | goEditing);
  grid.g().GetCellProperties(2, 1)->ReadOnly = true;
  std::vector<std::string> seen;
  grid.g().OnClipboardBeforePasteCell = [&](TObject*, int ACol, int, std::string& Value, bool& Allow) {
    if (ACol == 3) Allow = false;
    if (ACol == 4) Value = "changed";
  };
  grid.g().OnClipboardAfterPasteCell = [&](TObject*, int ACol, int ARow, const std::string& Value) {
    seen.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value);
  };
  TQvGridUndoRedo undo(nullptr);
  grid.g().SetUndoRedo(&undo);
  grid.data().PasteTextAt(1, 1, "a\tb\tc\td", cols, rows);
  EXPECT_EQ(grid.Row(1, 1, 4), (std::vector<std::string>{"a", "2,1", "3,1", "changed"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,1=a", "4,1=changed"}));
  EXPECT_EQ(undo.Items().Count() > 0, true);
  grid.g().SetUndoRedo(nullptr);
}

TEST(GridClipboardText, TheCharacterElevenBreaksLinesOnlyInMultiLineFields) {
  struct Case {
    const char* what;
    std::string text, cell;
  } cases[] = {
      {"unquoted: the line feed ends the line", "a\nb\x0B" "c", "a"},
      {"quoted with a line feed", "\"a\nb\x0B" "c\"", "a\nb\r\nc"},
      {"quoted without a line feed", "\"x\"\"\x0By\"", "x\"\x0By"},
      {"unquoted without a line feed", "x\x0By", "x\x0By"},
  };
  for (const Case& c : cases) {
    ClipGrid grid;
    int cols = 0, rows = 0;
    grid.data().PasteTextAt(2, 2, c.text, cols, rows);
    EXPECT_EQ(grid.g().GetPlainCell(2, 2), c.cell) << c.what;
  }
  // A cell with a quote and the character 11 comes back from its clipboard text as it was.
  ClipGrid grid;
  grid.g().SetCells(2, 1, "x\"\x0By");
  int cols = 0, rows = 0;
  grid.data().PasteTextAt(3, 3, grid.data().GetRectText(TRect{2, 1, 2, 1}, false), cols, rows);
  EXPECT_EQ(grid.g().GetPlainCell(3, 3), "x\"\x0By");
}

TEST(GridClipboardText, PasteClosesItsUndoGroupAndMarksOnlyWrittenRows) {
  ClipGrid grid;
  grid.g().ShowModified()->SetEnabled(true);
  TQvGridUndoRedo undo(nullptr);
  grid.g().SetUndoRedo(&undo);
  int cols = 0, rows = 0;
  // Every value refused: nothing is written, no row counts as modified.
  grid.g().OnClipboardBeforePasteCell = [](TObject*, int, int, std::string&, bool& Allow) { Allow = false; };
  grid.data().PasteTextAt(1, 2, "a\tb\r\nc\r\n", cols, rows);
  EXPECT_FALSE(grid.g().GetRowModified(2));
  EXPECT_FALSE(grid.g().GetRowModified(3));
  // A handler that fails ends the paste; the group it opened is closed all the same.
  grid.g().OnClipboardBeforePasteCell = [](TObject*, int ACol, int, std::string&, bool&) {
    if (ACol == 2) throw Exception("refused");
  };
  EXPECT_THROW(grid.data().PasteTextAt(1, 4, "a\tb", cols, rows), Exception);
  EXPECT_EQ(grid.g().GetPlainCell(1, 4), "a");
  ASSERT_GT(undo.Items().Count(), 0);
  EXPECT_TRUE(undo.Items().Items(undo.Items().Count() - 1)->SequenceStop());
  grid.g().OnClipboardBeforePasteCell = nullptr;
  grid.data().PasteTextAt(1, 5, "a\r\nb\r\n", cols, rows);
  EXPECT_TRUE(grid.g().GetRowModified(5));
  EXPECT_TRUE(grid.g().GetRowModified(6));
  EXPECT_FALSE(grid.g().GetRowModified(7));
  grid.g().SetUndoRedo(nullptr);
}

TEST(GridClipboardText, APastedValueSetsACheckBoxAndReportsTheChange) {
  ClipGrid grid;
  TCellGraphic* check = grid.g().NewCellGraphic(2, 2);
  check->SetCellType(ctCheckBox);
  std::vector<bool> changes;
  grid.g().OnCheckBoxChange = [&](TObject*, int, int, bool State) { changes.push_back(State); };
  int cols = 0, rows = 0;
  for (const char* text : {"Y", "Y", "no"}) grid.data().PasteTextAt(2, 2, text, cols, rows);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  bool state = true;
  EXPECT_TRUE(grid.g().GetCheckBoxState(2, 2, state));
  EXPECT_FALSE(state);
  EXPECT_EQ(grid.g().GetPlainCell(2, 2), "2,2");
}

TEST(GridClipboard, ADisjunctRowCopyEndsEveryRowWithALineEnd) {
  ClipGrid grid;
  grid.g().MouseActions()->SetDisjunctRowSelect(true);
  grid.g().SetRowSelected(3, true);
  grid.data().CopySelectionToClipboard();
  EXPECT_EQ(GetClipboardText(), "r3\t2,3\t3,3\t4,3\r\n");
}

TEST(GridClipboard, CopyPutsTextRichTextAndCellsTogether) {
  ClipGrid grid;
  grid.g().Navigation()->SetAllowRTFClipboard(true);
  grid.g().Navigation()->SetAllowFmtClipboard(true);
  grid.g().SetCells(2, 2, "{\\rtf1 rich}");
  grid.Select(2, 2, 3, 3);
  grid.data().CopySelectionToClipboard();
  EXPECT_EQ(GetClipboardText(), "rich\t3,2\r\n2,3\t3,3\r\n");
  EXPECT_EQ(GetClipboardRichText(), "{\\rtf1 rich}");
  const std::vector<std::uint8_t> rtf = GetClipboardFormatData(RegisterClipboardFormat("Rich Text Format"));
  EXPECT_EQ(std::string(rtf.begin(), rtf.end()), std::string("{\\rtf1 rich}\0", 13));
  EXPECT_TRUE(ClipboardHasFormat(GridMessages().CellsClipboardFormat));

  // Into another grid: the cell stream wins and lands at the selection.
  ClipGrid other(10, 6);
  other.g().Navigation()->SetAllowFmtClipboard(true);
  other.g().Navigation()->SetAllowClipboardRowGrow(false);
  std::vector<TGridRect> done;
  other.g().OnClipboardPasteDone = [&](TObject*, TGridRect R) { done.push_back(R); };
  other.Select(4, 5, 4, 5);
  other.data().PasteFromClipboard();
  // The cell stream carries a cell's saved text: the plain text of its rich text.
  EXPECT_EQ(other.g().GetPlainCell(4, 5), "rich");
  EXPECT_EQ(other.g().GetPlainCell(5, 6), "3,3");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], (TGridRect{4, 5, 5, 6}));

  // Without the cell format the plain text is pasted.
  ClipGrid plain;
  plain.Select(1, 1, 1, 1);
  plain.data().PasteFromClipboard();
  EXPECT_EQ(plain.Row(1, 1, 2), (std::vector<std::string>{"rich", "3,2"}));
}

TEST(GridClipboard, CellStreamPasteObeysEditingAndReadOnly) {
  ClipGrid src;
  src.g().Navigation()->SetAllowFmtClipboard(true);
  src.Select(1, 1, 2, 1);
  src.data().CopySelectionToClipboard();
  ClipGrid dst;
  dst.g().Navigation()->SetAllowFmtClipboard(true);
  dst.g().GetCellProperties(2, 3)->ReadOnly = true;
  int cols = 0, rows = 0;
  dst.data().PasteAt(1, 3, cols, rows);
  EXPECT_EQ(dst.Row(3, 1, 2), (std::vector<std::string>{"r1", "2,3"}));
  dst.g().SetOptions(dst.g().Options() & ~goEditing);
  dst.data().PasteAt(1, 4, cols, rows);
  EXPECT_EQ(dst.g().GetPlainCell(1, 4), "r4");
}

namespace {
// Data features whose two paste hooks run the test's steps.
struct PasteHookFeatures : TGridCellDragFeatures {
  using TGridCellDragFeatures::TGridCellDragFeatures;
  void BeforePaste() override {
    if (Before) Before();
  }
  void AfterPaste() override {
    if (After) After();
  }
  std::function<void()> Before, After;
};
}  // namespace

TEST(GridClipboard, CellStreamPasteRunsItsHooksAroundTakingTheCells) {
  RegisterGridDataServices([](TBaseGrid& G) -> std::unique_ptr<TGridDataServices> {
    return std::make_unique<PasteHookFeatures>(static_cast<TQvStringGrid&>(G));
  });
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  RegisterGridDataWithGrid();
  auto* hooks = dynamic_cast<PasteHookFeatures*>(GridDataFeatures(*grid));
  ASSERT_TRUE(hooks);
  grid->SetOptions(grid->Options() | goEditing);
  grid->Navigation()->SetAllowFmtClipboard(true);

  ClipGrid src;
  src.g().Navigation()->SetAllowFmtClipboard(true);
  src.Select(1, 1, 2, 1);
  src.data().CopySelectionToClipboard();
  // The first hook swaps what the clipboard holds: the paste must take the cells after it.
  std::string atAfter;
  hooks->Before = [&] {
    src.Select(3, 4, 4, 4);
    src.data().CopySelectionToClipboard();
  };
  hooks->After = [&] { atAfter = grid->GetPlainCell(2, 2); };
  int cols = 0, rows = 0;
  EXPECT_EQ(hooks->PasteAt(1, 2, cols, rows), 2);
  EXPECT_EQ(grid->GetPlainCell(1, 2), "3,4");
  EXPECT_EQ(grid->GetPlainCell(2, 2), "4,4");
  EXPECT_EQ(atAfter, "4,4");  // the second hook sees the cells loaded
}

TEST(GridClipboard, CutClearsOrRemoves) {
  ClipGrid grid;
  grid.g().Navigation()->SetClipboardCutAction(caRemove);
  grid.Select(2, 2, 3, 3);
  TRect changed{};
  grid.g().OnCellsChanged = [&](TObject*, TRect R) { changed = R; };
  grid.data().CutSelectionToClipboard();
  EXPECT_EQ(GetClipboardText(), "2,2\t3,2\r\n2,3\t3,3\r\n");
  EXPECT_EQ(grid.Row(2, 1, 4), (std::vector<std::string>{"r2", "", "", "4,2"}));
  EXPECT_EQ(grid.g().RowCount(), 8);
  EXPECT_EQ(changed.Left, 2);
  EXPECT_EQ(changed.Bottom, 3);

  grid.g().SetOptions(grid.g().Options() | goRowSelect);
  grid.Select(1, 4, 4, 5);
  grid.data().CutSelectionToClipboard();
  EXPECT_EQ(grid.g().RowCount(), 6);
  EXPECT_EQ(grid.g().GetPlainCell(1, 4), "r6");
}

TEST(GridSmartPaste, ValuesSeriesAndRepeats) {
  ScopedLocale german(GermanLocale());
  struct Case {
    const char* what;
    std::string clip;
    TGridRect sel;
    std::vector<std::pair<TPoint, std::string>> before;
    std::vector<std::pair<TPoint, std::string>> after;
  } cases[] = {
      {"one value fills a 3 x 3 selection", "v", {1, 1, 3, 3}, {}, {{{1, 1}, "v"}, {{3, 3}, "v"}, {{2, 2}, "v"}}},
      {"three fields into a five-cell row continue the integers", "1\t2\t3", {1, 2, 5, 2}, {},
       {{{4, 2}, "4"}, {{5, 2}, "5"}}},
      {"a day series runs backwards", "10.03.2021\r\n09.03.2021\r\n", {2, 1, 2, 5}, {},
       {{{2, 3}, "08.03.2021"}, {{2, 5}, "06.03.2021"}}},
      {"a month series crosses the year", "15.11.2021\r\n15.12.2021\r\n", {2, 1, 2, 4}, {},
       {{{2, 3}, "15.01.2022"}, {{2, 4}, "15.02.2022"}}},
      {"floats take the float format", "1,5\r\n2\r\n", {2, 1, 2, 4}, {}, {{{2, 4}, "3,00"}}},
      {"texts repeat in order", "a\r\nb\r\n", {2, 1, 2, 6}, {}, {{{2, 3}, "a"}, {{2, 4}, "b"}, {{2, 6}, "b"}}},
      {"a row without a line end repeats all its values", "a\tb\tc", {1, 2, 5, 2}, {},
       {{{3, 2}, "c"}, {{4, 2}, "a"}, {{5, 2}, "b"}}},
      {"a column without a final line end repeats all its values", "a\r\nb\r\nc", {2, 1, 2, 6}, {},
       {{{2, 3}, "c"}, {{2, 4}, "a"}, {{2, 6}, "c"}}},
      {"two rows without a final line end are not pasted again down", "a\tb\r\nc\td", {1, 1, 3, 3}, {},
       {{{1, 2}, "c"}, {{2, 2}, "d"}, {{1, 3}, "r3"}, {{3, 1}, "3,1"}}},
  };
  for (const Case& c : cases) {
    ClipGrid grid(8, 6);
    grid.g().Navigation()->SetAllowSmartClipboard(true);
    SetClipboardText(c.clip);
    grid.g().SetSelection(c.sel);
    grid.data().PasteFromClipboard();
    for (const auto& [at, text] : c.after) EXPECT_EQ(grid.g().GetPlainCell(at.X, at.Y), text) << c.what << " " << at.X << "," << at.Y;
  }
  // Rich text pastes one cell and counts no value: the rest of the column stays.
  {
    ClipGrid grid(8, 6);
    grid.g().Navigation()->SetAllowSmartClipboard(true);
    grid.g().Navigation()->SetAllowRTFClipboard(true);
    TClipboardTransaction clip;
    clip.SetRichText("{\\rtf1 x}");
    clip.Commit();
    for (int r = 2; r <= 4; ++r) grid.g().SetCells(2, r, std::string(1, char('a' + r)));
    grid.Select(2, 1, 2, 4);
    grid.data().PasteFromClipboard();
    EXPECT_EQ(grid.g().GetPlainCell(2, 1), "{\\rtf1 x}");
    EXPECT_EQ(grid.g().GetPlainCell(2, 2), "c");
    EXPECT_EQ(grid.g().GetPlainCell(2, 4), "e");
  }
  // Without the smart paste only the top-left cell changes.
  ClipGrid grid;
  SetClipboardText("v");
  grid.Select(1, 1, 3, 3);
  grid.data().PasteFromClipboard();
  EXPECT_EQ(grid.Row(1, 1, 3), (std::vector<std::string>{"v", "2,1", "3,1"}));
}

TEST(GridClipboard, KeysCopyAndPasteThroughTheDataFeatures) {
  RegisterGridEditingWithGrid();
  ClipGrid grid;
  grid.g().Navigation()->SetAllowClipboardShortCuts(true);
  grid.form->Show();
  grid.g().SetFocus();
  grid.Select(2, 2, 3, 2);
  SendKey(&grid.g(), 'C', ssCtrl);
  EXPECT_EQ(GetClipboardText(), "2,2\t3,2");
  grid.Select(1, 5, 1, 5);
  SendKey(&grid.g(), 'V', ssCtrl);
  EXPECT_EQ(grid.Row(5, 1, 2), (std::vector<std::string>{"2,2", "3,2"}));
  RegisterGridEditing(nullptr);
}

// A cut that removes rows leaves no selection over rows that were never selected: the current row
// stays where the removal leaves it (the last data row when it went), it alone is selected, and a
// later paste goes there.
TEST(GridClipboard, ACutThatRemovesRowsLeavesTheCurrentRowAloneSelected) {
  const struct {
    const char* what;
    bool disjunct;
    int first;  // rows first..first+2 are cut
    int row;    // the current row after the cut
  } cases[] = {
      {"a block of rows in the middle", false, 3, 5},
      {"disjunct rows at the end", true, 7, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClipGrid grid(10, 5);
    TQvStringGrid& g = grid.g();
    g.SetOptions(g.Options() | goRowSelect);
    g.Navigation()->SetClipboardCutAction(caRemove);
    g.MouseActions()->SetDisjunctRowSelect(c.disjunct);
    if (c.disjunct) {
      g.MoveColRow(1, c.first, true, true);
      for (int r = c.first; r <= c.first + 2; ++r) g.SetRowSelected(r, true);
    } else {
      grid.Select(1, c.first, 4, c.first + 2);
    }
    grid.data().CutSelectionToClipboard();
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Row(), c.row);
    const TGridRect sel = g.Selection();
    EXPECT_EQ(sel.Top, c.row);
    EXPECT_EQ(sel.Bottom, c.row);
    EXPECT_EQ(g.GetSelectedRowCount(), c.disjunct ? 0 : 1);
    grid.data().PasteFromClipboard();
    EXPECT_EQ(g.GetPlainCell(1, c.row), "r" + std::to_string(c.first));
    // The rows above the cut keep their texts.
    for (int r = 1; r < std::min(c.first, c.row); ++r) EXPECT_EQ(g.GetPlainCell(1, r), "r" + std::to_string(r));
  }
}

// Text another program of this platform put on the clipboard: UTF-8, lines ended by LF with a
// last one after the last line. Each line is a row and no empty row follows; the characters
// arrive as the grid's 8-bit text, the euro sign at its own code.
TEST(GridClipboard, TextFromAnotherProgramPastesItsCharactersAndLines) {
  struct Case {
    const char* what;
    QByteArray utf8;
    std::vector<std::string> row1, row2;
  };
  const Case cases[] = {
      {"accents, LF and a last LF", "\xC3\xA9t\xC3\xA9\tna\xC3\xAFve\n\xE2\x82\xAC 5\tx\n",
       {"\xE9t\xE9", "na\xEFve"}, {"\x80 5", "x"}},
      {"one line with a last LF", "caf\xC3\xA9\n", {"caf\xE9", "2,1"}, {"r2", "2,2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipGrid grid;
    auto* md = new QMimeData;
    md->setData(QStringLiteral("text/plain;charset=utf-8"), c.utf8);
    md->setText(QString::fromUtf8(c.utf8));
    QGuiApplication::clipboard()->setMimeData(md);
    grid.Select(1, 1, 1, 1);
    grid.data().PasteFromClipboard();
    EXPECT_EQ(grid.Row(1, 1, 2), c.row1);
    EXPECT_EQ(grid.Row(2, 1, 2), c.row2);
    EXPECT_EQ(grid.Row(3, 1, 2), (std::vector<std::string>{"r3", "2,3"}));
    EXPECT_EQ(grid.g().RowCount(), 8);
  }
}

// Copied cells reach another program of this platform as UTF-8: the grid's 8-bit characters,
// the euro sign's code included, become their Unicode characters.
TEST(GridClipboard, CopiedTextReachesOtherProgramsAsUtf8) {
  ClipGrid grid;
  grid.g().SetCells(1, 1, "caf\xE9");
  grid.g().SetCells(2, 1, "\x80 5");
  grid.Select(1, 1, 2, 1);
  grid.data().CopySelectionToClipboard();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->text(), QString::fromUtf8("caf\xC3\xA9\t\xE2\x82\xAC 5"));
  EXPECT_EQ(md->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("caf\xC3\xA9\t\xE2\x82\xAC 5"));
}

namespace {

// Real rows 2 and 3 leave the shown rows (so that displayed row 3 is real row 5), and come back.
struct HideRowsTwoAndThree {
  const char* what;
  std::function<void(DataGrid&)> hide, show;
};

const HideRowsTwoAndThree kHideRowsTwoAndThree[] = {
    {"HideRows", [](DataGrid& d) { d.data().HideRows(2, 3); }, [](DataGrid& d) { d.data().UnHideRows(2, 3); }},
    {"a filter level",
     [](DataGrid& d) {
       d.g().SetCells(4, 2, "out");
       d.g().SetCells(4, 3, "out");
       TFilterData* f = d.g().Filter()->Add();
       f->SetColumn(4);
       f->SetCondition("!out");
       d.data().SetFilterActive(true);
     },
     [](DataGrid& d) { d.data().RemoveAllFilters(); }},
    {"a contracted node", [](DataGrid& d) { d.data().AddNode(1, 3); d.data().ContractNode(1); },
     [](DataGrid& d) { d.data().ExpandNode(1); }},
};

}  // namespace

// A paste on displayed row 3 while real rows 2 and 3 are hidden (HideRows, a filter level, a
// contracted node) writes the rows the user sees there, real rows 5 and 6, and marks those
// modified; the hidden rows keep their texts and stay unmarked.
TEST(GridClipboard, APasteWithRowsHiddenAboveWritesAndMarksTheShownRows) {
  for (const HideRowsTwoAndThree& c : kHideRowsTwoAndThree) {
    SCOPED_TRACE(c.what);
    ClipGrid grid(9, 5);
    TQvStringGrid& g = grid.g();
    g.ShowModified()->SetEnabled(true);
    c.hide(grid);
    ASSERT_EQ(g.GetPlainCell(1, 3), "r5");
    SetClipboardText("a\nb\n");
    grid.Select(2, 3, 2, 3);
    grid.data().PasteFromClipboard();
    c.show(grid);
    for (int r = 1; r < g.RowCount(); ++r) {
      SCOPED_TRACE("real row " + std::to_string(r));
      EXPECT_EQ(g.GetPlainCell(1, r), "r" + std::to_string(r));
      EXPECT_EQ(g.GetPlainCell(2, r), r == 5 ? "a" : r == 6 ? "b" : "2," + std::to_string(r));
      EXPECT_EQ(g.GetRowModified(r), r == 5 || r == 6);
    }
  }
}

// A copy of displayed rows 2..3 while real rows 2 and 3 are hidden (HideRows, a filter level, a
// contracted node) puts the rows the user sees there on the clipboard, real rows 4 and 5, and a
// cut that clears or removes them takes those rows alone.
TEST(GridClipboard, CopyAndCutWithRowsHiddenAboveTakeTheShownRows) {
  for (const TClipboardCutAction action : {caClear, caRemove}) {
    for (const HideRowsTwoAndThree& c : kHideRowsTwoAndThree) {
      SCOPED_TRACE(std::string(c.what) + (action == caClear ? ", cleared" : ", removed"));
      ClipGrid grid(9, 5);
      TQvStringGrid& g = grid.g();
      g.Navigation()->SetClipboardCutAction(action);
      c.hide(grid);
      ASSERT_EQ(g.GetPlainCell(1, 2), "r4");
      grid.Select(2, 2, 3, 3);
      grid.data().CopySelectionToClipboard();
      EXPECT_EQ(GetClipboardText(), "2,4\t3,4\r\n2,5\t3,5\r\n");
      if (action == caRemove) {
        // Rows go with whole rows selected.
        g.SetOptions(g.Options() | goRowSelect);
        grid.Select(1, 2, 4, 3);
      }
      grid.data().CutSelectionToClipboard();
      c.show(grid);
      std::vector<std::string> names, column2;
      for (int r = 1; r < g.RowCount(); ++r) {
        names.push_back(g.GetPlainCell(1, r));
        column2.push_back(g.GetPlainCell(2, r));
      }
      if (action == caClear) {
        EXPECT_EQ(names, (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
        EXPECT_EQ(column2, (std::vector<std::string>{"2,1", "2,2", "2,3", "", "", "2,6", "2,7", "2,8"}));
        EXPECT_EQ(g.GetPlainCell(3, 4), "");
        EXPECT_EQ(g.GetPlainCell(3, 3), "3,3");
      } else {
        EXPECT_EQ(names, (std::vector<std::string>{"r1", "r2", "r3", "r6", "r7", "r8"}));
        EXPECT_EQ(column2, (std::vector<std::string>{"2,1", "2,2", "2,3", "2,6", "2,7", "2,8"}));
      }
    }
  }
}

// A block of cells from the clipboard grows the grid as a pasted text of the same lines does: the
// rows go in before a fixed-last-row footer, so its last line never lands in the footer row and the
// footer keeps its cells.
TEST(GridClipboard, ACellBlockGrowsTheGridBeforeTheFooterRowAsThePastedText) {
  using Texts = std::vector<std::string>;
  const struct {
    int at;
    Texts names, pasted;
  } cases[] = {
      {6, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "", "", "r7"},
       {"2,0", "2,1", "2,2", "2,3", "2,4", "2,5", "a", "b", "c", "footer"}},
      {5, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "", "r7"},
       {"2,0", "2,1", "2,2", "2,3", "2,4", "a", "b", "c", "footer"}},
  };
  for (const auto& c : cases) {
    for (const bool block : {false, true}) {
      SCOPED_TRACE(std::string("at row ") + std::to_string(c.at) + (block ? ", a cell block" : ", a text"));
      ClipGrid src;
      src.g().Navigation()->SetAllowFmtClipboard(true);
      for (int r = 1; r <= 3; ++r) src.g().SetCells(2, r, std::string(1, char('a' + r - 1)));
      src.Select(2, 1, 2, 3);
      src.data().CopySelectionToClipboard();
      ClipGrid grid;
      TQvStringGrid& g = grid.g();
      g.Navigation()->SetAllowFmtClipboard(block);
      g.Navigation()->SetAllowClipboardRowGrow(true);
      g.FloatingFooter()->SetFooterStyle(fsFixedLastRow);
      g.FloatingFooter()->SetVisible(true);
      g.SetCells(2, g.RowCount() - 1, "footer");
      grid.Select(2, c.at, 2, c.at);
      grid.data().PasteFromClipboard();
      Texts names, pasted;
      for (int r = 0; r < g.RowCount(); ++r) {
        names.push_back(g.GetPlainCell(1, r));
        pasted.push_back(g.GetPlainCell(2, r));
      }
      EXPECT_EQ(names, c.names);
      EXPECT_EQ(pasted, c.pasted);
    }
  }
}
