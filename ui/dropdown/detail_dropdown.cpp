/*
 * Runs an edit whose pop-up list shows items with a picture, a caption and notes. The items live
 * in items_; at each opening SyncSelector copies them in the same order into the selector, so one
 * index serves both lists. A choice in the selector comes back through OnItemSelect to ItemChosen,
 * which sets the index and text and closes the pop-up unless navigating_ is set. Typed text takes
 * another path: WndProc counts the user's edits in userEdit_, TextChanged asks for a completion,
 * and AutoComplete runs once the message is done. The control's own text writes raise completing_
 * so that they ask for none.
 */
#include "ui/dropdown/detail_dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/timer.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/picker_keys.h"

// ---- items

void TDetailItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TDetailItem*>(Source);
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  Caption = s->Caption;
  ImageIndex = s->ImageIndex;
  image_.Assign(s->image_);
  Usable = s->Usable;
  Tag = s->Tag;
  ItemObject = s->ItemObject;
}

int TDetailItems::IndexOfCaption(const std::string& Text) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Caption == Text) return i;
  return -1;
}

// ---- creation

TQvDetailDropDown::TQvDetailDropDown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner), appearance_(this), lookup_(this) {
  SetEditorEnabled(true);
  SetDropDownEnabled(true);
  // Both fonts start as copies of the control's font and are then set on their own.
  captionFont_.Assign(Font());
  notesFont_.Assign(Font());
}

TQvDetailDropDown::~TQvDetailDropDown() {
  // The selector is owned by this component, so it is still alive here and goes only with the base
  // class. Its handler leads to ItemChosen, which needs members that are gone by then.
  if (selector_ != nullptr) selector_->OnItemSelect = nullptr;
}

// ---- selection

void TQvDetailDropDown::SetItemIndex(int Value) {
  // An unchanged index leaves even an edited text alone, which is why ItemChosen writes the
  // caption again itself.
  if (Value == itemIndex_) return;
  // Clearing leaves here early: nothing is selected and OnSelect does not fire.
  if (Value == -1) {
    itemIndex_ = -1;
    SetPlainText("");
    return;
  }
  if (Value < 0 || Value >= items_.Count()) return;
  itemIndex_ = Value;
  // While completing_ is above 0, TextChanged takes the change for the control's own and asks for
  // no completion.
  ++completing_;
  SetPlainText(items_.Items(Value)->Caption);
  --completing_;
  SelectAll();
  Invalidate();
  // DrawDetailRow colours the row of itemIndex_, so the open list must be repainted as well.
  if (selector_ != nullptr) selector_->Invalidate();
  if (OnSelect) OnSelect(this);
}

void TQvDetailDropDown::SelectFirst() { StepItemIndex(*this, TIndexStep::First, itemIndex_, items_.Count()); }
void TQvDetailDropDown::SelectLast() { StepItemIndex(*this, TIndexStep::Last, itemIndex_, items_.Count()); }
void TQvDetailDropDown::SelectNext() { StepItemIndex(*this, TIndexStep::Next, itemIndex_, items_.Count()); }
void TQvDetailDropDown::SelectPrevious() { StepItemIndex(*this, TIndexStep::Previous, itemIndex_, items_.Count()); }

// Takes over the row picked in the selector. It runs from OnItemSelect, both for a user's choice
// and for moves made inside Navigate; only the former closes the pop-up.
void TQvDetailDropDown::ItemChosen() {
  const int i = selector_->ItemIndex();
  // The selector may hold an index beyond the items: nothing is read through it.
  if (i < 0 || i >= items_.Count()) return;
  SetItemIndex(i);
  ++completing_;
  // SetItemIndex returns early for the index already set, yet the text may have been edited since;
  // writing the caption here covers picking the same item again.
  SetPlainText(items_.Items(i)->Caption);
  --completing_;
  SelectAll();
  if (!navigating_) DoDropUp(false);
}

// Runs Move with navigating_ set, so that an ItemChosen called from inside it leaves the pop-up
// open. The mark is a plain flag, not a counter: a nested call would clear it for the rest of the
// outer one.
void TQvDetailDropDown::Navigate(const std::function<void()>& Move) {
  navigating_ = true;
  Move();
  navigating_ = false;
}

// ---- pop-up

void TQvDetailDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  // This method runs at each opening, but the selector is made once and then reused.
  if (selector_ == nullptr) {
    selector_ = new TQvCustomItemSelector(this);
    selector_->SetParent(DropDownForm());
    selector_->SetSelectorType(stImage);
    selector_->SetBounds(0, 0, selector_->Width(), 150);
    selector_->SetDoubleBuffered(true);
    // The drawing and sizing handlers stay connected from here on. OnItemSelect is left to
    // SyncSelector, which has to take it off while it refills the list.
    selector_->OnDrawItem = [this](TObject*, TCanvas& C, const TRect& R, int Index) { DrawDetailRow(C, R, Index); };
    selector_->OnItemSize = [this](TObject*, TSize& Size) { MeasureDetailRow(Size); };
    selector_->OnResize = [this](TObject*) { selector_->UpdateLayout(); };
  }
  selector_->SetColor(DropDownColor);
  selector_->UpdateLayout();
  SetControl(selector_);
}

void TQvDetailDropDown::SyncSelector() {
  if (selector_ == nullptr) return;
  // Disconnected during the refill: setting the index below must not come back through ItemChosen
  // as a choice and close the pop-up.
  selector_->OnItemSelect = nullptr;
  selector_->SetColumns(1);
  selector_->SetImages(Images());
  selector_->SetItemLayout(Layout);
  selector_->SetColor(DropDownColor);
  selector_->SetItemAppearance(appearance_);
  FillSelectorItems();
  selector_->UpdateLayout();
  // The index refers to the new items, so it is set after they are filled in.
  selector_->SetItemIndex(itemIndex_);
  selector_->OnItemSelect = [this](TObject*) { ItemChosen(); };
}

// Makes one selector item for each detail item in the same order; ItemChosen and DrawDetailRow
// rely on equal indexes. The notes are not copied, since DrawDetailRow reads them from items_.
void TQvDetailDropDown::FillSelectorItems() {
  TSelectorItems& items = selector_->Items();
  items.BeginUpdate();
  items.Clear();
  for (int i = 0; i < items_.Count(); ++i) {
    const TDetailItem& d = *items_.Items(i);
    TSelectorItem* s = items.Add();
    s->SetCaption(d.Caption);
    s->SetImage(d.Image());
    s->SetImageIndex(d.ImageIndex);
  }
  items.EndUpdate();
}

void TQvDetailDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  SyncSelector();
  // The index that a cancelled closing goes back to in DoDropUp.
  savedItemIndex_ = itemIndex_;
}

void TQvDetailDropDown::UpdateDropDownSize() {
  if (selector_ != nullptr) {
    // PlaceDropDownControl aligns the selector to the form's client area, and that alignment would
    // override the sizes set below. DoDropDown places the control again afterwards, which restores
    // it.
    selector_->SetAlign(alNone);
    if (DropDownWidth() <= 0) selector_->SetWidth(Width());
    if (DropDownHeight() <= 0) selector_->SetHeight(100);
  }
  TQvCustomDropDown::UpdateDropDownSize();
  // The two flags mark the directions without a fixed size, where a width or height of 0 or less
  // was set.
  if (selector_ != nullptr && DropDownForm() != nullptr)
    SizePopupToControl(*this, *selector_, DropDownWidth() <= 0, DropDownHeight() <= 0);
}

void TQvDetailDropDown::DropDownResized() {
  if (selector_ != nullptr) selector_->UpdateLayout();
}

void TQvDetailDropDown::DoDropUp(bool Cancel) {
  TQvCustomDropDown::DoDropUp(Cancel);
  if (Cancel && selector_ != nullptr && savedItemIndex_ != -1) SetItemIndex(savedItemIndex_);
}

void TQvDetailDropDown::SetSelectionColorStyle(int Style) {
  TQvCustomDropDown::SetSelectionColorStyle(Style);
  // The list takes a copy of the drop-down's item look at each opening: the look carries the style.
  appearance_.SetSelectionStyle(Style);
  // The look inside the selector is a copy, so an existing list needs the style set there too.
  if (selector_ != nullptr) selector_->ItemAppearance().SetSelectionStyle(Style);
}

void TQvDetailDropDown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  SetItemAppearanceStyle(&appearance_, Style);
}

void TQvDetailDropDown::ChangeScale(int M, int D) {
  TQvCustomDropDown::ChangeScale(M, D);
  DPIScale = ScaleFactor();
}

// ---- rows

void TQvDetailDropDown::MeasureDetailRow(TSize& Size) {
  // The row is as wide as the fixed drop-down width, else as the form, else as the edit while
  // there is no form.
  int width = DropDownWidth() > 0 ? DropDownWidth() : (DropDownForm() != nullptr ? DropDownForm()->Width() : Width());
  if (selector_ != nullptr && selector_->VertScrollBar().Visible()) width -= TScrollingWinControl::ScrollBarExtent();
  // Six pixels come off: a width of 200 without a scroll bar gives rows of 194. The lower limit of
  // 1 keeps a very narrow pop-up from producing an empty or negative width.
  Size.cx = std::max(1, width - 2 * 1 - 4);
  // ItemHeight is unscaled: 22 at a scale of 1.5 gives 33 pixels.
  Size.cy = static_cast<int>(std::lround(ItemHeight * DPIScale));
}

// Paints one row from items_, not from the selector's copy. The image goes first because placing
// it moves the start of the text. A handler in OnDrawSelectedImage replaces the whole painting,
// even the index check.
void TQvDetailDropDown::DrawDetailRow(TCanvas& C, const TRect& R, int Index) {
  if (OnDrawSelectedImage) {
    OnDrawSelectedImage(this, C, R);
    return;
  }
  if (Index < 0 || Index >= items_.Count()) return;
  const TDetailItem& item = *items_.Items(Index);
  TRect text = R;
  // Returns the top left corner for an image of W x H and, as a side effect, moves the text W + 4
  // pixels to the right. An image without a caption is centred across the row. In a row 33 high, a
  // centred image of 16 starts (33 - 16) / 2 = 8 pixels down.
  auto place = [&](int W, int H) {
    const int x = item.Caption.empty() ? R.Left + (R.Width() - W) / 2 : R.Left + 2;
    int y = R.Top + (R.Height() - H) / 2;
    if (ImageVAlign == taAlignTop) y = R.Top;
    else if (ImageVAlign == taAlignBottom) y = R.Top + R.Height() - H;
    text.Left += W + 4;
    return TPoint{x, y};
  };
  // A picture of the item's own wins over its index in the image list.
  if (item.Image().Empty()) {
    if (Images() != nullptr && item.ImageIndex >= 0) {
      const TPoint p = place(Images()->Width(), Images()->Height());
      Images()->Draw(C, p.X, p.Y, item.ImageIndex, true);
    }
  } else if (TGraphic* g = item.Image().Graphic()) {
    const TPoint p = place(g->Width(), g->Height());
    if (auto* bmp = dynamic_cast<TBitmap*>(g)) {
      // The bottom left pixel of the bitmap gives the colour that is left transparent.
      const TColor key = bmp->Canvas().Pixel(0, bmp->Height() - 1);
      DrawTransparentBitmap(C, *bmp, key, Rect(p.X, p.Y, p.X + bmp->Width(), p.Y + bmp->Height()));
    } else {
      C.Draw(p.X, p.Y, *g);
    }
  }
  const int hot = selector_ != nullptr ? selector_->GetHotItem() : -1;
  // Starts again from the unscaled font at each call, so the scaling does not add up from row to
  // row. The selected colour is set last and wins over the hot one.
  auto styleFont = [&](const TFont& F) {
    C.Font().Assign(F);
    C.Font().SetHeight(static_cast<int>(std::lround(F.Height() * DPIScale)));
    if (Index == hot) C.Font().SetColor(appearance_.ColorHotText);
    if (Index == itemIndex_) C.Font().SetColor(appearance_.ColorSelectedText);
  };
  styleFont(captionFont_);
  text = Rect(text.Left + 4, text.Top + 2, text.Right - 4, text.Bottom);
  // A clear brush keeps the text from painting a background over the row; it is set back to solid
  // at the end.
  C.Brush().SetStyle(TBrushStyle::bsClear);
  TRect caption = text;
  DrawTextEx(C, item.Caption, caption, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (!item.Notes.empty()) {
    // The notes start one caption line lower. The height is measured while the caption font is
    // still selected, so this has to come before the change to the notes font.
    text.Top += C.TextHeight("gh");
    styleFont(notesFont_);
    GetHTMLTextSize(C, item.Notes, text, true, Images(), DPIScale);
  }
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

// ---- typing

void TQvDetailDropDown::TextChanged() {
  // A text change drops the mark of the last completion. AutoComplete therefore sets the mark
  // after its own write, or this line would wipe it.
  completed_ = false;
  TQvCustomDropDown::TextChanged();
  if (!autoCompleteOn_ || (ComponentState() & csDesigning)) return;
  // Any text marks the edit modified, an empty one not.
  SetModifiedFlag(!Text().empty());
  // Only a change made inside a typing, paste or cut message, and not by the control itself, asks
  // for a completion.
  if (completing_ > 0 || userEdit_ == 0) return;
  // The edit is still taking the typed text: the completion follows once it has.
  completionDue_ = true;
}

// Completes the text before the caret to the first caption that starts with it, ignoring case.
// With the captions "Apple" and "Apricot", typing "ap" gives "apple" with characters 2 to 5
// selected, so the next typed character replaces the added part.
void TQvDetailDropDown::AutoComplete() {
  const std::string text = Text();
  const int caret = std::clamp(SelStart(), 0, static_cast<int>(text.size()));
  const std::string typed = text.substr(0, static_cast<std::size_t>(caret));
  if (typed.empty()) return;
  const std::string key = AnsiUpperCase(typed);
  for (int i = 0; i < items_.Count(); ++i) {
    const std::string caption = items_.Items(i)->Caption;
    if (AnsiUpperCase(caption).compare(0, key.size(), key) != 0) continue;
    // Set directly: SetItemIndex would replace the text, select all of it and fire OnSelect in the
    // middle of typing.
    itemIndex_ = i;
    completedIndex_ = i;
    typedLength_ = static_cast<int>(typed.size());
    // The typed characters keep their case and only the missing end is added, at most 255
    // characters of it.
    const std::string rest = caption.size() > typed.size() ? caption.substr(typed.size(), 255) : std::string();
    ++completing_;
    SetPlainText(typed + rest);
    --completing_;
    completed_ = true;
    SetSel(static_cast<int>(Text().size()), typedLength_);
    return;
  }
  // Without a match only the text before the caret stays, and the caret goes to its end.
  ++completing_;
  SetPlainText(typed);
  --completing_;
  SetSel(static_cast<int>(typed.size()), static_cast<int>(typed.size()));
}

void TQvDetailDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (items_.Count() == 0) {
    TQvCustomDropDown::KeyDown(Key, Shift);
    return;
  }
  // Kept because the handlers called by the base class may change Key, while Escape is tested
  // after them.
  const std::uint16_t key = Key;
  // Taking characters away must not bring them straight back by completion, so these keys switch
  // it off until another key, Enter excepted, switches it on.
  if (key == VK_BACK || key == VK_ESCAPE || key == VK_DELETE) {
    autoCompleteOn_ = false;
  } else if (key == VK_RETURN) {
    // Enter takes a text that equals a caption exactly as the choice of that item.
    const int i = items_.IndexOfCaption(Text());
    if (i >= 0) {
      ++completing_;
      SetPlainText(items_.Items(i)->Caption);
      --completing_;
      SetItemIndex(i);
      TextChanged();
    }
  } else {
    autoCompleteOn_ = true;
  }
  TQvCustomDropDown::KeyDown(Key, Shift);
  if (key == VK_ESCAPE) {
    // Runs after the base class, so the index follows the text as the key left it.
    const int i = items_.IndexOfCaption(Text());
    if (i >= 0) SetItemIndex(i);
  }
}

void TQvDetailDropDown::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TQvCustomDropDown::KeyUp(Key, Shift);
  if (!completed_) return;
  SetItemIndex(completedIndex_);
  completed_ = false;
}

void TQvDetailDropDown::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
      // A consumed key is cleared and goes no further. With Alt held the message goes on to the
      // base class.
      if (!AltHeld(Message.LParam) && NavigateKey(static_cast<std::uint16_t>(Message.WParam))) {
        Message.WParam = 0;
        Message.Result = 1;
        return;
      }
      break;
    case WM_CHAR:
    case WM_PASTE:
    case WM_CUT: {
      // The base class changes the text inside this call, and TextChanged then sees userEdit_
      // above 0. The completion waits until the call is back, when text and caret are final.
      ++userEdit_;
      TQvCustomDropDown::WndProc(Message);
      --userEdit_;
      if (completionDue_ && userEdit_ == 0) {
        completionDue_ = false;
        AutoComplete();
      }
      return;
    }
    default: break;
  }
  TQvCustomDropDown::WndProc(Message);
}

bool TQvDetailDropDown::NavigateKey(std::uint16_t Key) {
  if (!Enabled()) return false;
  const bool dropped = DroppedDown();
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: PageKey(Key == VK_NEXT); break;
    case VK_HOME:
    case VK_END:
      if (dropped && selector_ != nullptr)
        Navigate([&] { Key == VK_HOME ? selector_->SelectFirst() : selector_->SelectLast(); });
      else if (!dropped && !EditorEnabled())
        Key == VK_HOME ? SelectFirst() : SelectLast();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // The arrows across move the list only when the edit takes no typing; otherwise they belong
      // to the caret.
      if (dropped && !EditorEnabled() && selector_ != nullptr)
        Navigate([&] { Key == VK_LEFT ? selector_->SelectPrevious() : selector_->SelectNext(); });
      break;
    case VK_UP:
    case VK_DOWN:
      if (dropped && selector_ != nullptr) MoveSelector(Key == VK_DOWN ? 1 : -1);
      else if (!dropped) Key == VK_DOWN ? SelectNext() : SelectPrevious();
      break;
    default:
      // Type-ahead is skipped while Ctrl is down. The key is not consumed, so the edit still
      // receives it.
      if (GetKeyState(VK_CONTROL) >= 0 && selector_ != nullptr) TypeAhead(Key);
      return false;
  }
  // With the pop-up closed the keys above may already have changed the item, but the message still
  // goes on to the base class.
  return dropped && IsNavigationKey(Key);
}

void TQvDetailDropDown::PageKey(bool Down) {
  if (selector_ == nullptr || items_.Count() == 0) return;
  // The selector is filled at opening, so it may be empty or out of date when paging with the
  // pop-up closed.
  if (selector_->Items().Count() != items_.Count()) SyncSelector();
  const int p = selector_->GetPageItemCount();
  if (p <= 0) return;
  const int at = selector_->ItemIndex();
  // Stops at the ends: from row 3 of 8 with a page of 10, down gives min(13, 7) = 7 and up gives
  // max(-7, 0) = 0.
  const int to = Down ? std::min(at + p, items_.Count() - 1) : std::max(at - p, 0);
  Navigate([&] {
    selector_->SetItemIndex(to);
    selector_->ScrollInView(to);
  });
}

void TQvDetailDropDown::MoveSelector(int Delta) {
  const int at = selector_->ItemIndex();
  // With no row selected, either direction starts at the first row. The callers make sure that
  // there is a selector.
  const int to = at < 0 ? 0 : at + Delta;
  if (to < 0 || to >= selector_->Items().Count()) return;
  Navigate([&] {
    selector_->SetItemIndex(to);
    selector_->ScrollInView(to);
  });
  Invalidate();
}

void TQvDetailDropDown::TypeAhead(std::uint16_t Key) {
  if (!LookupCharOfKey(Key)) return;
  // Inside Navigate, so a row found by typing does not close the list.
  Navigate([&] { selector_->LookupItem(lookup_.Add(Key)); });
}

void TQvDetailDropDown::WheelDown() {
  TQvCustomDropDown::WheelDown();
  // With the pop-up open the turn moves the selector's row; closed, it steps the item itself.
  if (DroppedDown() && selector_ != nullptr) MoveSelector(1);
  else if (!DroppedDown()) SelectNext();
}

void TQvDetailDropDown::WheelUp() {
  TQvCustomDropDown::WheelUp();
  if (DroppedDown() && selector_ != nullptr) MoveSelector(-1);
  else if (!DroppedDown()) SelectPrevious();
}
