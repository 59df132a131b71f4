// One transition effect per input: style, width, height, progress and seed from the first bytes,
// the pixels of the old and new pictures from the rest. The sanitizers watch every pixel
// access; the frame must keep its size and leave no clipping behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/bitmap.h"
#include "slideshow/effects/effects.h"

namespace {

void Fill(TBitmap& b, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  for (int y = 0; y < b.Height(); ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      std::uint32_t v = 0xFF000000u;
      if (size > 0) {
        v |= static_cast<std::uint32_t>(data[at % size]) * 0x010101u;
        ++at;
      }
      row[x] = v;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const int style = 1 + data[0] % EffectCount;
  const int w = 1 + (data[1] | (data[5] & 1) << 8) % 160;
  const int h = 1 + (data[2] | (data[6] & 1) << 8) % 120;
  const int progress = 1 + data[3] % 99;
  const std::uint32_t seed = data[4] | static_cast<std::uint32_t>(data[7]) << 8;
  TBitmap screen(w, h), picture(w, h);
  std::size_t at = 8;
  Fill(screen, data + 8, size - 8, at);
  Fill(picture, data + 8, size - 8, at);
  RunEffect(style, screen, picture, progress, seed);
  if (screen.Width() != w || screen.Height() != h || screen.Canvas().ClipRegion() != nullptr) std::abort();
  return 0;
}
