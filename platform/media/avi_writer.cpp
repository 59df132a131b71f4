/*
 * Turns 32-bit top-down pictures and blocks of PCM samples into packets of an AVI file. Open
 * builds the muxer context, the streams and the header in a local Impl and moves it into impl_
 * only when everything has worked, so an open writer has its header written. WriteFrame and
 * WriteAudio keep separate running positions, one in picture frames and one in sample frames, and
 * hand their packets to the interleaving muxer. A failed write is remembered until Close reports
 * it. Nothing is locked here, so callers on different threads must take turns.
 */
#include "platform/media/avi_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/rational.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

struct TAviWriter::Impl {
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVStream* audio = nullptr;
  TAudioCaptureFormat audioFormat;
  // Sample frames written so far, which is also the timestamp of the next sound block.
  std::int64_t audioFrames = 0;
  // The lowest place on the frame clock that the next picture may take.
  std::int64_t nextPts = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> row;
  // Set by a failed packet write; Close then returns false even if the trailer is written.
  bool failed = false;
};

TAviWriter::TAviWriter() = default;
TAviWriter::~TAviWriter() { Close(); }

bool TAviWriter::IsOpen() const { return impl_ && impl_->format; }

static std::string AvError(int Code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(Code, text, sizeof text);
  return text;
}

// A PCM track of Format: 8-bit unsigned or 16-bit signed little-endian samples.
static AVStream* AddAudioStream(AVFormatContext* Format, const TAudioCaptureFormat& Audio) {
  AVStream* stream = avformat_new_stream(Format, nullptr);
  if (!stream) return nullptr;
  AVCodecParameters* p = stream->codecpar;
  p->codec_type = AVMEDIA_TYPE_AUDIO;
  p->codec_id = Audio.BitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
  p->sample_rate = Audio.SamplesPerSec;
  av_channel_layout_default(&p->ch_layout, Audio.Channels);
  p->bits_per_coded_sample = Audio.BitsPerSample;
  p->block_align = Audio.BlockAlign();
  // Sample rate times bytes per frame times 8: 11025 Hz, mono, 8-bit gives 88200 bits per second.
  p->bit_rate = std::int64_t(Audio.SamplesPerSec) * Audio.BlockAlign() * 8;
  stream->time_base = AVRational{1, Audio.SamplesPerSec};
  return stream;
}

bool TAviWriter::Open(const std::string& Path, int Width, int Height, double FramesPerSecond, std::string& Error,
                      const TAudioCaptureFormat* Audio) {
  Close();
  if (Width <= 0 || Height <= 0) {
    Error = "no picture size";
    return false;
  }
  auto impl = std::make_unique<Impl>();
  int r = avformat_alloc_output_context2(&impl->format, nullptr, "avi", Path.c_str());
  if (r < 0 || !impl->format) {
    Error = AvError(r);
    return false;
  }
  impl->stream = avformat_new_stream(impl->format, nullptr);
  if (!impl->stream) {
    avformat_free_context(impl->format);
    Error = "out of memory";
    return false;
  }
  // A rate that is zero, negative, infinite or not a number falls back to 15 frames per second.
  const AVRational rate = av_d2q(FramesPerSecond > 0 && std::isfinite(FramesPerSecond) ? FramesPerSecond : 15.0, 100000);
  AVCodecParameters* p = impl->stream->codecpar;
  p->codec_type = AVMEDIA_TYPE_VIDEO;
  p->codec_id = AV_CODEC_ID_RAWVIDEO;
  p->codec_tag = 0;  // BI_RGB
  p->format = AV_PIX_FMT_BGR24;
  p->bits_per_coded_sample = 24;
  p->width = Width;
  p->height = Height;
  impl->stream->time_base = av_inv_q(rate);
  impl->stream->avg_frame_rate = rate;
  if (Audio) {
    if (!Audio->IsValid() || !(impl->audio = AddAudioStream(impl->format, *Audio))) {
      avformat_free_context(impl->format);
      Error = "unsupported sound format";
      return false;
    }
    impl->audioFormat = *Audio;
  }
  r = avio_open(&impl->format->pb, Path.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) {
    avformat_free_context(impl->format);
    Error = Path + ": " + AvError(r);
    return false;
  }
  // The header describes the streams, so both must be complete by now. The file is open from here
  // on, so a failure has to close it before the context is freed.
  r = avformat_write_header(impl->format, nullptr);
  if (r < 0) {
    avio_closep(&impl->format->pb);
    avformat_free_context(impl->format);
    Error = AvError(r);
    return false;
  }
  impl->width = Width;
  impl->height = Height;
  impl_ = std::move(impl);
  frames_ = 0;
  return true;
}

bool TAviWriter::WriteFrame(const std::uint32_t* Pixels, int Width, int Height, double Seconds) {
  if (!IsOpen() || Width != impl_->width || Height != impl_->height || !Pixels) return false;
  // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes and get a stride of 16.
  const std::size_t stride = (std::size_t(Width) * 3 + 3) & ~std::size_t(3);
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, int(stride * Height)) < 0) {
    av_packet_free(&packet);
    return false;
  }
  for (int y = 0; y < Height; ++y) {
    // A bottom-up DIB begins with the lowest row, so y = 0 reads the last source row.
    const std::uint32_t* src = Pixels + std::size_t(Height - 1 - y) * Width;
    std::uint8_t* dst = packet->data + stride * y;
    for (int x = 0; x < Width; ++x) {
      dst[3 * x] = std::uint8_t(src[x]);
      dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
      dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
    }
    for (std::size_t i = std::size_t(Width) * 3; i < stride; ++i) dst[i] = 0;
  }
  packet->stream_index = impl_->stream->index;
  std::int64_t pts = impl_->nextPts;
  // With 15 frames per second and nextPts at 4, a frame at 0.4 seconds goes to place 6 and the
  // next free place becomes 7. A time that falls on a used place gets nextPts instead.
  if (Seconds >= 0) pts = std::max(pts, std::int64_t(std::llround(Seconds * av_q2d(impl_->stream->avg_frame_rate))));
  impl_->nextPts = pts + 1;
  packet->pts = packet->dts = pts;
  packet->duration = 1;
  packet->flags |= AV_PKT_FLAG_KEY;
  // The muxer may choose another time base when it writes the header, so places are counted in
  // frames and converted only here.
  av_packet_rescale_ts(packet, av_inv_q(impl_->stream->avg_frame_rate), impl_->stream->time_base);
  const int r = av_interleaved_write_frame(impl_->format, packet);
  av_packet_free(&packet);
  if (r < 0) {
    impl_->failed = true;
    return false;
  }
  ++frames_;
  return true;
}

bool TAviWriter::HasAudio() const { return IsOpen() && impl_->audio; }

bool TAviWriter::WriteAudio(const std::uint8_t* Data, std::size_t Bytes) {
  if (!HasAudio() || !Data) return false;
  const std::size_t align = std::size_t(impl_->audioFormat.BlockAlign());
  // Cuts off an incomplete last frame: 7 bytes of 16-bit stereo, 4 bytes a frame, become 4.
  Bytes -= Bytes % align;
  if (Bytes == 0) return true;
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, int(Bytes)) < 0) {
    av_packet_free(&packet);
    return false;
  }
  std::memcpy(packet->data, Data, Bytes);
  packet->stream_index = impl_->audio->index;
  packet->pts = packet->dts = impl_->audioFrames;
  packet->duration = std::int64_t(Bytes / align);
  packet->flags |= AV_PKT_FLAG_KEY;
  av_packet_rescale_ts(packet, AVRational{1, impl_->audioFormat.SamplesPerSec}, impl_->audio->time_base);
  const int r = av_interleaved_write_frame(impl_->format, packet);
  av_packet_free(&packet);
  if (r < 0) {
    impl_->failed = true;
    return false;
  }
  // Advances only after a successful write, so a failed block leaves no gap in the timestamps.
  impl_->audioFrames += std::int64_t(Bytes / align);
  return true;
}

bool TAviWriter::Close() {
  if (!IsOpen()) return true;
  bool ok = !impl_->failed;
  // The trailer goes through the open file, so it must be written before avio_closep.
  if (av_write_trailer(impl_->format) < 0) ok = false;
  if (avio_closep(&impl_->format->pb) < 0) ok = false;
  avformat_free_context(impl_->format);
  impl_.reset();
  return ok;
}
