// Images of the flat drawing layer, decoded from their encoded bytes: JPEG through libjpeg, BMP,
// PNG, GIF and icons through Qt's readers, TIFF (uncompressed or PackBits) by our own reader.
// Metafiles are recognised but not drawn.
#include <QBuffer>
#include <QImageReader>

#include <cstring>
#include <new>

#include "platform/graphics/gdiplus/gdiplus_internal.h"
#include "platform/graphics/jpeg.h"

namespace {

// Divides rather than multiplies: a file's two 32-bit sizes multiplied can pass 63 bits.
bool TooLarge(std::int64_t w, std::int64_t h) {
  // The first tests also keep the division from having a zero divisor. The limit itself passes:
  // 65536 wide allows 67108864 / 65536 = 1024 rows, and 1025 is too large.
  return w <= 0 || h <= 0 || w > MaxImagePixels || h > MaxImagePixels / w;
}

// The length is passed separately because some signatures contain zero bytes, where a string
// function would stop early.
bool Starts(const std::uint8_t* d, std::size_t n, const char* sig, std::size_t len) {
  return n >= len && std::memcmp(d, sig, len) == 0;
}

// A TIFF file's fields, read in its own byte order.
class TiffReader {
public:
  // A first byte 'M' means big-endian, anything else little-endian. DecodeTiff builds the reader
  // before it checks the header, so the size is tested here before the byte is read.
  TiffReader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n), big_(n >= 2 && d[0] == 'M') {}
  // Compares by subtraction, because at + len could wrap around and pass for a huge length taken
  // from the file.
  bool Has(std::size_t at, std::size_t len) const { return at <= n_ && len <= n_ - at; }
  unsigned U16(std::size_t at) const {
    if (!Has(at, 2)) return 0;
    // The bytes 01 02 give 258 in big-endian order and 513 in little-endian order. A read past the
    // end gives 0 instead of failing.
    return big_ ? (d_[at] << 8) | d_[at + 1] : d_[at] | (d_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    if (!Has(at, 4)) return 0;
    return big_ ? (std::uint32_t(U16(at)) << 16) | U16(at + 2) : U16(at) | (std::uint32_t(U16(at + 2)) << 16);
  }
  // The value(s) of an entry: type 3 short, 4 long; inline when they fit in four bytes.
  std::vector<std::uint32_t> Values(std::size_t entry) const {
    const unsigned type = U16(entry + 2);
    const std::uint32_t count = U32(entry + 4);
    // Type 1 is single bytes. Other types get size 0 and an empty result, which DecodeTiff treats
    // as a missing field.
    const unsigned size = type == 3 ? 2 : type == 4 ? 4 : type == 1 ? 1 : 0;
    std::vector<std::uint32_t> out;
    if (size == 0 || count > 65536) return out;
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8. Two shorts take
    // 4 bytes and sit in the entry itself; three take 6, so the last field is the offset where
    // they are stored.
    const std::size_t at = std::size_t(size) * count <= 4 ? entry + 8 : U32(entry + 8);
    if (!Has(at, std::size_t(size) * count)) return out;
    for (std::uint32_t i = 0; i < count; ++i)
      out.push_back(size == 2 ? U16(at + 2 * i) : size == 4 ? U32(at + 4 * i) : d_[at + i]);
    return out;
  }
  const std::uint8_t* d_;
  std::size_t n_;
  bool big_;
};

// Expands PackBits data and appends it to out, so strips can follow one another. Since want is
// tested only between runs, the last run may pass it by up to 127 bytes. Input that ends early
// between two runs still returns true, so the caller has to check the size.
bool Unpack(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out, std::size_t want) {
  std::size_t i = 0;
  while (i < n && out.size() < want) {
    // Read as signed: 0 to 127 copies the next c + 1 bytes, -1 to -127 repeats the next byte 1 - c
    // times, and -128 does nothing. FE AA 02 01 02 03 starts with c = -2, giving AA three times,
    // then c = 2 copies 01 02 03.
    const int c = static_cast<std::int8_t>(src[i++]);
    if (c >= 0) {
      const std::size_t len = std::size_t(c) + 1;
      // A run that reaches past the input fails the whole strip rather than reading beyond it.
      if (len > n - i) return false;
      out.insert(out.end(), src + i, src + i + len);
      i += len;
    } else if (c != -128) {
      if (i >= n) return false;
      out.insert(out.end(), std::size_t(1 - c), src[i++]);
    }
  }
  return true;
}

QImage FromBytes(const std::uint8_t* data, std::size_t size, const char* format) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // Pictures keep their stored orientation, so width and height are those of the file and not of a
  // rotated view.
  reader.setAutoTransform(false);
  // A GIF's frames are placed on its logical screen (width and height at bytes 6 to 9); without
  // one there is no picture. The reader would grow an empty screen to a frame's far-off position:
  // tens of megapixels from a few bytes.
  if (std::strcmp(format, "GIF") == 0 && (size < 10 || (data[6] | data[7]) == 0 || (data[8] | data[9]) == 0))
    return QImage();
  // The size comes from the header, so a picture that is too large is refused before its pixels
  // are decoded. Failure is reported as a null image.
  const QSize declared = reader.size();
  if (declared.isValid() && TooLarge(declared.width(), declared.height())) return QImage();
  return reader.read();
}

int PixelFormatOf(const QImage& image) {
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) return PixelFormat1bppIndexed;
  // The indexed formats are tested before alpha, because a palette with a transparent entry also
  // counts as an alpha channel. Qt has no 4-bit format, so a palette of at most 16 colours is
  // reported as 4 bits per pixel.
  if (image.format() == QImage::Format_Indexed8) return image.colorCount() <= 16 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
  return image.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

}  // namespace

// Walks from marker to marker, using each segment's length to skip its contents, until it meets a
// frame header. Both sizes are 0 whenever the result is false.
bool JpegFrameSize(const std::uint8_t* d, std::size_t n, int& width, int& height) {
  width = height = 0;
  if (d == nullptr || n < 2 || d[0] != 0xFF || d[1] != 0xD8) return false;
  std::size_t at = 2;
  while (at < n && d[at] == 0xFF) {
    ++at;
    while (at < n && d[at] == 0xFF) ++at;  // fill bytes
    if (at >= n) return false;
    const std::uint8_t marker = d[at++];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // The seven bytes are length (2), precision (1), height (2) and width (2). For 00 11 08 01
      // E0 02 80 the height is 480 and the width 640.
      if (n - at < 7) return false;
      height = (d[at + 3] << 8) | d[at + 4];
      width = (d[at + 5] << 8) | d[at + 6];
      return true;
    }
    // These markers stand alone with no length field, so reading one would take the following
    // bytes for a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (n - at < 2) return false;
    const std::size_t length = (std::size_t(d[at]) << 8) | d[at + 1];
    if (length < 2) return false;  // a damaged length would never move on
    // The length includes its own two bytes, so this lands just after the segment. If that is past
    // the end, the loop stops and the result is false.
    at += length;
  }
  return false;
}

// Reads the first directory of the file, joins its strips into one buffer and converts that to
// 32-bit pixels. Only 8-bit samples, stored plainly or with PackBits, are accepted.
bool DecodeTiff(const std::uint8_t* data, std::size_t size, QImage& out, int& pixelFormat) {
  TiffReader t(data, size);
  if (size < 8 || !(Starts(data, size, "II*\0", 4) || Starts(data, size, "MM\0*", 4))) return false;
  const std::size_t ifd = t.U32(4);
  // An offset outside the file reads as 0 entries; width then stays 0 and TooLarge refuses the
  // picture.
  const unsigned entries = t.U16(ifd);
  if (!t.Has(ifd + 2, std::size_t(entries) * 12)) return false;
  // These values stand when a field is absent or unreadable. Width and height have no usable
  // default, so both must be found.
  std::uint32_t width = 0, height = 0, compression = 1, photometric = 2, samples = 1, rowsPerStrip = 0;
  std::vector<std::uint32_t> bits{8}, offsets, counts;
  for (unsigned i = 0; i < entries; ++i) {
    const std::size_t e = ifd + 2 + std::size_t(i) * 12;
    const std::vector<std::uint32_t> v = t.Values(e);
    if (v.empty()) continue;
    switch (t.U16(e)) {
      case 256: width = v[0]; break;
      case 257: height = v[0]; break;
      case 258: bits = v; break;
      case 259: compression = v[0]; break;
      case 262: photometric = v[0]; break;
      case 273: offsets = v; break;
      case 277: samples = v[0]; break;
      case 278: rowsPerStrip = v[0]; break;
      case 279: counts = v; break;
      default: break;
    }
  }
  // One sample is grey, two grey with alpha, three RGB and four RGB with alpha.
  if (TooLarge(width, height) || samples < 1 || samples > 4) return false;
  for (std::uint32_t b : bits)
    if (b != 8) return false;
  // Each strip needs both an offset and a byte count, as the loop below reads the two lists with
  // the same index.
  if ((compression != 1 && compression != 32773) || offsets.empty() || offsets.size() != counts.size()) return false;
  (void)rowsPerStrip;
  const std::size_t want = std::size_t(width) * height * samples;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::min<std::size_t>(want, size * 130));  // PackBits grows at most 128 times
  for (std::size_t s = 0; s < offsets.size() && pixels.size() < want; ++s) {
    // The strip must lie wholly inside the file before any pointer into it is formed.
    if (!t.Has(offsets[s], counts[s])) return false;
    if (compression == 1)
      pixels.insert(pixels.end(), data + offsets[s], data + offsets[s] + std::min<std::size_t>(counts[s], want - pixels.size()));
    else if (!Unpack(data + offsets[s], counts[s], pixels, want))
      return false;
  }
  // The conversion indexes up to want without further checks, so a buffer that came out short has
  // to be refused here.
  if (pixels.size() < want) return false;
  out = QImage(int(width), int(height), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y)));
    for (std::uint32_t x = 0; x < width; ++x) {
      // Samples of a pixel lie side by side. For width 100 and three samples, the pixel at x = 5,
      // y = 2 starts at (2 * 100 + 5) * 3 = 615.
      const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * samples];
      if (samples < 3) {
        // Photometric 0 stores white as 0, so the grey is turned round: 0 becomes 255.
        const int g = photometric == 0 ? 255 - p[0] : p[0];
        line[x] = qRgba(g, g, g, samples == 2 ? p[1] : 255);
      } else {
        line[x] = qRgba(p[0], p[1], p[2], samples == 4 ? p[3] : 255);
      }
    }
  }
  pixelFormat = samples == 4 || samples == 2 ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  return true;
}

int GdipSniffImageFormat(const std::uint8_t* d, std::size_t n) {
  if (d == nullptr) return ImageFormatUnknown;
  if (Starts(d, n, "\xFF\xD8", 2)) return ImageFormatJPEG;
  if (Starts(d, n, "\x89PNG\r\n\x1A\n", 8)) return ImageFormatPNG;
  if (Starts(d, n, "GIF8", 4)) return ImageFormatGIF;
  if (Starts(d, n, "BM", 2)) return ImageFormatBMP;
  if (Starts(d, n, "II*\0", 4) || Starts(d, n, "MM\0*", 4)) return ImageFormatTIFF;
  if (Starts(d, n, "\0\0\1\0", 4)) return ImageFormatIcon;
  // The first four bytes are too common to decide alone, so the mark at offset 40 is needed as
  // well. n >= 44 is tested first, which keeps n - 40 from wrapping.
  if (Starts(d, n, "\1\0\0\0", 4) && n >= 44 && Starts(d + 40, n - 40, " EMF", 4)) return ImageFormatEMF;
  if (Starts(d, n, "\xD7\xCD\xC6\x9A", 4)) return ImageFormatWMF;
  return ImageFormatUnknown;
}

// Picks a decoder by the first bytes, not by a file name, and hands back a new image that the
// caller releases with GdipDisposeImage. On failure the out-parameter stays null.
GpStatus GdipLoadImageFromBytes(const std::uint8_t* data, std::size_t size, GpImage** image) {
  if (image == nullptr) return StatusInvalidParameter;
  *image = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  if (data == nullptr || size == 0) return StatusInvalidParameter;
  const int format = GdipSniffImageFormat(data, size);
  QImage decoded;
  int pixelFormat = PixelFormat24bppRGB;
  try {
    switch (format) {
      case ImageFormatJPEG: {
        int w = 0, h = 0;
        // Checked before decoding, so a large claimed size costs no memory. Without a readable
        // frame header the decision is left to DecodeJpeg.
        if (JpegFrameSize(data, size, w, h) && TooLarge(w, h)) return StatusOutOfMemory;
        std::vector<std::uint32_t> pixels;
        DecodeJpeg(data, size, w, h, pixels);
        decoded = QImage(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
          auto* line = reinterpret_cast<QRgb*>(decoded.scanLine(y));
          // JPEG has no transparency, so alpha is set to opaque here.
          for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | pixels[std::size_t(y) * w + x];
        }
        break;
      }
      case ImageFormatTIFF:
        if (!DecodeTiff(data, size, decoded, pixelFormat)) decoded = QImage();
        break;
      case ImageFormatBMP:
      case ImageFormatPNG:
      case ImageFormatGIF:
      case ImageFormatIcon: {
        // Indexed by the GpImageFormat value (BMP 2, PNG 6, GIF 7, icon 10), so the table must
        // change together with that enumeration.
        static const char* names[] = {"", "", "BMP", "", "", "", "PNG", "GIF", "", "", "ICO"};
        decoded = FromBytes(data, size, names[format]);
        // Has to be taken before the conversion to ARGB32 below, which loses the palette and the
        // original depth.
        pixelFormat = PixelFormatOf(decoded);
        break;
      }
      case ImageFormatUnknown:
        return StatusUnknownImageFormat;
      default:
        return StatusNotImplemented;  // metafiles
    }
  } catch (const EInvalidGraphic&) {
    return StatusInvalidParameter;
  } catch (const std::bad_alloc&) {
    return StatusOutOfMemory;
  }
  if (decoded.isNull()) return StatusInvalidParameter;
  auto* img = new GpImage;
  // One format for all pictures lets GdipBitmapGetPixel read a row as 32-bit words; pixelFormat
  // remembers what the file held.
  img->image = decoded.convertToFormat(QImage::Format_ARGB32);
  img->rawFormat = format;
  img->pixelFormat = pixelFormat;
  *image = img;
  return StatusOk;
}

GpStatus GdipDisposeImage(GpImage* image) {
  if (image == nullptr) return StatusInvalidParameter;
  delete image;
  return StatusOk;
}

GpStatus GdipGetImageWidth(const GpImage* image, unsigned* width) {
  if (image == nullptr || width == nullptr) return StatusInvalidParameter;
  *width = static_cast<unsigned>(image->image.width());
  return StatusOk;
}

GpStatus GdipGetImageHeight(const GpImage* image, unsigned* height) {
  if (image == nullptr || height == nullptr) return StatusInvalidParameter;
  *height = static_cast<unsigned>(image->image.height());
  return StatusOk;
}

// Reports the format noted at loading, not that of the stored pixels, which are 32-bit ARGB for
// all pictures.
GpStatus GdipGetImagePixelFormat(const GpImage* image, int* format) {
  if (image == nullptr || format == nullptr) return StatusInvalidParameter;
  *format = image->pixelFormat;
  return StatusOk;
}

GpStatus GdipGetImageRawFormat(const GpImage* image, int* format) {
  if (image == nullptr || format == nullptr) return StatusInvalidParameter;
  *format = image->rawFormat;
  return StatusOk;
}

GpStatus GdipBitmapGetPixel(const GpImage* image, int x, int y, ARGB* color) {
  if (image == nullptr || color == nullptr) return StatusInvalidParameter;
  // Rejects positions outside the picture before the row pointer is taken; x equal to the width is
  // already outside.
  if (x < 0 || y < 0 || x >= image->image.width() || y >= image->image.height()) return StatusInvalidParameter;
  *color = reinterpret_cast<const QRgb*>(image->image.constScanLine(y))[x];
  return StatusOk;
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes) {
  if (attributes == nullptr) return StatusInvalidParameter;
  *attributes = nullptr;
  if (!GdiplusStarted()) return StatusNotInitialized;
  *attributes = new GpImageAttributes;
  return StatusOk;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes) {
  if (attributes == nullptr) return StatusInvalidParameter;
  delete attributes;
  return StatusOk;
}

GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, int adjustType, bool enable, ARGB low,
                                         ARGB high) {
  if (attributes == nullptr || adjustType < 0 || adjustType > 4) return StatusInvalidParameter;
  // Both bounds are stored even when enable is false, but Keyed ignores them until the key is
  // enabled.
  attributes->keyed = enable;
  attributes->low = low;
  attributes->high = high;
  return StatusOk;
}
