// JPEG engine 2: libjpeg (6b interface, library version 62) loaded at run time by its soname,
// so the camera library runs without it. Every decode and encode makes and destroys its own
// libjpeg object; a libjpeg error ends the call with false. The stream is read and written in
// 4096-byte blocks; a stream that ends early is closed with an end-of-image marker, so a
// truncated picture decodes (grey below the cut) without a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TStream;
class TBitmap;
class TVsMCustomBitmap;

inline constexpr const char* LibJpegSoname = "libjpeg.so.62";

// Pictures larger than this many pixels are refused (by every engine) before any pixel memory is taken (a header
// can claim 65500 x 65500 in a few hundred bytes).
inline constexpr std::uint64_t LibJpegMaxPixels = 64ull * 1024 * 1024;

// Loads the library and resolves its entry points; counts references. True when usable.
bool LoadLibJpeg(const std::string& FileName);
void ReleaseLibJpeg();
// The library of LibJpegSoname, loaded once on first use and kept for the program's run.
bool LibJpegAvailable();

// Decodes the JPEG at the stream's position (at most Size bytes, all that is left when Size < 1)
// into Target, fast integer DCT (slow with SlowDct), no fancy upsampling, opaque pixels;
// ScaleDenom (2, 4 or 8) shrinks the picture while it is decoded.
bool DecodeLibJpeg(TStream& Stream, std::int64_t Size, TVsMCustomBitmap& Target, bool SlowDct, int ScaleDenom = 1);
// The same for the Size bytes at Data, read where they lie.
bool DecodeLibJpegBytes(const std::uint8_t* Data, std::size_t Size, TVsMCustomBitmap& Target, bool SlowDct,
                        int ScaleDenom = 1);
// Appends the JPEG of a pf24bit bitmap at the stream's position; a Comment goes in a COM marker.
bool EncodeLibJpeg(TBitmap& Bitmap, TStream& Stream, int Quality, const std::string& Comment);
