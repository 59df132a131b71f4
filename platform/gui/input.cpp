/*
 * Builds Qt events and hands them over with sendEvent, so the handlers have run when a call
 * returns. Clicks go through one helper that settles the receiving widget and the point; keys go
 * to the window's focus widget. A handler may destroy the widget, so the senders of several events
 * watch it with a QPointer and stop once it is gone.
 */
#include "platform/gui/input.h"

#include <QApplication>
#include <QImage>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gui/forms.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/gui/qt/keymap.h"

namespace {

QWidget* KeyTarget(TControl* target) {
  QWidget* window = target->Widget()->window();
  // A window remembers its focus widget even while inactive, so keys arrive without activating the
  // form.
  QWidget* focus = window->focusWidget();
  return focus != nullptr ? focus : window;
}

Qt::KeyboardModifiers Modifiers(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift & ssShift) m |= Qt::ShiftModifier;
  if (shift & ssCtrl) m |= Qt::ControlModifier;
  if (shift & ssAlt) m |= Qt::AltModifier;
  return m;
}

// The widget of the control under a point of its client widget W: a child that carries the
// same control (an edit's lines box) covers W there, and the window system delivers to it.
QWidget* MouseTarget(TControl* target, QWidget* w, QPoint& p) {
  QWidget* child = w->childAt(p);
  // childAt gives the deepest child, which may be a plain inner widget; the nearest bridged
  // ancestor tells whose it is. Another control's child leaves w as the receiver and p unchanged.
  for (QWidget* c = child; c != nullptr && c != w; c = c->parentWidget()) {
    auto* bridge = dynamic_cast<ControlBridge*>(c);
    if (bridge == nullptr) continue;
    if (bridge->Control() != static_cast<TBridgedControl*>(target)) return w;
    p = child->mapFrom(w, p);
    return child;
  }
  return w;
}

void Mouse(TControl* target, QEvent::Type type, Qt::MouseButton button, int x, int y) {
  QWidget* w = target->Widget();
  if (auto* win = dynamic_cast<TWinControl*>(target)) w = win->ClientWidget();
  // Each axis is centred separately: x = -1 in a width of 80 becomes 40, while a y of 5 stays.
  if (x < 0) x = target->Width() / 2;
  if (y < 0) y = target->ClientHeight() / 2;
  QPoint at(x, y);
  w = MouseTarget(target, w, at);
  const QPointF local(at);
  const QPointF global = w->mapToGlobal(local);
  // Qt reports the buttons still held after the event, hence none on a release.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

void GrabControl(TControl* Target, TBitmap& Bitmap) {
  QWidget* w = Target->Widget();
  QImage image(w->size(), QImage::Format_RGB32);
  // A new QImage is uninitialised; the fill defines pixels the widget leaves unpainted.
  image.fill(Qt::black);
  w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
  Bitmap.SetImage(image);
}

void SendKey(TControl* Target, std::uint16_t Key, TShiftState Shift) {
  const int qtKey = QtKeyFromVirtualKey(Key);
  if (qtKey == 0) return;
  QString text;
  // Key 65 types "a", or "A" with ssShift; keys outside these ranges carry no text.
  if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9') || Key == VK_SPACE)
    text = QString(QChar((Key >= 'A' && Key <= 'Z' && !(Shift & ssShift)) ? Key + 32 : Key));
  QKeyEvent press(QEvent::KeyPress, qtKey, Modifiers(Shift), text);
  QPointer<QWidget> w = KeyTarget(Target);
  QApplication::sendEvent(w, &press);
  // The press may have closed the form.
  if (w.isNull()) return;
  QKeyEvent release(QEvent::KeyRelease, qtKey, Modifiers(Shift), text);
  QApplication::sendEvent(w, &release);
}

void SendClick(TControl* Target, int X, int Y) {
  QPointer<QWidget> guard(Target->Widget());
  Mouse(Target, QEvent::MouseButtonPress, Qt::LeftButton, X, Y);
  if (guard.isNull()) return;
  Mouse(Target, QEvent::MouseButtonRelease, Qt::LeftButton, X, Y);
}

void SendDblClick(TControl* Target, int X, int Y) {
  QPointer<QWidget> guard(Target->Widget());
  SendClick(Target, X, Y);
  // Checked before Target is touched again, as the first click may have destroyed it.
  if (guard.isNull()) return;
  Mouse(Target, QEvent::MouseButtonDblClick, Qt::LeftButton, X, Y);
  if (guard.isNull()) return;
  Mouse(Target, QEvent::MouseButtonRelease, Qt::LeftButton, X, Y);
}

// Sends only the menu request, with no right-button press or release.
void SendContextClick(TControl* Target, int X, int Y) {
  QWidget* w = Target->Widget();
  if (X < 0) X = Target->Width() / 2;
  if (Y < 0) Y = Target->Height() / 2;
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(X, Y), w->mapToGlobal(QPoint(X, Y)));
  QApplication::sendEvent(w, &e);
}
