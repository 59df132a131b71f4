// Device-independent bitmaps as the capture driver hands them out: a BITMAPINFOHEADER with its
// colour table or bit masks, followed by (or pointing to) the pixel data. Packed copies and
// TBitmap objects are made from them for the panel's frame events and clipboard copies.
//
// Every routine that reads a caller's memory takes the number of bytes there: a header or pixel
// block shorter than its description is refused (empty result), never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/dib_header.h"

class TBitmap;


// biSize plus the colour table or bit masks before the pixels; -1 when the table would be
// larger than any frame (a biClrUsed beyond 256 entries).
std::int64_t DibHeaderSize(const BITMAPINFOHEADER& Header);
// The size of the pixel data: biSizeImage for compressed formats, otherwise rows padded to 4
// bytes times the number of rows (a top-down DIB's negative height counts by its magnitude); -1 for
// a size beyond any count of bytes.
std::int64_t DibImageSize(const BITMAPINFOHEADER& Header);
// The pixels of a packed DIB: Header's address plus DibHeaderSize.
const std::uint8_t* DibBits(const BITMAPINFOHEADER& Header);

// A packed DIB (header, colour table, pixels) in one block. Header points to HeaderLength bytes
// that hold at least the header and its table; Bits to BitsLength bytes of pixels, or null to
// take them from behind the table inside the header block. Empty when a block is too short.
std::vector<std::uint8_t> CopyPackedDib(const void* Header, std::size_t HeaderLength, const void* Bits = nullptr,
                                        std::size_t BitsLength = 0);
// A bitmap of the DIB (uncompressed only; null for other compressions and short blocks).
// The caller owns it. A picture the bitmap reader refuses raises its exception.
std::unique_ptr<TBitmap> PackedDibToBitmap(const void* Header, std::size_t HeaderLength, const void* Bits = nullptr,
                                           std::size_t BitsLength = 0);
// The BMP file image of a packed DIB: the 14-byte file header, then the DIB (used for the
// bitmap and for saving frames); empty when the blocks are too short.
std::vector<std::uint8_t> PackedDibToBmpFile(const void* Header, std::size_t HeaderLength, const void* Bits = nullptr,
                                             std::size_t BitsLength = 0);
