// TVsMFFMPEG: one FFmpeg input (a network URL or a video file) read, decoded and handed over
// picture by picture. Play runs the whole open/read/decode/close sequence on the calling thread
// and returns when the stream ends, fails or is aborted; the first video stream is decoded,
// converted to 32-bit BGRA straight into the output bitmap and given to OnFrame, paced by the
// pictures' time stamps (the pictures of a live stream without time stamps of its own, as HTTP
// MJPEG cameras send, as they arrive). The pictures of an MJPEG stream are decoded by our JPEG
// decoder instead (shrunk while decoded when only smaller views take them) straight into the
// output bitmap (FFmpeg's decoder and converter take the pictures ours refuses), with the time
// stamps FFmpeg's decoder would give them. Abort (any thread) stops the run at its next packet
// and cuts a blocking FFmpeg call; a blocking call also gives up by itself 20 s after it began.
//
// State: 0 FFmpeg unusable, 1 ready, 2 opening, 3 playing, 4 ended after playing, 5 failed.
// A run goes 2, 3, 4, 1 (a stream that ends or breaks) or 2, 5, 1 (an error of the table).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_threads.h"
#include "media/ffmpeg/vs_ffmpeg_access.h"
#include "media/ffmpeg/vs_ffmpeg_options.h"
#include "platform/base/object.h"
#include "platform/graphics/graphics.h"

class TStrings;

// Error numbers of ReportError (the output side uses 7-17, 28 and 29).
enum : int {
  vsfeOpenInput = 1, vsfeStreamInfo = 2, vsfeNoVideoStream = 3, vsfeOpenCodec = 4, vsfeScaler = 5,
  vsfeFrameAlloc = 6, vsfeCodecNotFound = 7, vsfeCodecContext = 8, vsfeRawPicture = 9, vsfeEncodeFrame = 10,
  vsfeDecode = 11, vsfeSampleFormat = 12, vsfeSampleBuffer = 13, vsfeAudioFrame = 14, vsfeWriteFrame = 15,
  vsfeOpenOutput = 16, vsfeOpenOutputFile = 17, vsfeFormatContext = 28, vsfeWritable = 29
};

// FFmpeg's end of file, and the result of an input that ended before its first packet.
constexpr std::int32_t VsFFmpegEof = VsStreamEof;
constexpr std::int32_t VsFFmpegEmptyInput = static_cast<std::int32_t>(0xA0475542u);
constexpr std::int32_t VsFFmpegHttp401 = static_cast<std::int32_t>(0xCECFCB08u);

// The text of an error number (empty for numbers without one), "%s" not yet filled.
std::string FFmpegErrorMessage(int Number);

// It is also the camera library's external decoder (TVsStreamPlayerLink): RegisterFFmpegStreamPlayer
// gives every camera one.
class TVsMFFMPEG : public TObject, public TVsStreamPlayerLink {
public:
  TVsMFFMPEG(TObject* Owner, bool OwnLock);
  ~TVsMFFMPEG() override;

  void Play() override;
  void Abort() override { aborted_ = true; }
  bool IsPlaying() const { return state_ == 3; }
  // Keeps a copy of the "name=value" lines for the next open.
  void SetOptions(const TStrings* List) override;
  void SetState(std::uint8_t NewState);
  // LastError := Number; the number's text with Args put in for its "%s"; state 5; OnText.
  void ReportError(int Number, const std::vector<std::string>& Args = {});
  // The URL to open: the configured port (RtspPort for rtsp://, else HttpPort) unless the URL
  // names one, the URL's own credentials replacing the configured ones (kept for later runs),
  // and the credentials put in percent-encoded.
  std::string BuildUrl(const std::string& Text);

  std::uint8_t State() const { return state_; }
  std::int32_t LastError() const override { return lastError_; }
  bool Aborted() const { return aborted_; }
  TVsCriticalSection* Lock() const { return lock_.get(); }

  // Pacing: DelayWindow > 0 averages the last delays; FrameDrop (of the link) lets late pictures
  // be dropped (never more than 5 in a row).
  int DelayWindow = 0;

  // OnStatus, OnText, OnFrame, OnLogin and OnLoginFailed are the link's. CoverSize is asked on the
  // playing thread for every picture (unless a video scale is set): a picture larger in both
  // directions goes out at a smaller size that still covers it, so a huge picture never takes its
  // full size in memory. An MJPEG stream's pictures go out at the size our decoder's shrunk decode
  // gives (1/2, 1/4 or 1/8, the largest shrink that covers it), the size the camera's own decode
  // gives them; other streams' at the smallest size of their own proportions that covers it.
  std::function<void(TObject* Sender)> OnEnded;

  // Answers 1 (give up) when the running call began more than 20 s ago or the object was aborted.
  static int InterruptCallback(void* Opaque);

  // --- output side (vs_mffmpeg_output.cpp): a video and an audio stream encoded into a file and
  // written interleaved. Every output operation runs under the object's lock when it has one.
  // Opens the container named by the file's extension ("mpeg" when none fits), adds the streams
  // asked for whose encoders exist, opens them and writes the header; false (with an error of the
  // table) otherwise.
  bool OpenOutput(const std::string& FileName);
  // One picture (asked from OnGetVideoFrame) encoded and written, then the sound that is there
  // (asked from OnGetAudioSamples), resampled to the encoder's format.
  void EncodeStep();
  // Drains both encoders (the last sound asked for with Flush), writes the trailer and frees the
  // output.
  void CloseOutput();
  bool OutputClosed() const { return outputClosed_; }
  // Streams still being encoded (a write error stops its stream only).
  bool EncodingVideo() const { return encodeVideo_; }
  bool EncodingAudio() const { return encodeAudio_; }
  bool WithVideo = true;
  bool WithAudio = true;
  int VideoCodecId = AV_CODEC_ID_NONE;  // none: the container's default
  int OutWidth = 720, OutHeight = 576;
  std::int64_t VideoBitRate = 800000;
  int FrameRate = 25;  // 0 or less is taken as 1
  int PixelFormat = AV_PIX_FMT_YUV420P;
  // Sound the encoder makes (each replaced by the nearest the encoder offers) and sound the input
  // delivers: interleaved samples (a planar input format is read as its interleaved form). The
  // channel count follows the layout the encoder gets.
  int AudioCodecId = AV_CODEC_ID_NONE;  // none: the container's default
  std::int64_t AudioBitRate = 64000;
  int SampleRate = 44100;
  int Channels = 1;
  int SampleFormat = AV_SAMPLE_FMT_FLTP;
  std::uint64_t ChannelLayout = 3;
  int InputSampleFormat = AV_SAMPLE_FMT_S16;
  int InputSampleRate = 44100;
  int InputChannels = 1;
  // Samples per encoder frame, and bytes the input must deliver per frame (0 while no sound
  // stream is open).
  int AudioFrameSize() const { return audioFrameSize_; }
  int InputBufferBytes() const { return inputBufferBytes_; }
  // Fills a BGRA frame of the encoder's size with the picture to encode.
  std::function<void(AVFrame* Frame)> OnGetVideoFrame;
  // Fills Buffer with up to Count input samples (per channel) and sets Count to the number
  // delivered; Flush: the recording ends, deliver what is left.
  std::function<void(std::uint8_t* Buffer, int& Count, bool Flush)> OnGetAudioSamples;
  int EncoderWidth() const;
  int EncoderHeight() const;
  // The sound encoder's rate, format and channel count (0 while none is open).
  int EncoderSampleRate() const;
  int EncoderSampleFormat() const;
  int EncoderChannels() const;
  // The interleaved form of a sample format (packed formats stay as they are).
  static int PackedSampleFormat(int Format);

private:
  void Run(const std::string& PlayUrl);
  bool OpenStream(const std::string& PlayUrl);
  bool OpenInput(std::string Url);
  bool ReadAndDecode();
  // The video packet through FFmpeg's decoder, each picture through ShowPicture; false ends the run.
  bool DecodePacket();
  bool CutShort() const;
  // One decoded picture through pacing, conversion and OnFrame; false ends the run.
  bool ShowPicture(const AVPacket* Packet);
  // The video packet's JPEG decoded by our decoder into the output bitmap, then through pacing and
  // OnFrame: 1 shown (or dropped by the pacing, or left undecoded while nobody wants pictures),
  // 0 the run ends, -1 refused (FFmpeg's decoder takes it).
  int ShowOwnJpeg();
  // Our decoder's picture of the JPEG in the output bitmap, shrunk for the cover size; false when
  // it failed.
  bool DecodeOwnJpeg(const std::uint8_t* Data, std::size_t Size, int Width, int Height);
  // The shrink (1, 2, 4 or 8) our decoder gives a Width x Height picture: the largest whose
  // result still covers the cover size.
  int OwnScaleFor(int Width, int Height);
  // The size a Width x Height picture goes out at: the video scale; in a stream our decoder takes,
  // its shrunk size (OwnScaleFor); else the cover size.
  TSize OutputSizeFor(int Width, int Height);
  // The pause before the picture of time stamp Time (the stream's time base) is shown, in ms;
  // MayDrop: it is late and may be dropped. A picture of a live stream without time stamps of its
  // own is shown at once and never dropped.
  int PaceFor(std::int64_t Time, int RepeatCount, bool& MayDrop);
  // Whether a picture that may be dropped is (never more than 5 in a row).
  bool Dropped(bool MayDrop);
  bool PrepareOutput(const AVFrame* Frame);
  void CloseStream();
  double SyncVideoClock(AVRational TimeBase, int RepeatCount, double Time);
  double ComputeFrameDelay();
  int SmoothDelay(int Ms);
  void Stamp() { activity_ = TickCount(); }

  TObject* owner_;
  std::unique_ptr<TVsCriticalSection> lock_;
  std::atomic<std::uint8_t> state_{0};
  std::int32_t lastError_ = 0;
  std::atomic<bool> aborted_{false};
  std::atomic<std::uint32_t> activity_{0};

  // Decoder state between open and close.
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int videoIndex_ = -1;
  AVStream* stream_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int scalerWidth_ = 0, scalerHeight_ = 0, scalerFormat_ = -1;
  // The picture's size as the scaler writes it.
  int outWidth_ = 0, outHeight_ = 0;
  TFFPictureBlock picture_;
  std::unique_ptr<TVsMBitmap> bitmap_;
  bool firstPacket_ = false;
  // An MJPEG stream whose pictures our decoder may take; the first picture not yet looked at.
  bool ownJpeg_ = false, firstJpeg_ = false;
  // A live stream without time stamps of its own: its pictures are shown as they arrive.
  bool arrivalPaced_ = false;
  // The decoder's best-effort time stamps over every picture of an MJPEG stream, whoever decodes it.
  TFFBestEffortClock bestEffort_;

  // Output side.
  // A stream of the output with an encoder context for the codec; nullptr after an error.
  AVCodecContext* NewEncoderStream(int CodecId, AVStream*& Stream);
  bool AddVideoStream(int CodecId);
  bool AddAudioStream(int CodecId);
  bool OpenVideo();
  bool OpenAudio();
  bool OpenOutputFile(const std::string& FileName);
  bool WriteVideoFrame(const AVFrame* Frame);
  bool GetAudioFrame(int& Count, bool Flush);
  // Count input samples of the input frame resampled and encoded in encoder frames; Count 0
  // drains the resampler and the encoder.
  bool WriteAudioFrame(int Count);
  bool EncodeAudioFrame(int Samples);
  // Sends Frame (nullptr: the end) to the encoder and writes every packet it gives.
  bool EncodeAndWrite(AVCodecContext* Encoder, AVStream* Stream, const AVFrame* Frame, int SendError);
  void FreeOutput();
  bool outputClosed_ = true;
  AVFormatContext* output_ = nullptr;
  AVCodecContext* videoEncoder_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVFrame* videoFrame_ = nullptr;
  AVFrame* bgraFrame_ = nullptr;
  SwsContext* encodeScaler_ = nullptr;
  AVPacket* outPacket_ = nullptr;
  std::int64_t nextPts_ = 0;
  bool encodeVideo_ = false;
  AVCodecContext* audioEncoder_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* audioFrame_ = nullptr;    // the encoder's format, filled up to audioFill_
  AVFrame* audioInput_ = nullptr;    // one frame of input samples
  SwrContext* resampler_ = nullptr;
  int audioFrameSize_ = 0, audioFill_ = 0, inputBufferBytes_ = 0;
  std::int64_t audioNextPts_ = 0, samplesCounted_ = 0;
  bool encodeAudio_ = false;

  // Clock state (seconds).
  double videoClock_ = 0, frameTimer_ = 0, lastTimeStamp_ = 0, lastDelay_ = 0, currentFrameTime_ = 0;
  int dropCounter_ = 0;
  std::vector<int> delayHistory_;
  int delayFill_ = 0;
};

// Gives every camera made from now on this decoder as its external decoder (a program calls it
// once at start-up, through RegisterMediaBackends).
void RegisterFFmpegStreamPlayer();
