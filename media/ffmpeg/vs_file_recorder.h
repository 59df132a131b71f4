// TVsFileRecorder: records the pictures of one video source into a file through the recording
// thread. Switching Active on makes and starts the thread with the recorder's codec, size,
// bit-rate, frame-rate and sound settings; switching it off stops and frees it. The source's draw stage
// hands every finished picture over (as a recorder of the source); pictures of the recording size
// (after dropping an odd last column or row) go in as they are; a picture of another size either
// restarts the recording at its size (RestartOnSizeChange; that picture itself is not recorded)
// or is scaled to the recording size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/vs_identity.h"
#include "media/core/vs_media_source.h"
#include "media/ffmpeg/vs_ffmpeg_encode.h"
#include "platform/base/component.h"

class TVsFileRecorder : public TComponent, public TVsFrameReceiver {
public:
  explicit TVsFileRecorder(TComponent* AOwner);
  ~TVsFileRecorder() override;

  bool Active() const { return active_; }
  void SetActive(bool Value);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }
  // The recorded source: the recorder joins its recorders (nullptr leaves them).
  TVsVideoSource* VideoSource() const { return videoSource_; }
  void SetVideoSource(TVsVideoSource* Value);
  bool Video() const { return video_; }
  void SetVideo(bool Value) { video_ = Value; }
  // Video codec kinds: 1 MPEG-1, 2 MPEG-2, 3 MPEG-4 part 2, 4 H.263+, 5 H.264, 6 MJPEG, 7 WMV1,
  // 8 WMV2, 9 FLV1, 10 RV10, 11 RV20; anything else: the container's default codec.
  int VideoCodec() const { return videoCodec_; }
  void SetVideoCodec(int Value) { videoCodec_ = Value; }
  std::int64_t VideoBitRate() const { return videoBitRate_; }
  void SetVideoBitRate(std::int64_t Value) { videoBitRate_ = Value; }
  int Width() const { return width_; }
  void SetWidth(int Value) { width_ = Value; }
  int Height() const { return height_; }
  void SetHeight(int Value) { height_ = Value; }
  // Frames per second; 0 or less records at 1.
  int FrameRate() const { return frameRate_; }
  void SetFrameRate(int Value) { frameRate_ = Value; }
  bool RestartOnSizeChange() const { return restartOnSizeChange_; }
  void SetRestartOnSizeChange(bool Value) { restartOnSizeChange_ = Value; }
  // Sound: recorded when Audio is set and an audio source is connected. The source hands its
  // samples over with AddAudio, in the input format, rate and channels set here.
  TObject* AudioSource() const { return audioSource_; }
  void SetAudioSource(TObject* Value) { audioSource_ = Value; }
  bool Audio() const { return audio_; }
  void SetAudio(bool Value) { audio_ = Value; }
  // Audio codec kinds: see FFAudioCodecOfKind; anything else: the container's default codec.
  int AudioCodec() const { return audioCodec_; }
  void SetAudioCodec(int Value) { audioCodec_ = Value; }
  // 1 S16, 2 S32, 3 FLT, 4 DBL, anything else U8.
  int SampleFormatKind() const { return sampleFormatKind_; }
  void SetSampleFormatKind(int Value) { sampleFormatKind_ = Value; }
  std::int64_t AudioBitRate() const { return audioBitRate_; }
  void SetAudioBitRate(std::int64_t Value) { audioBitRate_ = Value; }
  int SampleRate() const { return sampleRate_; }
  void SetSampleRate(int Value) { sampleRate_ = Value; }
  int Channels() const { return channels_; }
  void SetChannels(int Value) { channels_ = Value; }
  // What the audio source delivers (an FFmpeg sample format; interleaved).
  int InputSampleFormat() const { return inputSampleFormat_; }
  void SetInputSampleFormat(int Value) { inputSampleFormat_ = Value; }
  int InputSampleRate() const { return inputSampleRate_; }
  void SetInputSampleRate(int Value) { inputSampleRate_ = Value; }
  int InputChannels() const { return inputChannels_; }
  void SetInputChannels(int Value) { inputChannels_ = Value; }
  // Samples of the audio source for the running recording (dropped while none runs).
  void AddAudio(const void* Samples, int Bytes);
  // Registry form of the camera's GUID whose pictures are taken; empty: any camera.
  const std::string& CameraGuid() const { return cameraGuid_; }
  void SetCameraGuid(const std::string& Value) { cameraGuid_ = Value; }
  std::uint16_t Index() const { return index_; }
  void SetIndex(std::uint16_t Value) { index_ = Value; }

  // The first picture of a recording went to the encoder.
  std::function<void(TObject* Sender)> OnRecordStarted;

  // An encoder exists and its output is open.
  bool IsRecording() const;
  // Stops and, when it was active, starts again (a new file).
  void Restart();
  TVsFFMpegEncode* Encoder() const { return encoder_; }

  // A picture from the source's draw stage (index 0, no GUID).
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override;
  // A picture of the camera Guid and stream Index; the draw stage's thread.
  void AddFrame(const TVsMCustomBitmap& Bitmap, const TGUID& Guid, std::uint16_t Index);

private:
  void CreateEncoder();
  void FreeEncoder();
  void FireRecordStarted();

  bool active_ = false;
  std::string fileName_;
  TVsVideoSource* videoSource_ = nullptr;
  bool video_ = true;
  int videoCodec_ = 0;
  std::int64_t videoBitRate_ = 800000;
  int width_ = 640, height_ = 480;
  int frameRate_ = 25;
  bool restartOnSizeChange_ = false;
  std::string cameraGuid_;
  std::uint16_t index_ = 0;
  TObject* audioSource_ = nullptr;
  bool audio_ = true;
  int audioCodec_ = 0;
  int sampleFormatKind_ = 1;
  std::int64_t audioBitRate_ = 64000;
  int sampleRate_ = 44100;
  int channels_ = 1;
  int inputSampleFormat_ = 1;  // S16
  int inputSampleRate_ = 44100;
  int inputChannels_ = 1;

  std::mutex encoderLock_;  // the encoder between the GUI thread and the draw stage's thread
  TVsFFMpegEncode* encoder_ = nullptr;
  std::unique_ptr<TVsMCustomBitmap> scale_;
  bool firstFrame_ = false;
};
