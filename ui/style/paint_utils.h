// Drawing routines shared by the grid, its cell painter and the drop-down controls: colour
// arithmetic, banded gradients, cell backgrounds and the selection frame of the modern looks,
// the painters of the graphic cell kinds (progress bar, pie, XP progress, range indicator,
// shapes), combo, push and spin buttons in four looks, small bitmaps and triangles, the red
// error underline, multi-line text measuring, the layered-window calls and the DPI factor.
// Each routine sets the pen, brush and font it needs and leaves them changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/kernel/messages.h"

class TControl;
class TWinControl;

// Button looks and states.
enum : int { blThemed = 0, blClassic = 1, blFlat = 2, blCustom = 3 };
enum : int { bsNormalState = 0, bsHotState = 1, bsPressedState = 2, bsDisabledState = 3 };

// Fifteen colours, counted from 1 as the painters name them: 1 normal fill, 2 normal border,
// 3 arrow, 7 pressed fill, 8 pressed border, 10 hot fill, 11 hot border, 13 disabled fill,
// 14 disabled border; the others are not read here.
struct TButtonColors {
  std::array<TColor, 15> Colors{};
  TColor& operator[](int n) { return Colors.at(static_cast<std::size_t>(n - 1)); }
  TColor operator[](int n) const { return Colors.at(static_cast<std::size_t>(n - 1)); }
};

// The look of an XP-style progress bar (filled from the grid's progress appearance).
struct TXPProgressStyle {
  TColor Level0Color = clLime, Level0ColorTo = clLime;
  TColor Level1Color = clYellow, Level1ColorTo = clYellow;
  TColor Level2Color = 0x00A5FF, Level2ColorTo = 0x00A5FF;
  TColor Level3Color = clRed, Level3ColorTo = clRed;
  int Level1Perc = 70;
  int Level2Perc = 90;
  TColor BorderColor = clBlack;
  bool ShowBorder = false;
  bool Stacked = false;
  bool ShowPercentage = true;
  TFont Font;
  TColor CompleteFontColor = clBlue;
  bool CompletionSmooth = true;
  bool ShowGradient = true;
  int Steps = 11;
  TColor UnCompleteColor = clNone;
  bool Vertical = false;
};

// Colour arithmetic (on the RGB values of system colours too).
TColor DarkenColorHalf(TColor Color);
// Each channel max(0, round(c + Percent * c / 100)), at most 255.
TColor ChangeColorBrightness(TColor Color, int Percent);
// Color1 when Color2 is clNone or High equals Low; else each channel
// c1 + round((c2 - c1) / (High - Low) * Position).
TColor InterpolateColor(TColor Color1, TColor Color2, int Low, int Position, int High);

// Fills
void FillRectColor(TCanvas& Canvas, const TRect& R, TColor Color);
// Bands of Steps colours (at most one per pixel of the extent) from ColorFrom to ColorTo, along
// the width when Horizontal, else down the height. A clNone colour fills plainly.
void DrawGradient(TCanvas& Canvas, TColor ColorFrom, TColor ColorTo, bool Horizontal, TRect R, int Steps);
void DrawCellBackgroundGradient(TCanvas& Canvas, const TRect& R, TColor Color, bool Fill, bool LinesOnly,
                                TColor BorderColor, int Direction, TColor MirrorColorTo, TColor MirrorColor,
                                TColor ColorTo);
// The rounded selection frame; Part 0 a single cell, 1 the left end of a run, 2 the right end,
// 3 a middle piece.
void DrawSelectionGradient(TCanvas& Canvas, TColor ColorFrom, TColor ColorTo, int Part, const TRect& R,
                           TColor OuterCornerColor, TColor InnerCornerColor, TColor BorderColor,
                           TColor InnerBottomColor, TColor InnerTopColor, TColor MirrorColorTo, TColor MirrorColor);

// Cell-kind painters
void DrawRangeIndicator(TCanvas& Canvas, const TRect& R, int Value, TColor PositiveColor, TColor NegativeColor,
                        bool ShowValue, int Range);
void DrawProgressBar(TCanvas& Canvas, const TRect& R, TColor CompleteColor, bool TextBelow, TColor BorderColor,
                     const std::string& Fmt, double Divisor, int Maximum, int Minimum, int MarginY, int MarginX,
                     double Value, TColor IncompleteFontColor, TColor IncompleteColor, TColor CompleteFontColor);
void DrawProgressPie(TCanvas& Canvas, const TRect& R, TColor FillColor, bool SeedAbove, int Percent);
void DrawXPProgress(TCanvas& Canvas, const TRect& R, int Percent, const TXPProgressStyle& Style);
// Kinds 0..18 (rectangle, circle, triangles, diamond, lines, rounded shapes, star, arrows, half
// star); any other kind draws nothing.
void DrawShape(TCanvas& Canvas, int Left, int Top, TColor PenColor, TColor BrushColor, int Kind, int Height,
               int Width);

// Buttons
void DrawComboButton(TCanvas& Canvas, HWND Window, const TRect& R, double Scale, const TButtonColors& Colors,
                     int State, int Look);
void DrawThemedButton(TCanvas& Canvas, HWND Window, const TRect& R, const std::string& Caption, bool ShowPrefix,
                      const TButtonColors& Colors, int State, int Look);
void DrawSpinButtons(TCanvas& Canvas, HWND Window, const TRect& R, double Scale, const TButtonColors& Colors,
                     int State, int Look);
void DrawDownTriangle(TCanvas& Canvas, int X, int Y, TColor Color);

// Bitmaps and text
void DrawBitmapAt(TCanvas& Canvas, int X, int Y, TBitmap& Bitmap);
// The program's named resource bitmap, scaled and made transparent (platform/graphics/resources.h).
void DrawResourceBitmapScaled(TCanvas& Canvas, TColor BackColor, const TRect& R, double Scale,
                              const std::string& ResourceName);
void DrawScaledTransparentBitmap(TCanvas& Canvas, TBitmap& Bitmap, TColor BackColor, double Scale, const TRect& R);
// A red zig-zag under Length characters of Text from Start (0-based), their positions measured
// by a hidden single-line edit on Parent placed at R.
void DrawErrorUnderline(TWinControl* Parent, TCanvas& Canvas, const std::string& Text, int Length, int Start,
                        int YOffset, const TRect& R);
// The widest of the CR-separated lines (the first of equal widths).
std::string GetWidestLine(TCanvas& Canvas, const std::string& Text);

// Platform
double GetDPIScale(TControl* Control, TCanvas* Canvas);
constexpr std::uint32_t LWA_COLORKEY = 1, LWA_ALPHA = 2;
// Layered-window attributes of a form's window: LWA_ALPHA its opacity, LWA_COLORKEY its colour
// key; a window that is no form but registered its opacity (layered_window.h) takes LWA_ALPHA.
// True, also for a window that is neither (nothing to do).
bool DynSetLayeredWindowAttributes(HWND Window, TColor ColorKey, std::uint8_t Alpha, std::uint32_t Flags);
// Per-pixel layered windows are not built here: the call reports success without effect.
bool DynUpdateLayeredWindow(HWND Window, void* DestDC, const TPoint* DestPos, const TSize* Size, void* SourceDC,
                            const TPoint* SourcePos, TColor Key, const void* Blend, std::uint32_t Flags);
