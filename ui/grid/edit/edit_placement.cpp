// Placing the special editor of the current editor type over its cell: the frame every type
// shares (flags, the cell's merged rectangle, the typed character), then the type's own steps.
#include <cmath>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/gui/forms.h"
#include "ui/controls/date_texts.h"
#include "ui/core/cell_text.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/placement_dropdown.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

namespace {

// The cell's place and looks as every editor takes them.
struct TPlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int RealCol = 0;
  // Replaced by GetEditorLooks with the colour the cell is painted in.
  TColor Color = clWindow;
};

void Place(TControl& Editor, const TPlace& P) {
  Editor.SetBounds(P.Left, P.Top, P.Width, P.Height);
}

// A typed character that started the edit goes to the editor as if typed there.
void RepostTypedChar(TControl& Editor, char Typed) {
  // The cast keeps characters above 127 positive: 0xE9 is sent as 233 and not as a huge
  // sign-extended value. Zero means no key started the edit. Since it is posted, the character
  // arrives after the editor has its text and the focus.
  if (Typed != 0) PostMessage(Editor.Handle(), WM_CHAR, static_cast<unsigned char>(Typed), 0);
}

// A cell's number as the float spin reads it: leading characters that are no part of a number
// and the thousand separators dropped, the decimal separator as ".".
std::string SpinNumberText(const std::string& Text) {
  // With "," as decimal and "." as thousand separator, "$ 1.234,50" loses "$ " in the first loop,
  // then the point, and comes out as "1234.50". Text without a digit, minus or decimal separator
  // gives an empty string. Whatever follows the number is kept.
  std::string out;
  const char decimal = FormatSettings.DecimalSeparator, thousand = FormatSettings.ThousandSeparator;
  std::size_t i = 0;
  while (i < Text.size() && !IsDigitChar(Text[i]) && Text[i] != '-' && Text[i] != decimal) ++i;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == thousand) continue;
    out += c == decimal ? '.' : c;
  }
  return out;
}

// The grid looks whose combos are drawn flat and etched.
bool FlatComboLook(TGridLook Look) {
  // Compares by the order of the enumeration, so a look inserted between glZUV and glOffice2007
  // becomes flat too.
  return Look == glSoft || (Look >= glZUV && Look <= glOffice2007);
}

template <class Combo>
void SetComboLook(Combo& C, TGridLook Look) {
  C.SetFlat(FlatComboLook(Look));
  C.SetEtched(FlatComboLook(Look));
}

// Visible and enabled come first, because a hidden or disabled control cannot take the focus.
void ShowAndFocus(TWinControl& Editor, TColor Color) {
  Editor.SetVisible(true);
  Editor.SetEnabled(true);
  Editor.SetColor(Color);
  if (Editor.CanFocus()) Editor.SetFocus();
}

}  // namespace

// Asks the grid for the colours it would paint the cell with when selected and focused. The grid's
// own font and colour go in as defaults, so a cell without looks of its own keeps them. The brush
// colour and the font are what callers get; gradient, alignment and wrapping are dropped.
void GetEditorLooks(TQvStringGrid& Grid, int ACol, int ARow, TColor& Color, TFont& Font) {
  TCellGradientDirection direction = GradientVertical;
  bool wrap = false;
  TVAlignment valign = vtaTop;
  TAlignment halign = taLeftJustify;
  Font.Assign(Grid.Font());
  TBrush brush;
  brush.SetColor(Grid.Color());
  TColor mirrorTo = clNone, mirror = clNone, to = clNone;
  TGridDrawState state = gdSelected | gdFocused;
  Grid.GetCellColors(ACol, ARow, direction, wrap, valign, halign, Font, mirrorTo, mirror, to, brush, true,
                     false, false, state);
  Color = brush.Color();
}

// One editor's showing: the cell's place and looks and the text it opens on, then a step per kind
// of editor that fills, places and focuses it.
struct TGridEditCycle::TEditorShow {
  TGridEditCycle& E;
  TQvStringGrid& grid;
  TGridEditors& editors;
  // ACol is the display column and real the stored one. Members are initialised in the order they
  // are declared, so real, which is computed through grid, has to stay below it.
  const int ACol, ARow, real;
  TPlace p;
  TFont font;
  std::string editText;

  TEditorShow(TGridEditCycle& AEdit, int AACol, int AARow)
      : E(AEdit), grid(AEdit.grid_), editors(*AEdit.editors_), ACol(AACol), ARow(AARow),
        real(grid.DisplToRealCol(AACol)) {
    // A cell from 100 to 180 gives an editor at 100, 79 wide, which leaves the last pixel to the
    // grid line. Right to left the line is on the other side: the editor starts at 101 and is 78
    // wide.
    TRect r = grid.GetMergedCellRect(ACol, ARow);
    if (grid.UseRightToLeftAlignment()) ++r.Left;
    p.Left = r.Left;
    p.Top = r.Top;
    p.Width = r.Right - r.Left - 1;
    p.Height = r.Bottom - r.Top - 1;
    p.RealCol = real;
    GetEditorLooks(grid, ACol, ARow, p.Color, font);
    // The text comes through the same call an in-place edit uses, so it can differ from the stored
    // cell text.
    editText = E.GridGetEditText(ACol, ARow);
  }

  void CheckBox();
  void Button();
  void Spin();
  void SpinValue(TGridSpin& Spin);
  void Combo();
  void SelectComboItem(TGridCombo& Combo, bool& AutoSelected);
  void DropCombo(TGridCombo& Combo, bool AutoSelected);
  void EditBtn();
  void UnitEditBtn();
  void UniEdit();
  void UniEditBtn();
  void UniCombo();
  void DatePicker();
  void DatePickerValue(TGridDatePicker& Picker);
  void DateTimePicker();
  void RichEdit();
  void DropDown();
};

void TGridEditCycle::TEditorShow::CheckBox() {
  TGridCheckBox& box = *editors.CheckBox();
  E.editorActive_ = true;
  Place(box, p);
  box.SetEnabled(true);
  std::string trueText;
  // The box is checked when the edit text equals the cell's true text exactly; a different
  // spelling or case leaves it unchecked.
  grid.GetCheckTrue(real, ARow, trueText);
  box.SetChecked(editText == trueText);
  ShowAndFocus(box, p.Color);
  E.activeEditor_ = &box;
}

void TGridEditCycle::TEditorShow::Button() {
  TGridButton& button = *editors.Button();
  E.editorActive_ = true;
  // One pixel larger on each side than the other editors, so the button covers the grid lines: a
  // place at 100, 79 wide, becomes 99 and 81.
  button.SetBounds(p.Left - 1, p.Top - 1, p.Width + 2, p.Height + 2);
  button.SetCaption(editText);
  // Null stands for no edit link here. The handler runs after the caption is set and can therefore
  // replace it.
  grid.DoGetEditorProp(real, ARow, nullptr);
  ShowAndFocus(button, p.Color);
  E.activeEditor_ = &button;
}

// The spin editors of whole numbers, floats, times and dates; an arrow key that started the edit
// steps the value once.
void TGridEditCycle::TEditorShow::Spin() {
  TGridSpin& spin = *editors.GetSpinEditor();
  E.editorActive_ = true;
  Place(spin, p);
  spin.SetExcelStyleDecimalSeparator(grid.ExcelStyleDecimalSeparator);
  // The handler sets up the spin before the value goes in, so its settings already hold for that
  // value.
  grid.DoGetEditorProp(real, ARow, nullptr);
  SpinValue(spin);
  ShowAndFocus(spin, p.Color);
  RepostTypedChar(spin, E.typedChar_);
  // The key that opened the editor counts as one step. Both requests are cleared afterwards, or
  // the next spin editor would step by itself.
  if (E.spinUpRequest_)
    spin.UpClick(&spin);
  else if (E.spinDownRequest_)
    spin.DownClick(&spin);
  E.spinUpRequest_ = E.spinDownRequest_ = false;
  E.activeEditor_ = &spin;
}

void TGridEditCycle::TEditorShow::SpinValue(TGridSpin& spin) {
  if (E.editorType_ == edSpinEdit) {
    spin.SetSpinType(sptNormal);
    int value = 0;
    // Text that is no whole number opens as 0.
    spin.SetValue(TryStrToInt(editText, value) ? value : 0);
  } else if (E.editorType_ == edFloatSpinEdit) {
    spin.SetSpinType(sptFloat);
    double value = 0;
    // SpinNumberText has already turned the decimal separator into a point, so the point is passed
    // here whatever the user's settings are.
    TryStrToFloat(SpinNumberText(editText), value, '.');
    spin.SetFloatValue(value);
  } else if (E.editorType_ == edTimeSpinEdit) {
    spin.SetSpinType(sptTime);
    spin.SetText(editText);
  } else {
    spin.SetSpinType(sptDate);
    double value = 0;
    // An empty or unreadable date opens on the present moment.
    spin.SetDateValue(!editText.empty() && TryTextToDateTime(editText, value) ? value : NowValue());
  }
}

void TGridEditCycle::TEditorShow::Combo() {
  TGridCombo& combo = *editors.Combo();
  E.editorActive_ = true;
  bool autoSelected = false;
  combo.SetDropDownCount(grid.ControlLook()->DropDownCount());
  combo.SetStyle(E.editorType_ == edComboEdit ? csDropDown : csDropDownList);
  // Runs before the item is looked up below, because the handler can fill the list for this cell.
  grid.DoGetEditorProp(real, ARow, nullptr);
  // The selection field's items fit the cell; the combo itself stays the cell's height (its
  // list opens in a pop-up of its own here).
  combo.SetItemHeight(p.Height - 6);
  Place(combo, p);
  // An editable combo takes the text as it is; a list combo can show nothing but one of its items.
  if (E.editorType_ == edComboEdit) {
    combo.SetText(editText);
    combo.SetMaxLength(grid.MaxComboLength);
  } else {
    SelectComboItem(combo, autoSelected);
  }
  combo.Font().SetColor(font.Color());
  // The look first: switching it puts the combo's own colour back.
  SetComboLook(combo, grid.Look);
  ShowAndFocus(combo, p.Color);
  // The list drops after the combo is placed and focused.
  DropCombo(combo, autoSelected);
  RepostTypedChar(combo, E.typedChar_);
  E.activeEditor_ = &combo;
}

// A list combo selects the cell's item; with AutoComboSelect it falls back on its first item.
void TGridEditCycle::TEditorShow::SelectComboItem(TGridCombo& combo, bool& autoSelected) {
  // The stored cell text is tried first, then the edit text. With items "Low" and "High" and a
  // cell holding "Mid", both fail: AutoComboSelect then picks item 0, "Low", and without it the
  // index stays -1 and nothing is selected.
  int index = combo.Items().IndexOf(grid.GetCells(real, ARow));
  if (index < 0) index = combo.Items().IndexOf(editText);
  autoSelected = index < 0 && grid.Navigation()->AutoComboSelect();
  if (index < 0 && autoSelected && combo.Items().Count() > 0) index = 0;
  combo.SetItemIndex(index);
}

// The combo's drop-down width and direct drop; a list combo that had to fall back on its first
// item reports that choice as a change.
void TGridEditCycle::TEditorShow::DropCombo(TGridCombo& combo, bool autoSelected) {
  // Automatic sizing wins over a set width; a DropWidth of 0 leaves the width as it is.
  if (grid.Navigation()->AutoComboDropSize())
    combo.SizeDropDownWidth();
  else if (combo.DropWidth() > 0)
    combo.SetDroppedWidth(combo.DropWidth());
  if (grid.MouseActions()->DirectComboDrop() || grid.ControlLook()->DropDownAlwaysVisible())
    combo.SetDroppedDown(true);
  if (grid.MouseActions()->DirectEdit() && grid.MouseActions()->DirectComboDrop()) {
    const TGridRect sel = grid.Selection();
    grid.DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
  }
  const int chosen = combo.ItemIndex();
  // autoSelected is also true for an empty list, where no item could be chosen, so the index is
  // checked before an item is read from it.
  if (!autoSelected || chosen < 0 || chosen >= combo.Items().Count()) return;
  if (grid.OnComboChange) grid.OnComboChange(&grid, ACol, ARow, chosen, combo.Items()[chosen]);
  if (grid.OnComboObjectChange)
    grid.OnComboObjectChange(&grid, ACol, ARow, chosen, combo.Items()[chosen], combo.Items().Objects(chosen));
}

void TGridEditCycle::TEditorShow::EditBtn() {
  TGridEditBtn& edit = *editors.EditBtn();
  E.editorActive_ = true;
  Place(edit, p);
  // Set before the text, so that the text is taken under the right mask. Types without a mask get
  // an empty one, so none stays behind from an earlier cell.
  edit.SetEditMask(E.editorType_ == edMaskEditBtn ? grid.GetEditMask(real, ARow) : std::string());
  edit.SetText(editText);
  edit.SetMaxLength(grid.MaxEditLength());
  edit.SetButtonWidth(grid.ControlLook()->DropDownButtonWidth() + 2);
  grid.DoGetEditorProp(real, ARow, nullptr);
  ShowAndFocus(edit, p.Color);
  RepostTypedChar(edit, E.typedChar_);
  E.activeEditor_ = &edit;
}

void TGridEditCycle::TEditorShow::UnitEditBtn() {
  TGridUnitEditBtn& edit = *editors.UnitEditBtn();
  E.editorActive_ = true;
  Place(edit, p);
  edit.SetMaxLength(grid.MaxEditLength());
  // Unit and text are emptied first: a cell text without a unit would otherwise leave the unit of
  // the cell edited before.
  edit.SetUnitID("");
  edit.SetText("");
  edit.SetTextWithUnit(editText);
  grid.DoGetEditorProp(real, ARow, nullptr);
  ShowAndFocus(edit, p.Color);
  RepostTypedChar(edit, E.typedChar_);
  E.activeEditor_ = &edit;
}

void TGridEditCycle::TEditorShow::UniEdit() {
  const TPoint offset = kTextOffset;
  const bool single = E.editorType_ == edUniEdit;
  TWinControl* edit = single ? static_cast<TWinControl*>(editors.UniEdit())
                             : static_cast<TWinControl*>(editors.UniMemo());
  E.editorActive_ = true;
  // Set in by the text offset and the grid's text margins, unlike the editors that fill the cell
  // through Place.
  edit->SetBounds(p.Left + offset.X + 1, p.Top + offset.Y + 1, p.Width - grid.GetTextMarginWidth() - 2,
                  p.Height - grid.GetTextMarginHeight() - 2);
  edit->Font().Assign(font);
  const std::u16string text = E.EditorWideText(ACol, ARow);
  if (single)
    editors.UniEdit()->SetText(text);
  else
    editors.UniMemo()->SetText(text);
  ShowAndFocus(*edit, p.Color);
  // The memo opens with its text selected; the single-line editor gets no selection here.
  if (!single && !text.empty()) editors.UniMemo()->SelectAll();
  RepostTypedChar(*edit, E.typedChar_);
  E.activeEditor_ = edit;
}

void TGridEditCycle::TEditorShow::UniEditBtn() {
  TGridUniEditBtn& edit = *editors.UniEditBtn();
  E.editorActive_ = true;
  Place(edit, p);
  ShowAndFocus(edit, p.Color);
  edit.Font().Assign(font);
  edit.SetText(E.EditorWideText(ACol, ARow));
  RepostTypedChar(edit, E.typedChar_);
  E.activeEditor_ = &edit;
}

void TGridEditCycle::TEditorShow::UniCombo() {
  TGridUniCombo& combo = *editors.UniCombo();
  E.editorActive_ = true;
  // The list is closed before style and item change.
  combo.SetDroppedDown(false);
  combo.SetStyle(E.editorType_ == edUniComboEdit ? csDropDown : csDropDownList);
  const std::u16string text = E.EditorWideText(ACol, ARow);
  if (E.editorType_ == edUniComboList) combo.SetItemIndex(combo.Items().IndexOf(text));
  // With items "A" and "B" and the text "C", the list type falls back on "A", while the editable
  // type also gets item 0 but has "C" written over it below. Unlike Combo, this fallback does not
  // ask for AutoComboSelect and reports no change.
  if (combo.ItemIndex() < 0 && combo.Items().Count() > 0) combo.SetItemIndex(0);
  Place(combo, p);
  if (E.editorType_ == edUniComboEdit || combo.Items().IndexOf(text) >= 0) combo.SetText(text);
  combo.Font().Assign(font);
  SetComboLook(combo, grid.Look);
  ShowAndFocus(combo, p.Color);
  if (grid.Navigation()->AutoComboDropSize()) combo.SizeDropDownWidth();
  if (grid.MouseActions()->DirectComboDrop() || grid.ControlLook()->DropDownAlwaysVisible())
    combo.SetDroppedDown(true);
  // Applied after the automatic sizing, not instead of it as in DropCombo.
  if (combo.DropWidth() > 0) combo.SetDroppedWidth(combo.DropWidth());
  E.activeEditor_ = &combo;
}

// The date and time pickers: the cell's date (or time), or now.
void TGridEditCycle::TEditorShow::DatePicker() {
  // Where the platform has no picker, nothing is shown and activeEditor_ stays null.
  if (!kDatePickerAvailable) return;
  TGridDatePicker& picker = *editors.GetDatePickerEditor();
  E.editorActive_ = true;
  picker.SetParent(&grid);
  // The value goes in before the property handler runs, so the handler can still change it.
  DatePickerValue(picker);
  grid.DoGetEditorProp(real, ARow, nullptr);
  Place(picker, p);
  ShowAndFocus(picker, p.Color);
  if (E.editorType_ != edTimeEdit) {
    // F4 is the key that opens the picker's calendar. The time editor has no calendar and is
    // skipped, along with the typed character.
    if (grid.MouseActions()->DirectDateDrop()) picker.Perform(WM_KEYDOWN, VK_F4, 0);
    RepostTypedChar(picker, E.typedChar_);
  }
  E.activeEditor_ = &picker;
}

void TGridEditCycle::TEditorShow::DatePickerValue(TGridDatePicker& picker) {
  if (E.editorType_ == edTimeEdit) {
    picker.SetKind(dtkTime);
    double time = 0;
    // An empty or unreadable time opens on the present moment.
    if (!editText.empty() && TryTextToTime(editText, time)) picker.SetTime(time);
    else picker.SetDateTime(NowValue());
    return;
  }
  picker.SetKind(dtkDate);
  // Starts as now, so a handler that leaves the date alone opens the picker on the present day.
  double date = NowValue();
  if (grid.OnCustomStrToDate && !editText.empty()) {
    // The handler's date stands as it gives it.
    grid.OnCustomStrToDate(&grid, editText, date);
    picker.SetDateTime(date);
  } else {
    picker.LoadCellDate(editText);
  }
  picker.SetDateMode(E.editorType_ == edDateEditUpDown ? dmUpDown : dmComboBox);
}

void TGridEditCycle::TEditorShow::DateTimePicker() {
  if (!kDatePickerAvailable) return;
  TGridDateTimePicker& picker = *editors.GetDateTimePickerEditor();
  E.editorActive_ = true;
  picker.SetParent(&grid);
  double value = NowValue();
  // Assigned again after a failed parse, because the attempt may have written to value.
  if (!editText.empty() && !TryTextToDateTime(editText, value)) value = NowValue();
  // Keeps the moment the editor opened on next to the picker's own value.
  editors.DateTimeEditValue = value;
  picker.SetDateTime(value);
  picker.SetKind(dkDateTime);
  picker.SetBorderStyle(bsNone);
  int left = p.Left, width = p.Width;
  // A negative minimum switches the widening off. A cell at 250, 60 wide, with a minimum of 120 in
  // a client 320 wide would reach 370, so left becomes 250 + 60 - 120 = 190 and the right edge
  // stays at the cell's 310.
  if (picker.MinimumWidth >= 0 && p.Width < picker.MinimumWidth) {
    width = picker.MinimumWidth;
    if (left + width > grid.ClientWidth()) left = p.Left + p.Width - picker.MinimumWidth;
  }
  // The picker covers at least the cell's height and keeps its own when that is larger.
  picker.SetBounds(left, p.Top, width, picker.Height() < p.Height ? p.Height : picker.Height());
  grid.DoGetEditorProp(real, ARow, nullptr);
  ShowAndFocus(picker, p.Color);
}

void TGridEditCycle::TEditorShow::RichEdit() {
  TQvRichEdit& rich = *editors.GetRichEditEditor();
  E.editorActive_ = true;
  rich.SetParent(&grid);
  rich.SetBorderStyle(bsNone);
  rich.SetHideSelection(false);
  Place(rich, p);
  rich.SetColor(p.Color);
  grid.DoGetEditorProp(real, ARow, nullptr);
  // Text, selection and layout are set up between Lock and Unlock. ShowAndFocus is not used,
  // because the text rectangle has to be set between enabling the control and giving it the focus.
  rich.Lock();
  grid.CellToRichEdit(real, ARow, &rich);
  if (grid.Navigation()->EditSelectAll()) rich.SetSel(0, static_cast<int>(rich.WideText().size()));
  rich.SetVisible(true);
  rich.SetEnabled(true);
  // For a place of 79 by 19 the text runs from 2, 2 to 78, 18.
  rich.SetFormatRect(Rect(2, 2, p.Width - 1, p.Height - 1));
  if (rich.CanFocus()) rich.SetFocus();
  RepostTypedChar(rich, E.typedChar_);
  rich.Unlock();
  E.activeEditor_ = &rich;
}

// The drop-down editors open over the cell from their own part.
void TGridEditCycle::TEditorShow::DropDown() {
  E.editorActive_ = true;
  // Measured afresh, so these editors do not get the pixel the constructor takes off for
  // right-to-left grids.
  const TRect r = grid.GetMergedCellRect(ACol, ARow);
  TDropDownCell cell;
  cell.Col = ACol;
  cell.RealCol = real;
  cell.Row = ARow;
  cell.Left = r.Left;
  cell.Top = r.Top;
  cell.Width = r.Right - r.Left - 1;
  cell.Height = r.Bottom - r.Top - 1;
  cell.Color = p.Color;
  // The drop-downs open on the text of the grid's current cell, not on editText as most other
  // editors do.
  cell.EditText = grid.GetCurrentCellText();
  cell.TypedChar = E.typedChar_;
  E.activeEditor_ = ShowDropDownCellEditor(editors, E.editorType_, cell);
}

// Sets the flags an open special editor is known by, then runs the step for its type. CanEditShow
// calls this for types that are not text editors, after editorType_ has been chosen.
void TGridEditCycle::ShowCellEditor(int ACol, int ARow) {
  editStarted_ = true;
  specialShown_ = true;
  editingDonePending_ = true;
  // Emptied first, so a type that shows nothing does not leave the previous editor registered.
  activeEditor_ = nullptr;
  // Off for edit links, whose Enter is handled in EditLinkKey.
  enterHandling_ = editorType_ != edCustom;
  TEditorShow show(*this, ACol, ARow);
  switch (editorType_) {
    case edCheckBox: show.CheckBox(); break;
    case edButton: show.Button(); break;
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: show.Spin(); break;
    case edComboEdit:
    case edComboList: show.Combo(); break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edMaskEditBtn: show.EditBtn(); break;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn: show.UnitEditBtn(); break;
    case edUniEdit:
    case edUniMemo: show.UniEdit(); break;
    case edUniEditBtn: show.UniEditBtn(); break;
    case edUniComboEdit:
    case edUniComboList: show.UniCombo(); break;
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: show.DatePicker(); break;
    case edDateTimeEdit: show.DateTimePicker(); break;
    case edRichEdit: show.RichEdit(); break;
    case edCustom:
      // A custom type without a link set shows no editor.
      if (editLink_) ShowEditLink(*editLink_, ACol, ARow);
      break;
    default:
      break;
  }
  // The switch has no case for the drop-down types; they pass through its default and are picked
  // up here.
  if (IsDropDownEditorType(editorType_)) show.DropDown();
  // Cleared once the editor has had it, or the next edit would start with the same character.
  typedChar_ = 0;
}

std::u16string TGridEditCycle::EditorWideText(int ACol, int ARow) {
  std::u16string text = WideCellText(grid_.DisplToRealCol(ACol), ARow);
  // The handler sees the decoded text and can replace it for the editor alone; the cell is not
  // written.
  if (grid_.OnGetEditWideText) grid_.OnGetEditWideText(&grid_, ACol, ARow, text);
  return text;
}

// To be called while the link still exists, since its control is asked for below. A link that is
// not the current one changes nothing.
void TGridEditCycle::ForgetEditLink(TEditLink* Link) {
  if (editLink_ != Link) return;
  editLink_ = nullptr;
  // The function holds a bare pointer to the link, so it has to go together with editLink_.
  grid_.EditLinkDropDown = nullptr;
  if (activeEditor_ == Link->GetEditorControl()) activeEditor_ = nullptr;
}

// The link is not owned here: editLink_ and the function below keep bare pointers, and
// ForgetEditLink has to run before the link is destroyed. The function reads DropDown at the time
// it is called, so later changes of it count.
void TGridEditCycle::SetEditLink(TEditLink* Value) {
  editLink_ = Value;
  if (Value) Value->SetGrid(&grid_);
  if (Value)
    grid_.EditLinkDropDown = [Value] { return Value->DropDown; };
  else
    grid_.EditLinkDropDown = nullptr;
}

void TGridEditCycle::ShowEditLink(TEditLink& Link, int ACol, int ARow) {
  const int real = grid_.DisplToRealCol(ACol);
  TRect cell = grid_.GetMergedCellRect(ACol, ARow);
  if (grid_.UseRightToLeftAlignment()) ++cell.Left;
  editorActive_ = true;
  Link.SetGrid(&grid_);
  Link.EditCol = real;
  Link.EditRow = ARow;
  // EditLinkKey writes this text back into the editor on Esc.
  Link.StartText = grid_.Cells(real, ARow);
  const double scale = grid_.ScaleFactor;
  TRect place = cell;
  if (Link.EditStyle == esPopup) {
    if (Link.AutoPopupWidth) Link.PopupWidth = cell.Right - cell.Left;
    // Made once and reused for later cells. The link is the form's owner, so the form goes with
    // it, and the handler below may hold a bare pointer to the link.
    if (!Link.PopupForm) {
      Link.PopupForm = new TForm(&Link);
      Link.PopupForm->SetName("gridform" + Link.Name());
    }
    TForm& form = *Link.PopupForm;
    const TPoint cellOnScreen = grid_.ClientToScreen(Point(cell.Left, cell.Top));
    // -1 means no fixed position: the pop-up then opens over the cell's corner on the screen.
    const int left = Link.PopupLeft != -1 ? Link.PopupLeft : cellOnScreen.X;
    const int top = Link.PopupTop != -1 ? Link.PopupTop : cellOnScreen.Y;
    TEditLink* link = &Link;
    form.OnDeactivate = [link](TObject*) { link->PopupDeactivate(); };
    form.SetFormStyle(fsStayOnTop);
    form.SetBorderStyle(bsNone);
    // Shown with no size first and given its real one after, so no empty frame appears at full
    // size before the editor is in it.
    form.SetBounds(left, top, 0, 0);
    form.Show();
    // A PopupWidth of 200 at a scale of 1.5 gives a form 300 wide.
    const int width = static_cast<int>(std::lround(Link.PopupWidth * scale));
    const int height = static_cast<int>(std::lround(Link.PopupHeight * scale));
    form.SetBounds(left, top, width, height);
    Link.CreateEditorControl(&form);
    // Inside a pop-up the editor fills the form, so its place starts at 0, 0 and is no longer the
    // cell's rectangle.
    place = Rect(0, 0, width, height);
  } else {
    Link.CreateEditorControl(&grid_);
  }
  Link.PlaceEditor(place);
  Link.SetEditorVisible(true);
  TColor color = clWindow;
  TFont font;
  GetEditorLooks(grid_, ACol, ARow, color, font);
  Link.ApplyCellLook(color, font);
  Link.ApplyProperties();
  // The handler gets the link itself here, where the built-in editors pass null. It runs after the
  // cell's look and the link's own properties, so it has the last word on both.
  grid_.DoGetEditorProp(real, ARow, &Link);
  // Raised just while the text is fetched and then put back, so other editors keep the grid's own
  // setting.
  const bool tags = grid_.EditWithTags;
  if (Link.WantsTaggedText) grid_.EditWithTags = true;
  const std::string text = GridGetEditText(ACol, ARow);
  grid_.EditWithTags = tags;
  Link.WriteEditorText(text);
  Link.FocusEditor(true);
  editingDonePending_ = true;
  TWinControl* control = Link.GetEditorControl();
  // A link may have no control of its own; then there is nowhere to send the typed character, and
  // activeEditor_ becomes null.
  if (control) RepostTypedChar(*control, typedChar_);
  activeEditor_ = control;
}
