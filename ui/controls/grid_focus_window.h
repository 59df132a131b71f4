// The soft frame around a grid cell being edited: a per-pixel-alpha popup window showing an
// alpha mask, and the image routines that make the mask (a blurred rounded rectangle coloured
// by an image).
#pragma once

#include <cstdint>

#include "platform/base/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

// A 32-bit picture whose pixels hold blue, green, red and alpha (the top byte), the colours
// premultiplied by the alpha, and the opacity it is shown with.
class TGridAlphaMask : public TBitmap {
public:
  TGridAlphaMask();
  std::uint8_t Opacity = 255;

  // From another alpha mask: its opacity and pixels (the target takes the source's size first);
  // from any other graphic: the bitmap copy. The pixel format is 32-bit afterwards.
  void Assign(const TGraphic& Source);
  // Alpha from the red byte of the 24-bit grey Mask, colours from the 24-bit Image multiplied by
  // it; nothing unless Image is 24-bit. The colour argument is not used.
  void BuildFromMask(TBitmap& Mask, TBitmap& Image, TColor Color);
};

// A white rounded rectangle (filled when PenWidth < 1, else outlined with that pen width) on
// black in a 24-bit Width x Height bitmap, blurred with Radius when above 0.
void DrawRoundRectMask(TBitmap& Bitmap, int Width, int Height, int Radius, int CornerSize, int PenWidth);
// Gaussian blur of a 24-bit bitmap whose detail lies within 20 pixels of its edges (the inside
// is taken as uniform). Raises Exception for any other pixel format.
void BlurBitmap(TBitmap& Bitmap, int Radius);

// The frame window: a popup that never takes the activation or the mouse and shows its alpha
// mask through the layered-window call.
class TGridFocusWindow : public TCustomControl {
public:
  explicit TGridFocusWindow(TComponent* AOwner);
  // Shows the picture with its top-left corner at a screen point.
  void ShowPicture(const TGridAlphaMask& Picture, TPoint ScreenPos);
  // Builds the frame picture for a cell rectangle given on the screen and shows it around it.
  void ShowAroundCell(const TRect& ScreenCell);
};
