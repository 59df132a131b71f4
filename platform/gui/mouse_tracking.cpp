/*
 * Turns on Qt mouse tracking for a control's widget; a null control or widget is ignored.
 */
#include "platform/gui/mouse_tracking.h"

#include <QWidget>

#include "platform/gui/controls.h"

void TrackMouseMoves(TControl* Control) {
  if (Control != nullptr && Control->Widget() != nullptr) Control->Widget()->setMouseTracking(true);
}
