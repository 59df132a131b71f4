// Stands in for window regions and the pop-up window style: a polygon region (CreatePolygonRgn
// with winding fill and SetWindowRgn) limits what a window shows and where it takes the mouse;
// a pop-up window (WS_POPUP) is a frameless top-level window above its owner that never takes the
// focus and is placed in screen coordinates.
#pragma once

#include "platform/graphics/graphics.h"

class TControl;

// Points in the control's client coordinates; Count below 3 removes the region.
void SetWindowPolygonRegion(TControl* Control, const TPoint* Points, int Count, bool Redraw);
// Whether the point of the client area lies inside the window's region (true without a region).
bool WindowRegionContains(const TControl* Control, int X, int Y);
// Turns the control's window into a pop-up window owned by its parent's window.
void MakePopupWindow(TControl* Control);
bool IsPopupWindow(const TControl* Control);
