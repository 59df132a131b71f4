// The drawing and measuring routines of the drop-downs, their bars and buttons: colour blends and
// shades, framed fills, image with caption, transparent bitmaps, fitted and measured text (plain
// and mini-HTML), and the DPI scale of the screen. The banded gradient painter DrawStepGradient
// is declared with the drop-down base (dropdown.h).
#pragma once

#include <string>

#include "platform/graphics/canvas.h"

class TBitmap;
class TControl;
class TCustomImageList;

// Fills R with a gradient of 80 bands from Color to ColorTo (vertical: top to bottom) when ColorTo
// is set, else with Color when that is set; then frames it in PenColor when set and PenWidth > 0.
void DrawColorRect(TCanvas* Canvas, const TRect& R, TColor Color, bool Vertical, int PenWidth, TColor PenColor,
                   TColor ColorTo);
// Percent of Color1 and the rest of Color2; 100 and above give Color1 as it is, 0 and below Color2.
TColor BlendColors(TColor Color1, TColor Color2, int Percent);
// Each channel darkened by a negative delta percentage; a positive one leaves a set channel as
// it is and raises a zero channel to the delta.
TColor ShadeColor(TColor Color, int DeltaRed, int DeltaGreen, int DeltaBlue);
// The image at the left (4 pixels in, centred on the height) and a one-line caption after it,
// centred when there is no image, ending in an ellipsis when too long.
void DrawImageCaption(TCanvas* Canvas, const TRect& R, const std::string& Caption, int ImageIndex,
                      TCustomImageList* Images);
// The bitmap over BackColor with the colour of its top-left pixel left out, into R.
void DrawTransparentBitmap(TCanvas& Canvas, TBitmap& Bitmap, TColor BackColor, const TRect& R);
// Width and height of one line of text; (0, 0) for an empty text.
TSize GetTextSize(TCanvas& Canvas, const std::string& Text);
// The text when it fits MaxWidth; else the longest shortening (with "..." when Ellipsis) that is
// narrower than MaxWidth; the whole text when none is.
std::string FitText(TCanvas& Canvas, const std::string& Text, int MaxWidth, bool Ellipsis);
// Size of a mini-HTML text laid out in R; painted there as well when Draw.
TSize GetHTMLTextSize(TCanvas& Canvas, const std::string& Text, const TRect& R, bool Draw,
                      TCustomImageList* Images, double Scale = 1.0);
// Height of "0" in a font of PointSize points at PixelsPerInch.
int FontHeightAtDPI(int PixelsPerInch, int PointSize);
// 1.0 at 96 DPI, else the ratio of the 9-point "0" heights at the screen's DPI and at 96.
double ScreenDPIScale(const TControl* Control = nullptr);
// The text upper-cased unless CaseSensitive.
std::string UpperCaseUnless(const std::string& Text, bool CaseSensitive);
// Whether the themed combo-box look frames the drop-down part of the button in the window colour,
// and in what width: both answer 0, so that frame is never drawn.
int ComboButtonFramed();
int ComboButtonFrameWidth();
// Paints the child controls of a windowed control (from FirstControl on, all when null) onto
// Canvas, each at its place in the control.
class TWinControl;
void PaintChildControls(TWinControl* Control, TCanvas& Canvas, TControl* FirstControl);
