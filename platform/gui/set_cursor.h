// The set-cursor notice (stands in for the window system's WM_SETCURSOR and SetCursor): each time
// the pointer moves over a control, the control is asked which cursor to show before the move
// itself reaches it. A control that answers non-zero has chosen the cursor itself
// (SetControlCursorShape); an answer of 0 leaves the control's Cursor showing.
#pragma once

#include "platform/gui/controls.h"


// WParam: the control's handle; LParam: the hit-test code (HTCLIENT) in the low word and the
// mouse message (WM_MOUSEMOVE) in the high word.
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr unsigned HTCLIENT = 1;

// Shows Cursor over the control until a later set-cursor notice leaves the control to its
// default (its Cursor property is not changed).
void SetControlCursorShape(TControl& Control, TCursor Cursor);
// The cursor shown over the control: the shape set for it, else its Cursor.
TCursor ShownControlCursor(const TControl& Control);
