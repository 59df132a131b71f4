// The part of a control that the window system asks to paint (a WM_PAINT's update rectangle):
// set by the toolkit glue around a control's Paint, in client coordinates. Paint code may skip
// what lies outside it; drawing there is clipped away anyway.
#pragma once

#include <vector>

#include "platform/graphics/graphics.h"

// Empty outside a paint, or when the whole control is painted without a known area.
TRect CurrentPaintArea();
// The rectangles the area is made of when it is more than one (two cells far apart, say): the
// rest of the area's bounds is not painted. Empty when the area is its one rectangle.
const std::vector<TRect>& CurrentPaintParts();

// Sets the area for the paint that runs while it lives (paints may nest).
class TPaintAreaScope {
public:
  explicit TPaintAreaScope(const TRect& Area, std::vector<TRect> Parts = {});
  ~TPaintAreaScope();
  TPaintAreaScope(const TPaintAreaScope&) = delete;
  TPaintAreaScope& operator=(const TPaintAreaScope&) = delete;

private:
  TRect previous_;
  std::vector<TRect> previousParts_;
};
