// Stands in for the 8-bit device-independent bitmap with a grey palette: a pf8bit TBitmap keeps
// one byte per pixel (its grey level); switching the pixel format converts the pixels.
#include <QImage>

#include "platform/graphics/bitmap.h"

int TBitmap::StorageFormat() const {
  return pixelFormat_ == TPixelFormat::pf8bit ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pixelFormat_) return;
  const bool wasGrey = pixelFormat_ == TPixelFormat::pf8bit;
  pixelFormat_ = format;
  if (wasGrey != (format == TPixelFormat::pf8bit) && !image_->isNull()) SetImage(image_->copy());
}

std::uint8_t* TBitmap::ScanLineBytes(int y) {
  ReleaseCanvas();
  if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
  return image_->scanLine(y);
}
