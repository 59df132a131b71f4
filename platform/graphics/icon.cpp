/*
 * Holds one picture in image_, null for an empty icon and otherwise premultiplied ARGB32, and
 * moves it between encoded bytes, bitmaps and a canvas. Loading and taking over a bitmap both end
 * in SetImage, which sets that format. Drawing and saving leave the stored picture unchanged.
 */
#include "platform/graphics/icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_graphics.h"

TIcon::TIcon() : image_(std::make_unique<QImage>()) {}
TIcon::TIcon(const TIcon& other) : TGraphic(other), image_(std::make_unique<QImage>(*other.image_)) {}
TIcon& TIcon::operator=(const TIcon& other) {
  if (this != &other) {
    TGraphic::operator=(other);
    *image_ = *other.image_;
  }
  return *this;
}
TIcon::~TIcon() = default;

int TIcon::Width() const { return image_->width(); }
int TIcon::Height() const { return image_->height(); }

const QImage& TIcon::Image() const { return *image_; }

void TIcon::SetImage(const QImage& image) {
  *image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TIcon::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage best;
  // An icon file holds several sizes: the largest is kept.
  do {
    QImage frame = reader.read();
    // The strict comparison keeps the first of equally large frames, and a frame that fails to
    // read is skipped. Of 16 x 16 and 48 x 48 the second wins, 2304 pixels against 256.
    if (!frame.isNull() && frame.width() * frame.height() > best.width() * best.height()) best = frame;
  } while (reader.jumpToNextImage());
  // Thrown before SetImage, so a failed load leaves the old picture in place.
  if (best.isNull()) throw EInvalidGraphic("Icon image is not valid");
  SetImage(best);
}

std::vector<std::uint8_t> TIcon::SaveToBytes() {
  if (Empty()) throw EInvalidGraphic("Cannot write an empty icon");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image_->save(&buffer, "ICO")) {
    // The failed attempt may have left bytes behind, so the buffer is emptied and rewound before
    // the PNG is written.
    bytes.clear();
    buffer.seek(0);
    if (!image_->save(&buffer, "PNG")) throw EInvalidGraphic("Cannot write the icon");
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void TIcon::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty() || dest.IsEmpty()) return;
  QPainter* p = canvas.Painter();
  if (p == nullptr) return;
  // Saved and restored so that the smoothing hint and composition mode do not carry over to later
  // drawing.
  p->save();
  if (dest.Width() != Width() || dest.Height() != Height()) p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->drawImage(ToQRect(dest), *image_);
  p->restore();
}

std::unique_ptr<TGraphic> TIcon::Clone() const { return std::make_unique<TIcon>(*this); }

void TIcon::AssignBitmap(const TBitmap& bitmap) {
  QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
  if (bitmap.Transparent() && !image.isNull()) {
    // Read before the loop, which clears this pixel too. Forcing alpha to 255 on both sides
    // compares colour alone: 0x80FF00FF matches the key 0xFFFF00FF.
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
  }
  SetImage(image);
}
