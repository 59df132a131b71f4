/*
 * Draws a drop-down's button and turns a mouse release on it into a click. TDropDownEditButton is
 * the window control; it creates a TQvDropDownSpeedButton as its child, keeps it at its own size
 * and copies its enabled state to it. The child does the painting and looks to its parent for
 * colours and for the drop-down's state. A left release comes back through Released, which settles
 * the focus and then fires OnClick, by default the drop-down's ButtonClick.
 */
#include "ui/dropdown/dropdown_button.h"

#include <cmath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/draw_edge.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/qt/theme_parts.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_draw.h"
#include "ui/style/theme.h"

namespace {

// Rounds halves to the even neighbour.
int RoundEven(double V) { return static_cast<int>(std::nearbyint(V)); }

}  // namespace

// ---- TQvDropDownSpeedButton

TQvDropDownSpeedButton::TQvDropDownSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TQvDropDownSpeedButton::SetButtonStyle(TButtonStyle Value) {
  buttonStyle_ = Value;
  Invalidate();
}

void TQvDropDownSpeedButton::SetEtched(bool Value) {
  if (etched_ == Value) return;
  etched_ = Value;
  Invalidate();
}

void TQvDropDownSpeedButton::SetFocused(bool Value) {
  if (focused_ == Value) return;
  focused_ = Value;
  Invalidate();
}

// Gives the left end, tip and right end of a chevron around the centre; the parity of the rounded
// scale picks the shape. At 1.0 the offsets are (-3, -1), (0, 2) and (4, -2). At 1.5 the scale
// rounds to 2 and they are (-6, -3), (0, 3) and (7, -4). The right end lies one step further out
// because a line leaves out its last pixel.
std::vector<TPoint> TQvDropDownSpeedButton::ArrowPoints(int Cx, int Cy, double S) {
  const int r = RoundEven(S);
  auto n = [S](int k) { return RoundEven(k * S); };
  if (r % 2 != 0) return {{Cx - n(3), Cy - n(1)}, {Cx, Cy + n(2)}, {Cx + n(3) + 1, Cy - n(1) - 1}};
  return {{Cx - n(4), Cy - n(2)}, {Cx, Cy + n(1) + 1}, {Cx + n(4) + 1, Cy - n(2) - 1}};
}

void TQvDropDownSpeedButton::Paint() {
  // The button style ignores the arrow looks below. Among those the order is the parent's own
  // colour, then a glyph, then the theme, then the classic drawing.
  if (buttonStyle_ == bsButton) {
    PaintButtonLook();
    return;
  }
  auto* edit = dynamic_cast<TDropDownEditButton*>(Parent());
  if (edit != nullptr && edit->ButtonColor != clNone) PaintCustomArrow();
  else if (!Glyph().Empty()) {
    Canvas().Brush().SetColor(clBtnFace);
    Canvas().Pen().SetColor(0x808080);
    Canvas().Rectangle(ClientRect());
    // A glyph larger than the button starts at 0 instead of a negative offset.
    const int x = std::max(0, (Width() - Glyph().Width()) / 2), y = std::max(0, (Height() - Glyph().Height()) / 2);
    Glyph().SetTransparent(true);
    Canvas().Draw(x, y, Glyph());
  } else if (themed_ && IsThemeActive()) PaintThemedArrow();
  else PaintClassicArrow();
}

void TQvDropDownSpeedButton::PaintCustomArrow() {
  // The unchecked cast holds because Paint calls this only after finding a parent of this type.
  auto* edit = static_cast<TDropDownEditButton*>(Parent());
  TCanvas& C = Canvas();
  const double s = GetControlDPIScale(this, &C);
  scale_ = s;
  const bool pressed = IsPressed();
  TColor fill = edit->ButtonColor;
  // Hot is tested before down, so down wins when both apply. A colour of clNone falls back to the
  // previous choice: pressed without a down colour still shows the hot one.
  if (hot_ && edit->ButtonColorHot != clNone) fill = edit->ButtonColorHot;
  if (pressed && edit->ButtonColorDown != clNone) fill = edit->ButtonColorDown;
  const TRect R = ClientRect();
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(fill);
  C.Pen().SetColor(fill);
  C.Pen().SetWidth(1);
  C.FillRect(R);
  // A line down the left side, in the drop-down's border colour, sets the button off from the
  // edit.
  if (TQvCustomDropDown* d = edit->DropDown(); d != nullptr && d->BorderColor != clNone) {
    C.Pen().SetColor(d->BorderColor);
    C.MoveTo(R.Left, R.Top);
    C.LineTo(R.Left, R.Bottom);
  }
  TColor arrow = edit->ArrowColor;
  if (hot_ && edit->ArrowColorHot != clNone) arrow = edit->ArrowColorHot;
  if (pressed && edit->ArrowColorDown != clNone) arrow = edit->ArrowColorDown;
  // The arrow cannot be switched off with clNone, as it ends up black.
  if (arrow == clNone) arrow = clBlack;
  C.Pen().SetColor(arrow);
  // The scale is cut, not rounded: 1.5 gives a pen of 1 and 2.0 a pen of 2, with 1 as the least.
  C.Pen().SetWidth(std::max(1, static_cast<int>(s)));
  const std::vector<TPoint> p =
      ArrowPoints(R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2, s);
  C.MoveTo(p[0].X, p[0].Y);
  C.LineTo(p[1].X, p[1].Y);
  C.LineTo(p[2].X, p[2].Y);
  // The width goes back to 1 so that later drawing on this canvas does not inherit the thicker
  // pen.
  C.Pen().SetWidth(1);
}

void TQvDropDownSpeedButton::PaintThemedArrow() {
  auto* edit = dynamic_cast<TDropDownEditButton*>(Parent());
  TQvCustomDropDown* d = edit != nullptr ? edit->DropDown() : nullptr;
  HTHEME theme = OpenThemeData(Parent() != nullptr ? Parent()->Handle() : 0, u"combobox");
  // No theme data for the combo box means the classic look, and there is no handle to close.
  if (theme == 0) {
    PaintClassicArrow();
    return;
  }
  TRect r = ClientRect();
  r.Left += 1;
  int state = 1;
  // The tests run left to right, so d is not touched while null; past this check it is known to be
  // set. Disabled beats pressed, and pressed beats hot. An open list counts as pressed, and a
  // read-only drop-down shows its button as disabled.
  const bool usable = edit != nullptr && edit->Enabled() && d != nullptr && d->Enabled() && !d->ReadOnly();
  if (!usable) state = 4;
  else if (IsPressed() || d->DroppedDown()) state = 3;
  else if (hot_) state = 2;
  DrawThemeBackground(theme, &Canvas(), CP_DROPDOWNBUTTON, state, &r, nullptr);
  CloseThemeData(theme);
  // The right-hand part framed in the window colour: never asked for.
  if (const int width = ComboButtonFrameWidth(); ComboButtonFramed() != 0 && width > 0) {
    Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    Canvas().Pen().SetColor(clWindow);
    Canvas().Pen().SetWidth(width);
    Canvas().Rectangle(r);
    Canvas().Pen().SetWidth(1);
    Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
  }
}

void TQvDropDownSpeedButton::PaintClassicArrow() {
  // The base paints first, since the bevel lines and the arrow go over its result.
  TSpeedButton::Paint();
  TCanvas& C = Canvas();
  C.Pen().SetWidth(1);
  C.Pen().SetColor(clBtnFace);
  C.MoveTo(Width() - 2, 0);
  C.LineTo(0, 0);
  C.LineTo(0, Height() - 1);
  C.Pen().SetColor(clWhite);
  C.MoveTo(Width() - 3, 1);
  C.LineTo(1, 1);
  C.LineTo(1, Height() - 2);
  C.Pen().SetColor(clBlack);
  C.Brush().SetColor(clBlack);
  // The arrow has fixed coordinates: its tip at x 8 is the middle of a button 16 pixels wide, and
  // neither size nor scale moves it.
  C.Polygon({{5, 7}, {11, 7}, {8, 10}});
}

void TQvDropDownSpeedButton::PaintButtonLook() {
  auto* edit = dynamic_cast<TDropDownEditButton*>(Parent());
  // Set before any of the three looks is chosen, so the caption is drawn in the drop-down's font.
  if (edit != nullptr && edit->DropDown() != nullptr) Canvas().Font().Assign(edit->DropDown()->Font());
  // The handle is opened and closed in this method; PaintThemedButton only borrows it.
  HTHEME theme = themed_ && IsThemeActive() ? OpenThemeData(Parent() != nullptr ? Parent()->Handle() : 0, u"button") : 0;
  if (theme != 0) {
    PaintThemedButton(theme);
    CloseThemeData(theme);
  } else if (Flat()) {
    PaintFlatButton();
  } else {
    TSpeedButton::Paint();
  }
}

void TQvDropDownSpeedButton::PaintThemedButton(HTHEME Theme) {
  TCanvas& C = Canvas();
  C.FillRect(Rect(0, 0, Width(), Height()));
  int state = 1;
  if (!Enabled()) state = 4;
  else if (IsPressed()) state = 3;
  else if (hot_) state = 2;
  const TRect r = Rect(0, 0, Width() + 1, Height() + 1);
  DrawThemeBackground(Theme, &C, BP_PUSHBUTTON, state, &r, nullptr);
  const TRect client = ClientRect();
  const TRect inner = Rect(client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2);
  const int shift = IsPressed() ? 1 : 0;
  int glyphRight = inner.Left;
  if (!Glyph().Empty()) {
    // A glyph alone is centred; with a caption it moves to the left edge to leave room for the
    // text.
    const int x = Caption().empty() ? inner.Left + (inner.Width() - Glyph().Width()) / 2 : inner.Left + 2;
    const int y = inner.Top + (inner.Height() - Glyph().Height()) / 2;
    Glyph().SetTransparent(true);
    C.Draw(x + shift, y + shift, Glyph());
    // The pressed shift is left out here, so the glyph moves by a pixel while the caption stays in
    // place.
    glyphRight = x + Glyph().Width();
  }
  PaintButtonCaption(inner, glyphRight);
}

// A flat button: the face, an etched or raised edge (flat while down) and the glyph with its
// corner colour left out.
void TQvDropDownSpeedButton::PaintFlatButton() {
  TCanvas& C = Canvas();
  C.FillRect(Rect(0, 0, Width(), Height()));
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(clBtnFace);
  C.FillRect(Rect(0, 0, Width(), Height()));
  const TRect client = ClientRect();
  TRect edge = Rect(client.Left, client.Top, client.Right + 1, client.Bottom + 1);
  DrawEdge(C, edge, etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (IsPressed() ? BF_FLAT : 0u));
  const int shift = IsPressed() ? 1 : 0;
  // The pressed shift is part of this rectangle, and glyphRight is taken from it, so a caption
  // beside a glyph moves along. A caption without a glyph gets the unshifted rectangle and stays.
  TRect inner = Rect(client.Left + 3 + shift, client.Top + 3 + shift, client.Right - 3 + shift, client.Bottom - 3 + shift);
  int glyphRight = inner.Left;
  if (!Glyph().Empty()) {
    DrawTransparentBitmap(C, Glyph(), clBtnFace, inner);
    glyphRight = inner.Left + Glyph().Width();
  }
  PaintButtonCaption(Rect(client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2), glyphRight);
}

// The caption, transparent: centred without a glyph, else from 2 pixels right of it, one higher.
void TQvDropDownSpeedButton::PaintButtonCaption(const TRect& Inner, int GlyphRight) {
  if (Caption().empty()) return;
  TCanvas& C = Canvas();
  C.Brush().SetStyle(TBrushStyle::bsClear);
  if (Glyph().Empty()) {
    TRect r = Rect(Inner.Left + 3, Inner.Top + 1, Inner.Right - 3, Inner.Bottom - 1);
    DrawTextEx(C, Caption(), r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  } else {
    TRect r = Rect(GlyphRight + 2, Inner.Top - 1, Inner.Right, Inner.Bottom - 1);
    DrawTextEx(C, Caption(), r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  // The solid style is restored because the fills in the other paint methods share this brush.
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TQvDropDownSpeedButton::WndProc(TMessage& Message) {
  TSpeedButton::WndProc(Message);
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    // hot_ is kept only from these two messages, and the paint methods read it to choose the hot
    // state.
    hot_ = Message.Msg == CM_MOUSEENTER;
    Invalidate();
  }
}

// ---- TDropDownEditButton

TDropDownEditButton::TDropDownEditButton(TComponent* AOwner)
    : TWinControl(AOwner), dropDown_(dynamic_cast<TQvCustomDropDown*>(AOwner)) {
  button_ = new TQvDropDownSpeedButton(this);
  button_->SetParent(this);
  // Sets the starting state only; later changes arrive through WndProc.
  button_->SetEnabled(Enabled());
  button_->SetButtonStyle(bsDropDown);
  button_->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int, int) { Released(Button); };
  // The width of 16 gives way to buttonWidth_, because SetBounds passes through AdjustButtonSize
  // and button_ exists by now.
  SetBounds(0, 0, 16, 25);
  // Replacing OnClick therefore also replaces the call that reaches the drop-down.
  if (dropDown_ != nullptr) OnClick = [this](TObject*) { dropDown_->ButtonClick(); };
}

void TDropDownEditButton::SetFocusControl(TWinControl* Value) {
  if (focusControl_ == Value) return;
  // The drop-down is left out of the free notifications, since it owns this control and takes it
  // down with it. Other controls can go first, and Notification then clears the pointer.
  if (focusControl_ != nullptr && focusControl_ != dropDown_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = Value;
  if (focusControl_ != nullptr && focusControl_ != dropDown_) focusControl_->FreeNotification(this);
}

void TDropDownEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TDropDownEditButton::SetButtonWidth(int Value) {
  // Has to be stored before SetBounds, which takes its width from this field and not from its
  // argument.
  buttonWidth_ = Value;
  SetBounds(Left(), Top(), Value, Height());
}

// Overwrites the requested width and fits the inner button to the result: with buttonWidth_ at 20,
// a request for 30 by 25 gives 20 by 25. The null test covers calls that arrive before the
// constructor has created button_.
void TDropDownEditButton::AdjustButtonSize(int& AWidth, int& AHeight) {
  if (button_ == nullptr) return;
  AWidth = buttonWidth_;
  button_->SetBounds(0, 0, AWidth, AHeight);
}

void TDropDownEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AdjustButtonSize(AWidth, AHeight);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The focus moves before OnClick runs, so the handler already works with the new focus. Controls
// without a tab stop are not given it.
void TDropDownEditButton::Released(TMouseButton Button) {
  if (Button != TMouseButton::mbLeft) return;
  if (focusControl_ != nullptr && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
    focusControl_->SetFocus();
  else if (TabStop() && !Focused() && CanFocus())
    SetFocus();
  if (OnClick) OnClick(this);
}

void TDropDownEditButton::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  // The inner button has its own enabled flag, which decides how it paints, so each change here is
  // copied down to it.
  if (Message.Msg == CM_ENABLEDCHANGED && button_ != nullptr) button_->SetEnabled(Enabled());
}
