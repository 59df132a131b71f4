/*
 * Translates between the recorder's own numbers and FFmpeg's, and settles which time stamp a frame
 * gets. The codec and pixel format functions choose by interface level, with plain numbers for the
 * older levels and header names from level 4. FFFrameTimeStamp takes the values out of a frame and
 * leaves the order of fallbacks to FFTimeStampOf. TFFBestEffortClock is the one part with state,
 * so its results depend on the frames fed to it before.
 */
#include "media/ffmpeg/vs_ffmpeg_access.h"

namespace {

// The smallest 64-bit integer, which FFmpeg uses as AV_NOPTS_VALUE to mark an unset time stamp.
constexpr std::int64_t NoPts = static_cast<std::int64_t>(0x8000000000000000ULL);

std::int64_t Set(std::int64_t Value) { return Value == NoPts ? 0 : Value; }

}  // namespace

int FFOutputPixelFormat(int Level) {
  if (Level >= 4) return AV_PIX_FMT_BGRA;
  return Level == 3 ? 28 : 30;
}

int FFDefaultEncoderPixelFormat(int Level) { return Level >= 4 ? AV_PIX_FMT_YUV420P : 0; }

int FFMjpegEncoderPixelFormat(int Level) { return Level >= 4 ? AV_PIX_FMT_YUVJ420P : 12; }

int FFVideoCodecOfKind(int Level, int Kind) {
  struct Row {
    int older, l3;
    AVCodecID l4;
  };
  static const Row rows[] = {
      {1, 1, AV_CODEC_ID_MPEG1VIDEO}, {2, 2, AV_CODEC_ID_MPEG2VIDEO}, {13, 12, AV_CODEC_ID_MPEG4},
      {20, 19, AV_CODEC_ID_H263P},    {28, 27, AV_CODEC_ID_H264},       {8, 7, AV_CODEC_ID_MJPEG},
      {18, 17, AV_CODEC_ID_WMV1},     {19, 18, AV_CODEC_ID_WMV2},       {22, 21, AV_CODEC_ID_FLV1},
      {6, 5, AV_CODEC_ID_RV10},       {7, 6, AV_CODEC_ID_RV20},
  };
  // Higher bits are dropped, so 0x85 is kind 5: 28 below level 3, 27 at level 3 and the header's
  // H.264 value from level 4.
  const int k = Kind & 0x7F;
  if (k < 1 || k > 11) return Level >= 4 ? AV_CODEC_ID_NONE : 0;
  const Row& r = rows[k - 1];
  if (Level >= 4) return r.l4;
  return Level == 3 ? r.l3 : r.older;
}

int FFAudioCodecOfKind(int Level, int Kind, int SampleKind) {
  if (Kind == 1) {
    if (Level >= 4)
      return SampleKind == 0 ? AV_CODEC_ID_PCM_U8 : SampleKind == 1 ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_S32LE;
    return SampleKind == 0 ? 65541 : SampleKind == 1 ? 65536 : 65544;
  }
  struct Row {
    int l0, l1, l2, l3;
    AVCodecID l4;
  };
  static const Row rows[] = {
      {86016, 86016, 86016, 86016, AV_CODEC_ID_MP2},
      {86017, 86017, 86017, 86017, AV_CODEC_ID_MP3},
      {86019, 86019, 86019, 86019, AV_CODEC_ID_AC3},
      {86021, 86021, 86021, 86021, AV_CODEC_ID_VORBIS},
      {86028, 86028, 86028, 86028, AV_CODEC_ID_FLAC},
      {1330664787, 1330664787, 86077, 86076, AV_CODEC_ID_OPUS},
      {86023, 86023, 86023, 86023, AV_CODEC_ID_WMAV1},
      {86024, 86024, 86024, 86024, AV_CODEC_ID_WMAV2},
      {86018, 86018, 86018, 86018, AV_CODEC_ID_AAC},
      {77824, 77824, 77824, 77824, AV_CODEC_ID_RA_144},
      {86069, 86069, 86069, 86068, AV_CODEC_ID_G723_1},
      {86052, 86052, 86052, 86051, AV_CODEC_ID_SPEEX},
      {86041, 86041, 86041, 86041, AV_CODEC_ID_WAVPACK},
      {86032, 86032, 86032, 86032, AV_CODEC_ID_ALAC},
      {73728, 73728, 73728, 73728, AV_CODEC_ID_AMR_NB},
  };
  // Kind 1 was answered above, so kind 2 is row 0. Kind 7 reads row 5, which gives 86077 at level
  // 2 but 86076 at level 3.
  if (Kind < 2 || Kind > 16) return Level >= 4 ? AV_CODEC_ID_NONE : 0;
  const Row& r = rows[Kind - 2];
  switch (Level) {
    case 0: return r.l0;
    case 1: return r.l1;
    case 2: return r.l2;
    case 3: return r.l3;
    default: return r.l4;
  }
}

std::int64_t FFFrameTimeStamp(const AVFrame* Frame, const AVPacket* Packet) {
  // The zeros make FFTimeStampOf go straight on to the packet; without a packet the result is 0.
  if (Frame == nullptr) return FFTimeStampOf(0, 0, Packet);
  return FFTimeStampOf(Frame->best_effort_timestamp, Frame->pkt_dts, Packet);
}

std::int64_t FFTimeStampOf(std::int64_t BestEffort, std::int64_t FrameDts, const AVPacket* Packet) {
  // From here on 0 means "nothing found", so a frame stamped 0 whose packet has pts 3600 yields
  // 3600.
  std::int64_t t = Set(BestEffort == NoPts ? FrameDts : BestEffort);
  if (t == 0 && Packet != nullptr) t = Set(Packet->pts);
  if (t == 0 && Packet != nullptr) t = Set(Packet->dts);
  return t;
}

// Counts how often each kind of stamp fails to rise and trusts the pts while its count is no
// higher. With pts 10, 20, 15 and dts 1, 2, 3 the third call counts one faulty pts against no
// faulty dts and returns 3.
std::int64_t TFFBestEffortClock::Next(std::int64_t Pts, std::int64_t Dts) {
  if (Dts != NoPts) {
    faultyDts_ += Dts <= lastDts_ ? 1 : 0;
    lastDts_ = Dts;
  } else if (Pts != NoPts) {
    // A missing stamp borrows the other one as its last value, so the next real stamp is compared
    // with this frame and not an older one.
    lastDts_ = Pts;
  }
  if (Pts != NoPts) {
    faultyPts_ += Pts <= lastPts_ ? 1 : 0;
    lastPts_ = Pts;
  } else if (Dts != NoPts) {
    lastPts_ = Dts;
  }
  if ((faultyPts_ <= faultyDts_ || Dts == NoPts) && Pts != NoPts) return Pts;
  // Still unset when both arguments were, so the caller must expect that value.
  return Dts;
}

AVRational FFStreamTimeBase(const AVStream* Stream) { return Stream ? Stream->time_base : AVRational{0, 0}; }

std::int64_t FFFramePts(const AVFrame* Frame) { return Frame ? Frame->pts : 0; }

bool FFLiveWithoutTimeStamps(const AVFormatContext* Format) {
  if (Format == nullptr || Format->iformat == nullptr || !(Format->iformat->flags & AVFMT_NOTIMESTAMPS)) return false;
  // An input without an I/O context counts as not seekable, hence as live.
  return Format->pb == nullptr || !(Format->pb->seekable & AVIO_SEEKABLE_NORMAL);
}

// Only pointers are copied, so the picture is usable only as long as the frame's buffers are. Each
// line size moves with its plane; in planar YUV the exchange swaps U and V. Frame must not be
// null.
void FFPictureFromFrame(TFFPictureBlock& Picture, const AVFrame* Frame) {
  Picture.data[0] = Frame->data[0];
  Picture.data[1] = Frame->data[2];
  Picture.data[2] = Frame->data[1];
  Picture.linesize[0] = Frame->linesize[0];
  Picture.linesize[1] = Frame->linesize[2];
  Picture.linesize[2] = Frame->linesize[1];
}
