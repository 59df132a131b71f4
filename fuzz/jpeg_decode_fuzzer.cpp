// Arbitrary bytes through the camera library's JPEG decode (both engines), and raw frame memory
// of any claimed size through the pixel buffer's LoadFromBits against the buffer actually given.
// A failed decode must come back as false; nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  const std::uint8_t mode = Data[0];
  ++Data;
  --Size;
  if (mode & 0x80) {
    // Raw frames: depth, width and height from the first five bytes, the rest is the buffer.
    if (Size < 5) return 0;
    static const int depths[] = {8, 15, 16, 24, 32};
    const int bpp = depths[Data[0] % 5];
    const int w = (Data[1] | (Data[2] << 8)) % 4097;
    const int h = (Data[3] | (Data[4] << 8)) % 4097;
    // A heap copy of exactly the given length, so an over-read is caught.
    std::vector<std::uint8_t> bits(Data + 5, Data + Size);
    TVsMBitmap b;
    const bool ok = b.LoadFromBits(bpp, w, h, bits.empty() ? nullptr : bits.data(), bits.size(), mode & 1, mode & 2);
    if (ok && !b.IsEmpty() && (b.Width() != w || b.Height() != h)) __builtin_trap();
    return 0;
  }
  TMemoryStream stream;
  if (Size > 0) stream.WriteBuffer(Data, static_cast<std::int64_t>(Size));
  TVsImageWrapper wrapper;
  wrapper.SetEngine((mode & 1) ? 1 : 2);
  stream.SetPosition(0);
  const bool ok = wrapper.Decode(stream, (mode & 2) ? static_cast<std::int64_t>(Size / 2) : 0);
  if (ok == wrapper.DecodeFailed()) __builtin_trap();
  return 0;
}
