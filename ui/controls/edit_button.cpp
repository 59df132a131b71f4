/*
 * Builds edit fields with a button inside them, and a separate speed button that shows a centred
 * image. A release over the inner speed button goes to its container, which fires OnClick and then
 * settles the focus; the edit field hooks that event to its own ClickButton. The edit field keeps
 * the button and the text area in step: whatever moves or resizes the button must be followed by a
 * new format rectangle. The variant with units also reserves room for a unit label, and its
 * ClickButton opens a menu whose choice comes back as WM_COMMAND. Click handlers may destroy the
 * control, so a liveness token is checked before members are used again.
 */
#include "ui/controls/edit_button.h"

#include <algorithm>

#include "platform/graphics/draw_edge.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/menus.h"
#include "platform/gui/qt/theme_parts.h"

namespace {

int TextHeightOf(const TFont& Font) {
  // A bitmap of one pixel is enough to get a canvas for measuring, so no window is needed.
  TBitmap b(1, 1);
  b.Canvas().Font().Assign(Font);
  return b.Canvas().TextHeight("0");
}

int SystemFontHeight() {
  TFont f;
  return TextHeightOf(f);
}

}  // namespace

// ---- TQvSpeedButton

TQvSpeedButton::TQvSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TQvSpeedButton::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  Invalidate();
}

void TQvSpeedButton::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    mouseIn_ = Message.Msg == CM_MOUSEENTER;
    Invalidate();
  }
  TSpeedButton::WndProc(Message);
}

void TQvSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  // Only a release over the button clicks: dragging off it cancels, as with any push button.
  const bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
  // This call stays last: the click handler it reaches may free the container and this button with
  // it.
  if (Button == mbLeft && inside)
    if (auto* container = dynamic_cast<TQsgEditButton*>(Parent())) container->ButtonReleased();
}

// Draws the whole button without the base class. The container's custom colours win over the
// theme, the theme over the classic push button, and a flat button gets a thin edge.
void TQvSpeedButton::Paint() {
  auto* owner = dynamic_cast<TQsgEditButton*>(Parent());
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  TRect r = Rect(0, 0, Width(), Height());
  const bool down = Pressed() || Down();
  if (owner != nullptr && owner->ButtonColor != clNone) {
    // Down wins over hover, and a missing colour for either falls back to ButtonColor.
    TColor fill = down ? owner->ButtonColorDown : mouseIn_ ? owner->ButtonColorHot : owner->ButtonColor;
    if (fill == clNone) fill = owner->ButtonColor;
    c.Brush().SetColor(fill);
    c.Pen().SetColor(fill);
    c.FillRect(r);
  } else if (isWinXP_ && IsThemeActive()) {
    if (HTHEME theme = OpenThemeData(owner != nullptr ? owner->Handle() : 0, u"button")) {
      DrawThemeBackground(theme, &c, BP_PUSHBUTTON, down ? 3 : mouseIn_ ? 2 : 1, &r, nullptr);
      CloseThemeData(theme);
    }
  } else if (!Flat()) {
    DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
  } else {
    TRect e = r;
    DrawEdge(c, e, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  TBitmap& glyph = Glyph();
  if (!glyph.Empty()) {
    // A glyph larger than the button starts at 0 instead of a negative offset. In a button 20 wide
    // a glyph of 12 starts at 4, or at 5 while pressed.
    const int x = glyph.Width() < Width() ? (Width() - glyph.Width()) / 2 : 0;
    const int y = glyph.Height() < Height() ? (Height() - glyph.Height()) / 2 : 0;
    glyph.SetTransparent(true);
    c.Draw(x + (down ? 1 : 0), y + (down ? 1 : 0), glyph);
  }
  if (!Caption().empty()) {
    c.Font().SetColor(clBlack);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect t = r;
    // The caption moves one pixel right and down along with the glyph, so the content seems to
    // sink.
    if (down) t = Rect(t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1);
    const TSize size = c.TextExtent(Caption());
    c.TextOut(t.Left + (t.Width() - size.cx) / 2, t.Top + (t.Height() - size.cy) / 2, Caption());
  }
}

// ---- TQsgEditButton

TQsgEditButton::TQsgEditButton(TComponent* AOwner) : TWinControl(AOwner) {
  // The inner button must exist before SetBounds, because Resize passes the new size on to it.
  button_ = new TQvSpeedButton(this);
  button_->SetParent(this);
  SetBounds(0, 0, 20, 25);
  button_->SetBounds(0, 0, 20, 25);
}

// Ends the free notification, so that the focus control does not keep a pointer to this container.
TQsgEditButton::~TQsgEditButton() { SetFocusControl(nullptr); }

void TQsgEditButton::SetFocusControl(TWinControl* Value) {
  if (Value == focusControl_) return;
  if (focusControl_ != nullptr) focusControl_->RemoveFreeNotification(this);
  focusControl_ = Value;
  if (focusControl_ != nullptr) focusControl_->FreeNotification(this);
}

void TQsgEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // The control is already going away, so the pointer is just cleared, without SetFocusControl's
  // unregistering.
  if (Operation == TOperation::opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TQsgEditButton::Resize() {
  if (!HasState(csLoading)) button_->SetBounds(0, 0, Width(), Height());
  TWinControl::Resize();
}

void TQsgEditButton::ButtonReleased() {
  // The token is taken before the handler runs, since afterwards this may no longer exist to ask.
  auto alive = LivenessToken();
  if (OnClick) OnClick(this);
  if (!*alive) return;
  // The linked control gets the focus only if it is a tab stop, can take it and does not have it
  // yet; otherwise the container itself is tried under the same three tests.
  if (focusControl_ != nullptr && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
    focusControl_->SetFocus();
  else if (TabStop() && CanFocus() && !Focused())
    SetFocus();
}

// ---- TQsgEditBtn

bool EditorOffTakesMessage(TMessage& Message, bool EditorEnabled, bool ReadOnly) {
  // True means the message is dealt with and must not reach the base class.
  switch (Message.Msg) {
    case WM_CHAR:
      if (EditorEnabled) return false;
      Message.WParam = 0;
      Message.Result = 1;
      return true;
    case WM_PASTE:
    case WM_CUT:
      // Paste and cut are also stopped in a read-only field, whereas typed characters are stopped
      // only when the editor is off.
      return !EditorEnabled || ReadOnly;
    default:
      return false;
  }
}

TQsgEditBtn::TQsgEditBtn(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  button_ = new TQsgEditButton(this);
  button_->SetBounds(0, 0, 18, 18);
  button_->SetParent(this);
  // Makes a click on the button put the focus into the edit field.
  button_->SetFocusControl(this);
  button_->OnClick = [this](TObject* Sender) { ClickButton(Sender); };
  SetText("0");
  LayoutButton();
}

TQsgEditBtn::~TQsgEditBtn() {
  if (button_ != nullptr) {
    // The button is a component owned by this field and outlives this body, so its links back are
    // cut here. The pointer is null if the button was freed earlier, which Notification records.
    button_->OnClick = nullptr;
    button_->SetFocusControl(nullptr);
  }
  button_ = nullptr;
}

void TQsgEditBtn::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == button_) button_ = nullptr;
}

void TQsgEditBtn::SetButtonAlign(TButtonAlign Value) {
  buttonAlign_ = Value;
  LayoutButton();
}

void TQsgEditBtn::SetButtonWidth(int Value) {
  buttonWidth_ = Value;
  // The button must have its new width first, because LayoutButton reads it from there.
  button_->SetWidth(Value);
  LayoutButton();
}

void TQsgEditBtn::SetRightAlign(bool Value) {
  rightAlign_ = Value;
  SetAlignment(Value ? taRightJustify : taLeftJustify);
}

void TQsgEditBtn::SetIsWinXP(bool Value) {
  isWinXP_ = Value;
  button_->SpeedButton()->SetIsWinXP(Value);
}

void TQsgEditBtn::ClickButton(TObject* Sender) {
  if (OnClickBtn) OnClickBtn(Sender);
}

int TQsgEditBtn::MinHeight() const {
  const int m = TextHeightOf(Font());
  // Adds a quarter of the smaller of the two text heights as room: with 16 for this font and 13
  // for the default one the minimum is 16 + 3 = 19.
  return m + std::min(m, SystemFontHeight()) / 4;
}

// Limits the text to the area beside the button and the unit label. The rectangle is worked out
// inside the frame and then shifted by it. With a border, Width 100, Height 24, a button of 18 on
// the right and no unit, it runs from 3, 3 to 75, 23; a unit space of 20 takes 23 more and ends it
// at 52.
void TQsgEditBtn::SetFormatRectangle() {
  if (button_ == nullptr) return;
  const bool border = BorderStyle() == bsSingle;
  const int frame = border ? 2 : 0;
  const int b = border ? 1 : 3;
  const int clientWidth = Width() - 2 * frame, clientHeight = Height() - 2 * frame;
  const int bw = button_->Width(), u = unitWidth_;
  TRect r;
  if (buttonAlign_ == btnRight)
    r = Rect(b, b, clientWidth - bw - 5 - u - (u > 0 ? 3 : 0), clientHeight + 1);
  else
    r = Rect(bw + b, b, clientWidth - u - 3 - (u > 0 ? 3 : 0), clientHeight + 1);
  SetFormatRect(Rect(r.Left + frame, r.Top + frame, r.Right + frame, r.Bottom + frame));
}

void TQsgEditBtn::LayoutButton() {
  if (button_ == nullptr) return;
  const bool border = BorderStyle() == bsSingle;
  const int frame = border ? 2 : 0;
  const int d = border ? 5 : 1;
  const int w = button_->Width();
  // With a border, Width 100, Height 24 and a button of 18 this gives left 79, top 2 and height
  // 19; without a border, left 81, top 0 and height 23.
  if (buttonAlign_ == btnRight) button_->SetBounds(Width() - w - d + frame, frame, w, Height() - d);
  else button_->SetBounds(d + frame, frame, w, Height() - d);
  SetFormatRectangle();
}

void TQsgEditBtn::Resize() {
  if (Height() < MinHeight()) {
    // The change of height brings another Resize, which then does the layout, so this one stops
    // here.
    SetHeight(MinHeight());
    return;
  }
  LayoutButton();
  TCustomMaskEdit::Resize();
}

void TQsgEditBtn::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // The base class runs first and may change Key, which is passed by reference. Ctrl and Alt are
  // excluded, so Alt+F4 does not count as a click.
  if (Key == VK_F4 && !(Shift & (ssCtrl | ssAlt))) ClickButton(this);
}

void TQsgEditBtn::WndProc(TMessage& Message) {
  if (EditorOffTakesMessage(Message, editorEnabled_, ReadOnly())) return;
  TCustomMaskEdit::WndProc(Message);
}

// ---- TQsgUnitEditBtn

TQsgUnitEditBtn::TQsgUnitEditBtn(TComponent* AOwner) : TQsgEditBtn(AOwner) {
  unitWidth_ = 20;
  unitLabel_ = new TLabel(this);
  unitLabel_->SetAutoSize(false);
  unitLabel_->SetTransparent(true);
  unitLabel_->SetParent(this);
  SetRightAlign(true);
  PlaceUnitLabel();
}

// The menu has this control as its command window, so it is released while the control still
// exists.
TQsgUnitEditBtn::~TQsgUnitEditBtn() { menu_.reset(); }

void TQsgUnitEditBtn::SetUnits(const TStrings* Value) {
  if (Value == nullptr) return;
  units_.Assign(Value);
}

// Fires no event; OnUnitChanged comes only from a choice in the menu.
void TQsgUnitEditBtn::SetUnitID(const std::string& Value) {
  unitID_ = Value;
  if (unitLabel_ != nullptr) unitLabel_->SetCaption(Value);
  Invalidate();
}

void TQsgUnitEditBtn::SetUnitSpace(int Value) {
  unitWidth_ = Value;
  // Both the text area and the label depend on unitWidth_, so both are placed anew.
  SetFormatRectangle();
  PlaceUnitLabel();
  Invalidate();
}

TRect TQsgUnitEditBtn::UnitRect() const {
  // With ClientWidth 96, a button of 18 and a unit space of 20 the label runs from 55 to 75.
  const int x = ClientWidth() - (Button()->Width() + 3);
  return Rect(x - unitWidth_, 2, x, ClientHeight());
}

void TQsgUnitEditBtn::PlaceUnitLabel() {
  if (unitLabel_ == nullptr || Button() == nullptr) return;
  unitLabel_->SetBoundsRect(UnitRect());
  unitLabel_->SetFont(Font());
}

void TQsgUnitEditBtn::Resize() {
  TQsgEditBtn::Resize();
  PlaceUnitLabel();
}

void TQsgUnitEditBtn::SetTextWithUnit(const std::string& S) {
  for (int i = 0; i < units_.Count(); ++i) {
    const std::string u = units_.Strings(i);
    // An empty unit would be found at position 0 and would match an empty text.
    if (u.empty()) continue;
    const std::size_t p = S.find(u);
    // A unit counts only if its first occurrence ends the text. In 12mm the unit m is found at 2
    // and ends at 3, not 4, so the search goes on to mm. If no unit fits, text and unit stay as
    // they were.
    if (p != std::string::npos && p + u.size() == S.size()) {
      SetText(S.substr(0, p));
      SetUnitID(S.substr(p));
      return;
    }
  }
}

void TQsgUnitEditBtn::ClickButton(TObject*) {
  auto alive = LivenessToken();
  if (OnClickBtn) OnClickBtn(this);
  if (!*alive) return;
  // The units are read after the handler has run, so it can still change the list. The menu is
  // kept in a member, so it outlives this call and is replaced at the next click.
  menu_ = std::make_unique<TPopupMenu>(nullptr);
  for (int i = 0; i < units_.Count(); ++i) {
    auto* item = new TMenuItem(menu_.get());
    item->SetCaption(units_.Strings(i));
    // Commands start at 1, so 0 never stands for a unit; WndProc subtracts the 1 again.
    item->SetCommand(i + 1);
    menu_->Items()->Add(item);
  }
  menu_->SetCommandWindow(this);
  const TPoint origin = ClientToScreen({0, 0});
  menu_->Popup(origin.X + ClientWidth() - 15, origin.Y + ClientHeight());
}

TPopupMenu* TQsgUnitEditBtn::UnitMenu() const { return menu_ != nullptr && menu_->ShownMenu() != nullptr ? menu_.get() : nullptr; }

void TQsgUnitEditBtn::WndProc(TMessage& Message) {
  if (Message.Msg != WM_COMMAND) {
    TQsgEditBtn::WndProc(Message);
    return;
  }
  // An edit's change notice also arrives as WM_COMMAND, with a control's number in the low word
  // that could pass for a unit's command.
  if (HiWord(Message.WParam) == EN_CHANGE) return;
  const int id = static_cast<int>(LoWord(Message.WParam));
  if (id < 1 || id > units_.Count()) return;
  const std::string previous = unitID_;
  SetUnitID(units_.Strings(id - 1));
  // Choosing the unit already shown raises no event.
  if (unitID_ != previous && OnUnitChanged) OnUnitChanged(this, unitID_);
}

// ---- TQsgSpeedButton

TQsgSpeedButton::TQsgSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  picture_.OnChange = [this](TPicture&) { Invalidate(); };
}

// Unhooks the handler, so the picture's own destruction cannot call back into a button that is
// half gone.
TQsgSpeedButton::~TQsgSpeedButton() { picture_.OnChange = nullptr; }

void TQsgSpeedButton::SetPicture(const TPicture& Value) {
  picture_.Assign(Value);
  Invalidate();
}

void TQsgSpeedButton::SetImageIndex(int Value) {
  if (Value == imageIndex_) return;
  imageIndex_ = Value;
  Invalidate();
}

void TQsgSpeedButton::Paint() {
  TSpeedButton::Paint();
  TCanvas& c = Canvas();
  // An index outside the list draws no image. The picture comes afterwards and so lies over the
  // image if both are set.
  if (images_ != nullptr && imageIndex_ >= 0 && imageIndex_ < images_->Count())
    images_->Draw(c, (Width() - images_->Width()) / 2, (Height() - images_->Height()) / 2, imageIndex_, true);
  if (!picture_.Empty())
    c.Draw((Width() - picture_.Width()) / 2, (Height() - picture_.Height()) / 2, *picture_.Graphic());
}
