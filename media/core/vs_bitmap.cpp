#include "media/core/vs_bitmap.h"

#include <algorithm>

void TVsMCustomBitmap::SetSize(int Width, int Height) {
  if (Width <= 0 || Height <= 0) {
    width_ = height_ = 0;
    pixels_.clear();
    return;
  }
  width_ = Width;
  height_ = Height;
  pixels_.assign(static_cast<std::size_t>(Width) * Height, 0xFF000000u);
}

void TVsMCustomBitmap::Fill(std::uint32_t Pixel) { std::fill(pixels_.begin(), pixels_.end(), Pixel); }

void TVsMCustomBitmap::Assign(const TVsMCustomBitmap& Source) {
  if (&Source == this) return;
  width_ = Source.width_;
  height_ = Source.height_;
  pixels_ = Source.pixels_;
}
