// Raster copies between 32-bit bitmaps and onto canvases. Stands in for GDI's BitBlt and
// StretchBlt with SRCCOPY in the COLORONCOLOR stretch mode: nearest pixels, no smoothing. A
// negative destination width or height mirrors the copy; the origin is then the right or bottom
// pixel of the destination (origin, origin - 1, ...). Parts of the destination outside the
// bitmap are left out, as are destination pixels whose source lies outside the source bitmap,
// and a clipping region selected on the destination's canvas limits what is written. Source
// and destination may be the same bitmap: the result is as if the source were read first.
#pragma once

#include <cstdint>

#include "platform/graphics/bitmap.h"

class TRegion;

// The w x h block of src at (sx, sy) to dst at (x, y).
void CopyBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy);
// src's rectangle (sx, sy, sw, sh) scaled onto dst's rectangle (x, y, w, h).
void StretchBits(TBitmap& dst, int x, int y, int w, int h, TBitmap& src, int sx, int sy, int sw, int sh);
// All of src (of dst's size) copied into dst where the region lies.
void CopyBitsInRegion(TBitmap& dst, TBitmap& src, const TRegion& region);
// src's rectangle scaled onto the canvas's rectangle with nearest pixels (a window's paint), or,
// with smooth, filtered (GDI's HALFTONE stretch mode).
void StretchBitsToCanvas(TCanvas& canvas, const TRect& dest, TBitmap& src, const TRect& source, bool smooth = false);
// The same from opaque 32-bit pixels (0xFFRRGGBB, blue in the lowest byte) in memory: width x
// height, rows top-down without gaps, read where they lie. With callerOnly an unscaled copy runs
// on the calling thread alone, without the band helpers, and so does a scaled one into up to
// 1920 x 1080 pixels, without the painter's: for pictures that come many times a second (a
// camera's), where waking the helpers for each costs more CPU than they save.
void StretchPixelsToCanvas(TCanvas& canvas, const TRect& dest, const std::uint32_t* pixels, int width, int height,
                           const TRect& source, bool smooth = false, bool callerOnly = false);
// The widest streaming stores a frame-sized copy may use: 128, 256 or 512 bits (the default; the
// processor's own widest up to it is taken). A lower limit lets each kind be tried on one machine.
void LimitStreamedStoreBits(int Bits);
