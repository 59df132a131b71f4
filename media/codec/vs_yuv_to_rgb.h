// Raw YUV camera frames to the library's 32-bit pixels: byte 0 blue, 1 green, 2 red, 3 zero,
// rows top-down. Each converter reads one frame of W x H pixels in its layout and writes all
// W x H destination values; the caller guarantees that the source holds YuvFrameSize bytes and
// the destination W x H values. Odd sizes: the packed layouts step two pixels at a time (a last
// odd column is left as it was); the planar ones give a last odd column or row the chroma of the
// one before it, and a frame one pixel wide or high is grey.
//
// The colour equations (u = U - 128, v = V - 128, each result rounded to nearest, halves to
// even, and clamped to 0..255):
//   blue  = Y + 1.779 u
//   green = Y - 0.3455 u - 0.7169 v
//   red   = Y + 1.4075 v
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t YuvToRgbPixel(std::uint8_t Y, std::uint8_t U, std::uint8_t V);

// Planar 4:2:0: Y plane, then U, then V, each (W div 2) x (H div 2).
void ConvertI420(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);
// As I420 with V before U.
void ConvertYV12(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);
// Y plane, then interleaved U, V pairs at half resolution, row stride W.
void ConvertNV12(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);
// Packed 4:2:2, 2 W bytes a row: Y0 U Y1 V.
void ConvertYUY2(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);
// Packed 4:2:2: U Y0 V Y1.
void ConvertUYVY(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);
// Packed 4:2:2: Y0 V Y1 U.
void ConvertYVYU(const std::uint8_t* Source, std::uint32_t* Destination, int H, int W);

enum class TVsYuvLayout { I420, YV12, NV12, YUY2, UYVY, YVYU };
// The bytes one frame of the layout occupies (0 for sizes of 0 or less).
std::size_t YuvFrameSize(TVsYuvLayout Layout, int W, int H);
