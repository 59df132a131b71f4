// The camera library's picture type: 32-bit pixels with blue, green, red and alpha bytes in that
// order (alpha 255 opaque), rows top-down without gaps. Frames travel in it from the sources to
// the views.
#pragma once

#include <cstdint>
#include <vector>

class TVsMCustomBitmap {
public:
  TVsMCustomBitmap() = default;
  TVsMCustomBitmap(int Width, int Height) { SetSize(Width, Height); }
  virtual ~TVsMCustomBitmap() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // New pixels are opaque black; a size of 0 in either direction empties the picture.
  void SetSize(int Width, int Height);
  // One pixel as 0xAARRGGBB (blue in the lowest byte).
  std::uint32_t* ScanLine(int Y) { return pixels_.data() + static_cast<std::size_t>(Y) * width_; }
  const std::uint32_t* ScanLine(int Y) const { return pixels_.data() + static_cast<std::size_t>(Y) * width_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  void Fill(std::uint32_t Pixel);
  void FillRectWhite() { Fill(0xFFFFFFFFu); }
  void Assign(const TVsMCustomBitmap& Source);

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// The class to create.
class TVsMBitmap : public TVsMCustomBitmap {
public:
  using TVsMCustomBitmap::TVsMCustomBitmap;
};
