// Wrapper classes over the flat drawing layer: every painter of the library that draws smoothed
// shapes, gradients, semi-transparent fills, pictures or text makes these objects for one paint
// call and frees them before it returns.
//
// Nothing here throws and nothing reports a failure: each object keeps the last status that was
// not Ok (LastStatus), constructors keep the status of the creation call, and an object whose
// creation failed has no handle, so later calls with it fail quietly. The first object made in a
// process starts the drawing layer; it is shut down when the process ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/gdiplus/gdiplus_flat.h"
#include "platform/graphics/graphics.h"

class TCanvas;
class TStream;

// --- value helpers
inline GpPoint MakeGPPoint(int x, int y) { return {x, y}; }
inline GpPointF MakeGPPointF(float x, float y) { return {x, y}; }
inline GpRectF MakeGPRect(float x, float y, float w, float h) { return {x, y, w, h}; }

inline ARGB MakeARGBColor(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
inline ARGB MakeOpaqueColor(unsigned r, unsigned g, unsigned b) { return MakeARGBColor(255, r, g, b); }
// A colour (system colours resolved) with full alpha.
ARGB ColorToARGB(TColor color);
// A colour (system colours resolved) at the given alpha; alpha 0 is fully transparent.
ARGB ColorToGPColor(std::uint8_t alpha, TColor color);
inline std::uint8_t ARGBRed(ARGB c) { return (c >> 16) & 0xFF; }
inline std::uint8_t ARGBGreen(ARGB c) { return (c >> 8) & 0xFF; }
inline std::uint8_t ARGBBlue(ARGB c) { return c & 0xFF; }

// Starts the drawing layer once per process (the wrappers call it; shut down at exit).
void EnsureGdiplusStarted();

class TGdiplusBase {
public:
  TGdiplusBase(const TGdiplusBase&) = delete;
  TGdiplusBase& operator=(const TGdiplusBase&) = delete;
  GpStatus LastStatus() const { return lastStatus_; }

protected:
  TGdiplusBase() { EnsureGdiplusStarted(); }
  ~TGdiplusBase() = default;
  // Keeps a failure as the last status and passes every status on.
  GpStatus SetStatus(GpStatus status) {
    if (status != StatusOk) lastStatus_ = status;
    return status;
  }
  GpStatus lastStatus_ = StatusOk;
};

class TGPMatrix;
class TGPRegion;
class TGPGraphicsPath;
class TGPBrush;
class TGPPen;
class TGPImage;
class TGPImageAttributes;
class TGPFont;
class TGPStringFormat;

class TGPGraphics : public TGdiplusBase {
public:
  explicit TGPGraphics(TCanvas& canvas);
  ~TGPGraphics();
  GpGraphics* Native() const { return native_; }

  GpStatus SetSmoothingMode(int mode);
  int GetSmoothingMode();  // -1 when the call fails
  GpStatus SetTextRenderingHint(int hint);
  GpStatus SetTransform(const TGPMatrix* matrix);
  GpStatus ResetTransform();
  GpStatus SetClip(const TGPRegion* region, int combineMode = 0);
  GpStatus ResetClip();
  GpStatus FillRectangle(const TGPBrush* brush, float x, float y, float w, float h);
  GpStatus FillRectangleF(const TGPBrush* brush, const GpRectF& rect);
  GpStatus FillPath(const TGPBrush* brush, const TGPGraphicsPath* path);
  GpStatus FillEllipse(const TGPBrush* brush, float x, float y, float w, float h);
  GpStatus DrawPath(const TGPPen* pen, const TGPGraphicsPath* path);
  GpStatus DrawRectangle(const TGPPen* pen, float x, float y, float w, float h);
  GpStatus DrawRectangleF(const TGPPen* pen, const GpRectF& rect);
  GpStatus DrawEllipse(const TGPPen* pen, float x, float y, float w, float h);
  GpStatus DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
  GpStatus DrawImageAt(const TGPImage* image, int x, int y);
  GpStatus DrawImageRect(const TGPImage* image, int x, int y, int w, int h);
  GpStatus DrawImageRectRect(const TGPImage* image, const GpRectF& dest, float sx, float sy, float sw, float sh,
                             int srcUnit, const TGPImageAttributes* attributes);
  GpStatus MeasureString(const std::u16string& text, int length, const TGPFont* font, const GpRectF& layout,
                         const TGPStringFormat* format, GpRectF& bounds);
  // Windows-1252 text.
  GpStatus DrawAnsiString(const std::string& text, int length, const TGPFont* font, const GpRectF& layout,
                          const TGPStringFormat* format, const TGPBrush* brush);
  GpStatus DrawString(const std::u16string& text, int length, const TGPFont* font, const GpRectF& layout,
                      const TGPStringFormat* format, const TGPBrush* brush);

private:
  GpGraphics* native_ = nullptr;
  std::unique_ptr<TGPFont> font_;  // a cached font, owned
};

class TGPPen : public TGdiplusBase {
public:
  TGPPen(ARGB color, float width = 1.0f);
  ~TGPPen();
  GpPen* Native() const { return native_; }
  GpStatus SetDashStyle(int style);

private:
  GpPen* native_ = nullptr;
};

class TGPBrush : public TGdiplusBase {
public:
  ~TGPBrush();
  GpBrush* Native() const { return native_; }

protected:
  TGPBrush() = default;
  GpBrush* native_ = nullptr;
};

class TGPSolidBrush : public TGPBrush {
public:
  explicit TGPSolidBrush(ARGB color);
};

class TGPHatchBrush : public TGPBrush {
public:
  TGPHatchBrush(int hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
};

class TGPTextureBrush : public TGPBrush {
public:
  TGPTextureBrush(const TGPImage* image, int wrapMode = 0);
};

class TGPLinearGradientBrush : public TGPBrush {
public:
  TGPLinearGradientBrush(const GpPointF& point1, const GpPointF& point2, ARGB color1, ARGB color2);
  // Mode 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal.
  TGPLinearGradientBrush(const GpRectF& rect, ARGB color1, ARGB color2, int mode);
  TGPLinearGradientBrush(const GpRectF& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable);
  GpStatus SetGammaCorrection(bool useGammaCorrection);
};

class TGPPathGradientBrush : public TGPBrush {
public:
  explicit TGPPathGradientBrush(const TGPGraphicsPath* path);
  GpStatus SetCenterColor(ARGB color);
  GpStatus SetCenterPoint(const GpPoint& point);
  GpStatus SetCenterPointF(const GpPointF& point);
  int GetPointCount();
  // Sets nothing (status 2) unless 0 < count <= the point count; count becomes the number set.
  GpStatus SetSurroundColors(const ARGB* colors, int& count);
  GpStatus SetInterpolationColors(const ARGB* colors, const float* positions, int count);
  GpStatus SetWrapMode(int mode);
};

class TGPGraphicsPath : public TGdiplusBase {
public:
  explicit TGPGraphicsPath(int fillMode = 0);
  ~TGPGraphicsPath();
  GpPath* Native() const { return native_; }
  GpStatus Reset();
  GpStatus CloseFigure();
  GpStatus AddLine(float x1, float y1, float x2, float y2);
  GpStatus AddArc(float x, float y, float w, float h, float startAngle, float sweepAngle);
  GpStatus AddEllipse(float x, float y, float w, float h);
  GpStatus AddEllipseRect(const GpRectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
  GpStatus AddPolygon(const GpPoint* points, int count);

private:
  GpPath* native_ = nullptr;
};

class TGPRegion : public TGdiplusBase {
public:
  explicit TGPRegion(const GpRectF& rect);
  explicit TGPRegion(const TGPGraphicsPath* path);
  ~TGPRegion();
  GpRegion* Native() const { return native_; }

private:
  GpRegion* native_ = nullptr;
};

class TGPMatrix : public TGdiplusBase {
public:
  TGPMatrix();
  ~TGPMatrix();
  GpMatrix* Native() const { return native_; }
  // Rotation by angle degrees about the centre; order 0 prepends, any other value appends.
  GpStatus RotateAt(float angle, const GpPointF& centre, int order = 0);

private:
  GpMatrix* native_ = nullptr;
};

class TGPStringFormat : public TGdiplusBase {
public:
  explicit TGPStringFormat(int formatFlags = 0, int language = 0);
  ~TGPStringFormat();
  GpStringFormat* Native() const { return native_; }
  GpStatus SetAlignment(int align);
  GpStatus SetLineAlignment(int align);
  GpStatus SetTrimming(int trimming);
  GpStatus SetHotkeyPrefix(int prefix);

private:
  GpStringFormat* native_ = nullptr;
};

class TGPFontFamily : public TGdiplusBase {
public:
  explicit TGPFontFamily(const std::u16string& name, void* collection = nullptr);
  ~TGPFontFamily();
  GpFontFamily* Native() const { return native_; }

private:
  GpFontFamily* native_ = nullptr;
};

class TGPFont : public TGdiplusBase {
public:
  // Style bits 1 bold, 2 italic, 4 underline; unit 3 = point.
  TGPFont(const TGPFontFamily* family, float size, int style = 0, int unit = 3);
  ~TGPFont();
  GpFont* Native() const { return native_; }

private:
  GpFont* native_ = nullptr;
};

class TGPImage : public TGdiplusBase {
public:
  // Decodes the encoded picture bytes (the bytes are not kept).
  TGPImage(const std::uint8_t* data, std::size_t size, bool useICM = false);
  // The stream from its position to its end.
  explicit TGPImage(TStream& stream, bool useICM = false);
  ~TGPImage();
  GpImage* Native() const { return native_; }
  unsigned GetWidth();   // 0 when the call fails
  unsigned GetHeight();  // 0 when the call fails
  int GetPixelFormat();
  int GetPixelFormatSize() { return (GetPixelFormat() >> 8) & 0xFF; }
  bool HasAlpha() { return (GetPixelFormat() & 0x40000) != 0; }
  bool IsIndexed() { return (GetPixelFormat() & 0x10000) != 0; }
  // 1 memory bitmap, 2 BMP, 3 EMF, 4 WMF, 5 JPEG, 6 PNG, 7 GIF, 8 TIFF, 9 EXIF, 10 icon, 0 other.
  int GetFormat();

protected:
  GpImage* native_ = nullptr;
};

class TGPBitmap : public TGPImage {
public:
  using TGPImage::TGPImage;
  GpStatus GetPixel(int x, int y, ARGB& color);
};

class TGPImageAttributes : public TGdiplusBase {
public:
  TGPImageAttributes();
  ~TGPImageAttributes();
  GpImageAttributes* Native() const { return native_; }
  GpStatus SetColorKey(ARGB low, ARGB high, int adjustType = 0);

private:
  GpImageAttributes* native_ = nullptr;
};
