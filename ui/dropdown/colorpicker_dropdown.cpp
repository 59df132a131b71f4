/*
 * Runs the colour picker's edit and pop-up around one chosen colour and an index into the named
 * colours. Before each opening the chooser of the current style is created if needed, filled from
 * that state and given a callback. A choice comes back through the callback into SetSelectedColor
 * and SetItemIndex, which repaint the edit and fire OnSelect. Keys and wheel drive the list and
 * the grid through the same callbacks, with a flag that tells them apart from mouse choices. The
 * choosers live in the pop-up's form, so their pointers are null until it is built and again after
 * it is destroyed.
 */
#include "ui/dropdown/colorpicker_dropdown.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics/draw_text.h"
#include "platform/gui/key_state.h"
#include "platform/kernel/timer.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/picker_keys.h"

// A source of another type goes to the base class, which decides what to do with it; nothing is
// copied here in that case.
void TColorItem::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TColorItem*>(Source);
  if (s == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  Caption = s->Caption;
  Color = s->Color;
  Enabled = s->Enabled;
  Hint = s->Hint;
}

// For pure red, 0x0000FF, cvtHex gives 0000FF, cvtWebName #0000FF, cvtRGB Red:255,Green:0,Blue:0
// and cvtHTML #FF0000. The first two print the colour value as stored, with blue in the high byte;
// the last two resolve it to RGB first. cvtNone gives an empty text.
std::string ColorValueString(TColor Color, TColorValueText Kind) {
  const std::uint32_t rgb = ColorToRGB(Color);
  char text[64] = "";
  switch (Kind) {
    case cvtNone: break;
    case cvtHex: std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(Color)); break;
    case cvtWebName: std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(Color)); break;
    case cvtRGB:
      std::snprintf(text, sizeof text, "Red:%d,Green:%d,Blue:%d", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
      break;
    case cvtHTML: std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); break;
  }
  return text;
}

// ---- creation

TQvColorPickerDropDown::TQvColorPickerDropDown(TComponent* AOwner)
    : TQvCustomDropDown(AOwner), appearance_(this), lookup_(this) {
  // With the editor off, DrawFocusedValue can paint the whole edit and highlight it on focus. The
  // height of 200 is at least 1, so UpdateDropDownSize does not fit the list's height to its items
  // unless it is set to 0.
  SetEditorEnabled(false);
  SetDropDownEnabled(true);
  SetDropDownHeight(200);
  DropDownHeader().Visible = false;
  DropDownFooter().Visible = false;
  SetCursor(crArrow);
}

TQvColorPickerDropDown::~TQvColorPickerDropDown() {
  // The callbacks capture this object and call its methods, so they are detached before its fields
  // go.
  if (list_ != nullptr) list_->OnItemSelect = nullptr;
  if (discrete_ != nullptr) discrete_->OnSelect = nullptr;
  if (cube_ != nullptr) cube_->OnSelect = nullptr;
  if (spectrum_ != nullptr) spectrum_->OnSelect = nullptr;
}

void TQvColorPickerDropDown::DropDownDestroyed() {
  TQvCustomDropDown::DropDownDestroyed();
  if (ComponentState() & csDestroying) return;
  // The Create methods build a chooser only when its pointer is null, so clearing the pointers
  // makes the next pop-up get new ones.
  list_ = nullptr;
  cube_ = nullptr;
  spectrum_ = nullptr;
  discrete_ = nullptr;
}

// ---- settings

void TQvColorPickerDropDown::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going below zero.
  // Calls nest: after two BeginUpdate calls only the second EndUpdate rebuilds the list.
  if (updates_ <= 0) return;
  if (--updates_ == 0) RebuildListItems();
}

void TQvColorPickerDropDown::AddDefaultColors() {
  // The values hold red in the low byte and blue in the high one: Maroon, 0x000080, is red 128.
  static const struct {
    const char* caption;
    TColor color;
  } kDefaults[16] = {{"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
                     {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
                     {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
                     {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF}};
  // Clears whatever colours were there, so calling this twice still leaves 16 items. The list
  // itself is not refilled here; that happens in RebuildListItems.
  colors_.Clear();
  for (const auto& d : kDefaults) {
    TColorItem* item = colors_.Add();
    item->Caption = d.caption;
    item->Color = d.color;
  }
}

void TQvColorPickerDropDown::SetColorBoxWidth(int Value) {
  if (Value == boxWidth_) return;
  boxWidth_ = Value;
  // Only the edit is repainted. The list takes the box sizes when UpdateListSelector next runs.
  Invalidate();
}

void TQvColorPickerDropDown::SetColorBoxHeight(int Value) {
  if (Value == boxHeight_) return;
  boxHeight_ = Value;
  Invalidate();
}

void TQvColorPickerDropDown::SetColorBoxBorderColor(TColor Value) {
  if (Value == boxBorder_) return;
  boxBorder_ = Value;
  Invalidate();
}

void TQvColorPickerDropDown::SetShowText(bool Value) {
  if (Value == showText_) return;
  showText_ = Value;
  Invalidate();
}

// ---- selecting

void TQvColorPickerDropDown::SetItemIndex(int Value) {
  // Negative values pass: -1 means that no item is chosen and leaves the selected colour as it is.
  // OnSelect fires even when the index does not change.
  if (Value >= colors_.Count()) return;
  itemIndex_ = Value;
  if (Value >= 0) selected_ = colors_.Items(Value)->Color;
  Invalidate();
  if (OnSelect) OnSelect(this);
}

void TQvColorPickerDropDown::SetSelectedColor(TColor Value) {
  if (Value == selected_) return;
  // The colour is stored resolved to RGB, and the items are resolved too before comparing, so a
  // system colour matches an item of the same RGB value.
  selected_ = static_cast<TColor>(ColorToRGB(Value));
  for (int i = 0; i < colors_.Count(); ++i)
    if (ColorToRGB(colors_.Items(i)->Color) == static_cast<std::uint32_t>(selected_)) {
      // Stores the item's own colour in place of the resolved one and fires OnSelect. The loop
      // stops here, so of several equal items the first wins. Without a match, OnSelect is not
      // fired by this method.
      SetItemIndex(i);
      break;
    }
  Invalidate();
}

void TQvColorPickerDropDown::SelectFirst() { StepItemIndex(*this, TIndexStep::First, itemIndex_, colors_.Count()); }
void TQvColorPickerDropDown::SelectLast() { StepItemIndex(*this, TIndexStep::Last, itemIndex_, colors_.Count()); }
void TQvColorPickerDropDown::SelectNext() { StepItemIndex(*this, TIndexStep::Next, itemIndex_, colors_.Count()); }
void TQvColorPickerDropDown::SelectPrevious() { StepItemIndex(*this, TIndexStep::Previous, itemIndex_, colors_.Count()); }

// The list's index is used directly as an index into Colors, which holds because RebuildListItems
// adds one list item per colour in the same order. The keyboard flag is passed along to tell a key
// move from a click.
void TQvColorPickerDropDown::ListSelected() { TakeListChoice(*this, list_->ItemIndex(), colors_.Count(), keyboard_); }

void TQvColorPickerDropDown::DiscreteSelected() {
  SetSelectedColor(discrete_->SelectedColor());
  // A choice from the grid belongs to no list item. Passing -1 drops the index, keeps the colour
  // just set and fires OnSelect.
  SetItemIndex(-1);
  // A move with the keys or wheel leaves the pop-up open so that the user can go on moving; a
  // click closes it.
  if (!keyboard_) DoDropUp(false);
}

void TQvColorPickerDropDown::CubeSelected() { PanelSelected(cube_->SelectedColor()); }

void TQvColorPickerDropDown::SpectrumSelected() { PanelSelected(spectrum_->SelectedColor()); }

// Shared by the honeycomb and the spectrum. KeyMessage and the wheel methods drive neither of
// them, so the keyboard flag is not checked and the pop-up closes on each choice.
void TQvColorPickerDropDown::PanelSelected(TColor Color) {
  SetSelectedColor(Color);
  SetItemIndex(-1);
  DoDropUp(false);
}

// The selection callbacks read the flag while Move runs, so the move has to happen inside this
// call. Calls must not be nested, since the inner one would clear the flag too early.
void TQvColorPickerDropDown::Keyboard(const std::function<void()>& Move) {
  keyboard_ = true;
  Move();
  keyboard_ = false;
}

void TQvColorPickerDropDown::DoDropUp(bool Cancel) {
  TQvCustomDropDown::DoDropUp(Cancel);
  if (!Cancel) return;
  // Cancelling a list goes back to the index noted in PrepareContent, through SetItemIndex, so
  // OnSelect fires for the restored index as well.
  if (style_ == csList && list_ != nullptr) SetItemIndex(savedIndex_);
  else if (style_ == csDiscrete && discrete_ != nullptr) discrete_->SetSelectedColor(savedColor_);
}

// ---- text

void TQvColorPickerDropDown::GetColorText(std::string& Text) {
  // Only the list style shows an item's caption. The other styles, and a list with no valid index,
  // show the colour's value in the ColorValueText format, which is empty for cvtNone.
  if (style_ == csList && itemIndex_ >= 0 && itemIndex_ < colors_.Count()) {
    Text = colors_.Items(itemIndex_)->Caption;
    return;
  }
  Text = ColorValueString(selected_, ColorValueText);
}

// ---- contents of the pop-up

void TQvColorPickerDropDown::CreateListSelector() {
  if (list_ == nullptr) {
    list_ = new TQvCustomItemSelector(this);
    list_->SetParent(DropDownForm());
    list_->SetSelectorType(stColor);
    list_->SetHeight(150);
    // Works only after list_ has been set, because RebuildListItems returns at once while it is
    // null.
    RebuildListItems();
    list_->UpdateLayout();
  }
  list_->SetBounds(0, 0, list_->Width(), list_->Height());
  list_->SetColor(DropDownColor);
  SetControl(list_);
}

void TQvColorPickerDropDown::CreateCubePanel() {
  if (cube_ == nullptr) {
    cube_ = new TQvColorCubePanel(this);
    cube_->SetParent(DropDownForm());
    cube_->SetHeight(160);
  }
  cube_->SetBounds(0, 0, cube_->Width(), cube_->Height());
  cube_->SetColor(DropDownColor);
  SetControl(cube_);
}

void TQvColorPickerDropDown::CreateSpectrumPanel() {
  if (spectrum_ == nullptr) {
    spectrum_ = new TQvColorSpectrumPanel(this);
    spectrum_->SetParent(DropDownForm());
  }
  spectrum_->SetBounds(0, 0, spectrum_->Width(), spectrum_->Height());
  spectrum_->SetColor(DropDownColor);
  SetControl(spectrum_);
}

void TQvColorPickerDropDown::CreateDiscreteSelector() {
  const bool made = discrete_ != nullptr;
  // Here made is true when the grid already exists, so the palette is filled once for each new
  // grid, while bounds, colour and layout are renewed on every call.
  if (!made) {
    discrete_ = new TCustomColorSelector(this);
    discrete_->SetParent(DropDownForm());
    discrete_->FillDiscretePalette();
  }
  discrete_->SetBounds(0, 0, discrete_->Width(), discrete_->Height());
  discrete_->SetColor(DropDownColor);
  SetControl(discrete_);
  discrete_->LayoutBoxes();
}

void TQvColorPickerDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  switch (style_) {
    case csList: CreateListSelector(); break;
    case csDiscrete: CreateDiscreteSelector(); break;
    case csColorCube: CreateCubePanel(); break;
    case csSpectrum: CreateSpectrumPanel(); break;
  }
}

void TQvColorPickerDropDown::RebuildListItems() {
  if (list_ == nullptr) return;
  TSelectorItems& items = list_->Items();
  // The items are cleared and added again inside one update bracket, so the list can treat the
  // refill as a single change.
  items.BeginUpdate();
  items.Clear();
  for (int i = 0; i < colors_.Count(); ++i) {
    const TColorItem& c = *colors_.Items(i);
    TSelectorItem* s = items.Add();
    s->SetCaption(c.Caption);
    s->SetColor(c.Color);
    s->Hint = c.Hint;
    s->Enabled = c.Enabled;
  }
  items.EndUpdate();
}

void TQvColorPickerDropDown::UpdateListSelector() {
  if (list_ == nullptr) return;
  // Detached while the list is refilled and its index set, so that bringing it into line with the
  // picker is not taken for a user's choice, which could close the pop-up. It is attached again
  // once the index is in place.
  list_->OnItemSelect = nullptr;
  list_->SetColumns(Columns);
  list_->SetImages(Images());
  list_->SetItemLayout(Layout);
  list_->SetColor(DropDownColor);
  RebuildListItems();
  list_->SetColorBoxHeight(boxHeight_);
  list_->SetColorBoxWidth(boxWidth_);
  list_->SetItemAppearance(appearance_);
  list_->UpdateLayout();
  // Has to follow RebuildListItems, which clears the items the index refers to.
  list_->SetItemIndex(itemIndex_);
  list_->OnItemSelect = [this](TObject*) { ListSelected(); };
  list_->SetShowHint(ShowHint());
}

void TQvColorPickerDropDown::HideAllBut(TControl* Keep) {
  // Choosers not created yet are null and skipped. Keep is left as it is; showing it is up to the
  // caller.
  for (TControl* c : std::initializer_list<TControl*>{list_, discrete_, cube_, spectrum_})
    if (c != nullptr && c != Keep) c->SetVisible(false);
}

void TQvColorPickerDropDown::PrepareContent() {
  switch (style_) {
    case csList:
      CreateListSelector();
      HideAllBut(list_);
      UpdateListSelector();
      // The list's draw hook is set only if OnDrawColor is assigned at this moment; otherwise the
      // list draws its items itself. A handler assigned later is picked up at the next
      // preparation.
      if (OnDrawColor)
        list_->OnDrawItem = [this](TObject*, TCanvas& C, const TRect& R, int Index) { OnDrawColor(this, C, R, Index); };
      else
        list_->OnDrawItem = nullptr;
      // Noted before the user can move through the list, so DoDropUp can return to it on cancel.
      savedIndex_ = itemIndex_;
      break;
    case csDiscrete:
      CreateDiscreteSelector();
      HideAllBut(discrete_);
      // The callback from an earlier opening is removed first, so loading the current colour into
      // the grid does not come back as a choice.
      discrete_->OnSelect = nullptr;
      discrete_->SetSelectedColor(selected_);
      discrete_->LayoutBoxes();
      discrete_->OnSelect = [this](TObject*) { DiscreteSelected(); };
      discrete_->SetBoxColorStyle(SelectionColorStyle());
      discrete_->SetVisible(true);
      break;
    case csColorCube:
      CreateCubePanel();
      HideAllBut(cube_);
      cube_->SetSelectedColor(selected_);
      cube_->InitCells();
      cube_->ResetHot();
      cube_->OnSelect = [this](TObject*) { CubeSelected(); };
      cube_->SetVisible(true);
      break;
    case csSpectrum:
      CreateSpectrumPanel();
      HideAllBut(spectrum_);
      spectrum_->SetSelectedColor(selected_);
      spectrum_->LayoutPanel();
      spectrum_->OnSelect = [this](TObject*) { SpectrumSelected(); };
      spectrum_->SetVisible(true);
      break;
  }
  savedColor_ = selected_;
}

void TQvColorPickerDropDown::BeforeDropDown() {
  TQvCustomDropDown::BeforeDropDown();
  PrepareContent();
}

void TQvColorPickerDropDown::SetColorSelectionStyle(TColorSelectionStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  // The choosers differ in size, so a size kept for the previous style would not fit the new one.
  ForgetDropDownSize();
  if (ComponentState() & csDesigning) return;
  ShowStyleContent();
}

void TQvColorPickerDropDown::ShowStyleContent() {
  if (DropDownForm() == nullptr) return;  // the content is made with the pop-up
  PrepareContent();
  // The new content is the hosted control, which the pop-up shows alone.
  if (TControl* c = Control()) {
    c->SetVisible(true);
    // Alignment is taken off while measuring, so the control has its own size and not the form's.
    // Once the form has been sized around it, alClient makes it fill the form.
    c->SetAlign(alNone);
    UpdateDropDownSize();
    c->SetAlign(alClient);
  }
  DropDownForm()->Invalidate();
}

void TQvColorPickerDropDown::Loaded() {
  TQvCustomDropDown::Loaded();
  // Runs before the style's content is shown, so a list that already exists gets the loaded
  // colours, columns and box sizes. It does nothing while there is no list.
  UpdateListSelector();
  ShowStyleContent();
}

void TQvColorPickerDropDown::UpdateDropDownSize() {
  TDropDownForm* form = DropDownForm();
  if (form == nullptr) return;
  // The panel styles size the form from the control outwards and skip the base class's sizing.
  if (PanelStyle()) {
    TControl* c = Control();
    if (c != nullptr) {
      c->SetAlign(alNone);
      if (c == discrete_) discrete_->LayoutBoxes();
      else if (c == cube_) cube_->ResetHot();
      else if (c == spectrum_) spectrum_->LayoutPanel();
    }
    const bool shown = c != nullptr && c->Visible();
    // With a border of 1, a control of 140 by 160 gives a form of 142 by 162, plus a visible
    // header and footer. With no visible control, the form is as wide as the edit and starts from
    // the two borders in height.
    const int w = shown ? c->Width() + 2 * DropDownBorderWidth : Width();
    int h = 2 * DropDownBorderWidth + (shown ? c->Height() : 0);
    if (DropDownHeader().Visible) h += DropDownHeader().Height;
    if (DropDownFooter().Visible) h += DropDownFooter().Height;
    form->SetBounds(form->Left(), form->Top(), w, h);
    return;
  }
  if (list_ == nullptr) {
    TQvCustomDropDown::UpdateDropDownSize();
    return;
  }
  list_->SetAlign(alNone);
  TSize size{0, 0};
  list_->GetSelectorSize(size);
  // A drop-down width or height below 1 means automatic: the list takes the size its items need in
  // that direction, and SizePopupToControl is told which directions to fit.
  if (DropDownWidth() < 1) list_->SetWidth(size.cx);
  if (DropDownHeight() < 1) list_->SetHeight(size.cy);
  TQvCustomDropDown::UpdateDropDownSize();
  SizePopupToControl(*this, *list_, DropDownWidth() < 1, DropDownHeight() < 1);
  list_->UpdateScrollBars();
  // Whether the vertical scroll bar is needed is known only after UpdateScrollBars. The form is
  // then widened by the bar, so the bar does not take room from the items.
  if (list_->VertScrollBar().Visible()) form->SetWidth(form->Width() + TScrollingWinControl::ScrollBarExtent());
}

void TQvColorPickerDropDown::PlaceDropDownControl() {
  TQvCustomDropDown::PlaceDropDownControl();
  // The panel styles take their size from their content, so the pop-up gets no sizing grip. This
  // is set after the base placement so that it has the last word.
  if (PanelStyle() && DropDownForm() != nullptr) DropDownForm()->Grip = false;
}

void TQvColorPickerDropDown::SetSelectionColorStyle(int Style) {
  TQvCustomDropDown::SetSelectionColorStyle(Style);
  // The list takes a copy of the drop-down's item look at each opening: the look carries the style.
  appearance_.SetSelectionStyle(Style);
  // A list that already exists is given the style directly, without waiting for the next opening.
  if (list_ != nullptr) list_->ItemAppearance().SetSelectionStyle(Style);
}

void TQvColorPickerDropDown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  SetItemAppearanceStyle(&appearance_, Style);
}

// ---- painting the edit

void TQvColorPickerDropDown::DrawFocusedValue(TCanvas& C) {
  const int buttonWidth = Button() != nullptr ? Button()->Width() : 0;
  // In an edit 100 by 22 with a 16 wide button, r is (1, 1, 82, 20). A box of 14 by 14 then has
  // its top at 1 + (22 - 14) / 2 = 5 and covers 5 to 19 both ways, and the text starts at 23.
  const TRect r = Rect(1, 1, Width() - buttonWidth - 2, Height() - 2);
  if (OnDrawSelectedColor) {
    // The handler replaces the whole drawing, background and text included, and is called even
    // when no colour is chosen.
    OnDrawSelectedColor(this, C, r);
    return;
  }
  if (selected_ == clNone) return;
  const bool highlighted = Focused() && !EditorEnabled();
  const TColor back = highlighted ? clHighlight : Color();
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(back);
  C.Pen().SetColor(back);
  C.FillRect(Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2));
  const int top = r.Top + (Height() - boxHeight_) / 2;
  const TRect box = Rect(r.Left + 4, top, r.Left + 4 + boxWidth_, top + boxHeight_);
  C.Pen().SetColor(boxBorder_);
  C.Brush().SetColor(selected_);
  C.Rectangle(box);
  if (!showText_) return;
  C.Font().Assign(Font());
  if (highlighted) C.Font().SetColor(clHighlightText);
  std::string text;
  GetColorText(text);
  TRect t = Rect(box.Right + 4, r.Top, r.Right, r.Bottom);
  C.Brush().SetStyle(TBrushStyle::bsClear);
  // A closing tag in the text marks it as HTML, which is drawn with the images. Other text goes on
  // one line, cut with an ellipsis, and & is drawn as it is.
  if (text.find("</") != std::string::npos) GetHTMLTextSize(C, text, t, true, Images());
  else DrawTextEx(C, text, t, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Undoes the clear style used for the text, so later fills on this canvas are solid again.
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

// ---- keys and wheel

void TQvColorPickerDropDown::WndProc(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN) {
    KeyMessage(Message);
    return;
  }
  TQvCustomDropDown::WndProc(Message);
}

// Alt combinations go to the base class alone. Enter on a hot item is taken first, the base class
// then sees every key except the navigation keys, and last the key goes to the list or the grid.
void TQvColorPickerDropDown::KeyMessage(TMessage& Message) {
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  if (AltHeld(Message.LParam)) {
    TQvCustomDropDown::WndProc(Message);
    return;
  }
  bool handledEnter = false;
  if (Enabled() && DroppedDown() && key == VK_RETURN) {
    if (style_ == csList && list_ != nullptr && list_->GetHotItem() >= 0) {
      // Makes the hot item the selected one before the base class sees Enter. The flag
      // handledEnter then keeps OnSelect from being fired again for the same key press further
      // down.
      list_->SetItemIndex(list_->GetHotItem());
      handledEnter = true;
    } else if (style_ == csDiscrete && discrete_ != nullptr && discrete_->HotIndex() >= 0) {
      discrete_->SelectBox(discrete_->HotIndex());
      handledEnter = true;
    }
  }
  const bool moves = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP ||
                     key == VK_DOWN;
  // The navigation keys are kept from the base class, because the chooser's own handling below
  // moves the selection with them.
  if (!moves) TQvCustomDropDown::WndProc(Message);
  if (!Enabled()) return;
  if (style_ == csList && list_ == nullptr && (LookupCharOfKey(key) || key == VK_PRIOR || key == VK_NEXT)) {
    // Type-ahead and paging work before the pop-up was ever opened.
    CreateDropDownForm();
    UpdateListSelector();
  }
  if (style_ == csList && list_ != nullptr) {
    ListKey(key, handledEnter);
  } else if (style_ == csDiscrete && discrete_ != nullptr) {
    Keyboard([&] { discrete_->HandleKey(key, EditorEnabled(), DroppedDown()); });
    if (key == VK_RETURN && !handledEnter && OnSelect) OnSelect(this);
  }
}

void TQvColorPickerDropDown::ListKey(std::uint16_t Key, bool HandledEnter) {
  // The open pop-up moves the selection in the list; with a closed one Home, End, Up and Down step
  // the picker's own index.
  const bool open = DroppedDown() && DropDownForm() != nullptr && DropDownForm()->Visible();
  switch (Key) {
    case VK_RETURN:
      if (!HandledEnter && OnSelect) OnSelect(this);
      break;
    case VK_PRIOR:
    case VK_NEXT: PageKey(Key == VK_NEXT); break;
    case VK_HOME:
    case VK_END:
      if (open) Keyboard([&] { Key == VK_HOME ? list_->SelectFirst() : list_->SelectLast(); });
      else Key == VK_HOME ? SelectFirst() : SelectLast();
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // Left and Right move only in an open list, and are left alone when an editor is enabled,
      // where they would move the caret.
      if (open && !EditorEnabled())
        Keyboard([&] { Key == VK_LEFT ? list_->SelectPrevious() : list_->SelectNext(); });
      break;
    case VK_UP:
    case VK_DOWN:
      if (open) {
        const int at = list_->ItemIndex();
        // Moves by a whole row. With 3 columns, Down from item 4 goes to 7 and Up to 1; Up from
        // item 1 gives -2, which is ignored, so the selection stays. With nothing selected the
        // first item is taken.
        const int to = at < 0 ? 0 : at + (Key == VK_DOWN ? Columns : -Columns);
        if (to >= 0 && to < list_->Items().Count())
          Keyboard([&] {
            list_->SetItemIndex(to);
            list_->ScrollInView(to);
          });
      } else {
        Key == VK_DOWN ? SelectNext() : SelectPrevious();
      }
      break;
    default:
      // Ctrl combinations and keys that give no lookup character are not type-ahead.
      if (GetKeyState(VK_CONTROL) < 0 || !LookupCharOfKey(Key)) break;
      // A different count shows that Colors changed after the list was filled. It is refilled
      // first, so that the index found is also valid in Colors.
      if (list_->Items().Count() != colors_.Count()) UpdateListSelector();
      Keyboard([&] { list_->LookupItem(lookup_.Add(Key)); });
      // Takes over the found item if the list's callback has not already done so. The comparison
      // avoids firing OnSelect a second time for the same index.
      if (list_->ItemIndex() != itemIndex_ && list_->ItemIndex() < colors_.Count()) SetItemIndex(list_->ItemIndex());
      break;
  }
}

void TQvColorPickerDropDown::PageKey(bool Down) {
  if (list_->Items().Count() != colors_.Count()) UpdateListSelector();
  const int p = list_->GetPageItemCount();
  // A list with no full item to page by reports no page size, and the key then does nothing.
  if (p <= 0) return;
  const int at = list_->ItemIndex();
  // Stops at the ends. With 16 colours and a page of 8, paging down from item 2 goes to 10 and
  // then to 15, the last; paging up from 10 goes to 2 and then to 0.
  const int to = Down ? std::min(at + p, colors_.Count() - 1) : std::max(at - p, 0);
  Keyboard([&] {
    list_->SetItemIndex(to);
    list_->ScrollInView(to);
  });
}

void TQvColorPickerDropDown::WheelDown() {
  TQvCustomDropDown::WheelDown();
  if (!Enabled() || ReadOnly()) return;
  if (style_ == csList && list_ != nullptr) {
    // In an open pop-up the wheel moves only the hot item, which Enter or a click can then take.
    // With the pop-up closed it changes the selection itself, marked as a keyboard move.
    if (DroppedDown()) list_->HotNext();
    else Keyboard([&] { list_->SelectNext(); });
  } else if (style_ == csDiscrete && discrete_ != nullptr) {
    if (DroppedDown()) discrete_->HotNext();
    else Keyboard([&] { discrete_->SelectNext(); });
  }
}

void TQvColorPickerDropDown::WheelUp() {
  TQvCustomDropDown::WheelUp();
  if (!Enabled() || ReadOnly()) return;
  if (style_ == csList && list_ != nullptr) {
    // Mirrors WheelDown: the hot item moves while the pop-up is open, the selection while it is
    // closed.
    if (DroppedDown()) list_->HotPrevious();
    else Keyboard([&] { list_->SelectPrevious(); });
  } else if (style_ == csDiscrete && discrete_ != nullptr) {
    if (DroppedDown()) discrete_->HotPrevious();
    else Keyboard([&] { discrete_->SelectPrevious(); });
  }
}
