// Qt edge of the control model: the widget classes that carry our controls and pass Qt's events
// to them. Included only by platform sources.
#pragma once

#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include "platform/gui/qt/bridged_control.h"

// The link from a widget back to its control. A widget in the client role is the inner area of a
// form: it paints the form and passes mouse and focus events, but not geometry.
//
// The link holds the control's liveness token, and Control() answers nullptr once the control's
// destruction has begun: a widget can outlive its control (its deletion deferred while an event
// is being dispatched, a child such as a form's client area deleted with it later, paint events
// still queued), and every call through the bridge asks Control() first.
class ControlBridge {
public:
  virtual ~ControlBridge() = default;
  TBridgedControl* Control() const { return alive_ != nullptr && *alive_ ? control_ : nullptr; }
  void Attach(TBridgedControl* Control) {
    control_ = Control;
    alive_ = Control != nullptr ? Control->LivenessToken() : nullptr;
  }
  void Detach() { Attach(nullptr); }
  bool clientRole = false;

private:
  TBridgedControl* control_ = nullptr;
  std::shared_ptr<const bool> alive_;
};

// Qt's own hint windows are made with an alpha channel from now on, where the screen offers one
// (see widget_bridge.cpp); called before a control's hint is shown.
void GiveToolTipWindowsAnAlphaChannel();

// Returns true when the event was consumed.
bool HandleControlEvent(QWidget* Widget, ControlBridge& Bridge, QEvent* Event);
void PaintControl(QWidget* Widget, ControlBridge& Bridge, QPaintEvent* Event);
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);
// The control that a widget (or its nearest ancestor) carries.
TBridgedControl* BridgedControlOfWidget(QWidget* Widget);
// Counts event dispatches in progress, so that widgets are not deleted under Qt's feet.
int ControlDispatchDepth();
void DisposeWidget(QWidget* Widget);

template <class Base>
class QvWidget : public Base, public ControlBridge {
public:
  using Base::Base;

protected:
  bool event(QEvent* e) override {
    if (this->Control() != nullptr && HandleControlEvent(this, *this, e)) return true;
    return Base::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (TBridgedControl* control = this->Control(); control != nullptr && control->CustomPainted())
      PaintControl(this, *this, e);
    else
      Base::paintEvent(e);
  }
};

// The control that had the focus when the mouse press being delivered began (Qt moves the
// focus to the pressed widget first); null when none.
TBridgedControl* ControlFocusedBeforePress();
