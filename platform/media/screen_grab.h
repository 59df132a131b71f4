// The screen as a picture source: the virtual desktop rectangle, the monitors, the main window's
// rectangle, and a grab of a screen rectangle into 32-bit pixels (blue, green, red, 255; rows
// top-down without gaps), 1:1 or scaled with smoothing. Grabs run on the GUI thread; called
// from another thread they wait for it (the GUI thread's waits run such calls).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/graphics.h"

struct TScreenMonitor {
  int Number = 0;
  TRect Bounds{};
};

TRect VirtualDesktopRect();
// Monitors in the order of the desktop, the primary one first.
std::vector<TScreenMonitor> ScreenMonitors();
// The application's main form on the screen; false without one.
bool MainWindowRect(TRect& Rect);
// Area of the screen as OutWidth x OutHeight pixels into Into (OutHeight rows of OutWidth pixels),
// smoothed when the sizes differ. Parts of the area outside every screen come back black. False,
// and nothing written, for an empty area or size.
bool GrabScreenRect(const TRect& Area, int OutWidth, int OutHeight, std::uint32_t* Into);
// The same picture in a buffer of its own (OutHeight rows of OutWidth pixels), handed over
// without a copy; null for an empty area or size.
std::shared_ptr<std::uint32_t> GrabScreenPixels(const TRect& Area, int OutWidth, int OutHeight);
