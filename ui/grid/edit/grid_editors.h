// The special editors of a string grid: one instance of each kind, owned by the grid (its owner
// and parent), made with the grid or on first use through a getter each, hidden and disabled
// between edits. Also the small state the editors and the editor cycle share beyond the cycle's
// own: the refusal of a handed-back key, a click that opened the editor, the wide text a wide
// editor hands over and the date-time value an edit started with.
#pragma once

#include <string>

#include "ui/style/style_if.h"

class TQvStringGrid;
class TGridCombo;
class TGridEditBtn;
class TGridUnitEditBtn;
class TGridUniEdit;
class TGridUniMemo;
class TGridUniEditBtn;
class TGridUniCombo;
class TGridCheckBox;
class TGridButton;
class TGridSpin;
class TGridDatePicker;
class TGridDateTimePicker;
class TQvRichEdit;
class TGridTrackbarDropDown;
class TGridMemoDropDown;
class TGridCalculatorDropDown;
class TGridTimepickerDropDown;
class TGridDetailPickerDropDown;
class TGridGridDropDown;
class TGridColorDropDown;
class TGridImageDropDown;
class TGridQvGridDropDown;
class TGridControlDropDown;
class TQvCustomDropDown;

class TGridEditors {
public:
  explicit TGridEditors(TQvStringGrid& Grid);
  TGridEditors(const TGridEditors&) = delete;
  TGridEditors& operator=(const TGridEditors&) = delete;
  ~TGridEditors();

  TQvStringGrid& Grid() const { return grid_; }

  // --- made with the grid
  TGridCombo* Combo() const { return combo_; }
  TGridEditBtn* EditBtn() const { return editBtn_; }
  TGridUnitEditBtn* UnitEditBtn() const { return unitEditBtn_; }
  TGridUniEdit* UniEdit() const { return uniEdit_; }
  TGridUniMemo* UniMemo() const { return uniMemo_; }
  TGridUniEditBtn* UniEditBtn() const { return uniEditBtn_; }
  TGridUniCombo* UniCombo() const { return uniCombo_; }
  TGridCheckBox* CheckBox() const { return checkBox_; }
  TGridButton* Button() const { return button_; }

  // --- made on first use (each getter makes its editor once)
  TGridSpin* GetSpinEditor();
  TGridDatePicker* GetDatePickerEditor();
  TGridDateTimePicker* GetDateTimePickerEditor();
  TQvRichEdit* GetRichEditEditor();
  // The hidden rich edit that turns RTF cell text into plain text (the grid's converter).
  TQvRichEdit* GetHiddenRichEdit();
  TGridTrackbarDropDown* GetTrackbarDropDownEditor();
  TGridMemoDropDown* GetMemoDropDownEditor();
  TGridCalculatorDropDown* GetCalculatorDropDownEditor();
  TGridTimepickerDropDown* GetTimePickerDropDownEditor();
  TGridDetailPickerDropDown* GetDetailDropDownEditor();
  TGridGridDropDown* GetGridDropDownEditor();
  TGridColorDropDown* GetColorDropDownEditor();
  TGridImageDropDown* GetImageDropDownEditor();
  TGridQvGridDropDown* GetQvGridDropDownEditor();
  TGridControlDropDown* GetControlDropDownEditor();
  // The drop-down editors made so far take a style (colour picker, image picker, grid, detail
  // picker, time picker, calculator, memo) or a metro colour record (memo, track bar, time
  // picker, calculator, grid of the grid kind, detail picker, grid, colour picker, image picker).
  void SetDropDownsUIStyle(DERIRerur Style);
  void ApplyDropDownsMetroColors(const TMetroColors& Colors);
  // The in-place editors take a metro colour record: the edit button's, the combo's and the
  // spin editor's button, and the date picker with its metro look.
  void ApplyMetroColors(const TMetroColors& Colors);
  // The drop-down editors made so far (null where none was needed yet), in the order above.
  static constexpr int kDropDownKinds = 10;
  TQvCustomDropDown* DropDownMade(int Index) const { return dropDowns_[Index]; }
  bool SpinMade() const { return spin_ != nullptr; }
  bool DatePickerMade() const { return datePicker_ != nullptr; }
  bool DateTimePickerMade() const { return dateTimePicker_ != nullptr; }

  // --- state the editors and the cycle share
  // A handed-back Enter or arrow was refused by the validation: the grid does not move.
  bool ValidationFailed = false;
  // A click opened the editor: the editor puts its caret under the mouse and clears this.
  bool OpenedByClick = false;
  // The text a wide editor hands over when it loses the focus.
  std::u16string WideEditValue;
  // The date-time value a date-time edit started with (Esc goes back to it).
  double DateTimeEditValue = 0;

private:
  // The drop-down editor of one kind: made with the grid's style and colours on first use.
  template <class Wrapper>
  Wrapper* DropDown(int Index);
  TQvStringGrid& grid_;
  TGridCombo* combo_ = nullptr;
  TGridEditBtn* editBtn_ = nullptr;
  TGridUnitEditBtn* unitEditBtn_ = nullptr;
  TGridUniEdit* uniEdit_ = nullptr;
  TGridUniMemo* uniMemo_ = nullptr;
  TGridUniEditBtn* uniEditBtn_ = nullptr;
  TGridUniCombo* uniCombo_ = nullptr;
  TGridCheckBox* checkBox_ = nullptr;
  TGridButton* button_ = nullptr;
  TGridSpin* spin_ = nullptr;
  TGridDatePicker* datePicker_ = nullptr;
  TGridDateTimePicker* dateTimePicker_ = nullptr;
  TQvRichEdit* richEdit_ = nullptr;
  TQvCustomDropDown* dropDowns_[kDropDownKinds] = {};
};
