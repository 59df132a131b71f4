#include "platform/graphics/jpeg.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <jpeglib.h>

namespace {

// Rows asked of the decoder per call (a 4:2:0 picture gives 16 per block row).
constexpr int kRowsPerRead = 16;

// libjpeg reports fatal errors through error_exit; we jump back to the caller of the library and
// turn the message into an exception there, so no C++ frame is unwound by a jump.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

struct DecodeResult {
  int width = 0;
  int height = 0;
  bool grayscale = false;
};

// Where decoded pixels go: storage for width x height 32-bit pixels, rows back to back; null
// when it cannot be had.
using PixelStore = std::uint32_t* (*)(void* context, int width, int height);

// Returns false with the library's message on failure. Without a store only the header is
// read. scaleDenom (1, 2, 4 or 8) shrinks the picture while it is decoded; a decoded size beyond
// maxPixels is refused before anything is allocated; fast takes the fast integer DCT without
// fancy upsampling. Colour and grey pictures are decoded straight into the store's rows; CMYK
// goes through a row buffer. Kept free of objects with destructors between setjmp and the
// library calls.
bool DecodeRaw(const std::uint8_t* data, std::size_t size, int scaleDenom, std::int64_t maxPixels,
               DecodeResult* result, PixelStore store, void* storeContext, char* message, bool fast = false) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegOutputMessage;
  err.message[0] = 0;
  JSAMPROW volatile row = nullptr;
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  result->width = static_cast<int>(cinfo.image_width);
  result->height = static_cast<int>(cinfo.image_height);
  result->grayscale = cinfo.num_components == 1;
  if (store == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA: alpha 255
  if (fast) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scaleDenom);
  jpeg_calc_output_dimensions(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > maxPixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture too large (%d x %d pixels)", width, height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  std::uint32_t* pixels = store(storeContext, width, height);
  if (cmyk) row = static_cast<JSAMPROW>(std::malloc(static_cast<std::size_t>(width) * 4));
  if (pixels == nullptr || (cmyk && row == nullptr)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory (%d x %d pixels)", width, height);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  result->width = width;
  result->height = height;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    std::uint32_t* out = pixels + static_cast<std::size_t>(y) * width;
    if (!cmyk) {
      // Several rows at a time: the decoder then writes a subsampled picture's row pairs straight
      // into them instead of through a spare row.
      JSAMPROW rows[kRowsPerRead];
      const int count = std::min(kRowsPerRead, height - y);
      for (int i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(out + static_cast<std::size_t>(i) * width);
      jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count));
      continue;
    }
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < width; ++x) {
      // Adobe writes inverted CMYK.
      const unsigned char* px = row + x * 4;
      const unsigned k = px[3];
      const unsigned r = px[0] * k / 255, g = px[1] * k / 255, b = px[2] * k / 255;
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  return true;
}

std::uint32_t* StoreInVector(void* context, int width, int height) {
  auto* pixels = static_cast<std::vector<std::uint32_t>*>(context);
  pixels->assign(static_cast<std::size_t>(width) * height, 0);
  return pixels->data();
}

std::uint32_t* StoreThroughFunction(void* context, int width, int height) {
  return (*static_cast<const std::function<std::uint32_t*(int, int)>*>(context))(width, height);
}

std::uint32_t* StoreInImage(void* context, int width, int height) {
  auto* image = static_cast<QImage*>(context);
  *image = QImage(width, height, QImage::Format_RGB32);
  if (image->isNull() || image->bytesPerLine() != width * 4) return nullptr;
  return reinterpret_cast<std::uint32_t*>(image->bits());
}

// The largest shrink (1/8, 1/4, 1/2, none) whose result still covers width x height, and no
// larger than the decoded pixel limit allows.
int ScaleDenomFor(int sourceWidth, int sourceHeight, int width, int height) {
  for (int denom : {8, 4, 2}) {
    const std::int64_t w = (sourceWidth + denom - 1) / denom, h = (sourceHeight + denom - 1) / denom;
    if (w >= width && h >= height) return denom;
  }
  return 1;
}

int ScaleDenomWithin(int sourceWidth, int sourceHeight, std::int64_t maxPixels) {
  for (int denom : {1, 2, 4}) {
    const std::int64_t w = (sourceWidth + denom - 1) / denom, h = (sourceHeight + denom - 1) / denom;
    if (w * h <= maxPixels) return denom;
  }
  return 8;
}

bool EncodeRaw(const std::uint32_t* pixels, int width, int height, int quality,
               unsigned char** out, unsigned long* outSize, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegOutputMessage;
  err.message[0] = 0;
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(cinfo.next_scanline) * width));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                std::vector<std::uint32_t>& pixels, int scaleDenom) {
  if (data == nullptr || size < 4) throw EJPEG("JPEG error #42: not a JPEG stream");
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, scaleDenom, TJPEGImage::MaxPixels, &result, &StoreInVector, &pixels, message))
    throw EJPEG(std::string("JPEG error: ") + message);
  width = result.width;
  height = result.height;
}

void DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height,
                const std::function<std::uint32_t*(int Width, int Height)>& store, int scaleDenom, bool fast) {
  if (data == nullptr || size < 4) throw EJPEG("JPEG error #42: not a JPEG stream");
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, scaleDenom, TJPEGImage::MaxPixels, &result, &StoreThroughFunction,
                 const_cast<std::function<std::uint32_t*(int, int)>*>(&store), message, fast))
    throw EJPEG(std::string("JPEG error: ") + message);
  width = result.width;
  height = result.height;
}

bool ReadJpegSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
  if (data == nullptr || size < 4) return false;
  DecodeResult header;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, 1, TJPEGImage::MaxPixels, &header, nullptr, nullptr, message)) return false;
  width = header.width;
  height = header.height;
  return width > 0 && height > 0;
}

int JpegScaleCovering(int width, int height, int coverWidth, int coverHeight) {
  if (coverWidth <= 0 || coverHeight <= 0) return 1;
  return ScaleDenomFor(width, height, coverWidth, coverHeight);
}

std::vector<std::uint8_t> EncodeJpeg(const std::uint32_t* pixels, int width, int height, int quality) {
  if (width <= 0 || height <= 0 || pixels == nullptr) throw EJPEG("JPEG error: empty picture");
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  const bool ok = EncodeRaw(pixels, width, height, quality < 1 ? 1 : quality > 100 ? 100 : quality,
                            &out, &outSize, message);
  std::vector<std::uint8_t> bytes;
  if (ok && out != nullptr) bytes.assign(out, out + outSize);
  std::free(out);
  if (!ok) throw EJPEG(std::string("JPEG error: ") + message);
  return bytes;
}

// ---- TJPEGImage

TJPEGImage::TJPEGImage() = default;

TJPEGImage::TJPEGImage(const TJPEGImage& other)
    : TGraphic(other), data_(other.data_), width_(other.width_), height_(other.height_),
      grayscale_(other.grayscale_), quality_(other.quality_), decodedDenom_(other.decodedDenom_) {
  if (other.bitmap_) bitmap_ = std::make_unique<TBitmap>(*other.bitmap_);
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetCompressionQuality(int quality) {
  quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void TJPEGImage::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  DecodeResult header;
  char message[JMSG_LENGTH_MAX] = {0};
  if (data.size() < 4 || !DecodeRaw(data.data(), data.size(), 1, MaxPixels, &header, nullptr, nullptr, message))
    throw EJPEG(std::string("JPEG error: ") + (message[0] ? message : "not a JPEG stream"));
  // The header's numbers are checked before anything is made from them.
  if (header.width <= 0 || header.height <= 0 ||
      static_cast<std::int64_t>(header.width) * header.height > MaxPixels)
    throw EJPEG("JPEG error: picture too large (" + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " pixels, at most " + std::to_string(MaxPixels) + ")");
  data_ = data;
  width_ = header.width;
  height_ = header.height;
  grayscale_ = header.grayscale;
  bitmap_.reset();
}

std::vector<std::uint8_t> TJPEGImage::SaveToBytes() {
  if (data_.empty()) {
    if (!bitmap_ || bitmap_->Empty()) throw EJPEG("JPEG error: empty picture");
    const QImage& image = bitmap_->Image();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width_, image.constScanLine(y),
                  static_cast<std::size_t>(width_) * 4);
    data_ = EncodeJpeg(pixels.data(), width_, height_, quality_);
  }
  return data_;
}

void TJPEGImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    data_ = jpeg->data_;
    width_ = jpeg->width_;
    height_ = jpeg->height_;
    grayscale_ = jpeg->grayscale_;
    quality_ = jpeg->quality_;
    bitmap_ = jpeg->bitmap_ ? std::make_unique<TBitmap>(*jpeg->bitmap_) : nullptr;
    decodedDenom_ = jpeg->decodedDenom_;
    return;
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(source);
  data_.clear();
  width_ = bitmap->Width();
  height_ = bitmap->Height();
  grayscale_ = false;
  bitmap_ = std::move(bitmap);
  decodedDenom_ = 1;
}

void TJPEGImage::Decode(int scaleDenom) const {
  auto bitmap = std::make_unique<TBitmap>();
  if (!data_.empty()) {
    QImage image;
    DecodeResult result;
    char message[JMSG_LENGTH_MAX] = {0};
    if (!DecodeRaw(data_.data(), data_.size(), scaleDenom, MaxDecodedPixels, &result, &StoreInImage, &image, message))
      throw EJPEG(std::string("JPEG error: ") + message);
    bitmap->SetImage(image);
  }
  bitmap_ = std::move(bitmap);
  decodedDenom_ = scaleDenom;
}

const TBitmap& TJPEGImage::Bitmap() const {
  if (!bitmap_) Decode(ScaleDenomWithin(width_, height_, MaxDecodedPixels));
  return *bitmap_;
}

TBitmap TJPEGImage::DecodeCovering(int width, int height) const {
  if (data_.empty()) return bitmap_ ? *bitmap_ : TBitmap();
  const int denom = std::max(ScaleDenomFor(width_, height_, width, height),
                             ScaleDenomWithin(width_, height_, MaxDecodedPixels));
  QImage image;
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data_.data(), data_.size(), denom, MaxDecodedPixels, &result, &StoreInImage, &image, message))
    throw EJPEG(std::string("JPEG error: ") + message);
  TBitmap bitmap;
  bitmap.SetImage(image);
  return bitmap;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty()) return;
  // Decoded only as large as the place it is drawn into needs (libjpeg shrinks by 1/2, 1/4 or
  // 1/8 while decoding): a small file that declares a huge picture costs little memory.
  if (!data_.empty()) {
    const int denom = std::max(ScaleDenomFor(width_, height_, dest.Width(), dest.Height()),
                               ScaleDenomWithin(width_, height_, MaxDecodedPixels));
    if (!bitmap_ || decodedDenom_ > denom) Decode(denom);
  }
  const_cast<TBitmap&>(Bitmap()).Draw(canvas, dest);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }
