#include "platform/gui/qt/paint_area.h"

namespace {
thread_local TRect current;
}  // namespace

TRect CurrentPaintArea() { return current; }

TPaintAreaScope::TPaintAreaScope(const TRect& Area) : previous_(current) { current = Area; }

TPaintAreaScope::~TPaintAreaScope() { current = previous_; }
