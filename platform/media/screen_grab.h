// The screen as a picture source: the virtual desktop rectangle, the monitors, the main window's
// rectangle, and a grab of a screen rectangle into 24-bit pixels (blue, green, red; rows top-down,
// each padded to four bytes), 1:1 or scaled with smoothing. Grabs run on the GUI thread; called
// from another thread they wait for it (the GUI thread's waits run such calls).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"

struct TScreenMonitor {
  int Number = 0;
  TRect Bounds{};
};

struct TScreenPixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bits;  // Height rows of ((Width * 3 + 3) & ~3) bytes
};

TRect VirtualDesktopRect();
// Monitors in the order of the desktop, the primary one first.
std::vector<TScreenMonitor> ScreenMonitors();
// The application's main form on the screen; false without one.
bool MainWindowRect(TRect& Rect);
// Area of the screen as OutWidth x OutHeight pixels (smoothed when the sizes differ). Parts of the
// area outside every screen come back black. False for an empty area or size.
bool GrabScreenRect(const TRect& Area, int OutWidth, int OutHeight, TScreenPixels& Pixels);
