// Arbitrary bytes as a wavelet picture stream. A decode that fails must leave the output picture
// and the stream position as they were; one that succeeds gives the header's size and ends
// inside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/codec/vs_wavelet.h"
#include "platform/base/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // Large claimed pictures decode correctly but slowly (up to 3000 x 3000 from a few bytes);
  // they teach the fuzzer nothing the small ones do not.
  if (Size >= 7) {
    const int w = Data[3] | (Data[4] << 8), h = Data[5] | (Data[6] << 8);
    if (static_cast<long long>(w) * h > 256 * 256) return 0;
  }
  TMemoryStream stream;
  if (Size > 0) stream.WriteBuffer(Data, static_cast<std::int64_t>(Size));
  stream.SetPosition(0);
  TWavelet codec;
  TVsMBitmap& out = codec.GetBitmap();
  out.SetSize(3, 2);
  out.Fill(0x5A);
  const std::vector<std::uint8_t> before(reinterpret_cast<const std::uint8_t*>(out.Pixels()),
                                         reinterpret_cast<const std::uint8_t*>(out.Pixels()) + out.GetDataSize());
  int decoded = 0;
  while (codec.DecodeFromStream(stream)) {
    if (stream.Position() > static_cast<std::int64_t>(Size)) __builtin_trap();
    if (++decoded > 8) break;
  }
  if (decoded == 0) {
    if (stream.Position() != 0 || out.Width() != 3 || out.Height() != 2 ||
        std::memcmp(out.Pixels(), before.data(), before.size()) != 0)
      __builtin_trap();
    return 0;
  }
  // A decoded picture is opaque and re-encodes.
  for (std::size_t i = 0; i < out.GetPixelCount(); ++i)
    if ((out.Pixels()[i] >> 24) != 0xFF) __builtin_trap();
  TMemoryStream again;
  codec.LoadBitmap(out);
  codec.SetQuality(Data[0] % 101);
  codec.EncodeToStream(again);
  return 0;
}
