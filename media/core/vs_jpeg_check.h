// Small routines around the JPEG stream of a network camera: the structural check of one JPEG
// before it is decoded, the picture counter over a raw MJPEG byte stream, the cutter that finds
// the newest complete picture in what a stream has delivered so far, the writer of MJPEG files,
// the quarter-turn rotations and the brightness and contrast table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/core/vs_bitmap.h"

class TStream;

enum TVsJpegIntegrity { vsjiNone, vsjiFast, vsjiFull };
enum TVsRotation { vsrNone, vsr90, vsr180, vsr270 };

// Walks the marker segments of the JPEG that starts at the first FF D8 of Data (at any offset):
// vsjiFast steps over segments by their lengths, vsjiFull also reads every segment's payload.
// True exactly when the walk reached an end-of-image marker; Start is the offset of the FF D8
// and Length the bytes from there through FF D9. Never raises: a defect or a length that runs
// past the end gives false. vsjiNone gives false.
bool CheckJpegIntegrity(const std::uint8_t* Data, std::size_t Size, std::int64_t& Start, std::int64_t& Length,
                        TVsJpegIntegrity Mode);
// The same over the rest of Stream from its position; Start is a stream position. The stream is
// left after the walk.
bool CheckJpegIntegrity(TStream& Stream, std::int64_t& Start, std::int64_t& Length, TVsJpegIntegrity Mode);

// Counts the pictures completed in this block of a raw MJPEG stream. LastByte, SeekingStart and
// InPicture carry the state from block to block (start with 0, true, false); an FF D8 or FF D9
// split across two blocks is still seen.
int CountMJPEGFrames(const std::uint8_t* Data, std::size_t Count, std::uint8_t& LastByte, bool& SeekingStart,
                     bool& InPicture);

// The newest complete picture of accumulated MJPEG bytes.
struct TVsJpegCut {
  bool Found = false;        // Start and Length name a picture
  bool Walked = false;       // and it walked segment by segment to its end marker
  std::size_t Start = 0;
  std::size_t Length = 0;
  std::size_t Consumed = 0;  // bytes to drop from the front after this pass (0: wait for more)
};
// Pictures that never end are given up at this size.
inline constexpr std::size_t VS_MAX_ACCUMULATED = 16u * 1024 * 1024;
// Looks at Data as an MJPEG byte stream: finds the last complete FF D9 and, searching back from
// it, the picture that walks to it segment by segment (so a thumbnail inside a picture does not
// cut it): the newest complete picture. Everything through that FF D9 is consumed (and a doubled
// FF D9 after it). When no picture walks cleanly, the stretch from the first FF D8 to the last
// FF D9 is answered; without an FF D9 nothing is consumed unless Size reached
// VS_MAX_ACCUMULATED, when all of it is.
TVsJpegCut FindNewestJpeg(const std::uint8_t* Data, std::size_t Size);

// Appends one MJPEG file part: "--myboundary\r\nContent-length: ", the JPEG length in decimal,
// "\r\nContent-type: image/jpeg\r\n\r\n", then the JPEG (quality 95). Encoder exceptions reach
// the caller.
void WriteMJPEGFrame(TStream& FileStream, const TVsMCustomBitmap& Picture);
// The part header alone.
std::string MJPEGPartHeader(std::size_t JpegLength);

// In place: a quarter turn clockwise, a half turn, a quarter turn anticlockwise.
void RotatePixelBuffer90(TVsMCustomBitmap& Bitmap);
void RotatePixelBuffer180(TVsMCustomBitmap& Bitmap);
void RotatePixelBuffer270(TVsMCustomBitmap& Bitmap);
// vsr90, vsr180, vsr270 turn; other values do nothing.
void RotatePixelBuffer(TVsMCustomBitmap& Bitmap, TVsRotation Rotation);

// 128 and 128 leave a byte as it is; contrast 256 or more is a threshold at 128.
void BuildBrightnessContrastTable(std::array<std::uint8_t, 256>& Table, int Brightness, int Contrast);
// Blue, green and red bytes through the table; alpha unchanged.
void AdjustBrightnessContrast(TVsMCustomBitmap& Bitmap, int Brightness, int Contrast);
