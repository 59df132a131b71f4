// A picture of any supported kind (BMP bitmap or JPEG), chosen by the file extension. Stands in
// for the GUI framework's TPicture as images and picture shows hold it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"

class TPicture {
public:
  TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  ~TPicture();

  // Null when the picture is empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(const TGraphic* graphic);  // copies it; null empties the picture
  // The picture as a bitmap: a non-bitmap picture is replaced by an empty bitmap (as the GUI
  // framework does), so draw into it only.
  TBitmap& Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  bool Empty() const { return !graphic_ || graphic_->Empty(); }

  // ".jpg", ".jpeg", ".jpe", ".jfif" load as JPEG, ".bmp" as bitmap (letters in any case); other
  // extensions raise EInvalidGraphic. The picture is unchanged when loading fails.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  void Assign(const TPicture& source);
  void Clear();

  std::function<void(TPicture&)> OnChange;

private:
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};

// Graphic scaled onto the whole of Target (whose size is kept) with a smoothing filter that
// averages when it shrinks; a JPEG is first decoded at the smallest DCT scale that still covers
// Target, so a large photo never exists at its full size. Transparent graphics are drawn over
// Target's pixels.
void RenderScaled(const TGraphic& Graphic, TBitmap& Target);
// Whether RenderScaled writes every pixel of Target whatever it held (an opaque JPEG picture or
// bitmap that is not empty), so that Target's pixels need not be set before.
bool RenderScaledCovers(const TGraphic& Graphic);
