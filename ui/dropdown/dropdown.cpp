/*
 * Implements the common part of the drop-down edits: a masked edit with a button and a pop-up form
 * that hosts one control between an optional header and footer. DoDropDown creates, fills, sizes,
 * places and shows the form; DoDropUp hides it and on cancel puts the old text back, while the
 * form's OnHide resets droppedDown_. Keys pressed in the pop-up are sent back to the edit as
 * messages, so WndProc decides for both. Derived kinds hook in through overrides such as
 * BeforeDropDown and UpdateDropDownSize. Drop-down sizes are kept unscaled and multiplied by
 * scale_ when used.
 */
#include "ui/dropdown/dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/combobox.h"
#include "platform/gui/edit_caret.h"
#include "platform/gui/forms.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/key_state.h"
#include "platform/gui/paint_overlay.h"
#include "platform/gui/popup_window.h"
#include "platform/gui/set_cursor.h"
#include "platform/kernel/application.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/tickcount.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/version_text.h"
#include "ui/grid/look_settings.h"

namespace {

bool KeyIn(std::uint16_t Key, std::initializer_list<std::uint16_t> Keys) {
  return std::find(Keys.begin(), Keys.end(), Key) != Keys.end();
}

// The shift state of a key message, with the modifiers held now (a relayed key carries none).
TShiftState ShiftOf(LPARAM KeyData) {
  TShiftState s = KeyDataToShiftState(KeyData);
  // GetKeyState is negative while a key is held down.
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

}  // namespace

// Steps bands of equal size; band i has the colour From + i/Steps of the way to To (the last
// band stops one step short of To) and overlaps the next by one pixel. The far edge of the
// banding direction is taken one pixel in; nothing is painted outside R.
void DrawStepGradient(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Direction, const TRect& R,
                      int Bands) {
  if (Bands <= 0) Bands = 1;
  const std::uint32_t a = ColorToRGB(FromColor), b = ColorToRGB(ToColor);
  const double steps = Bands;
  // The step of each channel per band stays a fraction: red from 0 to 255 in 4 bands steps by
  // 63.75 and gives 0, 64, 128 and 191.
  const double dr = (GetRValue(b) - GetRValue(a)) / steps, dg = (GetGValue(b) - GetGValue(a)) / steps,
               db = (GetBValue(b) - GetBValue(a)) / steps;
  const double band = (Direction ? R.Right - 1 - R.Left : R.Bottom - 1 - R.Top) / steps;
  // With R 101 pixels wide and 4 bands, band is 100 / 4 = 25; the bands start at 0, 25, 50 and 75
  // and are 26 wide, so the last one ends exactly at the right edge.
  const int bandSize = static_cast<int>(std::nearbyint(band));
  auto channel = [](int From, double Step, int I) {
    return static_cast<std::uint8_t>(std::clamp(From + static_cast<int>(std::nearbyint(I * Step)), 0, 255));
  };
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  for (int i = 0; i < Bands; ++i) {
    Canvas.Brush().SetColor(RGB(channel(GetRValue(a), dr, i), channel(GetGValue(a), dg, i), channel(GetBValue(a), db, i)));
    // Rounded from the exact position, so rounding errors do not add up over many bands.
    const int offset = static_cast<int>(std::nearbyint(i * band));
    TRect r = Direction ? Rect(R.Left + offset, R.Top, R.Left + offset + bandSize + 1, R.Bottom)
                        : Rect(R.Left, R.Top + offset, R.Right, R.Top + offset + bandSize + 1);
    // Rounding and the extra pixel can carry a band past R, so it is cut here; a band with nothing
    // left is skipped.
    r.Right = std::min(r.Right, R.Right);
    r.Bottom = std::min(r.Bottom, R.Bottom);
    if (r.Right > r.Left && r.Bottom > r.Top) Canvas.FillRect(r);
  }
}

// Registers how the header and footer appearances are made for an owner. The caller of either
// function owns the object it gets.
void RegisterDropDownAppearancesWithGrid() {
  RegisterDropDownAppearances(
      [](TComponent* Owner) -> std::unique_ptr<TPersistent> { return std::make_unique<THeaderAppearance>(Owner); },
      [](TComponent* Owner) -> std::unique_ptr<TPersistent> { return std::make_unique<TFooterAppearance>(Owner); });
}

// ---- creation

TQvCustomDropDown::TQvCustomDropDown(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), header_(this), footer_(this) {
  SetBounds(Left(), Top(), 200, 21);
  labelFont_.Assign(Font());
  // Made in code, not loaded: loading is as good as finished now.
  parentFontAtLoad_ = ParentFont();
  // The handlers are connected after the font has its first value, so that this assignment does
  // not call LabelFontChanged on a control still being built.
  labelFont_.OnChange = [this](TFont&) { LabelFontChanged(); };
  header_.OnChange = header_.OnButtonsChanged = [this](TObject*) { HeaderChanged(); };
  footer_.OnChange = footer_.OnButtonsChanged = [this](TObject*) { FooterChanged(); };
  CreateDropDownButton();
  overlay_ = std::make_unique<TPaintOverlay>(this, [this](TCanvas& C) { PaintExtras(C); });
  // A wheel turn over the edit moves the kind's selection.
  RelayMouseWheel(this, [this](bool Down) {
    if (Down) WheelDown();
    else WheelUp();
  });
  SetEditRect();
}

TQvCustomDropDown::~TQvCustomDropDown() {
  // These handlers capture this. They are taken off first so that nothing done during the teardown
  // calls back into the control.
  labelFont_.OnChange = nullptr;
  header_.OnChange = header_.OnButtonsChanged = nullptr;
  footer_.OnChange = footer_.OnButtonsChanged = nullptr;
  overlay_.reset();
  // The form is owned by this component and destroyed later by the base class. Hiding it then must
  // not reach DropDownHidden, and it must not keep a pointer to this control.
  if (form_ != nullptr) {
    form_->OnHide = nullptr;
    form_->AttachDropDown(nullptr);
  }
}

namespace {

// The control inside Parent that has the focus, null when none has.
TWinControl* FocusedControlIn(const TWinControl& Parent) {
  // Searches depth first through the windowed controls; others cannot have the focus. Parent
  // itself is not tested.
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent.Controls(i));
    if (w == nullptr) continue;
    if (w->Focused()) return w;
    if (TWinControl* inner = FocusedControlIn(*w)) return inner;
  }
  return nullptr;
}

}  // namespace

void TQvCustomDropDown::CreateDropDownForm() {
  // The form is made once and reused, though DoDropDown calls this at each opening. Should the
  // form be freed from outside, Notification clears form_ and the next opening makes a new one.
  if (form_ != nullptr) return;
  form_ = new TDropDownForm(this);
  form_->AttachDropDown(this);
  form_->SetVisible(false);
  // A size of 0 stands for an automatic one, so the form starts with at least 1 pixel;
  // UpdateDropDownSize sets the real size.
  form_->SetBounds(0, 0, std::max(dropDownWidth_, 1), std::max(dropDownHeight_, 1));
  form_->OnHide = [this](TObject*) { DropDownHidden(); };
  // The form previews the keys of all its controls. A control with key events of its own (the
  // hosted control's relays, ControlKeyDown and the others) passes its keys on itself, so the form
  // passes on only the keys of the others.
  form_->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
    const TWinControl* focused = FocusedControlIn(*form_);
    if (focused == nullptr || !focused->OnKeyDown) PopupKeyDown(Key, Shift);
  };
  form_->OnKeyUp = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
    const TWinControl* focused = FocusedControlIn(*form_);
    if (focused == nullptr || !focused->OnKeyUp) PopupKeyUp(Key, Shift);
  };
  form_->OnKeyPress = [this](TObject*, char& Key) {
    const TWinControl* focused = FocusedControlIn(*form_);
    if (focused == nullptr || !focused->OnKeyPress) PopupKeyPress(Key);
  };
  form_->OnMouseWheelDown = [this](TObject*) { PopupWheelDown(); };
  form_->OnMouseWheelUp = [this](TObject*) { PopupWheelUp(); };
  // Both during and after resizing, a derived kind gets the chance to lay out its control again.
  form_->OnSizing = form_->OnSized = [this](TObject*) { DropDownResized(); };
}

void TQvCustomDropDown::CreateDropDownButton() {
  if (button_ == nullptr) {
    button_ = new TDropDownEditButton(this);
    button_->SetParent(this);
  }
  UpdateDropDownButton();
}

void TQvCustomDropDown::UpdateDropDownButton() {
  if (button_ == nullptr) return;
  // The width is kept unscaled: 17 at a scale of 1.5 is 25.5 and becomes 26 pixels.
  button_->SetButtonWidth(static_cast<int>(std::lround(dropDownButtonWidth_ * scale_)));
  button_->SetHeight(17);
  button_->SetVisible(true);
  button_->SetFocusControl(this);
  ResizeButton();
}

std::uint32_t TQvCustomDropDown::GetVersionNr() const { return PackVersion(1, 5, 7, 0); }

std::string TQvCustomDropDown::Version() const { return VersionText(GetVersionNr()); }

// ---- setters

void TQvCustomDropDown::SetDropDownWidth(int Value) {
  if (dropDownWidth_ == Value) return;
  dropDownWidth_ = Value;
  // DoDropDown prefers the size the pop-up had when it last closed; a newly set width has to drop
  // it to take effect.
  rememberedWidth_ = -1;
}

void TQvCustomDropDown::SetDropDownHeight(int Value) {
  // A height of 0 is valid and means that UpdateDropDownSize adds it up from the parts.
  if (dropDownHeight_ == Value || Value < 0) return;
  dropDownHeight_ = Value;
  rememberedHeight_ = -1;
}

// Makes the next opening use the computed size instead of the one from the last closing.
void TQvCustomDropDown::ForgetDropDownSize() {
  rememberedWidth_ = -1;
  rememberedHeight_ = -1;
}

void TQvCustomDropDown::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // The list belongs to someone else. The notification lets Notification clear the pointer when
  // the list is freed, and it must be given up for the old list before the pointer changes.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
}

// Sets the control shown in the pop-up. The control before it is only hidden and released from its
// alignment, not freed; the drop-down itself cannot be its own content.
void TQvCustomDropDown::SetControl(TControl* Value) {
  if (Value == control_ || Value == this) return;
  if (control_ != nullptr) {
    control_->RemoveFreeNotification(this);
    control_->SetAlign(alNone);
    control_->SetVisible(false);
  }
  control_ = Value;
  if (control_ == nullptr) return;
  control_->FreeNotification(this);
  // The control's size is kept unscaled for UpdateDropDownSize: 300 pixels at a scale of 1.5 are
  // kept as 200.
  controlWidth_ = static_cast<int>(std::lround(control_->Width() / scale_));
  controlHeight_ = static_cast<int>(std::lround(control_->Height() / scale_));
  // With an automatic width, a control narrower than the edit is widened to the edit's width less
  // a scroll bar.
  if (dropDownWidth_ == 0 && control_->Width() < Width())
    controlWidth_ = static_cast<int>(std::lround((Width() - VerticalScrollBarWidth()) / scale_));
  // Hidden until PlaceDropDownControl shows it at an opening.
  control_->SetVisible(false);
}

void TQvCustomDropDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  // On removal the pointers to the freed component are cleared. The null tests throughout this
  // class depend on it, for the control's own form, button and label too.
  if (Operation != TOperation::opRemove) return;
  if (AComponent == images_) {
    images_ = nullptr;
    Invalidate();
  }
  if (AComponent == control_) {
    control_ = nullptr;
  }
  if (AComponent == label_) label_ = nullptr;
  if (AComponent == form_) form_ = nullptr;
  if (AComponent == button_) button_ = nullptr;
}

void TQvCustomDropDown::SetDropDownEnabled(bool Value) {
  dropDownEnabled_ = Value;
  if (button_ != nullptr) button_->SetEnabled(Value);
}

void TQvCustomDropDown::SetDropDownButtonWidth(int Value) {
  if (Value == dropDownButtonWidth_ || button_ == nullptr) return;
  dropDownButtonWidth_ = Value;
  button_->SetButtonWidth(static_cast<int>(std::lround(Value * scale_)));
  ResizeButton();
}

void TQvCustomDropDown::SetDropDownButtonHint(const std::string& Value) {
  dropDownButtonHint_ = Value;
  if (button_ == nullptr) return;
  button_->SetHint(Value);
  // An empty text also switches the hint off.
  button_->SetShowHint(!Value.empty());
}

TBitmap& TQvCustomDropDown::DropDownButtonGlyph() { return button_->Glyph(); }

void TQvCustomDropDown::SetDropDownButtonGlyph(const TBitmap& Value) {
  if (button_ != nullptr) button_->SetGlyph(Value);
}

void TQvCustomDropDown::SetBorderColor(TColor Value) {
  if (BorderColor == Value) return;
  BorderColor = Value;
  Invalidate();
  if (button_ != nullptr) button_->Invalidate();
}

void TQvCustomDropDown::SetDropDownColor(TColor Value) {
  if (DropDownColor == Value) return;
  DropDownColor = Value;
  // A closed pop-up needs no repaint; it is drawn anew when it is shown.
  if (form_ != nullptr && form_->Visible()) form_->Invalidate();
}

void TQvCustomDropDown::SetReadOnly(bool Value) {
  TCustomMaskEdit::SetReadOnly(Value);
  if (button_ != nullptr) button_->SpeedButton()->Invalidate();
}

void TQvCustomDropDown::SetSelectionColor(TColor Value) {
  selectionColor_ = Value;
  // A colour set directly replaces the one from a style, so the style number goes back to 0.
  selectionColorStyle_ = 0;
}

void TQvCustomDropDown::SetEmptyText(const std::string& Value) {
  emptyText_ = Value;
  Invalidate();
}

void TQvCustomDropDown::SetEmptyTextStyle(TFontStyles Value) {
  EmptyTextStyle = Value;
  Invalidate();
}

void TQvCustomDropDown::SetDisabledBorder(bool Value) {
  if (DisabledBorder == Value) return;
  DisabledBorder = Value;
  Invalidate();
}

void TQvCustomDropDown::Invalidate() {
  TCustomMaskEdit::Invalidate();
  // The test is needed because the base class can ask for a repaint before the constructor has
  // made the overlay or after the destructor has dropped it.
  if (overlay_) overlay_->Invalidate();
}

void TQvCustomDropDown::HeaderChanged() {
  // A closed pop-up can wait, since DoDropDown updates the bars at each opening.
  if (!droppedDown_ || form_ == nullptr) return;
  form_->UpdateBars();
  if (TControl* bar = reinterpret_cast<TControl*>(form_->HeaderBar())) bar->Invalidate();
}

void TQvCustomDropDown::FooterChanged() {
  if (!droppedDown_ || form_ == nullptr) return;
  form_->UpdateBars();
  if (TControl* bar = reinterpret_cast<TControl*>(form_->FooterBar())) bar->Invalidate();
}

// ---- opening and closing

bool TQvCustomDropDown::CanDropDown() const {
  // A missing form counts as a refusal, so DoDropDown creates the form before it asks. dropping_
  // blocks a second opening from a handler that runs during the first.
  if (form_ == nullptr || form_->Visible() || !Enabled() || ReadOnly() || form_->Deactivating || dropping_)
    return false;
  return true;
}

// Opens the pop-up. The order matters: the hosted control is filled and made visible before the
// size is worked out, the height is known before the position, and the handlers run before the
// form is shown. A refused opening returns without a message.
void TQvCustomDropDown::DoDropDown() {
  CreateDropDownForm();
  if (!CanDropDown()) return;
  // Stays set until the form is shown; a way out in between has to reset it, or the pop-up could
  // not open again.
  dropping_ = true;
  // Derived kinds fill their control here, before anything is measured.
  BeforeDropDown();
  form_->Shadow = DropDownShadow;
  if (control_ != nullptr) {
    control_->SetParent(form_);
    // UpdateDropDownSize counts only a visible control, and this call makes it visible.
    PlaceDropDownControl();
  }
  form_->UpdateBars();
  form_->PrepareWindow();
  UpdateDropDownSize();
  // Placed a second time because an override of UpdateDropDownSize may take the alignment off to
  // set a size, as the detail drop-down does.
  PlaceDropDownControl();
  form_->Constraints().SetMinWidth(80);
  form_->Constraints().SetMinHeight(50);
  if (auto* w = dynamic_cast<TWinControl*>(control_)) {
    // The hosted control gets the focus, so its keys are passed back to the edit. Connected at
    // each opening, as the control may have been exchanged since the last one.
    w->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { ControlKeyDown(Key, Shift); };
    w->OnKeyUp = [this](TObject*, std::uint16_t& Key, TShiftState Shift) { ControlKeyUp(Key, Shift); };
    w->OnKeyPress = [this](TObject*, char& Key) { ControlKeyPress(Key); };
  }
  const TPoint anchor = DropAnchor();
  int width = form_->Width(), height = form_->Height();
  // Taken before the vertical placing, because the top of a pop-up that opens upwards depends on
  // its height.
  if (rememberedHeight_ != -1) height = static_cast<int>(std::lround(rememberedHeight_ * scale_));
  int left = 0, top = 0;
  PlacePopupVertically(anchor, left, top, height);
  // Kept before OnDropDown runs, so that a cancel also undoes text changes made by that handler.
  dropText_ = GetText();
  bool accept = true;
  if (OnDropDown) OnDropDown(this, accept);
  // The handler may refuse: the form stays hidden, and only dropping_ has to be reset.
  if (!accept) {
    dropping_ = false;
    return;
  }
  if (rememberedWidth_ != -1) width = static_cast<int>(std::lround(rememberedWidth_ * scale_));
  FitPopupIntoWorkArea(anchor, left, width);
  // A handler has the last word on the position, after the pop-up was fitted into the work area.
  TPoint pos{left, top};
  if (OnGetDropDownPos) OnGetDropDownPos(this, pos);
  if (DropDownShadow && ShadowRestart) RestartShadow(pos);
  AdjustDropDownHeight(height);
  ShowPopup(pos.X, pos.Y, width, height);
  dropping_ = false;
}

TPoint TQvCustomDropDown::DropAnchor() const {
  // Left and Top are relative to the parent's client area, so the parent has to convert them;
  // without a parent the edit's own client origin serves.
  if (Parent() != nullptr) return Parent()->ClientToScreen({Left(), Top()});
  return ClientToScreen({0, 0});
}

void TQvCustomDropDown::PlacePopupVertically(TPoint Anchor, int& Left, int& Top, int Height) const {
  const int b = BorderStyle() == bsNone ? 2 : 0;
  TDropPosition where = DropPosition;
  // Goes up when the height does not fit below the anchor: an anchor at 1000 with a height of 200
  // on a screen of 1080 reaches 1200, so with a border the top becomes 1000 - 200 = 800.
  if (where == dpAuto) where = Anchor.Y + Height < Screen->Height() ? dpDown : dpUp;
  Left = Anchor.X - b;
  // Opening downwards, the pop-up of an edit with a border covers the edit's last pixel row, so
  // that no gap shows.
  Top = where == dpDown ? Anchor.Y + this->Height() - 1 + b : Anchor.Y + b - Height;
}

void TQvCustomDropDown::FitPopupIntoWorkArea(TPoint Anchor, int& Left, int Width) const {
  TMonitor monitor;
  TRect work;
  // Uses the monitor that holds the edit, else the screen's general work area.
  if (Screen->MonitorFromPoint(Anchor, monitor)) work = monitor.WorkareaRect;
  else work = Screen->WorkAreaRect();
  // Moves a pop-up that sticks out on the right back inside: with the edge at 1920, a left of 1800
  // and a width of 200 become a left of 1720.
  if (work.Left >= 0 && Left < work.Right && work.Right < Left + Width) Left = work.Right - Width;
}

// Some kinds' pop-ups only get their shadow right when the window is shown anew: hidden, made
// 1 x 1 and shown again before it takes its place.
void TQvCustomDropDown::RestartShadow(TPoint Pos) {
  form_->Hide();
  form_->SetBounds(Pos.X, Pos.Y, 1, 1);
  form_->Show();
}

void TQvCustomDropDown::ShowPopup(int Left, int Top, int Width, int Height) {
  // Set before Show, so that code run by showing the form or moving the focus finds the drop-down
  // open.
  droppedDown_ = true;
  form_->SetBounds(Left, Top, Width, Height);
  form_->Show();
  // From here on the keys go to the hosted control and come back through ControlKeyDown and its
  // relatives.
  if (auto* w = dynamic_cast<TWinControl*>(control_); w != nullptr && w->CanFocus()) w->SetFocus();
  AfterDropDown();
  if (button_ != nullptr) button_->SpeedButton()->Invalidate();
}

// Closes an open pop-up and does nothing when it is closed, so callers need not ask first.
// droppedDown_ is not reset here but in DropDownHidden, which the form's OnHide calls.
void TQvCustomDropDown::DoDropUp(bool Cancel) {
  if (form_ == nullptr || !form_->Visible()) return;
  if (OnBeforeDropUp) OnBeforeDropUp(this);
  // The size is kept for the next opening, unscaled: 300 pixels at a scale of 1.5 are kept as 200.
  // It stays in use until a new size is set or ForgetDropDownSize is called.
  rememberedWidth_ = static_cast<int>(std::lround(form_->Width() / scale_));
  rememberedHeight_ = static_cast<int>(std::lround(form_->Height() / scale_));
  form_->Hide();
  CancelHint();
  // Restored before OnDropUp, so that the handler sees the final text.
  if (Cancel) SetText(dropText_);
  if (OnDropUp) OnDropUp(this, Cancel);
  if (button_ != nullptr) button_->SpeedButton()->Invalidate();
}

void TQvCustomDropDown::CloseDropDown(bool Cancel) {
  DoDropUp(Cancel);
  // Cleared here as well, because DoDropUp returns early when the form is already hidden.
  if (form_ != nullptr) form_->Deactivating = false;
}

void TQvCustomDropDown::DropDownHidden() {
  droppedDown_ = false;
  // However the pop-up closed, a deactivation that was under way is over: the drop-down may open
  // again (a pop-up that lost the activation to a window of its own would else stay shut).
  if (form_ != nullptr) form_->Deactivating = false;
  // The focus was in the pop-up and returns to the edit, but not while the control is being
  // destroyed or when it cannot take the focus.
  if (TabStop() && CanFocus() && !Focused() && !(ComponentState() & csDestroying)) SetFocus();
}

void TQvCustomDropDown::ButtonClick() {
  if (form_ != nullptr && form_->Visible()) return;
  // A press on the button while the pop-up is open first closes it by deactivation, and the click
  // that follows must not open it again. With a deactivation at tick 10000, a click at 10100 is
  // ignored and one at 10400 opens. A time of 0 means that none was recorded.
  if (form_ != nullptr && TickDiff(GetTickCount(), form_->DeactivationTime) <= 250 && form_->DeactivationTime != 0)
    return;
  DoDropDown();
}

void TQvCustomDropDown::ToggleDropDown() {
  if (form_ != nullptr && form_->Visible()) DoDropUp(false);
  else DoDropDown();
}

void TQvCustomDropDown::BeforeDropDown() {
  if (OnBeforeDropDown) OnBeforeDropDown(this);
}

void TQvCustomDropDown::AfterDropDown() {
  if (OnAfterDropDown) OnAfterDropDown(this);
}

void TQvCustomDropDown::UpdateDropDownSize() {
  if (form_ == nullptr) return;
  // Only a visible control counts, so PlaceDropDownControl has to run before this method.
  const bool control = control_ != nullptr && control_->Visible();
  // A fixed width comes first, then that of the hosted control, then that of the edit, which is
  // already in pixels.
  int width = Width();
  if (dropDownWidth_ > 0) width = static_cast<int>(std::lround(dropDownWidth_ * scale_));
  else if (control) width = static_cast<int>(std::lround(controlWidth_ * scale_));
  int height = 0;
  if (dropDownHeight_ > 0) {
    height = static_cast<int>(std::lround(dropDownHeight_ * scale_));
  } else {
    // Adds up the parts, all scaled but the border: a border of 1, a header of 30, a footer of 20
    // and a control of 150 give 2 + 45 + 30 + 225 = 302 at a scale of 1.5.
    height = 2 * DropDownBorderWidth;
    if (header_.Visible) height += static_cast<int>(std::lround(header_.Height * scale_));
    if (footer_.Visible) height += static_cast<int>(std::lround(footer_.Height * scale_));
    if (control) height += static_cast<int>(std::lround(controlHeight_ * scale_));
  }
  form_->SetBounds(form_->Left(), form_->Top(), width, height);
}

void TQvCustomDropDown::PlaceDropDownControl() {
  if (form_ == nullptr || control_ == nullptr) return;
  control_->SetParent(form_);
  control_->SetTop(header_.Visible ? header_.Height + 2 : DropDownBorderWidth);
  // The control fills what the bars leave free, so its own size matters only for measuring the
  // form.
  control_->SetAlign(alClient);
  control_->SetVisible(true);
}

// ---- relays

void TQvCustomDropDown::PopupKeyDown(std::uint16_t& Key, TShiftState) { Perform(WM_KEYDOWN, Key, 0); }
void TQvCustomDropDown::PopupKeyUp(std::uint16_t& Key, TShiftState) { Perform(WM_KEYUP, Key, 0); }
// Through unsigned char, because a character above 127 could otherwise be extended to a negative
// number.
void TQvCustomDropDown::PopupKeyPress(char& Key) { Perform(WM_CHAR, static_cast<unsigned char>(Key), 0); }
void TQvCustomDropDown::ControlKeyDown(std::uint16_t& Key, TShiftState) { Perform(WM_KEYDOWN, Key, 0); }
void TQvCustomDropDown::ControlKeyUp(std::uint16_t& Key, TShiftState) { Perform(WM_KEYUP, Key, 0); }
void TQvCustomDropDown::ControlKeyPress(char& Key) { Perform(WM_CHAR, static_cast<unsigned char>(Key), 0); }

void TQvCustomDropDown::LabelClick() {
  if (OnLabelClick) OnLabelClick(this);
}

void TQvCustomDropDown::LabelDblClick() {
  if (OnLabelDblClick) OnLabelDblClick(this);
}

// ---- keys

void TQvCustomDropDown::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // Tested after the base class, so a key handler that cleared the key also prevents the opening
  // or closing.
  if ((Shift & ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
    if (droppedDown_)
      DoDropUp(false);
    else
      DoDropDown();
    Key = 0;
  }
}

void TQvCustomDropDown::KeyPress(char& Key) {
  TCustomMaskEdit::KeyPress(Key);
  // Removed after the handlers have seen it: a single-line edit would answer Enter's character
  // with a beep.
  if (Key == '\r') Key = 0;
}

// A non-editable edit: only navigation keys and F4 reach the key handlers; the others are
// swallowed. True when the key is swallowed.
bool TQvCustomDropDown::NonEditableKeyDown(std::uint16_t Key) {
  return !KeyIn(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_F4, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_RIGHT,
                      VK_UP, VK_DOWN});
}

// After the key handlers of a non-editable edit: Enter, Esc and F4, as the handlers left them,
// work the pop-up.
void TQvCustomDropDown::NonEditablePopupKey(std::uint16_t Key) {
  if (ReadOnly()) return;
  if (Key == VK_RETURN) {
    if (ReturnIsTab) {
      // Posted, not sent, so that the present key is finished before Tab moves the focus.
      if (Visible()) PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    } else {
      DoDropUp(false);
    }
  } else if (Key == VK_ESCAPE) {
    DoDropUp(true);
  } else if (Key == VK_F4) {
    ToggleDropDown();
  }
}

void TQvCustomDropDown::AfterKeyDown(std::uint16_t Key, TShiftState Shift) {
  if (Key == VK_DELETE && editKind_ == ekCurrency) RegroupThousands();
  // The caret may not rest inside the prefix: with a prefix of 4 characters, a caret at 1 moves to
  // 4. A selection is left alone.
  if (SelLength() == 0 && CaretPos() < PrefixLength()) SetSel(PrefixLength(), PrefixLength());
  // Plain Enter accepts and closes, Esc closes and restores the text, and F4 opens or closes.
  // Ctrl+Enter has no effect on the pop-up.
  if (Key == VK_RETURN && !(Shift & ssCtrl)) DoDropUp(false);
  else if (Key == VK_ESCAPE) DoDropUp(true);
  else if (Key == VK_F4) ToggleDropDown();
}

// CM_WANTSPECIALKEY on a form without key preview: Esc selects the value, is taken from the edit
// and goes to the parent; Enter goes to a focused parent. Esc stays the edit's while the pop-up is
// open (it closes it).
void TQvCustomDropDown::CMWantSpecialKey(TMessage& Message) {
  TCustomForm* form = GetParentForm();
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  if (form != nullptr && !form->KeyPreview() && Parent() != nullptr) {
    if (key == VK_ESCAPE && escapeHandling_) {
      SelectValue();
      SetModified(false);
      Message.WParam = 0;
      PostToParent(VK_ESCAPE);
    } else if (key == VK_RETURN && Parent()->Focused()) {
      PostToParent(VK_RETURN);
    }
  }
  TCustomMaskEdit::WndProc(Message);
  // Set after the base class, which could overwrite the result. It tests the copied key, as WParam
  // may have been cleared above.
  if (key == VK_ESCAPE && droppedDown_) Message.Result = 1;
}

void TQvCustomDropDown::PostToParent(std::uint16_t Key) {
  // Posted as a down and up pair, like a real key press. The caller has to make sure that there is
  // a parent.
  PostMessage(Parent()->Handle(), WM_KEYDOWN, Key, 0);
  PostMessage(Parent()->Handle(), WM_KEYUP, Key, 0);
}

// ---- focus

void TQvCustomDropDown::WMSetFocus(TMessage& Message) {
  // The base class goes first, because the window sets up its caret there; selecting the value or
  // hiding the caret only works afterwards.
  TCustomMaskEdit::WndProc(Message);
  if (editorEnabled_) {
    if (AutoSelect()) SelectValue();
    else if (editKind_ == ekDecimal || editKind_ == ekCurrency) CaretBeforeDecimal();
  } else {
    HideCaret(*this);
    Invalidate();
  }
}

// An empty decimal with a precision is written as 0 by the first step, which keeps the modified
// flag: leaving an untouched empty value marks nothing modified.
void TQvCustomDropDown::KillFocusSteps() {
  if (precision_ > 0 && (editKind_ == ekDecimal || editKind_ == ekCurrency)) {
    const bool modified = Modified(), valueModified = valueModified_;
    SetFloatValue(GetFloatValue());
    SetModified(modified);
    valueModified_ = valueModified;
  }
  if (editKind_ == ekInteger && GetText().empty()) SetText(std::to_string(GetEmptyIntValue()));
  // Catches a decimal or currency value that is still empty, such as one without a precision,
  // which the first step passes over.
  if ((editKind_ == ekDecimal || editKind_ == ekCurrency) && GetText().empty()) SetFloatValue(0);
}

// ---- mouse

void TQvCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  deferredClick_ = false;
  // Remembers a press inside the selection, which has to be tested before the base class can
  // change it. With characters 2 to 6 selected, a press at 4 is marked and MouseUp then puts the
  // caret at 4.
  if (Button == TMouseButton::mbLeft && editorEnabled_ && Focused() && SelLength() > 0) {
    const int at = CharFromPos({X, Y});
    if (at >= SelStart() && at < SelStart() + SelLength()) deferredClick_ = true;
  }
  TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
  // An edit that takes no typing works as one large button.
  if (Button == TMouseButton::mbLeft && !editorEnabled_) ButtonClick();
}

void TQvCustomDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomMaskEdit::MouseUp(Button, Shift, X, Y);
  if (!editorEnabled_ || ReadOnly()) Invalidate();
  if (deferredClick_) {
    const int at = CharFromPos({X, Y});
    if (at >= 0) SetSel(at, at);
    deferredClick_ = false;
  }
  const int valueLength = static_cast<int>(GetText().size());
  int start = SelStart(), length = SelLength();
  // A click into the prefix selects the whole value instead: with a prefix of 2 characters and the
  // value "125", the selection becomes 2 to 5.
  if (!prefix_.empty() && start < PrefixLength()) {
    SetSel(PrefixLength(), PrefixLength() + valueLength);
    return;
  }
  if (!suffix_.empty()) {
    // The value ends here and the suffix begins: a caret behind it is moved back to the end, and a
    // selection that reaches into the suffix is cut off there.
    const int end = PrefixLength() + valueLength;
    if (start > end) SetSel(end, end);
    else if (start + length > end) SetSel(start, end);
  }
}

// ---- window procedure

void TQvCustomDropDown::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY: CMWantSpecialKey(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS:
      // Runs before the base class, so that whatever reacts to the lost focus finds the value
      // filled in.
      KillFocusSteps();
      TCustomMaskEdit::WndProc(Message);
      Invalidate();
      return;
    case WM_CHAR: CharMessage(Message); return;
    case WM_PASTE: PasteMessage(Message); return;
    case WM_CUT:
      // Prefix and suffix are part of the window's text, so the selection is narrowed to the value
      // before anything is cut.
      KeepSelectionInValue();
      if (editorEnabled_ && !ReadOnly()) TCustomMaskEdit::WndProc(Message);
      return;
    case WM_KEYDOWN: {
      const auto key = static_cast<std::uint16_t>(Message.WParam);
      const TShiftState shift = ShiftOf(Message.LParam);
      if (GetKeyState(VK_MENU) < 0 && (key == VK_UP || key == VK_DOWN)) ToggleDropDown();
      if (!editorEnabled_ && Enabled()) {
        if (NonEditableKeyDown(key)) {
          Message.WParam = 0;
          Message.Result = 1;
          return;
        }
        TCustomMaskEdit::WndProc(Message);
        // A key handler that cleared the key (or changed it) decides what the pop-up does.
        NonEditablePopupKey(static_cast<std::uint16_t>(Message.WParam));
        return;
      }
      if (key == 'A' && (shift & ssCtrl)) {
        // Ctrl+A: the value, without prefix and suffix.
        SelectValue();
        Message.WParam = 0;
        Message.Result = 1;
        return;
      }
      // These two skip the caret rules and AfterKeyDown, so they do not touch the pop-up.
      if ((shift & ssCtrl) && (key == VK_TAB || key == VK_RETURN)) {
        TCustomMaskEdit::WndProc(Message);
        return;
      }
      // Enter moves on like Tab (and so does not close the pop-up).
      const bool returnIsTab = key == VK_RETURN && ReturnIsTab;
      // The key the rules below go by: Enter counts as Tab when ReturnIsTab is set.
      const std::uint16_t rule = returnIsTab ? VK_TAB : key;
      if (CaretKeyDown(rule, shift)) {
        Message.WParam = 0;
        Message.Result = 1;
        return;
      }
      TCustomMaskEdit::WndProc(Message);
      // The pop-up follows the key as the key handlers left it: a handler that cleared Enter,
      // Esc or F4 keeps the pop-up as it is.
      const auto left = static_cast<std::uint16_t>(Message.WParam);
      // An untouched key acts by its rule, a changed one as what the handler left. Enter used as
      // Tab thus reaches AfterKeyDown as Tab and leaves the pop-up open, and a cleared key arrives
      // as 0 and does nothing there.
      const std::uint16_t acted = left == key ? rule : left;
      // Only when the handler left Enter in place; one that cleared it also stops the move to the
      // next control.
      if (returnIsTab && left == key) PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
      // Delete is carried out here, not by the window system after this message, so that what
      // follows it (the currency regrouping) sees the text without the deleted part.
      if (key == VK_DELETE && Message.WParam == VK_DELETE && !(shift & (ssShift | ssCtrl)) && !ReadOnly()) {
        DeleteInValue();
        Message.WParam = 0;
        Message.Result = 1;
      }
      // Uses the key worked out before Delete was cleared from the message, so the currency
      // regrouping still sees it.
      AfterKeyDown(acted, shift);
      return;
    }
    case CM_MOUSEENTER:
      TCustomMaskEdit::WndProc(Message);
      // The flag keeps repeated enter messages from repainting again.
      if (!hot_ && Enabled()) {
        hot_ = true;
        Invalidate();
        RedrawBorder();
      }
      return;
    case CM_MOUSELEAVE:
      TCustomMaskEdit::WndProc(Message);
      if (hot_ && Enabled()) {
        hot_ = false;
        RedrawBorder();
      }
      return;
    case CM_ENTER:
    case CM_EXIT:
      // Entering with the left button down means a click, whose caret position a full selection
      // would spoil.
      if (Message.Msg == CM_ENTER && editorEnabled_ && AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectValue();
      TCustomMaskEdit::WndProc(Message);
      RedrawBorder();
      return;
    case WM_SETCURSOR:
      // A non-editable edit is clicked, not typed into: its own cursor, not the text cursor.
      if (editorEnabled_) {
        TCustomMaskEdit::WndProc(Message);
        return;
      }
      SetControlCursorShape(*this, Cursor() == crDefault ? crArrow : Cursor());
      Message.Result = 1;
      return;
    case CM_PARENTFONTCHANGED:
      TCustomMaskEdit::WndProc(Message);
      if (ParentFont() && label_ != nullptr) {
        // The label has a font of its own, so a parent font has to be copied to it, and its place
        // worked out again for the new text size.
        label_->Font().Assign(Font());
        PlaceLabel();
      }
      return;
    case CM_ENABLEDCHANGED:
      TCustomMaskEdit::WndProc(Message);
      if (button_ != nullptr) button_->SetEnabled(Enabled());
      // LabelAlwaysEnabled keeps the label from being greyed together with the edit.
      if (label_ != nullptr && !LabelAlwaysEnabled) label_->SetEnabled(Enabled());
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      TCustomMaskEdit::WndProc(Message);
      // A label without a caption does not follow the edit's visibility.
      if (label_ != nullptr && !label_->Caption().empty()) label_->SetVisible(Visible());
      return;
    case CM_FONTCHANGED:
      TCustomMaskEdit::WndProc(Message);
      // Set after the base class has taken the new font, since the text area is laid out again for
      // it.
      SetEditRect();
      return;
    default: TCustomMaskEdit::WndProc(Message); return;
  }
}

// ---- colour sets (the styles are in dropdown_styles.cpp)

void TQvCustomDropDown::SetComponentColors(const TMetroColors& Colors) {
  ButtonColor = Colors[0];
  ButtonColorHot = Colors[9];
  ButtonColorDown = Colors[6];
  // The button paints with colours of its own, so it gets the same set.
  if (button_ != nullptr) {
    button_->ButtonColor = Colors[0];
    button_->ButtonColorHot = Colors[9];
    button_->ButtonColorDown = Colors[6];
    button_->ButtonBorderColor = Colors[1];
    // Needed beside SetBorderColor, which repaints nothing when the border colour is unchanged.
    button_->SpeedButton()->Invalidate();
  }
  SetBorderColor(Colors[1]);
}

// ---- persistence

void TQvCustomDropDown::Assign(const TObject* Source) {
  // A source of another kind is ignored without an error.
  const auto* s = dynamic_cast<const TQvCustomDropDown*>(Source);
  if (s == nullptr) return;
  FocusedValueHighlight = s->FocusedValueHighlight;
  ShadowRestart = s->ShadowRestart;
  // Setters are used where a change has to reach the button or drop the remembered size; the plain
  // fields are copied directly.
  SetDropDownEnabled(s->dropDownEnabled_);
  DropDownColor = s->DropDownColor;
  DropDownColorTo = s->DropDownColorTo;
  DropDownGradient = s->DropDownGradient;
  DropDownBorderColor = s->DropDownBorderColor;
  DropDownBorderWidth = s->DropDownBorderWidth;
  DropDownShadow = s->DropDownShadow;
  SetDropDownWidth(s->dropDownWidth_);
  SetDropDownHeight(s->dropDownHeight_);
  DropDownSizeable = s->DropDownSizeable;
  editKind_ = s->editKind_;
  ReturnIsTab = s->ReturnIsTab;
  MaxIntegerDigits = s->MaxIntegerDigits;
  precision_ = s->precision_;
  prefix_ = s->prefix_;
  suffix_ = s->suffix_;
  escapeHandling_ = s->escapeHandling_;
  AllowedChars = s->AllowedChars;
  Signed = s->Signed;
  thousandSeparators_ = s->thousandSeparators_;
  buttonAppearance_.Assign(&s->buttonAppearance_);
  header_.Assign(&s->header_);
  footer_.Assign(&s->footer_);
  DropPosition = s->DropPosition;
  SetDropDownButtonWidth(s->dropDownButtonWidth_);
  SetDropDownButtonHint(s->dropDownButtonHint_);
  editorEnabled_ = s->editorEnabled_;
  // The glyph and caption live in the button, so both controls must have one.
  if (button_ != nullptr && s->button_ != nullptr) {
    button_->SetGlyph(s->button_->Glyph());
    button_->SetButtonCaption(s->button_->ButtonCaption());
  }
  // The image list is shared, not copied; the setter also moves the free notification to it.
  SetImages(s->images_);
  // Copied field by field, because SetSelectionColor would reset the style to 0.
  selectionColorStyle_ = s->selectionColorStyle_;
  selectionColor_ = s->selectionColor_;
  selectionColorTo_ = s->selectionColorTo_;
}
