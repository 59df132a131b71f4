#include "platform/graphics/jpeg.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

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

// Returns false with the library's message on failure. With headerOnly only the size is read.
// Kept free of objects with destructors between setjmp and the library calls.
bool DecodeRaw(const std::uint8_t* data, std::size_t size, bool headerOnly, DecodeResult* result,
               std::vector<std::uint32_t>* pixels, char* message) {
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
  if (headerOnly) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  result->width = width;
  result->height = height;
  pixels->assign(static_cast<std::size_t>(width) * height, 0);
  row = static_cast<JSAMPROW>(std::malloc(static_cast<std::size_t>(width) * 4));
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    std::uint32_t* out = pixels->data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const unsigned char* px = row + x * 4;
      if (cmyk) {
        // Adobe writes inverted CMYK.
        const unsigned k = px[3];
        const unsigned r = px[0] * k / 255, g = px[1] * k / 255, b = px[2] * k / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      } else {
        out[x] = 0xFF000000u | (px[2] << 16) | (px[1] << 8) | px[0];
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  return true;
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
                std::vector<std::uint32_t>& pixels) {
  if (data == nullptr || size < 4) throw EJPEG("JPEG error #42: not a JPEG stream");
  DecodeResult result;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRaw(data, size, false, &result, &pixels, message))
    throw EJPEG(std::string("JPEG error: ") + message);
  width = result.width;
  height = result.height;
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
      grayscale_(other.grayscale_), quality_(other.quality_) {
  if (other.bitmap_) bitmap_ = std::make_unique<TBitmap>(*other.bitmap_);
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::SetCompressionQuality(int quality) {
  quality_ = quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

void TJPEGImage::LoadFromBytes(const std::vector<std::uint8_t>& data) {
  DecodeResult header;
  char message[JMSG_LENGTH_MAX] = {0};
  if (data.size() < 4 || !DecodeRaw(data.data(), data.size(), true, &header, nullptr, message))
    throw EJPEG(std::string("JPEG error: ") + (message[0] ? message : "not a JPEG stream"));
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
    return;
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(source);
  data_.clear();
  width_ = bitmap->Width();
  height_ = bitmap->Height();
  grayscale_ = false;
  bitmap_ = std::move(bitmap);
}

const TBitmap& TJPEGImage::Bitmap() const {
  if (!bitmap_) {
    auto bitmap = std::make_unique<TBitmap>();
    if (!data_.empty()) {
      int w = 0, h = 0;
      std::vector<std::uint32_t> pixels;
      DecodeJpeg(data_.data(), data_.size(), w, h, pixels);
      QImage image(w, h, QImage::Format_RGB32);
      for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * w,
                    static_cast<std::size_t>(w) * 4);
      bitmap->SetImage(image);
    }
    bitmap_ = std::move(bitmap);
  }
  return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& dest) {
  if (Empty()) return;
  const_cast<TBitmap&>(Bitmap()).Draw(canvas, dest);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }
