// An icon: a picture with its own transparency (an alpha channel), read from icon files or any
// picture format the platform knows, drawn blended over what the canvas shows.
#pragma once

#include <memory>

#include "platform/graphics/bitmap.h"

class QImage;

class TIcon : public TGraphic {
public:
  TIcon();
  TIcon(const TIcon& other);
  TIcon& operator=(const TIcon& other);
  ~TIcon() override;

  int Width() const override;
  int Height() const override;
  // Icon files pick their largest picture; other picture formats are read as they are. Bytes
  // that are no picture raise EInvalidGraphic and leave the icon as it was.
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  // Written as an icon file (a PNG when the platform cannot write icon files); an empty icon
  // raises EInvalidGraphic.
  std::vector<std::uint8_t> SaveToBytes() override;
  void Draw(TCanvas& canvas, const TRect& dest) override;
  std::unique_ptr<TGraphic> Clone() const override;

  // Takes the bitmap's pixels; a transparent bitmap lets its bottom left pixel's colour through.
  void AssignBitmap(const TBitmap& bitmap);

  // --- platform internals
  const QImage& Image() const;
  void SetImage(const QImage& image);

private:
  std::unique_ptr<QImage> image_;
};
