/*
 * Holds the running paint's update area per thread; each scope moves the outer values aside and
 * restores them at its end, so nested scopes must end innermost first.
 */
#include "platform/gui/qt/paint_area.h"

#include <utility>

namespace {
thread_local TRect current;
thread_local std::vector<TRect> currentParts;
}  // namespace

TRect CurrentPaintArea() { return current; }

const std::vector<TRect>& CurrentPaintParts() { return currentParts; }

TPaintAreaScope::TPaintAreaScope(const TRect& Area, std::vector<TRect> Parts)
    : previous_(current), previousParts_(std::move(currentParts)) {
  current = Area;
  currentParts = std::move(Parts);
}

TPaintAreaScope::~TPaintAreaScope() {
  current = previous_;
  currentParts = std::move(previousParts_);
}
