/*
 * Turns a control type and a packed state word into Qt style drawing, or into a flat panel painted
 * by hand. DrawFrameControl splits the word into a kind and state bits, StateOf translates the
 * bits for Qt, and Panel draws the button face, which also lies under the scroll arrows. The
 * painter is saved before drawing and restored after it, so the antialiasing, pen and brush set
 * here do not reach later drawing.
 */
#include "platform/gui/frame_control.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/graphics/qt_graphics.h"

namespace {

QStyle::State StateOf(unsigned state) {
  QStyle::State s = QStyle::State_None;
  // The inactive bit counts in reverse: a state of 0 gives Enabled and Raised.
  if (!(state & DFCS_INACTIVE)) s |= QStyle::State_Enabled;
  if (state & DFCS_HOT) s |= QStyle::State_MouseOver;
  if (state & DFCS_PUSHED) s |= QStyle::State_Sunken;
  else s |= QStyle::State_Raised;
  return s;
}

void Panel(QStyle* style, QPainter* p, const QRect& r, unsigned state) {
  QStyleOptionButton o;
  o.rect = r;
  o.state = StateOf(state);
  if (state & DFCS_FLAT) {
    o.features |= QStyleOptionButton::Flat;
    // A flat panel: the face with a one-pixel frame.
    p->fillRect(r, o.palette.button());
    p->setPen(o.palette.color(QPalette::Dark));
    p->setBrush(Qt::NoBrush);
    // drawRect outlines one pixel beyond the width and height it gets, hence the smaller
    // rectangle.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    return;
  }
  style->drawControl(QStyle::CE_PushButtonBevel, &o, p);
}

}  // namespace

bool DrawFrameControl(TCanvas& Canvas, const TRect& R, unsigned Type, unsigned State) {
  if (R.IsEmpty()) return false;
  QPainter* p = Canvas.Painter();
  if (p == nullptr) return false;
  QStyle* style = QApplication::style();
  const QRect r = ToQRect(R);
  // Kinds fill the low byte and states the bits above it: 0x0210 is kind 0x10, a push button, with
  // DFCS_PUSHED.
  const unsigned kind = State & 0xFF;
  bool done = true;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  if (Type == DFC_BUTTON) {
    // DFCS_BUTTONCHECK is 0 and has no bit to test, so the kinds other than the push button are
    // compared whole.
    if (kind & DFCS_BUTTONPUSH) {
      Panel(style, p, r, State);
    } else if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE || kind == DFCS_BUTTONRADIO) {
      QStyleOptionButton o;
      o.rect = r;
      o.state = StateOf(State);
      if (State & DFCS_CHECKED)
        o.state |= kind == DFCS_BUTTON3STATE ? QStyle::State_NoChange : QStyle::State_On;
      else
        o.state |= QStyle::State_Off;
      style->drawPrimitive(kind == DFCS_BUTTONRADIO ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                           &o, p);
    } else {
      done = false;
    }
  } else if (Type == DFC_SCROLL) {
    QStyle::PrimitiveElement arrow;
    switch (kind) {
      case DFCS_SCROLLUP: arrow = QStyle::PE_IndicatorArrowUp; break;
      case DFCS_SCROLLDOWN:
      case DFCS_SCROLLCOMBOBOX: arrow = QStyle::PE_IndicatorArrowDown; break;
      case DFCS_SCROLLLEFT: arrow = QStyle::PE_IndicatorArrowLeft; break;
      case DFCS_SCROLLRIGHT: arrow = QStyle::PE_IndicatorArrowRight; break;
      default: done = false; arrow = QStyle::PE_IndicatorArrowDown; break;
    }
    if (done) {
      Panel(style, p, r, State);
      QStyleOption o;
      o.rect = r.adjusted(2, 2, -2, -2);
      if (State & DFCS_PUSHED) o.rect.translate(1, 1);
      o.state = StateOf(State);
      style->drawPrimitive(arrow, &o, p);
    }
  } else {
    done = false;
  }
  p->restore();
  return done;
}
