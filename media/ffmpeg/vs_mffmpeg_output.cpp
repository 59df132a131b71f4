// The output side of TVsMFFMPEG: a container with a video and an audio stream; one picture and
// the sound that has come per step, written interleaved.
#include <algorithm>
#include <cstring>

#include "media/ffmpeg/vs_mffmpeg.h"

namespace {

// Holds the object's lock (when it has one) for a scope.
class OutputGuard {
public:
  // The lock is borrowed, not owned. A null pointer means the object works without one, and both
  // ends of the scope then do nothing.
  explicit OutputGuard(TVsCriticalSection* Lock) : lock_(Lock) {
    if (lock_) lock_->Lock();
  }
  ~OutputGuard() {
    if (lock_) lock_->Release();
  }
  // A copy would release the same lock a second time, so copying is ruled out.
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

private:
  TVsCriticalSection* lock_;
};

// Returns a picture frame with its own buffers, lines aligned to 32 bytes, which the caller must
// free. When the buffers cannot be had, av_frame_free also sets f to nullptr, so both failures
// reach the caller as nullptr.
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

// The old channel fields are the ones this binding's levels share; FFmpeg 5 still reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void SetChannels(AVCodecContext* C, std::uint64_t Layout) {
  // Both fields come from the one layout so that they cannot disagree: layout 3 (front left and
  // right) gives 2 channels.
  C->channel_layout = Layout;
  C->channels = ChannelCountOfLayout(Layout);
}
std::uint64_t LayoutOf(const AVCodecContext* C) { return C->channel_layout; }
int ChannelsOf(const AVCodecContext* C) { return C->channels; }
// Must run before av_frame_get_buffer, which sizes an audio frame's buffers from its channels,
// format and sample count.
void SetFrameLayout(AVFrame* F, std::uint64_t Layout) {
  F->channel_layout = Layout;
  F->channels = ChannelCountOfLayout(Layout);
}
#pragma GCC diagnostic pop

}  // namespace

int TVsMFFMPEG::EncoderWidth() const { return videoEncoder_ ? videoEncoder_->width : 0; }
int TVsMFFMPEG::EncoderHeight() const { return videoEncoder_ ? videoEncoder_->height : 0; }
int TVsMFFMPEG::EncoderSampleRate() const { return audioEncoder_ ? audioEncoder_->sample_rate : 0; }
// Without an encoder this gives 0, which is also the value of AV_SAMPLE_FMT_U8; EncoderSampleRate
// tells the two cases apart.
int TVsMFFMPEG::EncoderSampleFormat() const { return audioEncoder_ ? audioEncoder_->sample_fmt : 0; }
int TVsMFFMPEG::EncoderChannels() const { return audioEncoder_ ? ChannelsOf(audioEncoder_) : 0; }

// Relies on FFmpeg numbering the planar formats U8P to DBLP (5 to 9) in the same order as the
// packed U8 to DBL (0 to 4). FLTP, 8, becomes 8 - 5 = 3, FLT; S16, 1, lies below the range and is
// returned unchanged.
int TVsMFFMPEG::PackedSampleFormat(int Format) {
  return Format >= AV_SAMPLE_FMT_U8P && Format <= AV_SAMPLE_FMT_DBLP ? Format - AV_SAMPLE_FMT_U8P : Format;
}

// Works in a fixed order: container, streams, encoders, file and header. Each step needs the one
// before it, and after a failure FreeOutput takes down whatever was built so far.
bool TVsMFFMPEG::OpenOutput(const std::string& FileName) {
  const TFFmpegProcs& ff = FFmpegProcs();
  OutputGuard guard(lock_.get());
  // An output that is still open is left untouched; it has to go through CloseOutput first. This
  // refusal reports no error.
  if (output_ != nullptr || !FFmpegAvailable()) return false;
  outputClosed_ = true;
  encodeVideo_ = false;
  encodeAudio_ = false;
  nextPts_ = 0;
  audioNextPts_ = 0;
  samplesCounted_ = 0;
  audioFill_ = 0;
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
  // A codec set by the user wins over the container's default. If both are AV_CODEC_ID_NONE, the
  // stream is not attempted.
  const int video = VideoCodecId != AV_CODEC_ID_NONE ? VideoCodecId : output_->oformat->video_codec;
  const int audio = AudioCodecId != AV_CODEC_ID_NONE ? AudioCodecId : output_->oformat->audio_codec;
  // A stream whose encoder cannot be had is left out; the other one is still recorded.
  const bool withVideo = WithVideo && video != AV_CODEC_ID_NONE && AddVideoStream(video);
  const bool withAudio = WithAudio && audio != AV_CODEC_ID_NONE && AddAudioStream(audio);
  // At least one stream is needed. One that was added must also open, since it is already part of
  // the container and cannot be left out any more; so a failing encoder here fails the whole
  // output, unlike a missing one above.
  bool ok = (withVideo || withAudio) && (!withVideo || OpenVideo()) && (!withAudio || OpenAudio());
  if (ok) ok = OpenOutputFile(FileName);
  if (!ok) {
    FreeOutput();
    return false;
  }
  // The packet is shared by both encoders, which works because each packet is written and
  // unreferenced before the next one is fetched.
  outPacket_ = ff.av_packet_alloc();
  encodeVideo_ = withVideo;
  encodeAudio_ = withAudio;
  // Set last: EncodeStep, GetAudioFrame and WriteAudioFrame do nothing while this is true, and
  // CloseOutput writes a trailer only when it is false, that is, once a header has been written.
  outputClosed_ = false;
  return true;
}

// The returned context belongs to the caller, which keeps it in videoEncoder_ or audioEncoder_ for
// FreeOutput to release. Stream belongs to output_ and goes away with it.
AVCodecContext* TVsMFFMPEG::NewEncoderStream(int CodecId, AVStream*& Stream) {
  const TFFmpegProcs& ff = FFmpegProcs();
  const AVCodec* encoder = ff.avcodec_find_encoder(static_cast<AVCodecID>(CodecId));
  if (encoder == nullptr) {
    ReportError(23, {ff.avcodec_get_name(static_cast<AVCodecID>(CodecId))});
    return nullptr;
  }
  AVCodecContext* c = ff.avcodec_alloc_context3(encoder);
  if (c == nullptr) {
    ReportError(vsfeCodecContext);
    return nullptr;
  }
  Stream = ff.avformat_new_stream(output_, nullptr);
  if (Stream == nullptr) {
    ff.avcodec_free_context(&c);
    ReportError(24);
    return nullptr;
  }
  // nb_streams already counts the new stream, so the ids run from 0.
  Stream->id = static_cast<int>(output_->nb_streams) - 1;
  c->codec_id = static_cast<AVCodecID>(CodecId);
  // Such containers keep the codec's headers in the file header rather than in the packets. The
  // flag has to be set before avcodec_open2, which then puts those headers into the context's
  // extradata.
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  return c;
}

bool TVsMFFMPEG::AddVideoStream(int CodecId) {
  AVCodecContext* c = NewEncoderStream(CodecId, videoStream_);
  if (c == nullptr) return false;
  videoEncoder_ = c;
  const int rate = std::max(FrameRate, 1);
  c->bit_rate = VideoBitRate;
  // Pictures in 4:2:0 need even sizes: an odd one loses its last column or row.
  c->width = std::max(OutWidth & ~1, 2);
  // Clearing the lowest bit makes 577 into 576; a size of 1 would become 0 and is raised to 2.
  c->height = std::max(OutHeight & ~1, 2);
  // One tick is one picture, so EncodeStep can use a plain picture counter as the time stamp. At
  // 25 pictures a second a tick lasts 40 ms.
  c->time_base = AVRational{1, rate};
  c->framerate = AVRational{rate, 1};
  videoStream_->time_base = c->time_base;
  // At most 12 pictures from one key frame to the next, about half a second at 25 pictures a
  // second.
  c->gop_size = 12;
  c->pix_fmt = static_cast<AVPixelFormat>(PixelFormat);
  if (CodecId == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
  if (CodecId == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;
  return true;
}

// Each wanted value is kept if the encoder offers it and otherwise replaced by the nearest one
// offered, so the result can differ from the properties. Callers read the real values from
// EncoderSampleRate, EncoderSampleFormat and EncoderChannels.
bool TVsMFFMPEG::AddAudioStream(int CodecId) {
  AVCodecContext* c = NewEncoderStream(CodecId, audioStream_);
  if (c == nullptr) return false;
  audioEncoder_ = c;
  const TVsCodecOffer offer = CodecOffer(c->codec);
  int format = SampleFormat;
  if (!SampleFormatSupported(offer, format)) format = NearestSampleFormat(offer, format);
  // Channels counts only when ChannelLayout is 0. With the defaults, layout 3 and Channels 1, the
  // encoder is asked for stereo.
  std::uint64_t layout = ChannelLayout != 0 ? ChannelLayout : ChannelLayoutOfCount(Channels);
  if (!ChannelLayoutSupported(offer, layout)) layout = NearestChannelLayout(offer, layout);
  int rate = SampleRate > 0 ? SampleRate : 44100;
  if (!SampleRateSupported(offer, rate)) rate = NearestSampleRate(offer, rate);
  int bitRate = static_cast<int>(AudioBitRate);
  if (!AudioBitRateSupported(offer, bitRate)) bitRate = NearestAudioBitRate(offer, bitRate);
  c->sample_fmt = static_cast<AVSampleFormat>(format);
  c->sample_rate = rate;
  // The channel count is the layout's (a count that disagrees with it would not open).
  SetChannels(c, layout);
  c->bit_rate = bitRate;
  // One tick is one sample, so EncodeAudioFrame can use the running sample count as the time
  // stamp.
  c->time_base = AVRational{1, rate};
  audioStream_->time_base = c->time_base;
  return true;
}

bool TVsMFFMPEG::OpenVideo() {
  const TFFmpegProcs& ff = FFmpegProcs();
  const int r = ff.avcodec_open2(videoEncoder_, videoEncoder_->codec, nullptr);
  if (r < 0) {
    ReportError(18, {FFmpegErrorText(r)});
    return false;
  }
  // Has to follow avcodec_open2, because opening fills in values such as the extradata that the
  // container's header needs.
  ff.avcodec_parameters_from_context(videoStream_->codecpar, videoEncoder_);
  const int w = videoEncoder_->width, h = videoEncoder_->height;
  videoFrame_ = PictureFrame(videoEncoder_->pix_fmt, w, h);
  if (videoFrame_ == nullptr) {
    ReportError(19);
    return false;
  }
  const auto bgra = static_cast<AVPixelFormat>(FFOutputPixelFormat(FFmpegApiLevel()));
  // An encoder that takes this format itself needs neither the second frame nor the converter;
  // bgraFrame_ then stays nullptr and EncodeStep has the picture drawn straight into videoFrame_.
  // Otherwise the converter changes only the pixel format, as both sizes are equal.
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

namespace {

// An audio frame of the format, rate, sample count and layout; nullptr after error 21 or 22.
AVFrame* AudioFrame(TVsMFFMPEG& Owner, int Format, int Rate, int Samples, std::uint64_t Layout) {
  const TFFmpegProcs& ff = FFmpegProcs();
  AVFrame* f = ff.av_frame_alloc();
  if (f == nullptr) {
    Owner.ReportError(21);
    return nullptr;
  }
  f->format = Format;
  f->nb_samples = Samples;
  f->sample_rate = Rate;
  SetFrameLayout(f, Layout);
  // With 0 samples the frame is returned without buffers. On failure the frame is freed before the
  // error is reported, so nothing is left for the caller to release.
  if (Samples > 0 && ff.av_frame_get_buffer(f, 0) < 0) {
    ff.av_frame_free(&f);
    Owner.ReportError(22);
    return nullptr;
  }
  return f;
}

}  // namespace

bool TVsMFFMPEG::OpenAudio() {
  const TFFmpegProcs& ff = FFmpegProcs();
  AVCodecContext* c = audioEncoder_;
  const int rate = c->sample_rate, format = c->sample_fmt;
  const std::uint64_t layout = LayoutOf(c);
  const int channels = ChannelsOf(c);
  const int r = ff.avcodec_open2(c, c->codec, nullptr);
  if (r < 0) {
    ReportError(20, {FFmpegErrorText(r)});
    return false;
  }
  ff.avcodec_parameters_from_context(audioStream_->codecpar, c);
  // The samples collected before the encoder is called. Encoders that take frames of any length,
  // or name no frame size, get 10000 at a time.
  audioFrameSize_ = (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0 ? 10000
                                                                                                      : c->frame_size;
  // The input's channel count is taken back from the layout so that the resampler is given a
  // matching pair. An input rate of 0 or less is taken as the encoder's rate, which means no rate
  // conversion.
  const std::uint64_t inLayout = ChannelLayoutOfCount(InputChannels);
  const int inChannels = ChannelCountOfLayout(inLayout);
  const int inFormat = PackedSampleFormat(InputSampleFormat);
  const int inRate = InputSampleRate > 0 ? InputSampleRate : rate;
  resampler_ = ff.swr_alloc ? ff.swr_alloc() : nullptr;
  if (resampler_ == nullptr) {
    ReportError(25);
    return false;
  }
  // The options take effect in swr_init, so it comes last; the chain stops at the first call that
  // fails.
  const bool set = ff.av_opt_set_int(resampler_, "in_channel_count", inChannels, 0) >= 0 &&
                   ff.av_opt_set_int(resampler_, "in_sample_rate", inRate, 0) >= 0 &&
                   ff.av_opt_set_sample_fmt(resampler_, "in_sample_fmt", static_cast<AVSampleFormat>(inFormat), 0) >= 0 &&
                   ff.av_opt_set_int(resampler_, "out_channel_count", channels, 0) >= 0 &&
                   ff.av_opt_set_int(resampler_, "out_sample_rate", rate, 0) >= 0 &&
                   ff.av_opt_set_sample_fmt(resampler_, "out_sample_fmt", static_cast<AVSampleFormat>(format), 0) >= 0 &&
                   ff.av_opt_set_int(resampler_, "in_channel_layout", static_cast<std::int64_t>(inLayout), 0) >= 0 &&
                   ff.av_opt_set_int(resampler_, "out_channel_layout", static_cast<std::int64_t>(layout), 0) >= 0 &&
                   ff.swr_init(resampler_) >= 0;
  if (!set) {
    ReportError(26);
    return false;
  }
  // Input samples that cover one encoder frame, rounded up so that they do not fall short. For
  // 1152 samples at 48000 Hz from a 44100 Hz input: 1152 * 44100 / 48000 = 1058.4, so 1059. In
  // 16-bit mono that makes inputBufferBytes_ 1059 * 1 * 2 = 2118.
  const int inSamples = static_cast<int>(ff.av_rescale_rnd(audioFrameSize_, inRate, rate, AV_ROUND_UP));
  audioInput_ = AudioFrame(*this, inFormat, inRate, inSamples, inLayout);
  if (audioInput_ == nullptr) return false;
  inputBufferBytes_ = inSamples * inChannels * BytesPerSample(inFormat);
  audioFrame_ = AudioFrame(*this, format, rate, audioFrameSize_, layout);
  return audioFrame_ != nullptr;
}

bool TVsMFFMPEG::OpenOutputFile(const std::string& FileName) {
  const TFFmpegProcs& ff = FFmpegProcs();
  // Formats with AVFMT_NOFILE do their own input and output and must not be given a pb; FreeOutput
  // makes the same test before closing it.
  if (!(output_->oformat->flags & AVFMT_NOFILE)) {
    const int r = ff.avio_open(&output_->pb, FileName.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
      ReportError(vsfeOpenOutput, {FileName, FFmpegErrorText(r)});
      return false;
    }
  }
  // Writing the header may change the streams' time bases, which is why packets are rescaled when
  // written and not counted in the stream's units from the start.
  const int r = ff.avformat_write_header(output_, nullptr);
  if (r < 0) {
    ReportError(vsfeOpenOutputFile, {FFmpegErrorText(r)});
    return false;
  }
  return true;
}

// OnGetVideoFrame and OnGetAudioSamples are called with the object's lock held. An error in one
// stream clears only that stream's flag, and later steps carry on with the other.
void TVsMFFMPEG::EncodeStep() {
  OutputGuard guard(lock_.get());
  if (output_ == nullptr || outputClosed_) return;
  const TFFmpegProcs& ff = FFmpegProcs();
  if (encodeVideo_) {
    AVFrame* target = bgraFrame_ ? bgraFrame_ : videoFrame_;
    // The encoder may still hold a reference to the buffers of an earlier picture.
    // av_frame_make_writable gives the frame fresh ones in that case, so drawing does not change a
    // picture waiting to be encoded.
    if (ff.av_frame_make_writable(videoFrame_) < 0 || ff.av_frame_make_writable(target) < 0) {
      ReportError(vsfeWritable);
      encodeVideo_ = false;
    } else {
      if (OnGetVideoFrame) OnGetVideoFrame(target);
      if (bgraFrame_)
        ff.sws_scale(encodeScaler_, bgraFrame_->data, bgraFrame_->linesize, 0, bgraFrame_->height, videoFrame_->data,
                     videoFrame_->linesize);
      // The counter is raised first, so the first picture has time stamp 1.
      videoFrame_->pts = ++nextPts_;
      encodeVideo_ = WriteVideoFrame(videoFrame_);
    }
  }
  // Sound is fetched until OnGetAudioSamples delivers 0 samples, so the handler must answer 0 once
  // it has no more; otherwise the step does not return.
  int count = 0;
  while (encodeAudio_ && GetAudioFrame(count, false)) encodeAudio_ = WriteAudioFrame(count);
}

bool TVsMFFMPEG::EncodeAndWrite(AVCodecContext* Encoder, AVStream* Stream, const AVFrame* Frame, int SendError) {
  const TFFmpegProcs& ff = FFmpegProcs();
  int r = ff.avcodec_send_frame(Encoder, Frame);
  // Sending the end to an encoder that has already been given it answers AVERROR_EOF, which is no
  // error here.
  if (r < 0 && !(Frame == nullptr && r == AVERROR_EOF)) {
    ReportError(SendError, {FFmpegErrorText(r)});
    return false;
  }
  // One frame may give no packet, as when the encoder holds pictures back for B-frames, or
  // several. EAGAIN means that it wants more input, AVERROR_EOF that it is drained; both are
  // success.
  for (;;) {
    r = ff.avcodec_receive_packet(Encoder, outPacket_);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      ReportError(SendError, {FFmpegErrorText(r)});
      return false;
    }
    // From the encoder's ticks to the stream's: with 1/25 and 1/90000, time stamp 2 becomes 7200.
    ff.av_packet_rescale_ts(outPacket_, Encoder->time_base, Stream->time_base);
    outPacket_->stream_index = Stream->index;
    r = ff.av_interleaved_write_frame(output_, outPacket_);
    ff.av_packet_unref(outPacket_);
    if (r < 0) {
      ReportError(vsfeWriteFrame, {FFmpegErrorText(r)});
      return false;
    }
  }
}

bool TVsMFFMPEG::WriteVideoFrame(const AVFrame* Frame) {
  if (Frame != nullptr && FFRawPictureOutput(FFmpegApiLevel(), output_->oformat->flags)) {
    // The picture goes out as it is: one key-frame packet carrying its first plane.
    const TFFmpegProcs& ff = FFmpegProcs();
    outPacket_->flags |= AV_PKT_FLAG_KEY;
    outPacket_->stream_index = videoStream_->index;
    outPacket_->data = Frame->data[0];
    outPacket_->size = FFRawPictureBlockSize;
    outPacket_->pts = outPacket_->dts = Frame->pts;
    ff.av_packet_rescale_ts(outPacket_, videoEncoder_->time_base, videoStream_->time_base);
    const int r = ff.av_interleaved_write_frame(output_, outPacket_);
    // The data belongs to the frame and was only lent to the packet, so it is taken out before the
    // packet is used again.
    outPacket_->data = nullptr;
    outPacket_->size = 0;
    ff.av_packet_unref(outPacket_);
    if (r < 0) {
      ReportError(vsfeWriteFrame, {FFmpegErrorText(r)});
      return false;
    }
    return true;
  }
  return EncodeAndWrite(videoEncoder_, videoStream_, Frame, vsfeEncodeFrame);
}

// Count is only a result: the handler gets the room in the input frame and answers with what it
// delivered. False means that there is no sound now, or that none can be fetched; it does not
// clear encodeAudio_, so the next step asks again.
bool TVsMFFMPEG::GetAudioFrame(int& Count, bool Flush) {
  if (outputClosed_ || inputBufferBytes_ == 0 || !OnGetAudioSamples) return false;
  if (FFmpegProcs().av_frame_make_writable(audioInput_) < 0) return false;
  Count = audioInput_->nb_samples;
  OnGetAudioSamples(audioInput_->data[0], Count, Flush);
  if (Count <= 0) return false;
  // A handler that claims more than the room it was given is cut back, so the resampler does not
  // read past the buffer.
  Count = std::min(Count, audioInput_->nb_samples);
  audioInput_->pts = audioNextPts_;
  audioNextPts_ += Count;
  return true;
}

// Encodes the first Samples samples of audioFrame_ and leaves it empty for the next ones, even
// after an error.
bool TVsMFFMPEG::EncodeAudioFrame(int Samples) {
  audioFrame_->nb_samples = Samples;
  audioFrame_->pts = samplesCounted_;
  samplesCounted_ += Samples;
  const bool ok = EncodeAndWrite(audioEncoder_, audioStream_, audioFrame_, vsfeWriteFrame);
  // Back to the full size after a short last frame, since av_frame_make_writable sizes a
  // replacement buffer by nb_samples.
  audioFrame_->nb_samples = audioFrameSize_;
  audioFill_ = 0;
  return ok;
}

// Samples that do not fill an encoder frame stay in audioFrame_ until the next call. With a frame
// of 1024, 300 already there and 1024 new ones at an equal rate, 724 complete the frame, which is
// encoded, and the other 300 start the next. False ends the sound: after an error, and also after
// a successful drain.
bool TVsMFFMPEG::WriteAudioFrame(int Count) {
  if (outputClosed_) return false;
  const TFFmpegProcs& ff = FFmpegProcs();
  const int format = audioFrame_->format;
  const bool planar = ff.av_sample_fmt_is_planar(static_cast<AVSampleFormat>(format)) != 0;
  const int channels = ChannelsOf(audioEncoder_);
  // The bytes one sample takes in one plane: planar formats have a plane for each channel, packed
  // ones a single plane with the channels side by side. Stereo float is 4 bytes in each of 2
  // planes, or 8 bytes in one.
  const int sampleBytes = BytesPerSample(format) * (planar ? 1 : channels);
  const int planes = planar ? channels : 1;
  // The encoder frame from its first free sample on.
  auto fillTarget = [&](std::uint8_t** Out) {
    for (int i = 0; i < planes; ++i)
      Out[i] = audioFrame_->extended_data[i] + static_cast<std::ptrdiff_t>(audioFill_) * sampleBytes;
  };
  std::uint8_t* out[AV_NUM_DATA_POINTERS] = {};
  if (planes > AV_NUM_DATA_POINTERS) return false;
  const std::uint8_t** in = Count > 0 ? const_cast<const std::uint8_t**>(audioInput_->extended_data) : nullptr;
  int inCount = std::max(Count, 0);
  for (;;) {
    // Asked only at the start of a frame, when the encoder may still refer to the previous
    // contents. The buffers can change here, so the target pointers are worked out afterwards.
    if (audioFill_ == 0 && ff.av_frame_make_writable(audioFrame_) < 0) {
      ReportError(vsfeWritable);
      return false;
    }
    fillTarget(out);
    const int n = ff.swr_convert(resampler_, out, audioFrameSize_ - audioFill_, in, inCount);
    if (n < 0) {
      ReportError(27);
      return false;
    }
    in = nullptr;  // the input is taken whole by the first call; later calls empty the resampler
    inCount = 0;
    audioFill_ += n;
    // After a full frame the resampler may hold more output, so it is asked again, now with the
    // whole frame free.
    if (audioFill_ >= audioFrameSize_) {
      if (!EncodeAudioFrame(audioFrameSize_)) return false;
      continue;
    }
    // When draining, a partly filled frame does not prove that the resampler is empty; only a call
    // that gives 0 samples ends the loop.
    if (n > 0 && Count <= 0) continue;
    break;
  }
  if (Count > 0) return true;
  // The end: the last part frame (padded with silence when the encoder takes only whole frames),
  // then what the encoder still holds.
  if (audioFill_ > 0) {
    const int caps = audioEncoder_->codec->capabilities;
    int samples = audioFill_;
    if (!(caps & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME))) {
      fillTarget(out);
      // Unsigned 8-bit samples have their zero level at 128; in the signed and floating formats
      // silence is all zero bytes.
      const std::uint8_t silence = (format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P) ? 0x80 : 0;
      for (int i = 0; i < planes; ++i)
        std::memset(out[i], silence, static_cast<std::size_t>(audioFrameSize_ - audioFill_) * sampleBytes);
      samples = audioFrameSize_;
    }
    if (!EncodeAudioFrame(samples)) return false;
  }
  // The result is not needed: whether or not the drain succeeds, the sound ends here.
  EncodeAndWrite(audioEncoder_, audioStream_, nullptr, vsfeWriteFrame);
  return false;  // nothing more comes out
}

void TVsMFFMPEG::CloseOutput() {
  OutputGuard guard(lock_.get());
  if (output_ == nullptr) return;
  const TFFmpegProcs& ff = FFmpegProcs();
  if (!outputClosed_) {
    // A stream stopped by an error is not drained; its flag is already false.
    if (encodeVideo_) WriteVideoFrame(nullptr);  // the pictures the encoder still holds
    if (audioEncoder_ != nullptr) {
      int count = 0;
      while (encodeAudio_ && GetAudioFrame(count, true)) encodeAudio_ = WriteAudioFrame(count);
      // With Flush the handler has given its last samples; Count 0 now empties the resampler and
      // the encoder. This must come before the trailer, after which no packet may be written.
      if (encodeAudio_) encodeAudio_ = WriteAudioFrame(0);
    }
    ff.av_write_trailer(output_);
  }
  FreeOutput();
}

// Copes with an output at any stage of building, so OpenOutput can call it after each kind of
// failure. It takes no lock itself; both callers hold it.
void TVsMFFMPEG::FreeOutput() {
  const TFFmpegProcs& ff = FFmpegProcs();
  outputClosed_ = true;
  encodeVideo_ = false;
  encodeAudio_ = false;
  if (videoEncoder_) ff.avcodec_free_context(&videoEncoder_);
  if (videoFrame_) ff.av_frame_free(&videoFrame_);
  if (bgraFrame_) ff.av_frame_free(&bgraFrame_);
  if (encodeScaler_) ff.sws_freeContext(encodeScaler_);
  // sws_freeContext takes the pointer by value and cannot clear it, unlike the free calls given an
  // address.
  encodeScaler_ = nullptr;
  if (audioEncoder_) ff.avcodec_free_context(&audioEncoder_);
  if (audioFrame_) ff.av_frame_free(&audioFrame_);
  if (audioInput_) ff.av_frame_free(&audioInput_);
  if (resampler_) ff.swr_free(&resampler_);
  inputBufferBytes_ = 0;
  audioFrameSize_ = 0;
  audioFill_ = 0;
  if (outPacket_) ff.av_packet_free(&outPacket_);
  if (output_) {
    // The file is closed before the context that holds pb is freed, and only when OpenOutputFile
    // opened it.
    if (output_->pb && !(output_->oformat->flags & AVFMT_NOFILE)) ff.avio_close(output_->pb);
    output_->pb = nullptr;
    ff.avformat_free_context(output_);
    output_ = nullptr;
  }
  // The streams were freed together with output_, so their pointers are only cleared.
  videoStream_ = nullptr;
  audioStream_ = nullptr;
}
