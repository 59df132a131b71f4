/*
 * Holds one graphic of a kind chosen by file extension, and scales graphics into a bitmap of given
 * size. The holder owns its graphic: assigning clones, loading replaces, and both report through
 * OnChange once the new graphic is in place. Scaling is separate from the holder and picks the
 * cheapest route the graphic allows, falling back to the graphic's own Draw.
 */
#include "platform/graphics/picture.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/area_scale.h"

#include <QImage>

#include <algorithm>
#include <cctype>

namespace {

std::unique_ptr<TGraphic> GraphicForExtension(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif")
    return std::make_unique<TJPEGImage>();
  if (ext == ".bmp") return std::make_unique<TBitmap>();
  // Also reached by a name without an extension; it throws before the file is opened.
  throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(*this);
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  // The clone is finished before the old graphic is freed, so passing the picture's own graphic
  // works.
  graphic_ = graphic != nullptr ? graphic->Clone() : nullptr;
  Changed();
}

TBitmap& TPicture::Bitmap() {
  // A bitmap already held is returned without a call to OnChange, and what the caller then draws
  // into it is not reported either.
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) return *bitmap;
  graphic_ = std::make_unique<TBitmap>();
  Changed();
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::unique_ptr<TGraphic> graphic = GraphicForExtension(fileName);
  // Loads into a separate object, so an exception here leaves graphic_ untouched and OnChange
  // uncalled.
  graphic->LoadFromFile(fileName);
  graphic_ = std::move(graphic);
  Changed();
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TPicture& source) {
  if (&source == this) return;
  SetGraphic(source.graphic_.get());
}

void TPicture::Clear() {
  // Clearing an empty picture stays silent, whereas SetGraphic with null reports a change each
  // time.
  if (!graphic_) return;
  graphic_.reset();
  Changed();
}

namespace {

// Source scaled to Target's size, averaging the pixels it shrinks over: by area on several
// threads when both sides shrink (or keep), else through QImage's smooth scaling.
void ScaleInto(const QImage& source, TBitmap& target) {
  if (source.width() == target.Width() && source.height() == target.Height()) {
    target.SetImage(source);
    return;
  }
  // AreaScale is handed the pixels as 32-bit words, so other formats are converted first.
  const QImage pixels = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                            ? source
                            : source.convertToFormat(QImage::Format_ARGB32);
  QImage& out = target.Image();
  if (out.depth() == 32 &&
      AreaScale(reinterpret_cast<const std::uint32_t*>(pixels.constBits()), pixels.width(), pixels.height(),
                pixels.bytesPerLine(), reinterpret_cast<std::uint32_t*>(out.bits()), out.width(), out.height(),
                out.bytesPerLine()))
    return;
  target.SetImage(source.scaled(target.Width(), target.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

bool RenderScaledCovers(const TGraphic& Graphic) {
  // Has to match the branches of RenderScaled: a graphic that ends in its Draw call may leave some
  // of Target's old pixels standing.
  return !Graphic.Empty() && !Graphic.Transparent() &&
         (dynamic_cast<const TJPEGImage*>(&Graphic) != nullptr || dynamic_cast<const TBitmap*>(&Graphic) != nullptr);
}

void RenderScaled(const TGraphic& Graphic, TBitmap& Target) {
  if (Target.Empty() || Graphic.Empty()) return;
  if (!Graphic.Transparent()) {
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&Graphic)) {
      // When DecodeShrunkInto answers true, Target is already filled. Otherwise the temporary from
      // DecodeCovering lives until ScaleInto returns, so its image can be passed on directly.
      if (!jpeg->DecodeShrunkInto(Target)) ScaleInto(jpeg->DecodeCovering(Target.Width(), Target.Height()).Image(), Target);
      return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&Graphic)) {
      ScaleInto(bitmap->Image(), Target);
      return;
    }
  }
  // Transparent graphics and other kinds come here. Draw is not const, hence the cast.
  const_cast<TGraphic&>(Graphic).Draw(Target.Canvas(), Rect(0, 0, Target.Width(), Target.Height()));
  Target.Canvas().Release();
}
