/*
 * Reads the pointer position from Qt, in screen coordinates.
 */
#include "platform/gui/cursor_pos.h"

#include <QCursor>

TPoint GetCursorPos() {
  const QPoint p = QCursor::pos();
  return TPoint{p.x(), p.y()};
}
