// Arbitrary bytes as a JPEG picture decoded shrunk by our own reader (DecodeScaledRows) against
// libjpeg's scaled decode of the whole picture. The first byte chooses the shrink, the chunks the
// rows' starts are found in, and the stretch of rows decoded. Whenever our reader decodes the rows
// of a picture libjpeg takes as YCbCr or grey, libjpeg must decode it too, and every pixel must be
// libjpeg's within kScaledRowsTolerance. Nothing may read outside the input.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "fuzz/support/fuzz_bytes.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/jpeg_scan.h"

namespace {

struct FuzzJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

extern "C" void FuzzJpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<FuzzJpegError*>(info->err)->jump, 1); }
extern "C" void FuzzJpegMessage(j_common_ptr) {}

// Whether libjpeg reads the header and takes the colours for YCbCr (or grey).
bool LibjpegTakesYccOrGrey(const std::vector<std::uint8_t>& bytes) {
  jpeg_decompress_struct info;
  FuzzJpegError err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = FuzzJpegErrorExit;
  err.pub.output_message = FuzzJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool takes = (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr) ||
                     (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE);
  jpeg_destroy_decompress(&info);
  return takes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int denom = 1 << (data[0] & 3);
  const int chunks = 1 + ((data[0] >> 2) & 7) * 3;
  // A heap copy of exactly the given length, so an over-read is caught.
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  TJpegScan scan;
  std::vector<TMcuStart> rows;
  if (!ReadJpegScan(bytes.data(), bytes.size(), scan) ||
      static_cast<std::int64_t>(scan.width) * scan.height > 4'000'000 || !CanDecodeScaledRows(scan, denom) ||
      !FindRowStarts(scan, chunks, rows))
    return 0;
  // From a block row chosen by the first byte to the end, the first decoded row dropped when odd.
  const int first = scan.mcuRows * ((data[0] >> 5) & 3) / 4;
  const int keepFrom = (data[0] >> 7) & 1;
  const int width = (scan.width + denom - 1) / denom, height = (scan.height + denom - 1) / denom;
  const int rowsPerMcu = scan.mcuHeight / denom;
  const int count = height - first * rowsPerMcu - keepFrom;
  if (count <= 0) return 0;
  std::vector<std::uint32_t> decoded;
  if (!DecodeScaledRows(scan, rows, first, scan.mcuRows, denom, keepFrom, count, [&](const std::uint32_t* Rows, int Count) {
        decoded.insert(decoded.end(), Rows, Rows + static_cast<std::size_t>(Count) * static_cast<std::size_t>(width));
      }))
    return 0;
  FuzzCheck(decoded.size() == static_cast<std::size_t>(count) * static_cast<std::size_t>(width), "the rows decoded");
  if (!LibjpegTakesYccOrGrey(bytes)) return 0;
  int wholeWidth = 0, wholeHeight = 0;
  std::vector<std::uint32_t> whole;
  try {
    DecodeJpeg(bytes.data(), bytes.size(), wholeWidth, wholeHeight, whole, denom);
  } catch (const EJPEG&) {
    FuzzCheck(false, "our reader decoded a stream libjpeg refuses");
  }
  FuzzCheck(wholeWidth == width && wholeHeight == height, "the decoded size");
  const std::size_t skip = (static_cast<std::size_t>(first) * rowsPerMcu + keepFrom) * static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < decoded.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((decoded[i] >> shift) & 0xFF), b = static_cast<int>((whole[skip + i] >> shift) & 0xFF);
      if (std::abs(a - b) > kScaledRowsTolerance) FuzzCheck(false, "a pixel differs from libjpeg's beyond the tolerance");
    }
  return 0;
}
