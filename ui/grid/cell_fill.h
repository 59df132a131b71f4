// The fills the grid base paints cell backgrounds with: banded gradients, the mirrored cell
// background and the rounded selection frame of the selection looks.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

namespace grid_fill {

// Bands from one colour to the other (across the width when Horizontal); a clNone colour fills
// with the other one.
void DrawGradient(TCanvas& Canvas, TColor From, TColor To, bool Horizontal, const TRect& R, int Steps);
// A solid fill, a gradient, or two gradients split at the middle (direction 0: left and right).
void DrawCellBackgroundGradient(TCanvas& Canvas, const TRect& R, TColor Color, bool Fill,
                                bool LinesOnly, TColor BorderColor, int Direction,
                                TColor MirrorColorTo, TColor MirrorColor, TColor ColorTo);
// The rounded selection frame with its fill; Part 0 is a single cell, 1 the left end of a run,
// 2 the right end, 3 a middle piece.
void DrawSelectionGradient(TCanvas& Canvas, TColor From, TColor To, int Part, const TRect& R,
                           TColor OuterCorner, TColor InnerCorner, TColor Border,
                           TColor InnerBottom, TColor InnerTop, TColor MirrorTo, TColor Mirror);

}  // namespace grid_fill
