// Plain graphic routines shared by the camera view, the pan/tilt pad, the motion detector and
// the pixel buffer: rectangles, colour packing and mixing, RGB <-> hue/lightness/saturation on a
// 0..240 scale, DPI scaling and thin canvas calls. Colours here are TColor values after
// ColorToRGB: red in bits 0-7, green 8-15, blue 16-23.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

class TCanvas;
class TBitmap;

TRect MakeRect(int Left, int Top, int Right, int Bottom);
TRect MakeBounds(int Left, int Top, int Width, int Height);
TPoint MakePoint(int X, int Y);
void AssignRect(const TRect& Source, TRect& Dest);

// True when the result is not empty; an empty result is (0, 0, 0, 0).
bool IntersectRects(TRect& Dest, const TRect& A, const TRect& B);
bool RectUnion(TRect& Dest, const TRect& A, const TRect& B);
// Right < Left, or Bottom < Top, or both Right = Left and Bottom = Top: a rectangle of zero width
// but some height is not empty here.
bool RectIsEmpty(const TRect& R);
bool RectsOverlap(const TRect& A, const TRect& B);
// A and B grown by one pixel on every side intersect: adjacent rectangles touch.
bool RectsTouch(TRect& Dest, const TRect& A, const TRect& B);
// Each edge clamped into the picture; the rectangle becomes inclusive.
void ClampRect(TRect& R, int Width, int Height);

int ScreenDPI();
int ScaleByDPI(int N);
int ScaleByDPIAt(int N, int Dpi);

std::uint32_t ColorToRGBValue(TColor Color);
inline std::uint8_t RedOf(std::uint32_t Color) { return Color & 0xFF; }
inline std::uint8_t GreenOf(std::uint32_t Color) { return (Color >> 8) & 0xFF; }
inline std::uint8_t BlueOf(std::uint32_t Color) { return (Color >> 16) & 0xFF; }

// (Swap ? Third : First) in the low byte, Second next, the other one above; alpha 0 or Alpha.
inline std::uint32_t PackRGB(std::uint8_t First, std::uint8_t Second, std::uint8_t Third, bool Swap) {
  return static_cast<std::uint32_t>(Swap ? Third : First) | (static_cast<std::uint32_t>(Second) << 8) |
         (static_cast<std::uint32_t>(Swap ? First : Third) << 16);
}
inline std::uint32_t PackRGBA(std::uint8_t First, std::uint8_t Second, std::uint8_t Third, bool Swap,
                              std::uint8_t Alpha) {
  return PackRGB(First, Second, Third, Swap) | (static_cast<std::uint32_t>(Alpha) << 24);
}

// Weight 0..1 of A; per byte (a * W + b * (255 - W)) shr 8, so equal colours come back a shade
// darker.
std::uint32_t BlendColors(std::uint32_t A, std::uint32_t B, float Weight);

// Hue, lightness and saturation 0..240; hue 160 for grey.
void RGBToHLS(std::uint32_t Color, int& H, int& L, int& S);
double HueToRGB(double Hue, double M2, double M1);
std::uint32_t HLSToRGB(double H, double L, double S);
std::uint8_t ClampToByte(double Value);
std::uint32_t ScaleLightness(std::uint32_t Color, float Factor);

void SetBrushColor(TCanvas& Canvas, TColor Color);
void SetPenColor(TCanvas& Canvas, TColor Color);
void SetPenWidth(TCanvas& Canvas, int Width);
// Low 7 bits: 0 clear, 1 solid, 2 dot, 3 dash-dot, 4 dash-dot-dot; others leave the pen.
void SetPenStyleCode(TCanvas& Canvas, int Code);
// 0 clear, 1 solid; others leave the brush.
void SetBrushFill(TCanvas& Canvas, int Code);
void SetCanvasFont(TCanvas& Canvas, const TFont& Font, TColor Color);
void DrawRectangle(TCanvas& Canvas, const TRect& R);
void FillRectangle(TCanvas& Canvas, const TRect& R);
// The outline from (Left, Top) to (Right - 1, Bottom - 1) in the pen.
void DrawFrameLines(TCanvas& Canvas, const TRect& R);
void DrawLine(TCanvas& Canvas, int X1, int Y1, int X2, int Y2);
void DrawEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2);
void DrawPolygon(TCanvas& Canvas, const std::vector<TPoint>& Points);
// One line, clipped to R, on a clear brush, optionally centred vertically.
void DrawTextInRect(TCanvas& Canvas, const TRect& R, const std::string& Text, bool CentreVertically);
void StretchBitmapTo(TCanvas& Canvas, const TRect& R, TBitmap& Bitmap);
void BlitBitmapAt(TCanvas& Canvas, int X, int Y, TBitmap& Bitmap);
void SetCanvasPixel(int X, int Y, TColor Color, TCanvas& Canvas);
// The pixel becomes BlendColors(pen colour, pixel, Weight).
void BlendPixel(int X, int Y, TCanvas& Canvas, float Weight);
