// Pop-up forms that never take the activation: a frameless tool window that shows without
// activating and never takes the focus, so the form that was active stays active while it is up
// (stands in for a WS_POPUP window answering WM_MOUSEACTIVATE with MA_NOACTIVATE).
#pragma once

#include "platform/gui/controls.h"

constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_NOACTIVATE = 3;

// Makes the control's window such a pop-up (before it is shown); a disabled one gets a border.
void MakeNoActivatePopup(TWinControl* Control);
// Whether the control's window shows without activating and refuses the focus.
bool IsNoActivatePopup(const TWinControl* Control);
