// The part of a control that the window system asks to paint (a WM_PAINT's update rectangle):
// set by the toolkit glue around a control's Paint, in client coordinates. Paint code may skip
// what lies outside it; drawing there is clipped away anyway.
#pragma once

#include "platform/graphics/graphics.h"

// Empty outside a paint, or when the whole control is painted without a known area.
TRect CurrentPaintArea();

// Sets the area for the paint that runs while it lives (paints may nest).
class TPaintAreaScope {
public:
  explicit TPaintAreaScope(const TRect& Area);
  ~TPaintAreaScope();
  TPaintAreaScope(const TPaintAreaScope&) = delete;
  TPaintAreaScope& operator=(const TPaintAreaScope&) = delete;

private:
  TRect previous_;
};
