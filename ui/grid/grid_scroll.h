// Scrolling of the string grid beyond the framework grid's bars: proportional thumbs, the hints
// shown while a thumb is dragged, the scroll bar over scroll-bar cells, scrolling while something
// is dragged near the edges, and the glide after a quick swipe. The arithmetic stands here on its
// own; the grid's handlers are in grid_scroll.cpp.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/object.h"

// Directions of a drag-scroll step.
enum TDragScrollDirections : unsigned { dsdUp = 1, dsdDown = 2, dsdLeft = 4, dsdRight = 8 };
using TDragScrollDirection = unsigned;

using TScrollHintEvent = std::function<void(TObject* Sender, int ARow, std::string& HintStr)>;
using TScrollCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, int ScrollPosition,
                                            int ScrollMin, int ScrollMax)>;
using TDragScrollEvent = std::function<void(TObject* Sender, int TopRow, int LeftCol,
                                            TDragScrollDirection& DragScrollDir, bool& CanScroll)>;

// The scroll information a grid gives a bar of its window (SetScrollInfo).
struct TWindowScrollInfo {
  int Min = 0;
  int Max = 0;
  int Page = 0;
  int Pos = 0;
  friend bool operator==(const TWindowScrollInfo&, const TWindowScrollInfo&) = default;
};

// A proportional thumb over the 0..127 range: Max, Page (Max - 126) and Pos for the bar; nothing
// when the bar stays as it is.
//   Avail: the pixels the cells may take; Fixed: the fixed columns (rows) with their lines;
//   Total: the scrolling columns (rows) with their lines; Before: those before the left column
//   (top row); CurrentPos: the bar's position now.
// Horizontally the bar stays when all columns fit (f >= 0.99999), when the total is 0, when the
// grid is wider than all its columns, and when the page would be 10000 or more.
std::optional<TWindowScrollInfo> ProportionalHThumb(int Avail, int Fixed, int Total, int Before,
                                                    int CurrentPos);
// Vertically it stays when the total is 0 or every row fits (f >= 0.9999); a grid taller than its
// rows puts the thumb at 127.
std::optional<TWindowScrollInfo> ProportionalVThumb(int Avail, int Fixed, int Total, int Before);

// The column (row) a thumb position stands for: MulDiv(Pos, Count - Visible - Fixed, 127) + Fixed.
int ThumbPosToCell(int Pos, int Count, int Visible, int Fixed);

// The scroll bar over a cell of type ctScrollbar.
struct TCellScrollBar {
  int Col = -1;
  int Row = -1;
  int Min = 0;
  int Max = 100;
  int Position = 0;
  // Moves by a scroll code (line 10, page 100, thumb to Pos), kept in Min..Max; true when the
  // position changed.
  bool Scroll(int Code, int Pos);
};

// The flat scroll bar library's properties and modes.
enum : int {
  WSB_PROP_CYVSCROLL = 0x1,
  WSB_PROP_CXHSCROLL = 0x2,
  WSB_PROP_CYHSCROLL = 0x4,
  WSB_PROP_CXVSCROLL = 0x8,
  WSB_PROP_VSTYLE = 0x100,
  WSB_PROP_HSTYLE = 0x200,
  WSB_PROP_VBKGCOLOR = 0x400,
  WSB_PROP_HBKGCOLOR = 0x800,
};
enum : int { FSB_FLAT_MODE = 2, FSB_ENCARTA_MODE = 1, FSB_REGULAR_MODE = 0 };
