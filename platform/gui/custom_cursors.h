// The program's own cursors, numbered (stands in for loading cursor resources into the screen's
// cursor table): a picture with its hot spot is registered under a number of the program's
// choosing, and every control (or the screen) whose cursor is that number shows the picture.
#pragma once

#include "platform/gui/controls.h"

class QCursor;
class TBitmap;

// Registers or replaces cursor Number. Pixels of TransparentColor are see-through; the hot spot
// is clamped into the picture. Numbers of the built-in cursors (0 and below) are refused.
void SetCustomCursor(TCursor Number, const TBitmap& Image, TColor TransparentColor, int HotX, int HotY);
bool HasCustomCursor(TCursor Number);
// The hot spot of a registered cursor; (-1, -1) for others.
TPoint CustomCursorHotSpot(TCursor Number);

// --- platform internals
// The Qt cursor registered under Number, null for others.
const QCursor* CustomQtCursor(TCursor Number);
// The built-in shape of a cursor number, or the picture registered under it.
QCursor QtCursor(TCursor Cursor);
