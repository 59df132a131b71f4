// Pictures of one colour each, for the tests of image lists and of the controls that show them.
#pragma once

#include <initializer_list>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"

inline TBitmap SolidBitmap(int W, int H, TColor C) {
  TBitmap b(W, H);
  b.Canvas().Brush().SetColor(C);
  b.Canvas().FillRect(Rect(0, 0, W, H));
  return b;
}

// A 16 x 16 image list owned by Owner, one image per colour.
inline TImageList* SolidImageList(TComponent* Owner, std::initializer_list<TColor> Colors) {
  auto* list = new TImageList(Owner);
  list->SetSize(16, 16);
  for (TColor c : Colors) {
    TBitmap b = SolidBitmap(16, 16, c);
    list->Add(b, nullptr);
  }
  return list;
}
