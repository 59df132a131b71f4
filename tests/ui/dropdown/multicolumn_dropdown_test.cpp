// The multi-column drop-down: completion on key release, Enter with another case, the selection
// steps, the pop-up's height and column arithmetic, the search in the open list, Esc and the
// wheel, and the list grid's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/dropdown/list_stage.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/multicolumn_dropdown.h"

namespace {

// A stage for the plain drop-down, filled with three names unless a test passes its own. Item n
// stands in row n + 1 of the pop-up's grid, since row 0 is the header, so the tests convert
// between ItemIndex and Row by one.
struct ListStage : ListStageOf<TQvMultiColumnDropDown> {
  explicit ListStage(const std::vector<std::string>& Names = {"Apple", "Apricot", "Banana"}) : ListStageOf(Names) {}
  multicolumn_dropdown::TQvColGrid* Grid() const { return d->ListGrid(); }
  // Sends WM_CHAR alone, without key down or up, so only the search by character is at work. The
  // cast keeps a character above 127 from being sign-extended into a negative wParam.
  void TypeInList(char Ch) { Grid()->Perform(WM_CHAR, static_cast<unsigned char>(Ch), 0); }
};

// "Item 100" to "Item 111", so the last index is 11: enough for one full page step of ten and for
// a second one that is cut short.
std::vector<std::string> Twelve() {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("Item " + std::to_string(100 + i));
  return names;
}

}  // namespace

// Each Key call ends with the release that completes: "a" grows to "apple" with "pple" selected,
// then the typed p replaces that selection, giving "ap" and again "apple", now with "ple"
// selected.
TEST(MultiColumnDropDown, TypedTextCompletesOnKeyReleaseKeepingTheTypedCase) {
  ListStage s;
  s.Key('A', 'a');
  s.Key('P', 'p');
  EXPECT_EQ(s.d->Text(), "apple");
  EXPECT_EQ(s.Selected(), "ple");
  EXPECT_EQ(s.d->ItemIndex(), 0);
  EXPECT_EQ(s.selects, 0) << "completion selects silently";
  s.Key(VK_BACK, '\b');
  EXPECT_EQ(s.d->Text(), "ap") << "Backspace takes the selection and does not complete again";
  s.Key('R', 'r');
  EXPECT_EQ(s.d->Text(), "apricot");
  EXPECT_EQ(s.d->ItemIndex(), 1);
  // Neither emptying the text here nor the failed search for "x" resets the choice, so the index
  // of Apricot stays.
  s.d->SetPlainText("");
  s.Key('X', 'x');
  EXPECT_EQ(s.d->Text(), "x") << "no match leaves what was typed";
  EXPECT_EQ(s.d->ItemIndex(), 1);
}

TEST(MultiColumnDropDown, EnterFindsTheLookupTextInAnyCaseButIndexOfLookupTextIsExact) {
  ListStage s;
  // The text is set without key events, so no completion has run and the match must come from
  // Enter itself, which also puts the item's own spelling into the edit.
  s.d->SetPlainText("apple");
  s.d->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(s.d->Text(), "Apple");
  EXPECT_EQ(s.d->ItemIndex(), 0);
  EXPECT_EQ(s.d->IndexOfLookupText("apple"), -1);
  EXPECT_EQ(s.d->IndexOfLookupText("Banana"), 2);
}

TEST(MultiColumnDropDown, SetItemIndexShowsTheLookupTextAndIgnoresIndexesPastTheItems) {
  ListStage s;
  s.d->SetItemIndex(2);
  EXPECT_EQ(s.d->Text(), "Banana");
  // 3 is one past the last of the three items. The call is dropped, not clamped, so Banana stays;
  // only negative values clear the choice.
  s.d->SetItemIndex(3);
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.d->Text(), "Banana");
  // Column 1 holds the codes, which count from 1, so item 1 shows "2".
  s.d->SetLookupColumn(1);
  s.d->SetItemIndex(1);
  EXPECT_EQ(s.d->Text(), "2");
  s.d->SetLookupColumn(5);
  s.d->SetItemIndex(0);
  EXPECT_EQ(s.d->Text(), "") << "an item with fewer strings reads as empty";
  s.d->SetItemIndex(-3);
  EXPECT_EQ(s.d->ItemIndex(), -1) << "any negative index is none";
  EXPECT_EQ(s.d->Text(), "");
}

TEST(MultiColumnDropDown, PageKeysMoveByTenWithinTheItems) {
  struct Case {
    int from;
    std::uint16_t key;
    int to;
    int selects;
  };
  // A page that would overshoot stops at the end: 5 + 10 = 15 becomes 11, and 3 - 10 becomes 0.
  // With nothing chosen, Page Down goes to item 0 and not to -1 + 10 = 9. Where the index can't
  // move, OnSelect must stay silent.
  for (const Case& c : {Case{5, VK_NEXT, 11, 1}, Case{11, VK_NEXT, 11, 0}, Case{0, VK_NEXT, 10, 1},
                        Case{3, VK_PRIOR, 0, 1}, Case{0, VK_PRIOR, 0, 0}, Case{11, VK_PRIOR, 1, 1},
                        Case{-1, VK_NEXT, 0, 1}, Case{4, VK_DOWN, 5, 1}, Case{4, VK_UP, 3, 1}}) {
    ListStage s(Twelve());
    s.d->SetItemIndex(c.from);
    // Only what the key press raises is to be counted.
    s.selects = 0;
    s.d->Perform(WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(s.d->ItemIndex(), c.to) << "from " << c.from << " key " << c.key;
    EXPECT_EQ(s.selects, c.selects) << "from " << c.from << " key " << c.key;
  }
}

TEST(MultiColumnDropDown, ThePopupShowsWholeRows) {
  struct Case {
    bool header;
    int height;
    int expected;
  };
  // Each expected height is a whole number of 22-pixel rows plus 5. For 200, (200 - 5) / 22 leaves
  // 8 whole rows, hence 8 * 22 + 5 = 181; 71 already fits 3 rows exactly; 100 drops to 4 rows, 93.
  // The three items don't limit the height, as 181 has room for more.
  for (const Case& c : {Case{false, 200, 181}, Case{false, 71, 71}, Case{false, 100, 93}}) {
    ListStage s;
    s.d->DropDownSizeable = false;
    s.d->DropDownHeader().SetVisible(c.header);
    s.d->DropDownFooter().SetVisible(false);
    s.d->SetDropDownHeight(c.height);
    s.d->DoDropDown();
    ASSERT_TRUE(s.d->DroppedDown());
    EXPECT_EQ(s.d->DropDownForm()->Height(), c.expected) << c.height;
    s.d->CloseDropDown(true);
  }
  ListStage s;
  s.d->SetDropDownRowHeight(0);
  s.d->SetDropDownRowHeight(-3);
  EXPECT_EQ(s.d->DropDownRowHeight(), 22) << "a height that would divide by zero is refused";
}

TEST(MultiColumnDropDown, ColumnWidthsScaleToThePopupCarryingTheRoundingError) {
  struct Case {
    std::vector<int> widths;
    int avail;
    std::vector<int> expected;
  };
  // The first case can't be split evenly, and the carried remainder shows up in the last column:
  // 66, 66, 67. The sums may stay below the available width (199 of 200, 99 of 101) but in none of
  // these cases exceed it.
  for (const Case& c : {Case{{100, 100, 100}, 200, {66, 66, 67}}, Case{{80, 80, 80}, 242, {80, 80, 80}},
                        Case{{80, 80, 80}, 300, {100, 100, 100}}, Case{{50}, 101, {99}}}) {
    EXPECT_EQ(ScaleColumnWidths(c.widths, c.avail), c.expected) << c.avail;
  }
  ListStage s;
  // The stage brings two columns; a third makes this the first case of the table above, now
  // measured on the real grid.
  s.d->Columns().Add()->Width = 100;
  for (int i = 0; i < 3; ++i) s.d->Columns().Items(i)->Width = 100;
  // With automatic width off, the pop-up takes the 200 set below, which the expected column widths
  // depend on.
  s.d->DropDownAutoWidth = false;
  s.d->SetDropDownWidth(200);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  ASSERT_EQ(s.d->DropDownForm()->Width(), 200);
  EXPECT_EQ(s.Grid()->ColWidths(0), 66);
  EXPECT_EQ(s.Grid()->ColWidths(1), 66);
  EXPECT_EQ(s.Grid()->ColWidths(2), 67);
  EXPECT_EQ(s.d->Columns().Items(2)->Width, 100) << "the definitions keep their widths";
  s.d->CloseDropDown(true);
}

TEST(MultiColumnDropDown, TypingIntoTheOpenListSearchesAndEscRestores) {
  ListStage s({"Apple", "!Bang", "Banana", "Cherry"});
  s.d->SetItemIndex(0);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  // "!Bang" stands earlier but starts with "!", so the prefix search passes over it and lands on
  // Banana.
  s.TypeInList('b');
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_EQ(s.d->Text(), "Banana");
  EXPECT_EQ(s.Selected(), "anana");
  EXPECT_EQ(s.Grid()->Row(), 3);
  // A character that doesn't extend the search text is tried again alone. When that fails too, the
  // search text is emptied and the choice stays.
  s.TypeInList('x');
  EXPECT_EQ(s.d->ItemIndex(), 2) << "bx matches nothing, x alone neither";
  EXPECT_EQ(s.d->PopupSearchText(), "");
  s.TypeInList('!');
  EXPECT_EQ(s.d->ItemIndex(), 1) << "punctuation is searched like any character";
  EXPECT_EQ(s.d->Text(), "!Bang");
  s.TypeInList('c');
  EXPECT_EQ(s.d->ItemIndex(), 3) << "!c restarts with c alone";
  EXPECT_EQ(s.d->PopupSearchText(), "c");
  std::uint16_t esc = VK_ESCAPE;
  s.Grid()->OnKeyDown(s.Grid(), esc, 0);
  PumpList();
  EXPECT_FALSE(s.d->DroppedDown());
  // Esc brings back the item chosen when the list opened, however many searches moved the choice
  // since.
  EXPECT_EQ(s.d->ItemIndex(), 0);
  EXPECT_EQ(s.d->Text(), "Apple");
}

TEST(MultiColumnDropDown, TheWheelMovesTheListWithoutChoosingAndEnterTakesTheRow) {
  ListStage s(Twelve());
  s.d->SetItemIndex(1);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  // One notch down: the delta travels in the high word of wParam. It is made unsigned before the
  // shift so that the bits of -120 land there intact.
  s.Grid()->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<unsigned>(-120) << 16), 0);
  PumpList();
  EXPECT_NE(s.Grid()->Row(), 2) << "the wheel moved the current row";
  EXPECT_EQ(s.d->ItemIndex(), 1);
  const int row = s.Grid()->Row();
  s.Grid()->Perform(WM_KEYDOWN, VK_RETURN, 0);
  PumpList();
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->ItemIndex(), row - 1);
  // The counter isn't reset after SetItemIndex, so a count of 1 also demands that neither that
  // call nor the wheel raised OnSelect.
  EXPECT_EQ(s.selects, 1);
}

TEST(MultiColumnDropDown, TheListGridHasAnEmptyRowWithoutItemsAndWrappedRowsGrow) {
  // The empty list is passed explicitly, because leaving the argument out would give the three
  // default names.
  ListStage s(std::vector<std::string>{});
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  EXPECT_EQ(s.Grid()->RowCount(), 2);
  EXPECT_EQ(s.Grid()->Row(), 1);
  s.d->CloseDropDown(true);

  ListStage w({"short", "a much longer text that has to wrap over several lines of the column"});
  w.d->Columns().Items(0)->Wordwrap = true;
  w.d->Columns().Items(0)->Width = 80;
  // Set below 24 on purpose, so that the row of "short" shows the minimum and not the configured
  // height.
  w.d->SetDropDownRowHeight(18);
  w.d->DoDropDown();
  ASSERT_TRUE(w.d->DroppedDown());
  EXPECT_EQ(w.Grid()->RowHeights(1), 24) << "at least 24 with a word-wrap column";
  EXPECT_GT(w.Grid()->RowHeights(2), 24);
  w.d->CloseDropDown(true);
}

namespace {

// A drop-down whose gradient painter fills flat green and counts its calls.
class GreenGradientDropDown : public TQvMultiColumnDropDown {
public:
  using TQvMultiColumnDropDown::TQvMultiColumnDropDown;
  int gradients = 0;
  // Ignores the colours it is handed. Green occurs in no blend of the red and blue the test sets,
  // so a green pixel can only come from this override.
  void DrawGradient(TCanvas& ACanvas, TColor, TColor, int, const TRect& R, bool) override {
    ++gradients;
    ACanvas.Brush().SetColor(RGB(0, 200, 0));
    ACanvas.FillRect(R);
  }
};

}  // namespace

TEST(MultiColumnDropDown, TheHeaderGradientIsTheOwnersAndAGridWithoutOwnerPaintsItsOwn) {
  ListStageOf<GreenGradientDropDown> s({"Apple", "Banana"});
  s.d->HeaderColor = RGB(255, 0, 0);
  s.d->HeaderColorTo = RGB(0, 0, 255);
  s.d->DoDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  ControlPicture owned(s.d->ListGrid());
  EXPECT_GT(s.d->gradients, 0);
  EXPECT_EQ(owned.Pixel(1, 3), RGB(0, 200, 0)) << "the header goes through the owner's DrawGradient";
  s.d->CloseDropDown(true);

  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 120);
  // This grid gets the form, not a drop-down, as its owner, so it has no DrawGradient to borrow
  // and must paint the header itself.
  auto* grid = new multicolumn_dropdown::TQvColGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 160, 100);
  grid->SetColCount(1);
  grid->SetColWidths(0, 150);
  // A header 40 pixels high puts the samples at y = 1 and y = 37 close to the two ends of the
  // gradient.
  grid->SetRowHeights(0, 40);
  grid->HeaderColor = RGB(255, 0, 0);
  grid->HeaderColorTo = RGB(0, 0, 255);
  form.Show();
  PumpList();
  ControlPicture own(grid);
  const TColor top = own.Pixel(20, 1), bottom = own.Pixel(20, 37);
  EXPECT_GT(GetRValue(top), 200) << "red at the top";
  EXPECT_GT(GetBValue(bottom), 150) << "towards blue at the bottom";
  EXPECT_LT(GetRValue(bottom), 100);
  grid->HeaderColorTo = clNone;
  // A new picture is taken after the colour change, and the pixel that was nearly blue before must
  // now be pure red.
  ControlPicture flat(grid);
  EXPECT_EQ(flat.Pixel(20, 37), RGB(255, 0, 0)) << "without an end colour the header is a flat fill";
}
