// The flat drawing interface of the smoothly drawn controls: anti-aliased shapes, gradients,
// path gradients, hatches, textures, semi-transparent fills, pictures and text. Stands in for
// the GDI+ flat API (the calls, status codes, enumeration values and colour layout the controls
// use) and draws with QPainter on the surface of a canvas.
//
// Every call returns a status (StatusOk = 0) and never throws. Objects are created through
// out-parameters and deleted by the matching delete call; deleting null is harmless. Colours are
// 32-bit ARGB: alpha in bits 24-31, then red, green, blue.
#pragma once

#include <cstddef>
#include <cstdint>

class TCanvas;

using ARGB = std::uint32_t;

enum GpStatus : int {
  StatusOk = 0,
  StatusGenericError = 1,
  StatusInvalidParameter = 2,
  StatusOutOfMemory = 3,
  StatusObjectBusy = 4,
  StatusInsufficientBuffer = 5,
  StatusNotImplemented = 6,
  StatusWin32Error = 7,
  StatusWrongState = 8,
  StatusAborted = 9,
  StatusFileNotFound = 10,
  StatusValueOverflow = 11,
  StatusAccessDenied = 12,
  StatusUnknownImageFormat = 13,
  StatusFontFamilyNotFound = 14,
  StatusFontStyleNotFound = 15,
  StatusNotTrueTypeFont = 16,
  StatusUnsupportedVersion = 17,
  StatusNotInitialized = 18,
};

struct GpPointF {
  float X = 0;
  float Y = 0;
};
struct GpPoint {
  int X = 0;
  int Y = 0;
};
struct GpRectF {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

// Smoothing modes: 0 default, 1 high speed, 2 high quality, 3 none, 4 anti-alias (2 and 4 smooth).
// Text rendering hints: 0 system, 1 single bit per pixel grid fit, 2 single bit per pixel,
// 3 anti-alias grid fit, 4 anti-alias, 5 ClearType grid fit.
// Wrap modes: 0 tile, 1 tile flip x, 2 tile flip y, 3 tile flip xy, 4 clamp.
// Linear gradient modes: 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal.
// Matrix order: 0 prepend, 1 append. Combine mode of clips: 0 replace, 1 intersect.
// Dash styles: 0 solid, 1 dash, 2 dot, 3 dash dot, 4 dash dot dot.
// Font styles: 1 bold, 2 italic, 4 underline, 8 strike-out. Units: 0 world, 2 pixel, 3 point.
// String format flags: 0x1000 no wrap. Alignment: 0 near, 1 centre, 2 far.
// Hatch styles 0 (horizontal) to 52 (solid diamond), see HatchStyleCount.
constexpr int HatchStyleCount = 53;

// Image formats as the raw-format query reports them.
enum GpImageFormat : int {
  ImageFormatUnknown = 0,
  ImageFormatMemoryBmp = 1,
  ImageFormatBMP = 2,
  ImageFormatEMF = 3,
  ImageFormatWMF = 4,
  ImageFormatJPEG = 5,
  ImageFormatPNG = 6,
  ImageFormatGIF = 7,
  ImageFormatTIFF = 8,
  ImageFormatEXIF = 9,
  ImageFormatIcon = 10,
};

// Pixel formats: bits 8-15 the bits per pixel, bit 16 indexed, bit 18 alpha.
constexpr int PixelFormat1bppIndexed = 0x00030101;
constexpr int PixelFormat4bppIndexed = 0x00030402;
constexpr int PixelFormat8bppIndexed = 0x00030803;
constexpr int PixelFormat24bppRGB = 0x00021808;
constexpr int PixelFormat32bppRGB = 0x00022009;
constexpr int PixelFormat32bppARGB = 0x0026200A;

struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpPath;
struct GpRegion;
struct GpMatrix;
struct GpStringFormat;
struct GpFontFamily;
struct GpFont;
struct GpImage;
struct GpImageAttributes;

// --- start-up and shut-down (once per process; creating objects needs a started layer)
struct GdiplusStartupInput {
  std::uint32_t GdiplusVersion = 1;
  bool SuppressBackgroundThread = true;
  bool SuppressExternalCodecs = false;
};
GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input);
void GdiplusShutdown(std::uintptr_t token);
bool GdiplusStarted();

// --- graphics on a canvas (its surface, transform and clip as they are now)
GpStatus GdipCreateFromCanvas(TCanvas* canvas, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, int mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, int* mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, int hint);
GpStatus GdipGetDpiY(GpGraphics* graphics, float* dpi);
GpStatus GdipSetWorldTransform(GpGraphics* graphics, const GpMatrix* matrix);
GpStatus GdipResetWorldTransform(GpGraphics* graphics);
GpStatus GdipSetClipRegion(GpGraphics* graphics, const GpRegion* region, int combineMode);
GpStatus GdipSetClipPath(GpGraphics* graphics, const GpPath* path, int combineMode);
GpStatus GdipResetClip(GpGraphics* graphics);
GpStatus GdipFillRectangle(GpGraphics* graphics, const GpBrush* brush, float x, float y, float w, float h);
GpStatus GdipFillPath(GpGraphics* graphics, const GpBrush* brush, const GpPath* path);
GpStatus GdipFillEllipse(GpGraphics* graphics, const GpBrush* brush, float x, float y, float w, float h);
GpStatus GdipFillRegion(GpGraphics* graphics, const GpBrush* brush, const GpRegion* region);
GpStatus GdipDrawPath(GpGraphics* graphics, const GpPen* pen, const GpPath* path);
GpStatus GdipDrawRectangle(GpGraphics* graphics, const GpPen* pen, float x, float y, float w, float h);
GpStatus GdipDrawEllipse(GpGraphics* graphics, const GpPen* pen, float x, float y, float w, float h);
GpStatus GdipDrawLine(GpGraphics* graphics, const GpPen* pen, float x1, float y1, float x2, float y2);
GpStatus GdipDrawImageI(GpGraphics* graphics, const GpImage* image, int x, int y);
GpStatus GdipDrawImageRect(GpGraphics* graphics, const GpImage* image, float x, float y, float w, float h);
// Source unit 2 (pixel) is the one supported; a colour key in the attributes makes the keyed
// pixels transparent.
GpStatus GdipDrawImageRectRect(GpGraphics* graphics, const GpImage* image, float dx, float dy, float dw, float dh,
                               float sx, float sy, float sw, float sh, int srcUnit,
                               const GpImageAttributes* attributes);
GpStatus GdipMeasureString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds);
GpStatus GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);

// --- pens
GpStatus GdipCreatePen1(ARGB color, float width, int unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenDashStyle(GpPen* pen, int dashStyle);

// --- brushes
GpStatus GdipDeleteBrush(GpBrush* brush);
GpStatus GdipCreateSolidFill(ARGB color, GpBrush** brush);
GpStatus GdipCreateHatchBrush(int hatchStyle, ARGB foreColor, ARGB backColor, GpBrush** brush);
// Tiles the image from the surface's origin; the image is copied.
GpStatus GdipCreateTexture(const GpImage* image, int wrapMode, GpBrush** brush);
GpStatus GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2, int wrapMode,
                             GpBrush** brush);
GpStatus GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, int mode, int wrapMode,
                                     GpBrush** brush);
GpStatus GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB color1, ARGB color2, float angle,
                                              bool isAngleScalable, int wrapMode, GpBrush** brush);
GpStatus GdipSetLineGammaCorrection(GpBrush* brush, bool useGammaCorrection);
// The path's points are copied; the brush's centre starts at their centroid, the centre colour
// and the surround colour white.
GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush);
GpStatus GdipSetPathGradientCenterColor(GpBrush* brush, ARGB color);
GpStatus GdipSetPathGradientCenterPoint(GpBrush* brush, const GpPointF* point);
GpStatus GdipSetPathGradientCenterPointI(GpBrush* brush, const GpPoint* point);
GpStatus GdipGetPathGradientPointCount(const GpBrush* brush, int* count);
// Count in: the number of colours given; out: the number set. More colours than points fail.
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const ARGB* colors, int* count);
// Positions from 0 (the outline) to 1 (the centre), ascending, the first 0 and the last 1.
GpStatus GdipSetPathGradientPresetBlend(GpBrush* brush, const ARGB* colors, const float* positions, int count);
GpStatus GdipSetPathGradientWrapMode(GpBrush* brush, int wrapMode);

// --- paths
GpStatus GdipCreatePath(int fillMode, GpPath** path);  // 0 alternate, 1 winding
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipResetPath(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2);
GpStatus GdipAddPathArc(GpPath* path, float x, float y, float w, float h, float startAngle, float sweepAngle);
GpStatus GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h);
GpStatus GdipAddPathPolygonI(GpPath* path, const GpPoint* points, int count);
GpStatus GdipGetPointCount(const GpPath* path, int* count);

// --- regions and matrices
GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
GpStatus GdipCreateRegionPath(const GpPath* path, GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);
GpStatus GdipCreateMatrix(GpMatrix** matrix);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
GpStatus GdipTranslateMatrix(GpMatrix* matrix, float dx, float dy, int order);
GpStatus GdipRotateMatrix(GpMatrix* matrix, float angle, int order);
// m11, m12, m21, m22, dx, dy.
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, float* elements);
GpStatus GdipTransformMatrixPoints(const GpMatrix* matrix, GpPointF* points, int count);

// --- text
GpStatus GdipCreateStringFormat(int flags, int language, GpStringFormat** format);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, int align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, int align);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, int trimming);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, int prefix);
// Known names are the installed families and the names the forms use for them ("Arial",
// "Tahoma", ...); anything else is StatusFontFamilyNotFound. The collection must be null.
GpStatus GdipCreateFontFamilyFromName(const char16_t* name, void* collection, GpFontFamily** family);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
GpStatus GdipCreateFont(const GpFontFamily* family, float size, int style, int unit, GpFont** font);
GpStatus GdipDeleteFont(GpFont* font);

// --- images (decoded from their encoded bytes: JPEG, PNG, GIF, BMP, TIFF, icon)
GpStatus GdipLoadImageFromBytes(const std::uint8_t* data, std::size_t size, GpImage** image);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipGetImageWidth(const GpImage* image, unsigned* width);
GpStatus GdipGetImageHeight(const GpImage* image, unsigned* height);
GpStatus GdipGetImagePixelFormat(const GpImage* image, int* format);
GpStatus GdipGetImageRawFormat(const GpImage* image, int* format);
GpStatus GdipBitmapGetPixel(const GpImage* image, int x, int y, ARGB* color);
GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, int adjustType, bool enable, ARGB low,
                                         ARGB high);
// The format an encoded picture would decode as, from its first bytes.
int GdipSniffImageFormat(const std::uint8_t* data, std::size_t size);
// The size a JPEG stream's first frame header gives, without decoding; false when the stream has
// none before its end (damaged segment lengths end the scan).
bool JpegFrameSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
// Pictures of more pixels than this are not decoded (StatusOutOfMemory), whatever a small
// damaged file claims.
constexpr std::int64_t MaxImagePixels = 64 * 1024 * 1024;
