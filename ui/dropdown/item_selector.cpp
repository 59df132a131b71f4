/*
 * Arranges items in a grid of equal cells, paints them and keeps one selected and one hot index.
 * The outer control holds the items and settings; a caption, colour, image index or column change
 * leads to UpdateLayout, where the inner control computes the Cell rectangles and its own size
 * before the scroll bars are refreshed. Painting, hit testing and scrolling then read those stored
 * cells, so they depend on an arrangement having run. Mouse presses, steps and type-ahead meet in
 * SelectItem, whose OnSelect is passed on as the outer OnItemSelect. The hot index moves
 * separately through SetHotItem and raises no event.
 */
#include "ui/dropdown/item_selector.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exception.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/mouse_tracking.h"
#include "platform/gui/qt/paint_area.h"
#include "platform/kernel/timer.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/html/control_tags.h"
#include "ui/style/paint_utils.h"

namespace {

// Rounds to the nearest integer, halves away from zero, so negative font heights scale like
// positive ones: -11 at 1.5 is -16.5 and becomes -17.
int Scaled(int Value, double Scale) { return static_cast<int>(std::lround(Value * Scale)); }

// The twelve state colours of the selection colour styles 1 to 3.
struct SelectionPalette {
  // The rows of kPalettes are filled by position, so changing the order of these fields moves
  // colours to other states without a compile error.
  TColor hot, hotTo, mirrorHot, mirrorHotTo, borderTop, borderBottom, border, edge, selected, selectedTo,
      mirrorSelected, mirrorSelectedTo;
};
// Style n is stored at index n - 1. The rows for styles 2 and 3 have clNone in their four mirror
// fields.
constexpr SelectionPalette kPalettes[3] = {
    {0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC, 0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF, 0xA6FFFB, 0x04B9F4, 0x15C1FB,
     0x68E3F9},
    {0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB, 0xFAEEDE, 0xFAE3B4, clNone, clNone},
    {0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE, 0xF9D8B9, 0xFBCAA2, clNone, clNone},
};

// A canvas to measure captions on.
TCanvas& MeasureCanvas() {
  // One bitmap is created on first use and shared by later calls. Its canvas keeps the last font
  // set on it, so a caller has to set its own font before measuring.
  static TBitmap probe(1, 1);
  return probe.Canvas();
}

}  // namespace

// ---- items

void TSelectorItem::Notify() {
  // Nothing happens when the item is in another kind of collection, in none, or when OnChange is
  // empty; the outer destructor relies on that last case.
  if (auto* items = dynamic_cast<TSelectorItems*>(Collection()); items != nullptr && items->OnChange)
    items->OnChange(items);
}

void TSelectorItem::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  // Both values derived from the caption are dropped before Notify, because the notification can
  // run the layout at once and that must measure the new text. An empty measuredWith_ cannot equal
  // the key GetItemSize builds, which always contains slashes.
  keyValid_ = false;
  measuredWith_.clear();
  Notify();
}

const std::string& TSelectorItem::LookupKey() const {
  if (!keyValid_) {
    key_ = UpperCaseUnless(Trim(StripHTML(caption_)), false);
    keyValid_ = true;
  }
  return key_;
}

void TSelectorItem::SetImageIndex(int Value) {
  if (Value == imageIndex_) return;
  imageIndex_ = Value;
  Notify();
}

void TSelectorItem::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Notify();
}

void TSelectorItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TSelectorItem*>(Source);
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  // These three setters each notify when their value differs, so one Assign can run the layout up
  // to three times. The image, Enabled and Hint are stored without a notification.
  SetCaption(s->caption_);
  SetColor(s->color_);
  SetImageIndex(s->imageIndex_);
  image_.Assign(s->image_);
  Enabled = s->Enabled;
  Hint = s->Hint;
}

// The factory makes the collection create TSelectorItem objects, which is what the static casts in
// Items and Add rely on.
TSelectorItems::TSelectorItems(TQvCustomItemSelector* AOwner)
    : TCollection([](TCollection* C) { return new TSelectorItem(C); }), owner_(AOwner) {}

// ---- appearance

TItemAppearance::TItemAppearance(TObject* AOwner) : owner_(AOwner) {
  font_.SetName("MS Sans Serif");
  font_.SetHeight(-11);
  // selectionStyle_ starts at 0, so this call passes the equality test and loads the first
  // palette.
  SetSelectionStyle(1);
}

void TItemAppearance::SetSelectionStyle(int Style) {
  // Setting the current style again leaves the colours alone, so colours customised after the
  // style was chosen survive.
  if (Style == selectionStyle_) return;
  selectionStyle_ = Style;
  // The style is already stored here, so 0 or 4 is remembered while the colours in force stay. The
  // text colours and BorderColorHot and BorderColorSelected belong to no palette.
  if (Style < 1 || Style > 3) return;
  const SelectionPalette& p = kPalettes[Style - 1];
  ColorHot = p.hot;
  ColorHotTo = p.hotTo;
  ColorMirrorHot = p.mirrorHot;
  ColorMirrorHotTo = p.mirrorHotTo;
  BorderColorTop = p.borderTop;
  BorderColorBottom = p.borderBottom;
  BorderColor = p.border;
  EdgeColor = p.edge;
  ColorSelected = p.selected;
  ColorSelectedTo = p.selectedTo;
  ColorMirrorSelected = p.mirrorSelected;
  ColorMirrorSelectedTo = p.mirrorSelectedTo;
}

void TItemAppearance::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TItemAppearance*>(Source);
  if (s == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  ColorHot = s->ColorHot;
  ColorHotTo = s->ColorHotTo;
  ColorMirrorHot = s->ColorMirrorHot;
  ColorMirrorHotTo = s->ColorMirrorHotTo;
  BorderColorTop = s->BorderColorTop;
  BorderColorBottom = s->BorderColorBottom;
  BorderColor = s->BorderColor;
  EdgeColor = s->EdgeColor;
  ColorSelected = s->ColorSelected;
  ColorSelectedTo = s->ColorSelectedTo;
  ColorMirrorSelected = s->ColorMirrorSelected;
  ColorMirrorSelectedTo = s->ColorMirrorSelectedTo;
  font_.Assign(s->font_);
  SetSelectionStyle(s->selectionStyle_);
  ColorSelectedText = s->ColorSelectedText;
  ColorHotText = s->ColorHotText;
  BorderColorHot = s->BorderColorHot;
  BorderColorSelected = s->BorderColorSelected;
}

// ---- outer selector

TQvCustomItemSelector::TQvCustomItemSelector(TComponent* AOwner)
    : TScrollingWinControl(AOwner), items_(this), appearance_(this) {
  items_.OnChange = [this](TObject*) { UpdateLayout(); };
  SetAutoScroll(true);
  // Virtual dispatch in a constructor stops at this class, so this creates the plain
  // TCustomItemSelector even when a derived control is being built.
  CreateSelector();
  UpdateLayout();
}

TQvCustomItemSelector::~TQvCustomItemSelector() {
  // The handler goes first, so item changes during teardown no longer start a layout. Releasing
  // the image list also withdraws the free notification, which would otherwise refer to a
  // destroyed control.
  items_.OnChange = nullptr;
  SetImages(nullptr);
}

void TQvCustomItemSelector::CreateSelector() {
  // The owner passed here is more than a lifetime link: the inner constructor casts it to reach
  // the items and settings, and throws if it is of another type.
  selector_ = new TCustomItemSelector(this);
  selector_->SetParent(this);
  selector_->OnSelect = [this](TObject*) { DoItemSelect(); };
}

void TQvCustomItemSelector::DoItemSelect() {
  if (OnItemSelect) OnItemSelect(this);
}

// A stored scale of 0 or less means that the screen's scale is asked for on each call.
double TQvCustomItemSelector::DPIScale() const { return dpiScale_ > 0 ? dpiScale_ : ScreenDPIScale(this); }

void TQvCustomItemSelector::SetSelectorType(TSelectorType Value) {
  if (Value == selectorType_) return;
  selectorType_ = Value;
  UpdateLayout();
}

void TQvCustomItemSelector::SetColumns(int Value) {
  // Keeps columns_ at 1 or more, which the row breaking in ArrangeItems and the page count build
  // on.
  if (Value == columns_ || Value <= 0) return;
  columns_ = Value;
  UpdateLayout();
}

void TQvCustomItemSelector::SetColorBoxWidth(int Value) {
  if (Value == colorBoxWidth_) return;
  colorBoxWidth_ = Value;
  UpdateLayout();
}

void TQvCustomItemSelector::SetColorBoxHeight(int Value) {
  if (Value == colorBoxHeight_) return;
  colorBoxHeight_ = Value;
  UpdateLayout();
}

void TQvCustomItemSelector::SetImages(TCustomImageList* Value) {
  if (Value == images_) return;
  // The old list is released before the pointer is replaced, and the new one is asked to report
  // its destruction so that Notification can drop it.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
  UpdateLayout();
}

void TQvCustomItemSelector::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // A list freed elsewhere is let go and the cells are laid out without it. While this control is
  // itself being destroyed that step is skipped, as the destructor releases the list.
  if (AComponent == images_ && !(ComponentState() & csDestroying)) SetImages(nullptr);
  // With the pointer cleared, the null tests in the other methods turn later calls into no-ops or
  // give defaults such as -1 and 0.
  if (AComponent == selector_) selector_ = nullptr;
}

int TQvCustomItemSelector::ItemIndex() const { return selector_ != nullptr ? selector_->SelectedIndex() : -1; }

void TQvCustomItemSelector::SetItemIndex(int Value) {
  if (selector_ == nullptr) return;
  selector_->SelectItem(Value);
  ScrollInView(Value);
}

void TQvCustomItemSelector::UpdateLayout() {
  if (selector_ == nullptr) return;
  // The arrangement has to come first, because it sets the size of the inner control that the
  // scroll bars are to cover.
  selector_->ArrangeItems();
  UpdateScrollBars();
}

void TQvCustomItemSelector::GetSelectorSize(TSize& Size) const {
  if (selector_ == nullptr) {
    // The same size that ArrangeItems gives the inner control when there are no items.
    Size = {100, 50};
    return;
  }
  Size = {selector_->Width(), selector_->Height()};
}

void TQvCustomItemSelector::SelectFirst() {
  if (selector_ == nullptr) return;
  selector_->SelectFirst();
  // The index is read back after the step, so the view follows the selection actually in force,
  // also when the step changed nothing.
  ScrollInView(selector_->SelectedIndex());
}

void TQvCustomItemSelector::SelectLast() {
  if (selector_ == nullptr) return;
  selector_->SelectLast();
  ScrollInView(selector_->SelectedIndex());
}

void TQvCustomItemSelector::SelectNext() {
  if (selector_ == nullptr) return;
  selector_->SelectNext();
  ScrollInView(selector_->SelectedIndex());
}

void TQvCustomItemSelector::SelectPrevious() {
  if (selector_ == nullptr) return;
  selector_->SelectPrevious();
  ScrollInView(selector_->SelectedIndex());
}

void TQvCustomItemSelector::HotNext() {
  if (selector_ == nullptr) return;
  selector_->HotNext();
  ScrollInView(selector_->HotIndex());
}

void TQvCustomItemSelector::HotPrevious() {
  if (selector_ == nullptr) return;
  selector_->HotPrevious();
  ScrollInView(selector_->HotIndex());
}

bool TQvCustomItemSelector::LookupItem(const std::string& Text) {
  return selector_ != nullptr && selector_->LookupItem(Text);
}

int TQvCustomItemSelector::GetHotItem() const { return selector_ != nullptr ? selector_->HotIndex() : -1; }

int TQvCustomItemSelector::GetPageItemCount() {
  if (selector_ == nullptr || items_.Count() == 0) return 0;
  int h = Height();
  if (HorzScrollBar().Visible()) h -= 20;
  // The first cell stands for all, since the arrangement gives them one size. A height of 0, as
  // before any arrangement, would make the division below fail.
  const int cell = items_.Items(0)->Cell.Height();
  if (cell <= 0) return 0;
  // The integer division comes first and drops a partly visible row: with height 210, cells 30
  // high and 3 columns the result is 7 * 3 = 21, and with the horizontal bar 190 / 30 = 6 rows, so
  // 18.
  return h / cell * columns_;
}

void TQvCustomItemSelector::ScrollInView(int Index) {
  if (selector_ == nullptr || Index < 0 || Index >= items_.Count() || !VertScrollBar().Visible()) return;
  TControlScrollBar& bar = VertScrollBar();
  TRect r = items_.Items(Index)->Cell;
  r.Top -= bar.Margin();
  r.Bottom += bar.Margin();
  // Cells are relative to the inner control, whose Top goes negative as it scrolls; adding it
  // gives outer client coordinates. With no margin, Top -50, position 50 and client height 80, a
  // cell at 120 to 150 lands at 70 to 100, so the position becomes 50 + 100 - 80 = 70.
  r.Top += selector_->Top();
  r.Bottom += selector_->Top();
  if (r.Top < 0) {
    bar.SetPosition(bar.Position() + r.Top);
  } else if (r.Bottom > ClientHeight()) {
    // A cell taller than the view cannot fit, so its bottom is cut to make the scroll below bring
    // its top edge to the top of the view.
    if (r.Height() > ClientHeight()) r.Bottom = r.Top + ClientHeight();
    bar.SetPosition(bar.Position() + r.Bottom - ClientHeight());
  }
}

void TQvCustomItemSelector::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Tells the dialog's keyboard handling to pass arrows and other keys to this control instead
    // of using them to move the focus.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    return;
  }
  TScrollingWinControl::WndProc(Message);
}

void TQvCustomItemSelector::ScrollMessage(TControlScrollBar& Bar, int Code, int ThumbPos) {
  TScrollingWinControl::ScrollMessage(Bar, Code, ThumbPos);
  if (Code == SB_THUMBTRACK && Bar.Kind() == sbVertical) Bar.SetPosition(ThumbPos);
}

// ---- inner selector

TCustomItemSelector::TCustomItemSelector(TComponent* AOwner) : TCustomControl(AOwner) {
  outer_ = dynamic_cast<TQvCustomItemSelector*>(AOwner);
  // The other methods use outer_ without testing it, so construction must not succeed without an
  // outer selector.
  if (outer_ == nullptr) throw Exception("Invalid parent");
  SetParentColor(true);
  // The item under the pointer is hot, also while no button is held.
  TrackMouseMoves(this);
}

void TCustomItemSelector::GetItemsRect(TRect& R) {
  R = ClientRect();
  R.Left += OffsetX;
  R.Right -= OffsetX;
  R.Top += OffsetY;
  R.Bottom -= OffsetY;
}

void TCustomItemSelector::ScaledFont(TCanvas& C, double Scale) {
  C.Font().Assign(outer_->ItemAppearance().Font());
  C.Font().SetHeight(Scaled(outer_->ItemAppearance().Font().Height(), Scale));
}

// Finds one size that holds the largest caption and the largest picture, not necessarily from the
// same item. At scale 1.0 with the caption on the right, pictures 16 by 16 and a widest caption of
// 50 by 13, the width is 2 * 4 + 16 + 4 + 54 = 82 and the height 16 + 2 * 4 = 24.
void TCustomItemSelector::GetItemSize(TSize& Size) {
  // A handler replaces the measuring entirely. ArrangeItems passes in 0 by 0, so a handler that
  // leaves Size alone produces empty cells.
  if (outer_->OnItemSize) {
    outer_->OnItemSize(this, Size);
    return;
  }
  const bool colour = outer_->SelectorType() == stColor;
  int bw = colour ? outer_->ColorBoxWidth() : 0, bh = colour ? outer_->ColorBoxHeight() : 0;
  const double s = outer_->DPIScale();
  TCanvas& c = MeasureCanvas();
  ScaledFont(c, s);
  TCustomImageList* images = outer_->Images();
  // Captions are measured again only when they, the font or the scale changed.
  const TFont& f = c.Font();
  // The address of the image list is part of the key because the list is also an input to the
  // caption measurement.
  const std::string with = f.Name() + "/" + std::to_string(f.Height()) + "/" +
                           std::to_string(static_cast<int>(f.Style())) + "/" + std::to_string(s) + "/" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(images));
  int tw = 0, th = 0;
  for (int i = 0; i < outer_->Items().Count(); ++i) {
    const TSelectorItem& item = *outer_->Items().Items(i);
    if (!colour) {
      if (!item.Image().Empty()) {
        bw = std::max(bw, item.Image().Width());
        bh = std::max(bh, item.Image().Height());
      } else if (images != nullptr && item.ImageIndex() >= 0) {
        bw = std::max(bw, images->Width());
        bh = std::max(bh, images->Height());
      }
    }
    if (item.measuredWith_ != with) {
      item.measured_ = GetHTMLTextSize(c, item.Caption(), Rect(0, 0, 1000, 500), false, images, s);
      item.measuredWith_ = with;
    }
    const TSize t = item.measured_;
    tw = std::max(tw, Scaled(t.cx, s));
    th = std::max(th, t.cy);
  }
  // The extra 4 pixels are added only when some caption has a width; otherwise tw stays 0 and the
  // caption gap is left out too.
  if (tw > 0) tw += 4;
  const TItemLayout layout = outer_->ItemLayout();
  if (layout == ilCaptionLeft || layout == ilCaptionRight) {
    Size.cx = 2 * ItemOffsetX + (bw > 0 ? bw : 0) + (bw > 0 && tw > 0 ? CaptionGap : 0) + (tw > 0 ? tw : 0);
    Size.cy = std::max(th, bh) + 2 * ItemOffsetY;
  } else {
    Size.cx = std::max(tw, bw) + 2 * ItemOffsetX;
    Size.cy = 2 * ItemOffsetY + (bh > 0 ? bh : 0) + (bh > 0 && th > 0 ? CaptionGap : 0) + (th > 0 ? th : 0);
  }
}

void TCustomItemSelector::ArrangeItems() {
  TSelectorItems& items = outer_->Items();
  if (items.Count() == 0) {
    SetBounds(Left(), Top(), 100, 50);
    return;
  }
  // The cells are about to move under the pointer, so the hot item is forgotten; the next mouse
  // move finds it again. No single cell needs invalidating, as the whole control is invalidated at
  // the end.
  hot_ = -1;
  TSize size{0, 0};
  GetItemSize(size);
  TRect area;
  GetItemsRect(area);
  const int x0 = area.Left, y0 = area.Top;
  int x = x0, y = y0, column = 0, widest = 0;
  const int last = items.Count() - 1;
  for (int i = 0; i <= last; ++i) {
    // Cells are filled row by row. Five items of 50 by 20 in 2 columns with offsets of 2 get lefts
    // 2 and 52 and tops 2, 22 and 42; the control then becomes 52 + 50 + 2 = 104 wide and 42 + 20
    // + 2 = 64 high.
    items.Items(i)->Cell = Rect(x, y, x + size.cx, y + size.cy);
    ++column;
    // Stops with x and y still on the last item. Without this, a full last row would move on to a
    // new one and the height would include an empty row.
    if (i == last) break;
    if (column < outer_->Columns()) {
      x += size.cx;
    } else {
      // Remembers the left edge of the last column, because the final row may be shorter than the
      // ones above it.
      widest = std::max(widest, x);
      column = 0;
      y += size.cy;
      x = x0;
    }
  }
  SetBounds(Left(), Top(), std::max(widest, x) + size.cx + x0, y + size.cy + y0);
  Invalidate();
}

int TCustomItemSelector::ItemAtPos(int X, int Y) const {
  const TSelectorItems& items = outer_->Items();
  for (int i = 0; i < items.Count(); ++i) {
    const TRect& r = items.Items(i)->Cell;
    // Right and bottom edges are excluded, so a point on the border shared by two cells belongs to
    // just one of them.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

void TCustomItemSelector::InvalidateItem(int Index) {
  // Tolerates an old selected or hot index that no longer exists after items were removed.
  if (Index < 0 || Index >= outer_->Items().Count()) return;
  InvalidateRect(outer_->Items().Items(Index)->Cell);
}

void TCustomItemSelector::PaintNow(int Index) { InvalidateItem(Index); }

void TCustomItemSelector::SelectItem(int Index) {
  const TSelectorItems& items = outer_->Items();
  // A disabled item is refused before anything changes, so the previous selection stays.
  if (Index >= 0 && Index < items.Count() && !items.Items(Index)->Enabled) return;
  if (selected_ >= 0 && Index != selected_) {
    const int old = selected_;
    // The index is cleared before the old cell is invalidated, because painting derives the look
    // from selected_.
    selected_ = -1;
    InvalidateItem(old);
  }
  selected_ = Index;
  // A negative index clears the selection without raising OnSelect. Selecting the current item
  // again does raise it, so a click on the selected item is reported too.
  if (Index < 0) return;
  PaintNow(Index);
  if (OnSelect) OnSelect(this);
}

void TCustomItemSelector::SetHotItem(int Index) {
  const TSelectorItems& items = outer_->Items();
  if (Index == hot_) return;
  // Refusing a disabled item leaves the previous one hot; a caller that wants no hot item must
  // pass -1.
  if (Index >= 0 && Index < items.Count() && !items.Items(Index)->Enabled) return;
  if (hot_ >= 0) {
    const int old = hot_;
    hot_ = -1;
    InvalidateItem(old);
  }
  hot_ = Index;
  if (Index >= 0) PaintNow(Index);
}

TTypeAheadText::TTypeAheadText(TComponent* Host) : timer_(new TTimer(Host)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(500);
  timer_->OnTimer = [this](TObject*) { Clear(); };
}

TTypeAheadText::~TTypeAheadText() {
  timer_->SetEnabled(false);
  // The handler captures this object while the timer belongs to the host and can outlive it. For
  // the same reason this object must be destroyed before the host frees the timer.
  timer_->OnTimer = nullptr;
}

const std::string& TTypeAheadText::Add(std::uint16_t Key) {
  // Only the low byte of the code is kept: 0x41 becomes 'A', which suits the upper-case keys
  // LookupItem compares with.
  text_.push_back(static_cast<char>(Key));
  timer_->SetEnabled(true);
  return text_;
}

void TTypeAheadText::Clear() {
  timer_->SetEnabled(false);
  text_.clear();
}

int SteppedIndex(TIndexStep Step, int Current, int Count) {
  if (Count <= 0) return -1;
  switch (Step) {
    case TIndexStep::First: return 0;
    case TIndexStep::Last: return Count - 1;
    // With 3 items, Next gives 0 from -1, 2 from 1 and -1 from 2, so a step past the end reaches
    // nothing instead of wrapping.
    case TIndexStep::Next: return Current < 0 ? 0 : Current + 1 < Count ? Current + 1 : -1;
    // The upper test covers a Current left over from a longer list: with 3 items, 3 steps back to
    // 2, but 5 gives -1.
    case TIndexStep::Previous: return Current < 0 ? 0 : Current - 1 >= 0 && Current - 1 < Count ? Current - 1 : -1;
  }
  return -1;
}

void TCustomItemSelector::SelectStep(TIndexStep Step) {
  // The -1 is held back here because SelectItem(-1) would clear the selection; at either end the
  // selection stays as it is.
  if (const int i = SteppedIndex(Step, selected_, outer_->Items().Count()); i >= 0) SelectItem(i);
}

void TCustomItemSelector::SelectFirst() { SelectStep(TIndexStep::First); }
void TCustomItemSelector::SelectLast() { SelectStep(TIndexStep::Last); }
void TCustomItemSelector::SelectNext() { SelectStep(TIndexStep::Next); }
void TCustomItemSelector::SelectPrevious() { SelectStep(TIndexStep::Previous); }

void TCustomItemSelector::HotNext() {
  if (const int i = SteppedIndex(TIndexStep::Next, hot_, outer_->Items().Count()); i >= 0) SetHotItem(i);
}

void TCustomItemSelector::HotPrevious() {
  if (const int i = SteppedIndex(TIndexStep::Previous, hot_, outer_->Items().Count()); i >= 0) SetHotItem(i);
}

bool TCustomItemSelector::LookupItem(const std::string& Text) {
  const TSelectorItems& items = outer_->Items();
  // A disabled item cannot be selected, so type-ahead passes it by.
  auto matches = [&](int i) {
    const TSelectorItem& item = *items.Items(i);
    // Compares the leading characters exactly, so Text must already be upper case; a key shorter
    // than Text does not match.
    return item.Enabled && item.LookupKey().compare(0, Text.size(), Text) == 0;
  };
  const int start = std::max(0, selected_);
  // Searches onward from the selection but skips it, so repeating a key moves on. With APPLE,
  // AVOCADO and BANANA and the first selected, "A" goes to AVOCADO; a second "A" finds nothing
  // further and wraps to APPLE.
  for (int i = start; i < items.Count(); ++i)
    if (i != selected_ && matches(i)) {
      SelectItem(i);
      return true;
    }
  if (start == 0) return false;
  // The wrapped pass tests the selected item as well, so when the selection past the first item is
  // the sole match it is selected again and reported as found.
  for (int i = 0; i < items.Count(); ++i)
    if (matches(i)) {
      SelectItem(i);
      return true;
    }
  return false;
}

// ---- mouse

void TCustomItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The button is not examined, so a press of any of them selects.
  const int i = ItemAtPos(X, Y);
  if (i >= 0 && outer_->Items().Items(i)->Enabled) SelectItem(i);
}

void TCustomItemSelector::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const int i = ItemAtPos(X, Y);
  if (i < 0) {
    if (hot_ >= 0) SetHotItem(-1);
    return;
  }
  if (i == hot_) return;
  const TSelectorItem& item = *outer_->Items().Items(i);
  // Over a disabled item -1 is passed, since SetHotItem would refuse that item's index and leave
  // the previous one highlighted.
  SetHotItem(item.Enabled ? i : -1);
  // The hint showing for the last item goes, so that this item's shows.
  SetHint(item.Hint);
  CancelHint();
}

void TCustomItemSelector::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Once the pointer is outside the control no further move arrives to clear the hot item, so
  // leaving does it.
  if (Message.Msg == CM_MOUSELEAVE && hot_ >= 0) SetHotItem(-1);
}

// ---- painting

struct TCustomItemSelector::ItemLook {
  TColor frame, innerTop, innerBottom, edge, fill = clNone, fillTo = clNone, mirror = clNone, mirrorTo = clNone;
  bool decorated = false;
};

TCustomItemSelector::ItemLook TCustomItemSelector::StateLook(int Index) const {
  const TItemAppearance& a = outer_->ItemAppearance();
  ItemLook look{a.BorderColor, a.BorderColorTop, a.BorderColorBottom, a.EdgeColor};
  auto take = [&](TColor From, TColor To, TColor Mirror, TColor MirrorTo, TColor Border) {
    look.fill = From;
    look.fillTo = To;
    look.mirror = Mirror;
    look.mirrorTo = MirrorTo;
    look.decorated = true;
    // A border colour of its own replaces the frame and blanks the inner lines. The blank innerTop
    // then sends PaintBackground to the DrawColorRect branch, where the mirror colours are not
    // used.
    if (Border != clNone) {
      look.frame = Border;
      look.innerTop = look.innerBottom = look.edge = clNone;
    }
  };
  // The selected state is tested first, so an item that is both selected and hot looks selected.
  if (Index == selected_)
    take(a.ColorSelected, a.ColorSelectedTo, a.ColorMirrorSelected, a.ColorMirrorSelectedTo, a.BorderColorSelected);
  else if (Index == hot_)
    take(a.ColorHot, a.ColorHotTo, a.ColorMirrorHot, a.ColorMirrorHotTo, a.BorderColorHot);
  return look;
}

void TCustomItemSelector::PaintBackground(TCanvas& C, const ItemLook& Look, const TRect& R) {
  if (!Look.decorated) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    // A cell without a state is filled with the control's own colour, which removes a highlight
    // painted there earlier.
    C.Brush().SetColor(Color());
    C.FillRect(R);
  } else if (Look.innerTop != clNone) {
    DrawSelectionGradient(C, Look.fill, Look.fillTo, 0, R, Color(), Look.edge, Look.frame, Look.innerBottom,
                          Look.innerTop, Look.mirrorTo, Look.mirror);
  } else {
    DrawColorRect(&C, R, Look.fill, true, 1, Look.frame, Look.fillTo);
  }
}

TSize TCustomItemSelector::PictureSize(const TSelectorItem& Item, double Scale) const {
  if (outer_->SelectorType() == stColor)
    return {Scaled(outer_->ColorBoxWidth(), Scale), Scaled(outer_->ColorBoxHeight(), Scale)};
  // An item's own image takes precedence over its list image. GetItemSize and DrawPicture choose
  // in the same order and have to stay in step, or the space kept would not fit what is drawn.
  if (!Item.Image().Empty()) return {Item.Image().Width(), Item.Image().Height()};
  if (outer_->Images() != nullptr && Item.ImageIndex() >= 0) return {outer_->Images()->Width(), outer_->Images()->Height()};
  return {0, 0};
}

// The item's picture, list image or colour box at (X, Y).
void TCustomItemSelector::DrawPicture(TCanvas& C, const TSelectorItem& Item, int X, int Y, int W, int H) {
  if (outer_->SelectorType() == stColor) {
    const TColor brush = C.Brush().Color();
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    // An item without a colour is filled with the colour the brush had on entry, which is why that
    // was saved first.
    C.Brush().SetColor(Item.Color() != clNone ? Item.Color() : brush);
    C.Pen().SetColor(clBlack);
    C.Pen().SetWidth(1);
    C.Rectangle(Rect(X, Y, X + W, Y + H));
    return;
  }
  if (!Item.Image().Empty()) {
    if (TGraphic* g = Item.Image().Graphic()) C.Draw(X, Y, *g);
  } else if (outer_->Images() != nullptr && Item.ImageIndex() >= 0) {
    outer_->Images()->Draw(C, X, Y, Item.ImageIndex(), Item.Enabled);
  }
}

void TCustomItemSelector::PaintContent(TCanvas& C, int Index, TRect R) {
  const TSelectorItem& item = *outer_->Items().Items(Index);
  const TItemAppearance& a = outer_->ItemAppearance();
  const double s = outer_->DPIScale();
  const TSize pic = PictureSize(item, s);
  const int w = pic.cx, h = pic.cy;
  // The caption area t and the picture area p both start as the cell less its padding; each layout
  // below then moves them apart.
  TRect t = Rect(R.Left + ItemOffsetX, R.Top + ItemOffsetY, R.Right - ItemOffsetX, R.Bottom - ItemOffsetY);
  TRect p = t;
  // The font is assigned before its colour is chosen, because the assignment would overwrite a
  // colour set earlier.
  ScaledFont(C, s);
  if (Index == hot_) C.Font().SetColor(a.ColorHotText);
  // Comes after the hot test so that the selected text colour wins, in line with StateLook.
  if (Index == selected_) C.Font().SetColor(a.ColorSelectedText);
  TCustomImageList* images = outer_->Images();
  const std::string& caption = item.Caption();
  const bool colour = outer_->SelectorType() == stColor;
  auto drawCaption = [&](TRect Where, bool Measure) {
    if (Measure) {
      const TSize m = GetHTMLTextSize(C, caption, Where, false, images, s);
      // Centres the caption vertically when there is room: 24 high with a caption of 14 moves the
      // top down by 5. A caption that is too tall starts at the top.
      if (Where.Height() > m.cy) Where.Top += (Where.Height() - m.cy) / 2;
    }
    // A clear brush lets the cell's gradient show behind the text; it is made solid again for
    // later fills.
    C.Brush().SetStyle(TBrushStyle::bsClear);
    const TSize drawn = GetHTMLTextSize(C, caption, Where, true, images, s);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    return drawn;
  };
  switch (outer_->ItemLayout()) {
    case ilCaptionLeft: {
      if (!caption.empty()) {
        // Keeps the picture's width free on the right. The picture is then placed after the width
        // the caption really took, not at the right edge of the cell.
        t.Right -= w;
        const TSize drawn = drawCaption(t, true);
        p.Left = t.Left + drawn.cx + CaptionGap;
      }
      DrawPicture(C, item, p.Left, colour ? p.Top : p.Top + (p.Height() - h) / 2, w, h);
      break;
    }
    case ilCaptionRight: {
      DrawPicture(C, item, p.Left, colour ? p.Top : p.Top + (p.Height() - h) / 2, w, h);
      // An item without a picture gets no gap, so its caption begins at the left padding.
      if (w > 0) t.Left = p.Left + w + CaptionGap;
      if (!caption.empty()) drawCaption(t, true);
      break;
    }
    case ilCaptionTop: {
      if (!caption.empty()) {
        t.Bottom -= h;
        const TSize drawn = drawCaption(t, false);
        p.Top = t.Top + drawn.cy + CaptionGap;
      } else {
        // With no caption, the picture is centred in the full height instead of being placed below
        // the text.
        p.Top += (p.Height() - h) / 2;
      }
      p.Left += (p.Width() - w) / 2;
      DrawPicture(C, item, p.Left, p.Top, w, h);
      break;
    }
    case ilCaptionBottom: {
      if (caption.empty()) p.Top += (p.Height() - h) / 2;
      p.Left += (p.Width() - w) / 2;
      DrawPicture(C, item, p.Left, p.Top, w, h);
      // The caption starts below where the picture ended up, so this must follow the placing of p.
      t.Top = p.Top + h + CaptionGap;
      if (!caption.empty()) drawCaption(t, false);
      break;
    }
  }
}

void TCustomItemSelector::DrawItem(int Index, TCanvas& ACanvas) {
  if (Index < 0 || Index >= outer_->Items().Count()) return;
  const TRect r = outer_->Items().Items(Index)->Cell;
  PaintBackground(ACanvas, StateLook(Index), r);
  // A handler replaces only the picture and caption; the state background is already painted
  // beneath it.
  if (outer_->OnDrawItem) {
    outer_->OnDrawItem(this, ACanvas, r, Index);
    return;
  }
  PaintContent(ACanvas, Index, r);
}

void TCustomItemSelector::DrawItemBackground(int Index, bool Draw) {
  if (!Draw || Index < 0 || Index >= outer_->Items().Count()) return;
  PaintBackground(Canvas(), StateLook(Index), outer_->Items().Items(Index)->Cell);
}

void TCustomItemSelector::DrawItems(TCanvas& ACanvas) {
  // Only the cells inside the repainted area are drawn.
  TRect clip = CurrentPaintArea();
  // When no paint area is known, the canvas clip is used instead. If that is empty as well,
  // clipped is false and all items are drawn.
  if (clip.Width() <= 0 || clip.Height() <= 0) clip = ACanvas.ClipRect();
  const bool clipped = clip.Width() > 0 && clip.Height() > 0;
  for (int i = 0; i < outer_->Items().Count(); ++i) {
    const TRect& r = outer_->Items().Items(i)->Cell;
    if (clipped && (r.Bottom <= clip.Top || r.Top >= clip.Bottom || r.Right <= clip.Left || r.Left >= clip.Right))
      continue;
    DrawItem(i, ACanvas);
  }
}

void TCustomItemSelector::Paint() {
  TCanvas& c = Canvas();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(Color());
  c.FillRect(ClientRect());
  // The handler runs after the fill, which would otherwise erase its drawing, and before the
  // cells, whose plain background covers what it drew beneath them. Drawing that must lie over the
  // items belongs in OnAfterDrawItems.
  if (outer_->OnBeforeDrawItems) outer_->OnBeforeDrawItems(this, c);
  DrawItems(c);
  if (outer_->OnAfterDrawItems) outer_->OnAfterDrawItems(this, c);
}
