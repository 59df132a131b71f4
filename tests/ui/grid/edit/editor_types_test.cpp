// The special editors the cycle places over a cell: which instance opens for an editor type,
// where it stands, what it shows of the cell and what the commit stores.
#include <gtest/gtest.h>

#include "platform/base/date_values.h"
#include "tests/support/locale_fixture.h"
#include "platform/gui/hint_windows.h"
#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/core/cell_text.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"

namespace {

// A stage whose current cell (2, 2) has the given editor type and text before it is shown. A test
// prepares the editor through Editors(), opens it with Open or F2, changes its value and reads
// back what Commit stored. Combo items and value limits go in before the opening, since that is
// when the editor takes up the cell's text.
struct TypeStage : EditStage {
  explicit TypeStage(TEditorType Type, const std::string& Text) {
    grid->DefaultEditor = Type;
    grid->SetCells(2, 2, Text);
    grid->MoveColRow(2, 2, true, true);
    Show();
  }
  TGridEditors& Editors() { return Cycle().Editors(); }
  // The editor opens on the cell; it stands where the cell is, less its last pixel.
  void Open(TControl* Expected) {
    Key(VK_F2);
    EXPECT_EQ(Cycle().ActiveEditorControl(), Expected);
    EXPECT_TRUE(Expected->Visible());
    EXPECT_TRUE(grid->EditorActive());
    EXPECT_FALSE(EditorShown()) << "the text editor stays hidden";
    const TRect cell = grid->GetMergedCellRect(2, 2);
    // The push button reaches one pixel further left and up and covers the cell's last pixel,
    // while the others stop short of it. For a cell from 100, 40 to 160, 60 the button gets 99,
    // 39, 160, 60 and the others get 100, 40, 159, 59.
    if (grid->DefaultEditor == edButton)
      EXPECT_EQ(Expected->BoundsRect(), (TRect{cell.Left - 1, cell.Top - 1, cell.Right, cell.Bottom}));
    else
      EXPECT_EQ(Expected->BoundsRect(), (TRect{cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 1}));
  }
  // Closes the editor through the grid rather than by a key, and runs the queued messages before
  // looking at the result. It returns the text the cell holds afterwards and expects the edit to
  // be over, so a validation that still refuses would fail here.
  std::string Commit() {
    grid->CloseCellEditor();
    Application->ProcessMessages();
    EXPECT_FALSE(grid->EditorActive());
    return grid->Cells(2, 2);
  }
};

TEST(EditorTypes, CheckBoxShowsAndStoresTheGridsCheckTexts) {
  // The box reads the cell's "N" as unchecked, and once ticked it is stored as "Y". The editor is
  // hidden again after the commit.
  TypeStage stage(edCheckBox, "N");
  TGridCheckBox* box = stage.Editors().CheckBox();
  stage.Open(box);
  EXPECT_FALSE(box->Checked());
  box->SetChecked(true);
  EXPECT_EQ(stage.Commit(), "Y");
  EXPECT_FALSE(box->Visible());
}

TEST(EditorTypes, SpinEditorsReadTheCellAndStoreTheirValue) {
  {
    // A text that is no number opens the spin at 0 instead of failing, and the value set
    // afterwards replaces it in the cell.
    TypeStage stage(edSpinEdit, "letters");
    stage.Open(stage.Editors().GetSpinEditor());
    EXPECT_EQ(stage.Editors().GetSpinEditor()->Value(), 0);
    stage.Editors().GetSpinEditor()->SetValue(7);
    EXPECT_EQ(stage.Commit(), "7");
  }
  struct FloatCase {
    TFormatSettings locale;
    std::string cell;
    std::string stored;
  };
  // Both cells mean 1234.5, written with each locale's own thousands and decimal signs. What is
  // stored keeps the locale's decimal sign but has no thousands sign and two decimals: "1234,50"
  // and "1234.50".
  const FloatCase floats[] = {{GermanLocale(), "1.234,5", "1234,50"}, {EnglishLocale(), "1,234.5", "1234.50"}};
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(c.cell);
    // Declared before the stage, so the locale is in force while the cell is read and while it is
    // stored, and is put back only after the stage is gone.
    ScopedLocale locale(c.locale);
    TypeStage stage(edFloatSpinEdit, c.cell);
    TGridSpin* spin = stage.Editors().GetSpinEditor();
    // Raised before the opening, so that the cell's 1234.5 lies below the maximum when the spin
    // takes it over.
    spin->SetMaxFloatValue(10000);
    stage.Open(spin);
    EXPECT_DOUBLE_EQ(spin->FloatValue(), 1234.5);
    EXPECT_EQ(stage.Commit(), c.stored);
  }
}

TEST(EditorTypes, ListComboSelectsTheCellsItemAndStoresTheChosenOne) {
  TypeStage stage(edComboList, "B");
  TGridCombo* combo = stage.Editors().Combo();
  // The items must be there before the editor opens, because the opening looks up the cell's text
  // among them: "B" is found at index 1. Choosing index 2 then makes the commit store "C".
  for (const char* item : {"A", "B", "C"}) combo->Items().Add(item);
  stage.Open(combo);
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetItemIndex(2);
  EXPECT_EQ(stage.Commit(), "C");
}

TEST(EditorTypes, ListComboWithoutTheCellsItemFallsBackOnlyWhenAsked) {
  for (const bool autoSelect : {false, true}) {
    SCOPED_TRACE(autoSelect ? "AutoComboSelect" : "no AutoComboSelect");
    TypeStage stage(edComboList, "missing");
    stage.grid->Navigation()->SetAutoComboSelect(autoSelect);
    std::vector<std::string> changes;
    stage.grid->OnComboChange = [&](TObject*, int ACol, int ARow, int Index, const std::string& Item) {
      changes.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(Index) +
                        " " + Item);
    };
    TObject tagA;
    TObject* objectSeen = nullptr;
    stage.grid->OnComboObjectChange = [&](TObject*, int, int, int, const std::string&, TObject* AObject) {
      objectSeen = AObject;
    };
    TGridCombo* combo = stage.Editors().Combo();
    // The item carries the address of a local object, so the object event can be checked for
    // handing over that very object and not just some object.
    combo->Items().AddObject("A", &tagA);
    combo->Items().Add("B");
    combo->SetDropWidth(150);
    stage.Open(combo);
    EXPECT_EQ(combo->DroppedWidth(), 150);
    // With AutoComboSelect the missing text is replaced by the first item, and both events report
    // the choice as if it had been made by hand. Without it nothing is selected, the index is -1
    // and no event fires.
    if (autoSelect) {
      EXPECT_EQ(combo->ItemIndex(), 0);
      EXPECT_EQ(changes, std::vector<std::string>{"2,2 0 A"});
      EXPECT_EQ(objectSeen, &tagA);
    } else {
      EXPECT_EQ(combo->ItemIndex(), -1);
      EXPECT_TRUE(changes.empty());
      EXPECT_EQ(objectSeen, nullptr);
    }
    stage.Commit();
  }
}

TEST(EditorTypes, EditWithButtonAndPushButton) {
  {
    TypeStage stage(edEditBtn, "x");
    TGridEditBtn* edit = stage.Editors().EditBtn();
    stage.Open(edit);
    EXPECT_EQ(edit->Text(), "x");
    edit->SetText("y");
    EXPECT_EQ(stage.Commit(), "y");
  }
  {
    TypeStage stage(edButton, "Go");
    TGridButton* button = stage.Editors().Button();
    stage.Open(button);
    // The button shows the cell's text as its caption. Committed without a click, it leaves that
    // text as it was.
    EXPECT_EQ(button->Caption(), "Go");
    EXPECT_EQ(stage.Commit(), "Go");
  }
}

TEST(EditorTypes, WideEditorsShowAndStoreTheWideCellText) {
  // A cell holds only narrow strings, so wide text goes in encoded. The editor shows the decoded
  // text, and the commit encodes it again.
  TypeStage stage(edUniEdit, EncodeWideCellText(u"\u03a9mega"));
  TGridUniEdit* edit = stage.Editors().UniEdit();
  std::u16string handed;
  stage.grid->OnSetEditWideText = [&](TObject*, int, int, const std::u16string& Value) { handed = Value; };
  stage.Key(VK_F2);
  EXPECT_EQ(stage.Cycle().ActiveEditorControl(), edit);
  EXPECT_EQ(edit->Text(), u"\u03a9mega");
  edit->SetText(u"\u03b1\u03b2");
  stage.grid->CloseCellEditor();
  // The event receives the plain wide text, while the cell keeps the encoded form and has to be
  // decoded before comparing.
  EXPECT_EQ(handed, u"\u03b1\u03b2");
  EXPECT_EQ(DecodeWideCellText(stage.grid->Cells(2, 2)), u"\u03b1\u03b2");
}

// The wide editors that stand over the whole cell: each opens its own instance on the cell's wide
// text and stores what it holds back as wide text.
TEST(EditorTypes, WideButtonEditAndWideCombosKeepWideText) {
  struct WideCase {
    TEditorType type;
    std::u16string cell;
    std::u16string shown;
  };
  const WideCase cases[] = {
      {edUniEditBtn, u"\u03a9mega", u"\u03a9mega"},
      {edUniComboEdit, u"\u03a9mega", u"\u03a9mega"},
      {edUniComboList, u"\u03b2eta", u"\u03b2eta"},
      // A list combo without the cell's text falls back on its first item.
      {edUniComboList, u"\u03a9mega", u"\u03b1lpha"},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TypeStage stage(c.type, EncodeWideCellText(c.cell));
    TGridEditors& editors = stage.Editors();
    std::u16string handed;
    stage.grid->OnSetEditWideText = [&](TObject*, int, int, const std::u16string& Value) { handed = Value; };
    if (c.type == edUniEditBtn) {
      TGridUniEditBtn* edit = editors.UniEditBtn();
      stage.Open(edit);
      EXPECT_EQ(edit->Text(), c.shown);
      edit->SetText(u"\u03b3amma");
    } else {
      TGridUniCombo* combo = editors.UniCombo();
      for (const char16_t* item : {u"\u03b1lpha", u"\u03b2eta", u"\u03b3amma"}) combo->Items().Add(item);
      combo->SetDropWidth(140);
      stage.Open(combo);
      EXPECT_EQ(combo->Text(), c.shown);
      EXPECT_EQ(combo->DroppedWidth(), 140);
      // Index 2 is the same word the button editor was given as text, so the checks after the
      // branches hold for all cases.
      combo->SetItemIndex(2);
    }
    EXPECT_EQ(stage.Commit(), EncodeWideCellText(u"\u03b3amma"));
    EXPECT_EQ(handed, u"\u03b3amma");
    EXPECT_EQ(DecodeWideCellText(stage.grid->Cells(2, 2)), u"\u03b3amma");
  }
}

// A handler may give every wide editor another text to open on; the memo opens with it selected.
TEST(EditorTypes, WideEditorsOpenOnTheTextTheHandlerGives) {
  for (const TEditorType type : {edUniEdit, edUniMemo, edUniEditBtn, edUniComboEdit, edUniComboList}) {
    SCOPED_TRACE(static_cast<int>(type));
    TypeStage stage(type, EncodeWideCellText(u"\u03a9mega"));
    TGridEditors& editors = stage.Editors();
    // Filled for every type, though only the two combo types use the items. The list combo needs
    // the handler's text among them to be able to select it.
    editors.UniCombo()->Items().Add(u"\u03b1lpha");
    editors.UniCombo()->Items().Add(u"\u03b2eta");
    std::vector<std::string> asked;
    stage.grid->OnGetEditWideText = [&](TObject*, int ACol, int ARow, std::u16string& Value) {
      asked.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
      // The handler is given the decoded text of the cell, not the stored form, and what it leaves
      // in Value is what the editor opens on.
      EXPECT_EQ(Value, u"\u03a9mega");
      Value = u"\u03b2eta";
    };
    stage.Key(VK_F2);
    // One opening asks exactly once, and for the edited cell.
    EXPECT_EQ(asked, std::vector<std::string>{"2,2"});
    switch (type) {
      case edUniEdit: EXPECT_EQ(editors.UniEdit()->Text(), u"\u03b2eta"); break;
      case edUniMemo:
        EXPECT_EQ(editors.UniMemo()->Text(), u"\u03b2eta");
        // The whole text is selected: the Greek letter and "eta" make 4 characters.
        EXPECT_EQ(editors.UniMemo()->SelLength(), 4);
        break;
      case edUniEditBtn: EXPECT_EQ(editors.UniEditBtn()->Text(), u"\u03b2eta"); break;
      default:
        EXPECT_EQ(editors.UniCombo()->Text(), u"\u03b2eta");
        if (type == edUniComboList) {
          // The list combo does not merely show the handler's text but selects the item that
          // matches it, here the second one.
          EXPECT_EQ(editors.UniCombo()->ItemIndex(), 1);
        }
        break;
    }
    // Nothing was typed, yet the handler's text is stored in place of the original, because the
    // commit takes what the editor holds.
    EXPECT_EQ(DecodeWideCellText(stage.Commit()), u"\u03b2eta");
  }
}

TEST(EditorTypes, ComboDroppedAtOnceWithDirectEditReportsTheSelection) {
  for (const bool directEdit : {false, true}) {
    SCOPED_TRACE(directEdit);
    TypeStage stage(edComboEdit, "x");
    stage.grid->MouseActions()->SetDirectComboDrop(true);
    stage.grid->MouseActions()->SetDirectEdit(directEdit);
    int reported = 0;
    // Attached after the stage has been built, so the move to cell (2, 2) in its constructor is
    // not counted. The list drops in both rounds; the one report comes only with DirectEdit.
    stage.grid->OnSelectionChanged = [&](TObject*, int, int, int, int) { ++reported; };
    stage.Open(stage.Editors().Combo());
    EXPECT_TRUE(stage.Editors().Combo()->DroppedDown());
    EXPECT_EQ(reported, directEdit ? 1 : 0);
    stage.Commit();
  }
}

// The form goes away while a combo still edits a cell whose text is one of its items.
TEST(EditorTypes, ClosingTheFormWithAComboOpenOnAnItemIsSafe) {
  for (const TEditorType type : {edComboEdit, edUniComboEdit, edUniComboList}) {
    SCOPED_TRACE(static_cast<int>(type));
    TypeStage stage(type, type == edComboEdit ? "B" : EncodeWideCellText(u"\u03b2eta"));
    // Both combos are filled whatever the type, so that the one being edited has the cell's text
    // among its items: "B" at index 0 in the plain combo, the wide text at index 1 in the other.
    stage.Editors().Combo()->Items().Add("B");
    stage.Editors().UniCombo()->Items().Add(u"\u03b1lpha");
    stage.Editors().UniCombo()->Items().Add(u"\u03b2eta");
    stage.Key(VK_F2);
    // Stops here if no edit is running, since destroying the form would then prove nothing about
    // an open combo.
    ASSERT_TRUE(stage.grid->EditorActive());
    // Destroys the form in the middle of the edit, without a commit. There is nothing to compare
    // afterwards: the test passes by getting through this and the end of the stage. The grid must
    // not be used after this line.
    stage.form.reset();
  }
}

TEST(EditorTypes, CombosAreFlatAndEtchedOnlyUnderTheFlatLooks) {
  struct LookCase {
    TGridLook look;
    bool flat;
  };
  const LookCase looks[] = {{glStandard, false}, {glSoft, true},       {glClassic, false},
                            {glZUV, true},       {glOffice2007, true}, {glCustom, false}};
  for (const TEditorType type : {edComboList, edUniComboList}) {
    for (const LookCase& c : looks) {
      SCOPED_TRACE(std::to_string(type) + " look " + std::to_string(c.look));
      TypeStage stage(type, "x");
      // The look is set before the editor opens, as the combo is checked for the look in force at
      // its opening. Flat and etched go together: both are on for glSoft, glZUV and glOffice2007
      // and both off for the other three.
      stage.grid->SetLook(c.look);
      stage.Key(VK_F2);
      if (type == edComboList) {
        EXPECT_EQ(stage.Editors().Combo()->Flat(), c.flat);
        EXPECT_EQ(stage.Editors().Combo()->Etched(), c.flat);
      } else {
        EXPECT_EQ(stage.Editors().UniCombo()->Flat(), c.flat);
        EXPECT_EQ(stage.Editors().UniCombo()->Etched(), c.flat);
      }
      stage.Commit();
    }
  }
}

}  // namespace

namespace {

TEST(EditorTypes, SpecialEditorsTakeTheColourAndFontTheCellIsPaintedWith) {
  struct Case {
    TEditorType type;
    bool font;  // the editor takes the font too
  } cases[] = {{edEditBtn, false}, {edSpinEdit, false}, {edComboEdit, true}, {edUniEdit, true},
               {edUniEditBtn, true}, {edUniComboList, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TypeStage stage(c.type, "1");
    // This event names the row before the column, unlike the edit and combo events in these tests,
    // which name the column first. With both at 2 a mix-up would not show here.
    stage.grid->OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush& ABrush, TFont& AFont) {
      if (ACol == 2 && ARow == 2) {
        ABrush.SetColor(clAqua);
        AFont.SetColor(clMaroon);
      }
    };
    stage.Key(VK_F2);
    TControl* editor = stage.Cycle().ActiveEditorControl();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Color(), clAqua);
    // Types marked false are left unchecked for the font; the test does not claim that their font
    // differs from the cell's.
    if (c.font) {
      EXPECT_EQ(editor->Font().Color(), clMaroon);
    }
    stage.Commit();
  }
}

TEST(EditorTypes, AnEditComboShowsTheInvalidEntryBalloonInItsEditPartAListComboShowsNone) {
  for (const TEditorType type : {edComboEdit, edComboList}) {
    SCOPED_TRACE(type);
    TypeStage stage(type, "A");
    stage.grid->InvalidEntryTitle = "Ungültig";
    stage.grid->InvalidEntryText = "Nur A";
    TGridCombo* combo = stage.Editors().Combo();
    for (const char* item : {"A", "B"}) combo->Items().Add(item);
    // Only "A" is accepted, so the cell starts with a valid value and the "B" chosen below is
    // refused.
    stage.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) { Valid = Value == "A"; };
    stage.Key(VK_F2);
    ASSERT_EQ(stage.Cycle().ActiveEditorControl(), combo);
    if (type == edComboEdit)
      combo->SetText("B");
    else
      combo->SetItemIndex(1);
    // Enter tries to store "B". The refusal leaves "A" in the cell and the combo open, and only
    // the combo with an edit part has a place to show the balloon with the grid's title and text.
    stage.Key(VK_RETURN);
    EXPECT_TRUE(combo->Visible()) << "the refused value keeps the editor open";
    EXPECT_EQ(stage.grid->Cells(2, 2), "A");
    if (type == edComboEdit) {
      ASSERT_NE(combo->BalloonTip(), nullptr);
      EXPECT_TRUE(combo->BalloonTip()->Showing());
      EXPECT_EQ(combo->BalloonTip()->Title(), "Ungültig");
      EXPECT_EQ(combo->BalloonTip()->Text(), "Nur A");
    } else {
      // Either no balloon was ever made or it is not showing; both count as none, and the null
      // test has to come first.
      EXPECT_TRUE(combo->BalloonTip() == nullptr || !combo->BalloonTip()->Showing());
    }
    // Without the handler the waiting "B" can be stored. Otherwise the commit would be refused
    // again, and its check that the edit has ended would fail.
    stage.grid->OnCellValidate = nullptr;
    stage.Commit();
  }
}

}  // namespace

namespace {

TEST(EditorTypes, ASpinOpenedByItsButtonStepsOnceAndTellsTheDirection) {
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    TypeStage stage(edSpinEdit, "5");
    TGridSpin* spin = stage.Editors().GetSpinEditor();
    spin->SetMaxValue(100);
    std::vector<std::string> clicks;
    stage.grid->OnSpinClick = [&](TObject*, int ACol, int ARow, int AValue, bool UpDown) {
      clicks.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(AValue) +
                       (UpDown ? " up" : " down"));
    };
    // The request has to be made before the editor opens, because the opening carries it out: the
    // spin reads 5 from the cell and then steps to 6 or 4.
    stage.Cycle().RequestSpinStep(up);
    stage.Open(spin);
    EXPECT_EQ(spin->Value(), up ? 6 : 4);
    // The event comes once and carries the value after the step, together with the direction.
    EXPECT_EQ(clicks, std::vector<std::string>{up ? "2,2 6 up" : "2,2 4 down"});
    EXPECT_EQ(stage.Commit(), up ? "6" : "4");
    // The request is used up: the next opening does not step.
    stage.Key(VK_F2);
    // The cell now holds the stepped value, so seeing the same number again means that the second
    // opening only read it.
    EXPECT_EQ(spin->Value(), up ? 6 : 4);
    stage.Commit();
  }
}

}  // namespace

namespace {

// A date spin stores its date value in the grid's date form, whatever was typed; a time picker's
// text is stored under the picker's own time format, which is put back after.
TEST(EditorTypes, DateSpinStoresItsDateAndTheTimePickerItsOwnFormat) {
  ScopedLocale locale(GermanLocale());
  {
    TypeStage stage(edDateSpinEdit, "1.2.2026");
    TGridSpin* spin = stage.Editors().GetSpinEditor();
    stage.Open(spin);
    // Under the German locale the day comes first, so "1.2.2026" is the first of February and not
    // the second of January.
    EXPECT_DOUBLE_EQ(spin->DateValue(), EncodeDate(2026, 2, 1));
    spin->SetText("3.4.2026");  // as typed
    // The typed "3.4.2026" is taken as a date and written out again with two digits each for day
    // and month, not copied as typed.
    EXPECT_EQ(stage.Commit(), "03.04.2026");
  }
  {
    // Kept before the edit, because the store changes this global format for a while and the last
    // check compares against it.
    const std::string longTime = FormatSettings.LongTimeFormat;
    TypeStage stage(edTimeEdit, "14:05:30");
    TGridDatePicker* picker = stage.Editors().GetDatePickerEditor();
    picker->SetFormat("HH:mm");
    std::string seenFormat;
    stage.grid->OnSetEditText = [&](TObject*, int, int, const std::string&) {
      // Reads the global format during the store, the one moment at which the picker's own format
      // is expected to be in force.
      seenFormat = FormatSettings.LongTimeFormat;
    };
    stage.Key(VK_F2);
    ASSERT_TRUE(picker->Visible());
    // The picker's format has no seconds, so "14:05:30" is stored as "14:05".
    EXPECT_EQ(stage.Commit(), "14:05");
    EXPECT_EQ(seenFormat, "HH:mm");
    EXPECT_EQ(FormatSettings.LongTimeFormat, longTime);
  }
}

}  // namespace

// Right of a hidden column a cell's real column differs from its shown one: the text editor and a
// special editor still stand over the cell the current cell shows, and store into its real column.
TEST(EditorTypes, EditorsStandOverTheirCellRightOfAHiddenColumn) {
  for (const TEditorType type : {edNormal, edSpinEdit}) {
    SCOPED_TRACE(type == edNormal ? "text editor" : "spin editor");
    EditStage stage;
    stage.grid->DefaultEditor = type;
    // Cells are addressed by real column, moves by shown column. The text goes into real column 3,
    // which is shown as 2 once column 1 is hidden, so the move to column 2 below lands on this
    // very cell.
    stage.grid->SetCells(3, 2, "5");
    stage.grid->HideColumn(1);
    stage.grid->MoveColRow(2, 2, true, true);
    stage.Show();
    stage.Key(VK_F2);
    TControl* editor = stage.Cycle().ActiveEditorControl();
    // The plain text editor is reached through the stage, while the special editors are the ones
    // the cycle names as its active control.
    if (type == edNormal) editor = stage.Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    const TRect cell = stage.grid->CellRect(2, 2);
    EXPECT_EQ(editor->Left(), cell.Left);
    // Both editors leave the cell's last pixel free, so the width is one less than the cell's.
    EXPECT_EQ(editor->Width(), cell.Right - cell.Left - 1);
    if (type == edNormal) stage.Editor()->SetText("7");
    else stage.Cycle().Editors().GetSpinEditor()->SetValue(7);
    stage.grid->CloseCellEditor();
    Application->ProcessMessages();
    // Read by real column again: a store under the shown number would have put the 7 into real
    // column 2 and left the "5" here.
    EXPECT_EQ(stage.grid->Cells(3, 2), "7");
  }
}
