/*
 * Encodes generated pictures and a sine tone into a media file, and builds a JPEG whose header
 * states a chosen size. WriteTestClip opens the encoders, adds their streams, opens the file and
 * writes the header in that order, because the header describes the streams. Frames then go in
 * time order through Writer::Drain, which carries packets from an encoder to the muxer, and a null
 * frame flushes each encoder at the end. Writer owns the FFmpeg contexts, so an early return
 * releases what exists by then.
 */
#include "tests/support/media/testclip.h"

#include "platform/graphics/jpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace {

// The two streams belong to oc and are freed with it, so the destructor does not free them itself.
// The other pointers may still be null there, since set-up can stop at any step.
struct Writer {
  AVFormatContext* oc = nullptr;
  AVCodecContext* venc = nullptr;
  AVCodecContext* aenc = nullptr;
  AVStream* vst = nullptr;
  AVStream* ast = nullptr;
  AVPacket* pkt = av_packet_alloc();
  bool headerWritten = false;

  ~Writer() {
    // The trailer needs a header before it and an open file, so it comes before avio_closep and is
    // skipped when the header failed.
    if (oc && headerWritten) av_write_trailer(oc);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    if (oc && oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    av_packet_free(&pkt);
  }

  // Sends one frame, or null to flush, then writes each packet the encoder has ready. EAGAIN (it
  // wants more input) and EOF (the flush is complete) both count as success.
  bool Drain(AVCodecContext* enc, AVStream* st, const AVFrame* frame) {
    if (avcodec_send_frame(enc, frame) < 0) return false;
    for (;;) {
      int r = avcodec_receive_packet(enc, pkt);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // A picture lasts one frame (the MP4 muxer's edit list ends after the last one's duration).
      if (pkt->duration == 0 && enc->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;
      // The muxer may change a stream's time base when it writes the header, so timestamps are
      // converted here: pts 3 in units of 1/10 s becomes 300 in units of 1/1000 s.
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      if (av_interleaved_write_frame(oc, pkt) < 0) return false;
    }
  }
};

}  // namespace

bool WriteTestClip(const std::string& path, const TestClip& clip, std::string& error) {
  Writer w;
  if (avformat_alloc_output_context2(&w.oc, nullptr, clip.container.c_str(), path.c_str()) < 0) {
    error = "no muxer " + clip.container;
    return false;
  }
  // Such containers keep the codec's parameters in the file header, so the encoders must be given
  // the matching flag before they are opened.
  bool globalHeader = w.oc->oformat->flags & AVFMT_GLOBALHEADER;
  if (!clip.colours.empty()) {
    const AVCodec* codec = avcodec_find_encoder_by_name(clip.videoCodec.c_str());
    if (codec == nullptr) {
      error = "no encoder " + clip.videoCodec;
      return false;
    }
    const bool mjpeg = codec->id == AV_CODEC_ID_MJPEG;
    w.venc = avcodec_alloc_context3(codec);
    w.venc->width = clip.width;
    w.venc->height = clip.height;
    w.venc->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    w.venc->time_base = AVRational{1, clip.fps};
    w.venc->framerate = AVRational{clip.fps, 1};
    if (codec->id == AV_CODEC_ID_H264) {
      w.venc->gop_size = 50;
      w.venc->max_b_frames = 0;  // no reordering: MP4 keeps every picture inside its edit list
      av_opt_set(w.venc->priv_data, "preset", "veryfast", 0);
    } else {
      // Each picture is a key frame, and the cap on the quantiser limits how far compression
      // shifts the colours.
      w.venc->gop_size = 1;
      w.venc->qmax = 4;
    }
    if (globalHeader) w.venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.venc, codec, nullptr) < 0) {
      error = "cannot open the picture encoder";
      return false;
    }
    w.vst = avformat_new_stream(w.oc, nullptr);
    w.vst->time_base = w.venc->time_base;
    // Copied after avcodec_open2, which fills in the extradata that the header may need.
    avcodec_parameters_from_context(w.vst->codecpar, w.venc);
  }
  if (clip.audioSeconds > 0) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    w.aenc = avcodec_alloc_context3(codec);
    w.aenc->sample_fmt = AV_SAMPLE_FMT_S16;
    w.aenc->sample_rate = 48000;
    av_channel_layout_default(&w.aenc->ch_layout, 2);
    w.aenc->time_base = AVRational{1, 48000};
    if (globalHeader) w.aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.aenc, codec, nullptr) < 0) {
      error = "cannot open the sound encoder";
      return false;
    }
    w.ast = avformat_new_stream(w.oc, nullptr);
    w.ast->time_base = w.aenc->time_base;
    avcodec_parameters_from_context(w.ast->codecpar, w.aenc);
  }
  if (avio_open(&w.oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    error = "cannot create " + path;
    return false;
  }
  if (avformat_write_header(w.oc, nullptr) < 0) {
    error = "cannot write the header";
    return false;
  }
  w.headerWritten = true;

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  const int videoFrames = static_cast<int>(clip.colours.size()) * clip.framesPerColour;
  const int audioBlock = 1200;
  const long audioFrames = std::lround(clip.audioSeconds * 48000);
  int nextVideo = 0;
  long nextAudio = 0;
  SwsContext* sws = nullptr;
  if (w.venc)
    sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB32, clip.width, clip.height, w.venc->pix_fmt,
                         SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<uint32_t> rgb(static_cast<size_t>(clip.width) * clip.height);
  bool ok = true;
  // Interleave in time order.
  while (ok && (nextVideo < videoFrames || (w.aenc && nextAudio < audioFrames))) {
    // A stream that is finished or absent gets 1e9 seconds, so the other one is chosen until it
    // ends too.
    double videoTime = nextVideo < videoFrames ? static_cast<double>(nextVideo) / clip.fps : 1e9;
    double audioTime = w.aenc && nextAudio < audioFrames ? nextAudio / 48000.0 : 1e9;
    // Drops the last picture or sound block and resets the fields, so one frame object serves both
    // encoders; an encoder that still needs the data holds its own reference.
    av_frame_unref(frame.get());
    // A tie goes to the picture. At 10 fps a sound block lasts 1200 / 48000 = 0.025 s, so picture
    // 0 is followed by four blocks, then picture 1 at 0.1 s.
    if (videoTime <= audioTime) {
      // With 5 pictures per colour, pictures 0 to 4 take the first colour and 5 to 9 the second.
      uint32_t colour = clip.colours[nextVideo / clip.framesPerColour] | 0xff000000u;
      std::fill(rgb.begin(), rgb.end(), colour);
      if (clip.pattern)
        for (int y = 0; y < clip.height; ++y)
          for (int x = 0; x < clip.width; ++x) {
            // Mixes the position with the picture number, so the pattern changes over time. At x =
            // 1, y = 1 in picture 0, v is 8 ^ 1 = 9 and the colour is XORed with 0x040909; the
            // alpha byte is untouched.
            const unsigned v = static_cast<unsigned>((x * 3 + y * 5 + nextVideo * 7) ^ (x * y + nextVideo)) & 0xFF;
            rgb[static_cast<size_t>(y) * clip.width + x] = colour ^ (v | v << 8 | (v >> 1) << 16);
          }
      frame->format = w.venc->pix_fmt;
      frame->width = clip.width;
      frame->height = clip.height;
      av_frame_get_buffer(frame.get(), 0);
      const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(rgb.data())};
      int srcStride[1] = {clip.width * 4};
      sws_scale(sws, src, srcStride, 0, clip.height, frame->data, frame->linesize);
      frame->pts = nextVideo++;
      ok = w.Drain(w.venc, w.vst, frame.get());
    } else {
      // The last block may be shorter, which PCM allows because it has no fixed frame size.
      long n = std::min<long>(audioBlock, audioFrames - nextAudio);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->sample_rate = 48000;
      av_channel_layout_default(&frame->ch_layout, 2);
      frame->nb_samples = static_cast<int>(n);
      av_frame_get_buffer(frame.get(), 0);
      auto* s = reinterpret_cast<int16_t*>(frame->data[0]);
      for (long i = 0; i < n; ++i) {
        // The phase comes from the sample's index in the whole clip, so the tone runs on without a
        // jump between blocks.
        auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (nextAudio + i) / 48000.0));
        s[2 * i] = s[2 * i + 1] = v;
      }
      frame->pts = nextAudio;
      nextAudio += n;
      ok = w.Drain(w.aenc, w.ast, frame.get());
    }
  }
  sws_freeContext(sws);
  // Packets the encoder has held back come out here, before the destructor writes the trailer.
  if (ok && w.venc) ok = w.Drain(w.venc, w.vst, nullptr);
  if (ok && w.aenc) ok = w.Drain(w.aenc, w.ast, nullptr);
  if (!ok) error = "encoding failed";
  return ok;
}

// Encodes a real 16 x 16 picture and overwrites only the size fields, so the scan data stays that
// of 16 x 16. Each field has 16 bits; higher bits of an argument are dropped.
std::vector<uint8_t> JpegDeclaringSize(int width, int height) {
  std::vector<uint32_t> pixels(16 * 16, 0xFF3366CCu);
  std::vector<uint8_t> bytes = EncodeJpeg(pixels.data(), 16, 16, 75);
  // The frame header (SOF0): marker, length, precision, then height and width.
  for (size_t i = 2; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // High byte first: a height of 1000 (0x03E8) is stored as 0x03, 0xE8.
      bytes[i + 5] = static_cast<uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<uint8_t>(height);
      bytes[i + 7] = static_cast<uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  return bytes;
}
