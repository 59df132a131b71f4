// Qt edge of the control model: the widget classes that carry our controls and pass Qt's events
// to them. Included only by platform sources.
#pragma once

#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include "platform/gui/controls.h"

// The link from a widget back to its control. A widget in the client role is the inner area of a
// form: it paints the form and passes mouse and focus events, but not geometry.
class ControlBridge {
public:
  virtual ~ControlBridge() = default;
  TControl* control = nullptr;
  bool clientRole = false;
};

// Returns true when the event was consumed.
bool HandleControlEvent(QWidget* Widget, ControlBridge& Bridge, QEvent* Event);
void PaintControl(QWidget* Widget, ControlBridge& Bridge, QPaintEvent* Event);
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// The control that a widget (or its nearest ancestor) carries.
TControl* ControlOfWidget(QWidget* Widget);
// Counts event dispatches in progress, so that widgets are not deleted under Qt's feet.
int ControlDispatchDepth();
void DisposeWidget(QWidget* Widget);

template <class Base>
class QvWidget : public Base, public ControlBridge {
public:
  using Base::Base;

protected:
  bool event(QEvent* e) override {
    if (control != nullptr && HandleControlEvent(this, *this, e)) return true;
    return Base::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (control != nullptr && control->CustomPainted())
      PaintControl(this, *this, e);
    else
      Base::paintEvent(e);
  }
};

Qt::CursorShape QtCursor(TCursor Cursor);
