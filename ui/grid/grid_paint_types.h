// Types of the string grid's painting: number format kinds, the colours the looks write for
// fixed cells, and the events through which an application takes part in painting a cell.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/gui/grid/grids.h"
#include "ui/grid/grid_types.h"

enum TFormatType { ftVCL, ftExcel };

// The fixed-cell colours painting reads; written by the looks and the control look (RGB values).
struct TGridLookColors {
  TColor Fixed = clNone, FixedTo = clNone, FixedMirror = clNone, FixedMirrorTo = clNone;
  TColor Hover = clNone, HoverTo = clNone, HoverMirror = clNone, HoverMirrorTo = clNone,
         HoverBorder = clNone;
  TColor Down = clNone, DownTo = clNone, DownMirror = clNone, DownMirrorTo = clNone,
         DownBorder = clNone;
};

using TGridGradientEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TColor& Color, TColor& ColorTo,
                       TColor& ColorMirror, TColor& ColorMirrorTo, TCellGradientDirection& GD)>;
using TGridBorderPropEvent = std::function<void(TObject* Sender, int ARow, int ACol, TPen& LeftPen,
                                                TPen& TopPen, TPen& RightPen, TPen& BottomPen)>;
using TCustomCellDrawEvent = std::function<void(TObject* Sender, TCanvas& Canvas, int ACol, int ARow,
                                                TGridDrawState AState, const TRect& ARect, bool Printing)>;
using TGridBalloonEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& ATitle,
                                             std::string& AText, int& AIcon)>;
