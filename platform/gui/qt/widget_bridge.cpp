// The Qt bridge of the control model: Qt events into control dispatches, widget disposal and
// the shift-state translation.
#include "platform/gui/qt/widget_bridge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <utility>
#include <vector>

#include "platform/gui/qt/paint_area.h"
#include "platform/kernel/qtext.h"

namespace {

// Qt's own hint window is an opaque window of the screen's depth. On an X server without a
// compositing manager such a window stays black where it lies over one of the program's own
// windows (its pixels are in the window, the screen does not show them), while a window with an
// alpha channel is composited by the server itself and shows. So the hint window gets an alpha
// channel wherever the screen offers one (made before its native window); it still paints its
// box opaque. Where the screen offers none it stays as it was.
class ToolTipAlphaFilter : public QObject {
protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Polish && Watched->isWidgetType() && Watched->inherits("QTipLabel")) {
      auto* tip = static_cast<QWidget*>(Watched);
      if (!tip->testAttribute(Qt::WA_WState_Created)) tip->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    return false;
  }
};

}  // namespace

void GiveToolTipWindowsAnAlphaChannel() {
  static ToolTipAlphaFilter* filter = [] {
    auto* f = new ToolTipAlphaFilter;
    QApplication::instance()->installEventFilter(f);
    return f;
  }();
  (void)filter;
}

namespace {

int gDispatchDepth = 0;

struct DispatchScope {
  DispatchScope() { ++gDispatchDepth; }
  ~DispatchScope() { --gDispatchDepth; }
};

TMouseButton ButtonFromQt(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

int ControlDispatchDepth() { return gDispatchDepth; }

namespace {

// The last focus move made by a mouse press: Qt moves the focus before it delivers the press.
struct MouseFocusMove {
  TBridgedControl* from = nullptr;
  TBridgedControl* to = nullptr;
  std::weak_ptr<const bool> fromAlive;
};
MouseFocusMove gMouseFocusMove;

}  // namespace

TBridgedControl* ControlFocusedBeforePress() {
  TBridgedControl* focused = BridgedControlOfWidget(QApplication::focusWidget());
  const MouseFocusMove move = gMouseFocusMove;
  gMouseFocusMove = MouseFocusMove{};
  const auto alive = move.fromAlive.lock();
  if (move.from != nullptr && move.to == focused && alive && *alive) return move.from;
  return focused;
}

void DisposeWidget(QWidget* widget) {
  if (widget == nullptr) return;
  if (auto* bridge = dynamic_cast<ControlBridge*>(widget)) bridge->Detach();
  widget->hide();
  if (gDispatchDepth > 0) {
    widget->setParent(nullptr);
    widget->deleteLater();
  } else {
    delete widget;
  }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TBridgedControl* BridgedControlOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (auto* bridge = dynamic_cast<ControlBridge*>(w))
      if (TBridgedControl* control = bridge->Control()) return control;
  return nullptr;
}

bool HandleControlEvent(QWidget* widget, ControlBridge& bridge, QEvent* e) {
  TBridgedControl* control = bridge.Control();
  if (control == nullptr) return false;
  const bool custom = control->CustomPainted();
  DispatchScope scope;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      control->DispatchMouseDown(ButtonFromQt(me->button()),
                                 ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y(),
                                 e->type() == QEvent::MouseButtonDblClick);
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      TShiftState shift = ShiftFromQt(me->modifiers(), me->buttons());
      control->DispatchMouseUp(ButtonFromQt(me->button()), shift, p.x(), p.y());
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      const auto alive = control->LivenessToken();
      control->DispatchSetCursor();
      if (!*alive) return true;
      control->DispatchMouseMove(ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
      if (custom) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      return control->DispatchContextMenu(ce->globalPos().x(), ce->globalPos().y());
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      TBridgeHint hint;
      if (!control->DispatchHint({he->pos().x(), he->pos().y()}, hint)) {
        QToolTip::hideText();
        e->ignore();
        return true;
      }
      if (hint.Shown) {
        QToolTip::hideText();
        return true;
      }
      const TRect& r = hint.CursorRect;
      GiveToolTipWindowsAnAlphaChannel();
      QToolTip::showText(QPoint(hint.Pos.X, hint.Pos.Y), ToQString(hint.Text), widget,
                         QRect(r.Left, r.Top, r.Width(), r.Height()));
      return true;
    }
    case QEvent::Enter:
      control->DispatchMouseEnter();
      return false;
    case QEvent::Leave:
      control->DispatchMouseLeave();
      return false;
    case QEvent::FocusIn:
      control->DispatchFocusIn();
      return false;
    case QEvent::FocusOut:
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
        gMouseFocusMove = MouseFocusMove{control, BridgedControlOfWidget(QApplication::focusWidget()),
                                         control->LivenessToken()};
      {
        // The focus moved on inside the program: the new control's focus notice follows.
        QWidget* next = QApplication::focusWidget();
        control->DispatchFocusOut(next != nullptr && next != widget);
      }
      return false;
    case QEvent::Resize:
      if (!bridge.clientRole) {
        auto* re = static_cast<QResizeEvent*>(e);
        control->DispatchResize(re->size().width(), re->size().height());
      }
      return false;
    case QEvent::Show:
    case QEvent::Hide:
      if (!bridge.clientRole) control->DispatchShowing(e->type() == QEvent::Show);
      return false;
    case QEvent::Move:
      if (!bridge.clientRole && widget->isWindow()) {
        control->DispatchMove(widget->pos().x(), widget->pos().y());
      }
      return false;
    default:
      return false;
  }
}

void PaintControl(QWidget* widget, ControlBridge& bridge, QPaintEvent* event) {
  TBridgedControl* control = bridge.Control();
  if (control == nullptr) return;
  DispatchScope scope;
  TRect area{};
  std::vector<TRect> parts;
  if (event != nullptr) {
    const QRect r = event->rect();
    area = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // Places far apart (the cell left and the cell clicked) come as one region of several
    // rectangles: what lies between them is not asked for.
    if (event->region().rectCount() > 1)
      for (const QRect& q : event->region()) parts.push_back(Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1));
  }
  const TPaintAreaScope painting(area, std::move(parts));
  QPainter painter(widget);
  control->DispatchPaint(&painter);
}
