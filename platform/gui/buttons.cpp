/*
 * Draws a speed button and turns mouse events into its pressed and down states. MouseDown starts a
 * press, and MouseUp ends it, toggles down_ for a grouped button and raises the click. Setters
 * store a value and ask for a repaint, while the grouping ones go through UpdateExclusive, which
 * brings the siblings in line. Paint derives the whole look from these fields each time, and calls
 * RenderGlyph when the glyph is a painter function and not a bitmap.
 */
#include "platform/gui/buttons.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

namespace {

// The drawn glyph at the given pixel density; a disabled button's glyph is a light grey shape
// of its own drawing, as the framework greys its glyphs.
QImage RenderGlyph(const TGlyphPainter& painter, int width, int height, qreal ratio, bool enabled) {
  // Size in device pixels: a 16 wide glyph at ratio 1.5 is painted 24 pixels wide. The ratio set
  // on the image at the end makes it take up 16 units again when drawn.
  const int pw = static_cast<int>(std::lround(width * ratio)), ph = static_cast<int>(std::lround(height * ratio));
  QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    TCanvas canvas;
    canvas.BindDevice(&image, pw, ph);
    painter(canvas, Rect(0, 0, pw, ph));
    canvas.Release();
  }
  if (!enabled) {
    for (int y = 0; y < ph; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < pw; ++x) {
        const QColor c = QColor::fromRgba(line[x]);
        const int alpha = c.alpha();
        if (alpha == 0) continue;
        // Unpremultiplied luminance, lifted towards white; the shape keeps its alpha.
        const int lum = (c.red() * 11 + c.green() * 16 + c.blue() * 5) / 32;
        // Maps luminance to the range 140 to 240: opaque black becomes grey 140 and opaque white
        // 240, both with alpha 255 * 3 / 4 = 191. The result is premultiplied again because the
        // image format stores it so.
        const int grey = 140 + lum * 100 / 255;
        line[x] = qPremultiply(qRgba(grey, grey, grey, alpha * 3 / 4));
      }
    }
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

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
  // The order of these checks matters: an ungrouped button is first forced to up, then an
  // unchanged value returns without a repaint, and only a real change from down to up is refused
  // while allowAllUp_ is off.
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

// Pushes this button's state onto the siblings of its group: if it is down they go up, and they
// take over its allowAllUp_.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || Parent() == nullptr) return;
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (other == nullptr || other == this || other->groupIndex_ != groupIndex_) continue;
    if (down_ && other->down_) {
      // Written directly, as SetDown would refuse to release the sibling while allowAllUp_ is off.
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

void TSpeedButton::SetGlyphPainter(TGlyphPainter Painter, int Width, int Height) {
  glyphPainter_ = std::move(Painter);
  // At least 1, since a zero size would give RenderGlyph a null image to paint on.
  glyphWidth_ = std::max(1, Width);
  glyphHeight_ = std::max(1, Height);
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
  // Set even if the button is already down and so not shown as pressed; without it MouseUp would
  // ignore the release and a down button could not be toggled up.
  dragging_ = true;
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !dragging_) return;
  dragging_ = false;
  const bool inside = X >= 0 && X < Width() && Y >= 0 && Y <= Height();
  state_ = State::Up;
  // Toggled before Click so that the handler sees the new Down(). A down button whose group does
  // not allow all up stays down, yet still clicks.
  if (inside && groupIndex_ != 0) SetDown(!down_);
  Invalidate();
  if (inside && Enabled()) Click();
}

void TSpeedButton::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    mouseInside_ = Message.Msg == CM_MOUSEENTER;
    // Only a flat button looks different under the mouse, as its frame appears then; the flag is
    // tracked for the others too, so a later SetFlat paints correctly.
    if (flat_) Invalidate();
  }
  TGraphicControl::WndProc(Message);
}

void TSpeedButton::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const int w = Width(), h = Height();
  const bool sunken = down_ || state_ == State::Pressed;
  // A flat button at rest paints no face or frame; with the mouse over it, it gets the frame
  // alone. Swapping light and dark makes the frame look sunken.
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
  const int tw = text.isEmpty() ? 0 : fm.horizontalAdvance(text), th = text.isEmpty() ? 0 : fm.height();
  // A bitmap glyph wins over a painter.
  const bool drawn = glyph_.Empty() && glyphPainter_;
  int gw = 0, gh = 0;
  if (!glyph_.Empty()) {
    gw = glyph_.Width();
    gh = glyph_.Height();
  } else if (drawn) {
    gw = glyphWidth_;
    gh = glyphHeight_;
  }
  const int gap = (gw > 0 && tw > 0) ? spacing_ : 0;
  int gx = 0, gy = 0, tx = 0, ty = 0;
  if (layout_ == blGlyphTop || layout_ == blGlyphBottom) {
    const int top = (h - gh - gap - th) / 2;
    gx = (w - gw) / 2;
    tx = (w - tw) / 2;
    gy = layout_ == blGlyphTop ? top : top + th + gap;
    ty = layout_ == blGlyphTop ? top + gh + gap : top;
  } else {
    // Centres glyph, gap and text as one block. With w = 80, gw = 16, gap = 4 and tw = 30, left is
    // 15: glyph at 15 and text at 35, or for blGlyphRight text at 15 and glyph at 49.
    const int left = (w - gw - gap - tw) / 2;
    gy = (h - gh) / 2;
    ty = (h - th) / 2;
    gx = layout_ == blGlyphLeft ? left : left + tw + gap;
    tx = layout_ == blGlyphLeft ? left + gw + gap : left;
  }
  // A sunken button shifts its contents by one pixel right and down.
  gx += offset;
  gy += offset;
  tx += offset;
  ty += offset;
  if (drawn) {
    // The density of the pixels painted into (a window's backing store, or a picture taken of it).
    const QPaintDevice* target = p->paintEngine() != nullptr ? p->paintEngine()->paintDevice() : p->device();
    const qreal ratio = target != nullptr ? target->devicePixelRatio() : 1.0;
    p->drawImage(QPoint(gx, gy), RenderGlyph(glyphPainter_, gw, gh, ratio, Enabled()));
  } else if (gw > 0) {
    Canvas().StretchDraw(Bounds(gx, gy, gw, gh), glyph_);
  }
  if (tw > 0) {
    p->setPen(ToQColor(Enabled() ? Font().Color() : clGrayText));
    // ty is the top of the text line; the ascent takes it to the baseline.
    DrawTextLine(*p, font, QPointF(tx, ty + fm.ascent()), text, Canvas().TextRendering());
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
    glyphPainter_ = s->glyphPainter_;
    glyphWidth_ = s->glyphWidth_;
    glyphHeight_ = s->glyphHeight_;
    allowAllUp_ = s->allowAllUp_;
    groupIndex_ = s->groupIndex_;
    // Comes last because SetDown reads groupIndex_ and allowAllUp_; with the group still 0 it
    // would force the button up. Going down here also releases siblings of the same group.
    SetDown(s->down_);
  }
}
