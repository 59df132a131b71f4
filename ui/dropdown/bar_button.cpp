/*
 * Draws a flat button from a shared set of colours and turns mouse, keyboard and focus events into
 * its normal, hot, down and disabled looks. Mouse handlers and window messages update a few state
 * flags and invalidate; painting then picks the colours from those flags. A timer runs while the
 * button is hot and checks the real cursor position. A click passes the modal result to the parent
 * form and may close the drop-down the button belongs to. Without an appearance object nothing is
 * drawn but the background.
 */
#include "ui/dropdown/bar_button.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/cursor_pos.h"
#include "platform/gui/parent_background.h"
#include "platform/kernel/timer.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_draw.h"

// ---- TQvButtonAppearance

TQvButtonAppearance::TQvButtonAppearance() {
  // The latched colours are derived from the hot ones, so the hot colours must already have their
  // starting values here.
  ColorLatched_ = ShadeColor(ColorHot_, -10, -10, 0);
  ColorLatchedTo_ = ShadeColor(ColorHotTo_, -10, -10, 0);
  font_.SetName("MS Sans Serif");
  font_.SetHeight(-11);
}

TQvButtonAppearance::~TQvButtonAppearance() = default;

void TQvButtonAppearance::Store(TColor& Field, TColor Value) {
  // An unchanged value returns early, so Changed runs only for a real difference.
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TQvButtonAppearance::SetGradient(TGradientDirection Value) {
  if (gradient_ == Value) return;
  gradient_ = Value;
  Changed();
}

void TQvButtonAppearance::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TQvButtonAppearance*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  SetColor(src->Color_);
  SetColorTo(src->ColorTo_);
  SetColorHot(src->ColorHot_);
  SetColorHotTo(src->ColorHotTo_);
  SetColorDown(src->ColorDown_);
  SetColorDownTo(src->ColorDownTo_);
  SetColorLatched(src->ColorLatched_);
  SetColorLatchedTo(src->ColorLatchedTo_);
  SetColorDisabled(src->ColorDisabled_);
  SetColorDisabledTo(src->ColorDisabledTo_);
  SetBorderColor(src->BorderColor_);
  SetBorderColorHot(src->BorderColorHot_);
  SetBorderColorDown(src->BorderColorDown_);
  SetBorderColorLatched(src->BorderColorLatched_);
  SetBorderColorDisabled(src->BorderColorDisabled_);
  SetGradient(src->gradient_);
}

// ---- TQvButton

TQvButton::TQvButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 23, 22);
  SetParentFont(true);
  Font().SetName("MS Sans Serif");
  SetShowHint(false);
  SetDoubleBuffered(true);
  // Created without an owner, so the destructor has to delete it. It starts disabled and is
  // switched on when the mouse enters.
  unHotTimer_ = new TTimer(nullptr);
  unHotTimer_->SetEnabled(false);
  unHotTimer_->SetInterval(1);
  unHotTimer_->OnTimer = [this](TObject*) { UnHotTick(); };
}

TQvButton::~TQvButton() { delete unHotTimer_; }

void TQvButton::SetAppearance(TQvButtonAppearance* Value) {
  // The button keeps only the pointer and does not delete the object, so one appearance can serve
  // several buttons.
  appearance_ = Value;
  Invalidate();
}

void TQvButton::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // The notification request moves along with the pointer: the old list is told to forget this
  // button, and the new one reports its removal to Notification, which clears images_ before it
  // can dangle.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
  Invalidate();
}

void TQvButton::SetImageIndex(int Value) {
  imageIndex_ = Value;
  Invalidate();
}

void TQvButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == images_) images_ = nullptr;
}

void TQvButton::AutoSizeToContent() {
  if (appearance_ == nullptr) return;
  // Measures with the same font DrawButton uses; with another one the caption might not fit.
  Canvas().Font().Assign(appearance_->Font());
  TSize size = GetTextSize(Canvas(), Caption());
  if (images_ != nullptr && imageIndex_ >= 0) {
    // Takes the larger of text and image in each direction, not their sum. A 40 by 13 caption with
    // a 16 by 16 image gives 40 by 16, and the button becomes 48 by 20.
    size.cx = std::max(size.cx, images_->Width());
    size.cy = std::max(size.cy, images_->Height());
  }
  SetBounds(Left(), Top(), size.cx + 8, size.cy + 4);
}

void TQvButton::Paint() {
  // A button disabled during a press must not go on following the mouse as if it were still held.
  if (!Enabled()) tracking_ = false;
  TBitmap background;
  if (GrabParentBackground(this, background)) Canvas().Draw(0, 0, background);
  DrawButton(Canvas());
}

void TQvButton::DrawButton(TCanvas& ACanvas) {
  if (appearance_ == nullptr) return;
  const TQvButtonAppearance& a = *appearance_;
  TColor from = a.Color(), to = a.ColorTo(), border = a.BorderColor();
  // The order sets the priority: disabled wins over everything, and a press wins over hot. The
  // down look needs the mouse inside as well, so dragging off a pressed button removes it and
  // dragging back restores it. Focus alone is enough for the hot look.
  if (!Enabled()) {
    from = a.ColorDisabled(), to = a.ColorDisabledTo(), border = a.BorderColorDisabled();
  } else if (pressedInside_ && mouseIn_) {
    from = to = a.ColorDown(), border = a.BorderColorDown();
  } else if (mouseIn_ || Focused()) {
    from = to = a.ColorHot(), border = a.BorderColorHot();
  }
  DrawColorRect(&ACanvas, ClientRect(), from, a.Gradient() == gdVertical, 1, border, to);
  // A clear brush keeps the caption from painting a box over the gradient; the solid style is put
  // back for later drawing on this canvas.
  ACanvas.Brush().SetStyle(TBrushStyle::bsClear);
  ACanvas.Font().Assign(a.Font());
  DrawImageCaption(&ACanvas, ClientRect(), Caption(), imageIndex_, images_);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || !Enabled()) return;
  pressedInside_ = true;
  tracking_ = true;
  // The press starts inside, so MouseMove repaints only once the mouse crosses the edge.
  wasInside_ = true;
  Invalidate();
}

void TQvButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (tracking_) {
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    // Acts only on a crossing, which avoids a repaint for every mouse move during a press.
    if (inside != wasInside_) {
      wasInside_ = inside;
      mouseIn_ = inside;
      Invalidate();
    }
  } else if (!mouseIn_) {
    TrackingUpdate();
  }
}

void TQvButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Cleared before the tracking test, so the down look ends even if tracking was already dropped,
  // as Paint does for a disabled button.
  pressedInside_ = false;
  Invalidate();
  if (!tracking_) return;
  tracking_ = false;
  // The state kept during the drag may be out of date, so the hot look is worked out again from
  // the real cursor position.
  mouseIn_ = false;
  TrackingUpdate();
}

// Compares the cursor with the button and sends itself the matching enter or leave message. The
// handlers in WndProc then set mouseIn_, switch the timer and repaint, so that work stays in one
// place.
void TQvButton::TrackingUpdate() {
  if (!Enabled()) return;
  const TPoint p = ScreenToClient(GetCursorPos());
  const bool over = p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
  if (over) {
    mouseIn_ = false;
    Perform(CM_MOUSEENTER);
  } else {
    mouseIn_ = true;
    Perform(CM_MOUSELEAVE);
  }
}

void TQvButton::UnHotTick() {
  const TPoint p = ScreenToClient(GetCursorPos());
  // While the cursor is over the button the timer keeps running; the first tick that finds it
  // outside stops the timer and drops the hot look, even if no leave message came.
  if (p.X >= 0 && p.Y >= 0 && p.X < ClientWidth() && p.Y < ClientHeight()) return;
  unHotTimer_->SetEnabled(false);
  mouseIn_ = false;
  if (Enabled()) Invalidate();
}

// Sets the form's modal result first, then closes the drop-down for results that end a dialog.
// mrOk closes it with cancel false and mrCancel with cancel true, while mrNone and mrRetry leave
// it open.
void TQvButton::Click() {
  if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
  const bool closing = modalResult_ != mrNone && modalResult_ != mrRetry && modalResult_ >= mrOk &&
                       modalResult_ <= mrYesToAll;
  if (dropDown_ != nullptr && closing) {
    const bool cancel = modalResult_ == mrCancel || modalResult_ == mrAbort || modalResult_ == mrIgnore ||
                        modalResult_ == mrNo || modalResult_ == mrNoToAll;
    dropDown_->DoDropUp(cancel);
  }
  // A click started by KeyDown skips the base class's Click but has already done the modal result
  // and drop-down work above.
  if (!internalClick_) TCustomControl::Click();
}

void TQvButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN || Key == VK_SPACE) {
    Invalidate();
    // Set only around this call; left on, it would make later mouse clicks skip the base class's
    // Click too.
    internalClick_ = true;
    Click();
    internalClick_ = false;
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TQvButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      TCustomControl::WndProc(Message);
      mouseIn_ = true;
      if (Enabled()) Invalidate();
      unHotTimer_->SetEnabled(true);
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(Message);
      unHotTimer_->SetEnabled(false);
      mouseIn_ = false;
      if (Enabled()) Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (Enabled() && IsAccel(static_cast<char>(Message.WParam), Caption())) {
        Click();
        // A result of 1 marks the accelerator as handled, and the base class is not asked. Other
        // characters, and all characters while the button is disabled, go on to it.
        Message.Result = 1;
        return;
      }
      TCustomControl::WndProc(Message);
      return;
    case CM_ENABLEDCHANGED:
    // The focus came or went: a focused button looks hot.
    case CM_ENTER:
    case CM_EXIT:
      TCustomControl::WndProc(Message);
      Invalidate();
      return;
    default: TCustomControl::WndProc(Message);
  }
}
