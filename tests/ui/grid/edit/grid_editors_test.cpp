// The grid's special editors: which exist when, the owner they need, the character filters of
// the numeric editors, the date picker's range, the spin editor's value keys, and the road of a
// drop-down editor from opening to its commit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date_values.h"
#include "platform/base/invalid_cast.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "tests/support/locale_fixture.h"
#include "tests/support/solid_images.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/grid/edit/edit_stage.h"
#include "ui/controls/date_texts.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/placement_dropdown.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid_init.h"

namespace {

using Events = std::vector<std::string>;

// Two ways of making editors are told apart: the common ones exist as soon as the stage does,
// while the spin, picker and drop-down getters make theirs on the first call and hand back the
// same object afterwards.
TEST(GridEditors, TheCommonEditorsComeWithTheGridTheOthersOnFirstUseOnce) {
  EditStage stage;
  TGridEditors& e = stage.Cycle().Editors();
  const std::vector<TWinControl*> common = {
      reinterpret_cast<TWinControl*>(e.Combo()),      reinterpret_cast<TWinControl*>(e.EditBtn()),
      reinterpret_cast<TWinControl*>(e.UnitEditBtn()), reinterpret_cast<TWinControl*>(e.UniEdit()),
      reinterpret_cast<TWinControl*>(e.UniMemo()),    reinterpret_cast<TWinControl*>(e.UniEditBtn()),
      reinterpret_cast<TWinControl*>(e.UniCombo()),   reinterpret_cast<TWinControl*>(e.CheckBox()),
      reinterpret_cast<TWinControl*>(e.Button())};
  // The ready-made editors are children of the grid; the edit button stays hidden and disabled
  // until an edit places it.
  EXPECT_EQ(static_cast<TControl*>(e.Combo())->Parent(), stage.grid);
  EXPECT_FALSE(static_cast<TControl*>(e.EditBtn())->Visible());
  EXPECT_FALSE(static_cast<TControl*>(e.EditBtn())->Enabled());
  EXPECT_EQ(e.EditBtn()->ButtonCaption(), "...");
  EXPECT_EQ(e.UnitEditBtn()->ButtonCaption(), "...");
  for (TWinControl* c : common) EXPECT_NE(c, nullptr);

  // Nothing made on first use exists before it is asked for.
  EXPECT_FALSE(e.SpinMade());
  // These Made queries only look and never create, so they have to run before the getters below,
  // which would change the answer.
  EXPECT_FALSE(e.DatePickerMade());
  EXPECT_FALSE(e.DateTimePickerMade());
  for (int i = 0; i < TGridEditors::kDropDownKinds; ++i) EXPECT_EQ(e.DropDownMade(i), nullptr) << i;

  // The second call must give the same pointer; a new editor per call would lose the settings a
  // program made on the first one.
  TGridSpin* spin = e.GetSpinEditor();
  EXPECT_EQ(e.GetSpinEditor(), spin);
  EXPECT_EQ(static_cast<TControl*>(spin)->Parent(), stage.grid);
  TGridCalculatorDropDown* calc = e.GetCalculatorDropDownEditor();
  EXPECT_EQ(e.GetCalculatorDropDownEditor(), calc);
  EXPECT_TRUE(calc->EditorEnabled());
  EXPECT_EQ(e.DateTimePickerMade(), false);
  // Only the calculator counts here: the spin editor was made as well, but it is not one of the
  // drop-down kinds, so the sum is 1 and not 2.
  int made = 0;
  for (int i = 0; i < TGridEditors::kDropDownKinds; ++i) made += e.DropDownMade(i) != nullptr;
  EXPECT_EQ(made, 1);
}

// The constructors cast their owner to the string grid, so a plain form as owner ends in
// EInvalidCast. The throw leaves from inside the new expression, which releases the memory itself,
// so there is nothing to delete here.
TEST(GridEditors, AnEditorNeedsAStringGridAsItsOwner) {
  TForm form(nullptr);
  const std::vector<std::function<void()>> makers = {
      [&] { new TGridEditBtn(&form); },       [&] { new TGridUnitEditBtn(&form); },
      [&] { new TGridUniEdit(&form); },       [&] { new TGridUniMemo(&form); },
      [&] { new TGridCheckBox(&form); },      [&] { new TGridButton(&form); },
      [&] { new TGridCombo(&form); },         [&] { new TGridSpin(&form); },
      [&] { new TGridDatePicker(&form); },    [&] { new TGridColorDropDown(&form); },
      [&] { new TGridCalculatorDropDown(&form); }};
  // The index in the failure message tells which maker in the list did not throw.
  for (std::size_t i = 0; i < makers.size(); ++i) EXPECT_THROW(makers[i](), EInvalidCast) << i;
}

// The filter gives two answers, whether the key may go in and whether to beep, and they vary
// independently: the integer editor beeps at a letter, the float editor swallows it silently. The
// table therefore checks both for each key.
TEST(EditorCharFilter, NumericAndFloatEditorsUnderGermanAndEnglishSettings) {
  struct Case {
    bool german;
    bool fl;
    char key;
    // The text and selection are those before the key arrives. What is selected would be replaced
    // by the key, so it does not count as present: "-" into "-1" is refused with nothing selected,
    // but allowed when the whole "-1" is.
    const char* text;
    int selStart;
    const char* selText;
    bool ctrl;
    bool allowed;
    bool beep;
  } cases[] = {
      {true, false, '5', "12", 2, "", false, true, false},
      {true, false, '-', "12", 2, "", false, false, true},   // "-" only in front
      {true, false, '-', "", 0, "", false, true, false},
      {true, false, '-', "-1", 0, "", false, false, true},   // a second "-"
      {true, false, 'a', "1", 1, "", false, false, true},
      {true, true, ',', "1,5", 3, "", false, false, false},  // a second decimal separator: dropped silently
      {true, true, ',', "1,5", 0, "1,5", false, true, false},  // ... unless the selection holds the first
      {true, true, '.', "1", 1, "", false, false, false},    // the thousand separator never goes in
      {false, true, '.', "1", 1, "", false, true, false},    // English: "." is the decimal separator
      {false, true, ',', "1", 1, "", false, false, false},
      {true, true, 'x', "1", 1, "", false, false, false},    // letters: silently
      {true, true, 'v', "1", 1, "", true, true, false},      // ... except with Ctrl (clipboard keys)
      {true, true, '-', "1", 1, "", false, false, true},
      {true, true, '-', "-1", 0, "-1", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " into \"" + c.text + "\"");
    // The decimal and thousand separators come from the locale, so it has to be in force before
    // the filter is called; "." is refused in the German float case and accepted in the English
    // one.
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    // Starts false for each case, so that a beep from the case before cannot pass for one of this
    // case.
    bool beep = false;
    EXPECT_EQ(NumericEditorCharAllowed(c.key, c.fl, c.text, c.selStart, c.selText, c.ctrl, beep), c.allowed);
    EXPECT_EQ(beep, c.beep);
  }
}

// A date outside the range opens one day inside it; a date on a bound is a date of the range and
// stays, so opening and leaving the editor does not change the cell.
TEST(GridDatePicker, ACellDateOutsideTheRangeOpensOneDayInsideIt) {
  // The cell texts are written day.month.year, which needs the German settings while LoadCellDate
  // reads them.
  ScopedLocale locale(GermanLocale());
  EditStage stage;
  TGridDatePicker* picker = stage.Cycle().Editors().GetDatePickerEditor();
  const double min = EncodeDate(2024, 3, 10), max = EncodeDate(2024, 3, 20);
  // Whole numbers of a date value are days and the fraction is the time, so rounding down leaves
  // today at midnight, comparable with the encoded dates.
  const double today = std::floor(NowValue());
  struct Case {
    const char* text;
    double minDate, maxDate;
    double expected;  // -1: today
  } cases[] = {
      {"25.03.2024", min, max, max - 1},       // after the range: the day before its last day
      {"01.03.2024", min, max, min + 1},       // before it: the day after its first day
      {"10.03.2024", min, max, min},           // on the first day: stays
      {"20.03.2024", min, max, max},           // on the last day: stays
      {"15.03.2024", min, max, EncodeDate(2024, 3, 15)},
      {"15.03.2024", 0, 0, EncodeDate(2024, 3, 15)},
      {"", today + 30, 0, today + 30},         // empty, only a future first day
      {"", 0, today - 30, today - 30},         // empty, the range over already
      {"", 0, 0, -1},
      {"no date", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One picker serves the whole table, so both bounds go back to 0, meaning no bound, before the
    // new ones are set. Otherwise a range from the case before could interfere with the new one.
    picker->SetMinDate(0);
    picker->SetMaxDate(0);
    picker->SetMinDate(c.minDate);
    picker->SetMaxDate(c.maxDate);
    // The range must stand before the cell is loaded, as loading fits the date into it. With 10 to
    // 20 March, the 25th comes out as the 19th and the 1st as the 11th.
    picker->LoadCellDate(c.text);
    EXPECT_EQ(std::floor(picker->Date()), c.expected < 0 ? today : c.expected);
  }
  // The plain clamp goes to the bound itself and not a day inside it: noon on the last day becomes
  // that day's midnight, and three days before the first day becomes the first day.
  EXPECT_EQ(TGridDatePicker::ClampToRange(max + 0.5, min, max), max);
  EXPECT_EQ(TGridDatePicker::ClampToRange(min - 3, min, max), min);
}

// The same range rule followed through a real edit: F2 loads the cell into the picker, closing
// writes the picker's date back. A cell outside the range is therefore changed by merely opening
// and leaving it.
TEST(GridDatePicker, ADateCellOpensInThePickerWithinItsRangeAndStoresTheShortDate) {
  struct Case {
    bool german;
    const char* cell;
    const char* stored;
  } cases[] = {
      {true, "15.03.2024", "15.03.2024"},
      {true, "25.03.2024", "19.03.2024"},  // after the last day: the day before it
      {false, "3/1/2024", "3/11/2024"},    // before the first day: the day after it
      {true, "10.03.2024", "10.03.2024"},  // on the first day: opening and leaving keeps it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    ScopedLocale locale(c.german ? GermanLocale() : EnglishLocale());
    EditStage stage;
    stage.grid->DefaultEditor = edDateEdit;
    stage.grid->SetCells(1, 1, c.cell);
    // Asking for the picker ahead of F2 makes it early, so its range is already set when the edit
    // places this same object on the cell.
    TGridDatePicker* picker = stage.Cycle().Editors().GetDatePickerEditor();
    picker->SetMinDate(EncodeDate(2024, 3, 10));
    picker->SetMaxDate(EncodeDate(2024, 3, 20));
    stage.Show();
    stage.Key(VK_F2);
    ASSERT_TRUE(picker->Visible());
    EXPECT_EQ(stage.Cycle().ActiveEditorControl(), picker);
    EXPECT_EQ(picker->BoundsRect().Left, stage.grid->CellRect(1, 1).Left);
    stage.grid->CloseCellEditor();
    // Pending messages are worked off before the cell and the picker's visibility are checked, so
    // that anything the closing has posted is done.
    Application->ProcessMessages();
    EXPECT_EQ(stage.grid->Cells(1, 1), c.stored);
    EXPECT_FALSE(picker->Visible());
  }
}

// With OnCustomStrToDate the handler turns the cell text into the picker's date, which stands as
// it gives it; an empty cell is no text to convert.
TEST(GridDatePicker, TheCustomConversionGivesThePickersDate) {
  ScopedLocale locale(GermanLocale());
  struct Case {
    const char* cell;
    bool asked;
  } cases[] = {{"Anpfiff", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EditStage stage;
    stage.grid->DefaultEditor = edDateEdit;
    stage.grid->SetCells(1, 1, c.cell);
    // Collects the texts the handler is asked to convert; for the empty cell it has to stay empty.
    std::vector<std::string> asked;
    stage.grid->OnCustomStrToDate = [&](TObject* Sender, const std::string& Value, double& ADate) {
      EXPECT_EQ(Sender, stage.grid);
      EXPECT_NEAR(ADate, NowValue(), 1.0) << "the date starts as now";
      asked.push_back(Value);
      // The result carries a time of day as well, 21:00 being 0.875 of a day, so the check below
      // can tell whether the picker keeps the fraction.
      ADate = EncodeDate(2024, 6, 14) + EncodeTime(21, 0, 0, 0);
    };
    TGridDatePicker* picker = stage.Cycle().Editors().GetDatePickerEditor();
    // The last day matters only to the empty cell: the handler's 14 June lies before it, whereas
    // the current date, which an empty cell starts from, lies after it and is brought back to 31
    // December itself.
    picker->SetMaxDate(EncodeDate(2024, 12, 31));
    stage.Show();
    stage.Key(VK_F2);
    ASSERT_TRUE(picker->Visible());
    if (c.asked) {
      EXPECT_EQ(asked, std::vector<std::string>{c.cell});
      EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 6, 14) + EncodeTime(21, 0, 0, 0));
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(std::floor(picker->DateTime()), EncodeDate(2024, 12, 31)) << "now lies after the last day";
    }
    stage.grid->CloseCellEditor();
  }
}

// Esc has to drop a change already made in the picker, so the date is moved to 1 April first; the
// cell must then still show its old text, time included.
TEST(GridDateTimePicker, EscGoesBackToTheValueTheEditStartedWith) {
  ScopedLocale locale(GermanLocale());
  EditStage stage;
  stage.grid->DefaultEditor = edDateTimeEdit;
  stage.grid->SetCells(1, 1, "15.03.2024 10:30");
  stage.Show();
  stage.Key(VK_F2);
  TGridDateTimePicker* picker = stage.Cycle().Editors().GetDateTimePickerEditor();
  ASSERT_TRUE(picker->Visible());
  EXPECT_EQ(std::floor(picker->GetDateTime()), EncodeDate(2024, 3, 15));
  picker->SetDate(EncodeDate(2024, 4, 1));
  // The key goes straight to the picker's own window procedure, without passing through the
  // stage's key helper.
  picker->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "15.03.2024 10:30");
  EXPECT_FALSE(picker->Visible());
}

// The editor consists of a date half and a time half with separate focus. Enter pressed in the
// time half has to store both halves as one cell text.
TEST(GridDateTimePicker, TypedDateAndTimeHalfEditAreStoredOnEnter) {
  ScopedLocale locale(GermanLocale());
  EditStage stage;
  stage.grid->DefaultEditor = edDateTimeEdit;
  stage.grid->SetCells(1, 1, "15.03.2024 10:30");
  stage.Show();
  stage.Key(VK_F2);
  TGridDateTimePicker* picker = stage.Cycle().Editors().GetDateTimePickerEditor();
  ASSERT_TRUE(picker->Visible());
  ASSERT_NE(picker->TimePart(), nullptr);
  // Day, month and a new year typed with auto-tab: the focus goes on into the time half.
  Application->ProcessMessages();
  // The digits fill day 20, month 04 and year 2025 in turn. Messages are worked off after each
  // digit, so that the move to the next field has happened before the next digit arrives.
  for (const char c : std::string("20042025")) {
    TypeText(picker, QString(QChar(c)));
    Application->ProcessMessages();
  }
  EXPECT_TRUE(picker->TimePart()->Focused());
  // The time is set on the picker directly, not typed; only the date half is tested by typing.
  picker->TimePicker()->SetTime(EncodeTime(18, 45, 0, 0));
  SendKey(picker->TimePart(), VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "20.04.2025 18:45");
  EXPECT_FALSE(picker->Visible());
}

// A spin editor opened by hand on the current cell as the placement does.
TGridSpin* OpenSpin(EditStage& Stage, int Value) {
  TGridSpin* spin = Stage.Cycle().Editors().GetSpinEditor();
  Stage.Show();
  // The editor opens on whichever cell is current, so a caller wanting another cell has to move
  // the grid before calling.
  const int col = Stage.grid->Col(), row = Stage.grid->Row();
  // The cycle has to know the editor type, that an edit is running and where it began before the
  // editor is shown; the later commit and key handling work from that state.
  Stage.Cycle().SetCurrentEditorType(edSpinEdit);
  Stage.Cycle().SetEditorActive(true);
  Stage.Cycle().RememberEditStart(col, row);
  Stage.Cycle().ShowCellEditor(col, row);
  const TRect r = Stage.grid->CellRect(col, row);
  spin->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // Enabled and visible come before the focus, since a hidden or disabled control cannot take it.
  spin->SetEnabled(true);
  spin->SetVisible(true);
  // The value comes from the argument and is not read from the cell, so callers pass the number
  // they have put into the cell.
  spin->SetValue(Value);
  spin->SetFocus();
  Application->ProcessMessages();
  return spin;
}

TEST(GridSpin, PageKeysStayWithinTheBoundsHomeAndEndJumpAndTheEventTellsTheDirection) {
  EditStage stage;
  stage.grid->SetCells(1, 1, "95");
  TGridSpin* spin = OpenSpin(stage, 95);
  spin->SetIncrement(10);
  std::vector<bool> directions;
  stage.grid->OnSpinClick = [&](TObject*, int, int, int, bool UpDown) { directions.push_back(UpDown); };
  struct Step {
    std::uint16_t key;
    // The steps build on one another, so their order matters. Page Up from 95 by 10 would give
    // 105, beyond 100, and leaves 95 rather than stopping at 100; Page Down then gives 85, Home
    // goes to the upper bound and End to the lower.
    int value;
  } steps[] = {{VK_PRIOR, 95}, {VK_NEXT, 85}, {VK_HOME, 100}, {VK_END, 0}};
  for (const Step& s : steps) {
    spin->Perform(WM_KEYDOWN, s.key, 0);
    EXPECT_EQ(spin->Value(), s.value) << s.key;
  }
  // True stands for upwards. The first entry belongs to the Page Up that changed nothing: the
  // event is raised for it all the same.
  EXPECT_EQ(directions, (std::vector<bool>{true, false, true, false}));
}

TEST(GridSpin, UpHandsTheKeyBackAfterValidationAndLeavesTheValue) {
  EditStage stage;
  stage.grid->SetCells(1, 2, "7");
  stage.grid->SetRow(2);
  TGridSpin* spin = OpenSpin(stage, 7);
  // The editor now differs from the cell's 7, so a missing commit would show.
  spin->SetValue(8);
  Events validated;
  stage.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool&) { validated.push_back(Value); };
  // Up does not spin the value here: it commits 8 through the validation and moves the grid from
  // row 2 to row 1. Had the key also spun, the editor would show 9.
  spin->Perform(WM_KEYDOWN, VK_UP, 0);
  Application->ProcessMessages();
  EXPECT_EQ(validated, Events{"8"});
  EXPECT_EQ(stage.grid->Cells(1, 2), "8");
  EXPECT_EQ(stage.grid->Row(), 1);
  EXPECT_EQ(spin->Value(), 8);
  EXPECT_TRUE(stage.grid->Focused());
}

// The drop-down road through the grid: F2 on a cell of a drop-down type.
struct DropDownStage : EditStage {
  // Prepares and shows the grid with one cell of the given type, then puts a counter in front of
  // the grid's window procedure. The old procedure is kept and called for each message, so the
  // grid behaves as usual while the EditDone messages are counted.
  explicit DropDownStage(TEditorType Type, const std::string& Text = "12") {
    grid->DefaultEditor = Type;
    grid->SetCells(1, 1, Text);
    Show();
    Record();
    doneMessages = 0;
    const UINT done = GridMessages().EditDone;
    TWndMethod old = grid->WindowProc;
    grid->WindowProc = [this, old, done](TMessage& M) {
      if (M.Msg == done) ++doneMessages;
      old(M);
    };
  }
  // The wrapper holds a pointer to this object, and the members here are gone before the base
  // stage is torn down. It is taken off first, so that a late message cannot reach a destroyed
  // counter.
  ~DropDownStage() { grid->WindowProc = nullptr; }
  // EditDone messages that have reached the grid; one finished edit is expected to bring exactly
  // one.
  int doneMessages = 0;
};

TEST(DropDownEditors, F2OpensTheDropDownOverTheCellWithItsTextAndFocus) {
  DropDownStage stage(edCalculatorDropDown);
  stage.Key(VK_F2);
  TGridCalculatorDropDown* d = stage.Cycle().Editors().GetCalculatorDropDownEditor();
  ASSERT_TRUE(d->Visible());
  EXPECT_TRUE(d->Focused());
  EXPECT_EQ(d->GetText(), "12");
  const TRect r = stage.grid->CellRect(1, 1);
  EXPECT_EQ(d->Left(), r.Left);
  EXPECT_EQ(d->Top(), r.Top);
  // The editor is one pixel narrower than the cell.
  EXPECT_EQ(d->Width(), r.Width() - 1);
  EXPECT_EQ(stage.Cycle().ActiveEditorControl(), d);
  EXPECT_TRUE(stage.grid->EditorActive());
}

// The three ways out of an open editor. Enter and Esc both end the edit, with one message and one
// EditingDone event, and differ only in what the cell holds; a refused value ends nothing.
TEST(DropDownEditors, EnterCommitsOnceEscBringsTheCellBackARefusalKeepsTheEditorOpen) {
  enum Way { enter, escape, refused };
  for (Way way : {enter, escape, refused}) {
    SCOPED_TRACE(way);
    // The time picker shows hours, minutes and seconds.
    DropDownStage stage(edTimePickerDropDown, "10:00:00");
    // Only the refused way gets a validation handler; the other two commit or cancel without one.
    if (way == refused)
      stage.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool& Valid) {
        stage.events.push_back("Validate " + Value);
        Valid = false;
      };
    stage.Key(VK_F2);
    TGridTimepickerDropDown* d = stage.Cycle().Editors().GetTimePickerDropDownEditor();
    ASSERT_TRUE(d->Visible());
    d->SetPlainText("11:30:00");
    stage.Key(way == escape ? VK_ESCAPE : VK_RETURN);
    Application->ProcessMessages();
    if (way == refused) {
      EXPECT_TRUE(d->Visible());
      EXPECT_TRUE(stage.Cycle().Editors().ValidationFailed);
      EXPECT_EQ(stage.grid->Row(), 1);
      // The checks below describe a closed editor, which does not apply after a refusal.
      continue;
    }
    EXPECT_FALSE(d->Visible());
    EXPECT_EQ(stage.grid->Cells(1, 1), way == enter ? "11:30:00" : "10:00:00");
    EXPECT_EQ(stage.doneMessages, 1);
    EXPECT_EQ(std::count(stage.events.begin(), stage.events.end(), "EditingDone"), 1);
    EXPECT_TRUE(stage.grid->Focused());
    EXPECT_FALSE(stage.grid->EditorActive());
  }
}

// A sum typed into a calculator cell: Enter works it out and the cell keeps what the editor shows.
TEST(DropDownEditors, EnterInACalculatorCellStoresTheResultItShows) {
  // The locale comes before the stage, and it decides the decimal comma in the expected "30,00".
  ScopedLocale locale(GermanLocale());
  DropDownStage stage(edCalculatorDropDown, "12");
  stage.Key(VK_F2);
  TGridCalculatorDropDown* d = stage.Cycle().Editors().GetCalculatorDropDownEditor();
  ASSERT_TRUE(d->Visible());
  // Typed behind the 12 already in the editor, the sum is worked out from left to right: 12 + 3 is
  // 15, times 2 is 30. Multiplication first would give 18.
  stage.Type("+3*2");
  stage.Key(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_FALSE(d->Visible());
  EXPECT_EQ(stage.grid->Cells(1, 1), d->GetText());
  EXPECT_EQ(stage.grid->Cells(1, 1), "30,00");
  EXPECT_EQ(stage.doneMessages, 1);
}

TEST(DropDownEditors, UpWithThePopUpOpenCommitsWithoutMovingAltDownOpensIt) {
  DropDownStage stage(edControlDropDown, "a");
  // Row 2 has a data row above it, so Up would have somewhere to go and staying in the row means
  // something.
  stage.grid->SetRow(2);
  stage.grid->SetCells(1, 2, "a");
  stage.Key(VK_F2);
  TGridControlDropDown* d = stage.Cycle().Editors().GetControlDropDownEditor();
  ASSERT_TRUE(d->Visible());
  // The Alt flag in the key data makes Down open the pop-up; without it the key would leave the
  // cell.
  d->Perform(WM_KEYDOWN, VK_DOWN, KF_ALTDOWN_DATA);
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_EQ(stage.grid->Row(), 2);
  d->SetPlainText("b");
  // With the pop-up open, Up takes the new text into the cell and closes the editor, but the move
  // to the row above is left out.
  d->Perform(WM_KEYDOWN, VK_UP, 0);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 2), "b");
  EXPECT_EQ(stage.grid->Row(), 2);
  EXPECT_FALSE(d->Visible());
}

TEST(DropDownEditors, AMoveByTheArrowWithTheDropDownOpenPostsEditDoneOnce) {
  DropDownStage stage(edDetailDropDown, "x");
  stage.Key(VK_F2);
  TGridDetailPickerDropDown* d = stage.Cycle().Editors().GetDetailDropDownEditor();
  ASSERT_TRUE(d->Visible());
  d->SetPlainText("y");
  // The editor is placed but its pop-up stays closed, so Down commits and moves on to row 2.
  // Commit and move could each report the end of the edit; together they must send a single
  // message.
  d->Perform(WM_KEYDOWN, VK_DOWN, 0);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "y");
  EXPECT_EQ(stage.grid->Row(), 2);
  EXPECT_EQ(stage.doneMessages, 1);
  EXPECT_FALSE(d->Visible());
}

TEST(DropDownEditors, ATypedKeyOpensTheDropDownAndArrivesInIt) {
  // The cell starts empty and F2 is not pressed, so the text "7" can only come from the key that
  // opened the editor; losing or doubling that key would show.
  DropDownStage stage(edControlDropDown, "");
  stage.Type("7");
  TGridControlDropDown* d = stage.Cycle().Editors().GetControlDropDownEditor();
  ASSERT_TRUE(d->Visible());
  EXPECT_EQ(d->GetText(), "7");
}

TEST(DropDownEditors, AColourCellWithoutColourOpensOnTheGridColour) {
  DropDownStage stage(edColorPickerDropDown, "");
  // The colour is set before F2, because the editor picks its starting colour when it is placed.
  stage.grid->SetColor(static_cast<TColor>(0x123456));
  stage.Key(VK_F2);
  EXPECT_EQ(stage.Cycle().Editors().GetColorDropDownEditor()->SelectedColor(), static_cast<TColor>(0x123456));
}

}  // namespace

namespace {

TEST(DropDownEditors, APickedColourOrImageReachesTheGridForTheCurrentCellTheCommitMayChangeTheValue) {
  {
    DropDownStage stage(edColorPickerDropDown, "");
    std::vector<std::string> picked;
    // Two events at two moments: OnColorSelect reports the pick while the editor is still open,
    // OnColorSelected runs at the commit and gets colour and text by reference. Here it turns red
    // into lime and "gruen", and the cell takes those.
    stage.grid->OnColorSelect = [&](TObject*, int ACol, int ARow, TColor Color, const std::string&) {
      picked.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(Color));
    };
    stage.grid->OnColorSelected = [](TObject*, int, int, TColor& Color, std::string& Value) {
      Color = clLime;
      Value = "gruen";
    };
    stage.Key(VK_F2);
    TGridColorDropDown* d = stage.Cycle().Editors().GetColorDropDownEditor();
    d->SetSelectedColor(clRed);  // picks the list's "Red"
    EXPECT_EQ(picked, std::vector<std::string>{"1,1 " + std::to_string(clRed)});
    stage.grid->CloseCellEditor();
    Application->ProcessMessages();
    EXPECT_EQ(stage.grid->Cells(1, 1), "gruen");
    EXPECT_EQ(stage.grid->GetCellColor(1, 1), clLime);
  }
  {
    DropDownStage stage(edImagePickerDropDown, "");
    std::vector<int> picked;
    stage.grid->OnImageSelect = [&](TObject*, int, int, int Index) { picked.push_back(Index); };
    // Starts at a number no item or image here has, so a handler that is not called is noticed.
    int committed = -2;
    stage.grid->OnImageSelected = [&](TObject*, int, int, int& Index) { committed = Index; };
    stage.Key(VK_F2);
    TGridImageDropDown* d = stage.Cycle().Editors().GetImageDropDownEditor();
    // Item numbers 0 to 2 carry images 10 to 12, which keeps the two apart: the pick reports item
    // 2, the commit hands over image 12.
    for (int i = 0; i < 3; ++i) d->Items().Add()->ImageIndex = 10 + i;
    d->SetItemIndex(2);
    EXPECT_EQ(picked, std::vector<int>{2});
    stage.grid->CloseCellEditor();
    EXPECT_EQ(committed, 12);  // the chosen item's image
  }
  // The grid drop-down's grid is the string grid the editor set-up reaches.
  DropDownStage stage(edQvGridDropDown, "");
  TGridQvGridDropDown* d = stage.Cycle().Editors().GetQvGridDropDownEditor();
  EXPECT_NE(d->GetDropDownGrid(), nullptr);
  EXPECT_EQ(d->GetDropDownGrid(), d->GetStringGrid());
}

}  // namespace

// A style reaches the drop-down editors already made (and only those of its list); a metro colour
// record reaches them and the in-place editors' buttons, and an editor made afterwards takes it
// when it is made.
TEST(GridEditorLooks, StylesAndMetroColoursReachTheEditorsAlreadyMade) {
  EditStage stage;
  TQvStringGrid& g = *stage.grid;
  TGridEditors& editors = stage.Cycle().Editors();
  TQvCustomDropDown* colour = editors.GetColorDropDownEditor();
  TQvCustomDropDown* memo = editors.GetMemoDropDownEditor();
  TQvCustomDropDown* track = editors.GetTrackbarDropDownEditor();
  // The track bar must start on another style than the one set next, otherwise the check that it
  // is left alone would prove nothing.
  ASSERT_EQ(track->UIStyle(), tsCustom);
  g.SetUIStyle(tsOffice2019Black);
  EXPECT_EQ(colour->UIStyle(), tsOffice2019Black);
  EXPECT_EQ(memo->UIStyle(), tsOffice2019Black);
  EXPECT_EQ(track->UIStyle(), tsCustom) << "the track bar is not among the styled editors";
  EXPECT_EQ(editors.DropDownMade(DropDownKindIndex(edCalculatorDropDown)), nullptr) << "none is made for it";
  g.SetLook(glSoft);
  EXPECT_EQ(memo->UIStyle(), tsWindowsXP);

  TMetroColors m{};
  // Gives each slot a colour of its own, for example 0x100011 in slot 0 and 0x700011 in slot 6, so
  // a button colour taken from the wrong slot is caught.
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<TColor>(0x100000 * (i + 1) + 0x11);
  g.ApplyMetroStyle(m);
  // Unlike the style, the metro colours reach the track bar too.
  for (TQvCustomDropDown* d : {colour, memo, track}) {
    EXPECT_EQ(d->ButtonColor, m[0]);
    EXPECT_EQ(d->ButtonColorHot, m[9]);
    EXPECT_EQ(d->ButtonColorDown, m[6]);
  }
  TGridCombo& combo = *editors.Combo();
  EXPECT_EQ(combo.ButtonColor, m[0]);
  EXPECT_EQ(combo.ButtonColorHot, m[9]);
  EXPECT_EQ(combo.ButtonColorDown, m[6]);
  EXPECT_EQ(combo.ButtonBorderColor, m[1]);
  // The border differs by editor: the combo's takes the grid's background colour, the date
  // picker's below takes slot 0.
  EXPECT_EQ(combo.BorderColor(), g.Color());
  EXPECT_TRUE(combo.Flat());
  EXPECT_EQ(editors.EditBtn()->Button()->ButtonColor, m[0]);
  // The spin editor and the date picker are first made here, after the colours were applied, so
  // they show that the grid keeps the record for later editors.
  TGridSpin* spin = editors.GetSpinEditor();
  EXPECT_EQ(spin->Button()->ButtonColorHot, m[9]);
  TGridDatePicker* picker = editors.GetDatePickerEditor();
  EXPECT_EQ(picker->ButtonColorDown, m[6]);
  EXPECT_EQ(picker->BorderColor(), m[0]);
  EXPECT_TRUE(picker->MetroLook());
  EXPECT_EQ(g.GetDatePickerControl(), static_cast<TWinControl*>(picker)) << "the style code reaches the same picker";
}

// The grid's colour and image cells edited with their pickers: open, choose with the mouse, Enter.
namespace {

TEST(PickerEditors, AColourCellTakesTheChosenColourAndItsTextTheSelectEventFiresOnce) {
  DropDownStage stage(edColorPickerDropDown, "");
  std::vector<std::string> picked;
  stage.grid->OnColorSelect = [&](TObject*, int ACol, int ARow, TColor Color, const std::string& Value) {
    picked.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(Color) + " " + Value);
  };
  stage.Key(VK_F2);
  TGridColorDropDown* d = stage.Cycle().Editors().GetColorDropDownEditor();
  ASSERT_TRUE(d->Visible());
  EXPECT_TRUE(picked.empty()) << "placing the editor on the cell's colour is no choice";
  d->OpenDropDown();
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->ListSelector();
  const TRect r = list->Items().Items(9)->Cell;
  // Pressing the button is enough to choose and close the list; no release is sent. The offset of
  // 2 puts the point inside the item's cell.
  list->Selector()->DispatchMouseDown(TMouseButton::mbLeft, 0, r.Left + 2, r.Top + 2, false);
  EXPECT_FALSE(d->DroppedDown());
  stage.Key(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "Red");
  EXPECT_EQ(stage.grid->GetCellColor(1, 1), clRed);
  // The click raised the event with the item's name as text, and Enter did not raise it again.
  EXPECT_EQ(picked, std::vector<std::string>{"1,1 " + std::to_string(clRed) + " Red"});
  EXPECT_FALSE(d->Visible());
}

TEST(PickerEditors, AnImageCellTakesTheChosenImageTheSelectEventFiresOnce) {
  DropDownStage stage(edImagePickerDropDown, "");
  TImageList* images = SolidImageList(stage.form.get(), {clRed, clLime, clBlue});
  stage.grid->SetGridImages(images);
  // The cell starts with image 0, so choosing image 2 is a real change.
  stage.grid->AddImageIdx(1, 1, 0, haLeft, vaTop);
  std::vector<int> picked;
  stage.grid->OnImageSelect = [&](TObject*, int, int, int Index) { picked.push_back(Index); };
  stage.Key(VK_F2);
  TGridImageDropDown* d = stage.Cycle().Editors().GetImageDropDownEditor();
  ASSERT_TRUE(d->Visible());
  // No items are added by hand: the three come from the grid's image list when the editor is
  // placed.
  ASSERT_EQ(d->Items().Count(), 3);
  EXPECT_EQ(d->GetSelectedImageIndex(), 0);
  d->OpenDropDown();
  TQvCustomItemSelector* sel = d->Selector();
  ASSERT_NE(sel, nullptr);
  const TRect r = sel->Items().Items(2)->Cell;
  sel->Selector()->DispatchMouseDown(TMouseButton::mbLeft, 0, r.Left + 2, r.Top + 2, false);
  EXPECT_FALSE(d->DroppedDown());
  stage.Key(VK_RETURN);
  Application->ProcessMessages();
  int index = -1;
  stage.grid->GetImageIdx(1, 1, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(picked, std::vector<int>{2});
}

TEST(PickerEditors, ADetailCellOpensOnItsItemAndTakesTheClickedOne) {
  DropDownStage stage(edDetailDropDown, "Apricot");
  TGridDetailPickerDropDown* d = stage.Cycle().Editors().GetDetailDropDownEditor();
  // The items have to be there before F2, since placing the editor looks the cell's text up among
  // their captions.
  for (const char* c : {"Apple", "Apricot", "Banana"}) d->Items().Add()->Caption = c;
  stage.Key(VK_F2);
  ASSERT_TRUE(d->Visible());
  EXPECT_EQ(d->ItemIndex(), 1) << "the cell's caption chooses its item";
  // The pointer opens the pop-up and clicks the last row, as a user does.
  SendClick(d->Button()->SpeedButton());
  ASSERT_TRUE(d->DroppedDown());
  TCustomItemSelector* rows = d->Selector()->Selector();
  const TRect r = d->Selector()->Items().Items(2)->Cell;
  SendClick(rows, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->Text(), "Banana");
  // The click has changed only the editor's text; the cell gets "Banana" with this Enter.
  stage.Key(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(stage.grid->Cells(1, 1), "Banana");
  EXPECT_FALSE(d->Visible());
}

TEST(PickerEditors, APickerEditorTakesTheGridsStyleWhenMadeAndWhenPlaced) {
  DropDownStage stage(edColorPickerDropDown, "");
  // No colour editor exists yet, so the first F2 both makes it and gives it the style.
  stage.grid->SetUIStyle(tsOffice2019Black);
  stage.Key(VK_F2);
  TGridColorDropDown* d = stage.Cycle().Editors().GetColorDropDownEditor();
  EXPECT_EQ(d->UIStyle(), tsOffice2019Black);
  EXPECT_EQ(d->DropDownColor, static_cast<TColor>(0x444444));
  EXPECT_EQ(d->ItemAppearance().ColorSelectedText, clWhite);
  stage.Key(VK_ESCAPE);
  Application->ProcessMessages();
  // Puts a different style on the hidden editor, so that the next F2 has something to overwrite.
  d->SetComponentStyle(tsOffice2013White);
  stage.Key(VK_F2);  // placed again: the grid's style once more
  EXPECT_EQ(d->UIStyle(), tsOffice2019Black);
  EXPECT_EQ(d->DropDownColor, static_cast<TColor>(0x444444));
}

}  // namespace
