// Decoding and timed playback of one media file (see mediastream.h).
//
// Three threads per playing stream: the decoder reads packets, decodes them, scales the
// pictures and resamples the sound into two bounded queues; the picture thread hands each
// picture out when the play clock reaches it; the sound thread feeds the audio device and
// keeps what is heard in step with the same clock (waiting when the device runs ahead,
// skipping samples when it falls behind). The play clock is the monotonic system clock,
// started at the first decoded picture or sound, so a machine without sound plays the
// pictures at the right pace too. Every wait is bounded or interruptible, so Stop returns
// promptly.
#include "platform/media/mediastream.h"

#include "platform/media/audiooutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// A stop request with sleeps that end as soon as it is raised.
class StopSignal {
public:
  void Reset() {
    std::lock_guard lock(mutex_);
    raised_ = false;
  }
  void Raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    cv_.notify_all();
  }
  bool Raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
  }
  // Sleeps for `seconds` at most; false when the stop was raised.
  bool SleepFor(double seconds) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)), [this] { return raised_; });
    return !raised_;
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

// The play clock: stream time in seconds, running from the first item presented at the
// clock's rate.
class PlayClock {
public:
  void Reset() {
    std::lock_guard lock(mutex_);
    started_ = false;
  }
  void StartIfNeeded(double pts) {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    base_ = pts;
    origin_ = SteadyClock::now();
  }
  bool Started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  double Now() const {
    std::lock_guard lock(mutex_);
    return NowLocked();
  }
  // A new rate from now on (the time reached so far stays).
  void SetRate(double rate) {
    std::lock_guard lock(mutex_);
    if (started_) {
      base_ = NowLocked();
      origin_ = SteadyClock::now();
    }
    rate_ = rate;
  }
  double Rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
  }

private:
  double NowLocked() const {
    if (!started_) return -std::numeric_limits<double>::infinity();
    return base_ + rate_ * std::chrono::duration<double>(SteadyClock::now() - origin_).count();
  }

  mutable std::mutex mutex_;
  bool started_ = false;
  double base_ = 0;
  double rate_ = 1.0;
  SteadyClock::time_point origin_;
};

// A bounded queue between the decoder and a presenting thread; Abort wakes every waiter.
template <class T>
class BoundedQueue {
public:
  explicit BoundedQueue(size_t capacity) : capacity_(capacity) {}

  void Reset() {
    std::lock_guard lock(mutex_);
    items_.clear();
    aborted_ = false;
  }
  void Abort() {
    {
      std::lock_guard lock(mutex_);
      aborted_ = true;
      items_.clear();
    }
    cv_.notify_all();
  }
  bool Push(T item) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return aborted_ || items_.size() < capacity_; });
    if (aborted_) return false;
    items_.push_back(std::move(item));
    cv_.notify_all();
    return true;
  }
  bool Pop(T& item) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return aborted_ || !items_.empty(); });
    if (aborted_) return false;
    item = std::move(items_.front());
    items_.pop_front();
    cv_.notify_all();
    return true;
  }
  // The time of the next queued item, if there is one that is not the end mark.
  bool FrontTime(double& pts) const {
    std::lock_guard lock(mutex_);
    if (items_.empty() || items_.front().eof) return false;
    pts = items_.front().pts;
    return true;
  }

private:
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<T> items_;
  bool aborted_ = false;
};

struct VideoItem {
  bool eof = false;
  double pts = 0;
  double duration = 0;
  VideoFrame frame;
};

struct AudioItem {
  bool eof = false;
  double pts = 0;
  long frames = 0;
  long scaledUpTo = 0;  // frames before this have had volume and balance applied
  std::vector<int16_t> samples;
};

// Sound that is heard this much later than the clock is skipped, sound that would be
// heard earlier than the clock by this much waits.
constexpr double kMaxAudioLate = 0.10;
constexpr double kMaxAudioEarly = 0.03;
// Packets read at load time to prove that the file really decodes.
constexpr int kProbePackets = 2000;

AVPixelFormat WithoutFullRangeAlias(AVPixelFormat format, bool& fullRange) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

}  // namespace

struct MediaStream::Impl {
  AVFormatContext* fmt = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  AVCodecContext* vdec = nullptr;
  AVCodecContext* adec = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVChannelLayout swrInLayout{};
  int swrInFormat = -1;
  int swrInRate = 0;
  int outRate = 0;
  int outChannels = 0;
  double frameDuration = 0.04;
  double nextVideoPts = 0;
  double nextAudioPts = 0;

  Info info;
  std::function<void(const VideoFrame&)> sink;
  std::atomic<uint64_t> targetSize{0};
  std::atomic<double> volume{1.0};
  std::atomic<double> balance{0.0};
  std::string audioDevice;

  StopSignal stop;
  PlayClock clock;
  BoundedQueue<VideoItem> videoQueue{8};
  BoundedQueue<AudioItem> audioQueue{192};
  std::thread decodeThread;
  std::thread videoThread;
  std::thread audioThread;
  std::atomic<int> presenters{0};
  bool playedBefore = false;
  // Where the next run starts (NaN: from the beginning); decoded items before it are dropped.
  double startAt = std::numeric_limits<double>::quiet_NaN();
  double dropBefore = -std::numeric_limits<double>::infinity();
  // Where the last run stood when it stopped.
  std::atomic<double> stoppedAt{0.0};

  ~Impl() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_channel_layout_uninit(&swrInLayout);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avformat_close_input(&fmt);
  }

  static int Interrupt(void* opaque) { return static_cast<Impl*>(opaque)->stop.Raised() ? 1 : 0; }

  static AVCodecContext* OpenDecoder(AVStream* stream, bool video) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    ctx->pkt_timebase = stream->time_base;
    if (video) ctx->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      avcodec_free_context(&ctx);
      return nullptr;
    }
    return ctx;
  }

  int PickVideoStream() const {
    int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    auto usable = [this](int i) {
      const AVStream* s = fmt->streams[i];
      return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
    };
    if (best >= 0 && usable(best)) return best;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
      if (usable(static_cast<int>(i))) return static_cast<int>(i);
    return -1;
  }

  // Sends one packet (null: the end) and takes every frame that comes out. False when a
  // frame handler asks to end (the stream is being stopped).
  template <class Handler>
  bool Decode(AVCodecContext* ctx, const AVPacket* pkt, AVFrame* frame, Handler&& handle) {
    if (avcodec_send_packet(ctx, pkt) < 0 && pkt) return true;  // a damaged packet is skipped
    for (;;) {
      int r = avcodec_receive_frame(ctx, frame);
      if (r < 0) return true;  // needs more input, drained, or a decoding error
      bool go = handle(frame);
      av_frame_unref(frame);
      if (!go) return false;
    }
  }

  // Reads from the start until each chosen stream has given a frame; drops a stream that
  // gives none.
  void ProbeDecode() {
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool gotVideo = false, gotAudio = false;
    auto gotV = [&](AVFrame*) { gotVideo = true; return true; };
    auto gotA = [&](AVFrame*) { gotAudio = true; return true; };
    for (int n = 0; n < kProbePackets && ((vdec && !gotVideo) || (adec && !gotAudio)); ++n) {
      if (av_read_frame(fmt, pkt) < 0) break;
      if (pkt->stream_index == videoIndex && vdec && !gotVideo) Decode(vdec, pkt, frame, gotV);
      else if (pkt->stream_index == audioIndex && adec && !gotAudio) Decode(adec, pkt, frame, gotA);
      av_packet_unref(pkt);
    }
    if (vdec && !gotVideo) Decode(vdec, nullptr, frame, gotV);
    if (adec && !gotAudio) Decode(adec, nullptr, frame, gotA);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    if (!gotVideo) {
      avcodec_free_context(&vdec);
      videoIndex = -1;
    }
    if (!gotAudio) {
      avcodec_free_context(&adec);
      audioIndex = -1;
    }
  }

  void Rewind() {
    int64_t start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
    if (avformat_seek_file(fmt, -1, std::numeric_limits<int64_t>::min(), start, start, 0) < 0 &&
        av_seek_frame(fmt, -1, start, AVSEEK_FLAG_BACKWARD) < 0 && fmt->pb) {
      // Last resort for formats without seeking support: back to the first byte.
      if (avio_seek(fmt->pb, 0, SEEK_SET) >= 0) avformat_flush(fmt);
    }
    if (vdec) avcodec_flush_buffers(vdec);
    if (adec) avcodec_flush_buffers(adec);
    if (swr) swr_free(&swr);
    nextVideoPts = 0;
    nextAudioPts = 0;
  }

  // Moves the input to Seconds into the stream; the pictures and sound before it are decoded
  // (to reach it exactly) but not presented.
  void SeekTo(double seconds) {
    const int64_t start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
    const int64_t target = start + static_cast<int64_t>(seconds * AV_TIME_BASE);
    if (avformat_seek_file(fmt, -1, std::numeric_limits<int64_t>::min(), target, target, 0) < 0 &&
        av_seek_frame(fmt, -1, target, AVSEEK_FLAG_BACKWARD) < 0) {
      Rewind();  // no seeking in this file: from the beginning, dropping up to the target
    } else {
      if (vdec) avcodec_flush_buffers(vdec);
      if (adec) avcodec_flush_buffers(adec);
      if (swr) swr_free(&swr);
    }
    nextVideoPts = 0;
    nextAudioPts = 0;
    dropBefore = static_cast<double>(start) / AV_TIME_BASE + seconds - 0.001;
  }

  static double Seconds(int64_t ts, AVRational base) {
    return ts == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN() : ts * av_q2d(base);
  }

  bool HandleVideo(AVFrame* f) {
    VideoItem item;
    item.pts = Seconds(f->best_effort_timestamp, fmt->streams[videoIndex]->time_base);
    if (std::isnan(item.pts)) item.pts = nextVideoPts;
    item.duration = frameDuration;
    nextVideoPts = item.pts + item.duration;
    if (item.pts + item.duration <= dropBefore) return true;  // before the position asked for
    if (sink && f->width > 0 && f->height > 0) {
      uint64_t target = targetSize.load();
      int w = static_cast<int>(target >> 32), h = static_cast<int>(target & 0xffffffffu);
      if (w <= 0 || h <= 0) {
        w = f->width;
        h = f->height;
      }
      bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
      AVPixelFormat source = WithoutFullRangeAlias(static_cast<AVPixelFormat>(f->format), fullRange);
      sws = sws_getCachedContext(sws, f->width, f->height, source, w, h, AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
      if (sws) {
        int space = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        sws_setColorspaceDetails(sws, sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        int stride = (w * 4 + 63) & ~63;
        auto* buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(stride) * h));
        if (buffer) {
          uint8_t* dst[4] = {buffer, nullptr, nullptr, nullptr};
          int dstStride[4] = {stride, 0, 0, 0};
          sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride);
          item.frame.width = w;
          item.frame.height = h;
          item.frame.stride = stride;
          item.frame.pixels = std::shared_ptr<uint8_t>(buffer, [](uint8_t* p) { av_free(p); });
        }
      }
    }
    return videoQueue.Push(std::move(item));
  }

  bool HandleAudio(AVFrame* f) {
    if (!swr || f->format != swrInFormat || f->sample_rate != swrInRate ||
        av_channel_layout_compare(&f->ch_layout, &swrInLayout) != 0) {
      swr_free(&swr);
      av_channel_layout_uninit(&swrInLayout);
      AVChannelLayout in{};
      if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0)
        av_channel_layout_default(&in, std::max(f->ch_layout.nb_channels, 1));
      else
        av_channel_layout_copy(&in, &f->ch_layout);
      AVChannelLayout out{};
      av_channel_layout_default(&out, outChannels);
      int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, outRate, &in,
                                  static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&in);
      av_channel_layout_uninit(&out);
      if (r < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return true;  // sound in a form we cannot convert is left out
      }
      av_channel_layout_copy(&swrInLayout, &f->ch_layout);
      swrInFormat = f->format;
      swrInRate = f->sample_rate;
    }
    {
      const double pts = Seconds(f->best_effort_timestamp, fmt->streams[audioIndex]->time_base);
      if (!std::isnan(pts) && pts + static_cast<double>(f->nb_samples) / std::max(f->sample_rate, 1) <= dropBefore)
        return true;  // before the position asked for
    }
    int capacity = swr_get_out_samples(swr, f->nb_samples);
    if (capacity <= 0) return true;
    AudioItem item;
    item.samples.resize(static_cast<size_t>(capacity) * outChannels);
    auto* out = reinterpret_cast<uint8_t*>(item.samples.data());
    int n = swr_convert(swr, &out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return true;
    item.frames = n;
    item.samples.resize(static_cast<size_t>(n) * outChannels);
    item.pts = Seconds(f->best_effort_timestamp, fmt->streams[audioIndex]->time_base);
    if (std::isnan(item.pts)) item.pts = nextAudioPts;
    nextAudioPts = item.pts + static_cast<double>(n) / outRate;
    return audioQueue.Push(std::move(item));
  }

  void DecodeLoop() {
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto video = [this](AVFrame* f) { return HandleVideo(f); };
    auto audio = [this](AVFrame* f) { return HandleAudio(f); };
    bool go = pkt && frame;
    while (go && !stop.Raised()) {
      int r = av_read_frame(fmt, pkt);
      if (r == AVERROR(EAGAIN)) {
        go = stop.SleepFor(0.01);
        continue;
      }
      if (r < 0) break;  // end of file, or a read error that ends it
      if (pkt->stream_index == videoIndex && vdec) go = Decode(vdec, pkt, frame, video);
      else if (pkt->stream_index == audioIndex && adec) go = Decode(adec, pkt, frame, audio);
      av_packet_unref(pkt);
    }
    if (go && !stop.Raised()) {
      if (vdec) go = Decode(vdec, nullptr, frame, video);
      if (go && adec) Decode(adec, nullptr, frame, audio);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    VideoItem videoEnd;
    videoEnd.eof = true;
    videoQueue.Push(std::move(videoEnd));
    AudioItem audioEnd;
    audioEnd.eof = true;
    audioQueue.Push(std::move(audioEnd));
  }

  // Waits until the clock reaches `pts`; false when stopped meanwhile.
  bool WaitUntil(double pts) {
    for (;;) {
      double ahead = pts - clock.Now();
      if (ahead <= 0) return !stop.Raised();
      if (!stop.SleepFor(std::min(ahead / clock.Rate(), 0.05))) return false;
    }
  }

  void VideoLoop() {
    double end = std::numeric_limits<double>::quiet_NaN();
    VideoItem item;
    while (videoQueue.Pop(item)) {
      if (item.eof) {
        if (!std::isnan(end)) WaitUntil(end);  // the last picture stays for its duration
        break;
      }
      clock.StartIfNeeded(item.pts);
      if (!WaitUntil(item.pts)) break;
      double next = 0;
      if (videoQueue.FrontTime(next) && next <= clock.Now()) continue;  // late: a newer picture is due
      if (sink && item.frame.pixels) sink(item.frame);
      end = item.pts + item.duration;
    }
    NoteEnd();
    presenters.fetch_sub(1);
  }

  void AudioLoop() {
    AudioOutput output;
    std::string error;
    if (!audioDevice.empty()) output.Open(audioDevice, outRate, outChannels, error);
    double end = std::numeric_limits<double>::quiet_NaN();
    AudioItem item;
    while (audioQueue.Pop(item)) {
      if (item.eof) break;
      clock.StartIfNeeded(item.pts);
      long done = 0;
      while (done < item.frames && !stop.Raised()) {
        double pts = item.pts + static_cast<double>(done) / outRate;
        // How far behind the clock the sound heard right now is.
        double late = clock.Now() - (pts - output.Delay());
        const bool heard = output.IsOpen() && clock.Rate() == 1.0;
        if (late < -kMaxAudioEarly || (!heard && late < 0)) {
          stop.SleepFor(std::min(-late / clock.Rate(), 0.05));
        } else if (!heard) {
          done = item.frames;  // no sound device, or another speed: the sound is just kept in time
        } else if (late > kMaxAudioLate) {
          done += std::clamp(static_cast<long>(late * outRate), 1L, item.frames - done);
        } else {
          int16_t* chunk = item.samples.data() + done * outChannels;
          const double v = volume.load(), b = balance.load();
          if (v != 1.0 || b != 0.0) {
            // Scaled once per chunk position: a chunk written in parts is not scaled twice.
            if (done >= item.scaledUpTo) {
              MediaStream::ApplyVolumeBalance(chunk, item.frames - done, outChannels, v, b);
              item.scaledUpTo = item.frames;
            }
          }
          long written = output.Write(chunk, item.frames - done);
          if (written > 0) done += written;
          else if (written == 0) output.WaitWritable(20);
        }
      }
      end = item.pts + static_cast<double>(item.frames) / outRate;
    }
    if (!stop.Raised() && !std::isnan(end)) {
      // Let the device play what it still holds (a short clip may not have started it).
      output.StartIfIdle();
      while (stop.SleepFor(0.01)) {
        double now = clock.Now();
        if ((now >= end && output.Delay() <= 0) || now >= end + 1.0) break;
      }
    }
    output.Close();
    NoteEnd();
    presenters.fetch_sub(1);
  }

  // A run that ended by itself stands where its clock stopped.
  void NoteEnd() {
    if (stop.Raised() || !clock.Started()) return;
    const double now = std::max(clock.Now(), 0.0);
    stoppedAt = info.duration > 0 ? std::min(now, info.duration) : now;
  }

  void JoinThreads() {
    for (std::thread* t : {&decodeThread, &videoThread, &audioThread})
      if (t->joinable()) t->join();
  }
};

MediaStream::MediaStream() : impl_(std::make_unique<Impl>()) {}

MediaStream::~MediaStream() { Stop(); }

std::unique_ptr<MediaStream> MediaStream::Open(const std::string& path, std::string& error) {
  std::unique_ptr<MediaStream> stream(new MediaStream());
  Impl& m = *stream->impl_;
  if (path.empty()) {
    error = "no file name";
    return nullptr;
  }
  m.fmt = avformat_alloc_context();
  if (!m.fmt) {
    error = "out of memory";
    return nullptr;
  }
  m.fmt->interrupt_callback.callback = &Impl::Interrupt;
  m.fmt->interrupt_callback.opaque = &m;
  // The name is a local file and nothing else: no network address or pseudo-protocol in
  // it (names can come from remote messages), and a file may not pull in other sources.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  std::string url = "file:" + path;
  int r = avformat_open_input(&m.fmt, url.c_str(), nullptr, &options);  // frees fmt on failure
  av_dict_free(&options);
  if (r < 0) {
    error = "cannot open \"" + path + "\": " + AvError(r);
    return nullptr;
  }
  r = avformat_find_stream_info(m.fmt, nullptr);
  if (r < 0) {
    error = "cannot read \"" + path + "\": " + AvError(r);
    return nullptr;
  }
  m.videoIndex = m.PickVideoStream();
  if (m.videoIndex >= 0) {
    m.vdec = Impl::OpenDecoder(m.fmt->streams[m.videoIndex], true);
    if (!m.vdec) m.videoIndex = -1;
  }
  m.audioIndex = av_find_best_stream(m.fmt, AVMEDIA_TYPE_AUDIO, -1, m.videoIndex, nullptr, 0);
  if (m.audioIndex >= 0) {
    m.adec = Impl::OpenDecoder(m.fmt->streams[m.audioIndex], false);
    if (!m.adec) m.audioIndex = -1;
  }
  if (m.vdec || m.adec) m.ProbeDecode();
  if (!m.vdec && !m.adec) {
    error = "\"" + path + "\" holds no picture or sound that can be decoded";
    return nullptr;
  }
  m.Rewind();

  Info& info = m.info;
  if (m.vdec) {
    AVStream* st = m.fmt->streams[m.videoIndex];
    info.hasVideo = true;
    info.width = m.vdec->width;
    info.height = m.vdec->height;
    AVRational sar = av_guess_sample_aspect_ratio(m.fmt, st, nullptr);
    double pixelAspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    info.displayAspect = info.height > 0 ? pixelAspect * info.width / info.height : 0;
    AVRational rate = av_guess_frame_rate(m.fmt, st, nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) < 1000) m.frameDuration = 1.0 / av_q2d(rate);
  }
  if (m.adec) {
    info.hasAudio = true;
    m.outRate = m.adec->sample_rate > 0 ? m.adec->sample_rate : 48000;
    m.outChannels = std::clamp(m.adec->ch_layout.nb_channels, 1, 2);
  }
  if (m.fmt->duration != AV_NOPTS_VALUE && m.fmt->duration > 0)
    info.duration = static_cast<double>(m.fmt->duration) / AV_TIME_BASE;
  return stream;
}

const MediaStream::Info& MediaStream::GetInfo() const { return impl_->info; }

void MediaStream::SetFrameSink(std::function<void(const VideoFrame&)> sink) { impl_->sink = std::move(sink); }

void MediaStream::SetTargetSize(int width, int height) {
  uint64_t w = width > 0 && height > 0 ? static_cast<uint32_t>(width) : 0;
  uint64_t h = width > 0 && height > 0 ? static_cast<uint32_t>(height) : 0;
  impl_->targetSize.store(w << 32 | h);
}

void MediaStream::SetAudioDevice(const std::string& device) { impl_->audioDevice = device; }

void MediaStream::SetVolume(double volume) { impl_->volume = std::clamp(volume, 0.0, 1.0); }
double MediaStream::Volume() const { return impl_->volume; }
void MediaStream::SetBalance(double balance) { impl_->balance = std::clamp(balance, -1.0, 1.0); }
double MediaStream::Balance() const { return impl_->balance; }

void MediaStream::ApplyVolumeBalance(int16_t* samples, long frames, int channels, double volume, double balance) {
  volume = std::clamp(volume, 0.0, 1.0);
  balance = std::clamp(balance, -1.0, 1.0);
  const double left = volume * std::min(1.0, 1.0 - balance), right = volume * std::min(1.0, 1.0 + balance);
  for (long f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const double gain = channels == 2 ? (c == 0 ? left : right) : volume;
      int16_t& s = samples[f * channels + c];
      s = static_cast<int16_t>(std::lround(s * gain));
    }
}

void MediaStream::Play() {
  Impl& m = *impl_;
  if (Playing()) return;
  m.JoinThreads();  // threads of an earlier run that reached the end
  m.dropBefore = -std::numeric_limits<double>::infinity();
  if (!std::isnan(m.startAt)) m.SeekTo(m.startAt);
  else if (m.playedBefore) m.Rewind();
  m.startAt = std::numeric_limits<double>::quiet_NaN();
  m.playedBefore = true;
  m.stop.Reset();
  m.clock.Reset();
  m.videoQueue.Reset();
  m.audioQueue.Reset();
  m.presenters.store((m.vdec ? 1 : 0) + (m.adec ? 1 : 0));
  m.decodeThread = std::thread([&m] { m.DecodeLoop(); });
  if (m.vdec) m.videoThread = std::thread([&m] { m.VideoLoop(); });
  if (m.adec) m.audioThread = std::thread([&m] { m.AudioLoop(); });
}

void MediaStream::Stop() {
  Impl& m = *impl_;
  if (m.clock.Started() && Playing()) m.stoppedAt = std::max(m.clock.Now(), 0.0);
  m.stop.Raise();
  m.videoQueue.Abort();
  m.audioQueue.Abort();
  m.JoinThreads();
  m.presenters.store(0);
}

bool MediaStream::Playing() const { return impl_->presenters.load() > 0; }

double MediaStream::Position() const {
  const Impl& m = *impl_;
  if (Playing() && m.clock.Started()) {
    const double now = std::max(m.clock.Now(), 0.0);
    return m.info.duration > 0 ? std::min(now, m.info.duration) : now;
  }
  return m.stoppedAt;
}

void MediaStream::SetPosition(double seconds) {
  Impl& m = *impl_;
  double target = std::max(seconds, 0.0);
  if (m.info.duration > 0) target = std::min(target, m.info.duration);
  const bool wasPlaying = Playing();
  if (wasPlaying) Stop();
  m.startAt = target;
  m.stoppedAt = target;
  if (wasPlaying) Play();
}

bool MediaStream::SetRate(double rate) {
  if (!(rate > 0 && rate <= 16)) return false;
  impl_->clock.SetRate(rate);
  return true;
}

double MediaStream::Rate() const { return impl_->clock.Rate(); }
