/*
 * Holds pictures as encoded bytes and decodes them anew whenever they are measured or drawn, so
 * the bytes stay the single source of every size. Loading from a file, stream, resource or byte
 * vector ends in TakeBytes, which stores the bytes, forgets the old frame count and measures; the
 * public loaders then report the change. GIF frames are found by scanning the raw bytes,
 * separately from the decoder. The cache and the container own their pictures and hand out plain
 * pointers, and the container also tells registered controls to repaint.
 */
#include "ui/html/html_picture.h"

#include <algorithm>

#include "platform/base/streams.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/resources.h"
#include "ui/core/swallow.h"
#include "ui/gdiplus/qv_gdip.h"

namespace {

// Little-endian, as GIF stores its numbers: the bytes 40 01 give 0x0140, which is 320. A read past
// the end gives 0, so a truncated GIF needs no further check by the caller.
int Word16(const std::vector<std::uint8_t>& d, std::size_t at) {
  if (at + 1 >= d.size()) return 0;
  return d[at] | (d[at + 1] << 8);
}

// Starts at the stream's current position, not at its beginning. The second resize cuts the vector
// down to what Read really delivered.
std::vector<std::uint8_t> Rest(TStream& stream) {
  std::vector<std::uint8_t> bytes;
  const std::int64_t left = stream.Size() - stream.Position();
  if (left <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(left));
  bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), left)));
  return bytes;
}

}  // namespace

THTMLPicture::THTMLPicture() { transparent_ = true; }

// Frames are numbered from 1, and a frameCount_ of -1 makes CountFrames scan again. The bytes and
// sizes are left to Assign, the caller.
void THTMLPicture::Reset() {
  empty_ = true;
  frameCount_ = -1;
  frame_ = 1;
}

// The first four bytes are shared by GIF87a and GIF89a, so both versions pass.
bool THTMLPicture::HasGifSignature() const {
  return data_.size() >= 5 && data_[0] == 'G' && data_[1] == 'I' && data_[2] == 'F' && data_[3] == '8';
}

// Without a graphic-control extension in front of an image the result is 0, and Measure then skips
// the frame fields just as it does for -1.
int THTMLPicture::CountFrames() {
  if (!HasGifSignature()) return -1;
  if (frameCount_ >= 0) return frameCount_;
  int n = 0;
  // A graphic-control extension (21 F9 04, four bytes, terminator) followed by an image
  // descriptor (2C); every read stays inside the data.
  for (std::size_t i = 0; i + 9 < data_.size(); ++i)
    if (data_[i] == 0x21 && data_[i + 1] == 0xF9 && data_[i + 2] == 0x04 && data_[i + 8] == 0x2C) ++n;
  frameCount_ = n;
  return n;
}

void THTMLPicture::Measure() {
  if (data_.empty()) return;
  // Cleared before decoding, so bytes that cannot be decoded leave a size of 0 by 0 instead of the
  // previous picture's size.
  width_ = height_ = 0;
  frameX_ = frameY_ = frameWidth_ = frameHeight_ = 0;
  animWidth_ = animHeight_ = 0;
  if (CountFrames() > 0) {
    // The GIF header holds the size of the whole animation at bytes 6 to 9; a single frame may be
    // smaller and is read below.
    animWidth_ = Word16(data_, 6);
    animHeight_ = Word16(data_, 8);
    int n = 0;
    for (std::size_t i = 0; i + 9 < data_.size(); ++i) {
      if (!(data_[i] == 0x21 && data_[i + 1] == 0xF9 && data_[i + 2] == 0x04 && data_[i + 8] == 0x2C)) continue;
      // With frame_ at 3 the first two matches are passed over and the third is read. A number
      // beyond the last frame leaves the frame rectangle at zero.
      if (++n != frame_) continue;
      // The image separator 2C stands at i + 8, so its left, top, width and height follow in pairs
      // of bytes from i + 9.
      frameX_ = Word16(data_, i + 9);
      frameY_ = Word16(data_, i + 11);
      frameWidth_ = Word16(data_, i + 13);
      frameHeight_ = Word16(data_, i + 15);
      break;
    }
  }
  TGPImage image(data_.data(), data_.size());
  if (image.LastStatus() != StatusOk) return;
  width_ = static_cast<int>(image.GetWidth());
  height_ = static_cast<int>(image.GetHeight());
}

void THTMLPicture::TakeBytes(std::vector<std::uint8_t> Bytes) {
  data_ = std::move(Bytes);
  // Must come before Measure, which would otherwise reuse the frame count of the old bytes. The
  // chosen frame number is kept.
  frameCount_ = -1;
  empty_ = false;
  Measure();
}

// The number is stored even while there are no bytes, so a later load measures that frame; the
// event fires only when bytes are present.
void THTMLPicture::SetFrame(int Value) {
  frame_ = Value;
  if (data_.empty()) return;
  Measure();
  if (OnFrameChange) OnFrameChange(this);
}

void THTMLPicture::LoadFromStream(TStream& Stream) {
  TakeBytes(Rest(Stream));
  Changed();
}

void THTMLPicture::LoadFromBytes(const std::vector<std::uint8_t>& Data) {
  TakeBytes(Data);
  Changed();
}

void THTMLPicture::ReadData(TStream& Stream) { TakeBytes(Rest(Stream)); }

void THTMLPicture::LoadFromFile(const std::string& FileName) {
  try {
    TMemoryStream stream;
    stream.LoadFromFile(FileName);
    LoadFromStream(stream);
  } catch (const Exception& e) {
    // An unreadable file leaves the picture empty.
    SwallowUiError("reading a picture file", e);
  }
}

void THTMLPicture::LoadNamedResource(const std::string& Name) {
  std::vector<std::uint8_t> bytes;
  if (FindResourceData(Name, bytes)) LoadFromBytes(bytes);
}

void THTMLPicture::LoadFromSource(const std::string& Source) {
  const std::string upper = AnsiUpperCase(Source);
  if (upper.rfind("RES://", 0) == 0) {
    id_ = Source;
    if (Source.size() > 6) LoadNamedResource(Source.substr(6));
  } else if (upper.rfind("FILE://", 0) == 0) {
    id_ = Source;
    if (Source.size() > 7) LoadFromFile(Source.substr(7));
  } else {
    // Not fetched: the source is remembered, nothing loads and nothing stays busy.
    url_ = Source;
    id_ = Source;
  }
}

void THTMLPicture::Assign(const TGraphic* Source) {
  Reset();
  if (Source == nullptr) {
    data_.clear();
    width_ = height_ = 0;
    Changed();
    return;
  }
  if (const auto* other = dynamic_cast<const THTMLPicture*>(Source)) {
    if (other == this) return;
    stretch_ = other->stretch_;
    frame_ = other->frame_;
    id_ = other->id_;
    data_ = other->data_;
    empty_ = other->empty_;
    // Reset has cleared the frame count, so the frames are counted again on the copied bytes.
    Measure();
    Changed();
    return;
  }
  // A foreign graphic is taken over in its saved form and then treated like loaded bytes.
  std::vector<std::uint8_t> bytes = const_cast<TGraphic*>(Source)->SaveToBytes();
  LoadFromBytes(bytes);
}

void THTMLPicture::Draw(TCanvas& Canvas, const TRect& Dest) {
  if (empty_ || data_.empty() || Dest.IsEmpty()) return;
  TGPImage image(data_.data(), data_.size());
  if (image.LastStatus() != StatusOk) return;
  // BMP data goes through TBitmap because the transparent flag is applied there; other formats are
  // drawn by GDI+.
  if (image.GetFormat() == ImageFormatBMP) {
    TBitmap bitmap;
    try {
      bitmap.LoadFromBytes(data_);
    } catch (const Exception&) {
      return;
    }
    bitmap.SetTransparent(transparent_);
    Canvas.StretchDraw(Dest, bitmap);
    return;
  }
  TGPGraphics graphics(Canvas);
  graphics.DrawImageRect(&image, Dest.Left, Dest.Top, Dest.Width(), Dest.Height());
}

std::unique_ptr<TGraphic> THTMLPicture::Clone() const {
  auto copy = std::make_unique<THTMLPicture>();
  copy->Assign(this);
  return copy;
}

// The cache keeps ownership. The pointer survives further additions, since the vector moves only
// the owning pointers, and it ends with FreeAll or the cache.
THTMLPicture* THTMLPictureCache::AddNew() {
  items_.push_back(std::make_unique<THTMLPicture>());
  return items_.back().get();
}

THTMLPicture* THTMLPictureCache::FindByIdentifier(const std::string& Id) const {
  for (const auto& p : items_)
    if (p->ID() == Id) return p.get();
  return nullptr;
}

THTMLPicture* THTMLPictureCache::ItemAt(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(Index)].get();
}

TPictureItem::TPictureItem(TCollection* Collection)
    : TCollectionItem(Collection), picture_(std::make_unique<THTMLPicture>()) {}

void TPictureItem::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TPictureItem*>(Source);
  if (other == nullptr) {
    TCollectionItem::Assign(Source);
    return;
  }
  name_ = other->name_;
  tag_ = other->tag_;
  // Copies the content into the item's own picture object, so pointers handed out by PictureByName
  // stay valid.
  picture_->Assign(other->picture_.get());
}

// The factory makes every item a TPictureItem, which is what the static casts in Add and Items
// rely on.
TPictureCollection::TPictureCollection(TPictureContainer* Owner)
    : TOwnedCollection(nullptr, [](TCollection* c) { return new TPictureItem(c); }), container_(Owner) {}

TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), items_(std::make_unique<TPictureCollection>(this)) {}

TPictureContainer::~TPictureContainer() = default;

TGraphic* TPictureContainer::PictureByName(const std::string& Name) {
  const std::string key = AnsiUpperCase(Name);
  for (int i = 0; i < items_->Count(); ++i)
    if (AnsiUpperCase(items_->Items(i)->Name()) == key) return &items_->Items(i)->Picture();
  return nullptr;
}

TPicture* TPictureContainer::BitmapByName(const std::string& Name) {
  // Frees the previous result even when the new name is not found, so callers must not keep the
  // pointer across calls.
  lastBitmap_.reset();
  TGraphic* picture = PictureByName(Name);
  if (picture == nullptr) return nullptr;
  lastBitmap_ = std::make_unique<TPicture>();
  lastBitmap_->SetGraphic(picture);
  return lastBitmap_.get();
}

void TPictureContainer::RegisterControl(TComponent* Control, std::function<void()> Invalidate) {
  controls_.emplace_back(Control, std::move(Invalidate));
  // Asks to be told when the control is destroyed. Without it Changed would go on calling the
  // callback of a dead control.
  if (Control != nullptr) Control->FreeNotification(this);
}

void TPictureContainer::Changed() {
  // A callback must not register or destroy a control, because that would alter the list during
  // this loop.
  for (auto& c : controls_)
    if (c.second) c.second();
  if (OnChange) OnChange(this);
}

void TPictureContainer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // Removes every entry of the control, also when it was registered more than once.
  controls_.erase(std::remove_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.first == AComponent; }),
                  controls_.end());
}
