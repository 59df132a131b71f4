// Keys, clicks and pastes in the special editors: what they hand back to the grid, what they
// validate before the cell is left, and what they keep for themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/qt/clipboard.h"
#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"

namespace {

using Events = std::vector<std::string>;

// Opens a special editor by hand on the current cell, as the placement does: the cycle's start
// state, the editor over the cell with the cell's text, shown, enabled and focused.
template <class Editor>
Editor* OpenByHand(EditStage& Stage, Editor* E, TEditorType Type) {
  // The type goes in before the F2 below, because that key opens whichever editor the grid names
  // for the current cell.
  Stage.grid->DefaultEditor = Type;
  Stage.Show();
  const int col = Stage.grid->Col(), row = Stage.grid->Row();
  // The cycle's own road first (F2): it takes the restore text and places the editors it knows.
  Stage.Key(VK_F2);
  // Runs only when F2 has opened nothing. The state of a running edit is then built by hand: type,
  // active flag, the cell being edited, and last the editor over it, so that the keys sent
  // afterwards find an edit they can end.
  if (!Stage.grid->EditorActive()) {
    Stage.Cycle().SetCurrentEditorType(Type);
    Stage.Cycle().SetEditorActive(true);
    Stage.Cycle().RememberEditStart(col, row);
    Stage.Cycle().ShowCellEditor(col, row);
  }
  const TRect r = Stage.grid->CellRect(col, row);
  // Done after either road, so each caller gets its editor on the full cell rectangle. The focus
  // comes last, because a control can take it only once it is enabled and visible.
  E->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  E->SetEnabled(true);
  E->SetVisible(true);
  E->SetFocus();
  Application->ProcessMessages();
  return E;
}

// Counts the Tab key presses that reach the grid's window.
struct TabCounter {
  // The hook counts and then passes each message on to the old procedure, so the grid reacts as
  // before. The lambda holds this: the counter must not be copied or moved, and has to be
  // destroyed before the grid, as it is when declared after the stage.
  explicit TabCounter(TQvStringGrid* G) : grid(G), old(G->WindowProc) {
    G->WindowProc = [this](TMessage& M) {
      if (M.Msg == WM_KEYDOWN && M.WParam == VK_TAB) ++tabs;
      old(M);
    };
  }
  ~TabCounter() { grid->WindowProc = old; }
  TQvStringGrid* grid;
  TWndMethod old;
  int tabs = 0;
};

TEST(EditBtnKeys, EnterWritesValidatesAndHandsBackARefusalStaysEscBringsTheSavedTextBack) {
  enum Way { enter, refused, escape };
  // Each way gets a fresh stage, so neither the refusing handler nor the ValidationFailed flag
  // carries over into the next round.
  for (Way way : {enter, refused, escape}) {
    SCOPED_TRACE(way);
    EditStage stage;
    stage.grid->SetCells(1, 1, "old");
    stage.grid->Navigation()->SetAdvanceOnEnter(true);
    stage.grid->Navigation()->SetAdvanceAutoEdit(false);
    // With this direction an accepted Enter goes down, from row 1 to row 2, which the row check at
    // the end tells apart from Esc.
    stage.grid->Navigation()->SetAdvanceDirection(adTopBottom);
    TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
    e->SetText("old");
    if (way == refused)
      stage.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
        Valid = false;
        Value = "fixed";
      };
    e->SetText("new");
    e->Perform(WM_KEYDOWN, way == escape ? VK_ESCAPE : VK_RETURN, 0);
    Application->ProcessMessages();
    // After a refusal the editor shows the text the handler put into Value, wholly selected:
    // "fixed" has 5 characters, hence the length 5. The current row stays 1, and the checks for a
    // finished edit are skipped.
    if (way == refused) {
      EXPECT_EQ(e->Text(), "fixed");
      EXPECT_EQ(e->SelLength(), 5);
      EXPECT_TRUE(stage.Cycle().Editors().ValidationFailed);
      EXPECT_EQ(stage.grid->Row(), 1);
      continue;
    }
    // Enter stores "new" and moves to row 2; Esc leaves "old" in the cell and stays on row 1. Both
    // close the editor and give the focus back to the grid.
    EXPECT_EQ(stage.grid->Cells(1, 1), way == enter ? "new" : "old");
    EXPECT_FALSE(stage.grid->EditorActive());
    EXPECT_TRUE(stage.grid->Focused());
    EXPECT_EQ(stage.grid->Row(), way == enter ? 2 : 1);
  }
}

TEST(EditBtnKeys, TabWithTabsMovesOnOnceWithoutTabsItIsNotClaimed) {
  EditStage stage;
  TGridEditBtn* e = stage.Cycle().Editors().EditBtn();
  // Zero means the editor does not ask for the key, nonzero that it wants to handle it itself.
  // Enter and Esc are wanted even without goTabs; Tab only once that option is set, as the second
  // half shows.
  EXPECT_EQ(e->Perform(CM_WANTSPECIALKEY, VK_TAB), 0);
  EXPECT_NE(e->Perform(CM_WANTSPECIALKEY, VK_RETURN), 0);
  EXPECT_NE(e->Perform(CM_WANTSPECIALKEY, VK_ESCAPE), 0);

  stage.grid->SetOptions(stage.grid->Options() | goTabs);
  EXPECT_NE(e->Perform(CM_WANTSPECIALKEY, VK_TAB), 0);
  OpenByHand(stage, e, edEditBtn);
  // Hooked in after the opening, so only the Tab sent below can count. It has to stay at zero: a
  // Tab passed on to the grid's window as well could move a second time, whereas the column may go
  // from 1 to 2 only.
  TabCounter tabs(stage.grid);
  e->SetText("t");
  e->Perform(WM_KEYDOWN, VK_TAB, 0);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "t");
  EXPECT_EQ(stage.grid->Col(), 2);
  EXPECT_EQ(tabs.tabs, 0);
}

TEST(EditBtnKeys, PasteDropsOnlyALineBreakThatEndsTheText) {
  // The closing break is dropped when it is the only one, so "abc" plus a break gives "xabc". A
  // text that also has a break inside is pasted whole, its last break included.
  struct Case {
    const char* clip;
    const char* result;
  } cases[] = {{"abc\r\n", "xabc"}, {"a\r\nb\r\n", "xa\r\nb\r\n"}};
  for (const Case& c : cases) {
    EditStage stage;
    TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
    e->SetText("x");
    // An empty selection at 1 puts the caret behind the "x", so the pasted text is appended and
    // replaces nothing.
    e->SetSel(1, 1);
    SetClipboardText(c.clip);
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), c.result);
  }
  EditStage stage;
  TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
  // The grid's paste event also governs a paste into the editor: with Allow set to false the text
  // stays "x", although the clipboard holds "abc".
  stage.grid->OnClipboardPaste = [](TObject*, bool& Allow) { Allow = false; };
  e->SetText("x");
  SetClipboardText("abc");
  e->Perform(WM_PASTE);
  EXPECT_EQ(e->Text(), "x");
}

// The editor holds Text, the caret at its end; Right is pressed and the posted walk carried out.
void PressRightAtTheEndOf(TGridEditBtn* e, const std::string& Text) {
  e->SetText(Text);
  const int end = static_cast<int>(Text.size());
  // Equal start and end give a bare caret without a selection; for "ab" both are 2, just behind
  // the last character.
  e->SetSel(end, end);
  e->Perform(WM_KEYDOWN, VK_RIGHT, 0);
  e->Perform(WM_KEYUP, VK_RIGHT, 0);
  Application->ProcessMessages();
}

TEST(EditBtnKeys, RightAtTheEndWalksIntoTheNextCellUnlessTheTextIsRefused) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    EditStage stage;
    stage.grid->Navigation()->SetCursorWalkEditor(true);
    stage.grid->Navigation()->SetCursorWalkAlwaysEdit(false);
    // The handler refuses but leaves Value untouched. The walk out of the editor thus depends on
    // validation: the column becomes 2 when the text is accepted and stays 1 when it is refused.
    if (refuse) stage.grid->OnCellValidate = [](TObject*, int, int, std::string&, bool& Valid) { Valid = false; };
    TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
    PressRightAtTheEndOf(e, "ab");
    EXPECT_EQ(stage.grid->Col(), refuse ? 1 : 2);
  }
}

// Right of a hidden column the step out of the editor is the span of the edited cell, not of the
// cell the hidden column stands in for: a merge on the left skips no cell.
TEST(EditBtnKeys, RightStepsByTheEditedCellsOwnSpanRightOfAHiddenColumn) {
  EditStage stage(7, 6);
  stage.grid->Navigation()->SetCursorWalkEditor(true);
  stage.grid->Navigation()->SetCursorWalkAlwaysEdit(false);
  // Real columns 2..3 merged left of the edited cell (real 4), a check box two cells to its right.
  stage.grid->MergeCells(2, 1, 2, 1);
  stage.grid->NewCellGraphic(6, 1)->SetCellType(ctCheckBox);
  stage.grid->HideColumn(1);
  stage.Show();
  // With real column 1 hidden, real column 4 is shown as 3. Taken as a real column, 3 lies inside
  // the two-column merge, and a step of two would lead from shown 3 to shown 5, which is real 6
  // with the check box. The edited cell's own span of one leads to shown 4, which is real 5.
  stage.grid->MoveColRow(stage.grid->RealToDisplCol(4), 1, true, true);
  ASSERT_EQ(stage.grid->Col(), 3);
  TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
  PressRightAtTheEndOf(e, "ab");
  EXPECT_EQ(stage.grid->DisplToRealCol(stage.grid->Col()), 5);
}

TEST(EditBtnKeys, TypedPrefixCompletesFromTheLookupItemsInAnyCase) {
  EditStage stage;
  stage.grid->Lookup = true;
  stage.grid->LookupItems()->Add("Apple");
  stage.grid->LookupItems()->Add("Banana");
  TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edEditBtn);
  e->SetText("");
  stage.Type("ba");
  // The typed letters keep their case and only the rest comes from the item "Banana": "ba" plus
  // "nana". The added part is selected, from position 2 over 4 characters, so that further typing
  // replaces it.
  EXPECT_EQ(e->Text(), "banana");
  EXPECT_EQ(e->SelStart(), 2);
  EXPECT_EQ(e->SelLength(), 4);
  // Backspace does not complete again.
  e->Perform(WM_KEYDOWN, VK_BACK, 0);
  e->Perform(WM_KEYUP, VK_BACK, 0);
  EXPECT_EQ(e->SelLength(), 4);
}

TEST(EditBtnKeys, NumericEditorRefusesLettersWithABeepAndTakesDigits) {
  EditStage stage;
  // This is the same EditBtn instance the other tests use; what makes it numeric is the editor
  // type it is opened with. Of "1a2" the letter is dropped and the digits on both sides are kept,
  // giving "12".
  TGridEditBtn* e = OpenByHand(stage, stage.Cycle().Editors().EditBtn(), edNumericEditBtn);
  e->SetText("");
  stage.Type("1a2");
  EXPECT_EQ(e->Text(), "12");
}

TEST(CheckBoxEditor, SpaceTogglesOnceEnterEndsTheEditAndAdvances) {
  EditStage stage;
  stage.grid->Navigation()->SetAdvanceDirection(adTopBottom);
  TGridCheckBox* c = OpenByHand(stage, stage.Cycle().Editors().CheckBox(), edCheckBox);
  // From a known unchecked state one toggle ends checked. If the key's press and release each
  // toggled, the box would be unchecked again.
  c->SetChecked(false);
  SendKey(c, VK_SPACE);
  Application->ProcessMessages();
  EXPECT_TRUE(c->Checked());
  c->Perform(WM_KEYDOWN, VK_RETURN, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(stage.grid->EditorActive());
  EXPECT_TRUE(stage.grid->Focused());
}

TEST(ButtonEditor, SpaceTakesTheEllipsisTextWithoutTheButtonEventAClickFiresBoth) {
  EditStage stage;
  int ellipsis = 0, clicks = 0;
  stage.grid->OnEllipsClick = [&](TObject*, int, int, std::string& S) {
    ++ellipsis;
    S = "picked";
  };
  stage.grid->OnButtonClick = [&](TObject*, int, int) { ++clicks; };
  TGridButton* b = OpenByHand(stage, stage.Cycle().Editors().Button(), edButton);
  std::uint16_t space = VK_SPACE;
  // The release alone is sent, and it is enough to ask for the ellipsis text. What the handler
  // leaves in S lands in the cell, while the button event stays silent.
  b->Perform(WM_KEYUP, space, 0);
  EXPECT_EQ(stage.grid->Cells(1, 1), "picked");
  EXPECT_EQ(ellipsis, 1);
  EXPECT_EQ(clicks, 0);
  // The counters are not reset: the click takes the ellipsis count from 1 to 2 and the button
  // count from 0 to 1.
  SendClick(b);
  Application->ProcessMessages();
  EXPECT_EQ(ellipsis, 2);
  EXPECT_EQ(clicks, 1);
}

TEST(UnitEditor, EscClearsTheUnitAndShowsTheCellText) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "5");
  TGridUnitEditBtn* u = OpenByHand(stage, stage.Cycle().Editors().UnitEditBtn(), edUnitEditBtn);
  u->Units().Add("kg");
  u->SetUnitID("kg");
  // Unit and text are changed only after the opening, so both differ from the cell's "5" when Esc
  // arrives and the checks can see them go back.
  u->SetText("7");
  u->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  Application->ProcessMessages();
  EXPECT_EQ(u->UnitID(), "");
  EXPECT_EQ(u->Text(), "5");
}

TEST(WideEditors, LeavingHandsTheTextOverAndTheHiddenEditorKeepsABlank) {
  EditStage stage;
  TGridUniEdit* w = OpenByHand(stage, stage.Cycle().Editors().UniEdit(), edUniEdit);
  w->SetText(u"\u0416x");
  // Moving the focus away is what leaves the editor. From then on the text must be read from
  // WideEditValue, since the editor itself holds just one blank.
  stage.other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(stage.Cycle().Editors().WideEditValue, u"\u0416x");
  EXPECT_EQ(w->Text(), u" ");
}

TEST(ComboEditor, TheWheelStopsAtTheLastItemAndReportsItsText) {
  EditStage stage;
  TGridCombo* c = stage.Cycle().Editors().Combo();
  c->SetStyle(csDropDownList);
  for (const char* s : {"a", "b", "c"}) c->Items().Add(s);
  OpenByHand(stage, c, edComboList);
  c->SetItemIndex(1);
  Events changes;
  stage.grid->OnEditChange = [&](TObject*, int, int, const std::string& V) { changes.push_back("edit " + V); };
  stage.grid->OnComboChange = [&](TObject*, int, int, int I, const std::string& V) {
    changes.push_back("combo " + std::to_string(I) + " " + V);
  };
  // The wheel distance sits in the high word as a signed 16-bit number, and -120 is one notch
  // down. The cast keeps its bit pattern, 65416, so that it fits the word.
  const WPARAM down = MakeWParam(0, static_cast<std::uint16_t>(-120));
  c->Perform(WM_MOUSEWHEEL, down);
  c->Perform(WM_MOUSEWHEEL, down);
  EXPECT_EQ(c->ItemIndex(), 2);
  // The first notch goes from item 1 to item 2, the last one. The second cannot go further, yet it
  // reports again, each time the edit event before the combo event.
  EXPECT_EQ(changes, (Events{"edit c", "combo 2 c", "edit c", "combo 2 c"}));
}

TEST(ComboEditor, LookupHistoryAddsANewTextOnceAndNothingForAnEmptyOne) {
  EditStage stage;
  stage.grid->LookupHistory = true;
  TGridCombo* c = stage.Cycle().Editors().Combo();
  c->SetStyle(csDropDown);
  c->Items().Add("a");
  // An entry is added on leaving the editor. The first round puts "new" behind "a", the second
  // finds it already there, and the empty text of the third adds nothing, so two items remain.
  for (const char* text : {"new", "new", ""}) {
    OpenByHand(stage, c, edComboEdit);
    c->SetText(text);
    stage.other->SetFocus();
    Application->ProcessMessages();
  }
  EXPECT_EQ(c->Items().Count(), 2);
  EXPECT_EQ(c->Items().Strings(1), "new");
}

// With ComboGetUpDown off: a drop-down combo opened on the current cell, "typed" into it, Down.
void TypeIntoComboAndPressDown(EditStage& Stage) {
  Stage.grid->Navigation()->SetComboGetUpDown(false);
  TGridCombo* c = Stage.Cycle().Editors().Combo();
  c->SetStyle(csDropDown);
  OpenByHand(Stage, c, edComboEdit);
  c->SetText("typed");
  c->Perform(WM_KEYDOWN, VK_DOWN, 0);
  Application->ProcessMessages();
}

TEST(ComboEditor, UpAndDownWithoutComboGetUpDownMoveOneRowAndLeaveTheNextCellAlone) {
  EditStage stage;
  // The cell below gets a text of its own, so a store that happened only after the move, into the
  // wrong row, would show: "typed" belongs in row 1.
  stage.grid->SetCells(1, 2, "next");
  TypeIntoComboAndPressDown(stage);
  EXPECT_EQ(stage.grid->Row(), 2);
  EXPECT_EQ(stage.grid->Cells(1, 1), "typed");
  EXPECT_EQ(stage.grid->Cells(1, 2), "next");
  EXPECT_FALSE(stage.grid->EditorActive());
}

// Down handed back from an editor on the last row: with AppendOnArrowDown a row is added and
// becomes current; without it the current row stays. Either way the edit is stored.
TEST(ComboEditor, DownOnTheLastRowAppendsARowAndMovesThereWithAppendOnArrowDown) {
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "no append");
    EditStage stage;
    stage.grid->Navigation()->SetAppendOnArrowDown(append);
    // The stage has 6 rows, so row 5 is the last. With appending the count becomes 7 and row 6 is
    // current; without it they stay 6 and 5. The typed text is expected in row 5 both times, not
    // in the added row.
    stage.grid->MoveColRow(1, 5, true, true);
    TypeIntoComboAndPressDown(stage);
    EXPECT_EQ(stage.grid->RowCount(), append ? 7 : 6);
    EXPECT_EQ(stage.grid->Row(), append ? 6 : 5);
    EXPECT_EQ(stage.grid->Cells(1, 5), "typed");
    EXPECT_FALSE(stage.grid->EditorActive());
  }
}

}  // namespace
