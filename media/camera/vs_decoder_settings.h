// The camera's two settings objects for the external decoders.
//
// TVsGStreamerProperty is copied into the camera's GStreamer player when the camera configures
// it; a changed value is pushed into a running player (stopped, written, pipeline cleared,
// started again). TVsFFMpegProperty is read by the grab threads when they prepare their FFmpeg
// object; a changed value restarts a playing camera. Assign copies the values only: it neither
// restarts the camera nor touches a player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/core/vs_decoder_types.h"
#include "platform/base/persistent.h"
#include "platform/base/strings.h"

class TVsCamera;
class TVsGStreamerProperty;

// What the camera's settings need of a GStreamer player (the player library implements it).
class TVsGStreamerPlayerLink {
public:
  virtual ~TVsGStreamerPlayerLink() = default;
  virtual bool IsActive() const = 0;
  virtual void RequestStop(bool Wait) = 0;
  virtual void RequestStart() = 0;
  // Takes every value of the settings object (the one that changed among them).
  virtual void TakeSettings(const TVsGStreamerProperty& Settings) = 0;
  // Takes the camera's address, credentials, format, settings and handlers; Start starts it.
  virtual void Configure(bool Start) { (void)Start; }
};

class TVsGStreamerProperty : public TPersistent {
public:
  explicit TVsGStreamerProperty(TVsCamera* Camera) : camera_(Camera) {}

  bool UseGStreamer() const { return v_.useGStreamer_; }
  void SetUseGStreamer(bool Value);
  int BufferSize() const { return v_.bufferSize_; }
  void SetBufferSize(int Value) { SetNumber(v_.bufferSize_, Value); }
  int Latency() const { return v_.latency_; }
  void SetLatency(int Value) { SetNumber(v_.latency_, Value); }
  int KBitrate() const { return v_.kBitrate_; }
  // Kept in 0..102400.
  void SetKBitrate(int Value);
  int Threads() const { return v_.threads_; }
  // Kept in 0..4.
  void SetThreads(int Value);
  bool SlicedThreads() const { return v_.slicedThreads_; }
  void SetSlicedThreads(bool Value) { SetFlag(v_.slicedThreads_, Value); }
  bool UseVideoScale() const { return v_.useVideoScale_; }
  void SetUseVideoScale(bool Value) { SetFlag(v_.useVideoScale_, Value); }
  bool UseQueue() const { return v_.useQueue_; }
  void SetUseQueue(bool Value) { SetFlag(v_.useQueue_, Value); }
  int DropFrameDelayThreshold() const { return v_.dropFrameDelayThreshold_; }
  void SetDropFrameDelayThreshold(int Value) { SetNumber(v_.dropFrameDelayThreshold_, Value); }
  bool UseVsCameraBuffer() const { return v_.useVsCameraBuffer_; }
  void SetUseVsCameraBuffer(bool Value) { SetFlag(v_.useVsCameraBuffer_, Value); }
  bool AddBorders() const { return v_.addBorders_; }
  void SetAddBorders(bool Value) { SetFlag(v_.addBorders_, Value); }
  bool Dither() const { return v_.dither_; }
  void SetDither(bool Value) { SetFlag(v_.dither_, Value); }
  // Hundredths: the player gets Envelope / 100. Kept in 100..500.
  int Envelope() const { return v_.envelope_; }
  void SetEnvelope(int Value);
  // Hundredths, kept in 0..100.
  int Sharpen() const { return v_.sharpen_; }
  void SetSharpen(int Value);
  // Hundredths, kept in 50..150.
  int Sharpness() const { return v_.sharpness_; }
  void SetSharpness(int Value);
  TVsGVideoScaleMethod Method() const { return v_.method_; }
  void SetMethod(TVsGVideoScaleMethod Value);
  int VideoWidth() const { return v_.videoWidth_; }
  void SetVideoWidth(int Value) { SetNumber(v_.videoWidth_, Value); }
  int VideoHeight() const { return v_.videoHeight_; }
  void SetVideoHeight(int Value) { SetNumber(v_.videoHeight_, Value); }
  // The whole pipeline description, and its middle part; written to form data only when set.
  const std::string& LaunchString() const { return v_.launchString_; }
  void SetLaunchString(const std::string& Value) { SetLaunchText(v_.launchString_, Value); }
  bool LaunchStringStored() const { return !v_.launchString_.empty(); }
  const std::string& LaunchStringMiddle() const { return v_.launchStringMiddle_; }
  void SetLaunchStringMiddle(const std::string& Value) { SetLaunchText(v_.launchStringMiddle_, Value); }
  bool LaunchStringMiddleStored() const { return !v_.launchStringMiddle_.empty(); }

  void Assign(const TPersistent* Source) override;
  // Every value equals Other's.
  bool SameValues(const TVsGStreamerProperty& Other) const { return v_ == Other.v_; }

  // A changed value into the camera's player: nothing without GStreamer or a player; a running
  // player is stopped (waiting), given the value, the camera's pipeline cleared, and started.
  void ApplyToPlayer();

private:
  void SetNumber(int& Field, int Value);
  void SetFlag(bool& Field, bool Value);
  void SetLaunchText(std::string& Field, const std::string& Value);

  TVsCamera* camera_;
  struct Values {
    bool useGStreamer_ = true;
    int bufferSize_ = 524288;
    int latency_ = 2000;
    int kBitrate_ = 2048;
    int threads_ = 0;
    bool slicedThreads_ = false;
    bool useVideoScale_ = false;
    bool useQueue_ = false;
    int dropFrameDelayThreshold_ = 0;
    bool useVsCameraBuffer_ = false;
    bool addBorders_ = false;
    bool dither_ = false;
    int envelope_ = 200;
    int sharpen_ = 0;
    int sharpness_ = 100;
    TVsGVideoScaleMethod method_ = vsgvfBilinear;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    std::string launchString_;
    std::string launchStringMiddle_;
    bool operator==(const Values&) const = default;
  };
  Values v_;
};

class TVsFFMpegProperty : public TPersistent {
public:
  explicit TVsFFMpegProperty(TVsCamera* Camera) : camera_(Camera) {}
  ~TVsFFMpegProperty() override;

  bool UseFFMpeg() const { return useFFMpeg_; }
  void SetUseFFMpeg(bool Value) { Set(useFFMpeg_, Value); }
  int Threads() const { return threads_; }
  void SetThreads(int Value) { Set(threads_, Value); }
  bool Video() const { return video_; }
  void SetVideo(bool Value) { Set(video_, Value); }
  bool Audio() const { return audio_; }
  void SetAudio(bool Value) { Set(audio_, Value); }
  int MaxDelay() const { return maxDelay_; }
  void SetMaxDelay(int Value) { Set(maxDelay_, Value); }
  int STimeout() const { return sTimeout_; }
  void SetSTimeout(int Value) { Set(sTimeout_, Value); }
  int RecvBufferSize() const { return recvBufferSize_; }
  void SetRecvBufferSize(int Value) { Set(recvBufferSize_, Value); }
  bool TcpNodelay() const { return tcpNodelay_; }
  void SetTcpNodelay(bool Value) { Set(tcpNodelay_, Value); }
  int UdpFifoBufferSize() const { return udpFifoBufferSize_; }
  void SetUdpFifoBufferSize(int Value) { Set(udpFifoBufferSize_, Value); }
  TVsRTSPFlags RTSPFlags() const { return rtspFlags_; }
  void SetRTSPFlags(TVsRTSPFlags Value) { Set(rtspFlags_, Value); }
  bool OverrunNonfatal() const { return overrunNonfatal_; }
  void SetOverrunNonfatal(bool Value) { Set(overrunNonfatal_, Value); }
  bool UseVideoScale() const { return useVideoScale_; }
  void SetUseVideoScale(bool Value) { Set(useVideoScale_, Value); }
  TVsProtocolsEx RTSPTransport() const { return rtspTransport_; }
  void SetRTSPTransport(TVsProtocolsEx Value) { Set(rtspTransport_, Value); }
  int TimeOut() const { return timeOut_; }
  void SetTimeOut(int Value) { Set(timeOut_, Value); }
  int VideoWidth() const { return videoWidth_; }
  void SetVideoWidth(int Value) { Set(videoWidth_, Value); }
  int VideoHeight() const { return videoHeight_; }
  void SetVideoHeight(int Value) { Set(videoHeight_, Value); }
  TVsFFMpegFilter VideoFilter() const { return videoFilter_; }
  void SetVideoFilter(TVsFFMpegFilter Value) { Set(videoFilter_, Value); }
  std::int64_t ProbeSize() const { return probeSize_; }
  // Values below 32 are taken as 32.
  void SetProbeSize(std::int64_t Value);
  bool FrameDrop() const { return frameDrop_; }
  void SetFrameDrop(bool Value) { Set(frameDrop_, Value); }
  // Extra demuxer options, "name=value" lines; made on first use. Changing them restarts nothing.
  TStringList* CustomProperties();
  bool HasCustomProperties() const { return custom_ != nullptr; }
  // nullptr frees the list; any other list is copied.
  void SetCustomProperties(const TStrings* Value);
  bool UseFFMpegProperty() const { return useFFMpegProperty_; }
  void SetUseFFMpegProperty(bool Value) { Set(useFFMpegProperty_, Value); }

  // Whether a changed value restarts a playing camera (on from the start).
  bool RestartOnChange() const { return restartOnChange_; }
  void SetRestartOnChange(bool Value) { restartOnChange_ = Value; }

  void Assign(const TPersistent* Source) override;
  // Every value equals Other's (a list never made counts as empty); RestartOnChange is no value.
  bool SameValues(const TVsFFMpegProperty& Other) const;

  // A playing camera with FFmpeg at hand is stopped, waited for and started again.
  void RestartIfPlaying();

private:
  template <typename T>
  void Set(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    RestartIfPlaying();
  }

  TVsCamera* camera_;
  bool restartOnChange_ = true;
  std::unique_ptr<TStringList> custom_;
  bool useFFMpeg_ = true;
  int threads_ = 0;
  bool video_ = true;
  bool audio_ = true;
  int maxDelay_ = 0;
  int sTimeout_ = 0;
  int recvBufferSize_ = 65535;
  bool tcpNodelay_ = false;
  int udpFifoBufferSize_ = 1000000;
  TVsRTSPFlags rtspFlags_{vsfPreferTCP};
  bool overrunNonfatal_ = true;
  bool useVideoScale_ = false;
  TVsProtocolsEx rtspTransport_{vspeTCP, vspeUDP};
  int timeOut_ = -1;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  TVsFFMpegFilter videoFilter_ = vsffBilinear;
  std::int64_t probeSize_ = 5000000;
  bool frameDrop_ = false;
  bool useFFMpegProperty_ = true;
};
