// The web camera: the video source of a camera whose DeviceType is vsdtWebCamera. It lists the
// system's video capture devices in the global video-device list, opens one in a capture graph
// (capture filter, then sample grabber, then a discarding sink), chooses a capture mode by the
// wanted resolution and a frame rate, converts every captured sample (RGB, YUV or MJPEG) into a
// 32-bit frame and hands it to TVsCamera::PushFrame. Its device controls (picture settings,
// pan, tilt, zoom, focus, ...) are read and set by property number, and pan/tilt cameras move by
// the camera's move commands.
//
// The thread object itself only idles: opening, starting and stopping run in the caller's thread,
// frames arrive on the device's capture thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/core/vs_bitmap.h"
#include "media/core/vs_threads.h"
#include "media/core/vs_video_devices.h"
#include "media/local/vs_ds_grabber.h"

// Error codes of the web camera (its LastError and the Status of OnEndVideoStream).
constexpr int vsweNullRendererCreate = 1001;
constexpr int vsweNullRendererAdd = 1003;
constexpr int vsweOpenFailed = 1005;
constexpr int vsweRenderFailed = 1012;
constexpr int vsweRunFailed = 1013;
constexpr int vsweStopFailed = 1014;

constexpr int VsWebCamPropertyCount = 17;

struct TVsPropertyRange {
  int Min = 0;
  int Max = 0;
  int Step = 1;
  int Default = 0;
  int Flags = 0;  // 1 automatic, 2 manual, 3 both
};

// The subtype name and class (0 alpha RGB, 1 RGB, 2 YUV, 3 other) of a pixel format code.
void ClassifySubtype(std::uint32_t FourCC, std::string& Name, std::uint8_t& SubtypeClass);
// Bits per pixel of a pixel format code (0 when unknown).
int BitCountOfFourCC(std::uint32_t FourCC);

enum class TVsSampleConversion { Converted, Dropped, Skipped };
// Converts one sample by its media type's subtype into Frame (sized to the picture): the YUV
// layouts, RGB and MJPEG. Skipped for samples without a usable bitmap header; Dropped for samples
// shorter than their format needs and damaged pictures (Frame unchanged). A subtype without a
// converter leaves Frame as it was and counts as converted.
TVsSampleConversion ConvertWebCamSample(const TVsMediaSample& Sample, TVsMCustomBitmap& Frame,
                                        std::vector<std::uint32_t>& Scratch);

class TVsCustomWebCam : public TVsBaseThread {
public:
  explicit TVsCustomWebCam(bool CreateSuspended);
  ~TVsCustomWebCam() override;

  TNotifyEvent OnVideoStart;
  TNotifyEvent OnStartVideoStream;
  TVsCamDoneEvent OnEndVideoStream;
  TNotifyEvent OnStartVideoFile;
  std::function<void()> StopPendingCallback;
  std::function<void()> StopDoneCallback;
  TVsCamera* Camera = nullptr;

  int DeviceIndex() const { return deviceIndex_; }
  TVsVideoResolution VideoResolution() const { return videoResolution_; }
  double FramePerSec() const { return framePerSec_; }
  bool Busy() const { return busy_; }
  int LastError() const { return lastError_; }

  virtual int GetDeviceCount();
  virtual void GetDeviceName(int Index, std::string& Name);
  virtual void GetDevicePath(int Index, std::string& Path);
  virtual void SelectDevice(int Index);
  virtual void SetImageSetting(int Kind, int Value);
  virtual int GetImageSetting(int Kind);
  virtual bool PanReversed() { return false; }
  virtual bool TiltReversed() { return false; }
  virtual void SetVideoResolution(TVsVideoResolution Value) = 0;
  virtual int GetFocus();
  virtual void SetFocus(int Value);
  virtual void SetFramePerSec(double Value) = 0;
  virtual int GetCapabilities() { return 0; }
  virtual void EnumerateDevices() = 0;
  virtual void CloseDevice() = 0;
  virtual void OpenDevice(int Index) = 0;
  virtual bool IsRunning() = 0;
  virtual void StartCapture() = 0;
  void GetDeviceNames(std::vector<std::string>& Strings);
  virtual int GetModeCount() = 0;
  virtual int GetCurrentModeIndex() = 0;
  virtual bool GetCurrentMode(TVsCamVideoMode& Mode) = 0;
  virtual bool SetModeIndex(int Index) = 0;
  virtual bool GetMode(int Index, TVsCamVideoMode& Mode) = 0;
  virtual void StopCapture() = 0;

  // Device properties by number (0-6 camera control, 7-16 picture amplifier).
  virtual int GetProperty(int P) { (void)P; return 0; }
  virtual void SetProperty(int P, int Value) { (void)P; (void)Value; }
  virtual bool GetPropertyAuto(int P) { (void)P; return false; }
  virtual void SetPropertyAuto(int P, bool Auto) { (void)P; (void)Auto; }
  virtual void GetPropertyRange(int P, int& Min, int& Max, int& Step, int& Flags);
  virtual int GetPropertyDefault(int P) { (void)P; return 0; }
  // Camera move commands: 0 home, 3-10 the eight directions.
  bool MoveCamera(std::uint8_t Command);
  bool CanMoveCamera(std::uint8_t Command);
  void ResetImageSettings();

protected:
  void Run() override;
  void StepProperty(int P, int Delta);
  bool CanStep(int P, int Delta);
  // (dx, dy) of a direction command; false for other commands or an unsupported axis.
  bool MoveSteps(std::uint8_t Command, int& Dx, int& Dy);
  // Runs Method on the GUI thread (directly when called there).
  void Sync(const std::function<void()>& Method);

  std::atomic<int> deviceIndex_{0};
  TVsVideoResolution videoResolution_ = vsDefault;
  std::atomic<bool> busy_{false};
  double framePerSec_ = 25.0;
  std::atomic<bool> firstFrameSeen_{false};
  std::atomic<int> lastError_{0};
};

class TVsWebCam : public TVsCustomWebCam {
public:
  explicit TVsWebCam(bool CreateSuspended = true);
  ~TVsWebCam() override;

  void SetVideoResolution(TVsVideoResolution Value) override;
  void SetFramePerSec(double Value) override;
  int GetCapabilities() override;
  void EnumerateDevices() override;
  void CloseDevice() override;
  void OpenDevice(int Index) override;
  bool IsRunning() override;
  void StartCapture() override;
  void StopCapture() override;
  int GetModeCount() override;
  int GetCurrentModeIndex() override;
  bool GetCurrentMode(TVsCamVideoMode& Mode) override;
  bool SetModeIndex(int Index) override;
  bool GetMode(int Index, TVsCamVideoMode& Mode) override;

  int GetProperty(int P) override;
  void SetProperty(int P, int Value) override;
  bool GetPropertyAuto(int P) override;
  void SetPropertyAuto(int P, bool Auto) override;
  void GetPropertyRange(int P, int& Min, int& Max, int& Step, int& Flags) override;
  int GetPropertyDefault(int P) override;

  // The frame the last sample was converted into (guard with FrameLock).
  const TVsMBitmap& Frame() const { return frame_; }
  TVsCriticalSection& FrameLock() { return frameLock_; }
  std::uint32_t FramesDelivered() const { return framesDelivered_; }
  std::uint32_t SamplesDropped() const { return samplesDropped_; }
  TVsFilterGraph& Graph() { return *graph_; }
  TVsSampleGrabber& Grabber() { return *grabber_; }
  const std::vector<std::string>& Monikers() const { return monikers_; }

private:
  void BuildGraph(int Index, int ModeIndex, TVsVideoResolution Resolution);
  void LoadModes(int Index);
  void ChooseModeForResolution(TVsVideoResolution Resolution);
  bool ApplyMode(int Index);
  void ApplyResolution(TVsVideoResolution Value);
  bool ApplyStreamFrameRate(double Fps);
  // Sets the grabber's accepted type to a mode's (with its frame interval and sample size).
  void SetGrabberType(const TVsCamVideoMode& Mode, double Fps);
  HRESULT FrameHandler(const TVsMediaSample& Sample);
  TVsMVideoDevice* Device(int Index) const;
  TVideoCaptureDevice* CaptureDevice() const;
  void CheckSupported(int P);
  // The device's value and automatic mode of property P; raises for unsupported or refused reads.
  void ReadProperty(int P, int& Value, bool& Auto);
  void RunAgain(int WasState);

  TVsCriticalSection lock_;
  TVsCriticalSection frameLock_;
  std::unique_ptr<TVsFilterGraph> graph_;
  std::unique_ptr<TVsFilter> captureFilter_;
  std::unique_ptr<TVsSampleGrabber> grabber_;
  std::vector<std::string> monikers_;
  bool choosingMode_ = false;
  std::uint32_t capabilities_ = 0;
  std::array<TVsPropertyRange, VsWebCamPropertyCount> ranges_{};
  bool cameraControlRead_ = false;
  bool procAmpRead_ = false;
  TVsMBitmap frame_;
  std::vector<std::uint32_t> decoded_;
  std::atomic<std::uint32_t> framesDelivered_{0};
  std::atomic<std::uint32_t> samplesDropped_{0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
