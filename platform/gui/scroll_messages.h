// Scroll messages of windows with scroll bars: WParam holds the code in its low word and the
// thumb position in its high word.
#pragma once

#include "platform/kernel/messages.h"

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr int SB_HORZ = 0, SB_VERT = 1;
constexpr int SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
              SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
constexpr WPARAM MakeScrollWParam(int Code, int Pos) {
  return static_cast<WPARAM>((Code & 0xFFFF) | ((Pos & 0xFFFF) << 16));
}
