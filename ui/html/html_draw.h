// Layout and drawing of mini-HTML texts (markup.h) into a rectangle of a canvas, line by line:
// a measuring pass decides what fits on a line and how high it is, a painting pass draws that
// line where it ends up. The same call measures only, or hit-tests one point against the
// anchors, pictures and in-cell controls of the text (the grid's cells, hints and drop-down
// items use it for all three).
#pragma once

#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/image_list.h"
#include "platform/kernel/messages.h"

class THTMLPictureCache;
class TPictureContainer;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Lays the text out in R and, unless MeasureOnly or ControlQuery, draws it. (X, Y) is the test
// point. The answer is true when the point is over an anchor's text, over a picture inside an
// anchor, or over a control (AnchorValue "ctrl"); always false with MeasureOnly. With
// ControlQuery and ControlId set on entry, that control is reported wherever the point is.
bool DrawHTMLMarkup(TCanvas* Canvas, const std::string& Text, TRect R, TCustomImageList* Images, int X, int Y,
                    int FocusAnchor, int HoverAnchor, int ShadowOffset, bool ControlQuery, bool MeasureOnly,
                    bool Print, bool Selected, bool BlinkOn, bool HoverStyle, bool WordWrap, bool ControlDown,
                    const std::string& ControlDownId, double ResFactor, TColor URLColor, TColor HoverColor,
                    TColor HoverFontColor, TColor ShadowColor, std::string& AnchorValue, std::string& PlainText,
                    std::string& FocusAnchorValue, std::string& AnchorTitle, int& Width, int& Height,
                    int& AnchorCount, int& MouseAnchor, TRect& HoverRect, TRect& ControlRect, std::string& ControlId,
                    std::string& ControlValue, std::string& ControlType, THTMLPictureCache* PictureCache,
                    TPictureContainer* PictureContainer, HWND WindowHandle, double Scale, TBiDiMode BiDiMode);

// The colours of <HI> text (background and text); clHighlight and clHighlightText at start.
void SetHTMLHighlightColors(TColor Background, TColor Text);

// The text drawing flags for a reading order. This system has no right-to-left locale support,
// so the flags come back unchanged.
unsigned ApplyBiDiFlags(unsigned Flags, TBiDiMode BiDiMode);

// One "*" per character.
std::string MaskPassword(const std::string& Text);
