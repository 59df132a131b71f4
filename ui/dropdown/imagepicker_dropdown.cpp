/*
 * Keeps one chosen index into a list of picture items and mirrors those items in a selector
 * control inside the pop-up. The mirror is refilled at each opening, and by paging or type-ahead
 * when the item counts differ. A choice in the selector comes back through OnItemSelect to
 * ListSelected, and moves made by key or closed wheel run inside Keyboard, so that keyboard_ marks
 * them for that handler. SetItemIndex changes the index, repaints and fires the events. The index
 * found at opening is kept in savedIndex_ and put back on cancel.
 */
#include "ui/dropdown/imagepicker_dropdown.h"

#include <algorithm>

#include "platform/graphics/image_list.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/timer.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/picker_keys.h"

void TImageItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TImageItem*>(Source);
  // Only another image item can be copied field by field; other sources, null included, are passed
  // to the base class.
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  Caption = s->Caption;
  ImageIndex = s->ImageIndex;
  image_.Assign(s->image_);
  Enabled = s->Enabled;
  Hint = s->Hint;
}

TQvImagePickerDropDown::TQvImagePickerDropDown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner), appearance_(this), lookup_(this) {
  // Nothing can be typed into the edit, which is also what lets KeyAction use Left and Right for
  // moving in the open pop-up.
  SetEditorEnabled(false);
  SetDropDownEnabled(true);
  SetCursor(crArrow);
}

TQvImagePickerDropDown::~TQvImagePickerDropDown() {
  // The handler captures this object, so it is removed before the members go; a late notification
  // from the selector would otherwise reach a half-destroyed drop-down.
  if (selector_ != nullptr) selector_->OnItemSelect = nullptr;
}

// ---- items and selection

void TQvImagePickerDropDown::AddImagesFromList() {
  TCustomImageList* images = Images();
  if (images == nullptr) return;
  // The new items are added behind those already there, so a second call appends the images once
  // more.
  for (int i = 0; i < images->Count(); ++i) items_.Add()->ImageIndex = i;
}

void TQvImagePickerDropDown::SelectImageIndex(int ImageIndex) {
  for (int i = 0; i < items_.Count(); ++i)
    if (items_.Items(i)->ImageIndex == ImageIndex) {
      SetItemIndex(i);
      return;
    }
  SetItemIndex(-1);
}

int TQvImagePickerDropDown::GetSelectedImageIndex() {
  // Items may have gone since the choice: no item is read through a stale index.
  if (itemIndex_ < 0 || itemIndex_ >= items_.Count()) return -1;
  return items_.Items(itemIndex_)->ImageIndex;
}

void TQvImagePickerDropDown::SetItemIndex(int Value) {
  if (Value == itemIndex_ || Value >= items_.Count()) return;
  // The new index is stored before the events fire, so a handler that reads ItemIndex gets the new
  // choice.
  itemIndex_ = Value;
  Invalidate();
  if (OnChange) OnChange(this);
  if (OnSelect) OnSelect(this);
}

void TQvImagePickerDropDown::SelectFirst() { StepItemIndex(*this, TIndexStep::First, itemIndex_, items_.Count()); }
void TQvImagePickerDropDown::SelectLast() { StepItemIndex(*this, TIndexStep::Last, itemIndex_, items_.Count()); }
void TQvImagePickerDropDown::SelectNext() { StepItemIndex(*this, TIndexStep::Next, itemIndex_, items_.Count()); }
void TQvImagePickerDropDown::SelectPrevious() { StepItemIndex(*this, TIndexStep::Previous, itemIndex_, items_.Count()); }

// Runs only as the selector's handler, which UpdateListSelector installs, so selector_ is set
// here.
void TQvImagePickerDropDown::ListSelected() { TakeListChoice(*this, selector_->ItemIndex(), items_.Count(), keyboard_); }

void TQvImagePickerDropDown::Keyboard(const std::function<void()>& Move) {
  // The flag is up just while Move runs, so a ListSelected called from within it can tell such a
  // move from a pick in the list.
  keyboard_ = true;
  Move();
  keyboard_ = false;
}

// ---- pop-up

void TQvImagePickerDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  // The selector is made once and kept; later calls only refresh its colour and layout.
  if (selector_ == nullptr) {
    selector_ = new TQvCustomItemSelector(this);
    selector_->SetParent(DropDownForm());
    selector_->SetSelectorType(stImage);
    selector_->SetBounds(0, 0, selector_->Width(), 150);
  }
  selector_->SetColor(DropDownColor);
  selector_->UpdateLayout();
  SetControl(selector_);
}

void TQvImagePickerDropDown::UpdateListSelector() {
  if (selector_ == nullptr) return;
  // The handler is off during the refill. Otherwise setting the index below could come back
  // through ListSelected as a choice of the user.
  selector_->OnItemSelect = nullptr;
  selector_->SetColumns(Columns);
  selector_->SetImages(Images());
  selector_->SetItemLayout(Layout);
  selector_->SetColor(DropDownColor);
  selector_->SetItemAppearance(appearance_);
  TSelectorItems& items = selector_->Items();
  items.BeginUpdate();
  items.Clear();
  // The items are copied in order, so an index means the same item in the selector and in the
  // drop-down.
  for (int i = 0; i < items_.Count(); ++i) {
    const TImageItem& from = *items_.Items(i);
    TSelectorItem* s = items.Add();
    s->SetCaption(from.Caption);
    s->SetImage(from.Image());
    s->SetImageIndex(from.ImageIndex);
    s->Hint = from.Hint;
    s->Enabled = from.Enabled;
  }
  items.EndUpdate();
  selector_->UpdateLayout();
  selector_->SetItemIndex(itemIndex_);
  selector_->OnItemSelect = [this](TObject*) { ListSelected(); };
  selector_->SetShowHint(ShowHint());
}

void TQvImagePickerDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  // Refilling at each opening picks up changes made to items, columns or images since the last
  // one.
  UpdateListSelector();
  if (selector_ != nullptr) {
    // The handler is wrapped so that its sender is the drop-down and not the inner selector.
    // Without a handler the selector's event is cleared.
    if (OnDrawItem)
      selector_->OnDrawItem = [this](TObject*, TCanvas& C, const TRect& R, int Index) { OnDrawItem(this, C, R, Index); };
    else
      selector_->OnDrawItem = nullptr;
  }
  savedIndex_ = itemIndex_;
}

void TQvImagePickerDropDown::UpdateDropDownSize() {
  if (selector_ == nullptr) {
    TQvCustomDropDown::UpdateDropDownSize();
    return;
  }
  selector_->SetAlign(alNone);
  TSize size{0, 0};
  selector_->GetSelectorSize(size);
  // A width below 1 means that the pop-up fits its contents, with 4 pixels to spare: contents of
  // 120 give 124. The height works the same way.
  if (DropDownWidth() < 1) selector_->SetWidth(size.cx + 4);
  if (DropDownHeight() < 1) selector_->SetHeight(size.cy + 4);
  TQvCustomDropDown::UpdateDropDownSize();
  SizePopupToControl(*this, *selector_, DropDownWidth() < 1, DropDownHeight() < 1);
  selector_->UpdateScrollBars();
  // The scroll bar takes its room from the pictures, so the form is widened by the bar's extent.
  // This can be tested only after the bars have been updated.
  if (selector_->VertScrollBar().Visible() && DropDownForm() != nullptr) {
    TDropDownForm& form = *DropDownForm();
    form.SetWidth(form.Width() + TScrollingWinControl::ScrollBarExtent());
  }
}

void TQvImagePickerDropDown::DoDropUp(bool Cancel) {
  TQvCustomDropDown::DoDropUp(Cancel);
  // The old index goes back through SetItemIndex, so OnChange and OnSelect fire once more if the
  // choice had moved while the pop-up was open.
  if (Cancel && selector_ != nullptr) SetItemIndex(savedIndex_);
}

void TQvImagePickerDropDown::SetSelectionColorStyle(int Style) {
  TQvCustomDropDown::SetSelectionColorStyle(Style);
  // The list takes a copy of the drop-down's item look at each opening: the look carries the style.
  appearance_.SetSelectionStyle(Style);
  // The selector holds its own copy of the look, so it is updated as well and does not wait for
  // the next opening.
  if (selector_ != nullptr) selector_->ItemAppearance().SetSelectionStyle(Style);
}

void TQvImagePickerDropDown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  SetItemAppearanceStyle(&appearance_, Style);
}

// ---- painting

void TQvImagePickerDropDown::DrawFocusedValue(TCanvas& ACanvas) {
  const TRect r = GetEditRect();
  // A handler replaces the whole drawing and is called even when nothing is chosen.
  if (OnDrawSelectedImage) {
    OnDrawSelectedImage(this, ACanvas, r);
    return;
  }
  if (itemIndex_ < 0 || itemIndex_ >= items_.Count()) return;
  const TImageItem& item = *items_.Items(itemIndex_);
  if (!item.Image().Empty()) {
    TGraphic* g = item.Image().Graphic();
    // Centres the picture: 32 pixels in a width of 100 start 34 from the left. An item's own
    // picture takes precedence over its image index.
    ACanvas.Draw(r.Left + (r.Width() - g->Width()) / 2, r.Top + (r.Height() - g->Height()) / 2, *g);
  } else if (Images() != nullptr && item.ImageIndex >= 0) {
    TCustomImageList& list = *Images();
    list.Draw(ACanvas, r.Left + (r.Width() - list.Width()) / 2, r.Top + (r.Height() - list.Height()) / 2,
              item.ImageIndex, true);
  }
}

// ---- keys and wheel

void TQvImagePickerDropDown::WndProc(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN) {
    KeyMessage(Message);
    return;
  }
  TQvCustomDropDown::WndProc(Message);
}

void TQvImagePickerDropDown::KeyMessage(TMessage& Message) {
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  const bool alt = AltHeld(Message.LParam);
  bool handledEnter = false;
  // The highlighted item is taken before the base class sees Enter, since the test needs the
  // pop-up still open. handledEnter then keeps KeyAction from firing OnSelect a second time.
  if (Enabled() && DroppedDown() && key == VK_RETURN && selector_ != nullptr && selector_->GetHotItem() >= 0) {
    selector_->SetItemIndex(selector_->GetHotItem());
    handledEnter = true;
  }
  TQvCustomDropDown::WndProc(Message);
  if (Enabled() && !alt) KeyAction(key, handledEnter);
}

void TQvImagePickerDropDown::KeyAction(std::uint16_t Key, bool HandledEnter) {
  // Read after the base class has handled the key, so it reflects a pop-up that this key opened or
  // closed.
  const bool open = DroppedDown() && DropDownForm() != nullptr && DropDownForm()->Visible();
  switch (Key) {
    case VK_RETURN:
      if (!HandledEnter && OnSelect) OnSelect(this);
      break;
    case VK_PRIOR:
    case VK_NEXT: PageKey(Key == VK_NEXT); break;
    case VK_HOME:
    case VK_END:
      if (open && selector_ != nullptr)
        Keyboard([&] { Key == VK_HOME ? selector_->SelectFirst() : selector_->SelectLast(); });
      else if (!open)
        Key == VK_HOME ? SelectFirst() : SelectLast();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (open && !EditorEnabled() && selector_ != nullptr)
        Keyboard([&] { Key == VK_LEFT ? selector_->SelectPrevious() : selector_->SelectNext(); });
      break;
    case VK_UP:
    case VK_DOWN:
      if (open && selector_ != nullptr && Columns > 1) {
        // In the open pop-up Up and Down move a row, as the grid of pictures shows them.
        const int at = selector_->ItemIndex();
        // With 4 columns, Down from item 5 goes to 9 and Up goes to 1. With nothing selected both
        // start at item 0.
        const int to = at < 0 ? 0 : at + (Key == VK_DOWN ? Columns : -Columns);
        // A target outside the list is dropped, so the selection stays put at the top and bottom
        // rows.
        if (to >= 0 && to < items_.Count()) Keyboard([&] { selector_->SetItemIndex(to); });
      } else {
        // With a single column or a closed pop-up the drop-down's own index moves, and the open
        // list is then brought into line with it.
        Keyboard([&] { Key == VK_DOWN ? SelectNext() : SelectPrevious(); });
        if (open && selector_ != nullptr && selector_->ItemIndex() != itemIndex_)
          Keyboard([&] { selector_->SetItemIndex(itemIndex_); });
      }
      break;
    default:
      if (GetKeyState(VK_CONTROL) >= 0 && LookupCharOfKey(Key)) {
        // Type-ahead searches the captions held by the selector, so it is created here if the
        // pop-up has not been opened yet.
        if (selector_ == nullptr) CreateDropDownForm();
        if (selector_->Items().Count() != items_.Count()) UpdateListSelector();
        Keyboard([&] { selector_->LookupItem(lookup_.Add(Key)); });
      }
      break;
  }
}

void TQvImagePickerDropDown::PageKey(bool Down) {
  if (selector_ == nullptr) return;
  if (selector_->Items().Count() != items_.Count()) UpdateListSelector();
  const int p = selector_->GetPageItemCount();
  // Without a positive page size there is no distance to move.
  if (p <= 0) return;
  const int at = selector_->ItemIndex();
  // With 20 items and a page of 6, Down from 17 stops at 19 and Up from 3 stops at 0.
  const int to = Down ? std::min(at + p, items_.Count() - 1) : std::max(at - p, 0);
  Keyboard([&] {
    selector_->SetItemIndex(to);
    selector_->ScrollInView(to);
  });
}

void TQvImagePickerDropDown::WheelDown() {
  TQvCustomDropDown::WheelDown();
  if (!Enabled() || ReadOnly() || selector_ == nullptr) return;
  // In the open pop-up the wheel moves only the highlight, which Enter can then take; with the
  // pop-up closed it changes the selection at once.
  if (DroppedDown()) selector_->HotNext();
  else Keyboard([&] { selector_->SelectNext(); });
}

void TQvImagePickerDropDown::WheelUp() {
  TQvCustomDropDown::WheelUp();
  if (!Enabled() || ReadOnly() || selector_ == nullptr) return;
  // As in WheelDown, the open list moves its highlight and the closed one its selection.
  if (DroppedDown()) selector_->HotPrevious();
  else Keyboard([&] { selector_->SelectPrevious(); });
}
