// A list of same-sized pictures drawn by index: stands in for the framework's image list over
// the common-controls image list. Pictures keep their transparency (from a mask, a mask colour,
// or their own alpha) and draw enabled or greyed.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/component.h"
#include "platform/graphics/bitmap.h"

class TCustomImageList : public TComponent {
public:
  explicit TCustomImageList(TComponent* AOwner = nullptr);
  ~TCustomImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size empties the list.
  void SetSize(int AWidth, int AHeight);
  int Count() const;

  // Adds the bitmap cut into pictures of the list's width (a narrower or shorter one is placed
  // at the top left); a mask pixel that is not black makes that pixel transparent. Answers the
  // index of the first picture added, -1 for none.
  int Add(TBitmap& Image, TBitmap* Mask);
  // As Add, the pixels of MaskColor transparent.
  int AddMasked(TBitmap& Image, TColor MaskColor);
  void Delete(int Index);
  void Clear();

  // Draws picture Index with its top left corner at (X, Y); disabled pictures are greyed. An
  // index outside the list draws nothing.
  void Draw(TCanvas& Canvas, int X, int Y, int Index, bool Enabled = true);
  // The picture on a background of the bitmap's brush colour, the bitmap sized to the list.
  void GetBitmap(int Index, TBitmap& Image);

private:
  struct Pictures;
  int AddPictures(TBitmap& Image, TBitmap* Mask, bool UseColor, TColor MaskColor);
  int width_ = 16;
  int height_ = 16;
  std::unique_ptr<Pictures> pictures_;
};

class TImageList : public TCustomImageList {
public:
  using TCustomImageList::TCustomImageList;
};
