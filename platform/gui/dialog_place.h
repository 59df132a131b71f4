// Where message boxes and dialogs open: over the operator's window (the application's main
// form), never over an output window such as a wall display. A box is centred on the operator's
// window and kept inside the screen that holds that window.
#pragma once

#include "platform/kernel/messages.h"

class QPoint;
class QSize;
class QWidget;
class TCustomForm;

// The application's main form, or null before it exists.
TCustomForm* OperatorForm();
// The operator form's window widget, or null.
QWidget* OperatorWindow();
// The window handle of the operator's form, or Fallback when there is none.
HWND OperatorWindowHandle(HWND Fallback);
// The top-left corner that centres a window of Size on the operator's window, clamped to the
// available area of that window's screen (the primary screen without an operator's window).
QPoint CentredOnOperatorWindow(const QSize& Size);
