// The camera component: the video source that the display pages show on their IP-camera page.
// Its DeviceType chooses where pictures come from; Play starts that source, Stop asks it to stop
// (without waiting), IsPlaying tells whether it runs. A network stream is read by a grab thread
// that frees itself when it ends and reports through StreamEnded on the GUI thread; while one is
// still ending, Play starts nothing.
//
// Every picture goes through the camera's frame pipeline (vs_pipeline.h): received bytes through
// its get-data stage, finished pictures (PushFrame) straight to its draw stage, which hands them
// to the views, receivers and recorders on its own thread. HTTP streams are read by the camera's
// own grab thread (vs_grab_http.h); other grab threads (RTSP) plug in through the registered
// factory. Without a grab thread Play records the start (CameraState Starting, the views told
// that a stream starts) and frames pushed with PushFrame reach the views. The web camera plugs in
// through its registered maker (vs_webcam_link.h) and pushes its frames, as the local sources do
// through theirs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/core/vs_jpeg_check.h"
#include "media/core/vs_localize.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_messages.h"
#include "media/core/vs_threads.h"
#include "media/camera/vs_cam_params.h"
#include "media/camera/vs_decoder_settings.h"
#include "media/camera/vs_pipeline.h"
#include "media/camera/vs_stream_player_link.h"
#include "media/camera/vs_webcam_link.h"
#include "media/http/vs_inet.h"

enum TVsDeviceType { vsdtIPCamera, vsdtWebCamera, vsdtDesktop, vsdtFile, vsdtRTSP, vsdtHTTP, vsdtUserData };
enum TVsVideoFormat { vsvfMJPEG, vsvfH264, vsvfAVI_H264, vsvfMP4_H264, vsvfAVI_MPEG, vsvfMP4_MPEG };
enum TVsSendMode { vssmWait, vssmNoWait };
enum TVsDesktopMode { vsdmFull, vsdmRect, vsdmWindow };
enum TVsMFProxyMode { vsmNoProxy, vsmManualSettings };

struct TVsProxyProperty {
  TVsMFProxyMode ProxyMode = vsmNoProxy;
  std::string Host;
  std::uint16_t Port = 8080;
  std::string Username;
  std::string Password;
  bool operator==(const TVsProxyProperty&) const = default;
};

class TVsCamera;

// What a grab thread is started with.
struct TVsGrabThreadParams {
  TVsCamera* Camera = nullptr;
  bool Rtsp = false;
  bool CycleVideoImages = false;
  double FramePerSec = 25.0;
  std::string UserName;
  std::string Password;
  std::uint16_t Port = 0;
  std::string URL;
  std::string Agent;
  int ImageIndex = 0;
  std::vector<std::string> ImageURLs;
};

// Base of the HTTP and RTSP grab threads: made suspended, freed by itself when it ends.
class TVsGrabThread : public TVsBaseThread {
public:
  explicit TVsGrabThread(TVsGrabThreadParams Params) : TVsBaseThread(true), params_(std::move(Params)) {}
  const TVsGrabThreadParams& Params() const { return params_; }
  // Set when the stream delivered data (or the thread was asked to stop): the end reports 0.
  std::atomic<bool> GotData{false};
  // The HTTP thread tells the camera where it is in the picture list.
  std::function<void(int Index)> ImageIndexChanged;
  std::function<void(TObject* Sender, const std::string& SourceName, std::int64_t DataSize)> DataReceivedHandler;
  // The camera's frame rate changed.
  virtual void SetFrameRate(double Rate) { (void)Rate; }

private:
  TVsGrabThreadParams params_;
};

using TVsGrabThreadFactory = std::function<TVsGrabThread*(const TVsGrabThreadParams& Params)>;

using TVsFrameInfoHandler = std::function<void(TObject* Sender, const std::string& SourceName, std::int64_t DataSize)>;

// A frame source of this machine (desktop, application-painted frames), made by the library
// that builds them for the device types it knows.
class TVsLocalSourceLink {
public:
  virtual ~TVsLocalSourceLink() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  virtual void SetFramePerSec(double Value) = 0;
  virtual void SetZoomPercent(int Value) = 0;
  virtual void SetDesktopMode(TVsDesktopMode Value) = 0;
  virtual void SetVideoResolution(TVsVideoResolution Value) = 0;
  virtual void SetFrameInfoHandler(const TVsFrameInfoHandler& Handler) = 0;
};
using TVsLocalSourceMaker = std::function<TVsLocalSourceLink*(TVsCamera* Camera, TVsDeviceType Type)>;

// The GStreamer player's library: whether GStreamer is there, and the maker of a player.
struct TVsDecoderHooks {
  std::function<bool()> Available;
  std::function<TVsGStreamerPlayerLink*(TVsCamera* Camera)> Create;
};

using TVsCamDoneEvent = std::function<void(TObject* Sender, int Status)>;

// The pan/tilt pad lives above the camera library: the pad hands the camera the calls a camera
// makes on the pad it is linked to (before any camera can be linked to one).
struct TVsCamControlCalls {
  void (*AddCamera)(TVsCamControl* Control, TVsCamera* Camera) = nullptr;
  void (*RemoveCamera)(TVsCamControl* Control, TVsCamera* Camera) = nullptr;
  TComponent* (*Component)(TVsCamControl* Control) = nullptr;
};
void SetCamControlCalls(const TVsCamControlCalls& Calls);
using TVsCamProgressEvent = std::function<void(TObject* Sender, int BytesRead)>;
using TVsOnLoginEvent = std::function<void(TObject* Sender, const std::string& Realm, std::string& UserName,
                                           std::string& Password, bool& Proceed)>;

enum class TVsCameraState { Stopped, Starting, Playing };

class TVsCamera : public TVsVideoSource {
public:
  explicit TVsCamera(TComponent* AOwner);
  ~TVsCamera() override;

  // The grab threads' maker, registered once by the library part that builds them.
  static void SetGrabThreadFactory(TVsGrabThreadFactory Factory);
  // The GStreamer player's library registers its availability test and maker here.
  static void SetGStreamerHooks(TVsDecoderHooks Hooks);
  // The external decoder's (FFmpeg's) library registers its availability test and maker here.
  static void SetStreamPlayerHooks(TVsStreamPlayerHooks Hooks);
  // A new external decoder owned by this camera; nullptr when no library registered one.
  std::unique_ptr<TVsStreamPlayerLink> NewStreamPlayer();
  // The local sources' library registers its maker here.
  static void SetLocalSourceMaker(TVsLocalSourceMaker Maker);
  // The desktop or user-data source of the camera (owned), when its device type has one.
  TVsLocalSourceLink* LocalSource() const { return localSource_.get(); }
  // The web-camera library registers the maker of web cameras here.
  static void SetWebCamMaker(TVsWebCamMaker Maker);

  // --- published settings (fields unless noted)
  const std::string& Agent() const { return agent_; }
  void SetAgent(const std::string& Value) { agent_ = Value; }
  const std::string& URL() const { return url_; }
  void SetURL(const std::string& Value) { url_ = Value; }
  const std::string& Filename() const { return filename_; }
  void SetFilename(const std::string& Value) { filename_ = Value; }
  std::uint16_t Latency() const { return latency_; }
  // The draw stage's replay window in ms; 0 keeps one frame.
  void SetLatency(std::uint16_t Value);
  bool SmoothImage() const { return smoothImage_; }
  void SetSmoothImage(bool Value);
  const std::string& SourceFileName() const { return sourceFileName_; }
  void SetSourceFileName(const std::string& Value) { sourceFileName_ = Value; }
  bool UseTemplatesURLForIPCam() const { return useTemplatesURL_; }
  void SetUseTemplatesURLForIPCam(bool Value) { useTemplatesURL_ = Value; }
  const std::string& CameraHost() const { return cameraHost_; }
  void SetCameraHost(const std::string& Value) { cameraHost_ = Value; }
  std::uint16_t CameraPort() const { return cameraPort_; }
  void SetCameraPort(std::uint16_t Value) { cameraPort_ = Value; }
  std::uint16_t RTSPPort() const { return rtspPort_; }
  void SetRTSPPort(std::uint16_t Value) { rtspPort_ = Value; }
  std::uint16_t CameraChannel() const { return cameraChannel_; }
  void SetCameraChannel(std::uint16_t Value) { cameraChannel_ = Value; }
  std::uint16_t CameraSearchTimeOut() const { return cameraSearchTimeOut_; }
  void SetCameraSearchTimeOut(std::uint16_t Value) { cameraSearchTimeOut_ = Value; }
  std::uint16_t MaxCameraSearchThreadCount() const { return maxSearchThreads_; }
  void SetMaxCameraSearchThreadCount(std::uint16_t Value) { maxSearchThreads_ = Value; }
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& Value) { userName_ = Value; }
  const std::string& UserPassword() const { return userPassword_; }
  void SetUserPassword(const std::string& Value) { userPassword_ = Value; }
  TVsSendMode CommandMode() const { return commandMode_; }
  // Ignored while a command runs.
  void SetCommandMode(TVsSendMode Value);
  TVsCamControl* GetCameraControl() const override { return cameraControl_; }
  // Leaves the old pad and joins the new one, which then steers this camera too.
  void SetCameraControl(TVsCamControl* Value) override;
  TVsDeviceType DeviceType() const { return deviceType_; }
  // Switches the source (stopping a running one first); only stored while loading.
  void SetDeviceType(TVsDeviceType Value);
  TVsVideoFormat VideoFormat() const { return videoFormat_; }
  void SetVideoFormat(TVsVideoFormat Value);
  TVsDesktopMode DesktopMode() const { return desktopMode_; }
  void SetDesktopMode(TVsDesktopMode Value);
  int DesktopZoomPercent() const { return desktopZoomPercent_; }
  // 1 to 10000.
  void SetDesktopZoomPercent(int Value);
  TVsRotation Rotation() const { return rotation_; }
  void SetRotation(TVsRotation Value);
  bool CycleVideoImages() const { return cycleVideoImages_; }
  void SetCycleVideoImages(bool Value) { cycleVideoImages_ = Value; }
  const std::vector<std::string>& VideoImagesURLs() const { return videoImagesURLs_; }
  void SetVideoImagesURLs(const std::vector<std::string>& Value) { videoImagesURLs_ = Value; }
  bool ToFile() const { return toFile_; }
  // Starts (a new file named Filename) or ends the MJPEG file of the shown pictures.
  void SetToFile(bool Value);
  TVsVideoResolution VideoResolution() const { return videoResolution_; }
  // A web camera takes the value; the camera keeps it only when the web camera has it then.
  // Asks the device for the resolution: an IP camera through its vendor's request (accepted
  // without a request while it has no host), a web camera by its answer; local sources and
  // stream players take the value but do not confirm it. Refused, the property keeps its value
  // and OnSetProperty reports 1. While loading or designing it is only stored.
  void SetVideoResolution(TVsVideoResolution Value);
  // The plain setter of the image settings: the vendor readers store what the camera reports.
  void StoreVideoResolution(TVsVideoResolution Value) { videoResolution_ = Value; }
  // The system device a web-camera camera opens (-1: the first one).
  int WebCamDeviceIndex() const { return webCamDeviceIndex_; }
  void SetWebCamDeviceIndex(int Value) { webCamDeviceIndex_ = Value; }
  TVsWebCamLink* WebCam() const { return webCam_.get(); }
  TVsJpegIntegrity JpegIntegrity() const { return jpegIntegrity_; }
  void SetJpegIntegrity(TVsJpegIntegrity Value);
  TVsGStreamerProperty& GStreamerProperty() { return gstreamer_; }
  void SetGStreamerProperty(const TVsGStreamerProperty* Value) { if (Value) gstreamer_.Assign(Value); }
  TVsProxyProperty& ProxyProperty() { return proxy_; }
  void SetProxyProperty(const TVsProxyProperty* Value) { if (Value) proxy_ = *Value; }
  TVsFFMpegProperty& FFMpegProperty() { return ffmpeg_; }
  void SetFFMpegProperty(const TVsFFMpegProperty* Value) { if (Value) ffmpeg_.Assign(Value); }
  // The GStreamer player the camera drives (nullptr while none is made); the camera owns it.
  TVsGStreamerPlayerLink* GStreamerPlayer() const { return gstreamerPlayer_.get(); }
  void SetGStreamerPlayer(std::unique_ptr<TVsGStreamerPlayerLink> Player) { gstreamerPlayer_ = std::move(Player); }
  void ReleaseGStreamer() { gstreamerPlayer_.reset(); }
  // The motion detection the draw stage runs while OnGetRegions is assigned (not owned).
  TVsMotionAnalysis* MotionDetection() const { return motion_; }
  void SetMotionDetection(TVsMotionAnalysis* Value);
  TVsTimeOut SearchHTTPTimeOut() const { return searchHTTPTimeOut_; }
  void SetSearchHTTPTimeOut(TVsTimeOut Value) { searchHTTPTimeOut_ = Value; }
  TVsTimeOut SearchRTSPTimeOut() const { return searchRTSPTimeOut_; }
  void SetSearchRTSPTimeOut(TVsTimeOut Value) { searchRTSPTimeOut_ = Value; }
  TVsTimeOut MJPEGTimeOut() const { return mjpegTimeOut_; }
  void SetMJPEGTimeOut(TVsTimeOut Value) { mjpegTimeOut_ = Value; }
  bool LoginPrompt() const { return loginPrompt_; }
  void SetLoginPrompt(bool Value) { loginPrompt_ = Value; }
  TVsMLanguage Language() const { return language_; }
  void SetLanguage(TVsMLanguage Value) { language_ = Value; }
  // Also paces the decode stage and the running grab thread.
  void SetFramePerSec(double Value) override;

  // --- events
  TNotifyEvent OnVideoStart;          // a source is about to start (the starting thread)
  TVsCamGetImageEvent OnGetImage;
  TVsGetRegionsEvent OnGetRegions;   // the draw thread; set with SetOnGetRegions while playing
  void SetOnGetRegions(TVsGetRegionsEvent Handler);
  TVsCamProgressEvent OnProgress;
  std::function<void(TObject*, int Size, int BytesRead)> OnDownload;
  TVsCamDoneEvent OnCommandStart;
  TNotifyEvent OnStartVideoStream;    // the first picture of a stream
  TNotifyEvent OnStartVideoFile;
  TVsCamDoneEvent OnEndVideoStream;   // a stream ended: 0 stopped or delivered data, 1 no data
  TVsCamDoneEvent OnEndVideoFile;
  TVsCamDoneEvent OnDownloaded;
  TVsCamDoneEvent OnMoved;
  TVsCamDoneEvent OnSearchComplete;
  TVsCamDoneEvent OnPrepared;
  TVsCamDoneEvent OnSetProperty;
  std::function<void(TObject*, const std::string&)> OnGStreamerLog;
  TVsCamGetImageEvent OnNewImage;
  TVsOnLoginEvent OnLogin;
  std::function<void(TObject*, const std::string& URL)> OnLoginFailed;
  // The pipeline player asks for input (an application-fed source): the handler fills Buffer
  // and answers the byte count; with a null Buffer it answers the size it needs.
  std::function<std::uint32_t(TObject* Sender, void* Buffer)> OnNeedData;

  // --- running
  // Starts the source of DeviceType with the current URL and credentials. Nothing is reported:
  // a source that cannot start shows as cleared views.
  void Play();
  // Asks the running source to stop and clears the pictures; returns at once while a stop is
  // under way or after one that stopped something (until the next Play or stream end).
  void Stop() override;
  bool IsPlaying() const;
  // Whether Other, played, would open the same stream with the same settings and hand its views
  // the same pictures (source, address, login, rate, decoders, rotation, smoothing, replay
  // window): a view may then show this camera's pictures instead of Other's. Events, file
  // recording and pan/tilt settings do not count.
  bool SameStreamAs(const TVsCamera& Other) const;
  TVsCameraState CameraState() const;
  // Hands a finished picture to the views (a local source or a decoder calls it, any thread).
  void PushFrame(const TVsMCustomBitmap& Frame);
  // The same, taking Frame's pixels instead of copying them: Frame gets back memory to write the
  // next picture into (or is left empty). While only views take the frames and the draw thread
  // is idle, the views get it on the calling thread.
  void PushFrameTaking(TVsMCustomBitmap& Frame);
  // Whether anyone takes the pictures now (a consumer besides the views, or a view that is seen).
  bool PicturesWanted() const;
  // A decoder left a picture undecoded since nobody wanted it: it counts as arrived as a pushed
  // one does (the stream's start is reported at the first).
  void PictureLeftUndecoded();
  void ClearStopped() { stopped_ = false; }
  void NotifyViewsStarting();
  void NotifyViewsStopped(int Status);
  void ClearViews();
  // OnTerminate of the grab threads (GUI thread).
  void StreamEnded(TObject* Thread);
  void DoStartVideoStream();
  void ResetPipeline();
  void ConfigurePipeline();
  void ApplyDeviceType() override;
  void Loaded() override;
  // The frame-data handler: the HTTP threads' 1034 texts end here.
  void SetFrameInfoHandler(TVsFrameInfoHandler Handler) {
    frameInfoHandler_ = std::move(Handler);
    if (localSource_) localSource_->SetFrameInfoHandler(frameInfoHandler_);
  }
  const TVsFrameInfoHandler& GetFrameInfoHandler() const { return frameInfoHandler_; }
  // The pipeline player's buffer report (any thread): the frame-data handler hears the URL and
  // the byte count on the GUI thread; the picture itself is not used.
  void ReportDataReceived(TObject* Player, const void* Bits, std::size_t ByteCount, int Width, int Height);
  // The pipeline player's input request: OnNeedData when assigned, else 0.
  std::uint32_t DoNeedData(TObject* Player, void* Buffer);
  // Hands the camera's address, credentials, format, settings and handlers to its GStreamer
  // player (Start starts it); nothing while no player exists or another source plays.
  void ConfigureGStreamer(bool Start);
  // Whether the device took the resolution (the steps of SetVideoResolution by device type).
  bool ResolutionAccepted(TVsVideoResolution Value);
  // The GStreamer player's reports (its own thread): a status other than its error status (4)
  // counts as success, an error as failure; log texts go to OnGStreamerLog; an active player's
  // pictures go into the pipeline (a failing picture is logged and the next one tried), raw
  // pictures into the get-data stage.
  void GStreamerStateChanged(TObject* Player, int State);
  void GStreamerLog(TObject* Player, const std::string& Text);
  void GStreamerResetError(TObject* Player, int Code, const std::string& Text);
  void GStreamerFrame(TObject* Player, const TVsMCustomBitmap& Frame);
  void GStreamerRawFrame(TObject* Player, const void* Buffer, std::size_t Length, int Bpp, int Width, int Height);

  // The login question of a grab thread: OnLogin when assigned, else the login dialog.
  void DoLogin(TObject* Sender, const std::string& Realm, std::string& UserName, std::string& Password,
               bool& Proceed);
  bool ShowLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password);

  // --- URL templates and command requests (vs_camera_commands.cpp)
  // Replaces "IPADDRESS", "[WIDTH]", "[HEIGHT]", "[CHANNEL]", "[FPS]", "[USERNAME]" and
  // "[PASSWORD]" (any case) by the camera's values; vsDefault removes the size parts.
  void ExpandUrlTemplate(const std::string& Template, std::string& Url) const;
  // The count is changed by the GUI thread and by parameter threads: atomically.
  void EnterBusy() { ++busyCount_; }
  void LeaveBusy() { --busyCount_; }
  bool IsBusy() const { return busyCount_ != 0; }
  // One GET on the caller's thread; refused while busy or for other device types than
  // vsdtIPCamera.
  bool HttpCheck(const std::string& Url);
  void HttpGetText(const std::string& Url, std::string& Response);
  // A GET (two with ExecuteCommand2) on a command thread; vssmWait waits for it, vssmNoWait
  // answers true at once and reports through the end handler.
  bool ExecuteCommand(const std::string& Url, std::uint8_t CommandCode,
                      std::function<void(TObject* Thread)> DoneHandler = nullptr);
  bool ExecuteCommand2(const std::string& Url1, const std::string& Url2,
                       std::function<void(TObject* Thread)> DoneHandler, std::uint8_t CommandCode);
  // ExecuteCommand with CommandDone (OnMoved reports the outcome).
  bool SendCommand(const std::string& Url, std::uint8_t CommandCode);
  void DefaultCommandDone(TObject* Thread);
  // Also re-reads the image settings after a command that succeeded.
  void CommandDone(TObject* Thread);
  // IP cameras: the vendor interface reads the image settings (group 13) again.
  void ReadImageSettings();
  void ReportSetProperty(bool Success);
  TVsBaseThread* CommandThread() const { return commandThread_; }

  // --- pan/tilt moves (vs_camera_moves.cpp)
  // Move codes: 0 home, 1 pan patrol, 2 tilt patrol, 3 left, 4 up, 5 right, 6 down, 7 up-left,
  // 8 up-right, 9 down-left, 10 down-right. An IP camera sends its vendor's request for the code
  // (mirrored by the picture's orientation); a web camera steps its own pan/tilt control. A stop
  // that comes while the start request is on its way is sent when that request has succeeded;
  // cameras that move one step per request (and web cameras) repeat the held direction every
  // 100 ms until it is stopped.
  bool StartMove(std::uint8_t Code);
  bool StopMove(std::uint8_t Code);
  bool MoveLeft() { return StartMove(3); }
  bool StopLeft() { return StopMove(3); }
  bool MoveRight() { return StartMove(5); }
  bool StopRight() { return StopMove(5); }
  bool MoveUp() { return StartMove(4); }
  bool StopUp() { return StopMove(4); }
  bool MoveDown() { return StartMove(6); }
  bool StopDown() { return StopMove(6); }
  bool MoveUpLeft() { return StartMove(7); }
  bool MoveUpRight() { return StartMove(8); }
  bool MoveDownLeft() { return StartMove(9); }
  bool MoveDownRight() { return StartMove(10); }
  bool MoveHome() { return StartMove(0); }
  // Only while playing with the pan/tilt capability (0x0800); a web camera also answers whether
  // it can still move that way.
  bool CanMove(std::uint8_t Code);
  // The capability word: the vendor's words of groups 0, 14 and 13 for an IP camera, else the
  // parameters' allowed capabilities with 0x0600 (0x0E00 for a web camera with pan or tilt).
  std::uint16_t GetCapabilities();
  // End handler of move requests (main thread).
  void MoveDone(TObject* Thread);
  // One step of the repeat timer.
  void RepeatMove();
  bool RepeatActive() const { return repeatActive_; }
  // The code with its left/right (orientation bit 1) and up/down (bit 0) swapped.
  std::uint8_t MirrorMove(std::uint8_t Code) const;
  // Installed by the pan/tilt pad it serves.
  TVsCamDoneEvent MoveDoneHandler;

  // --- the camera's own settings and their threads (vs_camera_params.cpp)
  // Model bits naming the camera's vendor dialect (0: none; nothing is read or written then).
  std::uint16_t ModelFlags() const { return modelFlags_; }
  void SetModelFlags(std::uint16_t Value) { modelFlags_ = Value; }
  TVsUserAccess AccessLevel() const { return accessLevel_; }
  void SetAccessLevel(TVsUserAccess Value) { accessLevel_ = Value; }
  std::uint8_t ApiVariant() const { return apiVariant_; }
  void SetApiVariant(std::uint8_t Value) { apiVariant_ = Value; }
  // The script that lists and updates parameters of cameras with an axis-cgi interface.
  const std::string& ParamScript() const { return paramScript_; }
  void SetParamScript(const std::string& Value) { paramScript_ = Value; }
  std::uint8_t DLinkPathVariant() const { return dlinkPathVariant_; }
  void SetDLinkPathVariant(std::uint8_t Value) { dlinkPathVariant_ = Value; }
  // User slots the camera reported in its last user list.
  int UserSlotCount() const { return userSlotCount_; }
  void SetUserSlotCount(int Value) { userSlotCount_ = Value; }
  TVsCameraParameters* Parameters() const { return parameters_.get(); }
  TVsCamUserCollection* Users() const { return users_.get(); }
  TVsImageSettings& ImageSettings() { return imageSettings_; }
  // Starts the thread that reads every setting through the vendor dialect.
  void ReadParameters();
  // Sends one write request of a group on a property thread.
  void WriteParameter(std::uint8_t GroupCode, const std::string& Url);
  void ReadParametersDone(TObject* Thread);
  void WriteParameterDone(TObject* Thread);
  TVsBaseThread* PrepareThread() const { return prepareThread_; }
  TVsBaseThread* PropertyThread() const { return propertyThread_; }

  // The frame pipeline (nullptr at design time).
  TVsGetData* Pipeline() const { return pipeline_.get(); }
  int GetFrameCounter() const override;
  bool GetCaptionInfo(int Language, TCaptionInfo& Info) const override;
  bool SourcePlaying() const override { return IsPlaying(); }
  void OfferVideoResolution(TVsVideoResolution Value) override {
    if (Value != videoResolution_) SetVideoResolution(Value);
  }
  std::int64_t GetFrameTime() const override;
  // The key of the camera's hidden window for posted messages (0 at design time).
  TVsTargetKey WindowKey() const { return windowKey_; }

  bool LastStatus() const { return lastStatus_; }
  // The decoders report their outcome here (a GStreamer error clears it).
  void SetLastStatus(bool Value) { lastStatus_ = Value; }
  int ImageIndex() const { return imageIndex_; }
  TVsGrabThread* HttpThread() const { return httpThread_; }
  TVsGrabThread* RtspThread() const { return rtspThread_; }
  HWND WindowHandle() const { return window_ ? window_->Handle() : 0; }
  int BusyCount() const { return busyCount_; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  friend class TVsGStreamerProperty;
  friend class TVsFFMpegProperty;
  friend class TVsCamThreadWithFFMPEG;
  friend class TVsCamRTSPGetThread;
  friend class TVsCamHTTPGetThread;
  // The external decoders' availability (the registered libraries answer; false without one).
  virtual bool FFmpegAvailable() const;
  virtual bool GStreamerAvailable() const;
  // Makes a grab thread through the registered factory; nullptr when none is registered.
  virtual TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams& Params);

private:
  void StartGrabThread();
  // Makes the player for a network stream when UseGStreamer is set and GStreamer is available.
  bool EnsureGStreamerPlayer();
  // The web camera of a vsdtWebCamera camera, made by the registered maker.
  void CreateWebCam();
  void ReleaseWebCam();
  void StartGStreamer();
  bool GStreamerActive() const;
  void ApplySourceType(TVsDeviceType NewType, TVsVideoFormat NewFormat);
  void WaitForGrabThreads();
  void WindowProc(TMessage& Message);
  bool MarkStart(std::uint8_t Code, bool Latched);
  bool CanStop(std::uint8_t Code) const;
  bool TakeStop(std::uint8_t Code);
  bool HeldDirection(std::uint8_t& Code) const;
  void StartRepeat();
  void ResetMoves();
  // Clears Moving and Outstanding of the code's directions (a start that sent nothing).
  void ResetDirectionsOf(std::uint8_t Code);
  void FrameInfoMessage(TMessage& Message);
  bool Designing() const { return HasState(csDesigning); }

  std::string agent_ = "IP Camera";
  std::string url_;
  std::string filename_;
  std::uint16_t latency_ = 1000;
  bool smoothImage_ = false;
  std::string sourceFileName_;
  bool useTemplatesURL_ = true;
  std::string cameraHost_;
  std::uint16_t cameraPort_ = 0;
  std::uint16_t rtspPort_ = 0;
  std::uint16_t cameraChannel_ = 1;
  std::uint16_t cameraSearchTimeOut_ = 3000;
  std::uint16_t maxSearchThreads_ = 40;
  std::string userName_;
  std::string userPassword_;
  TVsSendMode commandMode_ = vssmWait;
  TVsCamControl* cameraControl_ = nullptr;
  TVsDeviceType deviceType_ = vsdtIPCamera;
  TVsVideoFormat videoFormat_ = vsvfMJPEG;
  TVsDesktopMode desktopMode_ = vsdmFull;
  int desktopZoomPercent_ = 100;
  TVsRotation rotation_ = vsrNone;
  bool cycleVideoImages_ = false;
  std::vector<std::string> videoImagesURLs_;
  bool toFile_ = false;
  TVsVideoResolution videoResolution_ = vsDefault;
  TVsJpegIntegrity jpegIntegrity_ = vsjiNone;
  TVsGStreamerProperty gstreamer_{this};
  TVsProxyProperty proxy_;
  TVsFFMpegProperty ffmpeg_{this};
  std::unique_ptr<TVsGStreamerPlayerLink> gstreamerPlayer_;
  std::unique_ptr<TVsLocalSourceLink> localSource_;
  std::unique_ptr<TVsWebCamLink> webCam_;
  int webCamDeviceIndex_ = -1;
  // Capture was started and not stopped since: pushed frames are taken.
  std::atomic<bool> webCamStarted_{false};
  TVsMotionAnalysis* motion_ = nullptr;
  TVsTimeOut searchHTTPTimeOut_ = vstMedium;
  TVsTimeOut searchRTSPTimeOut_ = vstMedium;
  TVsTimeOut mjpegTimeOut_ = vstMedium;
  bool loginPrompt_ = false;
  TVsMLanguage language_ = vsmlEnglish;

  std::unique_ptr<TVsHandle> window_;
  TVsTargetKey windowKey_ = 0;
  std::unique_ptr<TVsGetData> pipeline_;
  TVsGrabThread* httpThread_ = nullptr;
  TVsGrabThread* rtspThread_ = nullptr;
  TVsBaseThread* commandThread_ = nullptr;
  TVsBaseThread* prepareThread_ = nullptr;
  TVsBaseThread* propertyThread_ = nullptr;
  std::atomic<int> busyCount_{-1};
  std::atomic<bool> lastStatus_{false};
  int imageIndex_ = 0;
  bool destroying_ = false;
  TVsFrameInfoHandler frameInfoHandler_;
  std::uint16_t modelFlags_ = 0;
  TVsUserAccess accessLevel_ = uaNone;
  std::uint8_t apiVariant_ = 0;
  std::string paramScript_;
  std::uint8_t dlinkPathVariant_ = 0;
  int userSlotCount_ = 0;
  std::unique_ptr<TVsCamUserCollection> users_;
  std::unique_ptr<TVsCameraParameters> parameters_;
  TVsImageSettings imageSettings_;
  // Per move direction 1 to 6 (index 0 unused).
  bool moving_[7] = {};
  bool outstanding_[7] = {};
  bool stopSent_[7] = {};
  bool stopPending_[7] = {};
  bool repeatActive_ = false;
  void CreateParameterObjects();
  // A start recorded without a grab thread (none registered).
  std::atomic<bool> startRecorded_{false};
  std::atomic<bool> framesArrived_{false};
};
