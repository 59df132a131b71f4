/*
 * Keeps a Qt picture recording together with the frame it was made in, turns the pair into bytes
 * and back, and plays it scaled into a rectangle. A recording canvas draws into a picture of its
 * own and hands it over with the frame in its destructor. Until then the metafile keeps its former
 * content, and it has to outlive the canvas.
 */
#include "platform/graphics/metafile.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPicture>

#include <cstring>

#include "platform/graphics/qt_graphics.h"

namespace {

// Stored form: "QVMF", the frame width and height (32-bit little-endian), then Qt's picture data.
constexpr char Magic[4] = {'Q', 'V', 'M', 'F'};
constexpr std::size_t HeaderSize = 12;

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::int32_t GetInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                   (std::uint32_t(p[3]) << 24));
}

}  // namespace

TMetafile::TMetafile() : picture_(std::make_unique<QPicture>()) {}

TMetafile::TMetafile(const TMetafile& other)
    : TGraphic(other), picture_(std::make_unique<QPicture>(*other.picture_)), width_(other.width_), height_(other.height_) {}

TMetafile& TMetafile::operator=(const TMetafile& other) {
  if (this != &other) {
    TGraphic::operator=(other);
    *picture_ = *other.picture_;
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

TMetafile::~TMetafile() = default;

void TMetafile::Clear() {
  *picture_ = QPicture();
  width_ = height_ = 0;
}

// The qualified call bypasses virtual dispatch: a plain LoadFromStream would land in this class's
// override, which calls ReadData again without end.
void TMetafile::ReadData(TStream& stream) { TGraphic::LoadFromStream(stream); }

void TMetafile::WriteData(TStream& stream) { TGraphic::SaveToStream(stream); }

void TMetafile::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  if (data.size() < HeaderSize || std::memcmp(data.data(), Magic, sizeof Magic) != 0)
    throw EInvalidGraphic("Metafile is not valid");
  const std::int32_t width = GetInt32(data.data() + 4), height = GetInt32(data.data() + 8);
  if (width < 0 || height < 0) throw EInvalidGraphic("Metafile is not valid");
  // Loading into a local picture means a failure throws before any member has changed. Exactly 12
  // bytes are accepted too and give a null picture with the stored frame.
  QPicture picture;
  const std::size_t size = data.size() - HeaderSize;
  if (size > 0) {
    QByteArray bytes(reinterpret_cast<const char*>(data.data() + HeaderSize), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !picture.load(&buffer)) throw EInvalidGraphic("Metafile is not valid");
  }
  *picture_ = picture;
  width_ = width;
  height_ = height;
}

std::vector<std::uint8_t> TMetafile::SaveToBytes() {
  std::vector<std::uint8_t> out(Magic, Magic + sizeof Magic);
  PutInt32(out, width_);
  PutInt32(out, height_);
  if (!picture_->isNull()) out.insert(out.end(), picture_->data(), picture_->data() + picture_->size());
  return out;
}

void TMetafile::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty() || picture_->isNull()) return;
  QPainter* p = canvas.Painter();
  if (p == nullptr) return;
  p->save();
  p->translate(dest.Left, dest.Top);
  p->scale(double(dest.Width()) / width_, double(dest.Height()) / height_);
  // Set after the scaling, so the clip is in frame units: a 200 x 100 frame drawn 100 wide and 50
  // high scales by 0.5, and this rectangle covers just those 100 x 50 pixels. Intersecting keeps
  // the caller's own clip in force.
  p->setClipRect(QRect(0, 0, width_, height_), Qt::IntersectClip);
  picture_->play(p);
  p->restore();
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, int width, int height)
    : metafile_(metafile), recording_(std::make_unique<QPicture>()) {
  BindDevice(recording_.get(), width, height);
}

TMetafileCanvas::~TMetafileCanvas() {
  // Has to come before the copy, as a QPicture is complete once its painter has ended, and before
  // recording_ goes, which is destroyed ahead of the TCanvas base.
  Release();  // ends the recording
  *metafile_.picture_ = *recording_;
  metafile_.width_ = SurfaceWidth();
  metafile_.height_ = SurfaceHeight();
}
