// Arbitrary bytes as a JPEG picture cut into pieces of block rows, decoded on several threads: a
// stream without restarts is first read in chunks side by side to find where its rows start. The
// first byte chooses the shrink, the number of pieces and of chunks. Whenever the pieces are
// decoded, the whole decode must succeed too and give the same pixels; nothing may read outside
// the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "platform/graphics/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int denom = 1 << (data[0] & 3);
  const int pieces = 2 + ((data[0] >> 2) & 7);
  const int chunks = 1 + (data[0] >> 5) * 3;
  // A heap copy of exactly the given length, so an over-read is caught.
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  int width = 0, height = 0;
  std::vector<std::uint32_t> cut;
  if (!DecodeJpegInPieces(bytes.data(), bytes.size(), width, height, cut, denom, pieces, chunks)) return 0;
  int wholeWidth = 0, wholeHeight = 0;
  std::vector<std::uint32_t> whole;
  try {
    DecodeJpeg(bytes.data(), bytes.size(), wholeWidth, wholeHeight, whole, denom);
  } catch (const EJPEG&) {
    FuzzCheck(false, "the pieces decoded a stream the whole decode refuses");
  }
  FuzzCheck(width == wholeWidth && height == wholeHeight && cut.size() == whole.size(), "the pieces' size");
  for (std::size_t i = 0; i < cut.size(); ++i)
    if ((cut[i] & 0xFFFFFFu) != (whole[i] & 0xFFFFFFu)) FuzzCheck(false, "a pixel of the pieces differs from the whole decode");
  return 0;
}
