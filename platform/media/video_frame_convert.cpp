/*
 * Turns a captured frame into 32-bit pixels by one of two ways. JPEG pictures go to DecodeJpeg,
 * which finds the size itself; raw formats are looked up in RawLayoutOf, checked for length
 * against RawFrameBytes and converted by libswscale at unchanged size. LineBytes gives the row
 * length to both the length check and the plane addresses, so the two agree.
 */
#include "platform/media/video_frame_convert.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "platform/graphics/jpeg.h"

namespace {
struct RawLayout {
  AVPixelFormat format;
  int minBytesPerPixel;  // of the first plane
  bool planar420;
};

// I420 and YV12 share one scaler format, since they differ just in the order of the chroma planes;
// ConvertFrameToBgra sorts that out.
bool RawLayoutOf(std::uint32_t FourCC, RawLayout& Layout) {
  switch (FourCC) {
    case video_format::YUYV: Layout = {AV_PIX_FMT_YUYV422, 2, false}; return true;
    case video_format::YVYU: Layout = {AV_PIX_FMT_YVYU422, 2, false}; return true;
    case video_format::UYVY: Layout = {AV_PIX_FMT_UYVY422, 2, false}; return true;
    case video_format::NV12: Layout = {AV_PIX_FMT_NV12, 1, true}; return true;
    case video_format::I420: Layout = {AV_PIX_FMT_YUV420P, 1, true}; return true;
    case video_format::YV12: Layout = {AV_PIX_FMT_YUV420P, 1, true}; return true;
    case video_format::RGB24: Layout = {AV_PIX_FMT_RGB24, 3, false}; return true;
    case video_format::BGR24: Layout = {AV_PIX_FMT_BGR24, 3, false}; return true;
    case video_format::BGR32: Layout = {AV_PIX_FMT_BGR0, 4, false}; return true;
    case video_format::RGB565: Layout = {AV_PIX_FMT_RGB565LE, 2, false}; return true;
    case video_format::RGB555: Layout = {AV_PIX_FMT_RGB555LE, 2, false}; return true;
    default: return false;
  }
}

// A line length that is missing or too small for the width is replaced by that of tightly packed
// rows.
int LineBytes(const TVideoCaptureFormat& Format, const RawLayout& Layout) {
  const int minimum = Format.Width * Layout.minBytesPerPixel;
  return Format.BytesPerLine >= minimum ? Format.BytesPerLine : minimum;
}

struct SwsDeleter {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};
}  // namespace

std::size_t RawFrameBytes(const TVideoCaptureFormat& Format) {
  RawLayout layout;
  if (!RawLayoutOf(Format.FourCC, layout) || Format.Width <= 0 || Format.Height <= 0) return 0;
  const std::size_t line = std::size_t(LineBytes(Format, layout));
  std::size_t bytes = line * std::size_t(Format.Height);
  // NV12 at 640 x 480 with 640-byte lines needs 307200 bytes of luma and 2 * (320 * 240) = 153600
  // of chroma, 460800 in all.
  if (layout.planar420) bytes += 2 * ((line / 2) * std::size_t(Format.Height / 2));
  return bytes;
}

bool CanConvertFrameFormat(std::uint32_t FourCC) {
  RawLayout layout;
  return RawLayoutOf(FourCC, layout) || FourCC == video_format::MJPEG || FourCC == video_format::JPEG;
}

bool ConvertFrameToBgra(const TVideoCaptureFrame& Frame, std::vector<std::uint32_t>& Pixels, int& Width, int& Height) {
  const TVideoCaptureFormat& f = Frame.Format;
  if (!Frame.Data) return false;
  if (f.FourCC == video_format::MJPEG || f.FourCC == video_format::JPEG) {
    if (Frame.Length == 0) return false;
    try {
      std::vector<std::uint32_t> decoded;
      int w = 0, h = 0;
      DecodeJpeg(Frame.Data, Frame.Length, w, h, decoded);
      // Decoding goes into a separate vector, so an EJPEG thrown halfway leaves the caller's
      // pixels alone.
      Pixels.swap(decoded);
      Width = w;
      Height = h;
      return true;
    } catch (const EJPEG&) {
      return false;
    }
  }
  RawLayout layout;
  if (!RawLayoutOf(f.FourCC, layout)) return false;
  const std::size_t need = RawFrameBytes(f);
  if (need == 0 || Frame.Length < need) return false;

  // Kept per thread, because a scaler context must not be used by two threads at once, and reused
  // while size and format stay the same.
  thread_local std::unique_ptr<SwsContext, SwsDeleter> context;
  // sws_getCachedContext either returns the context it is given or frees it, so ownership is
  // released to it first and the result taken back.
  context.reset(sws_getCachedContext(context.release(), f.Width, f.Height, layout.format, f.Width, f.Height,
                                     AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
  if (!context) return false;
  const int line = LineBytes(f, layout);
  const std::uint8_t* planes[4] = {Frame.Data, nullptr, nullptr, nullptr};
  int strides[4] = {line, 0, 0, 0};
  if (layout.planar420) {
    const std::size_t luma = std::size_t(line) * f.Height;
    const std::size_t chroma = std::size_t(line / 2) * (f.Height / 2);
    if (f.FourCC == video_format::NV12) {
      // NV12 has one chroma plane of interleaved U and V, so its rows are as long as the luma
      // rows.
      planes[1] = Frame.Data + luma;
      strides[1] = line;
    } else {
      // The scaler expects U in plane 1 and V in plane 2; YV12 stores V first, so its U starts one
      // chroma plane later.
      const bool vFirst = f.FourCC == video_format::YV12;
      planes[1] = Frame.Data + luma + (vFirst ? chroma : 0);
      planes[2] = Frame.Data + luma + (vFirst ? 0 : chroma);
      strides[1] = strides[2] = line / 2;
    }
  }
  // Resized after the last check that can fail, which keeps Pixels untouched when false is
  // returned.
  Pixels.resize(std::size_t(f.Width) * f.Height);
  std::uint8_t* out[4] = {reinterpret_cast<std::uint8_t*>(Pixels.data()), nullptr, nullptr, nullptr};
  int outStrides[4] = {4 * f.Width, 0, 0, 0};
  sws_scale(context.get(), planes, strides, 0, f.Height, out, outStrides);
  Width = f.Width;
  Height = f.Height;
  return true;
}
