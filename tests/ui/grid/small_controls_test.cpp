// The grid's small controls: the search text box, the filter value list and the in-cell edit
// control's editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "tests/support/grid_data_scope.h"
#include "tests/support/ui_rig.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "platform/gui/message_beep.h"
#include "platform/gui/no_activate_window.h"
#include "ui/grid/no_active_form.h"

#include <QWidget>
#include "ui/core/drag_drop.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/resources.h"
#include "ui/controls/grid_focus_window.h"
#include "platform/gui/scrollbar.h"

namespace {
// Makes KeyDown public, so a test can hand over the modifier state itself instead of going through
// DispatchKeyDown.
class KeyedRetEdit : public TRetEdit {
public:
  using TRetEdit::KeyDown;
  using TRetEdit::TRetEdit;
};
}  // namespace

// The search is started by the key-down; the key is then set to 0, which marks it as used up. The
// character that follows is swallowed separately, so the text stays "needle".
TEST(RetEdit, EnterSearchesForwardCtrlEnterBackward) {
  TForm form(nullptr);
  auto* edit = new KeyedRetEdit(&form);
  edit->SetParent(&form);
  edit->SetText("needle");
  std::vector<std::string> log;
  edit->OnReturn = [&](TObject*) { log.push_back("forward"); };
  edit->OnCtrlReturn = [&](TObject*) { log.push_back("backward"); };
  edit->OnKeyPress = [&](TObject*, char& Key) { log.push_back("char " + std::to_string(static_cast<int>(Key))); };
  // The beep log is not tied to this edit, so it is emptied first; the check at the end then
  // speaks for the Enter presses here alone.
  ClearMessageBeepLog();
  std::uint16_t key = VK_RETURN;
  edit->DispatchKeyDown(key, 0);
  EXPECT_EQ(key, 0);
  key = VK_RETURN;
  edit->KeyDown(key, ssCtrl);  // the modifier as the window system reports it
  EXPECT_EQ(key, 0);
  // OnKeyPress still sees the characters, 13 for Enter and 10 for Ctrl+Enter, before the edit
  // drops them. That is why both appear in the log although ch comes back as 0.
  char ch = '\r';
  edit->DispatchKeyPress(ch);
  EXPECT_EQ(ch, 0);
  ch = '\n';
  edit->DispatchKeyPress(ch);
  EXPECT_EQ(log, (std::vector<std::string>{"forward", "backward", "char 13", "char 10"}));
  EXPECT_EQ(edit->Text(), "needle");
  EXPECT_TRUE(MessageBeepLog().empty());
  // Other keys are the edit's own.
  key = VK_LEFT;
  // The log stays at the four entries from above: an arrow key starts no search and brings no
  // character.
  edit->DispatchKeyDown(key, 0);
  EXPECT_EQ(log.size(), 4u);
}

TEST(DropList, ClosesOnPickEscapeAndPressesOutside) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 300, 300);
  auto* list = new TDropList(grid);
  list->SetParent(&form);
  list->SetBounds(50, 100, 120, 80);
  list->Items().Add("one");
  list->Items().Add("two");
  list->Show();
  std::vector<std::string> log;
  list->OnSelect = [&](TObject*, int Index) { log.push_back("select " + std::to_string(Index)); };
  list->OnClose = [&](TObject*) { log.push_back("close"); };
  // Logged to show that it stays silent: hiding the list by key or click does not raise the grid's
  // filter-close event, so no such entry is in the expected log.
  grid->OnFilterClose = [&](TObject*, int ACol) { log.push_back("filter closed " + std::to_string(ACol)); };

  // Enter and a click report the chosen index and hide the list without OnClose; Escape hides it
  // with OnClose and without a selection. The list is shown again before each way out.
  list->SetItemIndex(1);
  std::uint16_t key = VK_RETURN;
  list->DispatchKeyDown(key, 0);
  EXPECT_FALSE(list->Visible());
  list->Show();
  key = VK_ESCAPE;
  list->DispatchKeyDown(key, 0);
  EXPECT_FALSE(list->Visible());
  list->Show();
  list->DispatchMouseUp(mbLeft, 0, 5, 5);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"select 1", "close", "select 1"}));

  // A press on the header cell just above the list keeps it; anywhere else closes it.
  const TPoint origin = list->ClientToScreen(TPoint{0, 0});
  // dx and dy are offsets from the list's top left corner on the screen; closes tells whether a
  // press there shuts the list.
  struct Case {
    int dx, dy;
    bool closes;
  };
  // The list is 120 x 80, so 130 lies right of it, 85 below it and -5 left of it. Above it, -10
  // still falls in the allowance for the header cell and -25 does not.
  for (const Case& c : std::vector<Case>{{10, -10, false}, {10, 10, false}, {10, -25, true}, {130, 10, true},
                                         {10, 85, true}, {-5, 10, true}})
    EXPECT_EQ(list->ClosesAt(TPoint{origin.X + c.dx, origin.Y + c.dy}), c.closes) << c.dx << "," << c.dy;
}

namespace {
// Records where the grid goes after an in-cell control's editor was left with Tab.
class TCellControlGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  // Has to be set before an editor is left: both overrides write through it without a null check.
  std::vector<std::string>* Log = nullptr;
  // Replaces the grid's own step, so the grid does not advance and the log shows which of the two
  // ways was chosen.
  void AdvanceFromCellControl() override { Log->push_back("advance"); }
  void EditNextCellControl() override { Log->push_back("next control"); }
};
}  // namespace

// Enter and Tab end the editor of an in-cell edit or combo control: its exit handling runs, then
// Enter gives the grid the focus and Tab advances or moves to the cell's next control. Tab is the
// edit's own key; Enter is left to the dialog.
TEST(ControlEdit, EnterAndTabLeaveForTheGrid) {
  // advanceAuto decides where Tab goes: to AdvanceFromCellControl when on, to EditNextCellControl
  // when off. log is the expected sequence, joined with blanks.
  struct Case {
    bool combo;
    char key;
    bool advanceAuto;
    const char* log;
  };
  // Enter is tried with advanceAuto off on the edit and on with the combo; both give plain "exit",
  // as the setting matters to Tab alone.
  const std::vector<Case> cases = {
      {false, '\r', false, "exit"},         {false, '\t', false, "exit next control"},
      {false, '\t', true, "exit advance"},  {true, '\r', true, "exit"},
      {true, '\t', false, "exit next control"}, {true, '\t', true, "exit advance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.combo ? "combo " : "edit ") << int(c.key) << " " << c.advanceAuto);
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* grid = new TCellControlGrid(&form);
    grid->SetParent(&form);
    std::vector<std::string> log;
    grid->Log = &log;
    grid->Navigation()->SetAdvanceAuto(c.advanceAuto);
    TWinControl* editor = nullptr;
    if (c.combo) {
      auto* combo = new TControlCombo(grid);
      combo->SetParent(grid);
      // An answer of 1 means that the control wants the key for itself; 0 leaves it to the form's
      // dialog handling. Without the 1, Tab would move the focus before the editor saw it.
      EXPECT_EQ(combo->Perform(CM_WANTSPECIALKEY, VK_TAB), 1);
      editor = combo;
    } else {
      auto* edit = new TControlEdit(grid);
      edit->SetParent(grid);
      EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, VK_RETURN), 0);
      EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, VK_TAB), 1);
      edit->SetText("x");
      editor = edit;
    }
    form.Show();
    // The editor needs the focus first, or there would be no exit to report. Messages are worked
    // off before OnExit is attached, so the focus changes of the setup stay out of the log.
    editor->SetFocus();
    Application->ProcessMessages();
    editor->OnExit = [&](TObject*) { log.push_back("exit"); };
    char key = c.key;
    editor->DispatchKeyPress(key);
    EXPECT_EQ(key, 0);
    // Lets the focus change settle before the log and the grid's focus are looked at.
    Application->ProcessMessages();
    std::string joined;
    // Joined into one string for the comparison. A log of exit, exit, advance gives "exit exit
    // advance"; cutting the first five characters leaves "exit advance", so a repeated exit report
    // does not fail the case.
    for (const std::string& line : log) joined += (joined.empty() ? "" : " ") + line;
    // The focus moving on may report the exit once more.
    if (joined.rfind("exit exit", 0) == 0) joined.erase(0, 5);
    EXPECT_EQ(joined, c.log);
    // Checked for Enter alone, since for Tab the overridden steps log and move nothing.
    if (c.key == '\r') {
      EXPECT_TRUE(grid->Focused());
    }
    // The log is declared after the form and so destroyed before it. Detaching the handler keeps a
    // loss of focus during the form's destruction from writing to a dead vector.
    editor->OnExit = nullptr;
  }
  // Typing still edits.
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  auto* edit = new TControlEdit(grid);
  edit->SetParent(grid);
  char letter = 'a';
  edit->DispatchKeyPress(letter);
  // Looks for the letter anywhere in the text, so the check does not depend on what the edit held
  // before.
  EXPECT_NE(edit->Text().find('a'), std::string::npos);
}

TEST(NoActiveForm, NeverTakesTheActivation) {
  TForm owner(nullptr);
  TNoActiveForm form(&owner);
  EXPECT_TRUE(IsNoActivatePopup(&form));
  // MA_NOACTIVATE tells the window system to leave the activation where it is and still deliver
  // the click, so the popup can be used without taking the focus from the grid.
  EXPECT_EQ(form.Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);
  EXPECT_EQ(form.Perform(WM_ACTIVATE, 1), 1);
  form.SetBounds(10, 10, 60, 20);
  form.Show();
  // Asked again after showing, since the mark has to hold for the window actually on the screen
  // and not just for the fresh object.
  EXPECT_TRUE(IsNoActivatePopup(&form));
  EXPECT_FALSE(form.Widget()->hasFocus());
}

TEST(SearchPanel, TypingEnablesTheSearchButtonsAndKeysSearch) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 300);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 700, 300);
  // The footer's texts are set before the panel is made and arranged; the checks at the end read
  // them back from the panel's controls.
  grid->SearchFooter()->SetFindNextCaption("Weiter");
  grid->SearchFooter()->SetHintFindPrev("Zurück suchen");
  grid->SearchFooter()->SetMatchCaseCaption("Groß/klein");
  auto* panel = new TSearchPanel(grid);
  panel->SetParent(grid);
  panel->SetBounds(0, 260, 700, 40);
  panel->Arrange();
  std::vector<std::string> log;
  // The sender has to be the panel and not the button or edit inside it; any other sender would
  // log "?" and fail the comparison.
  panel->OnForwardClick = [&](TObject* Sender) { log.push_back(Sender == panel ? "forward" : "?"); };
  panel->OnBackwardClick = [&](TObject*) { log.push_back("backward"); };
  panel->OnEditChange = [&](TObject*) { log.push_back("change"); };
  panel->OnExitClick = [&](TObject*) { log.push_back("exit"); };
  panel->OnHighlightClick = [&](TObject*) { log.push_back("highlight"); };
  panel->OnMatchCaseClick = [&](TObject*) { log.push_back("case"); };

  // These three depend on there being a search text. The close button and the match-case box are
  // left out of the group.
  TQvGridButton* buttons[] = {panel->FindNextButton(), panel->FindPrevButton(), panel->HighlightButton()};
  for (TQvGridButton* b : buttons) EXPECT_FALSE(b->Enabled());
  // Setting the text from code counts as a change like typing does, so filling and emptying the
  // box gives the two "change" entries.
  panel->EditControl()->SetText("Tor");
  for (TQvGridButton* b : buttons) EXPECT_TRUE(b->Enabled());
  panel->EditControl()->SetText("");
  for (TQvGridButton* b : buttons) EXPECT_FALSE(b->Enabled());
  EXPECT_EQ(log, (std::vector<std::string>{"change", "change"}));
  log.clear();

  // Enter in the box and the find-next button share one event, hence "forward" twice. The box is
  // empty again and the three buttons are disabled, but Click called from code still reaches their
  // handlers.
  std::uint16_t key = VK_RETURN;
  panel->EditControl()->DispatchKeyDown(key, 0);
  panel->FindNextButton()->Click();
  panel->FindPrevButton()->Click();
  panel->CloseButton()->Click();
  panel->HighlightButton()->Click();
  panel->MatchCaseCheck()->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"forward", "forward", "backward", "exit", "highlight", "case"}));

  // Places at scale 1 and the footer's texts.
  EXPECT_EQ(panel->EditControl()->Left(), 25);
  // The three buttons and the check box stand 95 apart: 140, 235, 330, 425.
  EXPECT_EQ(panel->FindNextButton()->Left(), 140);
  EXPECT_EQ(panel->FindPrevButton()->Left(), 235);
  EXPECT_EQ(panel->HighlightButton()->Left(), 330);
  EXPECT_EQ(panel->CloseButton()->BoundsRect(), Rect(5, 7, 19, 21));
  EXPECT_EQ(panel->MatchCaseCheck()->Left(), 425);
  EXPECT_EQ(panel->FindNextButton()->Caption(), "Weiter");
  EXPECT_EQ(panel->FindPrevButton()->Hint(), "Zurück suchen");
  // A button shows a hint if the footer has a text for it: one was set for find-previous and none
  // for find-next.
  EXPECT_TRUE(panel->FindPrevButton()->ShowHint());
  EXPECT_FALSE(panel->FindNextButton()->ShowHint());
  EXPECT_EQ(panel->MatchCaseCheck()->Caption(), "Groß/klein");
  // The label has no fixed place: it follows the check box by 8, and that width depends on the
  // caption.
  EXPECT_EQ(panel->ResultLabel()->Left(), 425 + panel->MatchCaseCheck()->Width() + 8);
  EXPECT_FALSE(panel->FindNextButton()->Glyph().Empty());
}

TEST(SearchPanel, PaintsAGradientUnderAGridLine) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 200);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 500, 200);
  grid->SetGridLineColor(clRed);
  auto* panel = new TSearchPanel(grid);
  panel->SetParent(grid);
  panel->SetBounds(0, 100, 500, 64);
  panel->SetColor(clWhite);
  panel->SetColorTo(clBlack);
  form.Show();
  const ControlPicture shot(panel);
  // Row 0 belongs to the grid line, so the gradient is sampled further in, at 3 and 60 of the 64
  // rows. From white to black every colour byte falls, so comparing the lowest one is enough.
  EXPECT_EQ(shot.Pixel(200, 0), clRed);
  const TColor top = shot.Pixel(480, 3), bottom = shot.Pixel(480, 60);
  EXPECT_GT(top & 0xFF, bottom & 0xFF);
  // clNone as the second colour switches the gradient off and leaves a plain fill. A new picture
  // is needed, since the first one was taken before the change.
  panel->SetColorTo(clNone);
  const ControlPicture plain(panel);
  EXPECT_EQ(plain.Pixel(480, 3), clWhite);
  EXPECT_EQ(plain.Pixel(480, 60), clWhite);
}

// The small controls exist as soon as the grid is made, before any window is shown, and wait
// hidden or disabled until they are needed. The assertions guard the pointers used right after
// them.
TEST(GridSmallControls, MadeHiddenWithTheGrid) {
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  ASSERT_NE(grid->SearchPanel(), nullptr);
  EXPECT_FALSE(grid->SearchPanel()->Visible());
  EXPECT_EQ(grid->SearchPanel()->Owner(), grid);
  ASSERT_NE(grid->FilterList(), nullptr);
  EXPECT_FALSE(grid->FilterList()->Visible());
  EXPECT_EQ(grid->FilterList()->Parent(), grid);
  ASSERT_NE(grid->ControlEditor(), nullptr);
  EXPECT_FALSE(grid->ControlEditor()->Enabled());
  ASSERT_NE(grid->ControlComboEditor(), nullptr);
  EXPECT_FALSE(grid->ControlComboEditor()->Visible());
  ASSERT_NE(grid->HoverButtonsForm(), nullptr);
  EXPECT_EQ(grid->HoverButtonsForm()->BoundsRect(), Rect(0, 0, 200, 22));
  EXPECT_TRUE(IsNoActivatePopup(grid->HoverButtonsForm()));
  // The combo editor keeps Tab and leaves on Enter.
  EXPECT_EQ(grid->ControlComboEditor()->Perform(CM_WANTSPECIALKEY, VK_TAB), 1);
  char key = '\r';
  grid->ControlComboEditor()->DispatchKeyPress(key);
  EXPECT_EQ(key, 0);
  // The focus frame's window waits hidden; the nine filter-type glyphs are ready.
  ASSERT_NE(grid->FocusWindow(), nullptr);
  EXPECT_FALSE(grid->FocusWindow()->Visible());
  EXPECT_EQ(grid->FocusWindow()->Owner(), grid);
  ASSERT_NE(grid->SortIndicatorGlyphs(), nullptr);
  EXPECT_EQ(grid->SortIndicatorGlyphs()->Count(), 9);
  // Each glyph is the named resource with white left transparent.
  TBitmap drawn(16, 16), resource;
  // Lime serves as a marker: where the resource is white the lime must still show after drawing,
  // and elsewhere the glyph's own colour should have replaced it.
  drawn.Canvas().Brush().SetColor(clLime);
  drawn.Canvas().FillRect(Rect(0, 0, 16, 16));
  grid->SortIndicatorGlyphs()->Draw(drawn.Canvas(), 0, 0, ftClear);
  ASSERT_TRUE(LoadResourceBitmap("BQVGRDCLEAR", resource));
  // same counts glyph pixels drawn in the resource's colour, other counts white ones that did not
  // stay lime. More than 10 of the first proves that something was drawn; a single one of the
  // second is a failure.
  int same = 0, other = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const TColor r = resource.Canvas().Pixel(x, y), d = drawn.Canvas().Pixel(x, y);
      if (r == clWhite) other += d != clLime;
      else same += d == r;
    }
  EXPECT_GT(same, 10);
  EXPECT_EQ(other, 0);
}

TEST(GridSmallControls, CellScrollBarsAreReadiedWhenTheWindowIsMade) {
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  // Taken before the grid has a parent, so the comparison at the end can show that neither the
  // first window nor a later one replaced the bars.
  TScrollBar* bars[] = {grid->CellPaintBar(), grid->CellHoverBar()};
  ASSERT_NE(bars[0], nullptr);
  ASSERT_NE(bars[1], nullptr);
  EXPECT_NE(bars[0], bars[1]);
  grid->SetParent(&form);
  form.Show();
  Application->ProcessMessages();
  for (TScrollBar* bar : bars) {
    EXPECT_EQ(bar->Owner(), grid);
    EXPECT_EQ(bar->Parent(), grid);
    EXPECT_FALSE(bar->Visible());
    EXPECT_FALSE(bar->TabStop());
    EXPECT_EQ(bar->Kind(), sbVertical);
    EXPECT_EQ(bar->Width(), 17);
  }
  // A window made again keeps the same two bars.
  grid->SetParent(nullptr);
  grid->SetParent(&form);
  EXPECT_EQ(grid->CellPaintBar(), bars[0]);
  EXPECT_EQ(grid->CellHoverBar(), bars[1]);
}

TEST(GridSmallControls, NoFocusWindowAtDesignTime) {
  TForm form(nullptr);
  // Set before the grid is made, because the grid decides in its constructor which helpers to
  // create. The filter-type glyphs are there at design time too.
  form.SetDesigning(true);
  auto* grid = new TQvStringGrid(&form);
  EXPECT_EQ(grid->FocusWindow(), nullptr);
  EXPECT_EQ(grid->ControlEditor(), nullptr);
  EXPECT_EQ(grid->CellPaintBar(), nullptr);
  EXPECT_EQ(grid->CellHoverBar(), nullptr);
  EXPECT_EQ(grid->SortIndicatorGlyphs()->Count(), 9);
  // Passes by returning: the call has to cope with the null focus window.
  grid->ShowFocusHelper(Rect(0, 0, 10, 10));  // nothing to show it in
}

TEST(HeaderDragButton, PaintsTheCaptionOnTheFixedColour) {
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  grid->SetFixedColor(clYellow);
  THeaderDragButton* button = grid->HeaderDragButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Grid(), grid);
  EXPECT_FALSE(button->Visible());
  button->SetBounds(0, 0, 80, 22);
  button->SetCaption("Tribune Nord mit sehr langem Namen");
  const ControlPicture plain(button);
  // The inner area of 76 x 18 has 1368 pixels. Some yellow in it shows the grid's fixed colour as
  // background, and fewer than 1368 shows that text covers part of it.
  EXPECT_GT(plain.Count(clYellow, Rect(2, 2, 78, 20)), 0);
  // Text drawn, within the button (ended with an ellipsis).
  EXPECT_LT(plain.Count(clYellow, Rect(2, 2, 78, 20)), 76 * 18);
  // A caption with markup has to draw something as well; how it is formatted is not checked.
  button->SetCaption("<b>HTML</b>");
  const ControlPicture html(button);
  EXPECT_LT(html.Count(clYellow, Rect(2, 2, 78, 20)), 76 * 18);
}

// AllowRTFDrop takes no grid, so the setting of one grid acts beyond that grid and the last write
// counts. The test ends with it switched off.
TEST(DragDropSettings, RichTextDropFollowsTheGridSetting) {
  TQvStringGrid grid(nullptr);
  grid.DragDropSettings()->SetOleDropRTF(true);
  EXPECT_TRUE(AllowRTFDrop());
  grid.DragDropSettings()->SetOleDropRTF(false);
  EXPECT_FALSE(AllowRTFDrop());
}

// The counterpart to DropList with ticks: choosing must not close the list, as the user may want
// several values.
TEST(DropCheckList, TicksSelectEscapeClosesNoAllowanceAbove) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  TDropCheckList* list = grid->FilterCheckList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->Visible());
  list->SetParent(&form);
  list->SetBounds(50, 100, 120, 80);
  list->Items().Add("one");
  list->Items().Add("two");
  list->Show();
  std::vector<std::string> log;
  list->OnSelect = [&](TObject*, int Index) { log.push_back("select " + std::to_string(Index)); };
  list->OnClose = [&](TObject*) { log.push_back("close"); };
  list->SetItemIndex(1);
  // Stands for a click on the tick box: it turns the unticked item on and reports it through
  // OnSelect once.
  list->UserToggled(1);
  EXPECT_TRUE(list->Checked(1));
  EXPECT_TRUE(list->Visible());
  std::uint16_t key = VK_RETURN;
  // Enter and a click, which both close the plain list, neither hide this one nor add an entry to
  // the log.
  list->DispatchKeyDown(key, 0);
  list->DispatchMouseUp(mbLeft, 0, 5, 5);
  EXPECT_TRUE(list->Visible());
  key = VK_ESCAPE;
  list->DispatchKeyDown(key, 0);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"select 1", "close"}));
  const TPoint origin = list->ClientToScreen(TPoint{0, 0});
  // The same point 10 above the list that the plain drop list tolerates closes this one.
  EXPECT_TRUE(list->ClosesAt(TPoint{origin.X + 10, origin.Y - 10}));
  EXPECT_FALSE(list->ClosesAt(TPoint{origin.X + 10, origin.Y + 10}));
}

namespace {
// Records the search and filter actions the grid's small controls run through its data features.
class TActionData : public TGridDataServices {
public:
  // Keeps a reference to the log, so the log has to outlive the grid that these services belong
  // to.
  TActionData(TBaseGrid& Grid, std::vector<std::string>& Log) : TGridDataServices(&Grid), log_(Log) {}
  void SearchFooterFindNext(TObject*) override { log_.push_back("next"); }
  void SearchFooterFindPrevious(TObject*) override { log_.push_back("previous"); }
  void SearchFooterEditChange(TObject*) override { log_.push_back("edit"); }
  void SearchFooterClose(TObject*) override { log_.push_back("close"); }
  void SearchFooterHighlight(TObject*) override { log_.push_back("highlight"); }
  void SearchFooterMatchCaseClick(TObject*) override { log_.push_back("case"); }
  // "value" and "check" tell the plain list from the tick list, so mixed-up wiring would show in
  // the log.
  void FilterListSelect(TObject*, int Index) override { log_.push_back("value " + std::to_string(Index)); }
  void FilterCheckListClick(TObject*, int Index) override { log_.push_back("check " + std::to_string(Index)); }

private:
  std::vector<std::string>& log_;
};

class TFocusLogGrid : public TQvStringGrid {
public:
  TFocusLogGrid(TComponent* AOwner, std::vector<std::string>& Log) : TQvStringGrid(AOwner), log_(Log) {}
  void FocusGrid(TObject*) override { log_.push_back("focus"); }

private:
  std::vector<std::string>& log_;
};
}  // namespace

// Runs the events directly, without clicks or a window, to check what the grid has connected them
// to.
TEST(SmallControls, SearchPanelAndFilterListsRunTheGridsActions) {
  std::vector<std::string> log;
  // In place before the grid is made, so that its data services come from this factory. The log
  // stands before both because they refer to it until they are destroyed.
  GridDataServicesScope scope([&log](TBaseGrid& Grid) { return std::make_unique<TActionData>(Grid, log); });
  TFocusLogGrid grid(nullptr, log);
  TSearchPanel& panel = *grid.SearchPanel();
  for (TNotifyEvent* event : {&panel.OnForwardClick, &panel.OnBackwardClick, &panel.OnEditChange, &panel.OnExitClick,
                              &panel.OnHighlightClick, &panel.OnMatchCaseClick}) {
    // An event left unconnected ends the test here instead of being called empty.
    ASSERT_TRUE(*event);
    (*event)(&panel);
  }
  // Different indexes, 2 and 4, show that each list passes on its own number unchanged.
  grid.FilterList()->OnSelect(grid.FilterList(), 2);
  grid.FilterCheckList()->OnSelect(grid.FilterCheckList(), 4);
  // Closing either list gives the focus back to the grid, hence "focus" twice at the end of the
  // log.
  grid.FilterList()->OnClose(grid.FilterList());
  grid.FilterCheckList()->OnClose(grid.FilterCheckList());
  EXPECT_EQ(log, (std::vector<std::string>{"next", "previous", "edit", "close", "highlight", "case", "value 2",
                                           "check 4", "focus", "focus"}));
}

namespace {
class TFooterLogGrid : public TQvStringGrid {
public:
  // The reference is bound after the base constructor has run. Until then virtual calls go to the
  // base class, so an update during construction does not touch the log.
  TFooterLogGrid(TComponent* AOwner, std::vector<std::string>& Log) : TQvStringGrid(AOwner), log_(Log) {}
  // Logs in place of the grid's own update, so what the panel shows below was not put there by it.
  void UpdateSearchFooter() override { log_.push_back("update"); }

private:
  std::vector<std::string>& log_;
};
}  // namespace

TEST(SmallControls, SearchPanelShowsWithTheWindowWhenTheFooterIsVisible) {
  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    std::vector<std::string> log;
    auto* grid = new TFooterLogGrid(&form, log);
    grid->OnCreatedSearchFooter = [&](TObject* Sender) {
      EXPECT_EQ(Sender, grid);
      log.push_back("created");
    };
    grid->SetBounds(0, 0, 300, 200);
    grid->SearchFooter()->SetFindNextCaption("Weiter");
    grid->SearchFooter()->SetVisible(visible);
    grid->SearchFooter()->SetSearchColor(clYellow);
    grid->SearchFooter()->SetSearchTextColor(clNavy);
    // Each settings change above reached the update already; the window brings one more.
    EXPECT_FALSE(log.empty());
    // Drops the entries from the settings writes, so the final comparison covers what making the
    // window brings.
    log.clear();
    grid->SetParent(&form);
    form.Show();
    Application->ProcessMessages();
    TSearchPanel* panel = grid->SearchPanel();
    EXPECT_EQ(panel->Parent(), grid);
    EXPECT_EQ(panel->Visible(), visible);
    // A hidden panel is also folded to height 0. The bottom edge therefore meets the client area's
    // bottom in both rounds: 34 above it with the footer visible, and exactly on it without.
    EXPECT_EQ(panel->Height(), visible ? 34 : 0);
    EXPECT_EQ(panel->Top() + panel->Height(), grid->ClientHeight());
    EXPECT_EQ(panel->EditControl()->Color(), clYellow);
    EXPECT_EQ(panel->EditControl()->Font().Color(), clNavy);
    // Made with the window: laid out with the footer's captions, the settings applied, then told.
    EXPECT_EQ(panel->FindNextButton()->Caption(), "Weiter");
    EXPECT_EQ(log, (std::vector<std::string>{"update", "created"}));
  }
}
