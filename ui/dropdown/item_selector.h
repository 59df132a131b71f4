// The item selector: the scrolling grid of items that the detail, colour and image pickers show in
// their pop-up. Each item is a cell with a mini-HTML caption and a picture (its own image, an image
// of an image list or a colour box), laid out in a fixed number of columns, with a hot item, a
// selected item, gradient looks per state and the keyboard and type-ahead operations the hosting
// drop-downs drive. The outer control scrolls; the inner one paints the cells and sizes itself to
// hold them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/collection.h"
#include "platform/graphics/picture.h"
#include "platform/gui/scrolling_control.h"

class TCustomImageList;
class TTimer;
class TQvCustomItemSelector;
class TCustomItemSelector;

enum TSelectorType { stImage, stColor };
enum TItemLayout { ilCaptionLeft, ilCaptionRight, ilCaptionTop, ilCaptionBottom };

using TDrawItemsEvent = std::function<void(TObject* Sender, TCanvas& Canvas)>;
using TDrawItemEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const TRect& R, int Index)>;
using TItemSizeEvent = std::function<void(TObject* Sender, TSize& ASize)>;

// Which way a list's selection moves.
enum class TIndexStep { First, Last, Next, Previous };
// The index a step reaches in a list of Count items from Current (-1: none chosen): the first item
// while none is chosen, never beyond either end; -1 when the step reaches no item.
int SteppedIndex(TIndexStep Step, int Current, int Count);

// The text a picker's keys type ahead into its item lookup, with the 500 ms timer that forgets it.
// A running timer is not restarted, so the text is cleared 500 ms after the first key since the
// last clearing. The timer belongs to the hosting control.
class TTypeAheadText {
public:
  explicit TTypeAheadText(TComponent* Host);
  // Stops the timer; the host frees it with its other components.
  ~TTypeAheadText();
  TTypeAheadText(const TTypeAheadText&) = delete;
  TTypeAheadText& operator=(const TTypeAheadText&) = delete;
  const std::string& Text() const { return text_; }
  TTimer* Timer() const { return timer_; }
  // Adds the key code taken as a character and switches the timer on.
  const std::string& Add(std::uint16_t Key);
  // The timer's tick: switches it off and empties the text.
  void Clear();

private:
  TTimer* timer_;
  std::string text_;
};

class TSelectorItem : public TCollectionItem {
public:
  explicit TSelectorItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TPicture& Image() { return image_; }
  const TPicture& Image() const { return image_; }
  void SetImage(const TPicture& Value) { image_.Assign(Value); }
  // A disabled item can be neither selected nor hot.
  bool Enabled = true;
  std::string Hint;
  // The cell in the inner selector's coordinates (set by the arrangement).
  TRect Cell;
  void Assign(const TPersistent* Source) override;
  // The caption as type-ahead compares it: without markup, trimmed, upper case (kept until the
  // caption changes).
  const std::string& LookupKey() const;

private:
  friend class TCustomItemSelector;
  void Notify();
  std::string caption_;
  mutable std::string key_;
  mutable bool keyValid_ = false;
  // The caption's measured size and the font and scale it was measured with.
  mutable TSize measured_{};
  mutable std::string measuredWith_;
  int imageIndex_ = -1;
  TColor color_ = clNone;
  TPicture image_;
};

class TSelectorItems : public TCollection {
public:
  explicit TSelectorItems(TQvCustomItemSelector* AOwner);
  TQvCustomItemSelector* Owner() const { return owner_; }
  TSelectorItem* Items(int Index) const { return static_cast<TSelectorItem*>(TCollection::Items(Index)); }
  TSelectorItem* Add() { return static_cast<TSelectorItem*>(TCollection::Add()); }
  // Fired by the items' Caption, Color and ImageIndex setters.
  TNotifyEvent OnChange;

private:
  TQvCustomItemSelector* owner_;
};

// Hot and selected looks of the items (gradients, mirror gradients, frames, text colours) and
// their font.
class TItemAppearance : public TPersistent {
public:
  explicit TItemAppearance(TObject* AOwner = nullptr);
  TObject* Owner() const { return owner_; }
  TNotifyEvent OnChange;
  TColor ColorMirrorHotTo = clNone;
  TColor BorderColor = clNone;
  TColor ColorMirrorHot = clNone;
  TColor ColorSelectedTo = clNone;
  TColor ColorSelected = clNone;
  TColor EdgeColor = clNone;
  TColor ColorHotTo = clNone;
  TColor BorderColorBottom = clNone;
  TColor ColorHot = clNone;
  TColor BorderColorTop = clNone;
  TColor ColorMirrorSelectedTo = clNone;
  TColor ColorMirrorSelected = clNone;
  TColor ColorSelectedText = clBlack;
  TColor ColorHotText = clBlack;
  TColor BorderColorHot = clNone;
  TColor BorderColorSelected = clNone;
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  int SelectionStyle() const { return selectionStyle_; }
  // Styles 1 to 3 load their twelve state colours; others only store the style.
  void SetSelectionStyle(int Style);
  void Assign(const TPersistent* Source) override;

private:
  TObject* owner_;
  int selectionStyle_ = 0;
  TFont font_;
};

// The scrolling outer control that owns the items, the look and the settings.
class TQvCustomItemSelector : public TScrollingWinControl {
public:
  explicit TQvCustomItemSelector(TComponent* AOwner);
  ~TQvCustomItemSelector() override;

  TSelectorItems& Items() { return items_; }
  void SetItems(const TSelectorItems& Value) { items_.Assign(&Value); }
  TSelectorType SelectorType() const { return selectorType_; }
  void SetSelectorType(TSelectorType Value);
  TItemLayout ItemLayout() const { return itemLayout_; }
  // Stores only: the host re-lays out.
  void SetItemLayout(TItemLayout Value) { itemLayout_ = Value; }
  int Columns() const { return columns_; }
  // Values below 1 are ignored.
  void SetColumns(int Value);
  int ColorBoxWidth() const { return colorBoxWidth_; }
  void SetColorBoxWidth(int Value);
  int ColorBoxHeight() const { return colorBoxHeight_; }
  void SetColorBoxHeight(int Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TItemAppearance& ItemAppearance() { return appearance_; }
  void SetItemAppearance(const TItemAppearance& Value) { appearance_.Assign(&Value); }
  // The selected item (-1 none); setting it selects and scrolls it into view.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  TCustomItemSelector* Selector() const { return selector_; }
  // The scale the cells are painted at (1.0 at 96 DPI): the screen's unless set.
  double DPIScale() const;
  void SetDPIScale(double Value) { dpiScale_ = Value; }

  void UpdateLayout();
  void GetSelectorSize(TSize& Size) const;
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();
  void HotNext();
  void HotPrevious();
  // Selects the next item whose plain caption starts with Text (upper case), wrapping once.
  bool LookupItem(const std::string& Text);
  int GetHotItem() const;
  // Items on one page of the client height (0 without items).
  int GetPageItemCount();
  void ScrollInView(int Index);

  TNotifyEvent OnItemSelect;
  TDrawItemsEvent OnBeforeDrawItems;
  TDrawItemsEvent OnAfterDrawItems;
  TDrawItemEvent OnDrawItem;
  TItemSizeEvent OnItemSize;

protected:
  virtual void CreateSelector();
  void DoItemSelect();
  void WndProc(TMessage& Message) override;
  // A dragged thumb moves the items along.
  void ScrollMessage(TControlScrollBar& Bar, int Code, int ThumbPos) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TCustomItemSelector;
  TSelectorItems items_;
  TSelectorType selectorType_ = stImage;
  TItemLayout itemLayout_ = ilCaptionRight;
  int columns_ = 1;
  int colorBoxWidth_ = 14;
  int colorBoxHeight_ = 14;
  TCustomImageList* images_ = nullptr;
  TCustomItemSelector* selector_ = nullptr;
  TItemAppearance appearance_;
  double dpiScale_ = 0;
};

// The painted inner control: one cell per item, hot and selected states, mouse selection.
class TCustomItemSelector : public TCustomControl {
public:
  // Raises "Invalid parent" unless AOwner is a TQvCustomItemSelector.
  explicit TCustomItemSelector(TComponent* AOwner);

  int SelectedIndex() const { return selected_; }
  int HotIndex() const { return hot_; }
  // Selects Index (a disabled item in range is refused); an index ≥ 0 is painted and reported.
  void SelectItem(int Index);
  void SetHotItem(int Index);
  int ItemAtPos(int X, int Y) const;
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();
  void SelectStep(TIndexStep Step);
  void HotNext();
  void HotPrevious();
  bool LookupItem(const std::string& Text);

  virtual void DrawItem(int Index, TCanvas& ACanvas);
  virtual void DrawItems(TCanvas& ACanvas);
  virtual void GetItemsRect(TRect& R);
  virtual void GetItemSize(TSize& Size);
  virtual void InvalidateItem(int Index);
  virtual void ArrangeItems();
  // The state background of an item alone (nothing when Draw is false).
  virtual void DrawItemBackground(int Index, bool Draw);

  int OffsetX = 2, OffsetY = 2;
  int ItemOffsetX = 4, ItemOffsetY = 4;
  int CaptionGap = 4;
  TNotifyEvent OnSelect;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  struct ItemLook;
  ItemLook StateLook(int Index) const;
  void PaintBackground(TCanvas& C, const ItemLook& Look, const TRect& R);
  void PaintContent(TCanvas& C, int Index, TRect R);
  TSize PictureSize(const TSelectorItem& Item, double Scale) const;
  void DrawPicture(TCanvas& C, const TSelectorItem& Item, int X, int Y, int W, int H);
  void ScaledFont(TCanvas& C, double Scale);
  // Paints an item at once (the control's own canvas, as a window device context would).
  void PaintNow(int Index);
  TQvCustomItemSelector* outer_ = nullptr;
  int selected_ = -1;
  int hot_ = -1;
};
