/*
 * Turns mouse, keyboard and focus messages into a few flags and paints the check box from them.
 * Handlers set pressed_, hot_ and focused_ and ask for a repaint, and Paint reads the flags
 * together with state_. Paint also refreshes scale_, on which BoxRect and CaptionRect depend, so
 * both use 1.0 until the first paint. User input changes the state through the virtual Toggle,
 * which ends in SetChecked.
 */
#include "ui/controls/check_box.h"

#include <cmath>

#include "platform/graphics/draw_text.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/qt/theme_parts.h"
#include "ui/core/system_checks.h"
#include "ui/style/paint_utils.h"

TQvCheckBox::TQvCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // MouseUp and KeyUp call Click themselves, so clicking on release is switched off in the base
  // class.
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 98, 20);
  SetCaption("TQvCheckBox");
}

// The only way to reach cbGrayed, since SetChecked knows just two states. An unchanged value
// causes no repaint.
void TQvCheckBox::SetState(TCheckBoxState Value) {
  if (Value == state_) return;
  state_ = Value;
  InvalidateBoxColumn();
}

void TQvCheckBox::SetChecked(bool Value) {
  state_ = Value ? cbChecked : cbUnchecked;
  Invalidate();
}

void TQvCheckBox::SetCaption(const std::string& Value) {
  TCustomControl::SetCaption(Value);
  Invalidate();
}

void TQvCheckBox::SetAlignment(TAlignment Value) {
  // Anything but taRightJustify, taCenter included, is stored as taLeftJustify, so the layout code
  // has two cases to handle.
  alignment_ = Value == taRightJustify ? taRightJustify : taLeftJustify;
  Invalidate();
}

void TQvCheckBox::SetButtonVertAlign(TTextLayout Value) {
  buttonVertAlign_ = Value;
  Invalidate();
}

void TQvCheckBox::SetEllipsis(bool Value) {
  ellipsis_ = Value;
  Invalidate();
}

void TQvCheckBox::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TQvCheckBox::Toggle() {
  // Read-only blocks only this path: SetState and SetChecked still work from code, and the callers
  // still fire Click.
  if (readOnly_) return;
  SetChecked(!Checked());
}

// Covers the full height because the box may sit at the top, centre or bottom of its column.
void TQvCheckBox::InvalidateBoxColumn() {
  const TRect c = ClientRect();
  InvalidateRect(alignment_ == taRightJustify ? Rect(c.Right - 20, c.Top, c.Right, c.Bottom)
                                              : Rect(c.Left, c.Top, 20, c.Bottom));
}

// In a 98 x 20 control at scale 1 the box is 13 wide: top and centre both give y = 4, bottom gives
// 7, and right alignment gives x = 84. At scale 1.25 the side is 16.
TRect TQvCheckBox::BoxRect() const {
  const int b = static_cast<int>(std::lround(13 * scale_));
  const TRect c = ClientRect();
  int y = 4;
  if (buttonVertAlign_ == tlCenter) y = c.Height() / 2 - 6;
  if (buttonVertAlign_ == tlBottom) y = c.Bottom - b;
  const int x = alignment_ == taRightJustify ? c.Right - b - 1 : 0;
  return Rect(x, y, x + b, y + b);
}

TRect TQvCheckBox::CaptionRect() const {
  TRect r = ClientRect();
  if (alignment_ == taLeftJustify) r.Left += 9;
  else {
    r.Left = 0;
    r.Right -= 9;
  }
  r.Top += 4;
  // Applies to both alignments. With the box at the left and scale 1 the caption starts at 9 + 10
  // = 19.
  r.Left += static_cast<int>(std::lround(10 * scale_));
  return r;
}

void TQvCheckBox::Paint() {
  TCanvas& c = Canvas();
  // Must come before BoxRect and CaptionRect, which compute from scale_.
  scale_ = GetDPIScale(this, &c);
  c.Font().Assign(Font());
  const TRect box = BoxRect();
  if (AreVisualStylesActive()) {
    if (HTHEME theme = OpenThemeData(Handle(), u"button")) {
      // The ids run in groups of four: unchecked, checked (+4) and grayed (+8). Disabled wins over
      // pressed, and pressed over hot, so a hot checked box is 2 + 4 = 6 and a disabled grayed one
      // 4 + 8 = 12.
      int stateId = 1;
      if (!Enabled()) stateId = 4;
      else if (pressed_) stateId = 3;
      else if (hot_) stateId = 2;
      if (state_ == cbChecked) stateId += 4;
      if (state_ == cbGrayed) stateId += 8;
      DrawThemeBackground(theme, &c, BP_CHECKBOX, stateId, &box, nullptr);
      CloseThemeData(theme);
    }
  } else {
    const TRect cl = ClientRect();
    // Only the width is taken from BoxRect; the classic frame has offsets of its own.
    const int b = box.Width();
    const int left = alignment_ == taRightJustify ? cl.Right - b + 1 : 0;
    int top = 4;
    if (buttonVertAlign_ == tlCenter) top = cl.Height() / 2 - 6;
    if (buttonVertAlign_ == tlBottom) top = cl.Bottom - b - 3;
    unsigned flags = DFCS_BUTTONCHECK;
    if (state_ == cbGrayed || !Enabled()) flags |= DFCS_INACTIVE;
    if (state_ == cbChecked) flags |= DFCS_CHECKED;
    DrawFrameControl(c, Rect(left, top, left + b - 1, top + b - 1), DFC_BUTTON, flags);
  }
  TRect cap = CaptionRect();
  c.Brush().SetStyle(TBrushStyle::bsClear);
  const unsigned format = ellipsis_ ? DT_END_ELLIPSIS : DT_LEFT | DT_TOP;
  if (Enabled()) {
    c.Font().SetColor(Font().Color());
    TRect r = cap;
    DrawTextEx(c, Caption(), r, format);
  } else {
    c.Font().SetColor(clWhite);
    // The white copy goes first, one pixel right and down, so the gray text drawn after it stays
    // on top and looks embossed.
    TRect r = Rect(cap.Left + 1, cap.Top + 1, cap.Right + 1, cap.Bottom + 1);
    DrawTextEx(c, Caption(), r, format);
    c.Font().SetColor(RGB(128, 128, 128));
    r = cap;
    DrawTextEx(c, Caption(), r, format);
  }
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  if (focused_) {
    TRect measure = cap;
    DrawTextEx(c, Caption(), measure, format | DT_CALCRECT);
    // DT_CALCRECT only measures. The width is capped so that the focus rectangle of a long caption
    // ends with the caption area: text of 120 in an area of 79 gives 79.
    const int w = std::min(measure.Width(), cap.Width());
    c.DrawFocusRect(Rect(cap.Left - 2, cap.Top, cap.Left + w + 1, cap.Top + measure.Height() + 1));
  }
}

void TQvCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  mouseDown_ = true;
  // MouseUp toggles only a focused box, so the focus has to be taken on the press.
  if (!Focused() && CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  SetMouseCapture(true);
  pressed_ = true;
  InvalidateRect(Rect(0, 0, 16, 16));
}

void TQvCheckBox::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!mouseDown_) return;
  const bool inside = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
  // Dragging off the control releases the box visually and dragging back presses it again; a
  // repaint is asked for only on the crossing.
  if (inside != pressed_) {
    pressed_ = inside;
    InvalidateRect(Rect(0, 0, 16, 16));
  }
}

void TQvCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SetMouseCapture(false);
  pressed_ = false;
  const bool inside = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
  // Toggle and Click can run code that destroys this box, so the token is taken first and no
  // member is touched once it reads false.
  auto alive = LivenessToken();
  if (Button == mbLeft && inside && Focused() && mouseDown_) {
    Toggle();
    Click();
    if (!*alive) return;
  }
  mouseDown_ = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
  InvalidateRect(Rect(0, 0, 16, 16));
}

void TQvCheckBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN && returnIsTab_) {
    // Zeroing the key marks it as used; Shift reverses the direction, as with Tab.
    Key = 0;
    SelectNextControl(!(Shift & ssShift));
    return;
  }
  // Space only presses here and toggles in KeyUp, so key repeat does not flip the box again and
  // again.
  if (Key == VK_SPACE) {
    pressed_ = true;
    Invalidate();
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TQvCheckBox::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    pressed_ = false;
    auto alive = LivenessToken();
    Toggle();
    Click();
    if (!*alive) return;
  }
  TCustomControl::KeyUp(Key, Shift);
}

void TQvCheckBox::Resize() {
  if (transparent_) Invalidate();
  TCustomControl::Resize();
}

void TQvCheckBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      hot_ = Message.Msg == CM_MOUSEENTER;
      InvalidateRect(Rect(0, 0, 16, 16));
      break;
    case CM_ENTER:
    case CM_EXIT:
      focused_ = Message.Msg == CM_ENTER;
      Invalidate();
      break;
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_DIALOGCHAR:
      // Unlike the mouse and Space, the accelerator toggles without calling Click. CanFocus keeps
      // a box that cannot take the focus from reacting.
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        Toggle();
        if (TabStop()) SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}
