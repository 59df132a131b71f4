// The detail drop-down: auto-completion of typed text, Enter and Esc, the list's type-ahead on
// the injected clock and the rows with caption and notes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/dropdown_form.h"

namespace {

// Each test builds its own stage: a shown form and a focused drop-down holding Apple (0), Apricot
// (1) and Banana (2), with no item chosen. The form is declared before the control because the
// control's initializer takes its address. The OnSelect handler captures this stage, so a stage
// must stay where it was built; selects counts only the choices that raise the event.
struct DetailStage {
  TForm form{nullptr};
  TQvDetailDropDown* d;
  int selects = 0;
  DetailStage() : d(new TQvDetailDropDown(&form)) {
    form.SetBounds(0, 0, 300, 200);
    d->SetParent(&form);
    d->SetBounds(10, 10, 160, 22);
    for (const char* c : {"Apple", "Apricot", "Banana"}) d->Items().Add()->Caption = c;
    d->OnSelect = [this](TObject*) { ++selects; };
    form.Show();
    d->SetFocus();
  }
  // A key as the keyboard sends it: down, its character (for a character key), up.
  void Key(std::uint16_t Vk, char Ch = 0) {
    d->Perform(WM_KEYDOWN, Vk, 0);
    // The cast keeps a character above 127 from being sign-extended into a negative message
    // parameter.
    if (Ch != 0) d->Perform(WM_CHAR, static_cast<unsigned char>(Ch), 0);
    d->Perform(WM_KEYUP, Vk, 0);
  }
  // With "apple" and the caret after "ap", SelStart is 2 and SelLength 3, which gives "ple".
  std::string Selected() const { return d->Text().substr(static_cast<std::size_t>(d->SelStart()), d->SelLength()); }
};

}  // namespace

TEST(DetailDropDown, TypedTextCompletesToTheFirstCaptionWithTheRestSelected) {
  DetailStage s;
  s.Key('A', 'a');
  s.Key('P', 'p');
  // The typed letters keep their case and the rest comes from the caption. "ap" fits Apple and
  // Apricot, and the lower index wins.
  EXPECT_EQ(s.d->Text(), "apple");
  EXPECT_EQ(s.Selected(), "ple");
  EXPECT_EQ(s.d->ItemIndex(), 0);
  // The r replaces the selected "ple", so "apr" is looked up and only Apricot fits.
  s.Key('R', 'r');
  EXPECT_EQ(s.d->Text(), "apricot");
  EXPECT_EQ(s.Selected(), "icot");
  EXPECT_EQ(s.d->ItemIndex(), 1);
  EXPECT_EQ(s.selects, 0) << "completion selects silently";
  // Backspace removes the completed rest and does not complete again.
  s.Key(VK_BACK, '\b');
  EXPECT_EQ(s.d->Text(), "apr");
  s.Key('I', 'i');
  EXPECT_EQ(s.d->Text(), "apricot");
}

TEST(DetailDropDown, TextWithoutAMatchIsCutAtTheCaret) {
  DetailStage s;
  s.Key('X', 'x');
  EXPECT_EQ(s.d->Text(), "x");
  s.d->SetPlainText("zz");
  // The caret stands between the two z, so q makes "zqz"; nothing matches, and the z behind the
  // caret is dropped.
  s.d->SetSel(1, 1);
  s.Key('Q', 'q');
  EXPECT_EQ(s.d->Text(), "zq");
  EXPECT_EQ(s.d->SelStart(), 2);
}

TEST(DetailDropDown, EnterSelectsTheItemOfAnExactCaptionOnly) {
  struct Case {
    const char* text;
    int index;
    int selects;
  };
  // Enter compares case-sensitively and in full, unlike completion, which accepts a lower-case
  // beginning.
  for (const Case& c : {Case{"Banana", 2, 1}, Case{"banana", -1, 0}, Case{"Ban", -1, 0}}) {
    SCOPED_TRACE(c.text);
    DetailStage s;
    s.d->SetPlainText(c.text);
    s.Key(VK_RETURN);
    EXPECT_EQ(s.d->ItemIndex(), c.index);
    EXPECT_EQ(s.selects, c.selects);
  }
  DetailStage s;
  s.Key('B', 'b');  // completes to Banana silently
  s.Key(VK_RETURN);
  // Completion left "banana" in the typed case, so the exact caption is set to let this Enter
  // match. Item 2 is already current, hence no OnSelect.
  s.d->SetPlainText("Banana");
  s.Key(VK_RETURN);
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.selects, 0) << "already selected by the completion";
}

TEST(DetailDropDown, EscInTheOpenPopupRestoresTheItemOfTheOpening) {
  DetailStage s;
  s.d->SetItemIndex(0);
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  ASSERT_NE(s.d->Selector(), nullptr);
  // The popup opened on item 0, so two steps reach item 2, and Esc has to go back over both.
  s.Key(VK_DOWN);
  s.Key(VK_DOWN);
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_TRUE(s.d->DroppedDown()) << "keys move without closing";
  s.Key(VK_ESCAPE);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->ItemIndex(), 0);
  EXPECT_EQ(s.d->Text(), "Apple");
}

TEST(DetailDropDown, AClickedRowIsTakenAndClosesThePopup) {
  DetailStage s;
  s.d->OpenDropDown();
  TCustomItemSelector& inner = *s.d->Selector()->Selector();
  const TRect r = s.d->Selector()->Items().Items(1)->Cell;
  // The row's cell is in the inner selector's coordinates, so the click goes straight there; the
  // press alone takes the row.
  inner.DispatchMouseDown(TMouseButton::mbLeft, 0, r.Left + 3, r.Top + 3, false);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->ItemIndex(), 1);
  EXPECT_EQ(s.d->Text(), "Apricot");
  EXPECT_EQ(s.selects, 1);
}

TEST(DetailDropDown, TypeAheadCollectsLettersForHalfASecond) {
  // Declared before the stage, the clock is in place when the control is built and outlives it.
  ManualClock clock;
  DetailStage s;
  s.d->OpenDropDown();
  s.d->Perform(WM_KEYDOWN, VK_SHIFT, 0);  // no character: not collected
  // Only the key-down is sent, without a character message, so the list's lookup acts and the
  // edit's completion stays out of it.
  s.d->Perform(WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(s.d->LookupText(), "B");
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.selects, 1);
  EXPECT_TRUE(s.d->DroppedDown());
  clock.Advance(300);
  s.d->Perform(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(s.d->LookupText(), "BA");
  // 300 + 250 makes 550 ms since B but only 250 ms since A, so a later key does not restart the
  // half second.
  clock.Advance(250);
  EXPECT_EQ(s.d->LookupText(), "") << "cleared 500 ms after the first key";
  s.d->Perform(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(s.d->LookupText(), "A");
  EXPECT_EQ(s.d->ItemIndex(), 0);
}

TEST(DetailDropDown, RowsShowCaptionAndNotesInTheSelectedTextColour) {
  DetailStage s;
  s.d->ItemHeight = 40;
  s.d->Items().Items(1)->Notes = "<b>ripe</b> notes";
  s.d->ItemAppearance().ColorSelectedText = clRed;
  s.d->SetItemIndex(1);
  s.d->OpenDropDown();
  TCustomItemSelector& inner = *s.d->Selector()->Selector();
  const TRect r = s.d->Selector()->Items().Items(1)->Cell;
  ASSERT_EQ(r.Height(), 40);
  ControlPicture p(&inner);
  // Red text pixels (smoothed edges included).
  auto reds = [&](const TRect& R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const std::uint32_t c = ColorToRGB(p.Pixel(x, y));
        // Pure red (255, 0, 0) counts, while an edge blended half with white (255, 128, 128) does
        // not.
        if (GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110) ++n;
      }
    return n;
  };
  // The 40-pixel row is split into 16 pixels for the caption and 24 for the notes, so that neither
  // text can make up for the other being absent.
  const int mid = r.Top + 16;
  EXPECT_GT(reds(Rect(r.Left, r.Top, r.Right, mid)), 10) << "the caption";
  EXPECT_GT(reds(Rect(r.Left, mid, r.Right, r.Bottom)), 10) << "the notes below it";
  EXPECT_EQ(reds(s.d->Selector()->Items().Items(0)->Cell), 0);
}

TEST(DetailDropDown, ClosedArrowsAndTheWheelStepThroughTheItems) {
  DetailStage s;
  s.Key(VK_DOWN);
  EXPECT_EQ(s.d->ItemIndex(), 0);
  s.Key(VK_DOWN);
  s.Key(VK_DOWN);
  s.Key(VK_DOWN);  // at the end: stays
  EXPECT_EQ(s.d->ItemIndex(), 2);
  s.d->Perform(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(s.d->Text(), "Apricot");
  s.d->PopupWheelUp();
  EXPECT_EQ(s.d->ItemIndex(), 0);
  // Three steps down, one up and one by the wheel make five; the Down at the last item changes
  // nothing and raises no event.
  EXPECT_EQ(s.selects, 5);
}

TEST(DetailDropDown, AnyTextChangeSetsTheModifiedFlagWhileCompletionIsOn) {
  DetailStage s;
  s.d->SetItemIndex(2);
  EXPECT_TRUE(s.d->GetModifiedFlag()) << "a chosen item's caption";
  s.d->SetItemIndex(-1);
  EXPECT_FALSE(s.d->GetModifiedFlag()) << "the emptied text";
  s.Key('B', 'b');
  EXPECT_TRUE(s.d->GetModifiedFlag());
  s.Key(VK_DELETE);  // completion off: a programmatic change leaves the flag alone
  s.d->SetPlainText("");
  // The text is empty again, yet the flag stays set; with completion on, emptying it above cleared
  // the flag.
  EXPECT_TRUE(s.d->GetModifiedFlag());
}

TEST(DetailDropDown, NavigationWithoutItemsDoesNothing) {
  DetailStage s;
  s.d->Items().Clear();
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  for (std::uint16_t key : {VK_NEXT, VK_PRIOR, VK_DOWN, VK_UP, VK_HOME, VK_END}) s.d->Perform(WM_KEYDOWN, key, 0);
  s.d->PopupWheelDown();
  EXPECT_EQ(s.d->ItemIndex(), -1);
  EXPECT_EQ(s.d->Selector()->ItemIndex(), -1);
  EXPECT_EQ(s.selects, 0);
}

TEST(DetailDropDown, AScaleChangeTakesTheControlsScaleForRowsAndFonts) {
  DetailStage s;
  // A deliberately wrong scale: the 96 to 96 change has a ratio of 1, so merely multiplying would
  // leave 2.0 standing.
  s.d->DPIScale = 2.0;
  s.d->ChangeScale(96, 96);
  EXPECT_DOUBLE_EQ(s.d->DPIScale, s.d->ScaleFactor());
  s.d->OpenDropDown();
  // Rows are 22 pixels at scale 1 and round to the nearest pixel: 1.25 gives 27.5, hence 28.
  EXPECT_EQ(s.d->Selector()->Items().Items(0)->Cell.Height(), static_cast<int>(std::lround(22 * s.d->ScaleFactor())));
}

TEST(DetailDropDown, OnceTheListExistsATypedKeyLooksUpFirstAndThenCompletes) {
  DetailStage s;
  s.d->OpenDropDown();
  // Closing keeps the list, and its existence alone changes how the next key is handled.
  s.d->CloseDropDown(false);
  ASSERT_NE(s.d->Selector(), nullptr);
  // The key-down looks up B in the list and chooses Banana, raising OnSelect. The character then
  // replaces the caption with "b", which completes silently, so the count stays at one.
  s.Key('B', 'b');
  EXPECT_EQ(s.selects, 1) << "the list's lookup chose Banana";
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.d->Text(), "banana") << "the typed b replaced the chosen caption and completed";
  EXPECT_EQ(s.Selected(), "anana");
}
