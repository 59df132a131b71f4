/*
 * Finds a picture's width and height from header fields, without decoding pixels. Each format has
 * a reader that works on a byte range and a wrapper that loads a file and hands its bytes to that
 * reader; GetFileImageSizes picks the wrapper. All readers but the JPEG one go through a
 * bounds-checked view of the data, and a size that was found passes one shared range check.
 */
#include "ui/gdiplus/picture_headers.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/base/streams.h"
#include "platform/graphics/gdiplus/gdiplus_flat.h"
#include "platform/base/sysutils.h"

namespace {

class Bytes {
public:
  Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(d == nullptr ? 0 : n) {}
  // The subtraction comes after at <= n_, so it cannot wrap, and the sum at + len, which could, is
  // never formed.
  bool Has(std::size_t at, std::size_t len) const { return at <= n_ && len <= n_ - at; }
  // A field past the end reads as 0; operator[] has no such test, so its callers check the range
  // first.
  std::uint32_t BE16(std::size_t at) const { return Has(at, 2) ? (d_[at] << 8) | d_[at + 1] : 0; }
  std::uint32_t LE16(std::size_t at) const { return Has(at, 2) ? d_[at] | (d_[at + 1] << 8) : 0; }
  std::uint32_t BE32(std::size_t at) const { return (BE16(at) << 16) | BE16(at + 2); }
  std::uint32_t LE32(std::size_t at) const { return LE16(at) | (LE16(at + 2) << 16); }
  std::size_t Size() const { return n_; }
  std::uint8_t operator[](std::size_t at) const { return d_[at]; }

private:
  const std::uint8_t* d_;
  std::size_t n_;
};

TPictureSize Sized(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return {};
  return {static_cast<int>(w), static_cast<int>(h)};
}

std::vector<std::uint8_t> ReadFile(const std::string& fileName) {
  try {
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    return stream.Bytes();
  } catch (const Exception&) {
    return {};
  }
}

template <class F>
TPictureSize OnFile(const std::string& fileName, F reader) {
  const std::vector<std::uint8_t> data = ReadFile(fileName);
  return reader(data.data(), data.size());
}

}  // namespace

TPictureSize JPEGSizeOf(const std::uint8_t* data, std::size_t size) {
  int w = 0, h = 0;
  if (!JpegFrameSize(data, size, w, h)) return {};
  return Sized(w, h);
}

TPictureSize PNGSizeOf(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  const Bytes b(data, size);
  if (!b.Has(0, 24) || !std::equal(signature, signature + 8, data)) return {};
  // The 24 bytes checked above cover both fields, as the height ends at byte 23.
  return Sized(b.BE32(16), b.BE32(20));
}

TPictureSize BMPSizeOf(const std::uint8_t* data, std::size_t size) {
  const Bytes b(data, size);
  if (!b.Has(0, 26) || b[0] != 'B' || b[1] != 'M') return {};
  const auto w = static_cast<std::int32_t>(b.LE32(18));
  const auto h = static_cast<std::int32_t>(b.LE32(22));  // negative: rows stored top-down
  // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart: -480 gives 480,
  // while -2147483648 gives 2147483648, which Sized turns into 0 x 0.
  return Sized(w, h < 0 ? -static_cast<std::int64_t>(h) : h);
}

TPictureSize TIFFSizeOf(const std::uint8_t* data, std::size_t size) {
  const Bytes b(data, size);
  if (!b.Has(0, 8)) return {};
  const bool big = b[0] == 'M' && b[1] == 'M';
  if (!big && !(b[0] == 'I' && b[1] == 'I')) return {};
  auto u16 = [&](std::size_t at) { return big ? b.BE16(at) : b.LE16(at); };
  auto u32 = [&](std::size_t at) { return big ? b.BE32(at) : b.LE32(at); };
  const std::size_t ifd = u32(4);
  const std::uint32_t entries = u16(ifd);
  // -1 marks a tag not seen yet; if either stays missing, Sized receives the -1 and returns 0 x 0.
  std::int64_t width = -1, height = -1;
  for (std::uint32_t i = 0; i < entries && (width < 0 || height < 0); ++i) {
    // Entries are 12 bytes each after the two-byte count: with ifd 8, the second one starts at 22.
    const std::size_t e = ifd + 2 + std::size_t(i) * 12;
    if (!b.Has(e, 12)) break;
    const std::uint32_t tag = u16(e), type = u16(e + 2);
    const std::int64_t value = type == 3 ? u16(e + 8) : u32(e + 8);  // a short sits in the first two bytes
    if (tag == 256) width = value < 0 ? -value : value;
    if (tag == 257) height = value < 0 ? -value : value;
  }
  return Sized(width, height);
}

TPictureSize GIFSizeOf(const std::uint8_t* data, std::size_t size) {
  const Bytes b(data, size);
  if (!b.Has(0, 13) || b[0] != 'G' || b[1] != 'I' || b[2] != 'F') return {};
  std::size_t at = 13;
  const std::uint8_t packed = b[10];
  // The low three bits n give a global colour table of 3 * 2^(n+1) bytes: 7 means 768, so the scan
  // starts at 781.
  if ((packed & 0x80) != 0) at += 3u << ((packed & 7) + 1);
  while (at < b.Size() && b[at] != 0x2C) ++at;
  if (!b.Has(at + 1, 10)) return {};
  // The left and top positions, two bytes each, come before the width and height.
  return Sized(b.LE16(at + 1 + 4), b.LE16(at + 1 + 6));
}

TPictureSize GetJPEGSize(const std::string& f) { return OnFile(f, JPEGSizeOf); }
TPictureSize GetPNGSize(const std::string& f) { return OnFile(f, PNGSizeOf); }
TPictureSize GetBMPSize(const std::string& f) { return OnFile(f, BMPSizeOf); }
TPictureSize GetTIFFSize(const std::string& f) { return OnFile(f, TIFFSizeOf); }
TPictureSize GetGIFSize(const std::string& f) { return OnFile(f, GIFSizeOf); }

// The name alone picks the format, so a PNG file named .bmp fails the BMP reader's check and gives
// 0 x 0.
TPictureSize GetFileImageSizes(const std::string& fileName) {
  const std::string ext = UpperCase(ExtractFileExt(fileName));
  if (ext == ".JPG" || ext == ".JPEG") return GetJPEGSize(fileName);
  if (ext == ".PNG") return GetPNGSize(fileName);
  if (ext == ".BMP") return GetBMPSize(fileName);
  if (ext == ".TIFF" || ext == ".TIF") return GetTIFFSize(fileName);
  if (ext == ".GIF") return GetGIFSize(fileName);
  return {};
}
