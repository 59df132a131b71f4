// The combo and spin editors of the string grid: the 8-bit and the wide combo (list handling,
// wheel, autocomplete, change events) and the spin edit (value keys, spin events).
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/combo_box.h"
#include "ui/controls/spin_edit.h"
#include "ui/controls/wide_strings.h"
#include "ui/grid/edit/wrapper_grid.h"

class TGridCombo : public TGridEditorOf<TQsgComboBox> {
public:
  explicit TGridCombo(TComponent* AOwner);
  // Enter typed in the combo.
  TNotifyEvent OnReturnKey;
  // Widens the list to its widest item (measured with the grid's font).
  void SizeDropDownWidth();
  // Completes the text from the items, else from the grid's lookup items.
  void DoLookup();
  int LookupIndex() const { return lookupIndex_; }
  bool LookupChanged() const { return lookupChanged_; }
  // Set when the combo handed a key to the grid.
  bool Advanced() const { return advance_; }

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  // The edit part's caret and selection (0 for a list combo).
  int CaretPos() const;
  void FireComboChange();
  bool autoComplete_ = true;
  int lookupIndex_ = -1;
  bool lookupChanged_ = false;
  bool advance_ = false;
};

class TGridUniCombo : public TGridEditorOf<TQSGUniComboBox> {
public:
  explicit TGridUniCombo(TComponent* AOwner);
  TNotifyEvent OnReturnKey;
  void SizeDropDownWidth();
  // Completes the text from the items only.
  void DoLookup();

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

private:
  void FireComboChange(TObject* Sender);
  bool autoComplete_ = true;
};

class TGridSpin : public TGridEditorOf<TQsgSpinEdit> {
public:
  explicit TGridSpin(TComponent* AOwner);
  // Fires the grid's spin event of the spin type with the value (UpDown: the up button).
  void FireSpinClick(bool UpDown);
  // Holds Value (FloatValue) within MinValue..MaxValue (the float bounds) when they differ; date
  // and time spins are not held.
  void ClampValue();
  void UpClick(TObject* Sender) override;
  void DownClick(TObject* Sender) override;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;
  void TextChanged() override;
};
