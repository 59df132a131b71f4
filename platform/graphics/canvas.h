// The drawing surface of bitmaps and custom-drawn controls. Stands in for the GDI device context
// as the GUI framework wraps it: a current pen, brush and font, a pen position, and GDI's edge
// rules (a rectangle from left/top to right/bottom covers the pixels left..right-1 and
// top..bottom-1; a line does not draw its end point). Text is Windows-1252.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

class QPainter;
class QPaintDevice;
class TBitmap;
class TGraphic;
class TRegion;

// Text background modes (SetBkMode).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

enum class TFillStyle { fsSurface, fsBorder };

// How text is rasterised: with the desktop's font settings (smoothing, sub-pixel order), or
// smoothed with grey levels only, never in the coloured sub-pixel mode of close-up LCD panels.
// Where glyphs stand and how wide a text measures is the same for both.
enum class TTextRendering { trDesktop, trGreyscale };

class TCanvas {
public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont& Font() { return font_; }
  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), the end point excluded; the pen moves there.
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  // Outline in the pen, interior in the brush.
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // The rectangle in the brush, no outline.
  // A rectangle with corners rounded by an ellipse of cornerWidth x cornerHeight (canvas_ops.cpp).
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour.
  void FrameRect(const TRect& r);

  // Text with its top left corner at (x, y); the background is the brush unless the brush is
  // clear. The pen moves to the end of the text.
  void TextOut(int x, int y, const std::string& text);
  // Text clipped to the rectangle, which is first filled with the brush unless it is clear.
  void TextRect(const TRect& r, int x, int y, const std::string& text);
  TSize TextExtent(const std::string& text);
  TTextRendering TextRendering() const { return textRendering_; }
  void SetTextRendering(TTextRendering value) { textRendering_ = value; }
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }

  // A linear gradient from (color1, alpha1) to (color2, alpha2), left to right when horizontal,
  // top to bottom otherwise, blended over what the surface shows (alpha 255 covers it).
  void GradientFill(const TRect& r, TColor color1, std::uint8_t alpha1, TColor color2, std::uint8_t alpha2,
                    bool horizontal);
  // An outline of the given width in a colour with an alpha value.
  void FrameRectAlpha(const TRect& r, TColor color, std::uint8_t alpha, int width);

  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const TRect& dest, TGraphic& graphic);
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  // OPAQUE (the default): text cells are filled with the brush unless it is clear; TRANSPARENT:
  // text never fills its background.
  int BkMode() const { return bkMode_; }
  void SetBkMode(int mode) { bkMode_ = mode; }
  // Fills with the brush from (x, y): fsSurface the area of pixels of colour color connected to
  // it, fsBorder the area bounded by pixels of colour color. Only bitmap surfaces can be read;
  // false on any other surface or when the start lies outside (canvas_ops.cpp).
  bool FloodFill(int x, int y, TColor color, TFillStyle style);
  // Copies a part of the bitmap, its pixels of colour color replaced by the brush colour.
  void BrushCopy(const TRect& dest, TBitmap& bitmap, const TRect& source, TColor color);
  // A dotted frame drawn by inverting every other pixel: drawn twice, it is gone.
  void DrawFocusRect(const TRect& r);
  // Combines the clipping with a region (roOr, roAnd, roXor, roDiff) as ExtSelectClipRgn does;
  // without clipping the surface counts as the current clipping.
  void CombineClipRegion(const TRegion& region, int op);
  void ExcludeClipRect(const TRect& r);
  // Saves pen, brush, font, text background mode and clipping; RestoreState with the answer
  // brings them back (with -1 the last saved state).
  int SaveState();
  void RestoreState(int id);

  // The surface point where the drawing coordinates (0, 0) lie: every drawing, clipping and pixel
  // read afterwards is moved by it. Saved and restored with SaveState.
  void SetViewportOrg(int x, int y);
  TPoint GetViewportOrg() const { return viewportOrg_; }

  // Limits all drawing to the rectangle (the whole surface when empty).
  void SetClipRect(const TRect& r);
  TRect ClipRect() const;
  // Limits all drawing, and the raster copies of platform/graphics/rastercopy.h, to a copy of the
  // region; null removes every clipping (the rectangle too).
  void SelectClipRegion(const TRegion* region);
  // The selected clipping region, null when none is selected.
  const TRegion* ClipRegion() const { return clipRegion_.get(); }

  // Held by a thread while it uses the canvas (canvas_lock.cpp); recursive.
  void Lock();
  void Unlock();
  bool TryLock();

  // --- platform internals
  // The painter for drawing now; begins painting on the surface when needed. Null when the
  // surface cannot be drawn on at this moment (a control outside its paint event).
  QPainter* Painter();
  // Ends painting on an owned surface (before the surface is read, resized or copied).
  void Release();
  // Makes the canvas draw through an outside painter (a control's paint event); null unbinds.
  void BindPainter(QPainter* painter, int width, int height);
  // Makes the canvas draw on a device that it begins and ends painting on itself.
  void BindDevice(QPaintDevice* device, int width, int height);
  int SurfaceWidth() const { return width_; }
  int SurfaceHeight() const { return height_; }

protected:
  // Called before the surface is drawn on (bitmaps end sharing their pixels here).
  virtual void BeforeDraw() {}

private:
  void ApplyPen(QPainter& p);
  void ApplyClip();
  // Moves the painter's coordinates by the change of the viewport origin since it last did.
  void ApplyViewportOrg();
  void DrawThinLine(QPainter& p, int x0, int y0, int x1, int y1);

  TFont font_;
  TPen pen_;
  TBrush brush_;
  TPoint penPos_;
  TPoint viewportOrg_;
  TPoint appliedOrg_;  // the translation the current painter carries from us
  TRect clip_;
  std::unique_ptr<TRegion> clipRegion_;
  TTextRendering textRendering_ = TTextRendering::trDesktop;
  int bkMode_ = OPAQUE;
  struct SavedState;
  std::vector<std::shared_ptr<SavedState>> saved_;
  QPainter* painter_ = nullptr;
  std::unique_ptr<QPainter> ownPainter_;
  QPaintDevice* device_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::recursive_mutex lock_;
};
