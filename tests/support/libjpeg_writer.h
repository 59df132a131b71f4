// Pictures encoded by libjpeg itself, for tests that need other coders' streams than our own
// (grey, CMYK, chosen samplings, optimised tables).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// Encodes W x H samples of Components bytes each in Space. Setup adjusts the compressor after its
// defaults (quality, colour space, sampling, tables); Row(Y) gives row Y's samples.
inline std::vector<std::uint8_t> EncodeWithLibjpeg(int W, int H, int Components, J_COLOR_SPACE Space,
                                                   const std::function<void(jpeg_compress_struct&)>& Setup,
                                                   const std::function<const std::uint8_t*(int Y)>& Row) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(W);
  c.image_height = static_cast<JDIMENSION>(H);
  c.input_components = Components;
  c.in_color_space = Space;
  jpeg_set_defaults(&c);
  Setup(c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(Row(static_cast<int>(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}
