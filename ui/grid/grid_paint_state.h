// What the steps of a cell's painting share: the canvas, the cell, its working rectangle, the
// colours resolved for it, its alignment and its graphic with size and placement.
#pragma once

#include "ui/grid/cell_graphic.h"
#include "ui/grid/string_grid.h"

struct TQvStringGrid::TCellPaint {
  TCanvas* Canvas = nullptr;
  int Col = 0;       // real column
  int DisplCol = 0;  // display column
  int Row = 0;
  TGridDrawState State = 0;
  TRect Rect{};  // the working rectangle
  TColor BrushColor = clNone;
  TColor FontColor = clNone;
  // The gradient colours the cell's look gives (mirror to, mirror, to).
  TColor GradientMirrorTo = clNone;
  TColor GradientMirror = clNone;
  TColor GradientTo = clNone;
  TAlignment HAlign = taLeftJustify;
  TVAlignment VAlign = vtaTop;
  bool WordWrap = true;
  bool Fixed = false;
  TCellGraphic* Graphic = nullptr;
  int GraphicWidth = 0;
  int GraphicHeight = 0;
  TCellHAlign GraphicHAlign = haLeft;
  TCellVAlign GraphicVAlign = vaTop;
  bool TextFlag = true;
  // The filter drop-down row's column has values to filter by: the header shows the glyph.
  bool FilterGlyph = false;
  // How far a cell scroll bar has moved the cell's text up.
  int ScrollOffset = 0;
  // Handed back by the text layer: the measured text width (+ 2) and the height of "hg".
  int TextWidth = 0;
  int LineHeight = 0;
};

// The text offset of every cell: the margins between the cell's edges and its text.
inline constexpr TPoint kTextOffset{2, 2};
