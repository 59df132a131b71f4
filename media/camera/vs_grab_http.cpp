/*
 * Runs the receiving side of a network camera on its own thread. When a stream player object could
 * be made, Run plays through it first and turns to GrabLoop only if the player ends with an error
 * on an MJPEG camera; without a player it goes straight to GrabLoop. The HTTP loop nests three
 * levels: GrabLoop opens connections, RequestPass sends one GET and judges the status, and
 * ReadLoop moves the body into the camera's pipeline. Stop may come from another thread, so the
 * loops and sleeps watch stopping_, and an abort flag shared under handleLock_ cuts network waits
 * short. Camera handlers mostly run through Synchronize, which holds the grab thread until they
 * return.
 */
#include "media/camera/vs_grab_http.h"

#include <algorithm>
#include <cmath>

#include "media/camera/vs_pipeline.h"
#include "media/core/vs_messages.h"
#include "media/core/vs_runtime.h"
#include "media/http/vs_auth.h"
#include "media/http/vs_url.h"

namespace {

constexpr std::size_t kReadBufferSize = 256 * 1024;
// A read gets at least this much room behind the bytes held.
constexpr std::size_t kLeastReadRoom = 65536;
constexpr std::uint32_t kMaxBackoff = 1000;

// Milliseconds per frame: 25 gives 40, 29.97 gives 33. The lower bound keeps a rate of zero or
// less from dividing by zero; it yields 10,000,000 ms, which still fits the result. Rates above
// 2000 round to 0, which means no pause at all.
std::uint32_t IntervalOf(double Rate) {
  return static_cast<std::uint32_t>(std::nearbyint(1000.0 / std::max(Rate, 0.0001)));
}

}  // namespace

// ---- shared part

TVsCamThreadWithFFMPEG::TVsCamThreadWithFFMPEG(TVsGrabThreadParams Params)
    : TVsGrabThread(std::move(Params)),
      camera_(this->Params().Camera),
      frameInterval_(IntervalOf(this->Params().FramePerSec)),
      user_(this->Params().UserName),
      password_(this->Params().Password) {
  SetFreeOnTerminate(true);
}

// The player's callbacks hold a bare pointer to this object, so it must outlive the run that may
// call them.
TVsCamThreadWithFFMPEG::~TVsCamThreadWithFFMPEG() {
  while (ffmpegRunning_) SleepWithSync(500);
}

void TVsCamThreadWithFFMPEG::Stop() {
  TVsGrabThread::Stop();
  // Set before the lock is taken. SetActiveHandle looks at stopping_ under the same lock, so
  // whichever of the two comes first, the abort flag gets raised: either Stop finds abort_ here,
  // or the thread finds stopping_ there.
  stopping_ = true;
  if (ffmpeg_) ffmpeg_->Abort();
  std::lock_guard<std::mutex> guard(handleLock_);
  if (abort_) abort_->store(1);
}

void TVsCamThreadWithFFMPEG::SetFrameRate(double Rate) { frameInterval_ = IntervalOf(Rate); }

void TVsCamThreadWithFFMPEG::SetActiveHandle(TInet* Handle) {
  std::lock_guard<std::mutex> guard(handleLock_);
  // The flag is held by shared ownership, so Stop can still store into it while the thread is
  // closing the handle it came from.
  abort_ = Handle != nullptr ? Handle->Abort : nullptr;
  if (abort_ && stopping_) abort_->store(1);
}

void TVsCamThreadWithFFMPEG::Run() {
  NameThreadForDebugging();
  // The camera configured its pipeline before it started the thread.
  GotData = false;
  if (ffmpeg_) {
    RunFFmpeg();
    // A result of 0 is a regular end and starts no second attempt. It is also what remains when
    // the URL is empty, as RunFFmpeg then returns before touching the result.
    if (ffmpegResult_ != 0 && camera_->VideoFormat() == vsvfMJPEG) GrabLoop();
  } else {
    GrabLoop();
  }
  SetActiveHandle(nullptr);
}

void TVsCamThreadWithFFMPEG::CreateFFmpegObject() {
  ffmpeg_ = camera_->NewStreamPlayer();
  // Without a player ffmpeg_ stays null, and Run takes that as the sign to use GrabLoop.
  if (!ffmpeg_) return;
  TVsFFMpegProperty& p = camera_->FFMpegProperty();
  TVsStreamPlayerLink& f = *ffmpeg_;
  f.Threads = p.Threads();
  f.RTSPTransport = p.RTSPTransport();
  f.RTSPFlags = p.RTSPFlags();
  f.TimeOut = p.TimeOut();
  f.Video = p.Video();
  f.Audio = p.Audio();
  f.MaxDelay = p.MaxDelay();
  f.STimeout = p.STimeout();
  f.RecvBufferSize = p.RecvBufferSize();
  f.TcpNodelay = p.TcpNodelay();
  f.BufferSize = p.UdpFifoBufferSize();
  f.OverrunNonfatal = p.OverrunNonfatal();
  f.UseVideoScale = p.UseVideoScale();
  f.VideoWidth = p.VideoWidth();
  f.VideoHeight = p.VideoHeight();
  f.VideoFilter = p.VideoFilter();
  f.ProbeSize = p.ProbeSize();
  f.UseFFMpegProperty = p.UseFFMpegProperty();
  f.SetOptions(p.HasCustomProperties() ? p.CustomProperties() : nullptr);
  f.FrameDrop = p.FrameDrop();
  PrepareFFmpegRun();
}

// Called when the player is made and again at the start of RunFFmpeg. The second call takes up
// proxy settings and login prompt changes made in between, and puts back a frame callback that was
// detached.
void TVsCamThreadWithFFMPEG::PrepareFFmpegRun() {
  TVsStreamPlayerLink& f = *ffmpeg_;
  camera_->ExpandUrlTemplate(Params().URL, f.Url);
  f.UserName = user_;
  f.Password = password_;
  f.HttpPort = Params().Port;
  f.RtspPort = camera_->RTSPPort();
  const TVsProxyProperty proxy = camera_->ProxyProperty();
  f.ProxyUsed = proxy.ProxyMode != vsmNoProxy;
  f.ProxyHost = proxy.Host;
  f.ProxyPort = proxy.Port;
  f.ProxyUserName = proxy.Username;
  f.ProxyPassword = proxy.Password;
  f.OnStatus = [this](TObject*, int State) { FFmpegStatus(State); };
  f.OnText = IgnoreFFmpegText;
  f.OnFrame = [this](TObject*, TVsMBitmap& Bitmap) { return FFmpegFrame(Bitmap); };
  // Pictures that only the views take come at the size the largest view draws them.
  f.CoverSize = [this](int Width, int Height) {
    TVsGetData* pipeline = camera_->Pipeline();
    return pipeline ? pipeline->Decode().ViewsNeed(Width, Height) : TSize{0, 0};
  };
  // MJPEG pictures nobody sees are left undecoded; they count as arrived and as progress.
  f.PicturesWanted = [this] { return camera_->PicturesWanted(); };
  f.OnLeftUndecoded = [this](TObject*) { FFmpegLeftUndecoded(); };
  // The login callback is set or cleared explicitly, since the player object is kept between calls
  // and would otherwise hold on to an earlier choice.
  if (camera_->LoginPrompt())
    f.OnLogin = [this](TObject*, const std::string& Realm, std::string& User, std::string& Password, bool& Proceed) {
      FFmpegLogin(Realm, User, Password, Proceed);
    };
  else
    f.OnLogin = nullptr;
  f.OnLoginFailed = [this](TObject*, const std::string& Url) {
    Synchronize([this, Url] {
      if (camera_->OnLoginFailed) camera_->OnLoginFailed(camera_, Url);
    });
  };
}

void TVsCamThreadWithFFMPEG::FFmpegStatus(int State) {
  // The first picture reports the stream start (PushFrame); an end detaches the pictures.
  if (State == 4 || State == 5) DetachFFmpegFrames();
}

void TVsCamThreadWithFFMPEG::FFmpegLogin(const std::string& Realm, std::string& User, std::string& Password,
                                         bool& Proceed) {
  LoginSync(Realm, User, Password);
  Proceed = loginConfirmed_;
}

void TVsCamThreadWithFFMPEG::IgnoreFFmpegText(TObject*, int, const std::string&) {}

void TVsCamThreadWithFFMPEG::ProgressSync(int BytesRead) {
  Synchronize([this, BytesRead] {
    // The handler is tested again here, on the main thread, because it may have been removed since
    // the grab thread looked.
    if (camera_->OnProgress) camera_->OnProgress(this, BytesRead);
  });
}

void TVsCamThreadWithFFMPEG::RunFFmpeg() {
  if (Params().URL.empty()) return;
  ffmpegRunning_ = true;
  // Clears the flag on every way out, an exception included; the destructor would otherwise wait
  // for it forever.
  struct Clear {
    std::atomic<bool>& flag;
    ~Clear() { flag = false; }
  } clear{ffmpegRunning_};
  PrepareFFmpegRun();
  // Preset to end-of-file so that the loop below is entered. Any other result, 0 included, ends
  // it.
  ffmpegResult_ = VsStreamEof;
  while (!stopping_ && !Terminated() && ffmpegResult_ == VsStreamEof) {
    ffmpeg_->Play();
    ffmpegResult_ = ffmpeg_->LastError();
    // The end of the stream detached the frame callback through FFmpegStatus, so it has to be set
    // again before the next Play.
    if (ffmpegResult_ == VsStreamEof)
      ffmpeg_->OnFrame = [this](TObject*, TVsMBitmap& Bitmap) { return FFmpegFrame(Bitmap); };
  }
}

bool TVsCamThreadWithFFMPEG::FFmpegFrame(TVsMBitmap& Bitmap) {
  if (stopping_ || Terminated()) return false;
  if (camera_->Pipeline() == nullptr) return false;
  VsSwallow("a decoded picture", [&] {
    // Its pixels travel on; the decoder writes the next picture into the memory given back.
    camera_->PushFrameTaking(Bitmap);
    if (camera_->OnProgress) ProgressSync(requestBytes_);
  });
  return true;
}

void TVsCamThreadWithFFMPEG::FFmpegLeftUndecoded() {
  if (stopping_ || Terminated()) return;
  camera_->PictureLeftUndecoded();
  if (camera_->OnProgress) ProgressSync(requestBytes_);
}

void TVsCamThreadWithFFMPEG::DetachFFmpegFrames() {
  if (!ffmpeg_) return;
  // The frame callback is read by the FFmpeg loop on this thread, which waits here meanwhile.
  Synchronize([this] { ffmpeg_->OnFrame = nullptr; });
}

void TVsCamThreadWithFFMPEG::LoginSync(const std::string& Realm, std::string& User, std::string& Password) {
  bool proceed = false;
  // The locals and the caller's strings can be captured by reference because Synchronize returns
  // only after the question was answered. User and Password are changed in place.
  Synchronize([&] { camera_->DoLogin(camera_, Realm, User, Password, proceed); });
  loginConfirmed_ = proceed;
}

void TVsCamThreadWithFFMPEG::PostDataReceived(const std::string& Host, int Count) {
  if (DataReceivedHandler && camera_->WindowKey() != 0)
    PostTextMessage(camera_->WindowKey(), Host, static_cast<std::uint32_t>(Count));
}

// ---- HTTP loop

TVsCamHTTPGetThread::TVsCamHTTPGetThread(TVsGrabThreadParams Params)
    : TVsCamThreadWithFFMPEG(std::move(Params)),
      cycleImages_(this->Params().CycleVideoImages),
      imageIndex_(this->Params().ImageIndex) {
  // A camera that cycles through picture paths needs a new GET per picture, which the HTTP loop
  // provides, so no player is made for it.
  if (!cycleImages_ && camera_->FFMpegProperty().UseFFMpeg() && camera_->FFmpegAvailable())
    CreateFFmpegObject();
}

void TVsCamHTTPGetThread::Stop() {
  // Cleared first, so an ImageIndexSync that runs after this finds no handler to call.
  ImageIndexChanged = nullptr;
  TVsCamThreadWithFFMPEG::Stop();
}

// Returns the path for this request and moves the index on to the next one. With three entries and
// index 2, the third path is returned and 0 is stored and reported. An index outside the list
// starts again at 0, and an empty list leaves the base path as it is.
std::string TVsCamHTTPGetThread::NextPath(const std::string& BasePath) {
  if (!cycleImages_) return BasePath;
  const std::vector<std::string>& list = Params().ImageURLs;
  std::string path = BasePath;
  if (!list.empty()) {
    const int count = static_cast<int>(list.size());
    if (imageIndex_ < 0 || imageIndex_ >= count) imageIndex_ = 0;
    path = BasePath + list[static_cast<std::size_t>(imageIndex_)];
    imageIndex_ = (imageIndex_ + 1) % count;
  }
  ImageIndexSync();
  return path;
}

void TVsCamHTTPGetThread::ImageIndexSync() {
  const int index = imageIndex_;
  Synchronize([this, index] {
    if (ImageIndexChanged) ImageIndexChanged(index);
  });
}

void TVsCamHTTPGetThread::GrabLoop() {
  const std::string& url = Params().URL;
  std::string host, basePath;
  int port = 80;
  SplitUrlPort(url, 80, host, basePath, port);
  if (url.empty() || host.empty()) return;
  host_ = host;
  int attempts = std::max(LoginAttemptCount.load(), 1);
  const TVsProxyProperty proxy = camera_->ProxyProperty();
  proxyUser_ = proxy.Username;
  proxyPassword_ = proxy.Password;
  buffer_.reserve(kReadBufferSize);

  bool reconnect = true;
  while (reconnect && !stopping_ && !Terminated()) {
    // Only a pass that ends with Reconnect sets this again, so a failed connect or a Leave ends
    // the whole loop.
    reconnect = false;
    // Decode errors are counted per connection. backoff_ is deliberately not reset here: its
    // pauses must go on growing across reconnects that bring no picture.
    decodeErrors_ = 0;
    errorSeen_ = false;
    // The proxy named in the camera's proxy settings.
    std::string proxyText;
    if (proxy.ProxyMode != vsmNoProxy && !proxy.Host.empty())
      proxyText = proxy.Port != 0 ? proxy.Host + ":" + std::to_string(proxy.Port) : proxy.Host;
    const std::string& agent = Params().Agent;
    TInet* base = InetOpen(agent, proxyText);
    if (base == nullptr) break;
    // Registered before connecting, so that Stop can already interrupt the connect. stopping_ is
    // looked at again below, since Stop may have come while the handle was being opened.
    SetActiveHandle(base);
    if (!proxyUser_.empty()) {
      InetSetOption(base, INET_OPTION_PROXY_USERNAME, proxyUser_);
      InetSetOption(base, INET_OPTION_PROXY_PASSWORD, proxyPassword_);
    }
    if (!stopping_) {
      SetTimeOutProfile(base, camera_->MJPEGTimeOut());
      TInet* connection = InetConnect(base, host, static_cast<std::uint16_t>(port), user_, password_, INET_SERVICE_HTTP);
      int sendFailures = 0;
      while (connection != nullptr && !stopping_ && !Terminated()) {
        const PassEnd end = RequestPass(connection, NextPath(basePath), attempts, sendFailures);
        if (end == PassEnd::Leave) break;
        if (end == PassEnd::Reconnect) {
          reconnect = true;
          ++reconnects_;
          break;
        }
      }
      if (connection != nullptr) InetCloseHandle(connection);
    }
    // Taken back before the handle is closed, so Stop no longer aims at a handle that is going
    // away.
    SetActiveHandle(nullptr);
    InetCloseHandle(base);
  }
  TVsGetData* pipeline = camera_->Pipeline();
  if (pipeline == nullptr || !pipeline->Decode().StreamStarted) DetachFFmpegFrames();
}

// One GET from request to close. Next means another request on the same connection (after an
// answered login, a failed read or a failed send), Reconnect asks for a new connection, and Leave
// ends the grab loop.
TVsCamHTTPGetThread::PassEnd TVsCamHTTPGetThread::RequestPass(TInet* Connection, const std::string& Path,
                                                               int& Attempts, int& SendFailures) {
  TInet* request = InetOpenRequest(Connection, "GET", Path);
  PassEnd end = PassEnd::Next;
  bool sent = !stopping_ && request != nullptr && InetSendRequest(request);
  // A proxy that refused to open the tunnel without a login answers like a 407 to the request.
  const bool tunnelRefused = !sent && !stopping_ && request != nullptr && !request->ProxyHost.empty() &&
                             !request->Tunnelled && request->Status == 407;
  if (sent || tunnelRefused) {
    SendFailures = 0;
    int status = 407;
    if (sent)
      InetQueryStatus(request, status);
    else
      ParseChallenge(request->ResponseHeader, request->Server, request->ProxyAuth);  // the proxy's realm
    bool loginFailed = false, ok = false;
    if (status == 401 || status == 407) {
      loginFailed = !AnswerLogin(Connection, request, status == 407, Attempts);
    } else if (status == 403 || status == 404 || status == 405 || status == 500 || status == 501) {
      // These answers are taken as final: the flag ends this pass, the connection loop and the
      // reconnect loop alike.
      stopping_ = true;
    } else {
      ok = true;
      // An accepted request gives back the full number of attempts, so only refusals in a row use
      // them up.
      Attempts = LoginAttemptCount;
    }
    if (loginFailed) {
      if (camera_->OnLoginFailed) VsSwallow("OnLoginFailed of a camera", [&] { camera_->OnLoginFailed(camera_, Params().URL); });
      InetCloseHandle(request);
      return PassEnd::Leave;
    }
    if (!stopping_ && ok) {
      TVsGetData* pipeline = camera_->Pipeline();
      // Pictures left undecoded count too; otherwise a camera nobody is watching would look like
      // one that delivers nothing and be slowed down.
      const auto pictures = [pipeline] { return pipeline->Decode().Decoded() + pipeline->Decode().LeftUndecoded(); };
      const std::uint64_t picturesBefore = pipeline != nullptr ? pictures() : 0;
      if (ReadLoop(request)) {
        end = PassEnd::Reconnect;
        // A stream that closed without a picture (an error page) is asked again after a pause
        // that grows to about a second, not at once.
        if (pipeline != nullptr && pictures() == picturesBefore) {
          BackOff();
        } else {
          backoff_ = 0;
        }
      }
      // A stream stopped on request counts as delivered.
      GotData = requestBytes_ != 0 || stopping_;
    }
  } else if (!stopping_) {
    // Five failed sends in a row give up. Starting from no back-off, the four before that pause
    // 50, 100, 200 and 400 ms. A request that gets through sets the count back to 0.
    if (++SendFailures >= 5) end = PassEnd::Leave;
    else
      BackOff();
  }
  if (request != nullptr) InetCloseHandle(request);
  if (stopping_ || Terminated() || request == nullptr) return end == PassEnd::Reconnect ? end : PassEnd::Leave;
  return end;
}

bool TVsCamHTTPGetThread::AnswerLogin(TInet* Connection, TInet* Request, bool ProxyQuestion, int& Attempts) {
  // Cleared first, because a 401 on a camera without a login prompt asks nobody; the old answer
  // would then pass for a new one.
  loginConfirmed_ = false;
  if (ProxyQuestion)
    ProxyLoginSync(Request->ProxyAuth.Realm);
  else if (camera_->LoginPrompt())
    LoginSync(Request->Server.Realm, user_, password_);
  if (Attempts == 0 || !loginConfirmed_) return false;
  --Attempts;
  if (ProxyQuestion) {
    InetSetOption(Connection, INET_OPTION_PROXY_USERNAME, proxyUser_);
    InetSetOption(Connection, INET_OPTION_PROXY_PASSWORD, proxyPassword_);
    Request->ProxyAuth.TryCount = 0;
  } else {
    // Set on the connection rather than on the request, which is closed after this pass; the next
    // request is opened from the connection.
    InetSetOption(Connection, INET_OPTION_USERNAME, user_);
    InetSetOption(Connection, INET_OPTION_PASSWORD, password_);
    Request->Server.TryCount = 0;
  }
  return true;
}

void TVsCamHTTPGetThread::ProxyLoginSync(const std::string& Realm) {
  bool proceed = true;
  Synchronize([&] {
    if (camera_->OnLogin)
      camera_->OnLogin(camera_, Realm, proxyUser_, proxyPassword_, proceed);
    else
      proceed = camera_->ShowLoginDialog(Realm, proxyUser_, proxyPassword_);
  });
  loginConfirmed_ = proceed;
}

void TVsCamHTTPGetThread::BackOff() {
  // 50, 100, 200, ... up to about a second while failures follow each other.
  backoff_ = std::min(kMaxBackoff, backoff_ == 0 ? 50u : backoff_ * 2);
  // Sleeps in steps of 10 ms so that a stop is noticed soon, even in a pause of a second.
  for (std::uint32_t slept = 0; slept < backoff_ && !stopping_; slept += 10) SleepWithSync(10);
}

// Returns true when the response ended or too many pictures failed, which makes the caller
// reconnect. A failed read or a stop returns false, and after a failed read the next GET uses the
// same connection.
bool TVsCamHTTPGetThread::ReadLoop(TInet* Request) {
  requestBytes_ = 0;
  TVsGetData* pipeline = camera_->Pipeline();
  // What an earlier response left unfinished is no part of this one.
  buffer_.clear();
  while (!stopping_ && !Terminated()) {
    int count = 0;
    // Each read lands behind the bytes of the picture still being received, in the buffer that
    // goes on to the decoder once the picture is complete; room is made without clearing it.
    // A buffer with room enough is read into as it is (buffers circulate through the pipeline
    // and keep their room), a fuller one is exchanged for a roomier one.
    const std::size_t held = buffer_.size();
    // With 200,000 bytes held in a buffer of 262,144, only 62,144 are free, so a new one with room
    // for 462,144 takes over the held bytes. Checking this before each read also keeps the room
    // passed to the read above zero.
    if (buffer_.capacity() - held < kLeastReadRoom) {
      TVsByteBuffer roomier;
      roomier.reserve(held + kReadBufferSize);
      AppendBytesTo(roomier, buffer_.data(), held);
      buffer_.swap(roomier);
    }
    const int room = static_cast<int>(std::min(buffer_.capacity() - held, kReadBufferSize));
    buffer_.resize(held + static_cast<std::size_t>(room));
    const bool read = InetReadData(Request, buffer_.data() + held, room, count);
    // Cut back to what really arrived, even after a failed read; the bytes behind that were never
    // written. The lower bound keeps a negative count from shrinking the held part.
    buffer_.resize(held + static_cast<std::size_t>(std::max(count, 0)));
    lastReadCount_ = count;
    if (!read) {
      // A read that failed (time-out, socket error): the next GET follows after a pause.
      BackOff();
      break;
    }
    // A successful read of no bytes marks the end of the response.
    if (count == 0) return true;
    PostDataReceived(host_, count);
    // Chunks reach the pipeline at most once per frame interval.
    std::uint32_t now = TickCount();
    if (!paced_) {
      paced_ = true;
      paceTick_ = now;
    }
    // Read once, since SetFrameRate may change it from another thread between the comparison and
    // the subtraction below.
    const std::uint32_t interval = frameInterval_;
    // Unsigned subtraction stays right when the tick counter wraps past zero.
    const std::uint32_t since = now - paceTick_;
    if (since < interval && !Terminated()) {
      const std::uint32_t wait = std::max<std::uint32_t>(1, interval - since);
      // With an interval of 40 ms and 15 ms gone by, the wait is 25 ms, slept as 20 and 5 so that
      // a stop is seen between the steps.
      for (std::uint32_t slept = 0; slept < wait && !stopping_;) {
        const std::uint32_t step = std::min<std::uint32_t>(wait - slept, 20);
        SleepWithSync(step);
        slept += step;
      }
    }
    paceTick_ = now;
    if (pipeline != nullptr) {
      // held tells the pipeline where the new bytes begin. The buffer may come back as a different
      // one, so its size and data must be looked up afresh for the next read.
      pipeline->TakeReceived(buffer_, held);
      // Every failed picture counts, however many failed since the last look.
      for (std::uint32_t e = pipeline->Decode().DecodeErrors.exchange(0); e > 0; --e) {
        // The first failure, or one more than a minute after the last, sets the count to 0 and the
        // following ones add to it. So the seventh failure in such a chain brings it to 6 and asks
        // for a reconnect.
        if (!errorSeen_ || now - lastErrorTick_ > 60000)
          decodeErrors_ = 0;
        else
          ++decodeErrors_;
        errorSeen_ = true;
        if (decodeErrors_ > 5) return true;
        lastErrorTick_ = now;
      }
    } else {
      buffer_.clear();
    }
    requestBytes_ += count;
    if (camera_->OnProgress) ProgressSync(requestBytes_);
  }
  return false;
}
