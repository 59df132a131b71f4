// Stands in for the keyboard state query (GetKeyState) for the modifier keys: Shift, Ctrl and
// the (left) Alt key report bit 15 (0x8000 as a negative short) while held down, taken from the
// window system's modifier state, which synthesised input updates as real input does.
#pragma once

#include <cstdint>

// VK_SHIFT, VK_CONTROL, VK_MENU, VK_LMENU and the mouse buttons VK_LBUTTON and VK_RBUTTON;
// other keys report 0.
std::int16_t GetKeyState(int VirtualKey);
