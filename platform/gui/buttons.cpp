#include "platform/gui/buttons.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 23, 22);
  clickOnRelease_ = false;
}

void TSpeedButton::SetGroupIndex(int Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  if (groupIndex_ == 0) Value = false;
  if (Value == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = Value;
  Invalidate();
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (Value == allowAllUp_) return;
  allowAllUp_ = Value;
  UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || Parent() == nullptr) return;
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (other == nullptr || other == this || other->groupIndex_ != groupIndex_) continue;
    if (down_ && other->down_) {
      other->down_ = false;
      other->Invalidate();
    }
    other->allowAllUp_ = allowAllUp_;
  }
}

void TSpeedButton::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap& Value) {
  glyph_.Assign(Value);
  glyph_.SetTransparent(true);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  spacing_ = Value;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (!down_) {
    state_ = State::Pressed;
    Invalidate();
  }
  dragging_ = true;
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !dragging_) return;
  dragging_ = false;
  const bool inside = X >= 0 && X < Width() && Y >= 0 && Y <= Height();
  state_ = State::Up;
  if (inside && groupIndex_ != 0) SetDown(!down_);
  Invalidate();
  if (inside && Enabled()) Click();
}

void TSpeedButton::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    mouseInside_ = Message.Msg == CM_MOUSEENTER;
    if (flat_) Invalidate();
  }
  TGraphicControl::WndProc(Message);
}

void TSpeedButton::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const int w = Width(), h = Height();
  const bool sunken = down_ || state_ == State::Pressed;
  if (!flat_ || sunken || mouseInside_) {
    if (!flat_ || sunken) p->fillRect(QRect(0, 0, w, h), ToQColor(down_ && state_ != State::Pressed ? clBtnHighlight : clBtnFace));
    const QColor light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
    p->fillRect(QRect(0, 0, w - 1, 1), sunken ? dark : light);
    p->fillRect(QRect(0, 0, 1, h - 1), sunken ? dark : light);
    p->fillRect(QRect(0, h - 1, w, 1), sunken ? light : dark);
    p->fillRect(QRect(w - 1, 0, 1, h), sunken ? light : dark);
  }
  const int offset = sunken ? 1 : 0;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  const QString text = ToQString(Caption());
  const int tw = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
  const int gw = glyph_.Empty() ? 0 : glyph_.Width(), gh = glyph_.Empty() ? 0 : glyph_.Height();
  const int gap = (gw > 0 && tw > 0) ? spacing_ : 0;
  int x = (w - gw - gap - tw) / 2 + offset;
  const int y = offset;
  if (gw > 0) {
    TRect dest = Bounds(x, (h - gh) / 2 + y, gw, gh);
    Canvas().StretchDraw(dest, glyph_);
    x += gw + gap;
  }
  if (tw > 0) {
    p->setPen(ToQColor(Enabled() ? Font().Color() : clGrayText));
    DrawTextLine(*p, font, QPointF(x, (h - fm.height()) / 2 + y + fm.ascent()), text, Canvas().TextRendering());
  }
}

void TSpeedButton::AssignProperties(const TControl& Source) {
  TGraphicControl::AssignProperties(Source);
  if (auto* s = dynamic_cast<const TSpeedButton*>(&Source)) {
    flat_ = s->flat_;
    layout_ = s->layout_;
    spacing_ = s->spacing_;
    glyph_.Assign(s->glyph_);
    glyph_.SetTransparent(true);
    allowAllUp_ = s->allowAllUp_;
    groupIndex_ = s->groupIndex_;
    SetDown(s->down_);
  }
}
