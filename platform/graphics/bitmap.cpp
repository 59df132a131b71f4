#include "platform/graphics/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>


#include "platform/graphics/pixel_memory.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/base/streams.h"



void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  const std::vector<std::uint8_t> bytes = SaveToBytes();
  TFileStream stream(fileName, fmCreate);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TGraphic::LoadFromStream(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  LoadFromBytes(bytes);
}

void TGraphic::SaveToStream(TStream& stream) {
  const std::vector<std::uint8_t> bytes = SaveToBytes();
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// The canvas of a bitmap draws on the bitmap's image.
class TBitmap::BitmapCanvas : public TCanvas {
public:
  explicit BitmapCanvas(TBitmap& owner) : owner_(owner) {}
  void Rebind() { BindDevice(owner_.image_.get(), owner_.Width(), owner_.Height()); }

protected:
  void BeforeDraw() override {}

private:
  TBitmap& owner_;
};

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other) : TGraphic(other), image_(std::make_unique<QImage>()) {
  const_cast<TBitmap&>(other).ReleaseCanvas();
  *image_ = other.image_->copy();
  pixelFormat_ = other.pixelFormat_;
}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) Assign(other);
  return *this;
}

TBitmap::~TBitmap() {
  if (canvas_) canvas_->Release();
}

void TBitmap::ReleaseCanvas() {
  if (canvas_) canvas_->Release();
}

int TBitmap::Width() const { return image_->isNull() ? 0 : image_->width(); }

int TBitmap::Height() const { return image_->isNull() ? 0 : image_->height(); }

void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == Width() && height == Height()) return;
  ReleaseCanvas();
  QImage next;
  if (width > 0 && height > 0) {
    next = QImage(width, height, static_cast<QImage::Format>(StorageFormat()));
    // A page-sized bitmap is megabytes of fresh memory, filled right below: in large pages its
    // first writes fault a few times rather than once per 4 KiB.
    if (!next.isNull()) AdviseLargePages(next.bits(), static_cast<std::size_t>(next.sizeInBytes()));
    const TColor fill = canvas_ ? canvas_->Brush().Color() : clWhite;
    next.fill(ToQColor(fill));
    if (!image_->isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, *image_);
    }
  }
  *image_ = next;
  if (canvas_) canvas_->Rebind();
}

void TBitmap::SetSizeForOverwrite(int width, int height) {
  ReleaseCanvas();
  QImage next;
  if (width > 0 && height > 0) {
    next = QImage(width, height, static_cast<QImage::Format>(StorageFormat()));
    if (!next.isNull()) AdviseLargePages(next.bits(), static_cast<std::size_t>(next.sizeInBytes()));
  }
  *image_ = next;
  if (canvas_) canvas_->Rebind();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<BitmapCanvas>(*this);
    canvas_->Rebind();
  }
  return *canvas_;
}

std::uint32_t* TBitmap::ScanLine(int y) {
  ReleaseCanvas();
  if (pixelFormat_ == TPixelFormat::pf8bit) throw EInvalidGraphic("An 8-bit bitmap has no 32-bit scan lines");
  return reinterpret_cast<std::uint32_t*>(ScanLineBytes(y));
}

QImage& TBitmap::Image() {
  ReleaseCanvas();
  return *image_;
}

const QImage& TBitmap::Image() const {
  const_cast<TBitmap*>(this)->ReleaseCanvas();
  return *image_;
}

void TBitmap::SetImage(const QImage& image) {
  ReleaseCanvas();
  if (image.isNull())
    *image_ = QImage();
  else
    *image_ = image.convertToFormat(static_cast<QImage::Format>(StorageFormat()));
  if (canvas_) canvas_->Rebind();
}

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    pixelFormat_ = bitmap->pixelFormat_;
    SetImage(bitmap->Image().copy());
    transparent_ = bitmap->transparent_;
    return;
  }
  // Any other graphic is drawn onto a bitmap of its size.
  ReleaseCanvas();
  *image_ = QImage();
  SetSize(source.Width(), source.Height());
  if (!source.Empty()) const_cast<TGraphic&>(source).Draw(Canvas(), Rect(0, 0, source.Width(), source.Height()));
  ReleaseCanvas();
}

void TBitmap::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  QImage loaded;
  if (!loaded.loadFromData(data.data(), static_cast<int>(data.size()), "BMP") || loaded.isNull())
    throw EInvalidGraphic("Bitmap image is not valid");
  SetImage(loaded);
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Empty() || !Image().save(&buffer, "BMP")) throw EInvalidGraphic("Cannot write an empty bitmap");
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void TBitmap::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty() || &canvas == canvas_.get()) return;
  QPainter* p = canvas.Painter();
  if (p == nullptr) return;
  const QImage& image = Image();
  p->save();
  if (dest.Width() != Width() || dest.Height() != Height())
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (transparent_) {
    // The bottom left pixel names the colour that lets the background show.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < masked.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x)
        if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    p->drawImage(ToQRect(dest), masked);
  } else {
    p->drawImage(ToQRect(dest), image);
  }
  p->restore();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }
