// The colour picker drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TQvColorPickerDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  virtual std::string GetColorValueText() { return {}; }
  virtual void DropDownHidden() {}
  void BeginUpdate() { ++updates_; }
  void EndUpdate() { if (updates_ > 0) --updates_; }
  virtual void AddDefaultColors() {}
  TColor SelectedColor() const { return selected_; }
  virtual void SetSelectedColor(TColor Value) { selected_ = Value; }
  TFont& ItemFont() { return itemFont_; }
  // A colour was picked in the pop-up.
  TNotifyEvent OnSelect;

private:
  int updates_ = 0;
  TColor selected_ = clNone;
  TFont itemFont_;
};
