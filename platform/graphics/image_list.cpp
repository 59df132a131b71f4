/*
 * Cuts bitmaps into pictures of one common size and draws them by index. Both ways of adding go
 * through AddPictures, which turns a mask or mask colour into alpha once, so drawing needs only
 * the stored picture. GetBitmap reuses Draw on the target bitmap's canvas.
 */
#include "platform/graphics/image_list.h"

#include <QImage>
#include <QPainter>

#include "platform/graphics/qt_graphics.h"

struct TCustomImageList::Pictures {
  std::vector<QImage> images;  // ARGB32, width_ x height_
};

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner), pictures_(std::make_unique<Pictures>()) {}

TCustomImageList::~TCustomImageList() = default;

// Both sides are at least 1, which keeps the division by width_ in AddPictures valid. Pictures
// already stored have the old size, hence the Clear.
void TCustomImageList::SetSize(int AWidth, int AHeight) {
  width_ = std::max(1, AWidth);
  height_ = std::max(1, AHeight);
  Clear();
}

int TCustomImageList::Count() const { return static_cast<int>(pictures_->images.size()); }

int TCustomImageList::Add(TBitmap& Image, TBitmap* Mask) { return AddPictures(Image, Mask, false, clNone); }

int TCustomImageList::AddMasked(TBitmap& Image, TColor MaskColor) { return AddPictures(Image, nullptr, true, MaskColor); }

int TCustomImageList::AddPictures(TBitmap& Image, TBitmap* Mask, bool UseColor, TColor MaskColor) {
  if (Image.Empty()) return -1;
  const QImage source = Image.Image().convertToFormat(QImage::Format_ARGB32);
  QImage mask;
  if (Mask != nullptr && !Mask->Empty()) mask = Mask->Image().convertToFormat(QImage::Format_RGB32);
  const QRgb key = ToQColor(MaskColor).rgb() & 0xFFFFFF;
  const int first = Count();
  // Only whole pictures count: at width 16, a 50 pixel bitmap gives 3 and its last 2 columns are
  // dropped. One 10 pixels wide still gives 1, the rest staying transparent.
  const int pieces = std::max(1, source.width() / width_);
  for (int n = 0; n < pieces; ++n) {
    QImage picture(width_, height_, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < height_ && y < source.height(); ++y) {
      for (int x = 0; x < width_ && n * width_ + x < source.width(); ++x) {
        const int sx = n * width_ + x;
        QRgb px = source.pixel(sx, y);
        bool clear = false;
        // The mask colour is compared without alpha. Pixels beyond the edge of a smaller mask keep
        // their own value.
        if (UseColor) clear = (px & 0xFFFFFF) == key;
        else if (!mask.isNull() && mask.valid(sx, y)) clear = (mask.pixel(sx, y) & 0xFFFFFF) != 0;
        picture.setPixel(x, y, clear ? 0u : px);
      }
    }
    pictures_->images.push_back(picture);
  }
  return first;
}

// Later pictures move down by one, so indices held elsewhere past this one shift.
void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  pictures_->images.erase(pictures_->images.begin() + Index);
}

void TCustomImageList::Clear() { pictures_->images.clear(); }

void TCustomImageList::Draw(TCanvas& Canvas, int X, int Y, int Index, bool Enabled) {
  if (Index < 0 || Index >= Count()) return;
  QPainter* p = Canvas.Painter();
  if (p == nullptr) return;
  const QImage& picture = pictures_->images[static_cast<std::size_t>(Index)];
  if (Enabled) {
    p->drawImage(X, Y, picture);
    return;
  }
  // Greyed: the brightness of each pixel, lightened towards the face colour.
  QImage grey = picture;
  for (int y = 0; y < grey.height(); ++y) {
    // scanLine detaches the copy from the shared pixels, so the stored picture keeps its colours.
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int g = qGray(line[x]);
      // Maps brightness 0..255 to 128..255: black becomes 128, and white 128 + 127 = 255.
      const int v = 128 + g / 2;
      line[x] = qRgba(v, v, v, qAlpha(line[x]));
    }
  }
  p->drawImage(X, Y, grey);
}

void TCustomImageList::GetBitmap(int Index, TBitmap& Image) {
  Image.SetSize(width_, height_);
  // Painted first because Draw blends over it; an index outside the list leaves just this
  // background.
  Image.Canvas().FillRect(Rect(0, 0, width_, height_));
  Draw(Image.Canvas(), 0, 0, Index);
}
