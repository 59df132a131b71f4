// Synthesised input for automation and tests: key presses and mouse clicks that take the same
// road through Qt as real ones (short-cuts, key preview, focus, click and double-click rules);
// and a picture of what a control shows, rendered off the screen.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

// Renders the control with its children as they would appear on the screen (hidden children
// left out) into the bitmap, which takes the control's size.
void GrabControl(TControl* Target, TBitmap& Bitmap);

// Sends a key press and release to the form of the control: to its focused control when the
// focus lies in that form, else to the form itself.
void SendKey(TControl* Target, std::uint16_t Key, TShiftState Shift = 0);
// A left click (press and release) at a point of the control's client area; the centre by default.
void SendClick(TControl* Target, int X = -1, int Y = -1);
// A left double click: press, release, double-click press, release.
void SendDblClick(TControl* Target, int X = -1, int Y = -1);
// A right click, which opens the control's popup menu.
void SendContextClick(TControl* Target, int X = -1, int Y = -1);
