// Decode time of a 1920x1080 camera picture through the camera library's image wrapper (engine 2,
// libjpeg loaded at run time, and engine 1, the platform's JPEG class) next to a plain libjpeg
// decode loop of the same bytes with the same settings (fast integer DCT, no fancy upsampling).
// Runs are interleaved; prints the medians and the ratio raw / wrapper (1.0 = as fast as raw).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "jpeg_loops.h"

#include "media/core/vs_image_wrapper.h"
#include "platform/base/streams.h"
#include "platform/graphics/jpeg.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> CameraLikePicture() {
  const int w = 1920, h = 1080;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  std::uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345u;
      const std::uint32_t n = (noise >> 16) & 15;
      const std::uint32_t r = (x * 255 / w + n) & 255, g = (y * 255 / h + n) & 255, b = ((x + y) / 12 + n) & 255;
      pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return EncodeJpeg(pixels.data(), w, h, 85);
}

}  // namespace

int main() {
  const std::vector<std::uint8_t> jpeg = CameraLikePicture();
  TMemoryStream stream;
  stream.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
  TVsImageWrapper engine2, engine1;
  engine2.SetEngine(2);
  engine1.SetEngine(1);
  if (engine2.DecodeEngine() != 2) {
    std::fprintf(stderr, "libjpeg could not be loaded at run time\n");
    return 1;
  }
  std::vector<std::uint8_t> raw;
  std::vector<double> tRaw, t2, t1;
  const int runs = 41;
  for (int i = 0; i < runs + 3; ++i) {  // the first three warm up
    auto t0 = Clock::now();
    RawJpegDecode(jpeg, raw, true);
    auto t1a = Clock::now();
    stream.SetPosition(0);
    const bool ok2 = engine2.Decode(stream, 0);
    auto t2a = Clock::now();
    stream.SetPosition(0);
    const bool ok1 = engine1.Decode(stream, 0);
    auto t3 = Clock::now();
    if (!ok1 || !ok2) {
      std::fprintf(stderr, "decode failed\n");
      return 1;
    }
    if (i < 3) continue;
    tRaw.push_back(std::chrono::duration<double, std::milli>(t1a - t0).count());
    t2.push_back(std::chrono::duration<double, std::milli>(t2a - t1a).count());
    t1.push_back(std::chrono::duration<double, std::milli>(t3 - t2a).count());
  }
  const double mRaw = Median(tRaw), m2 = Median(t2), m1 = Median(t1);
  std::printf("JPEG 1920x1080, %zu bytes, median of %d runs\n", jpeg.size(), runs);
  std::printf("  raw libjpeg loop        %8.2f ms\n", mRaw);
  std::printf("  wrapper, engine 2       %8.2f ms   raw/engine2 = %.2f\n", m2, mRaw / m2);
  std::printf("  wrapper, engine 1       %8.2f ms   raw/engine1 = %.2f\n", m1, mRaw / m1);
  return 0;
}
