// Per-pixel-alpha popup windows: stands in for layered top-level windows (WS_EX_LAYERED with
// UpdateLayeredWindow). The control's window becomes a frameless tool window above all others
// that never takes the activation and lets every click through to what lies below; it shows a
// 32-bit picture whose colour channels are premultiplied by their alpha, with an overall
// opacity. Without a compositor (offscreen) nothing blends, but the picture and flags are kept
// and can be read back.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

// Makes the control's window a layered popup (before it is shown).
void MakeLayeredPopup(TWinControl* Control);
// Shows the picture (premultiplied blue, green, red, alpha) at a screen position, sized to the
// picture, with an overall opacity. False when the control is no layered popup.
bool UpdateLayeredPicture(TWinControl* Control, const TBitmap& Picture, TPoint ScreenPos, std::uint8_t Opacity);

// What a layered popup shows and how it behaves (for checks).
struct TLayeredState {
  bool Layered = false;
  bool ClickThrough = false;
  bool NoActivate = false;
  bool TopMost = false;
  bool ToolWindow = false;
  std::uint8_t Opacity = 0;
};
TLayeredState LayeredState(const TWinControl* Control);
// The last picture handed over (an empty bitmap when none); pixels as given, alpha included.
TBitmap LayeredPicture(const TWinControl* Control);

// Windows that are no controls (a balloon tip's) take an overall opacity through their handle once
// they registered how; the layered-window calls on such a handle reach them.
void RegisterWindowOpacity(HWND Window, std::function<void(std::uint8_t)> SetOpacity);
void UnregisterWindowOpacity(HWND Window);
// Makes a registered window layered with an overall opacity (255 opaque); false when no window
// registered that handle.
bool SetWindowOpacity(HWND Window, std::uint8_t Alpha);
