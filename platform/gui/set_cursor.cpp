// The set-cursor notice and the cursor shape a control chooses in answer to it.
#include "platform/gui/set_cursor.h"

#include <QVariant>
#include <QWidget>

#include "platform/kernel/safe_call.h"
#include "platform/gui/custom_cursors.h"

namespace {

// The widget property that holds a chosen shape while it shows.
constexpr const char* kShapeProperty = "qvCursorShape";

void ShowCursor(QWidget& Widget, TCursor Cursor) {
  if (Cursor == crDefault)
    Widget.unsetCursor();
  else
    Widget.setCursor(QtCursor(Cursor));
}

}  // namespace

void SetControlCursorShape(TControl& Control, TCursor Cursor) {
  QWidget* widget = Control.Widget();
  if (widget == nullptr) return;
  // Asked again on every pointer move: a shape already showing is left as it is.
  const QVariant shown = widget->property(kShapeProperty);
  if (shown.isValid() && shown.toInt() == static_cast<int>(Cursor)) return;
  widget->setProperty(kShapeProperty, static_cast<int>(Cursor));
  ShowCursor(*widget, Cursor);
}

TCursor ShownControlCursor(const TControl& Control) {
  const QWidget* widget = Control.Widget();
  if (widget != nullptr) {
    const QVariant shape = widget->property(kShapeProperty);
    if (shape.isValid()) return static_cast<TCursor>(shape.toInt());
  }
  return Control.Cursor();
}

void DropControlCursorShape(QWidget* Widget) {
  if (Widget != nullptr) Widget->setProperty(kShapeProperty, QVariant());
}

void TControl::DispatchSetCursor() {
  SafeCall([this] {
    const auto alive = LivenessToken();
    const LRESULT chosen = Perform(WM_SETCURSOR, static_cast<WPARAM>(Handle()),
                                   static_cast<LPARAM>(HTCLIENT | (WM_MOUSEMOVE << 16)));
    if (chosen != 0 || !*alive || widget_ == nullptr) return;
    // The default: the control's own cursor comes back in place of a shape chosen earlier.
    if (!widget_->property(kShapeProperty).isValid()) return;
    DropControlCursorShape(widget_);
    ShowCursor(*widget_, cursor_);
  });
}
