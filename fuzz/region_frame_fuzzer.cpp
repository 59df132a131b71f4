// Arbitrary region frames applied to a picture, as the stream sender applies its own frames to
// its copy of the receiver's picture. A frame that is refused must leave the picture as it was;
// nothing may be written outside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/codec/vs_wavelet.h"
#include "media/core/vs_image_wrapper.h"
#include "media/sender/vs_stream_packets.h"
#include "platform/base/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  // First byte: the picture's size class; the rest is the frame after its fixed fields.
  const int w = 8 + (Data[0] & 0x3F), h = 8 + (Data[1] & 0x3F);
  TMemoryStream frame;
  WriteRegionFrameStart(frame, w, h, 0, 0, 0);
  frame.WriteBuffer(Data + 2, static_cast<std::int64_t>(Size - 2));
  TVsMBitmap target(w, h);
  for (std::size_t i = 0; i < target.GetPixelCount(); ++i) target.Pixels()[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
  const std::vector<std::uint32_t> before(target.Pixels(), target.Pixels() + target.GetPixelCount());
  TWavelet codec;
  TVsImageWrapper wrapper;
  const int n = ApplyRegionFrame(kRegionFrameFixed, frame, frame.Size(), target, codec, wrapper, 1);
  if (target.Width() != w || target.Height() != h) __builtin_trap();
  if (n < 0) {
    if (frame.Position() != 0) __builtin_trap();
    if (std::memcmp(target.Pixels(), before.data(), before.size() * 4) != 0) __builtin_trap();
  }
  return 0;
}
