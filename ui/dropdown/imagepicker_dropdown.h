// The image picker drop-down.
#pragma once

#include "ui/dropdown/dropdown.h"

class TImageItem : public TCollectionItem {
public:
  explicit TImageItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  int ImageIndex = -1;
};

class TImageItems : public TItemCollection<TImageItem> {
public:
  TImageItem* GetItem(int Index) const { return Items(Index); }
};

class TQvImagePickerDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  TImageItems& Items() { return items_; }
  virtual void AddImagesFromList() {}
  virtual void SelectImageIndex(int) {}
  virtual int GetSelectedImageIndex() { return -1; }
  // The item picked in the pop-up (-1 none).
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value) { itemIndex_ = Value; }
  // An item was picked in the pop-up.
  TNotifyEvent OnSelect;

private:
  TImageItems items_;
  int itemIndex_ = -1;
};
