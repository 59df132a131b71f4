// The pictures the camera benchmarks send: camera-like 1920 x 1080 JPEGs (gradients with noise),
// each tinted by a colour so a view shows which one it is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/jpeg.h"

constexpr int kCameraW = 1920, kCameraH = 1080;

inline std::vector<std::uint8_t> CameraPicture(std::uint32_t Rgb, std::uint32_t Seed) {
  constexpr int kW = kCameraW, kH = kCameraH;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  std::uint32_t noise = Seed;
  const int tr = Rgb >> 16 & 255, tg = Rgb >> 8 & 255, tb = Rgb & 255;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = (noise >> 16) & 7;
      const int r = std::min(255, tr * 7 / 8 + (x * 32 / kW) + n), g = std::min(255, tg * 7 / 8 + (y * 32 / kH) + n),
                b = std::min(255, tb * 7 / 8 + n);
      pixels[static_cast<std::size_t>(y) * kW + x] = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
    }
  return EncodeJpeg(pixels.data(), kW, kH, 85);
}
