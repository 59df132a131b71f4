// The text routines that a cell's painting and its measuring share, so that what is measured
// is what is drawn.
#pragma once

#include <string>

#include "platform/graphics/canvas.h"
#include "platform/kernel/messages.h"
#include "ui/grid/grid_types.h"

class TCustomImageList;
class TPictureContainer;

// Draws (or only measures) mini-HTML in R as a grid cell does; the answer is the width the
// markup takes, Height (when given) its height; pictures come from the image list and the
// picture container.
int DrawGridHTML(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor LinkColor, bool WordWrap,
                 bool MeasureOnly, HWND Window, double Scale, int* Height, TCustomImageList* Images = nullptr,
                 TPictureContainer* Container = nullptr);
// The text drawing flags of a plain cell text and the text as drawn (a one-line cell without
// word wrap shows its first line only).
unsigned GridTextFlags(const std::string& Text, TAlignment HAlign, TVAlignment VAlign, bool WordWrap,
                       bool MultiLineCells, bool EnhTextSize, std::string& Shown);
