/*
 * Turns a DIB header and its pixels, held in one block or two, into a packed copy, a BMP file
 * image or a TBitmap. The two size functions work from header fields alone; Locate compares their
 * results with the lengths the caller gives, and the copying routines touch table and pixels only
 * after it succeeds. The bitmap route goes through the BMP file image, so it inherits those
 * checks.
 */
#include "capture/qxdib.h"

#include <cstring>
#include <limits>

#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"

std::int64_t DibHeaderSize(const BITMAPINFOHEADER& Header) {
  // Stays 0 for depths without a table here, such as 24 bits.
  std::int64_t table = 0;
  switch (Header.biBitCount) {
    case 1:
      table = 8;
      break;
    case 4:
      table = Header.biClrUsed == 0 ? 64 : 4 * std::int64_t(Header.biClrUsed);
      break;
    case 8:
      table = Header.biClrUsed == 0 ? 1024 : 4 * std::int64_t(Header.biClrUsed);
      break;
    case 16:
    case 32:
      table = Header.biCompression == BI_BITFIELDS ? 12 : 0;
      break;
    default:
      break;
  }
  // A count of exactly 256 still passes; other depths ignore biClrUsed here.
  if (Header.biClrUsed > 256 && (Header.biBitCount == 4 || Header.biBitCount == 8)) return -1;
  return std::int64_t(Header.biSize) + table;
}

std::int64_t DibImageSize(const BITMAPINFOHEADER& Header) {
  if (Header.biCompression != BI_RGB) return Header.biSizeImage;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const std::int64_t width = Header.biWidth < 0 ? -std::int64_t(Header.biWidth) : Header.biWidth;
  const std::int64_t height = Header.biHeight < 0 ? -std::int64_t(Header.biHeight) : Header.biHeight;
  // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits give (120 + 31) / 32 = 4
  // units, so 16 bytes for 15 bytes of colour.
  const std::int64_t row = ((std::int64_t(Header.biBitCount) * width + 31) / 32) * 4;
  // Dividing first tests the product without overflowing; row > 0 also keeps a zero width from
  // dividing by zero.
  if (row > 0 && height > std::numeric_limits<std::int64_t>::max() / row) return -1;
  return row * height;
}

const std::uint8_t* DibBits(const BITMAPINFOHEADER& Header) {
  return reinterpret_cast<const std::uint8_t*>(&Header) + DibHeaderSize(Header);
}

namespace {
// The header block's and the pixel block's extents, checked against what the caller holds.
struct DibParts {
  const std::uint8_t* header = nullptr;
  std::size_t headerSize = 0;
  const std::uint8_t* bits = nullptr;
  std::size_t imageSize = 0;
};

// Fills Parts with pointers into the caller's memory, so they last only as long as those blocks.
// Parts is meaningful only when the result is true.
bool Locate(const void* Header, std::size_t HeaderLength, const void* Bits, std::size_t BitsLength, DibParts& Parts) {
  if (!Header || HeaderLength < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  // Copied out because the caller's pointer need not be aligned for the structure.
  std::memcpy(&h, Header, sizeof h);
  const std::int64_t headerSize = DibHeaderSize(h);
  const std::int64_t imageSize = DibImageSize(h);
  // The first test catches both the -1 result and a biSize below the 40-byte structure. It must
  // precede the unsigned casts, where a negative size would become huge.
  if (headerSize < std::int64_t(sizeof h) || std::uint64_t(headerSize) > HeaderLength || imageSize < 0) return false;
  Parts.header = static_cast<const std::uint8_t*>(Header);
  Parts.headerSize = std::size_t(headerSize);
  Parts.imageSize = std::size_t(imageSize);
  if (Bits) {
    if (std::uint64_t(imageSize) > BitsLength) return false;
    Parts.bits = static_cast<const std::uint8_t*>(Bits);
  } else {
    // The subtraction cannot wrap, since headerSize was already found to fit in HeaderLength.
    if (std::uint64_t(imageSize) > HeaderLength - Parts.headerSize) return false;
    Parts.bits = Parts.header + Parts.headerSize;
  }
  return true;
}
}  // namespace

std::vector<std::uint8_t> CopyPackedDib(const void* Header, std::size_t HeaderLength, const void* Bits,
                                        std::size_t BitsLength) {
  DibParts parts;
  if (!Locate(Header, HeaderLength, Bits, BitsLength, parts)) return {};
  std::vector<std::uint8_t> block(parts.headerSize + parts.imageSize);
  std::memcpy(block.data(), parts.header, parts.headerSize);
  if (parts.imageSize) std::memcpy(block.data() + parts.headerSize, parts.bits, parts.imageSize);
  return block;
}

std::vector<std::uint8_t> PackedDibToBmpFile(const void* Header, std::size_t HeaderLength, const void* Bits,
                                             std::size_t BitsLength) {
  DibParts parts;
  if (!Locate(Header, HeaderLength, Bits, BitsLength, parts)) return {};
  const std::uint64_t total = 14 + std::uint64_t(parts.headerSize) + parts.imageSize;
  // The file header stores its size in 32 bits.
  if (total > 0xFFFFFFFFu) return {};
  // Zero filling also sets the reserved bytes 6 to 9, which are not written below.
  std::vector<std::uint8_t> file(std::size_t(total), 0);
  // Writes the low byte first, whatever the machine's own byte order.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = std::uint8_t(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, std::uint32_t(total));
  // Offset of the pixels from the file's start: an 8-bit DIB with biSize 40 and biClrUsed 0 gives
  // 14 + 40 + 1024 = 1078.
  put32(10, std::uint32_t(14 + parts.headerSize));
  std::memcpy(file.data() + 14, parts.header, parts.headerSize);
  if (parts.imageSize) std::memcpy(file.data() + 14 + parts.headerSize, parts.bits, parts.imageSize);
  return file;
}

std::unique_ptr<TBitmap> PackedDibToBitmap(const void* Header, std::size_t HeaderLength, const void* Bits,
                                           std::size_t BitsLength) {
  if (!Header || HeaderLength < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, Header, sizeof h);
  // BI_BITFIELDS is turned away here too, although its pixels are not packed.
  if (h.biCompression != BI_RGB) return nullptr;
  std::vector<std::uint8_t> file = PackedDibToBmpFile(Header, HeaderLength, Bits, BitsLength);
  if (file.empty()) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromBytes(file);
  return bitmap;
}
