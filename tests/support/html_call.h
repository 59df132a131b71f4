// One DrawHTMLMarkup call with its 41 parameters in a record, for tests, the benchmark and the
// fuzz target: the inputs with their usual values, the outputs read back afterwards.
#pragma once

#include <string>

#include "ui/html/html_draw.h"

struct HtmlCall {
  // Inputs.
  TCustomImageList* images = nullptr;
  int x = -1, y = -1;
  int focusAnchor = -1, hoverAnchor = -1, shadowOffset = 1;
  bool controlQuery = false, measureOnly = false, print = false, selected = false, blinkOn = true;
  bool hoverStyle = false, wordWrap = true, controlDown = false;
  std::string controlDownId;
  double resFactor = 1.0;
  TColor urlColor = clBlue, hoverColor = clNone, hoverFontColor = clNone, shadowColor = clGray;
  THTMLPictureCache* cache = nullptr;
  TPictureContainer* container = nullptr;
  double scale = 1.0;
  // Outputs (controlId is an input too, with controlQuery).
  std::string anchorValue, plainText, focusAnchorValue, anchorTitle;
  int width = 0, height = 0, anchorCount = 0, mouseAnchor = 0;
  TRect hoverRect, controlRect;
  std::string controlId, controlValue, controlType;
  bool result = false;

  bool Run(TCanvas& canvas, const std::string& text, const TRect& r) {
    result = DrawHTMLMarkup(&canvas, text, r, images, x, y, focusAnchor, hoverAnchor, shadowOffset, controlQuery,
                            measureOnly, print, selected, blinkOn, hoverStyle, wordWrap, controlDown, controlDownId,
                            resFactor, urlColor, hoverColor, hoverFontColor, shadowColor, anchorValue, plainText,
                            focusAnchorValue, anchorTitle, width, height, anchorCount, mouseAnchor, hoverRect,
                            controlRect, controlId, controlValue, controlType, cache, container, 0, scale,
                            bdLeftToRight);
    return result;
  }
};
