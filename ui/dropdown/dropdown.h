// The drop-down edit controls as the grid's editors and looks use them: the drop-down base with
// its header and footer looks, the kinds the grid's editors wrap, the date-time picker, and the
// banded gradient painter. The pop-ups themselves come with the drop-down library's own work;
// here each control keeps its values and answers neutrally where the pop-up would act.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/gui/stdctrls.h"
#include "ui/style/style_if.h"

class TCanvas;
class TQvStringGrid;
// Two different tables carry the name TQvColGrid: the multi-column drop-down's table (a platform
// string grid drawn from the drop-down's items) and the grid drop-down's grid (a string grid of
// ui/grid). Each lives in its own namespace.
namespace multicolumn_dropdown {
class TQvColGrid;
}
namespace grid_dropdown {
class TQvColGrid;
}

// Fills R with Bands bands (1 when 0) of colours running from FromColor to ToColor; Direction
// false stacks them top to bottom, true left to right.
void DrawStepGradient(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Direction, const TRect& R,
                      int Bands);

// The look of a drop-down's header or footer band.
class TDropDownBandAppearance : public TPersistent {
public:
  explicit TDropDownBandAppearance(TComponent* AOwner) : owner_(AOwner) {}
  TComponent* Owner() const { return owner_; }
  TColor Color = clBtnFace;
  TColor ColorTo = clNone;
  TColor BorderColor = clNone;
  std::string Caption;
  bool Visible = false;

protected:
  void CopyLook(const TDropDownBandAppearance& Source);

private:
  TComponent* owner_;
};

class THeaderAppearance : public TDropDownBandAppearance {
public:
  using TDropDownBandAppearance::TDropDownBandAppearance;
  void Assign(const TPersistent* Source) override;
};

class TFooterAppearance : public TDropDownBandAppearance {
public:
  using TDropDownBandAppearance::TDropDownBandAppearance;
  void Assign(const TPersistent* Source) override;
};

// Registers the two looks as the makers the grid's control look uses (call once at start-up).
void RegisterDropDownAppearancesWithGrid();

using TDropDownButtonClickEvent = std::function<void(TObject* Sender, int ButtonIndex)>;

class TQvCustomDropDown : public TEdit {
public:
  explicit TQvCustomDropDown(TComponent* AOwner);
  ~TQvCustomDropDown() override;

  bool DroppedDown() const { return droppedDown_; }
  // Paints the focused text with the highlight colours while the edit part is disabled.
  bool FocusedSelection = true;
  virtual std::string GetText() const { return Text(); }
  virtual void SetText(const std::string& Value) { TEdit::SetText(Value); }
  void SetPlainText(const std::string& Value) { TEdit::SetText(Value); }
  bool EditorEnabled() const { return editorEnabled_; }
  // With the edit part off, a double click is two ordinary clicks.
  void SetEditorEnabled(bool Value) {
    editorEnabled_ = Value;
    SetDoubleClicks(Value);
  }
  THeaderAppearance& DropDownHeader() { return header_; }
  void SetDropDownHeader(const THeaderAppearance& Value) { header_.Assign(&Value); }
  TFooterAppearance& DropDownFooter() { return footer_; }
  void SetDropDownFooter(const TFooterAppearance& Value) { footer_.Assign(&Value); }
  int DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(int Value);
  bool PopupSizeStale() const { return popupSizeStale_; }
  TObject* Images() const { return images_; }
  void SetImages(TObject* Value) { images_ = Value; }
  TDropDownButtonClickEvent OnDropDownHeaderButtonClick;
  TDropDownButtonClickEvent OnDropDownFooterButtonClick;

  // Closes the pop-up; with Cancel the text it had when it opened comes back.
  virtual void CloseDropDown(bool Cancel);
  virtual void DoDropDown();
  // Stores the style; for any style but tsCustom also the colours that go with it.
  virtual void SetComponentStyle(DERIRerur Style);
  DERIRerur UIStyle() const { return uiStyle_; }
  // Edit button colours from a colour set: colour 1, hot colour 10, down colour 7, border 2.
  virtual void SetComponentColors(const TMetroColors& Colors);
  TColor ButtonColor = clBtnFace;
  TColor ButtonColorHot = clNone;
  TColor ButtonColorDown = clNone;
  TColor BorderColor = clNone;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  virtual void Change() {}
  void WndProc(TMessage& Message) override;
  // CM_WANTSPECIALKEY (WParam the key): the edit's own answer, and Esc is claimed while the
  // pop-up is open. The grid's drop-down editors call it from their own handling.
  virtual void CMWantSpecialKey(TMessage& Message);
  // WM_SETFOCUS: the edit's own handling; with the edit part disabled the control repaints
  // (its focused text is painted, not edited).
  virtual void WMSetFocus(TMessage& Message);

private:
  bool droppedDown_ = false;
  bool editorEnabled_ = true;
  THeaderAppearance header_;
  TFooterAppearance footer_;
  int dropDownWidth_ = 0;
  bool popupSizeStale_ = false;
  TObject* images_ = nullptr;
  std::string textAtDrop_;
  DERIRerur uiStyle_ = tsCustom;
};

class TQvCalculatorDropdown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  // Completes a pending calculation and shows its result.
  virtual void CalcResult() {}
};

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

// The lookup operations the multi-column and grid drop-downs share.
class TQvMultiColumnDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  virtual void RefreshLookupList() {}
  virtual int IndexOfLookupText(const std::string&) { return -1; }
  virtual void FindLookupMatch(const std::string&, bool& Found, int& Index) {
    Found = false;
    Index = -1;
  }
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int Value) { itemIndex_ = Value; }
  bool UseItems = true;
  void EmptyHook() {}

protected:
  int itemIndex_ = -1;
};

class TCustomQvGridDropDown : public TQvMultiColumnDropDown {
public:
  using TQvMultiColumnDropDown::TQvMultiColumnDropDown;
  // The grid shown in the pop-up; none until the grid drop-down's work makes it.
  virtual grid_dropdown::TQvColGrid* GetGrid() const { return nullptr; }
  // The same grid as the string grid it derives from (null while there is none).
  virtual TQvStringGrid* GetStringGrid() const { return nullptr; }
  bool FixedRowAlways = false;
};

class TDetailItem : public TCollectionItem {
public:
  explicit TDetailItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  std::string Caption;
  std::string Notes;
  int ImageIndex = -1;
};

// A collection that makes and hands out items of one class.
template <class Item>
class TItemCollection : public TCollection {
public:
  TItemCollection() : TCollection([](TCollection* C) { return new Item(C); }) {}
  Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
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

class TQvMemoDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  // The memo's lines while the pop-up memo exists, else the kept lines.
  virtual std::string GetMemoText() const;
  TStringList& Lines() { return lines_; }

private:
  TStringList lines_;
};

class TQvTrackBarDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  int Position() const { return position_; }
  virtual void SetPosition(int Value) { position_ = Value; }

private:
  int position_ = 0;
};

class TQvTimePickerDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
};

class TQvControlDropDown : public TQvCustomDropDown {
public:
  using TQvCustomDropDown::TQvCustomDropDown;
  TControl* Control = nullptr;
};

// The parts the drop-down date-time picker shows; named apart from the platform picker's kind so
// that both pickers can be used in one source file.
enum TQvDateTimeKind { dkDate, dkTime, dkDateTime };

class TQvDateTimePicker : public TWinControl {
public:
  explicit TQvDateTimePicker(TComponent* AOwner);
  double DateTime() const { return dateTime_; }
  virtual void SetDateTime(double Value) { dateTime_ = Value; }
  // The value, with the time of day taken from the time part.
  virtual double GetDateTime() const { return dateTime_; }
  // Sets the date and keeps the time of day.
  virtual void SetDate(double Value);
  TQvDateTimeKind Kind() const { return kind_; }
  virtual void SetKind(TQvDateTimeKind Value) { kind_ = Value; }
  TBorderStyle BorderStyle = bsSingle;
  int MinimumWidth = 0;
  bool Checked = true;
  bool AutoTab = false;
  // Tab and Shift+Tab move between the date part and the time part.
  bool TabBetweenParts = false;
  TWinControl* TimePart() const { return timePart_; }
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnChange;

protected:
  void DoExit() override;

private:
  double dateTime_ = 0;
  TQvDateTimeKind kind_ = dkDateTime;
  TWinControl* timePart_ = nullptr;
  bool pendingEmptyDate_ = false;
};
