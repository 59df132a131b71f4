// The text routines that a cell's painting and its measuring share, so that what is measured
// is what is drawn.
#pragma once

#include <string>

#include "platform/graphics/canvas.h"
#include "platform/kernel/messages.h"
#include "ui/grid/grid_types.h"

class TCustomImageList;
class THTMLPictureCache;
class TPictureContainer;

// What a painted mini-HTML cell shows of the grid's mouse and timer state.
struct TGridHTMLState {
  int HoverAnchor = -1;      // 1-based number of the hovered link, -1 for none
  bool BlinkOn = false;      // blinking text shown
  bool HoverStyle = false;   // links underlined only while hovered
  bool ControlDown = false;  // an in-cell control held pressed
  std::string ControlDownId;
  THTMLPictureCache* PictureCache = nullptr;
};

// Draws (or only measures) mini-HTML in R as a grid cell does; the answer is the width the
// markup takes, Height (when given) its height; pictures come from the image list and the
// picture container (and, with State, the picture cache).
int DrawGridHTML(TCanvas& Canvas, const std::string& Text, const TRect& R, TColor LinkColor, bool WordWrap,
                 bool MeasureOnly, HWND Window, double Scale, int* Height, TCustomImageList* Images = nullptr,
                 TPictureContainer* Container = nullptr, const TGridHTMLState* State = nullptr);
// The text drawing flags of a plain cell text and the text as drawn (a one-line cell without
// word wrap shows its first line only).
unsigned GridTextFlags(const std::string& Text, TAlignment HAlign, TVAlignment VAlign, bool WordWrap,
                       bool MultiLineCells, bool EnhTextSize, std::string& Shown);
