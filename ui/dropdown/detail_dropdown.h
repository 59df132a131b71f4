// The detail drop-down: items with caption, notes and image.
#pragma once

#include "ui/dropdown/dropdown.h"

class TDetailItem : public TCollectionItem {
public:
  explicit TDetailItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  std::string Notes;
  int ImageIndex = -1;
};

using TDetailItems = TItemCollection<TDetailItem>;

class TQvDetailDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  TDetailItems& Items() { return items_; }
  virtual int IndexOfCaption(const std::string& Text);
  int ItemIndex() const { return itemIndex_; }
  // A changed index of an item selects it (its caption becomes the text, all selected, OnSelect
  // fires); -1 clears the text.
  void SetItemIndex(int Value);
  TNotifyEvent OnSelect;

private:
  TDetailItems items_;
  int itemIndex_ = -1;
};
