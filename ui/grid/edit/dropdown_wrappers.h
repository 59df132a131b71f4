// The drop-down editors of the string grid: one wrapper per drop-down kind (track bar, memo,
// calculator, time picker, detail list, multi-column list, grid, colour, image, hosted control)
// sharing one key hand-back, and the date-time picker editor.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dropdown/calculator_dropdown.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/control_dropdown.h"
#include "ui/dropdown/datetime_picker.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/dropdown/imagepicker_dropdown.h"
#include "ui/dropdown/memo_dropdown.h"
#include "ui/dropdown/multicolumn_dropdown.h"
#include "ui/dropdown/timepicker_dropdown.h"
#include "ui/dropdown/trackbar_dropdown.h"
#include "ui/grid/edit/wrapper_grid.h"

// What the ten drop-down editors share: Enter, Up and Down validate and commit, Esc brings the
// cell text back, Tab moves on, and an open pop-up ends the edit without moving. Each kind says
// how it differs through the hooks below.
template <class Base>
class TGridDropDownWrapper : public TGridEditorOf<Base> {
public:
  explicit TGridDropDownWrapper(TComponent* AOwner) : TGridEditorOf<Base>(AOwner) {}
  // The editor's text as the grid reads it.
  virtual std::string EditorText() { return this->GetText(); }

protected:
  // The text written into the cell.
  virtual std::string CommitText() { return EditorText(); }
  virtual bool ClaimsEnterAndEsc() const { return false; }
  // Whether the key goes back to the grid.
  virtual bool HandsBack(std::uint16_t Key, TShiftState Shift) {
    if (Key == VK_DOWN && (Shift & ssAlt)) return false;
    return KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_UP, VK_DOWN});
  }
  // Whether the key commits with validation (Enter, Up, Down).
  virtual bool Validates(std::uint16_t Key) const { return KeyIn(Key, {VK_RETURN, VK_UP, VK_DOWN}); }
  virtual void BeforeCommit(std::uint16_t) {}
  virtual void BeforeEscape() {}
  // The next cell's editor opens through the posted "GridEditShow" rather than at once.
  virtual bool PostsEditShow() const { return false; }
  // A click that opened the editor puts the caret under the mouse.
  virtual bool CaretFromClick() const { return false; }
  // The text shown again after an accepted commit.
  virtual void ShowText(const std::string& Text) { this->SetPlainText(Text); }

  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void TextChanged() override;
  void CMWantSpecialKey(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;

  using TGridEditorOf<Base>::grid_;
};

class TGridTrackbarDropDown : public TGridDropDownWrapper<TQvTrackBarDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;

protected:
  bool ClaimsEnterAndEsc() const override { return true; }
  bool CaretFromClick() const override { return true; }
  void ShowText(const std::string& Text) override { SetText(Text); }
};

class TGridMemoDropDown : public TGridDropDownWrapper<TQvMemoDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
  std::string EditorText() override { return GetMemoText(); }

protected:
  bool CaretFromClick() const override { return true; }
};

class TGridCalculatorDropDown : public TGridDropDownWrapper<TQvCalculatorDropdown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;

protected:
  void BeforeCommit(std::uint16_t Key) override {
    if (Key == VK_RETURN) CalcResult();
  }
  bool CaretFromClick() const override { return true; }
};

class TGridTimepickerDropDown : public TGridDropDownWrapper<TQvTimePickerDropDown> {
public:
  explicit TGridTimepickerDropDown(TComponent* AOwner) : TGridDropDownWrapper(AOwner) { FocusedSelection = false; }
};

class TGridDetailPickerDropDown : public TGridDropDownWrapper<TQvDetailDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
};

class TGridGridDropDown : public TGridDropDownWrapper<TQvMultiColumnDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;

protected:
  void BeforeEscape() override { CloseDropDown(true); }
  bool PostsEditShow() const override { return true; }
  // A text that equals a lookup text in another case (the completion keeps the typed case) is
  // committed as the lookup text, as the drop-down's own Enter would take it.
  void BeforeCommit(std::uint16_t Key) override;
};

class TGridQvGridDropDown : public TGridDropDownWrapper<TCustomQvGridDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
  // The drop-down's grid, for the grid's editor set-up; null while the drop-down has none.
  TQvStringGrid* GetDropDownGrid() const { return GetGrid() ? GetStringGrid() : nullptr; }
};

class TGridColorDropDown : public TGridDropDownWrapper<TQvColorPickerDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
  void DropDownHidden() override;

protected:
  std::string CommitText() override { return GetColorValueText(); }
  bool ClaimsEnterAndEsc() const override { return true; }
  // Tab, Enter and Esc while the pop-up is open; Home besides the others while it is closed.
  bool HandsBack(std::uint16_t Key, TShiftState Shift) override {
    if (DroppedDown()) return KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE});
    return Key == VK_HOME || TGridDropDownWrapper::HandsBack(Key, Shift);
  }
  bool Validates(std::uint16_t Key) const override { return Key == VK_RETURN; }
};

class TGridImageDropDown : public TGridDropDownWrapper<TQvImagePickerDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
};

class TGridControlDropDown : public TGridDropDownWrapper<TQvControlDropDown> {
public:
  using TGridDropDownWrapper::TGridDropDownWrapper;
};

class TGridDateTimePicker : public TGridEditorOf<TQvDateTimePicker> {
public:
  // Any owner; without a grid it is a plain picker.
  explicit TGridDateTimePicker(TComponent* AOwner);

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
};

extern template class TGridDropDownWrapper<TQvTrackBarDropDown>;
extern template class TGridDropDownWrapper<TQvMemoDropDown>;
extern template class TGridDropDownWrapper<TQvCalculatorDropdown>;
extern template class TGridDropDownWrapper<TQvTimePickerDropDown>;
extern template class TGridDropDownWrapper<TQvDetailDropDown>;
extern template class TGridDropDownWrapper<TQvMultiColumnDropDown>;
extern template class TGridDropDownWrapper<TCustomQvGridDropDown>;
extern template class TGridDropDownWrapper<TQvColorPickerDropDown>;
extern template class TGridDropDownWrapper<TQvImagePickerDropDown>;
extern template class TGridDropDownWrapper<TQvControlDropDown>;
