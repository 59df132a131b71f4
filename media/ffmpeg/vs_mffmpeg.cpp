/*
 * Plays one input through FFmpeg on the calling thread: Play builds the address, and Run opens the
 * stream, reads packets until something ends the loop and closes everything again. A video packet
 * goes either to the library's own JPEG decoder or to FFmpeg's decoder and scaler; both ways share
 * bitmap_ and the pacing in PaceFor, and both hand the picture to OnFrame. state_ steers the run:
 * the loop goes on only in state 3, and ReportError ends it by setting 5. Stamp restarts the
 * silence limit that InterruptCallback checks during blocking calls.
 */
#include "media/ffmpeg/vs_mffmpeg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>

#include "media/camera/vs_camera.h"
#include "media/core/vs_runtime.h"
#include "media/http/vs_url.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/jpeg.h"

namespace {

// The longest time since the last Stamp before a blocking FFmpeg call is broken off: 20 seconds.
constexpr std::uint32_t InterruptAfterMs = 20000;

// A zero denominator, as in an unset time base, counts as 0 instead of being divided by.
double Rational(AVRational Q) { return Q.den == 0 ? 0.0 : RationalValue(Q); }

// Makes one flag bit from the filter's position in the enumeration: position 1 gives 1, position 3
// gives 4.
int SwsFlagOf(TVsFFMpegFilter Filter) {
  return Filter == vsffNone ? 0 : 1 << (static_cast<int>(Filter) - 1);
}


// Decoded formats without alpha (what cameras send): the scaler's BGRA from them is opaque.
bool WithoutAlpha(int Format) {
  switch (Format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_NV12:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The %s marks are filled in by ReportError, in order. An unknown number gives an empty text.
std::string FFmpegErrorMessage(int Number) {
  switch (Number) {
    case 1: return "ffmpeg: Unable to open input file";
    case 2: return "ffmpeg: Unable to find stream info";
    case 3: return "ffmpeg: Unable to find video stream";
    case 4: return "ffmpeg: Unable to open codec";
    case 5: return "ffmpeg: Cannot initialize the conversion context";
    case 6: return "ffmpeg: Cannot allocate an AVFrame structure";
    case 7: return "ffmpeg: Codec not found";
    case 8: return "ffmpeg: Could not allocate video codec context";
    case 9: return "ffmpeg: Could not allocate raw picture buffer";
    case 10: return "ffmpeg: Error encoding frame: %s";
    case 11: return "ffmpeg: Error while decoding";
    case 12: return "ffmpeg: Encoder does not support sample format";
    case 13: return "ffmpeg: Could not get sample buffer size";
    case 14: return "ffmpeg: Could not setup audio frame";
    case 15: return "ffmpeg: Error while writing video frame: %s";
    case 16: return "ffmpeg: Could not open \"%s\": %s";
    case 17: return "ffmpeg: Error occurred when opening output file: %se";
    case 28: return "ffmpeg: Error format context";
    case 29: return "ffmpeg: Error writable data";
    default: return "";
  }
}

// State 1 means ready to play. Without FFmpeg the state is 0, and Play returns at once.
TVsMFFMPEG::TVsMFFMPEG(TObject* Owner, bool OwnLock) : owner_(Owner) {
  if (OwnLock) lock_ = std::make_unique<TVsCriticalSection>();
  state_ = FFmpegAvailable() ? 1 : 0;
}

TVsMFFMPEG::~TVsMFFMPEG() {
  if (FFmpegAvailable()) {
    CloseOutput();
    // This still fires OnStatus, so whatever that handler uses must outlive the player.
    if (FFmpegProcs().avformat_network_deinit) SetState(0);
  }
}

void TVsMFFMPEG::SetOptions(const TStrings* List) {
  CustomOptions.clear();
  if (List == nullptr) return;
  for (int i = 0; i < List->Count(); ++i) CustomOptions.push_back(List->Get(i));
}

// Handlers run only on a real change. States 4 (run ended) and 5 (error) also fire OnEnded, on the
// thread that changed the state.
void TVsMFFMPEG::SetState(std::uint8_t NewState) {
  if (state_ == NewState) return;
  state_ = NewState;
  if (OnStatus) OnStatus(owner_, NewState);
  if ((NewState == 4 || NewState == 5) && OnEnded) OnEnded(owner_);
}

// Replaces each %s by the next argument; a mark without an argument vanishes. Number 16 with the
// arguments a and b gives: Could not open "a": b. The state changes before the text goes out, so
// OnStatus and OnEnded run before OnText.
void TVsMFFMPEG::ReportError(int Number, const std::vector<std::string>& Args) {
  lastError_ = Number;
  std::string text = FFmpegErrorMessage(Number), out;
  std::size_t arg = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (arg < Args.size()) out += Args[arg++];
      ++i;
    } else {
      out += text[i];
    }
  }
  SetState(5);
  if (OnText) OnText(owner_, Number, out);
}

std::string TVsMFFMPEG::BuildUrl(const std::string& Text) {
  const std::size_t sep = Text.find("://");
  if (sep == std::string::npos) return Text;  // a file name
  std::string port = std::to_string(LowerCase(Text.substr(0, 7)) == "rtsp://" ? RtspPort : HttpPort);
  if (port == "0") port.clear();
  std::string scheme, host, urlPort, user, password, path;
  SplitUrl(Text, scheme, host, urlPort, user, password, path);
  // The authority: between "://" and the first "/", "?" or "#".
  const std::size_t start = sep + 3;
  const std::size_t end = Text.find_first_of("/?#", start);
  std::string authority = Text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The last @ is the separator, so an unescaped @ inside a password stays with the password.
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    UserName = UrlDecodeUserInfo(user);
    Password = UrlDecodeUserInfo(password);
    authority.erase(0, at + 1);
  }
  // Tested after the user part is cut off, as the colon between user and password would otherwise
  // pass for a port.
  if (authority.find(':') != std::string::npos) port = urlPort;
  std::string result = scheme;
  if (!UserName.empty()) result += UrlEncodeUserInfo(UserName) + ":" + UrlEncodeUserInfo(Password) + "@";
  result += host;
  if (!port.empty()) result += ":" + port;
  return result + path;
}

// Blocks until the run is over. State 4 or 5 is therefore seen by the handlers during the run,
// while the caller finds state 1 again and can play once more; lastError_ keeps the outcome.
void TVsMFFMPEG::Play() {
  if (!FFmpegAvailable() || state_ != 1) return;
  lastError_ = 0;
  SetState(2);
  const std::string playUrl = ToUtf8(BuildUrl(Url));
  Run(playUrl);
  SetState(1);
}

void TVsMFFMPEG::Run(const std::string& PlayUrl) {
  if (OpenStream(PlayUrl)) {
    while (state_ == 3 && !aborted_ && ReadAndDecode()) {
    }
  }
  // Also runs after a failed open, to free whatever was made up to that point.
  CloseStream();
}

// FFmpeg polls this while it waits for the network; 1 makes the waiting call give up.
int TVsMFFMPEG::InterruptCallback(void* Opaque) {
  auto* self = static_cast<TVsMFFMPEG*>(Opaque);
  if (self->aborted_) return 1;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  return static_cast<std::uint32_t>(TickCount() - self->activity_.load()) > InterruptAfterMs ? 1 : 0;
}

// Clears the state of the last run before anything can fail, because CloseStream frees by these
// pointers. Each failure reports itself and returns false.
bool TVsMFFMPEG::OpenStream(const std::string& PlayUrl) {
  const TFFmpegProcs& ff = FFmpegProcs();
  videoIndex_ = -1;
  stream_ = nullptr;
  format_ = nullptr;
  codec_ = nullptr;
  frame_ = nullptr;
  scaler_ = nullptr;
  scalerWidth_ = scalerHeight_ = 0;
  scalerFormat_ = -1;
  firstPacket_ = false;
  ownJpeg_ = firstJpeg_ = arrivalPaced_ = false;
  bestEffort_ = TFFBestEffortClock{};
  frameTimer_ = lastTimeStamp_ = lastDelay_ = 0;
  dropCounter_ = 0;
  packet_ = ff.av_packet_alloc();
  picture_ = TFFPictureBlock{};
  // CloseStream sets DelayWindow back to 0, so it has to be set again before each Play that wants
  // smoothing.
  DelayWindow = std::max(DelayWindow, 0);
  delayHistory_.assign(static_cast<std::size_t>(DelayWindow), 0);
  delayFill_ = 0;
  if (packet_ == nullptr) {
    ReportError(vsfeFrameAlloc);
    return false;
  }

  if (!OpenInput(PlayUrl)) return false;

  Stamp();
  lastError_ = ff.avformat_find_stream_info(format_, nullptr);
  if (lastError_ < 0) {
    ReportError(vsfeStreamInfo);
    return false;
  }
  if (ff.av_dump_format) {
    Stamp();
    ff.av_dump_format(format_, 0, PlayUrl.c_str(), 0);
  }
  // The first video stream is the one played; packets of the others are read and thrown away.
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex_ = static_cast<int>(i);
      stream_ = format_->streams[i];
      break;
    }
  if (stream_ == nullptr) {
    ReportError(vsfeNoVideoStream);
    return false;
  }
  const AVCodec* decoder = ff.avcodec_find_decoder(stream_->codecpar->codec_id);
  if (decoder != nullptr) codec_ = ff.avcodec_alloc_context3(decoder);
  if (codec_ == nullptr) {
    ReportError(vsfeOpenCodec);
    return false;
  }
  lastError_ = ff.avcodec_parameters_to_context(codec_, stream_->codecpar);
  if (lastError_ >= 0) {
    // 0 lets FFmpeg choose the number of threads.
    codec_->thread_count = std::max(Threads, 0);
    codec_->pkt_timebase = stream_->time_base;
    lastError_ = ff.avcodec_open2(codec_, decoder, nullptr);
  }
  if (lastError_ < 0) {
    ReportError(vsfeOpenCodec);
    return false;
  }
  frame_ = ff.av_frame_alloc();
  if (frame_ == nullptr) {
    ReportError(vsfeFrameAlloc);
    return false;
  }
  // A live stream's made-up time stamps say nothing of when its pictures are due: each is due as
  // it arrives, so the view neither falls behind a faster camera nor drops a slower one's pictures.
  arrivalPaced_ = FFLiveWithoutTimeStamps(format_);
  // MJPEG pictures going out in the bitmaps' BGRA without a video scale: ours to decode (the video
  // filter is the scaler's, and our shrunk decode takes its place).
  ownJpeg_ = firstJpeg_ = stream_->codecpar->codec_id == AV_CODEC_ID_MJPEG &&
                          FFOutputPixelFormat(FFmpegApiLevel()) == AV_PIX_FMT_BGRA &&
                          !(UseVideoScale && VideoWidth > 0 && VideoHeight > 0);
  // Set last, since the reading loop takes state 3 to mean that stream, decoder and frame are
  // ready.
  SetState(3);
  // Stays true until a packet arrives, so that CloseStream can tell an input that opened but held
  // nothing.
  firstPacket_ = true;
  return true;
}

// Tries again only after a 401 answer and only if OnLogin says to proceed. With three attempts
// OnLogin is asked at most twice, as the last refusal ends the loop. Url is a copy because each
// new attempt rewrites it with the new credentials.
bool TVsMFFMPEG::OpenInput(std::string Url) {
  const TFFmpegProcs& ff = FFmpegProcs();
  const int attempts = std::max(LoginAttemptCount.load(), 1);
  bool opened = false, unauthorized = false;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    format_ = ff.avformat_alloc_context();
    if (format_ == nullptr) break;
    // Must be in place before the open, which itself can block on the network.
    format_->interrupt_callback.callback = &TVsMFFMPEG::InterruptCallback;
    format_->interrupt_callback.opaque = this;
    lastError_ = -1;
    AVDictionary* options = nullptr;
    if (UseFFMpegProperty) FillOpenOptions(&options, *this);
    Stamp();
    lastError_ = ff.avformat_open_input(&format_, Url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed after each
    // attempt.
    ff.av_dict_free(&options);
    unauthorized = lastError_ == VsFFmpegHttp401;
    opened = lastError_ >= 0;
    if (opened || !unauthorized || attempt == attempts || !OnLogin) break;
    bool proceed = false;
    // With the credentials removed, BuildUrl finds none in the address and takes UserName and
    // Password as they stand after OnLogin.
    std::string realm = RemoveUrlCredentials(FromUtf8(Url));
    OnLogin(owner_, realm, UserName, Password, proceed);
    if (!proceed) break;
    Url = ToUtf8(BuildUrl(realm));
  }
  if (opened) return true;
  format_ = nullptr;  // a failed open freed it
  ReportError(vsfeOpenInput);
  if (unauthorized && OnLoginFailed) OnLoginFailed(owner_, FromUtf8(Url));
  return false;
}

// Handles one packet; false ends the run, be it for a read error, the end of the input or a
// handler's refusal.
bool TVsMFFMPEG::ReadAndDecode() {
  const TFFmpegProcs& ff = FFmpegProcs();
  Stamp();
  const int read = ff.av_read_frame(format_, packet_);
  if (read < 0) {
    lastError_ = read;
    // The pictures the decoder still holds come out before the run ends.
    if (read == AVERROR_EOF && !firstPacket_ && ff.avcodec_send_packet(codec_, nullptr) >= 0) {
      while (ff.avcodec_receive_frame(codec_, frame_) >= 0)
        if (!ShowPicture(nullptr)) break;
      // ShowPicture may have reported an error of its own; the read result is the one that stays.
      lastError_ = read;
    }
    return false;
  }
  lastError_ = read;
  firstPacket_ = false;
  bool go = true;
  if (packet_->stream_index == videoIndex_ && !CutShort()) {
    // -1 passes the packet on to FFmpeg's decoder, 0 ends the run and 1 goes on to the next
    // packet.
    const int own = ownJpeg_ ? ShowOwnJpeg() : -1;
    go = own < 0 ? DecodePacket() : own == 1;
  }
  ff.av_packet_unref(packet_);
  return go;
}

bool TVsMFFMPEG::CutShort() const {
  // An MJPEG picture the connection's end (or a stop) cut short holds only its top rows: decoded,
  // the rest would show grey. Each picture stands alone, so leaving it out loses nothing else.
  return (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0 && stream_->codecpar->codec_id == AV_CODEC_ID_MJPEG;
}

bool TVsMFFMPEG::DecodePacket() {
  const TFFmpegProcs& ff = FFmpegProcs();
  bool go = true;
  // A decoder that cannot take the packet yet gives its pictures first.
  int sent;
  // EAGAIN means the packet was not taken: once the waiting pictures are fetched, the same packet
  // is sent again. Any other send error only ends this loop, so a damaged packet does not stop the
  // run.
  do {
    sent = ff.avcodec_send_packet(codec_, packet_);
    while (go && ff.avcodec_receive_frame(codec_, frame_) >= 0) go = ShowPicture(packet_);
  } while (go && sent == AVERROR(EAGAIN));
  return go;
}

// Returns -1 when FFmpeg's decoder should take the packet, 0 when the frame handler ends the run,
// and 1 when the packet is dealt with, shown or not.
int TVsMFFMPEG::ShowOwnJpeg() {
  const std::uint8_t* data = packet_->data;
  const auto size = static_cast<std::size_t>(std::max(packet_->size, 0));
  int width = 0, height = 0;
  if (!ReadJpegSize(data, size, width, height)) return -1;
  if (firstJpeg_) {
    firstJpeg_ = false;
    // A first picture far lower than the stream is one field of interlaced video: FFmpeg's decoder
    // then weaves the two fields of every picture, where ours would show one.
    if (height < codec_->height * 3 / 4) {
      // Holds for the rest of the run. In a stream 1080 high the limit is 810, so a first picture
      // of 540 rows switches over.
      ownJpeg_ = false;
      return -1;
    }
  }
  // Each picture stands alone: one nobody wants now is not decoded, the next one wanted is.
  const bool wanted = !PicturesWanted || PicturesWanted();
  if (wanted && !DecodeOwnJpeg(data, size, width, height)) return -1;
  // Reached only once the packet is certain to stay here. After a -1 ShowPicture calls Next for
  // the same picture, and an earlier call would count it twice.
  const std::int64_t t = FFTimeStampOf(bestEffort_.Next(packet_->pts, packet_->dts), packet_->dts, packet_);
  bool mayDrop = false;
  const int ms = PaceFor(t, 0, mayDrop);
  if (wanted && Dropped(mayDrop)) return 1;
  // Left undecoded or not, the stream is read at its pace.
  if (ms > 1) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (!wanted) {
    if (OnLeftUndecoded) OnLeftUndecoded(owner_);
    return 1;
  }
  if (OnFrame && !OnFrame(owner_, *bitmap_)) return 0;
  return 1;
}

// False when decoding did not finish; the caller then falls back to FFmpeg's decoder for this
// packet.
bool TVsMFFMPEG::DecodeOwnJpeg(const std::uint8_t* Data, std::size_t Size, int Width, int Height) {
  const int scale = OwnScaleFor(Width, Height);
  if (!bitmap_) bitmap_ = std::make_unique<TVsMBitmap>(0, 0);
  bool decoded = false;
  VsSwallow("decoding a camera picture", [&] {
    // Where the picture's pixels are now: a frame handler may have taken the last ones.
    const auto store = [this](int W, int H) {
      bitmap_->SetSizeForOverwrite(W, H);
      // A bitmap that did not take the size yields null, so pixels of a smaller picture are never
      // offered for a larger one.
      return bitmap_->Width() == W && bitmap_->Height() == H ? bitmap_->Pixels() : nullptr;
    };
    DecodeJpeg(Data, Size, Width, Height, store, scale, true);
    decoded = true;
  });
  if (decoded) bitmap_->MarkOpaque();
  return decoded;
}

// The result is a divisor: 1 is full size, 2 is half. Without CoverSize nothing is known of the
// views, so the picture stays whole.
int TVsMFFMPEG::OwnScaleFor(int Width, int Height) {
  if (!CoverSize) return 1;
  const TSize need = CoverSize(Width, Height);
  return JpegScaleCovering(Width, Height, need.cx, need.cy);
}

// Gives the milliseconds to wait before the picture is shown. MayDrop is set when the picture is
// due in under 10 ms or late and FrameDrop allows leaving it out; Dropped makes the final choice.
int TVsMFFMPEG::PaceFor(std::int64_t Time, int RepeatCount, bool& MayDrop) {
  MayDrop = false;
  if (arrivalPaced_) return 0;
  currentFrameTime_ = static_cast<double>(Time) * Rational(stream_->time_base);
  currentFrameTime_ = SyncVideoClock(codec_->time_base, RepeatCount, currentFrameTime_);
  // Read before ComputeFrameDelay, which starts frameTimer_ with the first picture.
  const bool first = frameTimer_ == 0;
  double delay = ComputeFrameDelay();
  if (delay < 0.01) {
    if (FrameDrop)
      MayDrop = !first;
    else if (!first)
      delay = 0.01;
  }
  // The added half rounds upwards: 0.0333 s becomes 33.8 and then 34 ms. An exact 0.04 s becomes
  // 40.5, which the default rounding to even turns into 40.
  return SmoothDelay(static_cast<int>(std::nearbyint(delay * 1000 + 0.5)));
}

// Leaves out at most five pictures in a row; the sixth is shown and the count starts again, so a
// view that lags all the time still moves.
bool TVsMFFMPEG::Dropped(bool MayDrop) {
  if (!MayDrop) {
    dropCounter_ = 0;
    return false;
  }
  if (++dropCounter_ <= 5) return true;
  dropCounter_ = 0;
  return false;
}

// False ends the run, either because no output could be prepared or because the frame handler
// refused. Packet is null while the decoder is being emptied at the end of the input.
bool TVsMFFMPEG::ShowPicture(const AVPacket* Packet) {
  const TFFmpegProcs& ff = FFmpegProcs();
  // In a stream our decoder shares, FFmpeg's decoder saw only some of the pictures: their time
  // stamps are judged over all of them.
  const std::int64_t bestEffort =
      ownJpeg_ ? bestEffort_.Next(frame_->pts, frame_->pkt_dts) : frame_->best_effort_timestamp;
  bool mayDrop = false;
  const int ms = PaceFor(FFTimeStampOf(bestEffort, frame_->pkt_dts, Packet), frame_->repeat_pict, mayDrop);
  // Done before the drop decision, so the output also follows a size change that arrives with a
  // dropped picture.
  if (!PrepareOutput(frame_)) return false;
  if (Dropped(mayDrop)) return true;
  if (ms > 1) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // A frame handler may have taken the picture's pixels, leaving other memory or none (a view may
  // still hold what it took): the scaler writes where the picture's pixels are now.
  bitmap_->SetSizeForOverwrite(outWidth_, outHeight_);
  const int level = FFmpegApiLevel();
  // The alignment of 1 leaves no padding between rows, to match the bitmap's pixels.
  ff.av_image_fill_arrays(picture_.data, picture_.linesize, reinterpret_cast<std::uint8_t*>(bitmap_->Pixels()),
                          static_cast<AVPixelFormat>(FFOutputPixelFormat(level)), outWidth_, outHeight_, 1);
  ff.sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, picture_.data, picture_.linesize);
  // The scaler writes alpha 255 into a picture without alpha of its own.
  if (level >= 4 && WithoutAlpha(frame_->format)) bitmap_->MarkOpaque();
  if (OnFrame && !OnFrame(owner_, *bitmap_)) return false;
  return true;
}

bool TVsMFFMPEG::PrepareOutput(const AVFrame* Frame) {
  // A stream may change its picture size or format midway: the scaler follows it.
  const int w = Frame->width, h = Frame->height;
  if (w <= 0 || h <= 0) {
    ReportError(vsfeOpenCodec);
    return false;
  }
  // The views' needs are asked for every picture, as for the pictures our decoder takes.
  const TSize out = OutputSizeFor(w, h);
  const int ow = out.cx, oh = out.cy;
  if (scaler_ != nullptr && w == scalerWidth_ && h == scalerHeight_ && Frame->format == scalerFormat_ &&
      ow == outWidth_ && oh == outHeight_)
    return true;
  const TFFmpegProcs& ff = FFmpegProcs();
  const auto bgra = static_cast<AVPixelFormat>(FFOutputPixelFormat(FFmpegApiLevel()));
  // FFmpeg reuses the old context if nothing changed and otherwise frees it itself, so the old
  // pointer must not be used or freed afterwards.
  scaler_ = ff.sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(Frame->format), ow, oh, bgra,
                                    SwsFlagOf(VideoFilter), nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) {
    ReportError(vsfeScaler);
    return false;
  }
  scalerWidth_ = w;
  scalerHeight_ = h;
  scalerFormat_ = Frame->format;
  outWidth_ = ow;
  outHeight_ = oh;
  if (!bitmap_ || bitmap_->Width() != ow || bitmap_->Height() != oh) bitmap_ = std::make_unique<TVsMBitmap>(ow, oh);
  ff.av_image_fill_arrays(picture_.data, picture_.linesize, reinterpret_cast<std::uint8_t*>(bitmap_->Pixels()), bgra,
                          ow, oh, 1);
  return true;
}

// A fixed video scale wins, then the sizes of our own decoder, then the size the views need, and
// last the picture's own size.
TSize TVsMFFMPEG::OutputSizeFor(int Width, int Height) {
  const int w = Width, h = Height;
  if (UseVideoScale && VideoWidth > 0 && VideoHeight > 0) return TSize{VideoWidth, VideoHeight};
  if (ownJpeg_) {
    // The sizes our decoder gives, whoever decodes the picture: a stream keeps one size.
    const int scale = OwnScaleFor(w, h);
    // Divides rounding up, so a partial last block keeps its pixels: 1080 rows at scale 8 give
    // 135, and 1082 give 136.
    return TSize{(w + scale - 1) / scale, (h + scale - 1) / scale};
  }
  int ow = w, oh = h;
  if (CoverSize) {
    const TSize need = CoverSize(w, h);
    // Shrinks only when the need is smaller in both directions; otherwise one side would have to
    // be enlarged again.
    if (need.cx > 0 && need.cy > 0 && need.cx < w && need.cy < h) {
      // The larger ratio covers both sides: 1920x1080 for a need of 640x480 takes 480/1080 and
      // gives 854x480. The tiny subtraction keeps a rounding error from turning 480 into 481.
      const double f = std::max(static_cast<double>(need.cx) / w, static_cast<double>(need.cy) / h);
      ow = std::min(w, static_cast<int>(std::ceil(w * f - 1e-9)));
      oh = std::min(h, static_cast<int>(std::ceil(h * f - 1e-9)));
    }
  }
  return TSize{ow, oh};
}

// Copes with a run that failed at any step, as each pointer is checked before it is freed.
void TVsMFFMPEG::CloseStream() {
  const TFFmpegProcs& ff = FFmpegProcs();
  if (codec_ != nullptr) ff.avcodec_free_context(&codec_);
  if (format_ != nullptr) {
    // Closing may talk to the server once more, so it gets a fresh time limit.
    Stamp();
    ff.avformat_close_input(&format_);
  }
  // An end of file before the first packet is an empty input, not a normal end.
  if (firstPacket_ && lastError_ == VsFFmpegEof) lastError_ = VsFFmpegEmptyInput;
  // Only a running stream becomes ended. After an error state 5 stays, so OnEnded does not fire a
  // second time.
  if (state_ == 3) SetState(4);
  if (frame_ != nullptr) ff.av_frame_free(&frame_);
  if (scaler_ != nullptr) ff.sws_freeContext(scaler_);
  scaler_ = nullptr;
  if (packet_ != nullptr) ff.av_packet_free(&packet_);
  picture_ = TFFPictureBlock{};
  bitmap_.reset();
  delayHistory_.clear();
  DelayWindow = 0;
  stream_ = nullptr;
}

// A time of 0 counts as missing and is replaced by the time predicted from the previous picture.
// The prediction then moves on by one frame length plus half of it per repeat: 0.04 s with one
// repeat adds 0.06 s.
double TVsMFFMPEG::SyncVideoClock(AVRational TimeBase, int RepeatCount, double Time) {
  if (Time != 0)
    videoClock_ = Time;
  else
    Time = videoClock_;
  double frameDelay = Rational(TimeBase);
  frameDelay += RepeatCount * (frameDelay * 0.5);
  videoClock_ += frameDelay;
  return Time;
}

// Gives the seconds until the picture is due, negative when it is late. If the time stamps are
// 0.04 apart, a timer at 10.00 moves to 10.04, and at 10.01 on the clock 0.03 is left. Each wait
// is measured against the running timer, so small errors of earlier sleeps do not add up.
double TVsMFFMPEG::ComputeFrameDelay() {
  double delay = currentFrameTime_ - lastTimeStamp_;
  // A repeated or backward time stamp, or a gap of a second or more, is taken as a break in the
  // stream and the last good distance is used again.
  if (delay <= 0 || delay >= 1.0) delay = lastDelay_;
  lastTimeStamp_ = currentFrameTime_;
  lastDelay_ = delay;
  const double now = static_cast<double>(FFmpegProcs().av_gettime()) / 1000000.0;
  if (frameTimer_ == 0)
    frameTimer_ = now;
  else
    frameTimer_ += delay;
  return frameTimer_ - now;
}

// Passes delays through until the history is full, then returns the mean of the newest ones. With
// a window of 3 holding 30, 40 and 50, a new 60 pushes out the 30 and gives 50.
int TVsMFFMPEG::SmoothDelay(int Ms) {
  if (DelayWindow <= 0 || delayHistory_.empty()) return Ms;
  const int window = static_cast<int>(delayHistory_.size());
  if (delayFill_ < window) {
    delayHistory_[static_cast<std::size_t>(delayFill_++)] = Ms;
    return Ms;
  }
  long long sum = 0;
  for (int i = 0; i + 1 < window; ++i) {
    delayHistory_[static_cast<std::size_t>(i)] = delayHistory_[static_cast<std::size_t>(i) + 1];
    sum += delayHistory_[static_cast<std::size_t>(i)];
  }
  delayHistory_.back() = Ms;
  sum += Ms;
  return static_cast<int>(sum / std::max(window, 1));
}

// Lets the camera code reach this player without depending on it: one hook tells whether FFmpeg is
// there, the other makes a player for a camera, without a lock of its own. Call it before a camera
// needs a player.
void RegisterFFmpegStreamPlayer() {
  TVsCamera::SetStreamPlayerHooks(
      {[] { return FFmpegAvailable(); },
       [](TVsCamera* Camera) -> std::unique_ptr<TVsStreamPlayerLink> { return std::make_unique<TVsMFFMPEG>(Camera, false); }});
}
