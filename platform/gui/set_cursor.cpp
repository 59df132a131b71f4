// The set-cursor notice and the cursor shape a control chooses in answer to it.
#include "platform/gui/set_cursor.h"

#include <QWidget>

#include "platform/kernel/safe_call.h"
#include "platform/gui/custom_cursors.h"

namespace {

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
  if (Control.shapeChosen_ && Control.chosenShape_ == Cursor) return;
  Control.shapeChosen_ = true;
  Control.chosenShape_ = Cursor;
  ShowCursor(*widget, Cursor);
}

TCursor ShownControlCursor(const TControl& Control) {
  if (Control.Widget() != nullptr && Control.shapeChosen_) return Control.chosenShape_;
  return Control.Cursor();
}

void TControl::DispatchSetCursor() {
  SafeCall([this] {
    const auto alive = LivenessToken();
    const LRESULT chosen = Perform(WM_SETCURSOR, static_cast<WPARAM>(Handle()),
                                   static_cast<LPARAM>(HTCLIENT | (WM_MOUSEMOVE << 16)));
    if (chosen != 0 || !*alive || widget_ == nullptr) return;
    // The default: the control's own cursor comes back in place of a shape chosen earlier.
    if (!shapeChosen_) return;
    shapeChosen_ = false;
    ShowCursor(*widget_, cursor_);
  });
}
