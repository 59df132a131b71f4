// Tool-tip notices and messages: the WM_NOTIFY codes a tool-tip window sends its owner and the
// record of the text request, the messages that add a tool and set the tip's delays, width,
// colours and title, and the styles and flags they take.
#pragma once

#include "platform/gui/controls.h"

constexpr int TTN_NEEDTEXTA = -520;
constexpr int TTN_SHOW = -521;
constexpr int TTN_POP = -522;

constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_SETTITLEA = WM_USER + 32;

// TTM_SETDELAYTIME: which delay WParam names (LParam: milliseconds).
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
// Tool-tip window styles.
constexpr unsigned TTS_ALWAYSTIP = 0x01;
constexpr unsigned TTS_NOPREFIX = 0x02;
constexpr unsigned TTS_BALLOON = 0x40;
// Tool flags: the tool is a window (Id holds its handle); the tip watches that window's mouse.
constexpr unsigned TTF_IDISHWND = 0x01;
constexpr unsigned TTF_SUBCLASS = 0x10;
// The tool's text is asked for with TTN_NEEDTEXTA when it is to show.
inline const char* const LPSTR_TEXTCALLBACKA = reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));

// TTM_ADDTOOLA (LParam points at it): the tool, the window that owns it and the client area it
// covers.
struct TToolInfo {
  unsigned cbSize = 44;
  unsigned uFlags = 0;
  HWND hwnd = 0;
  std::uintptr_t uId = 0;
  TRect Rect{};
  std::uintptr_t hinst = 0;
  const char* lpszText = nullptr;
};

// TTN_NEEDTEXTA: the owner points Text at the text to show (it stays the owner's).
struct TNMTTDispInfo {
  TNMHdr hdr;
  const char* Text = nullptr;
};
