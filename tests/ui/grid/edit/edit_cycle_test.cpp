// The road of one edited cell through the grid: opening, typing, committing, refusing,
// restoring and leaving, with the order of the events it fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/hint_windows.h"
#include "ui/core/cell_text.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "tests/ui/grid/edit/edit_stage.h"

namespace {

using Events = std::vector<std::string>;

TEST(EditCycle, OpenTypeAndEnterCommitsWithItsEventsInOrder) {
  // The three ways of opening an editor on cell (1,1) that holds "old".
  enum Open { byF2, byEnter, byTyping };
  for (Open open : {byF2, byEnter, byTyping}) {
    SCOPED_TRACE(open);
    EditStage stage;
    stage.grid->SetCells(1, 1, "old");
    stage.Show();
    stage.Record();
    if (open == byF2) stage.Key(VK_F2);
    if (open == byEnter) stage.Key(VK_RETURN);
    if (open != byTyping) {
      ASSERT_TRUE(stage.EditorShown());
      EXPECT_EQ(stage.Editor()->Text(), "old");
      stage.Editor()->SelectAll();
    }
    stage.Type("new");
    ASSERT_TRUE(stage.EditorShown());
    EXPECT_EQ(stage.Editor()->Text(), "new");
    stage.Key(VK_RETURN);
    EXPECT_FALSE(stage.EditorShown());
    EXPECT_EQ(stage.grid->Cells(1, 1), "new");
    EXPECT_EQ(stage.events, (Events{"BeforeEdit", "Validate 1,1 new", "CellsChanged", "EditingDone",
                                    "EditCellDone 1,1"}));
  }
}

TEST(EditCycle, EscRestoresTheTextTheCellHadAndClosesTheEditor) {
  EditStage stage;
  stage.grid->SetCells(2, 2, "keep");
  stage.grid->SetCol(2);
  stage.grid->SetRow(2);
  stage.Show();
  stage.Record();
  stage.Type("zz");
  ASSERT_TRUE(stage.EditorShown());
  stage.Key(VK_ESCAPE);
  EXPECT_FALSE(stage.EditorShown());
  EXPECT_EQ(stage.grid->Cells(2, 2), "keep");
  for (const std::string& e : stage.events) EXPECT_EQ(e.rfind("Validate", 0), std::string::npos) << e;
}

TEST(EditCycle, AValueTheHandlerRefusesStaysInTheEditorAndTheCellKeepsItsStartText) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "10");
  stage.Show();
  stage.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
    Valid = Value.find_first_not_of("0123456789") == std::string::npos;
  };
  stage.Key(VK_F2);
  stage.Editor()->SelectAll();
  stage.Type("ab");
  stage.Key(VK_RETURN);
  EXPECT_TRUE(stage.EditorShown());
  EXPECT_EQ(stage.grid->Row(), 1);
  EXPECT_EQ(stage.grid->Cells(1, 1), "10");
  // A value the handler takes is committed at the next Enter.
  stage.Editor()->SelectAll();
  stage.Type("42");
  stage.Key(VK_RETURN);
  EXPECT_FALSE(stage.EditorShown());
  EXPECT_EQ(stage.grid->Cells(1, 1), "42");
}

TEST(EditCycle, ARefusalWhileLeavingByMouseReopensTheEditorWithTheRefusedTextSelectedAndTheBalloon) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "10");
  stage.grid->InvalidEntryTitle = "Falsche Eingabe";
  stage.grid->InvalidEntryText = "Nur Ziffern";
  stage.grid->InvalidEntryIcon = ieError;
  stage.Show();
  stage.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
    Valid = Value.find_first_not_of("0123456789") == std::string::npos;
  };
  stage.Key(VK_F2);
  stage.Editor()->SelectAll();
  stage.Type("x1");
  const TRect target = stage.grid->CellRect(3, 3);
  SendClick(stage.grid, target.Left + 5, target.Top + 5);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Col(), 1);
  EXPECT_EQ(stage.grid->Row(), 1);
  ASSERT_TRUE(stage.EditorShown());
  EXPECT_EQ(stage.Editor()->Text(), "x1");
  EXPECT_EQ(stage.Editor()->SelText(), "x1");
  ASSERT_NE(stage.Editor()->BalloonTip(), nullptr);
  EXPECT_TRUE(stage.Editor()->BalloonTip()->Showing());
  EXPECT_EQ(stage.Editor()->BalloonTip()->Title(), "Falsche Eingabe");
  EXPECT_EQ(stage.Editor()->BalloonTip()->Icon(), 3);
  EXPECT_FALSE(stage.Cycle().InvalidPending());
}

TEST(EditCycle, LosingTheFocusCommitsOnceAndEndsTheEditOnce) {
  EditStage stage;
  stage.grid->SetCells(1, 2, "a");
  stage.grid->SetRow(2);
  stage.Show();
  stage.Record();
  stage.Type("b");
  ASSERT_TRUE(stage.EditorShown());
  stage.other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 2), "b");
  // The editing-done step runs first and ends the edit, which validates the text.
  EXPECT_EQ(stage.events, (Events{"BeforeEdit", "EditingDone", "Validate 1,2 b", "CellsChanged",
                                  "EditCellDone 1,2"}));
  EXPECT_FALSE(stage.grid->EditorActive());
}

TEST(EditCycle, AnUnchangedTextPassesWithoutValidation) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "same");
  stage.Show();
  stage.Record();
  stage.Key(VK_F2);
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.events, (Events{"BeforeEdit", "EditingDone", "EditCellDone 1,1"}));
}

TEST(EditCycle, ReadOnlyCellsAndEditorTypeNoneOpenNoEditor) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "ro");
  stage.grid->OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) {
    if (ACol == 1 && ARow == 1) CanEdit = false;
  };
  stage.grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& Editor) {
    if (ACol == 2) Editor = edNone;
  };
  stage.Show();
  stage.Key(VK_F2);
  EXPECT_FALSE(stage.EditorShown());
  stage.Type("q");
  EXPECT_EQ(stage.grid->Cells(1, 1), "ro");
  stage.grid->SetCol(2);
  stage.Key(VK_F2);
  EXPECT_FALSE(stage.EditorShown());
  stage.grid->SetCol(3);
  stage.Key(VK_F2);
  EXPECT_TRUE(stage.EditorShown());
}

}  // namespace

namespace {

TEST(EditCycle, AMoveWithASpecialEditorOpenEndsTheEditOnce) {
  EditStage stage;
  stage.grid->DefaultEditor = edEditBtn;
  stage.grid->Navigation()->SetAlwaysEdit(true);
  stage.grid->SetCells(1, 1, "a");
  stage.Show();
  stage.Record();
  stage.Key(VK_F2);
  ASSERT_TRUE(stage.grid->EditorActive());
  TControl* editor = stage.Cycle().ActiveEditorControl();
  ASSERT_NE(editor, nullptr);
  stage.Key(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Row(), 2);
  // With AlwaysEdit the cell the arrow reached opens its editor again as the key comes up.
  EXPECT_TRUE(editor->Visible());
  const auto count = [&stage](const std::string& Name) {
    return std::count_if(stage.events.begin(), stage.events.end(),
                         [&Name](const std::string& E) { return E.rfind(Name, 0) == 0; });
  };
  EXPECT_EQ(count("EditingDone"), 1);
  EXPECT_EQ(count("EditCellDone"), 1);
}

}  // namespace

namespace {

TEST(EditCycle, AnUnchangedValueLeavesTheDoubleClickOnlySettingAsTheUserSetIt) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "same");
  stage.grid->MouseActions()->SetEditOnDblClickOnly(true);
  stage.Show();
  stage.Key(VK_F2);
  ASSERT_TRUE(stage.EditorShown());
  stage.Key(VK_RETURN);
  EXPECT_TRUE(stage.grid->MouseActions()->EditOnDblClickOnly());
}

}  // namespace

namespace {

TEST(SelectCellSteps, AFloatingFooterBringsTheRowUnderItIntoView) {
  struct Case {
    const char* name;
    bool visible;
    TFooterStyle style;
    int topRow;
  } cases[] = {
      {"no footer", false, fsColumnPreview, 1},
      {"column preview", true, fsColumnPreview, 2},
      {"custom paint", true, fsCustomPaint, 2},
      {"fixed last row", true, fsFixedLastRow, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditStage stage(5, 30);
    TQvStringGrid& g = *stage.grid;
    g.SetHeight(250);
    g.FloatingFooter()->SetVisible(c.visible);
    g.FloatingFooter()->SetFooterStyle(c.style);
    stage.Show();
    const int last = g.TopRow() + g.VisibleRowCount() - 1;
    // The last whole row reaches under the footer's band; the one above it does not.
    ASSERT_GT(g.CellRect(1, last).Bottom, g.ClientHeight() - g.FooterHeight() + 2);
    ASSERT_LE(g.CellRect(1, last - 1).Bottom, g.ClientHeight() - g.FooterHeight() + 2);
    g.SetRow(last - 1);
    ASSERT_EQ(g.TopRow(), 1);
    stage.Key(VK_DOWN);
    EXPECT_EQ(g.Row(), last);
    EXPECT_EQ(g.TopRow(), c.topRow);
  }
}

TEST(SelectCellSteps, APartnerGridFollowsTheSelectionWithoutItsClickAndWithoutTellingBack) {
  EditStage stage;
  auto* partner = new TQvStringGrid(stage.form.get());
  partner->SetParent(stage.form.get());
  partner->SetBounds(0, 0, 200, 100);
  partner->SetColCount(5);
  partner->SetRowCount(6);
  int clicks = 0;
  partner->OnClick = [&clicks](TObject*) { ++clicks; };
  stage.grid->SyncGrid()->SetGrid(partner);
  stage.grid->SyncGrid()->SetSelectionRow(true);
  // The partner follows this grid in turn.
  partner->SyncGrid()->SetGrid(stage.grid);
  partner->SyncGrid()->SetSelectionRow(true);
  stage.Show();
  stage.Key(VK_DOWN);
  stage.Key(VK_DOWN);
  EXPECT_EQ(stage.grid->Row(), 3);
  EXPECT_EQ(partner->Row(), 3);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(stage.grid->OnClick == nullptr);
  EXPECT_TRUE(partner->OnClick != nullptr);
  partner->SyncGrid()->SetGrid(nullptr);
  stage.grid->SyncGrid()->SetGrid(nullptr);
}

}  // namespace

namespace {

// Notes each changed block in the stage's event log.
struct CellsLog : IGridCellsListener {
  explicit CellsLog(Events& Log) : log(Log) {}
  void CellsChanged(TQvStringGrid&, const TRect& R) override {
    log.push_back("Listener " + std::to_string(R.Left) + "," + std::to_string(R.Top) + "-" +
                  std::to_string(R.Right) + "," + std::to_string(R.Bottom));
  }
  Events& log;
};

TEST(EditCycle, ListenersHearOfAChangedCellBeforeTheEventAndNotAfterTheyLeft) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "old");
  stage.Show();
  stage.Record();
  CellsLog first(stage.events), second(stage.events);
  stage.grid->CellsListeners() = {&first, &second};
  stage.Key(VK_F2);
  stage.Editor()->SelectAll();
  stage.Type("new");
  stage.Key(VK_RETURN);
  EXPECT_EQ(stage.events, (Events{"BeforeEdit", "Validate 1,1 new", "Listener 1,1-1,1", "Listener 1,1-1,1",
                                  "CellsChanged", "EditingDone", "EditCellDone 1,1"}));
  // A listener gone from the list hears nothing more; an unchanged text tells nobody.
  stage.grid->CellsListeners() = {&second};
  stage.events.clear();
  stage.Key(VK_F2);
  stage.Key(VK_RETURN);
  stage.Key(VK_UP);
  stage.Key(VK_F2);
  stage.Editor()->SelectAll();
  stage.Type("x");
  stage.Key(VK_RETURN);
  EXPECT_EQ(std::count(stage.events.begin(), stage.events.end(), "Listener 1,1-1,1"), 1);
  stage.grid->CellsListeners().clear();
}

// The grid keeps one record of the row last reported: a row reached by a key, by SetCurrentRow
// or by both in turn is reported once, coming from the row reported before.
TEST(EditCycle, EachRowChangeIsReportedOnceWhateverMovedTheRow) {
  EditStage stage;
  stage.Show();
  std::vector<std::pair<int, int>> updates;
  stage.grid->OnRowUpdate = [&](TObject*, int From, int To) { updates.emplace_back(From, To); };
  stage.Key(VK_DOWN);
  ASSERT_EQ(stage.grid->Row(), 2);
  updates.clear();
  stage.grid->SetCurrentRow(4);
  stage.grid->SetCurrentRow(4);
  stage.Key(VK_UP);
  stage.grid->SetCurrentRow(3);
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{2, 4}, {4, 3}}));
  // Forgotten, the row reports again from -1.
  stage.grid->ForgetReportedRow();
  stage.Key(VK_DOWN);
  EXPECT_EQ(updates.back(), std::make_pair(-1, 4));
}

// F2 opens the current cell's editor and the new text goes in as typed: "new", or a wide text
// set in the wide editor.
void EditToNew(EditStage& Stage, bool Wide) {
  Stage.Key(VK_F2);
  if (Wide) {
    TGridUniEdit* edit = Stage.Cycle().Editors().UniEdit();
    ASSERT_EQ(Stage.Cycle().ActiveEditorControl(), edit);
    edit->SetText(u"\u03b1\u03b2");
  } else {
    ASSERT_TRUE(Stage.EditorShown());
    Stage.Editor()->SelectAll();
    Stage.Type("new");
  }
}

}  // namespace

// An edit left by moving to another cell is one undo record and marks its row modified, whether
// the cell held a plain text (the text editor) or a wide one (the wide editor): the record holds
// the stored texts before and after, so an application playing it back restores the cell, and the
// mark is set while the marks are not shown, to be there once they are.
TEST(EditCycle, AnEditLeftForAnotherCellIsOneUndoRecordForPlainAndWideTexts) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    EditStage stage;
    const std::string before = wide ? EncodeWideCellText(u"\u03a9mega") : "old";
    const std::string after = wide ? EncodeWideCellText(u"\u03b1\u03b2") : "new";
    if (wide) stage.grid->DefaultEditor = edUniEdit;
    stage.grid->SetCells(2, 2, before);
    stage.grid->MoveColRow(2, 2, true, true);
    TQvGridUndoRedo undo(nullptr);
    stage.grid->SetUndoRedo(&undo);
    stage.Show();
    ASSERT_NO_FATAL_FAILURE(EditToNew(stage, wide));
    stage.grid->MoveColRow(2, 3, true, true);
    Application->ProcessMessages();
    EXPECT_EQ(stage.grid->Row(), 3);
    EXPECT_EQ(stage.grid->Cells(2, 2), after);
    std::vector<std::string> records;
    for (int i = 0; i < undo.Items().Count(); ++i) {
      const TUndoRedoItem& it = *undo.Items().Items(i);
      records.push_back(std::to_string(it.Col()) + "," + std::to_string(it.Row()) + " " + it.OrigValue() + ">" +
                        it.Value());
    }
    EXPECT_EQ(records, std::vector<std::string>{"2,2 " + before + ">" + after});
    EXPECT_TRUE(stage.grid->GetRowModified(2));
    stage.grid->SetUndoRedo(nullptr);
  }
}

// A committed value is in its cell when the floating footer calculates its column and when the
// listeners hear of the change, for a plain and a wide text alike.
TEST(EditCycle, TheFooterAndTheChangeEventReadTheCommittedValue) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    RegisterGridDataWithGrid();
    EditStage stage;
    const std::string after = wide ? EncodeWideCellText(u"\u03b1\u03b2") : "new";
    if (wide) stage.grid->DefaultEditor = edUniEdit;
    stage.grid->SetCells(2, 2, "old");
    stage.grid->FloatingFooter()->SetVisible(true);
    const int foot = stage.grid->RowCount() - 1;
    stage.grid->GetCellProperties(2, foot)->CalcKind = 7;  // custom: the edited cell's text
    stage.grid->OnFooterCalc = [&stage](TObject*, int, int, std::string& Value) { Value = stage.grid->Cells(2, 2); };
    std::vector<std::string> heard;
    stage.grid->OnCellsChanged = [&](TObject*, TRect) { heard.push_back(stage.grid->Cells(2, 2)); };
    stage.grid->MoveColRow(2, 2, true, true);
    stage.Show();
    ASSERT_NO_FATAL_FAILURE(EditToNew(stage, wide));
    stage.Key(VK_RETURN);
    Application->ProcessMessages();
    ASSERT_EQ(stage.grid->Cells(2, 2), after);
    EXPECT_EQ(stage.grid->Cells(2, foot), after);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), after);
    stage.grid->OnFooterCalc = nullptr;
    stage.grid->OnCellsChanged = nullptr;
  }
}
