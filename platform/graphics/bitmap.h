// Pictures in memory: the graphic base class and the 32-bit bitmap. Stands in for the GUI
// framework's TGraphic and TBitmap (device-independent 32-bit pixels, blue in the lowest byte of a
// pixel as in a Windows DIB) with BMP files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/base/exception.h"
#include "platform/graphics/graphics.h"

class QImage;
class TStream;

// A picture file or stream that is not of the expected kind or is damaged.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

class TGraphic {
public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  // File names are Windows-1252; a missing file raises EFOpenError (platform/base/streams.h).
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName);
  // From the stream's position to its end.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromBytes(const std::vector<std::uint8_t>& data) = 0;
  virtual std::vector<std::uint8_t> SaveToBytes() = 0;
  // Draws the picture scaled into the rectangle.
  virtual void Draw(TCanvas& canvas, const TRect& dest) = 0;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

protected:
  bool transparent_ = false;
};

// pf8bit keeps one grey byte per pixel (bitmap_grey.cpp); the others keep 32-bit pixels, and
// pf24bit only records that the bitmap stands for a 24-bit one.
enum class TPixelFormat { pfDevice, pf8bit, pf24bit, pf32bit };

class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int width, int height);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  // Keeps the pixels that stay inside; new pixels get the canvas brush colour.
  void SetSize(int width, int height);
  // The bitmap's pixels made anew at the size and left unset, for a caller that writes every one
  // of them next (a fill of megabytes that would only be written over).
  void SetSizeForOverwrite(int width, int height);
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  // Switching to or from pf8bit converts the pixels (colours become grey levels).
  void SetPixelFormat(TPixelFormat format);

  TCanvas& Canvas();
  // Row y of 32-bit pixels (0x00RRGGBB values, blue in the lowest byte); raises EInvalidGraphic
  // for a pf8bit bitmap.
  std::uint32_t* ScanLine(int y);
  // Row y as stored: one byte per pixel for pf8bit, four otherwise.
  std::uint8_t* ScanLineBytes(int y);

  void Assign(const TGraphic& source);
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;  // BMP
  std::vector<std::uint8_t> SaveToBytes() override;                   // BMP, 32 bit
  void Draw(TCanvas& canvas, const TRect& dest) override;
  std::unique_ptr<TGraphic> Clone() const override;

  // --- platform internals
  QImage& Image();
  const QImage& Image() const;
  void SetImage(const QImage& image);

private:
  class BitmapCanvas;
  void ReleaseCanvas();
  // The QImage format that holds pixels of the current pixel format.
  int StorageFormat() const;
  std::unique_ptr<QImage> image_;
  std::unique_ptr<BitmapCanvas> canvas_;
  TPixelFormat pixelFormat_ = TPixelFormat::pf32bit;
};
