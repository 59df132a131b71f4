// The application's own cell editor (an edit link) and the rich-text cell editor: placement over
// the cell, keys handed back to the grid through the link, and the value stored when the edit
// ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/input.h"
#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/grid_support.h"

namespace {

// An edit link over a plain edit that logs what the grid asks of it.
class RecordingLink : public TEditLink {
public:
  explicit RecordingLink(TComponent* AOwner) : TEditLink(AOwner) {}
  std::vector<std::string> calls;
  TEdit* edit = nullptr;

  TWinControl* GetEditorControl() override { return edit; }
  void CreateEditorControl(TWinControl* Parent) override {
    calls.push_back("Create");
    // The edit is made once, owned by the Parent of the first opening, and reused afterwards.
    // Tests rely on this when they keep a reference to it while the grid closes the editor and
    // reopens it on another cell.
    if (!edit) edit = new TEdit(Parent);
    // Set at each opening, because Parent differs by style: a pop-up link gets its own form here.
    edit->SetParent(Parent);
  }
  void ApplyProperties() override { calls.push_back("Apply"); }
  void ApplyCellLook(TColor Color, const TFont&) override {
    calls.push_back("Look");
    if (edit) edit->SetColor(Color);
  }
  void WriteEditorText(const std::string& Text) override {
    calls.push_back("Write " + Text);
    if (edit) edit->SetText(Text);
  }
  void ReadEditorText(std::string& Text) override { Text = edit ? edit->Text() : std::string(); }
};

// The link is owned by the form, like the grid. F2 is what creates the edit, so link->edit stays
// null until a test has opened the editor.
struct LinkStage : EditStage {
  RecordingLink* link = nullptr;
  LinkStage() {
    link = new RecordingLink(form.get());
    grid->DefaultEditor = edCustom;
    Cycle().SetEditLink(link);
    grid->SetCells(1, 1, "alt");
    grid->SetCells(1, 2, "zwei");
    Show();
  }
  // Runs before the form in the base class goes, so the grid still exists here and lets go of the
  // link before both are freed. It touches only the grid, so it also works after a test has
  // deleted the link itself.
  ~LinkStage() { Cycle().SetEditLink(nullptr); }
};

}  // namespace

TEST(EditLink, OpensOverTheCellWithItsTextAndStoresTheEditedTextWhenEditingEnds) {
  LinkStage stage;
  stage.grid->SetCellColor(1, 1, clYellow);
  stage.Key(VK_F2);
  ASSERT_NE(stage.link->edit, nullptr);
  TEdit& edit = *stage.link->edit;
  // The whole log is compared, so each step must come exactly once, and the text is written only
  // after the control exists and has its look and properties.
  EXPECT_EQ(stage.link->calls, (std::vector<std::string>{"Create", "Look", "Apply", "Write alt"}));
  const TRect cell = stage.grid->CellRect(1, 1);
  const int line = stage.grid->GridLineWidth();
  // The editor is smaller than the cell by one grid line in width and height, which leaves the
  // lines at the right and bottom edges uncovered.
  EXPECT_EQ(edit.BoundsRect(), Bounds(cell.Left, cell.Top, cell.Width() - line, cell.Height() - line));
  EXPECT_TRUE(edit.Visible());
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(edit.Color(), clYellow);
  EXPECT_TRUE(stage.link->Hooked());
  EXPECT_EQ(stage.link->Grid(), stage.grid);
  EXPECT_EQ(stage.Cycle().ActiveEditorControl(), &edit);
  EXPECT_TRUE(stage.grid->EditorActive());

  edit.SetText("neu");
  stage.grid->CloseCellEditor();
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "neu");
  EXPECT_FALSE(edit.Visible());
  EXPECT_FALSE(stage.link->Hooked());
  EXPECT_FALSE(stage.grid->EditorActive());
}

// Each case opens cell 1,1 holding "alt", puts "neu" in the editor and sends one key. Down stores
// and moves, Esc restores, and Down with WantKeyUpDown changes nothing in the grid.
TEST(EditLink, KeysTheLinkDoesNotWantGoBackToTheGridThroughTheEditor) {
  struct Case {
    std::uint16_t key;
    bool wantUpDown;
    const char* cell;  // cell 1,1 afterwards
    int row;           // current row afterwards
    bool editorOpen;
  } cases[] = {
      {VK_DOWN, false, "neu", 2, false},  // stored, the grid moves down
      {VK_ESCAPE, false, "alt", 1, false},  // the start text comes back
      {VK_DOWN, true, "alt", 1, true},  // Down stays with the editor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.wantUpDown ? " wanted" : ""));
    LinkStage stage;
    stage.link->WantKeyUpDown = c.wantUpDown;
    stage.Key(VK_F2);
    ASSERT_NE(stage.link->edit, nullptr);
    stage.link->edit->SetText("neu");
    // Sent straight to the edit, since the stage's Key would send Down to the grid and bypass the
    // link.
    SendKey(stage.link->edit, c.key);
    Application->ProcessMessages();
    EXPECT_EQ(stage.grid->Row(), c.row);
    EXPECT_EQ(stage.link->edit->Visible(), c.editorOpen);
    // A key the editor kept leaves the edit open, so it is ended by hand; the cell is compared
    // only where the key itself ended the edit.
    if (c.editorOpen) {
      stage.grid->CloseCellEditor();
    } else {
      EXPECT_EQ(stage.grid->Cells(1, 1), c.cell);
    }
    // Cell 1,2 is where Down leads; "neu" must land in the cell that was edited, not in the one
    // reached.
    EXPECT_EQ(stage.grid->Cells(1, 2), "zwei");
  }
}

TEST(EditLink, APopUpLinkEditsInItsOwnFormAtTheGivenPlaceAndSize) {
  LinkStage stage;
  stage.link->EditStyle = esPopup;
  stage.link->PopupWidth = 120;
  stage.link->PopupHeight = 80;
  stage.link->PopupLeft = 300;
  stage.Key(VK_F2);
  ASSERT_NE(stage.link->PopupForm, nullptr);
  TForm& form = *stage.link->PopupForm;
  EXPECT_EQ(stage.link->edit->Parent(), &form);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.FormStyle(), fsStayOnTop);
  EXPECT_EQ(form.Width(), 120);
  EXPECT_EQ(form.Height(), 80);
  EXPECT_EQ(form.Left(), 300);
  // PopupTop is not set in this test, so the form's top follows the top of the cell in screen
  // coordinates. Only Y is used, so the 0 for X has no effect.
  EXPECT_EQ(form.Top(), stage.grid->ClientToScreen(Point(0, stage.grid->CellRect(1, 1).Top)).Y);
  EXPECT_FALSE(stage.link->Hooked());  // a pop-up's keys are its own

  stage.link->edit->SetText("oben");
  // Closing the pop-up this way stores the text, unlike Esc, which drops it.
  stage.link->ClosePopup();
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "oben");
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(stage.grid->EditorActive());
}

// Column 1 starts as RTF and column 2 as plain text. Both must open showing readable text and both
// must be stored as RTF.
TEST(RichEditCell, OpensWithTheCellsTextOverTheCellAndStoresRtf) {
  EditStage stage;
  stage.grid->DefaultEditor = edRichEdit;
  stage.grid->SetCells(1, 1, "{\\rtf1\\ansi Hallo}");
  stage.grid->SetCells(2, 1, "plain");
  stage.Show();
  TGridEditors& editors = stage.Cycle().Editors();
  for (int col : {1, 2}) {
    SCOPED_TRACE(col);
    stage.grid->SetCol(col);
    stage.grid->SetRow(1);
    stage.grid->SetFocus();
    stage.Key(VK_F2);
    TQvRichEdit& rich = *editors.GetRichEditEditor();
    ASSERT_TRUE(rich.Visible());
    EXPECT_EQ(rich.Text(), col == 1 ? "Hallo" : "plain");
    EXPECT_EQ(rich.SelLength(), static_cast<int>(rich.Text().size()));
    const TRect cell = stage.grid->CellRect(col, 1);
    EXPECT_EQ(rich.BoundsRect(), Bounds(cell.Left, cell.Top, cell.Width() - 1, cell.Height() - 1));
    // In the editor's own coordinates: for a cell of 64 by 22 the editor is 63 by 21 and the text
    // area runs from 2,2 to 62,20.
    EXPECT_EQ(rich.FormatRect(), Rect(2, 2, cell.Width() - 2, cell.Height() - 2));
    EXPECT_FALSE(rich.Locked());
    EXPECT_EQ(stage.Cycle().ActiveEditorControl(), &rich);
    rich.SetText("Neu " + std::to_string(col));
    stage.grid->CloseCellEditor();
    Application->ProcessMessages();
    EXPECT_FALSE(rich.Visible());
    const std::string stored = stage.grid->Cells(col, 1);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
    // A std::string can carry zero bytes inside it, which printing or C-string comparison could
    // hide.
    EXPECT_EQ(stored.find('\0'), std::string::npos);
    EXPECT_EQ(stage.grid->GetPlainCellText(col, 1), "Neu " + std::to_string(col));
  }
  // Plain text of rich cells comes from a hidden converter, never from the editor.
  TQvRichEdit* hidden = editors.GetHiddenRichEdit();
  ASSERT_NE(hidden, nullptr);
  EXPECT_NE(hidden, editors.GetRichEditEditor());
  // A second call returns the same converter instead of making another.
  EXPECT_EQ(hidden, editors.GetHiddenRichEdit());
  EXPECT_FALSE(hidden->Visible());
}

TEST(EditLink, ALinkFreedWhileItsEditorIsOpenLeavesTheGridAndTheEditorWorking) {
  LinkStage stage;
  stage.link->DropDown = true;
  stage.Key(VK_F2);
  ASSERT_NE(stage.link->edit, nullptr);
  // Copied because the link's own field goes with the link; the control belongs to the parent it
  // was created with and lives on.
  TEdit* edit = stage.link->edit;
  ASSERT_TRUE(stage.link->Hooked());
  delete stage.link;
  stage.link = nullptr;
  EXPECT_EQ(stage.Cycle().EditLink(), nullptr);
  EXPECT_FALSE(stage.grid->EditLinkDropDown);
  // The editor's keys go to its own procedure again; ending the edit stores nothing.
  edit->SetFocus();
  SendKey(edit, VK_DOWN);
  stage.grid->CloseCellEditor();
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "alt");
}

namespace {

TEST(EditLink, ALinkAskingForTaggedTextGetsTheCellWithItsTagsOthersWithout) {
  for (const bool tagged : {false, true}) {
    SCOPED_TRACE(tagged);
    LinkStage stage;
    stage.grid->SetCells(1, 1, "<b>fett</b>");
    stage.link->WantsTaggedText = tagged;
    stage.Key(VK_F2);
    ASSERT_NE(stage.link->edit, nullptr);
    EXPECT_EQ(stage.link->edit->Text(), tagged ? "<b>fett</b>" : "fett");
    // The link's wish applies to its own text only and must not switch the grid's setting.
    EXPECT_FALSE(stage.grid->EditWithTags);
    stage.grid->CloseCellEditor();
  }
}

}  // namespace

namespace {

TEST(EditLink, HandedBackKeysValidateMoveOnAndReopenWhereTheGridSays) {
  struct Case {
    const char* name;
    std::uint16_t key;
    // Within Case, goTabs is this field; in the loop below, the bare name is the grid option.
    bool goTabs, tabToNextAtEnd, refuse;
    const char* cell;  // cell 1,1 afterwards
    int col, row;      // current cell afterwards
    bool editorOpen;   // the link's editor, afterwards
  } cases[] = {
      {"Enter", VK_RETURN, false, false, false, "neu", 2, 1, false},
      {"Down refused", VK_DOWN, false, false, true, "alt", 1, 1, true},
      {"Tab with goTabs", VK_TAB, true, false, false, "neu", 2, 1, true},
      {"Tab to the next at the end", VK_TAB, false, true, false, "neu", 2, 1, true},
      {"Right", VK_RIGHT, false, false, false, "neu", 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkStage stage;
    TQvStringGrid& g = *stage.grid;
    // Gives the next cell a text of its own, so an editor reopened there must show "zwei-eins" and
    // not the "neu" left from cell 1,1.
    g.SetCells(2, 1, "zwei-eins");
    if (c.goTabs) g.SetOptions(g.Options() | goTabs);
    g.Navigation()->SetTabToNextAtEnd(c.tabToNextAtEnd);
    // On in each case; it is what takes Enter from column 1 to column 2 in the same row.
    g.Navigation()->SetAdvanceOnEnter(true);
    int validations = 0;
    g.OnCellValidate = [&](TObject*, int, int, std::string&, bool& Valid) {
      ++validations;
      Valid = !c.refuse;
    };
    stage.Key(VK_F2);
    ASSERT_NE(stage.link->edit, nullptr);
    TEdit& edit = *stage.link->edit;
    edit.SetText("neu");
    // As the link's control hands a key it claimed (Tab too) to the link.
    std::uint16_t key = c.key;
    stage.link->EditorKeyHandback(key, 0);
    // The key is passed by reference, and 0 means it was used up.
    EXPECT_EQ(key, 0);
    Application->ProcessMessages();
    EXPECT_EQ(g.Cells(1, 1), c.cell);
    EXPECT_EQ(g.Col(), c.col);
    EXPECT_EQ(g.Row(), c.row);
    EXPECT_EQ(edit.Visible(), c.editorOpen);
    // Storing, closing and moving on together may ask the handler only once, also when it refuses.
    EXPECT_EQ(validations, 1);
    EXPECT_FALSE(g.EditorMode() && g.InplaceEditor() && g.InplaceEditor()->Visible())
        << "the grid's own text editor stays hidden";
    if (c.editorOpen) {
      // After a move this is the new cell's text; after the refused Down it is "alt" again, not
      // the refused "neu".
      EXPECT_EQ(edit.Text(), g.Cells(c.col, c.row));
      EXPECT_TRUE(edit.Focused());
    } else {
      EXPECT_TRUE(g.Focused());
    }
    // The handler refers to validations, which is destroyed before the stage, so it must be gone
    // by then. Removing it before the close also keeps the refusing case from blocking that close.
    g.OnCellValidate = nullptr;
    g.CloseCellEditor();
  }
}

TEST(EditLink, EscInAPopUpClosesItAndTheCellKeepsItsText) {
  LinkStage stage;
  stage.link->EditStyle = esPopup;
  stage.link->PopupWidth = 100;
  stage.link->PopupHeight = 60;
  stage.Key(VK_F2);
  ASSERT_NE(stage.link->PopupForm, nullptr);
  stage.link->edit->SetText("weg");
  std::uint16_t key = VK_ESCAPE;
  // A pop-up link is not hooked to the edit, so the key is handed to the link directly.
  stage.link->EditorKeyHandback(key, 0);
  Application->ProcessMessages();
  EXPECT_EQ(key, 0);
  // The form is hidden, not freed, so the pointer can still be read after closing.
  EXPECT_FALSE(stage.link->PopupForm->Visible());
  EXPECT_EQ(stage.grid->Cells(1, 1), "alt");
  EXPECT_FALSE(stage.grid->EditorActive());
}

}  // namespace

// With goTabs the hooked editor claims Tab and the arrows from the form's navigation, so that
// they reach the grid's hand-over; without it Tab is left to the form.
TEST(EditLink, TheHookedEditorKeepsTabAndArrowsFromTheFormOnlyWithGoTabs) {
  for (const bool tabs : {false, true}) {
    SCOPED_TRACE(tabs ? "goTabs" : "no goTabs");
    LinkStage stage;
    if (tabs) stage.grid->SetOptions(stage.grid->Options() | goTabs);
    stage.Key(VK_F2);
    ASSERT_NE(stage.link->edit, nullptr);
    ASSERT_TRUE(stage.link->Hooked());
    TEdit& edit = *stage.link->edit;
    EXPECT_EQ(edit.WantsSpecialKey(VK_TAB), tabs);
    const LRESULT code = edit.Perform(WM_GETDLGCODE, 0, 0);
    // True if at least one of the three flags is set, so with goTabs one is enough, while without
    // it none may be present.
    EXPECT_EQ((code & (DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0, tabs);
    stage.grid->CloseCellEditor();
  }
}
