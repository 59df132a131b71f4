/*
 * Keeps pictures as encoded bytes taken from files, streams, byte arrays or other graphics, and
 * decodes them into a temporary GDI+ image at each paint. The base class does the reading, copying
 * and measuring; the two picture classes add their own rules for notices, sizes and transparency.
 * Drawing stops early when empty_ is set or data_ has no bytes. These are separate conditions: a
 * failed file load sets empty_ but leaves the old bytes in place.
 */
#include "ui/gdiplus/gdip_picture.h"

#include <typeinfo>

#include "platform/base/streams.h"
#include "platform/graphics/picture.h"
#include "ui/gdiplus/picture_headers.h"

namespace {

// Starts at the stream's current position, so bytes already consumed are left out. The buffer is
// cut to what Read returned: 100 bytes expected and 60 delivered gives 60.
std::vector<std::uint8_t> ReadRest(TStream& stream) {
  std::vector<std::uint8_t> bytes;
  const std::int64_t left = stream.Size() - stream.Position();
  if (left > 0) {
    bytes.resize(static_cast<std::size_t>(left));
    bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), left)));
  }
  return bytes;
}

std::vector<std::uint8_t> SavedBytes(const TGraphic& graphic) {
  return const_cast<TGraphic&>(graphic).SaveToBytes();
}

// Draws the whole image into the rectangle leaving one colour out.
void DrawKeyed(TGPGraphics& graphics, TGPImage& image, const GpRectF& dest, ARGB key) {
  // The same colour as low and high bound narrows the key range to that single colour.
  TGPImageAttributes attributes;
  attributes.SetColorKey(key, key);
  graphics.DrawImageRectRect(&image, dest, 0, 0, float(image.GetWidth()), float(image.GetHeight()), 2, &attributes);
}

// Rows count from the top, so the bottom one is height minus one, row 9 for a height of 10. Data
// that does not decode gives height 0; the pixel is then not read and the key stays 0.
ARGB BottomLeft(const std::vector<std::uint8_t>& data) {
  TGPBitmap bitmap(data.data(), data.size());
  ARGB key = 0;
  const unsigned h = bitmap.GetHeight();
  if (h > 0) bitmap.GetPixel(0, int(h) - 1, key);
  return key;
}

}  // namespace

// --- shared part

void TEncodedPicture::SaveToStream(TStream& stream) {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

bool TEncodedPicture::GetImageSizes() {
  if (empty_ || data_.empty()) return false;
  TGPImage image(data_.data(), data_.size());
  // Both failure returns leave width_ and height_ as they were, so a caller that needs zeros must
  // set them itself, as TGDIPPicture::LoadFromFile does.
  if (image.LastStatus() != StatusOk) return false;
  width_ = int(image.GetWidth());
  height_ = int(image.GetHeight());
  return true;
}

bool TEncodedPicture::ReadFile(const std::string& fileName) {
  try {
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    data_ = stream.Bytes();
  } catch (const Exception&) {
    empty_ = true;
    return false;
  }
  empty_ = false;
  return true;
}

bool TEncodedPicture::CopyFrom(const TGraphic& source) {
  // The exact type must match: a TGDIPPicture assigned to a TQvGDIPPicture is saved to bytes like
  // any foreign graphic, and that route returns true even for no bytes.
  if (const auto* other = dynamic_cast<const TEncodedPicture*>(&source);
      other != nullptr && typeid(*other) == typeid(*this)) {
    if (other != this) data_ = other->data_;
    return !data_.empty();
  }
  data_ = SavedBytes(source);
  return true;
}

// OnChange and OnClear are not carried over to the copy.
void TEncodedPicture::CopyStateTo(TEncodedPicture& copy) const {
  copy.data_ = data_;
  copy.empty_ = empty_;
  copy.width_ = width_;
  copy.height_ = height_;
  copy.transparent_ = transparent_;
}

// --- TQvGDIPPicture

void TQvGDIPPicture::Assign(const TGraphic* source) {
  // Set first, so if saving the source throws, the picture stays marked empty.
  empty_ = true;
  if (source == nullptr) {
    data_.clear();
    Changed();
    Cleared();
    return;
  }
  empty_ = !CopyFrom(*source);
  // An OnChange handler called here sees the new bytes but still the earlier Width and Height,
  // which are measured on the next line.
  Changed();
  GetImageSizes();
}

void TQvGDIPPicture::Assign(const TPicture* source) {
  // An empty picture container counts as nothing to assign.
  Assign(source != nullptr ? source->Graphic() : nullptr);
}

void TQvGDIPPicture::LoadFromFile(const std::string& fileName) {
  if (!ReadFile(fileName)) return;
  Cleared();
  // Reads the file a second time, for its header, chosen by extension. An extension that is not
  // recognised gives 0 x 0 until a paint or GetImageSizes decodes the data.
  const TPictureSize size = GetFileImageSizes(fileName);
  width_ = size.Width;
  height_ = size.Height;
  Changed();
}

void TQvGDIPPicture::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> bytes = ReadRest(stream);
  if (bytes.empty()) return;
  LoadFromBytes(bytes);
}

void TQvGDIPPicture::ReadData(TStream& stream) {
  std::vector<std::uint8_t> bytes = ReadRest(stream);
  if (bytes.empty()) return;
  data_ = std::move(bytes);
  empty_ = false;
  GetImageSizes();
}

void TQvGDIPPicture::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return;
  data_ = data;
  empty_ = false;
  GetImageSizes();
  Changed();
}

std::unique_ptr<TGraphic> TQvGDIPPicture::Clone() const {
  auto copy = std::make_unique<TQvGDIPPicture>();
  CopyStateTo(*copy);
  copy->transparentMode_ = transparentMode_;
  copy->transparentColor_ = transparentColor_;
  return copy;
}

void TQvGDIPPicture::Draw(TCanvas& canvas, const TRect& dest) {
  if (empty_ || data_.empty()) return;
  TGPGraphics graphics(canvas);
  TGPImage image(data_.data(), data_.size());
  if (image.LastStatus() != StatusOk) return;
  width_ = int(image.GetWidth());
  height_ = int(image.GetHeight());
  if (image.GetFormat() == ImageFormatBMP) {
    DrawKeyed(graphics, image, MakeGPRect(float(dest.Left), float(dest.Top), float(width_), float(height_)),
              BottomLeft(data_));
    return;
  }
  graphics.DrawImageRect(&image, dest.Left, dest.Top, dest.Width(), dest.Height());
}

void TQvGDIPPicture::GDIPDraw(TGPGraphics& graphics, const TRect& dest) {
  if (empty_ || data_.empty()) return;
  TGPImage image(data_.data(), data_.size());
  if (image.LastStatus() != StatusOk) return;
  width_ = int(image.GetWidth());
  height_ = int(image.GetHeight());
  if (image.GetFormat() == ImageFormatBMP && Transparent()) {
    // The fixed colour gets alpha 255 to match opaque pixels; otherwise the data is decoded once
    // more to read the corner pixel.
    const ARGB key =
        transparentMode_ == tmFixed ? ColorToGPColor(255, transparentColor_) : BottomLeft(data_);
    DrawKeyed(graphics, image,
              MakeGPRect(float(dest.Left), float(dest.Top), float(dest.Width()), float(dest.Height())), key);
    return;
  }
  graphics.DrawImageRect(&image, dest.Left, dest.Top, dest.Width(), dest.Height());
}

void TQvGDIPPicture::TextureFillPath(TGPGraphics& graphics, const TGPGraphicsPath& path) {
  if (empty_ || data_.empty()) return;
  // The brush is built from the image and, being declared later, is destroyed before it.
  TGPImage image(data_.data(), data_.size());
  TGPTextureBrush brush(&image, 0);
  graphics.FillPath(&brush, &path);
}

void TQvGDIPPicture::TextureFillRect(TGPGraphics& graphics, const GpRectF& rect) {
  if (empty_ || data_.empty()) return;
  TGPImage image(data_.data(), data_.size());
  TGPTextureBrush brush(&image, 0);
  graphics.FillRectangleF(&brush, rect);
}

// --- TGDIPPicture

void TGDIPPicture::Assign(const TGraphic* source) {
  empty_ = true;
  if (source == nullptr) {
    data_.clear();
    Changed();
    Cleared();
    return;
  }
  // The copy comes first because the empty test looks at data_ afterwards. A graphic of another
  // kind that saves 0 bytes still clears empty_, and Draw then stops at its data_.empty() test.
  const bool copied = CopyFrom(*source);
  // A bitmap without bytes stays empty; any other graphic counts as a picture.
  empty_ = dynamic_cast<const TGDIPPicture*>(source) != nullptr || dynamic_cast<const TBitmap*>(source) != nullptr
               ? data_.empty() || !copied
               : false;
  Changed();
  GetImageSizes();
}

void TGDIPPicture::Assign(const TPicture* source) { Assign(source != nullptr ? source->Graphic() : nullptr); }

void TGDIPPicture::LoadFromFile(const std::string& fileName) {
  if (!ReadFile(fileName)) return;
  fileName_ = fileName;
  Cleared();
  // The size comes from decoding, so the extension does not matter; undecodable data gives 0 x 0
  // instead of the previous picture's size.
  if (!GetImageSizes()) width_ = height_ = 0;
  Changed();
}

void TGDIPPicture::LoadFromStream(TStream& stream) { LoadFromBytes(ReadRest(stream)); }

void TGDIPPicture::ReadData(TStream& stream) {
  data_ = ReadRest(stream);
  empty_ = false;
}

void TGDIPPicture::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  data_ = data;
  empty_ = false;
  GetImageSizes();
  Changed();
}

std::unique_ptr<TGraphic> TGDIPPicture::Clone() const {
  auto copy = std::make_unique<TGDIPPicture>();
  CopyStateTo(*copy);
  copy->fileName_ = fileName_;
  copy->transparentBitmap_ = transparentBitmap_;
  copy->angle_ = angle_;
  return copy;
}

void TGDIPPicture::Draw(TCanvas& canvas, const TRect& dest) {
  if (empty_ || data_.empty()) return;
  TGPGraphics graphics(canvas);
  TGPImage image(data_.data(), data_.size());
  if (image.LastStatus() != StatusOk) return;
  const GpRectF target = MakeGPRect(float(dest.Left), float(dest.Top), float(dest.Width()), float(dest.Height()));
  // This route returns before the size is stored and before the rotation, so angle_ has no effect
  // on a transparent BMP.
  if (image.GetFormat() == ImageFormatBMP && transparentBitmap_) {
    DrawKeyed(graphics, image, target, BottomLeft(data_));
    return;
  }
  width_ = int(image.GetWidth());
  height_ = int(image.GetHeight());
  if (angle_ != 0) {
    TGPMatrix matrix;
    // The centre uses the picture's own size: with dest.Left 10 and a width of 40 the picture
    // turns about x 30, however wide dest is.
    matrix.RotateAt(float(angle_), MakeGPPointF(dest.Left + width_ / 2.0f, dest.Top + height_ / 2.0f), 0);
    graphics.SetTransform(&matrix);
  }
  graphics.DrawImageRect(&image, dest.Left, dest.Top, dest.Width(), dest.Height());
  if (angle_ != 0) graphics.ResetTransform();
}
