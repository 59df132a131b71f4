// Device capabilities of a drawing surface: stands in for GDI's GetDeviceCaps with the two
// resolution queries the controls scale by. A canvas answers with its surface's logical
// resolution (an image made for 120 dpi answers 120); no canvas means the screen.
#pragma once

class TCanvas;

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// 0 for an unknown index or a canvas that has no surface now.
int GetDeviceCaps(TCanvas* canvas, int index);
