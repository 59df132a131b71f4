// Plain libjpeg loops for the benchmarks' comparisons: one libjpeg object per picture, one scan
// line at a time into an RGB row buffer; and the median of timed runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>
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


// The raw loop at a camera's pace: one picture every 1/Rate s for ForSeconds, the thread asleep in
// between as a camera's decoder is, so its caches are as cold as the decoder's when the next
// picture comes (a free-running loop keeps them warm). CPU ms per picture; 0 when none was decoded.
inline double PacedRawDecodeCpuMs(const std::vector<std::vector<std::uint8_t>>& Pictures, int Rate, bool Fast,
                                  double ForSeconds) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::uint8_t> out;
  const auto interval = std::chrono::microseconds(1000000 / Rate);
  auto due = Clock::now();
  double cpu = 0;
  std::size_t n = 0;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ForSeconds));
  while (Clock::now() < end) {
    std::this_thread::sleep_until(due);
    due += interval;
    const double before = ThreadCpuMs();
    RawJpegDecode(Pictures[n++ % Pictures.size()], out, Fast);
    cpu += ThreadCpuMs() - before;
  }
  return n > 0 ? cpu / static_cast<double>(n) : 0;
}
