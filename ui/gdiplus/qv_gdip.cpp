/*
 * Wraps the flat GDI+ calls in classes that hold a native handle and release it in their
 * destructor. Constructors and methods report the outcome of the flat call as a status, so a
 * failed creation shows only when LastStatus is asked. Wrapper objects passed as arguments are
 * unpacked to their native handles, and a null pointer goes on as a null handle. GDI+ itself is
 * started at most once per process and shut down at exit.
 */
#include "ui/gdiplus/qv_gdip.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/base/streams.h"
#include "platform/base/textconv.h"

namespace {

std::uintptr_t processToken = 0;

void ShutdownAtExit() { GdiplusShutdown(processToken); }

}  // namespace

void EnsureGdiplusStarted() {
  static std::once_flag once;
  // Later calls, from whichever thread, wait for the first one and then do nothing. A failed start
  // is not tried again, as the lambda still returns normally. The exit handler is registered only
  // after a successful start, so shutdown does not run with a token that was not issued.
  std::call_once(once, [] {
    const GdiplusStartupInput input;
    if (GdiplusStartup(&processToken, &input) == StatusOk) std::atexit(ShutdownAtExit);
  });
}

ARGB ColorToARGB(TColor color) { return ColorToGPColor(255, color); }

ARGB ColorToGPColor(std::uint8_t alpha, TColor color) {
  // A Windows colour value keeps red in its low byte while ARGB keeps blue there, so the channels
  // are taken apart and put together again: 0x0000FF, red, with alpha 255 becomes 0xFFFF0000.
  const std::uint32_t rgb = ColorToRGB(color);
  return MakeARGBColor(alpha, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// --- graphics

TGPGraphics::TGPGraphics(TCanvas& canvas) { lastStatus_ = GdipCreateFromCanvas(&canvas, &native_); }

TGPGraphics::~TGPGraphics() {
  // Members are otherwise destroyed after this body, so font_ is released by hand to be gone
  // before the graphics handle is deleted.
  font_.reset();
  if (native_ != nullptr) GdipDeleteGraphics(native_);
}

GpStatus TGPGraphics::SetSmoothingMode(int mode) { return SetStatus(GdipSetSmoothingMode(native_, mode)); }

int TGPGraphics::GetSmoothingMode() {
  int mode = -1;
  if (SetStatus(GdipGetSmoothingMode(native_, &mode)) != StatusOk) return -1;
  return mode;
}

GpStatus TGPGraphics::SetTextRenderingHint(int hint) { return SetStatus(GdipSetTextRenderingHint(native_, hint)); }

// The matrix stays in force for later drawing until ResetTransform, which is why
// TGDIPPicture::Draw pairs the two calls.
GpStatus TGPGraphics::SetTransform(const TGPMatrix* matrix) {
  return SetStatus(GdipSetWorldTransform(native_, matrix ? matrix->Native() : nullptr));
}

GpStatus TGPGraphics::ResetTransform() { return SetStatus(GdipResetWorldTransform(native_)); }

GpStatus TGPGraphics::SetClip(const TGPRegion* region, int combineMode) {
  // combineMode tells how the region is joined with the clip already in force, so successive calls
  // can build on each other until ResetClip.
  return SetStatus(GdipSetClipRegion(native_, region ? region->Native() : nullptr, combineMode));
}

GpStatus TGPGraphics::ResetClip() { return SetStatus(GdipResetClip(native_)); }

GpStatus TGPGraphics::FillRectangle(const TGPBrush* brush, float x, float y, float w, float h) {
  return SetStatus(GdipFillRectangle(native_, brush ? brush->Native() : nullptr, x, y, w, h));
}

GpStatus TGPGraphics::FillRectangleF(const TGPBrush* brush, const GpRectF& r) {
  return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}

GpStatus TGPGraphics::FillPath(const TGPBrush* brush, const TGPGraphicsPath* path) {
  return SetStatus(GdipFillPath(native_, brush ? brush->Native() : nullptr, path ? path->Native() : nullptr));
}

GpStatus TGPGraphics::FillEllipse(const TGPBrush* brush, float x, float y, float w, float h) {
  return SetStatus(GdipFillEllipse(native_, brush ? brush->Native() : nullptr, x, y, w, h));
}

GpStatus TGPGraphics::DrawPath(const TGPPen* pen, const TGPGraphicsPath* path) {
  return SetStatus(GdipDrawPath(native_, pen ? pen->Native() : nullptr, path ? path->Native() : nullptr));
}

GpStatus TGPGraphics::DrawRectangle(const TGPPen* pen, float x, float y, float w, float h) {
  return SetStatus(GdipDrawRectangle(native_, pen ? pen->Native() : nullptr, x, y, w, h));
}

GpStatus TGPGraphics::DrawRectangleF(const TGPPen* pen, const GpRectF& r) {
  return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
}

GpStatus TGPGraphics::DrawEllipse(const TGPPen* pen, float x, float y, float w, float h) {
  return SetStatus(GdipDrawEllipse(native_, pen ? pen->Native() : nullptr, x, y, w, h));
}

GpStatus TGPGraphics::DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2) {
  return SetStatus(GdipDrawLine(native_, pen ? pen->Native() : nullptr, x1, y1, x2, y2));
}

GpStatus TGPGraphics::DrawImageAt(const TGPImage* image, int x, int y) {
  return SetStatus(GdipDrawImageI(native_, image ? image->Native() : nullptr, x, y));
}

GpStatus TGPGraphics::DrawImageRect(const TGPImage* image, int x, int y, int w, int h) {
  return SetStatus(GdipDrawImageRect(native_, image ? image->Native() : nullptr, float(x), float(y), float(w),
                                     float(h)));
}

// sx, sy, sw and sh choose the part of the image to draw, measured in srcUnit, and d is where it
// lands; differing sizes scale it. DrawKeyed passes its colour key through attributes, which may
// be null for a plain draw.
GpStatus TGPGraphics::DrawImageRectRect(const TGPImage* image, const GpRectF& d, float sx, float sy, float sw,
                                        float sh, int srcUnit, const TGPImageAttributes* attributes) {
  return SetStatus(GdipDrawImageRectRect(native_, image ? image->Native() : nullptr, d.X, d.Y, d.Width, d.Height, sx,
                                         sy, sw, sh, srcUnit, attributes ? attributes->Native() : nullptr));
}

GpStatus TGPGraphics::MeasureString(const std::u16string& text, int length, const TGPFont* font,
                                    const GpRectF& layout, const TGPStringFormat* format, GpRectF& bounds) {
  // A negative length means the whole text and a longer one is cut to it: for five characters, -1
  // and 9 both give 5, while 3 stays 3. The count is in UTF-16 units, so a surrogate pair takes
  // two.
  const int n = std::min<int>(length < 0 ? int(text.size()) : length, int(text.size()));
  return SetStatus(GdipMeasureString(native_, text.c_str(), n, font ? font->Native() : nullptr, &layout,
                                     format ? format->Native() : nullptr, &bounds));
}

GpStatus TGPGraphics::DrawAnsiString(const std::string& text, int length, const TGPFont* font, const GpRectF& layout,
                                     const TGPStringFormat* format, const TGPBrush* brush) {
  const std::size_t n = std::min<std::size_t>(length < 0 ? text.size() : std::size_t(length), text.size());
  // The length counts bytes of the Windows-1252 text, so the cut comes before the conversion:
  // "Hello" with length 3 converts only "Hel". DrawString then gets the converted text's own
  // length and has nothing left to trim.
  const std::u16string wide = Cp1252ToUtf16(std::string_view(text).substr(0, n));
  return DrawString(wide, int(wide.size()), font, layout, format, brush);
}

GpStatus TGPGraphics::DrawString(const std::u16string& text, int length, const TGPFont* font, const GpRectF& layout,
                                 const TGPStringFormat* format, const TGPBrush* brush) {
  // The same limit as in MeasureString, so measuring and drawing with equal arguments cover the
  // same characters.
  const int n = std::min<int>(length < 0 ? int(text.size()) : length, int(text.size()));
  return SetStatus(GdipDrawString(native_, text.c_str(), n, font ? font->Native() : nullptr, &layout,
                                  format ? format->Native() : nullptr, brush ? brush->Native() : nullptr));
}

// --- pens and brushes

TGPPen::TGPPen(ARGB color, float width) { lastStatus_ = GdipCreatePen1(color, width, 0, &native_); }

// The null test covers a pen whose creation gave no handle; the other wrappers' destructors follow
// the same rule.
TGPPen::~TGPPen() {
  if (native_ != nullptr) GdipDeletePen(native_);
}

GpStatus TGPPen::SetDashStyle(int style) { return SetStatus(GdipSetPenDashStyle(native_, style)); }

// The derived brushes only fill native_; their handle is released here, whichever call created it.
TGPBrush::~TGPBrush() {
  if (native_ != nullptr) GdipDeleteBrush(native_);
}

TGPSolidBrush::TGPSolidBrush(ARGB color) { lastStatus_ = GdipCreateSolidFill(color, &native_); }

TGPHatchBrush::TGPHatchBrush(int hatchStyle, ARGB foreColor, ARGB backColor) {
  lastStatus_ = GdipCreateHatchBrush(hatchStyle, foreColor, backColor, &native_);
}

TGPTextureBrush::TGPTextureBrush(const TGPImage* image, int wrapMode) {
  lastStatus_ = GdipCreateTexture(image ? image->Native() : nullptr, wrapMode, &native_);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const GpPointF& point1, const GpPointF& point2, ARGB color1,
                                               ARGB color2) {
  lastStatus_ = GdipCreateLineBrush(&point1, &point2, color1, color2, 0, &native_);
}

// The type of the fourth argument separates this constructor from the next: an int is a direction
// mode, a float an angle in degrees.
TGPLinearGradientBrush::TGPLinearGradientBrush(const GpRectF& rect, ARGB color1, ARGB color2, int mode) {
  lastStatus_ = GdipCreateLineBrushFromRect(&rect, color1, color2, mode, 0, &native_);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const GpRectF& rect, ARGB color1, ARGB color2, float angle,
                                               bool isAngleScalable) {
  lastStatus_ = GdipCreateLineBrushFromRectWithAngle(&rect, color1, color2, angle, isAngleScalable, 0, &native_);
}

GpStatus TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
  return SetStatus(GdipSetLineGammaCorrection(native_, useGammaCorrection));
}

TGPPathGradientBrush::TGPPathGradientBrush(const TGPGraphicsPath* path) {
  lastStatus_ = GdipCreatePathGradientFromPath(path ? path->Native() : nullptr, &native_);
}

GpStatus TGPPathGradientBrush::SetCenterColor(ARGB color) {
  SetStatus(GdipSetPathGradientCenterColor(native_, color));
  return lastStatus_;
}

GpStatus TGPPathGradientBrush::SetCenterPoint(const GpPoint& point) {
  return SetStatus(GdipSetPathGradientCenterPointI(native_, &point));
}

GpStatus TGPPathGradientBrush::SetCenterPointF(const GpPointF& point) {
  return SetStatus(GdipSetPathGradientCenterPoint(native_, &point));
}

int TGPPathGradientBrush::GetPointCount() {
  int count = 0;
  SetStatus(GdipGetPathGradientPointCount(native_, &count));
  return count;
}

// count goes both ways: the number of colours offered and, after success, the number set. It must
// lie between 1 and the path's point count: with 4 points, 3 is passed on while 5 or 0 returns
// StatusInvalidParameter.
GpStatus TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count) {
  if (colors != nullptr) {
    const int points = GetPointCount();
    if (points >= count && count > 0) {
      // The flat call writes through this pointer, so it gets a copy and the caller's count
      // changes only on success.
      int set = count;
      const GpStatus status = SetStatus(GdipSetPathGradientSurroundColorsWithCount(native_, colors, &set));
      if (status == StatusOk) count = set;
      return status;
    }
  }
  return SetStatus(StatusInvalidParameter);
}

// colors and positions run in parallel and must both hold count entries; positions go from 0 at
// the boundary to 1 at the centre.
GpStatus TGPPathGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count) {
  if (colors == nullptr || count < 1) return SetStatus(StatusInvalidParameter);
  return SetStatus(GdipSetPathGradientPresetBlend(native_, colors, positions, count));
}

GpStatus TGPPathGradientBrush::SetWrapMode(int mode) { return SetStatus(GdipSetPathGradientWrapMode(native_, mode)); }

// --- paths, regions, matrices

TGPGraphicsPath::TGPGraphicsPath(int fillMode) { lastStatus_ = GdipCreatePath(fillMode, &native_); }

TGPGraphicsPath::~TGPGraphicsPath() {
  if (native_ != nullptr) GdipDeletePath(native_);
}

GpStatus TGPGraphicsPath::Reset() { return SetStatus(GdipResetPath(native_)); }
GpStatus TGPGraphicsPath::CloseFigure() { return SetStatus(GdipClosePathFigure(native_)); }

GpStatus TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
  return SetStatus(GdipAddPathLine(native_, x1, y1, x2, y2));
}

// Angles are in degrees, clockwise from the x axis, and the rectangle bounds the full ellipse the
// arc is cut from.
GpStatus TGPGraphicsPath::AddArc(float x, float y, float w, float h, float startAngle, float sweepAngle) {
  return SetStatus(GdipAddPathArc(native_, x, y, w, h, startAngle, sweepAngle));
}

GpStatus TGPGraphicsPath::AddEllipse(float x, float y, float w, float h) {
  return SetStatus(GdipAddPathEllipse(native_, x, y, w, h));
}

GpStatus TGPGraphicsPath::AddPolygon(const GpPoint* points, int count) {
  return SetStatus(GdipAddPathPolygonI(native_, points, count));
}

TGPRegion::TGPRegion(const GpRectF& rect) { lastStatus_ = GdipCreateRegionRect(&rect, &native_); }

TGPRegion::TGPRegion(const TGPGraphicsPath* path) {
  lastStatus_ = GdipCreateRegionPath(path ? path->Native() : nullptr, &native_);
}

TGPRegion::~TGPRegion() {
  if (native_ != nullptr) GdipDeleteRegion(native_);
}

TGPMatrix::TGPMatrix() { lastStatus_ = GdipCreateMatrix(&native_); }

TGPMatrix::~TGPMatrix() {
  if (native_ != nullptr) GdipDeleteMatrix(native_);
}

// Both orders turn about c by moving c to the origin, rotating and moving back: (30, 20) as c goes
// to (0, 0), stays there and returns to (30, 20). With a nonzero order each step is appended, so
// the calls stand in that sequence. With order 0 each step is put in front of the earlier ones, so
// the calls stand in reverse to act on points in the same sequence.
GpStatus TGPMatrix::RotateAt(float angle, const GpPointF& c, int order) {
  GpStatus status;
  if (order != 0) {
    status = SetStatus(GdipTranslateMatrix(native_, -c.X, -c.Y, 1));
    if (status == StatusOk) status = SetStatus(GdipRotateMatrix(native_, angle, 1));
    if (status == StatusOk) status = SetStatus(GdipTranslateMatrix(native_, c.X, c.Y, 1));
  } else {
    status = SetStatus(GdipTranslateMatrix(native_, c.X, c.Y, 0));
    // Each step runs only if the one before succeeded; a failure midway leaves the earlier steps
    // in the matrix.
    if (status == StatusOk) status = SetStatus(GdipRotateMatrix(native_, angle, 0));
    if (status == StatusOk) status = SetStatus(GdipTranslateMatrix(native_, -c.X, -c.Y, 0));
  }
  return status;
}

// --- text

TGPStringFormat::TGPStringFormat(int formatFlags, int language) {
  lastStatus_ = GdipCreateStringFormat(formatFlags, language, &native_);
}

TGPStringFormat::~TGPStringFormat() {
  if (native_ != nullptr) GdipDeleteStringFormat(native_);
}

GpStatus TGPStringFormat::SetAlignment(int align) { return SetStatus(GdipSetStringFormatAlign(native_, align)); }
GpStatus TGPStringFormat::SetLineAlignment(int align) {
  return SetStatus(GdipSetStringFormatLineAlign(native_, align));
}
GpStatus TGPStringFormat::SetTrimming(int trimming) {
  return SetStatus(GdipSetStringFormatTrimming(native_, trimming));
}
GpStatus TGPStringFormat::SetHotkeyPrefix(int prefix) {
  return SetStatus(GdipSetStringFormatHotkeyPrefix(native_, prefix));
}

// A null collection makes GDI+ look among the installed fonts; a name it cannot find shows up in
// lastStatus_.
TGPFontFamily::TGPFontFamily(const std::u16string& name, void* collection) {
  lastStatus_ = GdipCreateFontFamilyFromName(name.c_str(), collection, &native_);
}

TGPFontFamily::~TGPFontFamily() {
  if (native_ != nullptr) GdipDeleteFontFamily(native_);
}

TGPFont::TGPFont(const TGPFontFamily* family, float size, int style, int unit) {
  lastStatus_ = GdipCreateFont(family ? family->Native() : nullptr, size, style, unit, &native_);
}

TGPFont::~TGPFont() {
  if (native_ != nullptr) GdipDeleteFont(native_);
}

// --- images

TGPImage::TGPImage(const std::uint8_t* data, std::size_t size, bool) {
  lastStatus_ = GdipLoadImageFromBytes(data, size, &native_);
}

TGPImage::TGPImage(TStream& stream, bool) {
  std::vector<std::uint8_t> bytes;
  const std::int64_t left = stream.Size() - stream.Position();
  if (left > 0) {
    bytes.resize(static_cast<std::size_t>(left));
    // Read may deliver less than asked for, so the buffer is cut to the real count and the loader
    // sees no trailing zeros that were not in the stream.
    bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), left)));
  }
  lastStatus_ = GdipLoadImageFromBytes(bytes.data(), bytes.size(), &native_);
}

TGPImage::~TGPImage() {
  if (native_ != nullptr) GdipDisposeImage(native_);
}

unsigned TGPImage::GetWidth() {
  unsigned w = 0;
  // Zero stands for a failed query; BottomLeft relies on the same rule in GetHeight to skip an
  // image that did not load.
  if (SetStatus(GdipGetImageWidth(native_, &w)) != StatusOk) return 0;
  return w;
}

unsigned TGPImage::GetHeight() {
  unsigned h = 0;
  if (SetStatus(GdipGetImageHeight(native_, &h)) != StatusOk) return 0;
  return h;
}

int TGPImage::GetPixelFormat() {
  int format = 0;
  SetStatus(GdipGetImagePixelFormat(native_, &format));
  return format;
}

int TGPImage::GetFormat() {
  int format = 0;
  if (SetStatus(GdipGetImageRawFormat(native_, &format)) != StatusOk) return 0;
  return format;
}

// The flat call writes color through the reference, so a caller gives it a starting value for the
// case of failure, as BottomLeft does.
GpStatus TGPBitmap::GetPixel(int x, int y, ARGB& color) { return SetStatus(GdipBitmapGetPixel(native_, x, y, &color)); }

TGPImageAttributes::TGPImageAttributes() { lastStatus_ = GdipCreateImageAttributes(&native_); }

TGPImageAttributes::~TGPImageAttributes() {
  if (native_ != nullptr) GdipDisposeImageAttributes(native_);
}

// Pixels whose channels all lie between those of low and high, ends included, are left out:
// 0xFF101010 to 0xFF202020 drops 0xFF181818 but keeps 0xFF181830, whose blue is too high.
GpStatus TGPImageAttributes::SetColorKey(ARGB low, ARGB high, int adjustType) {
  return SetStatus(GdipSetImageAttributesColorKeys(native_, adjustType, true, low, high));
}
