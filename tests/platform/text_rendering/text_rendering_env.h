// What the test entry set up as the desktop's font settings.
#pragma once

// True when the desktop switched smoothing off; otherwise it smooths with RGB sub-pixels.
bool DesktopSmoothingOff();
