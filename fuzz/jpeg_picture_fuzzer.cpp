// Arbitrary bytes as a JPEG picture of the picture show and the picture page: the header read
// when the picture is loaded, then the decode shrunk for a small place, which for a large
// picture cuts the stream into pieces decoded on several threads (where its restart markers meet
// block rows, or, without them, where its rows start as found by reading its data in chunks). A
// damaged stream must come back as EJPEG or as a picture of the declared shape; nothing may read
// outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromBytes(bytes);
  } catch (const EJPEG&) {
    return 0;  // not a JPEG header: refused, as it should be
  }
  try {
    TBitmap shown = jpeg.DecodeCovering(64, 64);
    // Shrunk by 1, 2, 4 or 8 with each side rounded up.
    bool shape = false;
    for (int denom : {1, 2, 4, 8})
      shape = shape || (shown.Width() == (jpeg.Width() + denom - 1) / denom && shown.Height() == (jpeg.Height() + denom - 1) / denom);
    if (!shape) std::abort();
  } catch (const EJPEG&) {
    // a damaged stream: reported, as it should be
  }
  return 0;
}
