// Where the mouse pointer is on the screen.
#pragma once

#include "platform/graphics/graphics.h"

TPoint GetCursorPos();
