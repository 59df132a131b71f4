// The detail drop-down: picks one of a list of items shown with an image, a caption and notes of
// several lines (mini-HTML). The pop-up is an item selector in one column whose rows the
// drop-down paints and sizes itself; the edit auto-completes typed text against the captions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/picture.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/item_selector.h"

class TTimer;

class TDetailItem : public TCollectionItem {
public:
  explicit TDetailItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  std::string Notes;
  int ImageIndex = -1;
  bool Usable = true;
  TPicture& Image() { return image_; }
  const TPicture& Image() const { return image_; }
  void SetImage(const TPicture& Value) { image_.Assign(Value); }
  TObject* ItemObject = nullptr;
  int Tag = 0;
  // Copies caption, image index, picture, usable flag, tag and object (not the notes).
  void Assign(const TPersistent* Source) override;

private:
  TPicture image_;
};

class TDetailItems : public TItemCollection<TDetailItem> {
public:
  // The first item whose caption equals Text exactly, -1 when none.
  int IndexOfCaption(const std::string& Text) const;
};

using TOnDrawSelectedItem = std::function<void(TObject* Sender, TCanvas& Canvas, const TRect& R)>;
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

class TQvDetailDropDown : public TQvCustomDropDown {
public:
  explicit TQvDetailDropDown(TComponent* AOwner);
  ~TQvDetailDropDown() override;

  TDetailItems& Items() { return items_; }
  void SetItems(const TDetailItems& Value) { items_.Assign(&Value); }
  virtual int IndexOfCaption(const std::string& Text) { return items_.IndexOfCaption(Text); }
  int ItemIndex() const { return itemIndex_; }
  // A changed index of an item selects it (its caption becomes the text, all selected, OnSelect
  // fires); -1 clears the text; other values are ignored.
  void SetItemIndex(int Value);
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();

  TItemLayout Layout = ilCaptionRight;
  TItemAppearance& ItemAppearance() { return appearance_; }
  void SetItemAppearance(const TItemAppearance& Value) { appearance_.Assign(&Value); }
  // Unscaled row height.
  int ItemHeight = 22;
  TFont& CaptionFont() { return captionFont_; }
  void SetCaptionFont(const TFont& Value) { captionFont_.Assign(Value); }
  TFont& NotesFont() { return notesFont_; }
  void SetNotesFont(const TFont& Value) { notesFont_.Assign(Value); }
  TVerticalAlignment ImageVAlign = taVerticalCenter;
  bool AutoCompleteOn() const { return autoCompleteOn_; }
  // The keys collected for the list's type-ahead (cleared 500 ms after the first).
  const std::string& LookupText() const { return lookup_.Text(); }
  TQvCustomItemSelector* Selector() const { return selector_; }
  // True while the control itself moves the list's selection (the list's choice does not close).
  bool Navigating() const { return navigating_; }
  TTimer* LookupTimer() const { return lookup_.Timer(); }
  // ItemIndex when the pop-up opened (-1 before the first opening).
  int SavedItemIndex() const { return savedItemIndex_; }
  // The last change completed the text to item CompletedIndex after TypedLength typed characters.
  bool Completed() const { return completed_; }
  int CompletedIndex() const { return completedIndex_; }
  int TypedLength() const { return typedLength_; }
  // The scale of rows and fonts; a scale change sets it to the control's DPI scale.
  double DPIScale = 1.0;
  void ChangeScale(int M, int D);

  TNotifyEvent OnSelect;
  TOnDrawSelectedItem OnDrawSelectedImage;

  void DoDropUp(bool Cancel) override;
  void SetSelectionColorStyle(int Style) override;
  void SetComponentStyle(DERIRerur Style) override;

protected:
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void UpdateDropDownSize() override;
  void DropDownResized() override;
  void WheelDown() override;
  void WheelUp() override;
  void TextChanged() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

private:
  void SyncSelector();
  void FillSelectorItems();
  void MeasureDetailRow(TSize& Size);
  void DrawDetailRow(TCanvas& Canvas, const TRect& R, int Index);
  void ItemChosen();
  void AutoComplete();
  // The key-down message; true when the key was consumed.
  bool NavigateKey(std::uint16_t Key);
  void PageKey(bool Down);
  void MoveSelector(int Delta);
  void TypeAhead(std::uint16_t Key);
  void Navigate(const std::function<void()>& Move);

  TDetailItems items_;
  TItemAppearance appearance_;
  TQvCustomItemSelector* selector_ = nullptr;
  int itemIndex_ = -1;
  int savedItemIndex_ = -1;
  bool navigating_ = false;
  TTypeAheadText lookup_;
  TFont captionFont_;
  TFont notesFont_;
  bool autoCompleteOn_ = true;
  bool completed_ = false;
  int completedIndex_ = -1;
  int typedLength_ = 0;
  // Set while a typed key or a paste changes the text (only those auto-complete).
  int userEdit_ = 0;
  int completing_ = 0;
  bool completionDue_ = false;
};
