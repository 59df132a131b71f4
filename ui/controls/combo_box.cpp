/*
 * Paints a combo box with its own border, button and colours around what the platform draws, and
 * keeps a label beside it. Paint chooses between plain platform painting and the custom path,
 * which draws the button, then the window, then the borders. The label is created by the first
 * SetLabelCaption, belongs to the combo, and is put in place by PlaceLabel whenever bounds, font
 * or label settings change. Focus, flat and disabled looks all overwrite the same Color, so
 * normalColor_, loadedColor_ and savedColor_ keep the values to go back to.
 */
#include "ui/controls/combo_box.h"

#include "platform/graphics/draw_edge.h"
#include "platform/gui/forms.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/key_state.h"
#include "platform/gui/qt/theme_parts.h"

namespace {

TRect Shrink(const TRect& R, int D) { return Rect(R.Left + D, R.Top + D, R.Right - D, R.Bottom - D); }

// FrameRect draws with the brush, so the canvas is left with a solid brush of this colour.
void Frame(TCanvas& C, const TRect& R, TColor Color) {
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(Color);
  C.FrameRect(R);
}

}  // namespace

// Returns the label's top left corner in the coordinates of Bounds. For a combo at (100, 50) sized
// 100 x 21, a label and text 40 wide and 13 high and a margin of 4, lpLeftCenter gives (56, 54),
// lpTopLeft (100, 33) and lpRightTop (204, 50).
TPoint LabelPlace(TLabelPosition Position, const TRect& Bounds, TSize LabelSize, int TextWidth, int Margin) {
  const int L = Bounds.Left, T = Bounds.Top, W = Bounds.Width(), H = Bounds.Height();
  const int h = LabelSize.cy, lw = LabelSize.cx, g = Margin;
  const int top = T;
  // A label taller than the combo sticks out equally above and below: height 25 beside a combo of
  // 21 at top 50 starts at 48.
  const int centred = h <= H ? T + (H - h) / 2 : T - (h - H) / 2;
  const int bottom = T + H - h;
  const int above = T - h - g;
  const int below = T + H + g;
  const int leftOf = L - TextWidth - g;
  // Ignores the text width, so a margin of 80 puts labels of any length at the same left edge, 80
  // pixels before the combo.
  const int atMargin = L - g;
  const int atLeft = L;
  const int centre = lw < W ? L + (W - lw) / 2 : L - (lw - W) / 2;
  const int rightOf = L + W + g;
  switch (Position) {
    case lpLeftTop: return {leftOf, top};
    case lpLeftCenter: return {leftOf, centred};
    case lpLeftBottom: return {leftOf, bottom};
    case lpTopLeft: return {atLeft, above};
    case lpBottomLeft: return {atLeft, below};
    case lpLeftTopLeft: return {atMargin, top};
    case lpLeftCenterLeft: return {atMargin, centred};
    case lpLeftBottomLeft: return {atMargin, bottom};
    case lpTopCenter: return {centre, above};
    case lpBottomCenter: return {centre, below};
    case lpRightTop: return {rightOf, top};
    case lpRightCenter: return {rightOf, centred};
    case lpRighBottom: return {rightOf, bottom};
    case lpTopRight: return {L + W - lw, above};
    case lpBottomRight: return {L + W - lw, below};
  }
  // Reached only by a value outside the listed positions, which is treated as lpLeftTop.
  return {leftOf, top};
}

TQsgCustomCombo::TQsgCustomCombo(TComponent* AOwner) : TComboBox(AOwner) {
  buttonWidth_ = VerticalScrollBarWidth() + 2;
  labelFont_.SetHeight(-11);
  // A new font changes the size of the label's text, so the label must be placed again.
  labelFont_.OnChange = [this](TFont&) { PlaceLabel(); };
  normalColor_ = Color();
}

// The label has no owner, so it is deleted here. The font callback captures this and is cleared
// first, and the free notification is withdrawn so that deleting the label does not call back into
// a combo being destroyed.
TQsgCustomCombo::~TQsgCustomCombo() {
  labelFont_.OnChange = nullptr;
  if (label_ != nullptr) {
    label_->RemoveFreeNotification(this);
    delete label_;
    label_ = nullptr;
  }
}

void TQsgCustomCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TComboBox::Notification(AComponent, Operation);
  // The label may be destroyed by others before the combo; dropping the pointer prevents a second
  // delete and lets SetLabelCaption create a new one.
  if (Operation == TOperation::opRemove && AComponent == label_) label_ = nullptr;
}

bool TQsgCustomCombo::ThemedActive() const { return IsThemeActive(); }

bool TQsgCustomCombo::CustomPainted() const { return false; }

bool TQsgCustomCombo::PaintsOver() const { return true; }

// Going flat takes the parent's colour if flatParentColor_ is set; every other change goes back to
// loadedColor_.
void TQsgCustomCombo::SetFlat(bool Value) {
  if (Value == flat_) return;
  flat_ = Value;
  if (flatParentColor_ && Value && Parent() != nullptr) SetColor(Parent()->Color());
  else SetColor(loadedColor_);
  Invalidate();
}

void TQsgCustomCombo::SetFlatParentColor(bool Value) {
  flatParentColor_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetFlatLineColor(TColor Value) {
  flatLineColor_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetEtched(bool Value) {
  etched_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetButtonWidth(int Value) {
  // A width outside 14 to 32 is ignored and the old one stays: 32 is taken, 33 is not.
  if (Value < 14 || Value > 32) return;
  buttonWidth_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetFocusBorderColor(TColor Value) {
  focusBorderColor_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetFocusBorder(bool Value) {
  focusBorder_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetDisabledBorder(bool Value) {
  disabledBorder_ = Value;
  Invalidate();
}

void TQsgCustomCombo::SetDropWidth(int Value) {
  dropWidth_ = Value;
  // Zero or less is remembered but not applied; Loaded applies a positive width again.
  if (Value > 0) SetDroppedWidth(Value);
}

void TQsgCustomCombo::SetComboColor(TColor Value) {
  // Kept apart because SetFlat and Loaded return to this colour after others have been shown.
  if (HasState(csLoading)) loadedColor_ = Value;
  SetColor(Value);
  // The colour the combo returns to after the focus colour: whatever it had last outside focus.
  if (!hasFocus_) normalColor_ = Value;
}

void TQsgCustomCombo::SetEnabled(bool Value) {
  // Has to run before the base call, while Enabled() still gives the old value. The comparison
  // also stops a second disabling from saving the parent's colour as the combo's own.
  if (Value != Enabled() && flat_ && !HasState(csLoading)) {
    if (!Value) {
      // Both values are read before SetColor replaces the colour.
      savedColor_ = Color();
      savedParentColor_ = ParentColor();
      if (Parent() != nullptr) SetColor(Parent()->Color());
    } else {
      SetColor(savedColor_);
      SetParentColor(savedParentColor_);
    }
  }
  TComboBox::SetEnabled(Value);
  if (label_ != nullptr && !labelAlwaysEnabled_) label_->SetEnabled(Value);
  Invalidate();
}

void TQsgCustomCombo::SetVisible(bool Value) {
  TComboBox::SetVisible(Value);
  if (label_ != nullptr) label_->SetVisible(Value);
}

void TQsgCustomCombo::SetLabelCaption(const std::string& Value) {
  labelCaption_ = Value;
  if (label_ == nullptr) {
    label_ = new TLabel(nullptr);
    label_->FreeNotification(this);
    // Without a parent yet, the label gets one from a later PlaceLabel.
    if (Parent() != nullptr) label_->SetParent(Parent());
    label_->SetFont(labelFont_);
    label_->SetParentFont(ParentFont());
  }
  label_->SetCaption(Value);
  PlaceLabel();
}

void TQsgCustomCombo::SetLabelPosition(TLabelPosition Value) {
  labelPosition_ = Value;
  PlaceLabel();
}

void TQsgCustomCombo::SetLabelMargin(int Value) {
  labelMargin_ = Value;
  PlaceLabel();
}

void TQsgCustomCombo::SetLabelTransparent(bool Value) {
  labelTransparent_ = Value;
  PlaceLabel();
}

void TQsgCustomCombo::SetLabelAlwaysEnabled(bool Value) {
  labelAlwaysEnabled_ = Value;
  if (label_ != nullptr) label_->SetEnabled(Value || Enabled());
}

// Brings the label in line with the combo: parent, transparency, font, position and visibility.
// Does nothing without a label or during destruction.
void TQsgCustomCombo::PlaceLabel() {
  if (label_ == nullptr || HasState(csDestroying)) return;
  if (label_->Parent() != Parent() && Parent() != nullptr) label_->SetParent(Parent());
  label_->SetTransparent(labelTransparent_);
  // The font is set before the text is measured, because the position depends on its width.
  if (!ParentFont()) label_->SetFont(labelFont_);
  const int textWidth = label_->TextSize().cx;
  const TPoint p = LabelPlace(labelPosition_, BoundsRect(), {label_->Width(), label_->Height()}, textWidth, labelMargin_);
  label_->SetBounds(p.X, p.Y, label_->Width(), label_->Height());
  label_->SetVisible(Visible());
}

void TQsgCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The label is a child of the combo's parent, not of the combo, so it does not move along by
  // itself.
  PlaceLabel();
}

void TQsgCustomCombo::Loaded() {
  TComboBox::Loaded();
  if (dropWidth_ > 0) SetDroppedWidth(dropWidth_);
  // SetEnabled leaves the colours alone while loading, so a flat combo loaded as disabled has
  // saved nothing; this gives a later enabling the right colour.
  savedColor_ = loadedColor_;
  if (!(flatParentColor_ && !flat_)) SetColor(loadedColor_);
  if (label_ != nullptr) {
    if (!labelAlwaysEnabled_) label_->SetEnabled(Enabled());
    if (ParentFont()) label_->SetFont(Font());
  }
  PlaceLabel();
  // Read last, after the colour has settled, since this is what the combo returns to when it loses
  // the focus.
  normalColor_ = Color();
}

void TQsgCustomCombo::MouseMove(TShiftState Shift, int X, int Y) {
  TComboBox::MouseMove(Shift, X, Y);
  // With a width of 100 and a button of 19 the button zone is X from 82 to 99. A repaint follows
  // only when the mouse enters or leaves it.
  const bool hover = Width() - buttonWidth_ < X && X < Width();
  if (hover != buttonHover_) {
    buttonHover_ = hover;
    Invalidate();
  }
}

void TQsgCustomCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENTER:
      hasFocus_ = true;
      // Uses SetColor and not SetComboColor, so normalColor_ keeps the colour that CM_EXIT
      // restores.
      if (focusColor_ != clNone) SetColor(focusColor_);
      if (focusLabel_ && label_ != nullptr) label_->Font().SetStyle(label_->Font().Style() | fsBold);
      Invalidate();
      break;
    case CM_EXIT:
      hasFocus_ = false;
      if (focusColor_ != clNone && normalColor_ != clNone) SetColor(normalColor_);
      // Does not ask focusLabel_, so switching that option off during focus leaves no bold label
      // behind.
      if (label_ != nullptr) label_->Font().SetStyle(label_->Font().Style() & ~fsBold);
      Invalidate();
      break;
    case CM_MOUSEENTER:
      if (Enabled() && !mouseIn_) {
        mouseIn_ = true;
        Invalidate();
      }
      if (autoFocus_ && !HasState(csDesigning)) {
        TCustomForm* form = GetParentForm();
        // Hovering takes the focus only if the form is already active or there is none, so it does
        // not pull the user out of another window.
        if ((form == nullptr || form->Active()) && CanFocus()) SetFocus();
      }
      break;
    case CM_MOUSELEAVE:
      if (Enabled()) mouseIn_ = false;
      buttonHover_ = false;
      Invalidate();
      break;
    case CN_COMMAND: {
      // The base class handles the command first, so the button repaint and OnDropUp come after
      // its own work. The return below keeps the message from being handled twice.
      TComboBox::WndProc(Message);
      const unsigned code = HiWord(Message.WParam);
      if (code == CBN_DROPDOWN || code == CBN_CLOSEUP)
        InvalidateRect(Rect(ClientWidth() - buttonWidth_, 0, ClientWidth(), ClientHeight()));
      if (code == CBN_CLOSEUP && OnDropUp) OnDropUp(this);
      return;
    }
    default: break;
  }
  TComboBox::WndProc(Message);
}

// Draws the button in its own colours if ButtonColor is set, otherwise with the theme, otherwise
// as a classic frame. Paint must save the canvas state before the call because the clip region is
// changed at the end.
void TQsgCustomCombo::DrawButton(TCanvas& C) {
  TRect r = Rect(0, 0, Width(), Height());
  // At a window and client width of 100 and a button of 19 the left edge is 83; after shrinking,
  // the button spans 84 to 99.
  r.Left += ClientWidth() - buttonWidth_ + 2;
  r = Shrink(r, 1);
  // GetKeyState is negative while a button is held, wherever the mouse is, so the fill below also
  // asks for buttonHover_.
  const bool pressed = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
  if (ButtonColor != clNone) {
    TColor fill = ButtonColor;
    if (buttonHover_) fill = pressed && ButtonColorDown != clNone ? ButtonColorDown : ButtonColorHot;
    // A hover colour that is not set falls back to the normal button colour.
    if (fill == clNone) fill = ButtonColor;
    r = Rect(r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(fill);
    C.FillRect(r);
    if (ButtonBorderColor != clNone) {
      C.Pen().SetColor(ButtonBorderColor);
      C.MoveTo(r.Left, r.Top);
      C.LineTo(r.Left, r.Bottom);
    }
    const TColor arrow = pressed && ButtonTextColorDown != clNone ? ButtonTextColorDown : ButtonTextColor;
    if (arrow != clNone) {
      C.Brush().SetColor(arrow);
      C.Pen().SetColor(arrow);
      // A triangle pointing down at fixed offsets: with r at (83, 2) its corners are (87, 9), (93,
      // 9) and (90, 12).
      C.Polygon({{r.Left + 4, r.Top + 7}, {r.Left + 10, r.Top + 7}, {r.Left + 7, r.Top + 10}});
    }
  } else if (ThemedActive()) {
    if (HTHEME theme = OpenThemeData(Handle(), u"combobox")) {
      int state = 1;
      // Disabled comes first, a held button counts as pressed only with the list open, and hover
      // shows only while the list is closed.
      if (!Enabled()) state = 4;
      else if (pressed && DroppedDown()) state = 3;
      else if (!pressed && buttonHover_ && !DroppedDown()) state = 2;
      DrawThemeBackground(theme, &C, CP_DROPDOWNBUTTON, state, &r, nullptr);
      CloseThemeData(theme);
    }
  } else {
    r = Rect(r.Left - 4, r.Top + 1, r.Right, r.Bottom - 1);
    DrawFrameControl(C, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Enabled() ? DFCS_FLAT : DFCS_INACTIVE));
  }
  // Takes the button out of the clip region so that PaintWindow, which runs next, does not paint
  // over it.
  C.ExcludeClipRect(Rect(ClientWidth() - buttonWidth_ - 4, 0, ClientWidth() + 2, ClientHeight()));
}

// Chooses one border: the disabled frame, then borderColor_, then focusBorderColor_, and last the
// flat or sunken look. A focused combo prefers focusBorderColor_ over borderColor_ when both are
// set.
void TQsgCustomCombo::DrawBorders(TCanvas& C) {
  const bool focused = Focused();
  if (Enabled() && !flat_ && borderColor_ == clNone && focusBorderColor_ == clNone) return;
  if (PlatformDraws && borderColor_ == clNone) return;
  TRect r = Rect(0, 0, Width(), Height());
  if (!Enabled() && ThemedActive() && !disabledBorder_) {
    Frame(C, r, RGB(127, 157, 185));
    return;
  }
  if (borderColor_ != clNone && (!focused || focusBorderColor_ == clNone)) {
    Frame(C, r, borderColor_);
  } else if (focusBorderColor_ != clNone) {
    // With only a focus colour set, an unfocused combo gets no frame at all.
    if (focused) Frame(C, r, focusBorderColor_);
  } else {
    const bool active = !HasState(csDesigning) && (mouseIn_ || focused) && focusBorder_;
    const TColor a = active ? clBtnFace : (Parent() != nullptr ? Parent()->Color() : clBtnFace);
    const TColor b = Color();
    if (active) {
      // BF_ADJUST shrinks r to the inside of the edge, so the two frames that follow nest within
      // it.
      DrawEdge(C, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
      Frame(C, r, a);
      r = Shrink(r, 1);
      Frame(C, r, b);
    } else {
      Frame(C, r, a);
      r = Shrink(r, 1);
      const int right = r.Right;
      // The inner frames stop before the button so that they do not cross it.
      r.Right -= buttonWidth_;
      Frame(C, r, a);
      r = Shrink(r, 1);
      Frame(C, r, b);
      // The full right edge is put back because the flat line below subtracts the button width
      // itself.
      r.Right = right;
    }
    if (flat_ && flatLineColor_ != clNone) {
      C.Pen().SetColor(flatLineColor_);
      C.MoveTo(r.Left - 2, Height() - 1);
      C.LineTo(r.Right - buttonWidth_ - 1, Height() - 1);
    }
  }
}

void TQsgCustomCombo::Paint() {
  TCanvas& c = Canvas();
  // Without any of these settings the platform's painting is enough and the custom steps are
  // skipped.
  const bool custom = flat_ || ButtonColor != clNone || borderColor_ != clNone ||
                      (focusBorderColor_ != clNone && Focused()) || (!Enabled() && ThemedActive() && !disabledBorder_);
  if ((PlatformDraws && ButtonColor == clNone) || !custom) {
    PaintWindow();
    return;
  }
  const int state = c.SaveState();
  // A csSimple combo gets no button, so its background fill and clipping are left out too.
  if (Style() != csSimple) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
    DrawButton(c);
  }
  PaintWindow();
  // Restoring the state brings back the clip region over the button, which the borders need
  // because they run round the whole control.
  c.RestoreState(state);
  DrawBorders(c);
}
