/*
 * Rewrites a control's window flags and attributes so that it shows without activation, and
 * recognises such a window later by two of those marks.
 */
#include "platform/gui/no_activate_window.h"

#include <QWidget>

void MakeNoActivatePopup(TWinControl* Control) {
  QWidget* w = Control ? Control->Widget() : nullptr;
  if (w == nullptr) return;
  // Changing the window flags hides a visible widget, so its state is read first and restored at
  // the end.
  const bool shown = w->isVisible();
  Qt::WindowFlags flags = Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
  if (Control->Enabled()) flags |= Qt::FramelessWindowHint;
  w->setWindowFlags(flags);
  w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  w->setFocusPolicy(Qt::NoFocus);
  if (shown) w->show();
}

bool IsNoActivatePopup(const TWinControl* Control) {
  const QWidget* w = Control ? Control->Widget() : nullptr;
  return w != nullptr && w->testAttribute(Qt::WA_ShowWithoutActivating) &&
         (w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}
