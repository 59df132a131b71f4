// Classic control frames: stands in for the GDI call DrawFrameControl, drawn by the program's
// fixed widget style. Push buttons, check boxes, radio buttons (three-state too), and the
// combo-box and arrow buttons of scroll bars, in the states flat, inactive, pushed, checked and
// hot.
#pragma once

#include "platform/graphics/canvas.h"

constexpr unsigned DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
// DFC_BUTTON kinds.
constexpr unsigned DFCS_BUTTONCHECK = 0x0000, DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTON3STATE = 0x0008,
                   DFCS_BUTTONPUSH = 0x0010;
// DFC_SCROLL kinds.
constexpr unsigned DFCS_SCROLLUP = 0x0000, DFCS_SCROLLDOWN = 0x0001, DFCS_SCROLLLEFT = 0x0002,
                   DFCS_SCROLLRIGHT = 0x0003, DFCS_SCROLLCOMBOBOX = 0x0005;
// States.
constexpr unsigned DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200, DFCS_CHECKED = 0x0400,
                   DFCS_HOT = 0x1000, DFCS_FLAT = 0x4000;

// Draws the frame control into the rectangle; false for an unknown type or kind.
bool DrawFrameControl(TCanvas& Canvas, const TRect& R, unsigned Type, unsigned State);
