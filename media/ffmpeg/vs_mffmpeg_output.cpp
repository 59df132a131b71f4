// The output side of TVsMFFMPEG: a container with one video stream, pictures encoded one per step.
#include <algorithm>

#include "media/ffmpeg/vs_mffmpeg.h"

namespace {

// Holds the object's lock (when it has one) for a scope.
class OutputGuard {
public:
  explicit OutputGuard(TVsCriticalSection* Lock) : lock_(Lock) {
    if (lock_) lock_->Lock();
  }
  ~OutputGuard() {
    if (lock_) lock_->Release();
  }
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

private:
  TVsCriticalSection* lock_;
};

AVFrame* PictureFrame(int Format, int Width, int Height) {
  const TFFmpegProcs& ff = FFmpegProcs();
  AVFrame* f = ff.av_frame_alloc();
  if (f == nullptr) return nullptr;
  f->format = Format;
  f->width = Width;
  f->height = Height;
  if (ff.av_frame_get_buffer(f, 32) < 0) ff.av_frame_free(&f);
  return f;
}

}  // namespace

int TVsMFFMPEG::EncoderWidth() const { return videoEncoder_ ? videoEncoder_->width : 0; }
int TVsMFFMPEG::EncoderHeight() const { return videoEncoder_ ? videoEncoder_->height : 0; }

bool TVsMFFMPEG::OpenOutput(const std::string& FileName) {
  const TFFmpegProcs& ff = FFmpegProcs();
  OutputGuard guard(lock_.get());
  if (output_ != nullptr || !FFmpegAvailable()) return false;
  outputClosed_ = true;
  encodeVideo_ = false;
  nextPts_ = 0;
  ff.avformat_alloc_output_context2(&output_, nullptr, nullptr, FileName.c_str());
  if (output_ == nullptr) ff.avformat_alloc_output_context2(&output_, nullptr, "mpeg", FileName.c_str());
  if (output_ == nullptr) {
    ReportError(vsfeCodecContext);
    return false;
  }
  if (output_->oformat == nullptr) {
    ReportError(vsfeFormatContext);
    FreeOutput();
    return false;
  }
  const int codec = VideoCodecId != AV_CODEC_ID_NONE ? VideoCodecId : output_->oformat->video_codec;
  bool ok = WithVideo && codec != AV_CODEC_ID_NONE && AddVideoStream(codec) && OpenVideo();
  if (ok) ok = OpenOutputFile(FileName);
  if (!ok) {
    FreeOutput();
    return false;
  }
  outPacket_ = ff.av_packet_alloc();
  encodeVideo_ = true;
  outputClosed_ = false;
  return true;
}

bool TVsMFFMPEG::AddVideoStream(int CodecId) {
  const TFFmpegProcs& ff = FFmpegProcs();
  const AVCodec* encoder = ff.avcodec_find_encoder(static_cast<AVCodecID>(CodecId));
  if (encoder == nullptr) {
    ReportError(23, {ff.avcodec_get_name(static_cast<AVCodecID>(CodecId))});
    return false;
  }
  videoStream_ = ff.avformat_new_stream(output_, nullptr);
  if (videoStream_ == nullptr) {
    ReportError(24);
    return false;
  }
  videoStream_->id = static_cast<int>(output_->nb_streams) - 1;
  videoEncoder_ = ff.avcodec_alloc_context3(encoder);
  if (videoEncoder_ == nullptr) {
    ReportError(vsfeCodecContext);
    return false;
  }
  const int rate = std::max(FrameRate, 1);
  AVCodecContext* c = videoEncoder_;
  c->codec_id = static_cast<AVCodecID>(CodecId);
  c->bit_rate = VideoBitRate;
  // Pictures in 4:2:0 need even sizes: an odd one loses its last column or row.
  c->width = std::max(OutWidth & ~1, 2);
  c->height = std::max(OutHeight & ~1, 2);
  c->time_base = AVRational{1, rate};
  c->framerate = AVRational{rate, 1};
  videoStream_->time_base = c->time_base;
  c->gop_size = 12;
  c->pix_fmt = static_cast<AVPixelFormat>(PixelFormat);
  if (CodecId == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
  if (CodecId == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return true;
}

bool TVsMFFMPEG::OpenVideo() {
  const TFFmpegProcs& ff = FFmpegProcs();
  const int r = ff.avcodec_open2(videoEncoder_, videoEncoder_->codec, nullptr);
  if (r < 0) {
    ReportError(18, {FFmpegErrorText(r)});
    return false;
  }
  ff.avcodec_parameters_from_context(videoStream_->codecpar, videoEncoder_);
  const int w = videoEncoder_->width, h = videoEncoder_->height;
  videoFrame_ = PictureFrame(videoEncoder_->pix_fmt, w, h);
  if (videoFrame_ == nullptr) {
    ReportError(19);
    return false;
  }
  const auto bgra = static_cast<AVPixelFormat>(FFOutputPixelFormat(FFmpegApiLevel()));
  if (videoEncoder_->pix_fmt != bgra) {
    bgraFrame_ = PictureFrame(bgra, w, h);
    encodeScaler_ = ff.sws_getContext(w, h, bgra, w, h, videoEncoder_->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (bgraFrame_ == nullptr || encodeScaler_ == nullptr) {
      ReportError(bgraFrame_ == nullptr ? 19 : vsfeScaler);
      return false;
    }
  }
  return true;
}

bool TVsMFFMPEG::OpenOutputFile(const std::string& FileName) {
  const TFFmpegProcs& ff = FFmpegProcs();
  if (!(output_->oformat->flags & AVFMT_NOFILE)) {
    const int r = ff.avio_open(&output_->pb, FileName.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
      ReportError(vsfeOpenOutput, {FileName, FFmpegErrorText(r)});
      return false;
    }
  }
  const int r = ff.avformat_write_header(output_, nullptr);
  if (r < 0) {
    ReportError(vsfeOpenOutputFile, {FFmpegErrorText(r)});
    return false;
  }
  return true;
}

void TVsMFFMPEG::EncodeStep() {
  OutputGuard guard(lock_.get());
  if (output_ == nullptr || outputClosed_ || !encodeVideo_) return;
  const TFFmpegProcs& ff = FFmpegProcs();
  AVFrame* target = bgraFrame_ ? bgraFrame_ : videoFrame_;
  if (ff.av_frame_make_writable(videoFrame_) < 0 || ff.av_frame_make_writable(target) < 0) {
    ReportError(vsfeWritable);
    encodeVideo_ = false;
    return;
  }
  if (OnGetVideoFrame) OnGetVideoFrame(target);
  if (bgraFrame_)
    ff.sws_scale(encodeScaler_, bgraFrame_->data, bgraFrame_->linesize, 0, bgraFrame_->height, videoFrame_->data,
                 videoFrame_->linesize);
  videoFrame_->pts = ++nextPts_;
  encodeVideo_ = WriteVideoFrame(videoFrame_);
}

bool TVsMFFMPEG::WriteVideoFrame(const AVFrame* Frame) {
  const TFFmpegProcs& ff = FFmpegProcs();
  int r = ff.avcodec_send_frame(videoEncoder_, Frame);
  if (r < 0) {
    ReportError(vsfeEncodeFrame, {FFmpegErrorText(r)});
    return false;
  }
  for (;;) {
    r = ff.avcodec_receive_packet(videoEncoder_, outPacket_);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      ReportError(vsfeEncodeFrame, {FFmpegErrorText(r)});
      return false;
    }
    ff.av_packet_rescale_ts(outPacket_, videoEncoder_->time_base, videoStream_->time_base);
    outPacket_->stream_index = videoStream_->index;
    r = ff.av_interleaved_write_frame(output_, outPacket_);
    ff.av_packet_unref(outPacket_);
    if (r < 0) {
      ReportError(vsfeWriteFrame, {FFmpegErrorText(r)});
      return false;
    }
  }
}

void TVsMFFMPEG::CloseOutput() {
  OutputGuard guard(lock_.get());
  if (output_ == nullptr) return;
  const TFFmpegProcs& ff = FFmpegProcs();
  if (!outputClosed_) {
    if (encodeVideo_) WriteVideoFrame(nullptr);  // the pictures the encoder still holds
    ff.av_write_trailer(output_);
  }
  FreeOutput();
}

void TVsMFFMPEG::FreeOutput() {
  const TFFmpegProcs& ff = FFmpegProcs();
  outputClosed_ = true;
  encodeVideo_ = false;
  if (videoEncoder_) ff.avcodec_free_context(&videoEncoder_);
  if (videoFrame_) ff.av_frame_free(&videoFrame_);
  if (bgraFrame_) ff.av_frame_free(&bgraFrame_);
  if (encodeScaler_) ff.sws_freeContext(encodeScaler_);
  encodeScaler_ = nullptr;
  if (outPacket_) ff.av_packet_free(&outPacket_);
  if (output_) {
    if (output_->pb && !(output_->oformat->flags & AVFMT_NOFILE)) ff.avio_close(output_->pb);
    output_->pb = nullptr;
    ff.avformat_free_context(output_);
    output_ = nullptr;
  }
  videoStream_ = nullptr;
}
