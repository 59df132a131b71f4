#include "media/camera/vs_camera.h"

#include <algorithm>
#include <cctype>

#include "media/camera/vs_grab_http.h"
#include "media/camera/vs_grab_rtsp.h"
#include "media/dialogs/vs_login.h"
#include "media/core/vs_runtime.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "platform/base/sysutils.h"

namespace {

TVsGrabThreadFactory& Factory() {
  static TVsGrabThreadFactory factory;
  return factory;
}

// "scheme://user:password@host/..." -> the user and password, and the address without them.
void TakeUrlCredentials(std::string& Address, std::string& User, std::string& Password) {
  const std::size_t scheme = Address.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t end = Address.find_first_of("/?#", start);
  const std::size_t at = Address.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < start) return;
  const std::string userInfo = Address.substr(start, at - start);
  const std::size_t colon = userInfo.find(':');
  User = userInfo.substr(0, colon);
  Password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
  Address.erase(start, at + 1 - start);
}

}  // namespace

void TVsCamera::SetGrabThreadFactory(TVsGrabThreadFactory F) { Factory() = std::move(F); }

TVsCamera::TVsCamera(TComponent* AOwner) : TVsVideoSource(AOwner) {
  if (!Designing()) {
    window_ = std::make_unique<TVsHandle>(AOwner);
    window_->WindowProc = [this](TMessage& m) { WindowProc(m); };
    window_->RegisterHandler(VSM_TEXT, [this](TMessage& m) { FrameInfoMessage(m); });
    window_->SetTimerId(100);
    window_->SetInterval(100);
    windowKey_ = static_cast<TVsTargetKey>(window_->GetHandle());
    pipeline_ = std::make_unique<TVsGetData>(this, TGUID{});
  }
  CreateParameterObjects();
  busyCount_ = 0;
  language_ = vsmlEnglish;
}

TVsCamera::~TVsCamera() {
  SetCameraControl(nullptr);
  destroying_ = true;
  // Threads that clear the camera's reference when they end, and the command threads.
  StopAndWaitCleared(commandThread_, 500);
  StopAndWaitCleared(prepareThread_, 500);
  StopAndWaitCleared(propertyThread_, 500);
  StopAndWaitCleared(httpThread_, 500);
  StopAndWaitCleared(rtspThread_, 500);
  ReleaseGStreamer();
  localSource_.reset();
  ReleaseWebCam();
  ++busyCount_;  // no request starts from now on
  if (pipeline_) {
    pipeline_->Decode().OnStreamStart = nullptr;
    TVsGetData* pipeline = pipeline_.release();
    StopAndFreeThread(pipeline);
  }
  window_.reset();
}

TVsGrabThread* TVsCamera::CreateGrabThread(const TVsGrabThreadParams& Params) {
  if (Factory())
    if (TVsGrabThread* thread = Factory()(Params)) return thread;
  if (Params.Rtsp) return new TVsCamRTSPGetThread(Params);
  return new TVsCamHTTPGetThread(Params);
}

namespace {
TVsStreamPlayerHooks& StreamPlayerHooks() {
  static TVsStreamPlayerHooks hooks;
  return hooks;
}
}  // namespace

void TVsCamera::SetStreamPlayerHooks(TVsStreamPlayerHooks Hooks) { StreamPlayerHooks() = std::move(Hooks); }

std::unique_ptr<TVsStreamPlayerLink> TVsCamera::NewStreamPlayer() {
  return StreamPlayerHooks().Create ? StreamPlayerHooks().Create(this) : nullptr;
}

bool TVsCamera::FFmpegAvailable() const {
  return !Designing() && StreamPlayerHooks().Available && StreamPlayerHooks().Available();
}

namespace {
TVsDecoderHooks& GStreamerHooks() {
  static TVsDecoderHooks hooks;
  return hooks;
}
}  // namespace

void TVsCamera::SetGStreamerHooks(TVsDecoderHooks Hooks) { GStreamerHooks() = std::move(Hooks); }

namespace {
TVsLocalSourceMaker& LocalSourceMaker() {
  static TVsLocalSourceMaker maker;
  return maker;
}

TVsWebCamMaker& WebCamMaker() {
  static TVsWebCamMaker maker;
  return maker;
}
}  // namespace

void TVsCamera::SetLocalSourceMaker(TVsLocalSourceMaker Maker) { LocalSourceMaker() = std::move(Maker); }

void TVsCamera::SetDesktopMode(TVsDesktopMode Value) {
  desktopMode_ = Value;
  if (localSource_ && deviceType_ == vsdtDesktop) localSource_->SetDesktopMode(Value);
}

void TVsCamera::SetWebCamMaker(TVsWebCamMaker Maker) { WebCamMaker() = std::move(Maker); }

void TVsCamera::CreateWebCam() {
  if (webCam_ || !WebCamMaker()) return;
  // Without a chosen device the first one of the system's list is opened.
  webCam_.reset(WebCamMaker()(this, std::max(webCamDeviceIndex_, 0)));
}

void TVsCamera::ReleaseWebCam() {
  webCamStarted_ = false;
  webCam_.reset();
}

void TVsCamera::SetVideoResolution(TVsVideoResolution Value) {
  if (Designing() || HasState(csLoading)) {
    videoResolution_ = Value;
    return;
  }
  if (ResolutionAccepted(Value))
    videoResolution_ = Value;
  else
    ReportSetProperty(false);
}

bool TVsCamera::ResolutionAccepted(TVsVideoResolution Value) {
  constexpr int kResolutionKind = 87;
  constexpr std::uint8_t kResolutionCommand = 12;
  switch (deviceType_) {
    case vsdtIPCamera: {
      if (cameraHost_.empty()) return true;
      TVsCameraVendor* vendor = CameraVendor();
      const std::string url =
          vendor != nullptr ? vendor->GetSetPropertyUrl(*this, kResolutionKind, std::to_string(static_cast<int>(Value)))
                            : std::string();
      return !url.empty() && SendCommand(url, kResolutionCommand);
    }
    case vsdtWebCamera:
      return webCam_ && webCam_->SetVideoResolution(Value) == Value;
    case vsdtDesktop:
    case vsdtUserData:
    case vsdtFile:
      if (localSource_) localSource_->SetVideoResolution(Value);
      return false;
    case vsdtRTSP:
    case vsdtHTTP:
      // The player's output size follows its scale settings, else the camera's stored resolution.
      if (gstreamerPlayer_) gstreamerPlayer_->TakeSettings(gstreamer_);
      return false;
  }
  return false;
}

bool TVsCamera::GStreamerAvailable() const {
  return !Designing() && GStreamerHooks().Available && GStreamerHooks().Available();
}

bool TVsCamera::EnsureGStreamerPlayer() {
  // A player made earlier plays only while GStreamer is still there.
  if (!gstreamer_.UseGStreamer() || !GStreamerAvailable()) return false;
  if (gstreamerPlayer_) return true;
  if ((deviceType_ != vsdtRTSP && deviceType_ != vsdtHTTP) || !GStreamerHooks().Create) return false;
  gstreamerPlayer_.reset(GStreamerHooks().Create(this));
  ConfigureGStreamer(false);
  return gstreamerPlayer_ != nullptr;
}

void TVsCamera::StartGStreamer() {
  if (OnVideoStart) OnVideoStart(this);
  if (pipeline_) pipeline_->StartStages();
  framesArrived_ = false;
  NotifyViewsStarting();
  ConfigureGStreamer(true);
}

void TVsCamera::ConfigureGStreamer(bool Start) {
  if (!gstreamerPlayer_ || httpThread_ != nullptr || rtspThread_ != nullptr || webCam_ ||
      (localSource_ && deviceType_ == vsdtFile))
    return;
  gstreamerPlayer_->Configure(Start);
}

void TVsCamera::GStreamerStateChanged(TObject*, int State) { lastStatus_ = State != 4; }

void TVsCamera::GStreamerLog(TObject*, const std::string& Text) {
  if (OnGStreamerLog) OnGStreamerLog(this, Text);
}

void TVsCamera::GStreamerResetError(TObject*, int, const std::string&) { lastStatus_ = false; }

void TVsCamera::GStreamerFrame(TObject*, const TVsMCustomBitmap& Frame) {
  if (stopping_) return;
  VsSwallow("TVsCamera.GStreamerFrame", [&] { PushFrame(Frame); });
}

void TVsCamera::GStreamerRawFrame(TObject*, const void* Buffer, std::size_t Length, int Bpp, int Width, int Height) {
  if (pipeline_) pipeline_->PutRawFrame(static_cast<const std::uint8_t*>(Buffer), Length, Height, Width, Bpp);
}

bool TVsCamera::GStreamerActive() const {
  return gstreamerPlayer_ && gstreamer_.UseGStreamer() && gstreamerPlayer_->IsActive();
}

void TVsCamera::SetCommandMode(TVsSendMode Value) {
  if (busyCount_ == 0) commandMode_ = Value;
}

void TVsCamera::SetDesktopZoomPercent(int Value) {
  desktopZoomPercent_ = std::clamp(Value, 1, 10000);
  if (localSource_) localSource_->SetZoomPercent(desktopZoomPercent_);
}

void TVsCamera::SetDeviceType(TVsDeviceType Value) {
  if (Value == deviceType_) return;
  if (Designing() || HasState(csLoading)) {
    deviceType_ = Value;
    return;
  }
  ApplySourceType(Value, videoFormat_);
}

void TVsCamera::SetVideoFormat(TVsVideoFormat Value) {
  if (Value == videoFormat_) return;
  if (Designing() || HasState(csLoading)) {
    videoFormat_ = Value;
    return;
  }
  ApplySourceType(deviceType_, Value);
}

void TVsCamera::Loaded() {
  TVsVideoSource::Loaded();
  if (!Designing()) ApplySourceType(deviceType_, videoFormat_);
}

void TVsCamera::ApplyDeviceType() { SetDeviceType(deviceType_); }

void TVsCamera::ApplySourceType(TVsDeviceType NewType, TVsVideoFormat NewFormat) {
  if (IsPlaying()) {
    Stop();
    WaitForGrabThreads();
  }
  deviceType_ = NewType;
  videoFormat_ = NewFormat;
  if (Designing()) return;
  ReleaseWebCam();
  ClearStopped();
  // The local source of the new type.
  localSource_.reset();
  if (deviceType_ == vsdtWebCamera) CreateWebCam();
  if (deviceType_ != vsdtRTSP && deviceType_ != vsdtHTTP) ReleaseGStreamer();
  else EnsureGStreamerPlayer();
  if ((deviceType_ == vsdtDesktop || deviceType_ == vsdtUserData || deviceType_ == vsdtFile) && LocalSourceMaker())
    localSource_.reset(LocalSourceMaker()(this, deviceType_));
}

void TVsCamera::WaitForGrabThreads() {
  while (webCam_ && webCam_->Busy()) SleepWithSync(500);
  // The grab threads free themselves: wait until their end has cleared the reference.
  while (httpThread_ != nullptr) SleepWithSync(500);
  while (rtspThread_ != nullptr) SleepWithSync(500);
}

void TVsCamera::Play() {
  if (Designing()) return;
  ConfigurePipeline();
  ClearStopped();
  // Only an address that is an RTSP address makes an HTTP camera an RTSP one.
  if (deviceType_ == vsdtHTTP && LowerCase(url_).rfind("rtsp://", 0) == 0) deviceType_ = vsdtRTSP;
  switch (deviceType_) {
    case vsdtIPCamera:
      StartGrabThread();
      break;
    case vsdtRTSP:
      if (stopping_)
        ClearViews();
      else if (ffmpeg_.UseFFMpeg() && FFmpegAvailable())
        StartGrabThread();
      else if (gstreamer_.UseGStreamer() && EnsureGStreamerPlayer())
        StartGStreamer();
      else
        ClearViews();
      break;
    case vsdtHTTP:
      if (stopping_)
        ClearViews();
      else if (!cycleVideoImages_ && !(ffmpeg_.UseFFMpeg() && FFmpegAvailable()) && gstreamer_.UseGStreamer() &&
               EnsureGStreamerPlayer())
        StartGStreamer();
      else
        StartGrabThread();  // picture list, FFmpeg or the thread's own MJPEG loop: the thread decides
      break;
    case vsdtWebCamera:
      if (webCam_ && !stopping_ && httpThread_ == nullptr && rtspThread_ == nullptr && !gstreamerPlayer_) {
        if (pipeline_) pipeline_->StartStages();
        webCamStarted_ = true;
        webCam_->StartCapture();
      } else {
        ClearViews();
      }
      break;
    case vsdtDesktop:
    case vsdtUserData:
      if (localSource_ && !stopping_) {
        startRecorded_ = true;
        framesArrived_ = false;
        localSource_->Start();
      } else {
        ClearViews();
      }
      break;
    case vsdtFile:
      // A new player for the file at every start (the link makes it).
      if (localSource_ && !stopping_ && !sourceFileName_.empty()) {
        startRecorded_ = true;
        framesArrived_ = false;
        localSource_->Start();
      } else {
        ClearViews();
      }
      break;
  }
}

void TVsCamera::StartGrabThread() {
  if (stopping_ || httpThread_ != nullptr || rtspThread_ != nullptr) return;
  std::string address = url_;
  if (address.empty()) return;  // the vendor interfaces know no stream address here
  if (OnVideoStart) OnVideoStart(this);
  std::string user = userName_, password = userPassword_;
  if (address.find('@') != std::string::npos) TakeUrlCredentials(address, user, password);

  TVsGrabThreadParams p;
  p.Camera = this;
  p.Rtsp = LowerCase(address).rfind("rtsp://", 0) == 0;
  p.CycleVideoImages = cycleVideoImages_;
  p.FramePerSec = FramePerSec();
  p.UserName = user;
  p.Password = password;
  p.Port = cameraPort_;
  p.URL = address;
  p.Agent = agent_;
  p.ImageIndex = imageIndex_;
  p.ImageURLs = videoImagesURLs_;
  TVsGrabThread* thread = CreateGrabThread(p);
  if (thread == nullptr) {
    // No grab thread in this build: the start is recorded and the views are told.
    startRecorded_ = true;
    framesArrived_ = false;
    NotifyViewsStarting();
    return;
  }
  (p.Rtsp ? rtspThread_ : httpThread_) = thread;
  if (pipeline_) pipeline_->StartStages();
  thread->SetFreeOnTerminate(true);
  if (!p.Rtsp) thread->ImageIndexChanged = [this](int Index) { imageIndex_ = Index; };
  thread->OnTerminate = [this](TObject* Sender) { StreamEnded(Sender); };
  thread->DataReceivedHandler = frameInfoHandler_;
  framesArrived_ = false;
  NotifyViewsStarting();
  thread->Resume();
}

void TVsCamera::Stop() {
  if (stopping_ || stopped_) return;
  stopping_ = true;
  bool stoppedAnything = false;
  auto stopGrab = [&](TVsGrabThread* t) {
    if (t == nullptr) return false;
    VsSwallow("stopping a grab thread", [t] { t->Stop(); });
    t->GotData = true;  // a stopped stream ends with status 0
    return true;
  };
  switch (deviceType_) {
    case vsdtIPCamera:
      // Both grab threads are stopped, whichever of them ran.
      stoppedAnything = stopGrab(httpThread_);
      stoppedAnything = stopGrab(rtspThread_) || stoppedAnything;
      for (TVsBaseThread* t : {prepareThread_, commandThread_, propertyThread_})
        if (t != nullptr) {
          t->Stop();
          stoppedAnything = true;
        }
      break;
    case vsdtRTSP:
    case vsdtHTTP:
      stoppedAnything = httpThread_ != nullptr ? stopGrab(httpThread_) : stopGrab(rtspThread_);
      if (!stoppedAnything && gstreamerPlayer_ && gstreamer_.UseGStreamer() && GStreamerAvailable()) {
        gstreamerPlayer_->RequestStop(true);
        stoppedAnything = true;
      }
      break;
    case vsdtDesktop:
    case vsdtUserData:
    case vsdtFile:
      if (localSource_) {
        localSource_->Stop();
        stoppedAnything = true;
      }
      break;
    case vsdtWebCamera:
      webCamStarted_ = false;
      if (webCam_) {
        webCam_->StopCapture();
        stoppedAnything = true;
      }
      break;
    default:
      break;  // no local source in this build
  }
  if (startRecorded_.exchange(false)) stoppedAnything = true;
  framesArrived_ = false;
  ResetPipeline();
  stopped_ = stoppedAnything;
  stopping_ = false;
}

bool TVsCamera::IsPlaying() const {
  switch (deviceType_) {
    case vsdtIPCamera:
    case vsdtRTSP:
    case vsdtHTTP:
      return httpThread_ != nullptr || rtspThread_ != nullptr || GStreamerActive();
    case vsdtDesktop:
    case vsdtUserData:
    case vsdtFile:
      return localSource_ && localSource_->IsRunning();
    case vsdtWebCamera:
      return webCam_ && (webCam_->IsRunning() || webCam_->Busy());
    default:
      return false;
  }
}

bool TVsCamera::SameStreamAs(const TVsCamera& Other) const {
  const TVsCamera& o = Other;
  return deviceType_ == o.deviceType_ && videoFormat_ == o.videoFormat_ && url_ == o.url_ &&
         userName_ == o.userName_ && userPassword_ == o.userPassword_ && agent_ == o.agent_ &&
         FramePerSec() == o.FramePerSec() && cameraHost_ == o.cameraHost_ && cameraPort_ == o.cameraPort_ &&
         rtspPort_ == o.rtspPort_ && cameraChannel_ == o.cameraChannel_ && useTemplatesURL_ == o.useTemplatesURL_ &&
         cycleVideoImages_ == o.cycleVideoImages_ && videoImagesURLs_ == o.videoImagesURLs_ &&
         sourceFileName_ == o.sourceFileName_ && webCamDeviceIndex_ == o.webCamDeviceIndex_ &&
         desktopMode_ == o.desktopMode_ && desktopZoomPercent_ == o.desktopZoomPercent_ &&
         videoResolution_ == o.videoResolution_ && rotation_ == o.rotation_ && smoothImage_ == o.smoothImage_ &&
         latency_ == o.latency_ && jpegIntegrity_ == o.jpegIntegrity_ && mjpegTimeOut_ == o.mjpegTimeOut_ &&
         loginPrompt_ == o.loginPrompt_ && proxy_ == o.proxy_ && ffmpeg_.SameValues(o.ffmpeg_) &&
         gstreamer_.SameValues(o.gstreamer_);
}

TVsCameraState TVsCamera::CameraState() const {
  if (!startRecorded_ && !webCamStarted_ && httpThread_ == nullptr && rtspThread_ == nullptr && !GStreamerActive())
    return TVsCameraState::Stopped;
  return framesArrived_ ? TVsCameraState::Playing : TVsCameraState::Starting;
}

void TVsCamera::StreamEnded(TObject* Thread) {
  if (destroying_) {
    if (Thread == httpThread_) httpThread_ = nullptr;
    if (Thread == rtspThread_) rtspThread_ = nullptr;
    return;
  }
  auto* grab = dynamic_cast<TVsGrabThread*>(Thread);
  const bool current = grab != nullptr && (grab == httpThread_ || grab == rtspThread_);
  // Pictures the stream read between the stop and its end are dropped, not shown after it; so are
  // those still on their way when the stream ends by itself (the camera went away): the views are
  // told the stream ended, and no late picture may bring the last one back.
  if (stopped_ || current) ResetPipeline();
  ClearStopped();
  if (!current) return;
  lastStatus_ = grab->GotData.load();
  (grab == httpThread_ ? httpThread_ : rtspThread_) = nullptr;
  framesArrived_ = false;
  const int status = lastStatus_ ? 0 : 1;
  if (OnEndVideoStream) OnEndVideoStream(this, status);
  NotifyViewsStopped(status);
}

void TVsCamera::PushFrame(const TVsMCustomBitmap& Frame) {
  if (stopping_ || Frame.IsEmpty() || CameraState() == TVsCameraState::Stopped || !pipeline_) return;
  if (!framesArrived_.exchange(true)) TThread::Queue(nullptr, [this] { DoStartVideoStream(); });
  pipeline_->StartStages();
  pipeline_->Draw().AddFrame(Frame);
}

void TVsCamera::PushFrameTaking(TVsMCustomBitmap& Frame) {
  if (stopping_ || Frame.IsEmpty() || CameraState() == TVsCameraState::Stopped || !pipeline_) return;
  if (!framesArrived_.exchange(true)) TThread::Queue(nullptr, [this] { DoStartVideoStream(); });
  pipeline_->StartStages();
  // A decoder's picture that only views take is drawn here in its turn: no wake-up of the draw
  // thread per picture.
  pipeline_->Draw().AddFrameTaking(Frame, true);
}

bool TVsCamera::PicturesWanted() const { return pipeline_ && pipeline_->Draw().FramesWanted(); }

void TVsCamera::PictureLeftUndecoded() {
  if (stopping_ || CameraState() == TVsCameraState::Stopped || !pipeline_) return;
  if (!framesArrived_.exchange(true)) TThread::Queue(nullptr, [this] { DoStartVideoStream(); });
  pipeline_->Decode().CountLeftUndecoded();
}

void TVsCamera::DoStartVideoStream() {
  if (OnStartVideoStream) OnStartVideoStream(this);
}

void TVsCamera::NotifyViewsStarting() {
  for (TVsSourceView* view : Views()) view->SourceStarting();
  for (TVsFrameReceiver* receiver : Receivers()) receiver->SourceStarting(this);
}

void TVsCamera::NotifyViewsStopped(int Status) {
  for (TVsSourceView* view : Views()) view->SourceStopped();
  for (TVsFrameReceiver* receiver : Receivers()) receiver->SourceStopped(this, Status);
}

void TVsCamera::ClearViews() {
  for (TVsSourceView* view : Views()) view->ClearPicture();
}

void TVsCamera::ResetPipeline() {
  if (pipeline_) pipeline_->Clear();
  ClearViews();
}

void TVsCamera::ConfigurePipeline() {
  if (!pipeline_) return;
  TVsDecodeImage& decode = pipeline_->Decode();
  decode.StreamStarted = false;
  decode.OnStreamStart = [this] {
    framesArrived_ = true;
    DoStartVideoStream();
  };
  decode.JpegIntegrity = jpegIntegrity_;
  decode.SetFrameRate(FramePerSec());
  TVsDrawImage& draw = pipeline_->Draw();
  draw.SetOnGetImage(OnGetImage);
  draw.SetOnGetRegions(OnGetRegions);
  draw.SetMotionDetection(motion_);
  draw.SetSmoothImage(smoothImage_);
  draw.SetRotation(rotation_);
  draw.SetLatency(latency_);
}

void TVsCamera::SetLatency(std::uint16_t Value) {
  latency_ = Value;
  if (pipeline_) pipeline_->Draw().SetLatency(Value);
}

void TVsCamera::SetSmoothImage(bool Value) {
  smoothImage_ = Value;
  if (pipeline_ && !Designing()) pipeline_->Draw().SetSmoothImage(Value);
}

void TVsCamera::SetRotation(TVsRotation Value) {
  rotation_ = Value;
  if (pipeline_ && !Designing()) pipeline_->Draw().SetRotation(Value);
}

void TVsCamera::SetJpegIntegrity(TVsJpegIntegrity Value) {
  jpegIntegrity_ = Value;
  if (pipeline_) pipeline_->Decode().JpegIntegrity = Value;
}

void TVsCamera::SetToFile(bool Value) {
  if (Value == toFile_) return;
  toFile_ = Value;
  if (pipeline_) pipeline_->Draw().SetToFile(filename_, Value);
}

void TVsCamera::SetMotionDetection(TVsMotionAnalysis* Value) {
  motion_ = Value;
  if (pipeline_) pipeline_->Draw().SetMotionDetection(Value);
}

void TVsCamera::SetOnGetRegions(TVsGetRegionsEvent Handler) {
  OnGetRegions = std::move(Handler);
  if (pipeline_) pipeline_->Draw().SetOnGetRegions(OnGetRegions);
}

void TVsCamera::SetFramePerSec(double Value) {
  TVsVideoSource::SetFramePerSec(Value);
  SetVideoResolution(videoResolution_);
  if (pipeline_) pipeline_->Decode().SetFrameRate(FramePerSec());
  if (httpThread_ != nullptr) httpThread_->SetFrameRate(FramePerSec());
  if (rtspThread_ != nullptr) rtspThread_->SetFrameRate(FramePerSec());
  if (localSource_) localSource_->SetFramePerSec(FramePerSec());
  if (webCam_) webCam_->SetFramePerSec(FramePerSec());
}

int TVsCamera::GetFrameCounter() const {
  TVsMBitmap last;
  return pipeline_ && pipeline_->Draw().CopyLastFrame(last) ? last.FrameCounter() : 0;
}

std::int64_t TVsCamera::GetFrameTime() const { return pipeline_ ? pipeline_->Draw().LastFrameTime() : 0; }

void TVsCamera::DoLogin(TObject* Sender, const std::string& Realm, std::string& UserName, std::string& Password,
                        bool& Proceed) {
  if (OnLogin) {
    OnLogin(Sender, Realm, UserName, Password, Proceed);
    return;
  }
  Proceed = ShowLoginDialog(Realm, UserName, Password);
}

bool TVsCamera::ShowLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password) {
  TfrmVsLogin form(Application);
  form.Localize(language_);
  form.SetCaption(Caption);
  form.txtUsername->SetText(UserName);
  form.txtPassword->SetText(Password);
  if (form.ShowModal() != mrOk) return false;
  UserName = form.txtUsername->Text();
  Password = form.txtPassword->Text();
  return true;
}

void TVsCamera::WindowProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == 100) {
    RepeatMove();
    return;
  }
  DefWindowProc(Message);
}

void TVsCamera::ReportDataReceived(TObject*, const void*, std::size_t ByteCount, int, int) {
  if (frameInfoHandler_ && windowKey_ != 0) PostTextMessage(windowKey_, url_, static_cast<std::uint32_t>(ByteCount));
}

std::uint32_t TVsCamera::DoNeedData(TObject*, void* Buffer) { return OnNeedData ? OnNeedData(this, Buffer) : 0; }

void TVsCamera::FrameInfoMessage(TMessage& Message) {
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  if (frameInfoHandler_) frameInfoHandler_(this, text != nullptr ? text : "", static_cast<std::int64_t>(Message.WParam));
}

bool TVsCamera::GetCaptionInfo(int Language, TCaptionInfo& Info) const {
  const auto language = static_cast<TVsMLanguage>(Language);
  Info = TCaptionInfo{};
  Info.UrlEmpty = url_.empty();
  std::string address;
  switch (deviceType_) {
    case vsdtIPCamera:
      if (!url_.empty())
        address = " [" + url_ + "]";
      else if (!cameraHost_.empty())
        address = " [" + cameraHost_ + (cameraPort_ != 0 ? ":" + std::to_string(cameraPort_) : "") + "]";
      break;
    case vsdtWebCamera: address = " [" + LanguageString(language, 9) + "]"; break;
    case vsdtDesktop: address = " [" + LanguageString(language, 10) + "]"; break;
    case vsdtFile: {
      const std::size_t slash = sourceFileName_.find_last_of("/\\");
      address = " [" + (slash == std::string::npos ? sourceFileName_ : sourceFileName_.substr(slash + 1)) + "]";
      break;
    }
    case vsdtRTSP:
    case vsdtHTTP: address = " [" + url_ + "]"; break;
    case vsdtUserData: break;
  }
  Info.Address = address;
  return true;
}
