// Themed parts of the controls the component library draws: stands in for the visual-styles
// library (uxtheme) with the part painter of Qt's current style. Theme data is opened for the
// classes "button", "combobox", "spin", "header" and "Progress" (names compare without case; a
// list separated by ';' opens the first known one). The library is looked up by function name,
// as a run-time loaded library is; functions that have no counterpart here are not found.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"
#include "platform/gui/qt/com_results.h"
#include "platform/gui/qt/visual_styles.h"
#include "platform/kernel/messages.h"

class TCanvas;

using HTHEME = std::uintptr_t;

// Parts and states of the classes, as the library's painters pass them.
enum : int { BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3 };
enum : int { CP_DROPDOWNBUTTON = 1 };
enum : int { SPNP_UP = 1, SPNP_DOWN = 2 };
enum : int { HP_HEADERITEM = 1 };
enum : int { PP_BAR = 1, PP_CHUNK = 3 };
// States: 1 normal, 2 hot, 3 pressed, 4 disabled; check boxes and radios add 4 for checked.

HTHEME OpenThemeData(HWND Wnd, const char16_t* ClassList);
HRESULT CloseThemeData(HTHEME Theme);
HRESULT DrawThemeBackground(HTHEME Theme, TCanvas* Canvas, int PartId, int StateId, const TRect* Rect,
                            const TRect* Clip);
// The part's natural size (check boxes, radios and spin arrows; other parts 0 x 0).
HRESULT GetThemePartSize(HTHEME Theme, TCanvas* Canvas, int PartId, int StateId, const TRect* Rect, int Kind,
                         TSize* Size);
bool IsThemePartDefined(HTHEME Theme, int PartId, int StateId);
// IsThemeActive: platform/gui/qt/visual_styles.h.
bool IsAppThemed();
// The style's name, at most MaxChars - 1 characters and a terminating zero.
HRESULT GetCurrentThemeName(char16_t* FileName, int MaxChars, char16_t* ColorBuff, int MaxColorChars,
                            char16_t* SizeBuff, int MaxSizeChars);

// The library's module (never 0 here) and the address of one of its functions by name (null for
// a function it does not have).
std::uintptr_t LoadThemeLibrary();
void* GetThemeProcAddress(const char* Name);
