#include "ui/dropdown/detail_dropdown.h"

int TQvDetailDropDown::IndexOfCaption(const std::string& Text) {
  for (int i = 0; i < items_.Count(); ++i)
    if (items_.Items(i)->Caption == Text) return i;
  return -1;
}

void TQvDetailDropDown::SetItemIndex(int Value) {
  if (Value == itemIndex_) return;
  if (Value == -1) {
    itemIndex_ = -1;
    SetPlainText("");
    return;
  }
  if (Value < 0 || Value >= items_.Count()) return;
  itemIndex_ = Value;
  SetPlainText(items_.Items(Value)->Caption);
  SelectAll();
  Invalidate();
  if (OnSelect) OnSelect(this);
}
