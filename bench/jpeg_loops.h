// Plain libjpeg loops for the benchmarks' comparisons: one libjpeg object per picture, one scan
// line at a time into an RGB row buffer; and the median of timed runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include "bench_stats.h"

// Fast: integer DCT without fancy upsampling or block smoothing (what camera decoders choose).
inline void RawJpegDecode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& out, bool Fast) {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  if (Fast) {
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
  }
  jpeg_start_decompress(&info);
  const std::size_t row = static_cast<std::size_t>(info.output_width) * 3;
  out.resize(row * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = out.data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

