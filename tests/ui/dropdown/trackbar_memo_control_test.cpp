// The track-bar, memo and control drop-downs: the track bar's range, keys and mouse drag over
// the edit; the memo's first line in the edit, Esc and a click outside; a hosted control after
// loading and after it is freed.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/comctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/memo.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/control_dropdown.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/memo_dropdown.h"
#include "ui/dropdown/trackbar_dropdown.h"

namespace {

// Work that one pass leaves queued gets a further turn in the next. The number of passes is fixed
// and does not wait for an empty queue.
void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

template <class Kind>
struct Stage {
  // The form must be declared before d, since members are built in that order and the drop-down
  // takes the form's address as its owner.
  TForm form{nullptr};
  Kind* d;
  // Width matters to the memo tests, which compare a roomy edit with a narrow one.
  explicit Stage(int Width = 150) : d(new Kind(&form)) {
    form.SetBounds(100, 100, 400, 200);
    d->SetParent(&form);
    d->SetBounds(10, 10, Width, 21);
    form.Show();
    SendKey(&form, VK_SHIFT);  // no modifier left held by an earlier test
    d->SetFocus();
    Pump();
  }
};

}  // namespace

// A step that would leave the range is dropped whole, not shortened to the limit. The cases rely
// on the default range, whose ends show at 0 and 10.
TEST(TrackBarDropDown, UpAndDownStepByFrequencyOnlyInsideTheRange) {
  Stage<TQvTrackBarDropDown> s;
  struct Case {
    int from;
    std::uint16_t key;
    int to;
  };
  s.d->SetFrequency(1);
  for (const Case& c : {Case{10, VK_DOWN, 10}, Case{0, VK_UP, 0}, Case{4, VK_DOWN, 5}, Case{4, VK_UP, 3}}) {
    s.d->SetPosition(c.from);
    // Perform hands the message straight to the control, so the result can be checked without
    // running the queue.
    s.d->Perform(WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(s.d->Position(), c.to) << c.from << " key " << c.key;
  }
  s.d->SetFrequency(3);
  s.d->SetPosition(8);
  s.d->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(s.d->Position(), 8) << "11 would leave the range";
  s.d->Perform(WM_KEYDOWN, VK_UP, 0);
  // Up lowers the value: 8 - 3 = 5 stays inside the range, so this step is made.
  EXPECT_EQ(s.d->Position(), 5);
}

TEST(TrackBarDropDown, TheTrackBarInThePopupClampsAndWritesTheEdit) {
  Stage<TQvTrackBarDropDown> s;
  int changes = 0;
  s.d->OnTrackChange = [&](TObject*) { ++changes; };
  s.d->SetMax(20);
  // 25 lies above the Max of 20 on purpose; the position is read only after opening, when the
  // track bar has limited it.
  s.d->SetPosition(25);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  ASSERT_NE(s.d->TrackBar(), nullptr);
  EXPECT_EQ(s.d->Control(), s.d->TrackBar());
  EXPECT_EQ(s.d->TrackBar()->Max(), 20);
  EXPECT_EQ(s.d->Position(), 20) << "the bar keeps the position inside its range";
  s.d->SetPosition(7);
  EXPECT_EQ(s.d->Text(), "7");
  // Only a lower bound is checked, so the test does not depend on how many reports opening and
  // moving produce.
  EXPECT_GE(changes, 1);
  // A click outside keeps the value the bar was moved to.
  EXPECT_FALSE(s.d->DropDownForm()->CancelOnDeactivate);
  // Calling the handler directly stands in for the click outside. With CancelOnDeactivate off,
  // closing this way accepts the 7.
  s.d->DropDownForm()->Deactivated(&s.form);
  Pump();
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->Text(), "7");
}

// The drag moves one position for each full PageSize of pixels: 5 px at page size 2 is 5 / 2 = 2
// with the rest dropped. A page size of 0 moves nothing instead of dividing by zero.
TEST(TrackBarDropDown, DraggingOverTheEditMovesByPageSize) {
  struct Case {
    int pageSize;
    int dx;
    int moved;
  };
  for (const Case& c : {Case{2, 4, 2}, Case{2, 5, 2}, Case{1, 3, 3}, Case{0, 4, 0}}) {
    Stage<TQvTrackBarDropDown> s;
    s.d->SetPageSize(c.pageSize);
    s.d->SetPosition(3);
    // The press at x = 20 is the origin from which the move's distance is measured.
    s.d->DispatchMouseDown(mbLeft, ssLeft, 20, 5, false);
    s.d->CloseDropDown(false);  // the press opened the pop-up of the non-editable edit
    s.d->DispatchMouseMove(ssLeft, 20 + c.dx, 5);
    s.d->DispatchMouseUp(mbLeft, 0, 20 + c.dx, 5);
    EXPECT_EQ(s.d->Position(), 3 + c.moved) << "page size " << c.pageSize << ", " << c.dx << " px";
    // With no button held, x = 60 is 40 px from the old origin, far enough to show a drag that had
    // not ended.
    s.d->DispatchMouseMove(0, 60, 5);
    EXPECT_EQ(s.d->Position(), 3 + c.moved) << "no drag after the release";
  }
}

TEST(TrackBarDropDown, AnEditableEditTakesWholeNumbersAndKeepsThePositionOtherwise) {
  Stage<TQvTrackBarDropDown> s;
  s.d->SetEditorEnabled(true);
  // A Min of 2 makes the empty case telling: the result can be confused neither with 0 nor with
  // the 4 typed before.
  s.d->SetMin(2);
  s.d->SetPosition(6);
  s.d->SetPlainText("4");
  EXPECT_EQ(s.d->Position(), 4);
  s.d->SetPlainText("-");
  EXPECT_EQ(s.d->Position(), 4) << "a lone minus is not a number";
  s.d->SetPlainText("");
  EXPECT_EQ(s.d->Position(), 2) << "empty is Min";
  // An emptied edit shows Min once it loses the focus.
  TEdit other(&s.form);
  other.SetParent(&s.form);
  other.SetBounds(10, 60, 80, 21);
  // The focus has to leave for the text to be rewritten, and the queue is run before the text is
  // read.
  other.SetFocus();
  Pump();
  EXPECT_EQ(s.d->Text(), "2");
}

TEST(MemoDropDown, TheEditShowsTheFirstLineFittedToItsWidth) {
  {
    Stage<TQvMemoDropDown> s(300);
    s.d->SetEditorEnabled(false);
    s.d->Lines().SetText("first\r\nsecond\r\nthird");
    // The dots here stand for the further lines, not for lack of room: "first" fits easily in 300
    // pixels. A single short line gets none.
    EXPECT_EQ(s.d->Text(), "first...");
    s.d->Lines().SetText("only");
    EXPECT_EQ(s.d->Text(), "only");
  }
  {
    Stage<TQvMemoDropDown> s(60);
    s.d->SetEditorEnabled(false);
    const std::string longLine = "a line far too long for the narrow edit";
    s.d->Lines().SetText(longLine);
    const std::string shown = s.d->Text();
    EXPECT_LT(shown.size(), longLine.size());
    // Guards the substr below: with fewer than three characters the unsigned size() - 3 would wrap
    // round and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(s.d->GetMemoText(), longLine) << "the memo text itself stays whole";
  }
}

// The typed line replaces both old lines, not just the first. The test relies on the edit being
// editable as created, since it never sets EditorEnabled.
TEST(MemoDropDown, TypingInAnEditableEditReplacesTheMemoByTheTypedLine) {
  Stage<TQvMemoDropDown> s;
  s.d->Lines().SetText("one\r\ntwo");
  s.d->SetPlainText("typed");
  EXPECT_EQ(s.d->Lines().Count(), 1);
  EXPECT_EQ(s.d->GetMemoText(), "typed");
  EXPECT_EQ(s.d->Lines().Strings(0), "typed");
}

TEST(MemoDropDown, EscDiscardsTheMemoEditsAndAClickOutsideKeepsThem) {
  struct Case {
    const char* name;
    bool escape;
  };
  for (const Case& c : {Case{"Esc", true}, Case{"click outside", false}}) {
    SCOPED_TRACE(c.name);
    Stage<TQvMemoDropDown> s;
    int memoChanges = 0;
    s.d->OnMemoChange = [&](TObject*) { ++memoChanges; };
    s.d->SetMemoText("old 1\r\nold 2");
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    ASSERT_NE(s.d->Memo(), nullptr);
    EXPECT_EQ(s.d->Control(), s.d->Memo());
    s.d->Memo()->SetText("new 1\r\nnew 2\r\nnew 3");
    EXPECT_GE(memoChanges, 1);
    if (c.escape) {
      // Esc takes the route of a key pressed in the pop-up, while the other case reports that the
      // pop-up lost its activation; both must close it.
      std::uint16_t key = VK_ESCAPE;
      s.d->PopupKeyDown(key, 0);
    } else {
      s.d->DropDownForm()->Deactivated(&s.form);
    }
    Pump();
    EXPECT_FALSE(s.d->DroppedDown());
    const std::string expected = c.escape ? "old 1\r\nold 2" : "new 1\r\nnew 2\r\nnew 3";
    EXPECT_EQ(s.d->GetMemoText(), expected);
    EXPECT_EQ(s.d->Lines().Count(), c.escape ? 2 : 3);
    // In an editable edit the first line stands without the dots that a non-editable one adds for
    // further lines.
    EXPECT_EQ(s.d->Text(), c.escape ? "old 1" : "new 1");
    EXPECT_EQ(s.d->SelStart(), 0);
  }
}

TEST(MemoDropDown, TabInTheMemoClosesAcceptingAndOtherKeysStayThere) {
  Stage<TQvMemoDropDown> s;
  s.d->SetMemoText("a");
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  s.d->Memo()->SetText("b\r\nc");
  std::uint16_t key = 'X';
  // The handler takes the key by reference and sets it to 0 once it has used it, as Tab shows
  // below; the letter leaves the pop-up open.
  s.d->Memo()->OnKeyDown(s.d->Memo(), key, 0);
  EXPECT_TRUE(s.d->DroppedDown()) << "a letter stays in the memo";
  key = VK_TAB;
  s.d->Memo()->OnKeyDown(s.d->Memo(), key, 0);
  Pump();
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->Lines().Strings(0), "b");
}

TEST(ControlDropDown, TheHostedControlIsPlacedAfterLoadingAndForgottenWhenFreed) {
  Stage<TQvControlDropDown> s;
  auto* hosted = new TEdit(&s.form);
  hosted->SetBounds(0, 0, 120, 40);
  s.d->SetControl(hosted);
  // Loaded is called by hand because no form is being read from a resource. It is the step that
  // moves the hosted control into the pop-up, ahead of any opening.
  s.d->Loaded();
  ASSERT_NE(s.d->DropDownForm(), nullptr);
  EXPECT_EQ(hosted->Parent(), s.d->DropDownForm()) << "in the pop-up before the first opening";
  s.d->DoDropDown();
  EXPECT_TRUE(s.d->DroppedDown());
  EXPECT_TRUE(hosted->Visible());
  s.d->CloseDropDown(false);
  // The control is freed ahead of its owner. The drop-down must clear its pointer, or the next
  // opening would work with a deleted object.
  delete hosted;
  EXPECT_EQ(s.d->Control(), nullptr);
  s.d->DoDropDown();
  EXPECT_TRUE(s.d->DroppedDown()) << "an empty pop-up still opens";
  s.d->CloseDropDown(false);
}

TEST(MemoDropDown, TheMemoInThePopupHasNoFrame) {
  Stage<TQvMemoDropDown> s;
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  TMemo* memo = s.d->Memo();
  ASSERT_NE(memo, nullptr);
  ControlPicture shot(memo);
  const int y = shot.Height() / 2;
  // The edges are compared with the memo's own middle pixel and not with a fixed colour, so the
  // test holds whatever the background is. The memo is empty, so no text lies at the centre.
  const TColor inside = shot.Pixel(shot.Width() / 2, y);
  EXPECT_EQ(shot.Pixel(0, y), inside) << "the left edge is the memo's background, not a frame";
  EXPECT_EQ(shot.Pixel(shot.Width() - 1, y), inside);
  EXPECT_EQ(shot.Pixel(shot.Width() / 2, 0), inside);
  s.d->CloseDropDown(true);
}
