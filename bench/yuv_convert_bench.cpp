// Frames per second of the camera library's YUV converters (YUY2, NV12, I420 at 1920x1080 into
// 32-bit pixels) next to libswscale converting the same frames to BGRA. Runs are interleaved;
// prints the medians and the ratio ours / swscale (1.0 = as fast as swscale).
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/codec/vs_yuv_to_rgb.h"
#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
// Run 0 is thrown away, so 41 runs leave 40 timings for each converter.
constexpr int W = 1920, H = 1080, Runs = 41;

// Ties one frame format to its two readers: layout sizes the buffer, convert is our routine and
// format tells swscale how the same bytes are arranged. The three must agree, or the two timings
// would be for different work.
struct Layout {
  const char* name;
  TVsYuvLayout layout;
  void (*convert)(const std::uint8_t*, std::uint32_t*, int, int);
  AVPixelFormat format;
};

}  // namespace

int main() {
  const Layout layouts[] = {
      {"YUY2", TVsYuvLayout::YUY2, ConvertYUY2, AV_PIX_FMT_YUYV422},
      {"NV12", TVsYuvLayout::NV12, ConvertNV12, AV_PIX_FMT_NV12},
      {"I420", TVsYuvLayout::I420, ConvertI420, AV_PIX_FMT_YUV420P},
  };
  std::printf("%-6s %14s %14s %8s\n", "format", "ours fps", "swscale fps", "ratio");
  for (const Layout& l : layouts) {
    std::vector<std::uint8_t> frame(YuvFrameSize(l.layout, W, H));
    std::uint32_t noise = 99991;
    for (std::uint8_t& b : frame) {
      // The fixed start value gives the same pseudo-random frame on each run of the program; the
      // top byte is taken because the low bits of such a generator repeat after short periods.
      noise = noise * 1103515245u + 12345u;
      b = std::uint8_t(noise >> 24);
    }
    std::vector<std::uint32_t> ours(std::size_t(W) * H), theirs(std::size_t(W) * H);
    // Equal source and target sizes leave swscale just the pixel conversion, and the context is
    // made outside the timed part.
    SwsContext* sws = sws_getContext(W, H, l.format, W, H, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    const std::uint8_t* planes[4] = {frame.data(), nullptr, nullptr, nullptr};
    int strides[4] = {W, 0, 0, 0};
    if (l.format == AV_PIX_FMT_YUYV422) strides[0] = 2 * W;
    if (l.format == AV_PIX_FMT_NV12) {
      planes[1] = frame.data() + std::size_t(W) * H;
      strides[1] = W;
    }
    if (l.format == AV_PIX_FMT_YUV420P) {
      // The planes lie back to back: Y fills 1920 * 1080 = 2073600 bytes and U the next 960 * 540
      // = 518400, so V starts at byte 2592000.
      planes[1] = frame.data() + std::size_t(W) * H;
      planes[2] = planes[1] + std::size_t(W / 2) * (H / 2);
      strides[1] = strides[2] = W / 2;
    }
    std::uint8_t* out[4] = {reinterpret_cast<std::uint8_t*>(theirs.data()), nullptr, nullptr, nullptr};
    int outStrides[4] = {4 * W, 0, 0, 0};
    std::vector<double> oursMs, theirsMs;
    for (int run = 0; run < Runs; ++run) {
      auto t0 = Clock::now();
      // This call takes the height before the width.
      l.convert(frame.data(), ours.data(), H, W);
      auto t1 = Clock::now();
      sws_scale(sws, planes, strides, 0, H, out, outStrides);
      auto t2 = Clock::now();
      if (run == 0) continue;  // warm-up
      oursMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      theirsMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    sws_freeContext(sws);
    // Turns milliseconds per frame into frames per second: a median of 2 ms gives 500.
    const double oursFps = 1000.0 / Median(oursMs), theirsFps = 1000.0 / Median(theirsMs);
    std::printf("%-6s %14.1f %14.1f %8.2f\n", l.name, oursFps, theirsFps, oursFps / theirsFps);
  }
  return 0;
}
