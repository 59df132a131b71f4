/*
 * Paints a flat look over the platform's date picker through an overlay whose callback is
 * PaintLook, which draws the drop-down button and then the borders. Mouse, focus and enabled
 * messages update the hover and focus flags and ask for a repaint through Redraw; the painting
 * code reads those flags and the public colour fields. Those fields have no setter, so a change to
 * one shows only at the next repaint. With the Metro look off, or in the designer, PaintLook
 * returns at once and the platform's picture stays.
 */
#include "ui/controls/date_picker.h"

#include "platform/graphics/draw_edge.h"
#include "platform/gui/combobox.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/key_state.h"
#include "platform/gui/paint_overlay.h"
#include "platform/gui/qt/theme_parts.h"

namespace {

void Frame(TCanvas& C, const TRect& R, TColor Color) {
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(Color);
  C.FrameRect(R);
}

TRect Shrink(const TRect& R, int D) { return Rect(R.Left + D, R.Top + D, R.Right - D, R.Bottom - D); }

}  // namespace

TQsgDateTimePicker::TQsgDateTimePicker(TComponent* AOwner)
    : TDateTimePicker(AOwner), ButtonWidth(VerticalScrollBarWidth() + 2) {
  SetDoubleBuffered(true);
  // The callback holds this, so the destructor drops the overlay first, while the flags and
  // colours it reads still exist.
  overlay_ = std::make_unique<TPaintOverlay>(this, [this](TCanvas& C) { PaintLook(C); });
}

TQsgDateTimePicker::~TQsgDateTimePicker() { overlay_.reset(); }

void TQsgDateTimePicker::Redraw() {
  // overlay_ is null until the constructor's last step and again once the destructor has reset it;
  // a repaint asked for then does nothing.
  if (overlay_ != nullptr) overlay_->Invalidate();
}

void TQsgDateTimePicker::SetMetroLook(bool Value) {
  if (Value == metro_) return;
  metro_ = Value;
  Redraw();
}

void TQsgDateTimePicker::SetBorderStyleValue(std::uint8_t Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  Redraw();
}

void TQsgDateTimePicker::SetBorderColor(TColor Value) {
  if (Value == borderColor_) return;
  borderColor_ = Value;
  Redraw();
}

void TQsgDateTimePicker::MouseMove(TShiftState Shift, int X, int Y) {
  TDateTimePicker::MouseMove(Shift, X, Y);
  // Both ends are open: at Width 100 and ButtonWidth 19 the button takes X from 82 to 99.
  const bool hover = Width() - ButtonWidth < X && X < Width();
  if (hover != buttonHover_) {
    buttonHover_ = hover;
    Redraw();
  }
}

void TQsgDateTimePicker::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENTER:
    case CM_EXIT:
      if (!HasState(csDesigning)) {
        hasFocus_ = Message.Msg == CM_ENTER;
        Redraw();
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (!HasState(csDesigning)) {
        if (Enabled()) mouseIn_ = Message.Msg == CM_MOUSEENTER;
        if (Message.Msg == CM_MOUSELEAVE) buttonHover_ = false;
        Redraw();
      }
      break;
    case CM_ENABLEDCHANGED: Redraw(); break;
    default: break;
  }
  TDateTimePicker::WndProc(Message);
}

void TQsgDateTimePicker::DrawBorders(TCanvas& C) {
  if (!MetroActive()) return;
  // An enabled picker without either border colour gets no frame and no button edge, since this
  // leaves the whole method.
  if (Enabled() && borderColor_ == clNone && FocusBorderColor == clNone) return;
  const bool focused = hasFocus_ || Focused();
  TRect r = Rect(0, 0, Width(), Height());
  if (!Enabled() && Themed && !DisabledBorder) {
    Frame(C, r, RGB(127, 157, 185));
  } else if (borderColor_ != clNone && (!focused || FocusBorderColor == clNone)) {
    Frame(C, r, borderColor_);
  } else if (FocusBorderColor != clNone) {
    // With only a focus colour set, an unfocused picker gets no frame.
    if (focused) Frame(C, r, FocusBorderColor);
  } else {
    const bool hot = mouseIn_ || focused;
    const bool active = hot && FocusBorder;
    const TColor a = active ? clBtnFace : (Parent() != nullptr ? Parent()->Color() : clBtnFace);
    if (active) {
      DrawEdge(C, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
      Frame(C, r, a);
      r = Shrink(r, 1);
      Frame(C, r, Color());
    } else {
      Frame(C, r, a);
      r = Shrink(r, 1);
      const int right = r.Right;
      // The button's strip is cut off for the next two frames, so they enclose just the text part.
      r.Right -= ButtonWidth;
      Frame(C, r, a);
      r = Shrink(r, 1);
      Frame(C, r, Color());
      r.Right = right;
    }
  }
  if (IsXP && IsThemeActive()) return;
  TRect r2 = Shrink(Rect(ClientWidth() - ButtonWidth - 2, 0, Width(), Height()), 2);
  if (mouseIn_ || focused) {
    DrawEdge(C, r2, EDGE_ETCHED, BF_RECT | (DroppedDown() ? BF_FLAT : 0));
  } else {
    r2 = Rect(r2.Left, r2.Top + 1, r2.Right - 1, r2.Bottom - 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(r2);
  }
}

void TQsgDateTimePicker::PaintLook(TCanvas& C) {
  if (!MetroActive()) return;
  if (Kind() != dtkTime && DateMode() == dmComboBox) {
    // The platform's button is covered, then ours drawn.
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color());
    C.FillRect(Rect(ClientWidth() - ButtonWidth - 2, 1, ClientWidth() - 1, Height() - 1));
    TRect r = Shrink(Rect(ClientWidth() - ButtonWidth + 2, 0, Width(), Height()), 1);
    // GetKeyState is negative while the key or mouse button is held down.
    const bool pressed = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    if (ButtonColor != clNone) {
      TColor fill = ButtonColor;
      // Under the pointer a held button takes the down colour if there is one, otherwise the hot
      // colour; a hot colour of clNone falls back to ButtonColor on the next line.
      if (buttonHover_) fill = pressed && ButtonColorDown != clNone ? ButtonColorDown : ButtonColorHot;
      if (fill == clNone) fill = ButtonColor;
      C.Brush().SetColor(fill);
      C.Pen().SetColor(fill);
      C.FillRect(Rect(r.Left + 2, r.Top, r.Right, r.Bottom));
      if (ButtonBorderColor != clNone) {
        C.Pen().SetColor(ButtonBorderColor);
        C.MoveTo(r.Left, r.Top);
        C.LineTo(r.Left, r.Bottom);
      }
      const TColor arrow = pressed && ButtonTextColorDown != clNone ? ButtonTextColorDown : ButtonTextColor;
      if (arrow != clNone) {
        C.Brush().SetColor(arrow);
        C.Pen().SetColor(arrow);
        C.Polygon({{r.Left + 5, r.Top + 7}, {r.Left + 11, r.Top + 7}, {r.Left + 8, r.Top + 10}});
      }
    } else if (Themed && IsThemeActive()) {
      if (HTHEME theme = OpenThemeData(Handle(), u"combobox")) {
        // State 4 is for a disabled picker, 3 for a held button with the list open, 2 for plain
        // hovering with the list closed. Everything else stays 1, such as hovering while the list
        // is open.
        int state = 1;
        if (!Enabled()) state = 4;
        else if (pressed && DroppedDown()) state = 3;
        else if (!pressed && buttonHover_ && !DroppedDown()) state = 2;
        DrawThemeBackground(theme, &C, CP_DROPDOWNBUTTON, state, &r, nullptr);
        CloseThemeData(theme);
      }
    } else {
      DrawFrameControl(C, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Enabled() ? DFCS_FLAT : DFCS_INACTIVE));
    }
  }
  // Borders come last because their button edge lies over the area just filled.
  DrawBorders(C);
}
