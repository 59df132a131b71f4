// The image picker drop-down: chooses one of a list of images. Its items hold a caption, an index
// into the drop-down's image list and an optional picture of their own; the pop-up shows them in
// an item selector in Columns columns, the edit shows the chosen item's picture centred. The edit
// is not editable: the choice is made in the pop-up, with the keys (type-ahead on the captions
// included) or with the wheel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/picture.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/item_selector.h"

class TTimer;

class TImageItem : public TCollectionItem {
public:
  explicit TImageItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  int ImageIndex = -1;
  TPicture& Image() { return image_; }
  const TPicture& Image() const { return image_; }
  void SetImage(const TPicture& Value) { image_.Assign(Value); }
  bool Enabled = true;
  std::string Hint;
  void Assign(const TPersistent* Source) override;

private:
  TPicture image_;
};

class TImageItems : public TItemCollection<TImageItem> {
public:
  TImageItem* GetItem(int Index) const { return Items(Index); }
};

using TOnDrawSelectedImage = std::function<void(TObject* Sender, TCanvas& Canvas, const TRect& R)>;

class TQvImagePickerDropDown : public TQvCustomDropDown {
public:
  explicit TQvImagePickerDropDown(TComponent* AOwner);
  ~TQvImagePickerDropDown() override;

  TImageItems& Items() { return items_; }
  void SetItems(const TImageItems& Value) { items_.Assign(&Value); }
  // Appends one item per image of Images (captions empty); nothing without Images.
  virtual void AddImagesFromList();
  // Selects the first item showing that image, none when no item does.
  virtual void SelectImageIndex(int ImageIndex);
  // The image index of the chosen item, -1 when none is chosen.
  virtual int GetSelectedImageIndex();
  int ItemIndex() const { return itemIndex_; }
  // Ignores an unchanged index and indexes at or beyond the item count; repaints and fires
  // OnChange and OnSelect.
  void SetItemIndex(int Value);
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();

  int Columns = 1;
  TItemLayout Layout = ilCaptionRight;
  TItemAppearance& ItemAppearance() { return appearance_; }
  void SetItemAppearance(const TItemAppearance& Value) { appearance_.Assign(&Value); }
  TQvCustomItemSelector* Selector() const { return selector_; }
  const std::string& LookupText() const { return lookup_.Text(); }

  // An item was picked in the pop-up.
  TNotifyEvent OnSelect;
  TOnDrawSelectedImage OnDrawSelectedImage;
  TDrawItemEvent OnDrawItem;

  void DoDropUp(bool Cancel) override;
  void SetSelectionColorStyle(int Style) override;
  void SetComponentStyle(DERIRerur Style) override;
  void DrawFocusedValue(TCanvas& ACanvas) override;

protected:
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void UpdateDropDownSize() override;
  void WheelDown() override;
  void WheelUp() override;
  void WndProc(TMessage& Message) override;

private:
  void UpdateListSelector();
  void ListSelected();
  void KeyMessage(TMessage& Message);
  void KeyAction(std::uint16_t Key, bool HandledEnter);
  void PageKey(bool Down);
  void Keyboard(const std::function<void()>& Move);

  TImageItems items_;
  TItemAppearance appearance_;
  TQvCustomItemSelector* selector_ = nullptr;
  int itemIndex_ = -1;
  int savedIndex_ = -1;
  bool keyboard_ = false;
  TTypeAheadText lookup_;
};
