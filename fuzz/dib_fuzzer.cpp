// DIB headers with their colour tables and pixels as a capture driver or the clipboard hands
// them out: the sizes, packed copies and bitmaps must stay inside the bytes given, whatever the
// header claims. The first byte chooses whether the pixels come packed behind the header or as a
// separate block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/qxdib.h"
#include "platform/base/exception.h"
#include "platform/graphics/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  const bool separate = Data[0] & 1;
  ++Data;
  --Size;
  // Copies, so that the sanitizer sees the exact ends of both blocks.
  std::vector<std::uint8_t> header, bits;
  if (separate && Size > sizeof(BITMAPINFOHEADER)) {
    header.assign(Data, Data + sizeof(BITMAPINFOHEADER));
    bits.assign(Data + sizeof(BITMAPINFOHEADER), Data + Size);
  } else {
    header.assign(Data, Data + Size);
  }
  if (header.size() >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, header.data(), sizeof h);
    (void)DibHeaderSize(h);
    (void)DibImageSize(h);
  }
  const void* b = separate ? bits.data() : nullptr;
  const std::vector<std::uint8_t> copy = CopyPackedDib(header.data(), header.size(), b, bits.size());
  (void)PackedDibToBmpFile(header.data(), header.size(), b, bits.size());
  try {
    std::unique_ptr<TBitmap> bitmap = PackedDibToBitmap(header.data(), header.size(), b, bits.size());
    if (bitmap) (void)bitmap->Width();
  } catch (const Exception&) {
    // a picture the bitmap reader refuses
  }
  return 0;
}
