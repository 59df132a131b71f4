// Reading and writing FFmpeg's structures, and the enumeration values that differ between the
// interface generations. The levels 0-3 answer from their value tables; level 4 (the driven
// generation) answers from this build's headers, and its structures are reached by field name.
#pragma once

#include <cstdint>

#include "media/ffmpeg/vs_ffmpeg_binding.h"

// The pixel format of the camera bitmaps (32-bit BGRA).
int FFOutputPixelFormat(int Level);
// The encoder's default pixel format (YUV 4:2:0) and the one for MJPEG (full-range YUV 4:2:0).
int FFDefaultEncoderPixelFormat(int Level);
int FFMjpegEncoderPixelFormat(int Level);
// The recorder's video codec kinds (low 7 bits used): 1 MPEG-1, 2 MPEG-2, 3 MPEG-4 part 2, 4 H.263+,
// 5 H.264, 6 MJPEG, 7 WMV1, 8 WMV2, 9 FLV1, 10 RV10, 11 RV20; others: no codec (0).
int FFVideoCodecOfKind(int Level, int Kind);
// The recorder's audio codec kinds: 1 PCM (SampleKind 0 unsigned 8-bit, 1 signed 16-bit, else
// signed 32-bit little-endian), 2 MP2, 3 MP3, 4 AC-3, 5 Vorbis, 6 FLAC, 7 Opus, 8 WMA 1, 9 WMA 2,
// 10 AAC, 11 RealAudio 1.0, 12 G.723.1, 13 Speex, 14 WavPack, 15 ALAC, 16 AMR narrow band.
int FFAudioCodecOfKind(int Level, int Kind, int SampleKind);

// Whether an output format with these flags takes raw pictures (flag 0x20, known up to level 3;
// later generations have no such formats and give the bit no meaning).
inline bool FFRawPictureOutput(int Level, int Flags) { return Level < 4 && (Flags & 0x20) != 0; }
// The size of the picture block a raw-picture packet hands over.
inline constexpr int FFRawPictureBlockSize = 64;

// A frame's display time stamp: its best-effort time stamp, else its packet's decoding time stamp;
// an unset value counts as 0; 0 falls back to the packet's pts, then its dts.
std::int64_t FFFrameTimeStamp(const AVFrame* Frame, const AVPacket* Packet);
// The same for a frame of that best-effort time stamp and decoding time stamp.
std::int64_t FFTimeStampOf(std::int64_t BestEffort, std::int64_t FrameDts, const AVPacket* Packet);

// The best-effort time stamps a decoder gives the frames of one stream, fed each frame's pts and
// dts (either may be unset) in order: the pts, unless the pts have more often failed to rise than
// the dts have (or are unset), then the dts. A picture decoded without the decoder gets the time
// stamp the decoder would have given it.
class TFFBestEffortClock {
public:
  std::int64_t Next(std::int64_t Pts, std::int64_t Dts);

private:
  std::int64_t lastPts_ = INT64_MIN, lastDts_ = INT64_MIN;
  int faultyPts_ = 0, faultyDts_ = 0;
};
// The time base of a stream; 0/0 for none.
AVRational FFStreamTimeBase(const AVStream* Stream);
// A frame's pts; 0 for none.
std::int64_t FFFramePts(const AVFrame* Frame);
// Whether an open input is a live stream without time stamps of its own (an HTTP MJPEG camera):
// its format has none, so FFmpeg makes them up at a guessed rate, and it cannot be sought, so it
// is no file to be played at its rate.
bool FFLiveWithoutTimeStamps(const AVFormatContext* Format);
// A 32-bit channel layout as the 64-bit field holds it (sign-extended).
inline std::uint64_t FFChannelLayoutFrom32(std::int32_t Layout) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(Layout));
}

// The picture block handed to the scaler as destination: 8 planes and their line sizes.
struct TFFPictureBlock {
  std::uint8_t* data[8] = {};
  int linesize[8] = {};
};
// Planes and line sizes of the frame, planes 1 and 2 exchanged (the rest left as they are).
void FFPictureFromFrame(TFFPictureBlock& Picture, const AVFrame* Frame);
