// Arbitrary bytes as a JPEG picture cut into pieces of block rows, decoded on several threads: a
// stream without restarts is first read in chunks side by side to find where its rows start. The
// first byte chooses the shrink, the number of pieces and of chunks. Whenever the pieces are
// decoded, the whole decode must succeed too and give the same pixels; so must the pieces decoded
// and shrunk onto a smaller place in one (the place's size chosen by the first byte too) give the
// whole decode averaged by area: exactly, or within kScaledRowsTolerance for a shrunk stream without
// restarts, which our own reader may decode. Nothing may read outside the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "platform/graphics/area_scale.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/jpeg_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int denom = 1 << (data[0] & 3);
  const int pieces = 2 + ((data[0] >> 2) & 7);
  const int chunks = 1 + (data[0] >> 5) * 3;
  // A heap copy of exactly the given length, so an over-read is caught.
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  int width = 0, height = 0;
  std::vector<std::uint32_t> cut;
  const bool inPieces = DecodeJpegInPieces(bytes.data(), bytes.size(), width, height, cut, denom, pieces, chunks);
  // The place: a part of the decoded size the header declares, smaller in both directions.
  int declaredWidth = 0, declaredHeight = 0;
  std::vector<std::uint32_t> shrunk;
  int tw = 0, th = 0;
  if (ReadJpegSize(bytes.data(), bytes.size(), declaredWidth, declaredHeight) &&
      static_cast<std::int64_t>(declaredWidth) * declaredHeight <= 4'000'000) {
    const int dw = (declaredWidth + denom - 1) / denom, dh = (declaredHeight + denom - 1) / denom;
    tw = std::max(1, dw * (9 + ((data[0] >> 4) & 7)) / 16);
    th = std::max(1, dh * (9 + ((data[0] >> 1) & 7)) / 16);
    shrunk.resize(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
    if (!DecodeJpegShrunkInPieces(bytes.data(), bytes.size(), denom, shrunk.data(), tw, th, tw * 4, pieces, chunks))
      shrunk.clear();
  }
  if (!inPieces && shrunk.empty()) return 0;
  int wholeWidth = 0, wholeHeight = 0;
  std::vector<std::uint32_t> whole;
  try {
    DecodeJpeg(bytes.data(), bytes.size(), wholeWidth, wholeHeight, whole, denom);
  } catch (const EJPEG&) {
    FuzzCheck(false, "the pieces decoded a stream the whole decode refuses");
  }
  // Streams without restarts are those the scan reader takes.
  TJpegScan scan;
  const int tolerance = denom > 1 && ReadJpegScanHeaders(bytes.data(), bytes.size(), scan) ? kScaledRowsTolerance : 0;
  const auto differs = [tolerance](std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return true;
    return false;
  };
  if (inPieces) {
    FuzzCheck(width == wholeWidth && height == wholeHeight && cut.size() == whole.size(), "the pieces' size");
    for (std::size_t i = 0; i < cut.size(); ++i)
      if (differs(cut[i], whole[i])) FuzzCheck(false, "a pixel of the pieces differs from the whole decode");
  }
  if (!shrunk.empty()) {
    std::vector<std::uint32_t> expected(shrunk.size());
    FuzzCheck(AreaScale(whole.data(), wholeWidth, wholeHeight, wholeWidth * 4, expected.data(), tw, th, tw * 4),
              "the shrunk pieces' place is no shrink of the whole decode");
    for (std::size_t i = 0; i < shrunk.size(); ++i)
      if (differs(shrunk[i], expected[i])) FuzzCheck(false, "a pixel of the shrunk pieces differs from the whole decode averaged");
  }
  return 0;
}
