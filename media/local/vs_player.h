// The file player of a camera whose device type is vsdtFile: it plays the camera's source file
// on a thread of its own, through FFmpeg when the libraries are there and the camera's
// FFMpegProperty.UseFFMpeg is set, otherwise through the platform's media stream. Both roads end in
// TVsCamera::PushFrame. A player plays its file once; the camera's link makes a new one for every
// start. Volume and balance apply to the media stream's sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/camera/vs_camera.h"
#include "media/ffmpeg/vs_mffmpeg.h"

class MediaStream;

// Volume 0..100 to the level scale -10000 (silent) .. 0 (full) and back; balance 0..100 to
// -10000 (left) .. 10000 (right).
int VolumeToLevel(int Volume);
int LevelToVolume(int Level);
int BalanceToLevel(int Balance);

class TVsPlayer : public TVsBaseThread {
public:
  TVsPlayer(bool CreateSuspended, TVsCamera* Camera, const std::string& FileName);
  ~TVsPlayer() override;

  void RequestPlay();
  void RequestStop();
  // Ends the playing (the thread too): the decoder is aborted, the stream stopped, the camera told.
  void Stop() override;
  // Prepares the file: its display name; the media stream road opens the stream here.
  bool OpenFile();
  void CloseFile();
  bool IsPlaying() const;

  const std::string& FileName() const { return fileName_; }
  const std::string& DisplayName() const { return displayName_; }
  TVsMFFMPEG* Decoder() const { return decoder_.get(); }
  // 0..100; the media stream road only (the FFmpeg road plays no sound).
  void SetVolume(int Value);
  int GetVolume() const;
  void SetBalance(int Value);
  int GetBalance() const { return balance_; }
  int GetVideoWidth() const;
  int GetVideoHeight() const;
  // The media stream road: length, position (seconds) and speed; -1 without a stream (the
  // FFmpeg road among them). The setters do nothing without a stream.
  double GetDuration() const;
  double GetPosition() const;
  void SetPosition(double Seconds);
  double GetRate() const;
  void SetRate(double Rate);
  // Without a stream the value is kept; with one the value is not kept and a playing stream is
  // stopped and started again where it stood (given up when the player stays busy 2.5 s).
  void SetVideoResolution(TVsVideoResolution Value);
  TVsVideoResolution VideoResolution() const { return videoResolution_; }
  // The rate itself is not used: the resolution is set again.
  void SetFramePerSec(double Value);

  TNotifyEvent OnVideoStart;
  TNotifyEvent OnStartVideoStream;
  TVsCamDoneEvent OnEndVideoStream;
  TNotifyEvent OnStartVideoFile;
  // The frame-data handler (camera, file name, byte count), called on the player's thread after
  // each picture; may be set while the player runs.
  void SetFrameInfoHandler(TVsFrameInfoHandler Handler);

protected:
  void Run() override;

private:
  void Play();
  void RunDecoder();
  void RunStream();
  bool DecoderFrame(TVsMBitmap& Bitmap);
  void Deliver(const TVsMCustomBitmap& Bitmap);

  TVsCamera* camera_;
  std::string fileName_;
  std::string displayName_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> playRequested_{false}, stopRequested_{false};
  std::atomic<bool> playing_{false};
  std::atomic<bool> decoderRunning_{false};
  std::atomic<bool> firstFrameSeen_{false};
  std::unique_ptr<TVsMFFMPEG> decoder_;
  std::unique_ptr<MediaStream> stream_;
  mutable std::mutex streamLock_;
  std::mutex handlerLock_;
  TVsFrameInfoHandler frameInfoHandler_;
  TVsVideoResolution videoResolution_ = vsDefault;
  int volumeLevel_ = 0;
  int balance_ = 50;
};

// The camera's link to the file player: every Start makes a new player for the camera's source file.
class TVsFilePlayerLink : public TVsLocalSourceLink {
public:
  explicit TVsFilePlayerLink(TVsCamera* Camera) : camera_(Camera) {}
  ~TVsFilePlayerLink() override;
  void Start() override;
  void Stop() override;
  bool IsRunning() const override;
  void SetFramePerSec(double Value) override;
  void SetZoomPercent(int) override {}
  void SetDesktopMode(TVsDesktopMode) override {}
  void SetVideoResolution(TVsVideoResolution Value) override;
  void SetFrameInfoHandler(const TVsFrameInfoHandler& Handler) override;
  TVsPlayer* Player() const { return player_; }

private:
  void Release();
  TVsCamera* camera_;
  TVsPlayer* player_ = nullptr;
};
