// Shrinking a picture by averaging: every target pixel is the mean of the source area it covers,
// each source pixel weighed by how much of it lies inside (a box filter). Rows of 32-bit pixels;
// all four bytes are averaged. The rows of the target are shared out over threads.
#pragma once

#include <cstddef>
#include <cstdint>

// Source (SW x SH) onto target (TW x TH); strides in bytes. Only shrinking or keeping a side
// is supported (TW <= SW, TH <= SH); false and nothing written otherwise.
bool AreaScale(const std::uint32_t* Source, int SW, int SH, std::ptrdiff_t SourceStride, std::uint32_t* Target,
               int TW, int TH, std::ptrdiff_t TargetStride);
