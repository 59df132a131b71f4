// Tool-tip notices and messages: the WM_NOTIFY codes a tool-tip window sends its owner and the
// record of the text request, and the messages that set the tip's width, colours and title.
#pragma once

#include "platform/gui/controls.h"

constexpr int TTN_NEEDTEXTA = -520;
constexpr int TTN_SHOW = -521;
constexpr int TTN_POP = -522;

constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_SETTITLEA = WM_USER + 32;

// TTN_NEEDTEXTA: the owner points Text at the text to show (it stays the owner's).
struct TNMTTDispInfo {
  TNMHdr hdr;
  const char* Text = nullptr;
};
