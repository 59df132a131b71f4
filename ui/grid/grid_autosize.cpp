// The string grid sized to what it shows: columns and rows to their content, rows to a number of
// text lines, the zoom, the text margins and the layout of rotated text.
#include <cmath>

#include "ui/grid/string_grid.h"

namespace {

constexpr int kMaxZoom = 20;

// Grows every size above 0 that stays above 0 by Delta.
template <typename Get, typename Set>
void GrowSizes(int Count, int Delta, Get get, Set set) {
  for (int i = 0; i < Count; ++i) {
    const int size = get(i);
    if (size > 0 && size + Delta > 0) set(i, size + Delta);
  }
}

}  // namespace

void TQvStringGrid::Zoom(int Step) {
  const int zoom = ZoomStep + Step;
  if (zoom < -kMaxZoom || zoom > kMaxZoom) return;
  zooming_ = true;
  ZoomStep = zoom;
  BeginUpdate();
  const int delta = static_cast<int>(std::lround(Step * GetScaleFactor()));
  GrowSizes(ColCount(), delta, [this](int c) { return ColWidths(c); },
            [this](int c, int w) { SetColWidths(c, w); });
  rowsResizing_ = true;
  GrowSizes(RowCount(), delta, [this](int r) { return RowHeights(r); },
            [this](int r, int h) { SetRowHeights(r, h); });
  rowsResizing_ = false;
  RowHeightsChanged();
  zooming_ = false;
  EndUpdate();
  if (ScrollProportional && ScrollType != ssMetro) {
    UpdateProportionalHScroll();
    UpdateProportionalVScroll();
  }
}
