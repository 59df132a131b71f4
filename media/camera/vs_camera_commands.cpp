/*
 * Turns URL templates into camera addresses and sends HTTP GET requests to an IP camera, in the
 * calling thread or on a command thread. Both ways go through RunCamRequest, which polls a
 * caller-supplied test so that a stop or shutdown can end the work between network steps. A
 * command marks the camera busy, runs one or two URLs on its thread, and hands the outcome to an
 * end handler that records the status and clears the busy state. Checks and text reads refuse to
 * start while that state is set.
 */
#include "media/camera/vs_camera_commands.h"

#include <algorithm>
#include <cctype>

#include "media/camera/vs_camera.h"
#include "media/core/vs_messages.h"
#include "media/http/vs_url.h"
#include "platform/kernel/application.h"
#include "platform/base/sysutils.h"

namespace {

// Every occurrence of What, in any case.
void ReplaceAll(std::string& Text, const std::string& What, const std::string& By) {
  // An empty search text would match at each position, so it is turned away first.
  if (What.empty()) return;
  const std::string what = LowerCase(What);
  std::string lower = LowerCase(Text);
  std::size_t at = 0;
  while ((at = lower.find(what, at)) != std::string::npos) {
    Text.replace(at, What.size(), By);
    // The lower-case copy gets the same edit as Text, so an offset found in one stays valid in the
    // other.
    lower.replace(at, What.size(), LowerCase(By));
    // Stepping past the inserted text keeps a By that itself contains What from being replaced
    // again without end.
    at += By.size();
  }
}

// An empty result means no proxy. Port 0 leaves the host alone: host "p" gives "p:8080" with port
// 8080, and "p" with port 0.
std::string ProxyTextOf(const TVsProxyProperty& Proxy) {
  if (Proxy.ProxyMode == vsmNoProxy || Proxy.Host.empty()) return {};
  return Proxy.Port != 0 ? Proxy.Host + ":" + std::to_string(Proxy.Port) : Proxy.Host;
}

TVsCamRequest RequestOf(TVsCamera& Camera, const std::string& Url, const std::string& User, const std::string& Password,
                        const std::string& Agent) {
  TVsCamRequest r;
  r.Url = Url;
  r.Agent = Agent;
  r.UserName = User;
  r.Password = Password;
  r.ProxyText = ProxyTextOf(Camera.ProxyProperty());
  r.ProxyUser = Camera.ProxyProperty().Username;
  r.ProxyPassword = Camera.ProxyProperty().Password;
  r.TimeOut = Camera.SearchHTTPTimeOut();
  return r;
}

}  // namespace

// Returns true once the server has answered with something other than a refused login, so a 404 or
// 500 status still counts as success. Body and OnRead may be empty; without Body the reply is not
// read at all.
bool RunCamRequest(const TVsCamRequest& R, const std::function<bool()>& Gone, std::string* Body,
                   const std::function<void(const std::string& Host, int Count)>& OnRead) {
  std::string host, path;
  int port = 80;
  SplitUrlPort(R.Url, 80, host, path, port);
  if (R.Url.empty() || host.empty()) return false;
  TInet* h = InetOpen(R.Agent, R.ProxyText);
  if (h == nullptr) return false;
  bool ok = false;
  // The same handle is closed once per level opened. A failed connect leaves 1 close, a failed
  // open of the request 2, and a request that was opened 3.
  int levels = 1;  // closes owed
  if (!Gone()) {
    SetTimeOutProfile(h, R.TimeOut);
    if (InetConnect(h, host, static_cast<std::uint16_t>(port), R.UserName, R.Password, INET_SERVICE_HTTP) != nullptr) {
      ++levels;
      if (!Gone() && InetOpenRequest(h, "GET", path) != nullptr) {
        ++levels;
        if (!Gone() && InetSendRequest(h)) {
          int status = 0;
          InetQueryStatus(h, status);
          // A 401 gets the camera login and a 407 the proxy login, then the request is sent once
          // more on the same handle. A second 401 or 407 ends in failure, so wrong credentials
          // cannot cause a loop.
          if (status == 401 || status == 407) {
            if (status == 401) {
              InetSetOption(h, INET_OPTION_USERNAME, R.UserName);
              InetSetOption(h, INET_OPTION_PASSWORD, R.Password);
            } else {
              InetSetOption(h, INET_OPTION_PROXY_USERNAME, R.ProxyUser);
              InetSetOption(h, INET_OPTION_PROXY_PASSWORD, R.ProxyPassword);
            }
            ok = !Gone() && InetSendRequest(h) && InetQueryStatus(h, status) && status != 401 && status != 407;
          } else {
            ok = true;
          }
          ok = ok && !Gone();
          if (ok && Body != nullptr) {
            char buffer[4097];
            int count = 0;
            while (InetReadData(h, buffer, sizeof buffer, count) && count > 0) {
              Body->append(buffer, static_cast<std::size_t>(count));
              // The search covers the whole text so far, so a phrase split across two reads is
              // still found. The block that completes it stays in Body, but OnRead is not called
              // for it.
              if (LowerCase(*Body).find("404 not found") != std::string::npos) break;
              if (OnRead) OnRead(host, count);
            }
          }
        }
      }
    }
  }
  while (levels-- > 0) InetCloseHandle(h);
  return ok;
}

// ---- URL template

void TVsCamera::ExpandUrlTemplate(const std::string& Template, std::string& Url) const {
  Url = Template;
  const bool rtsp = LowerCase(Template).find("rtsp://") != std::string::npos;
  const std::uint16_t port = rtsp ? rtspPort_ : cameraPort_;
  ReplaceAll(Url, "IPADDRESS", port != 0 ? cameraHost_ + ":" + std::to_string(port) : cameraHost_);
  // With the default resolution the whole size parameter is dropped, so "/v?[WIDTH]x[HEIGHT]"
  // becomes "/v". Placeholders written in another form stay in the URL.
  if (videoResolution_ == vsDefault) {
    for (const char* part : {"?[WIDTH]x[HEIGHT]", "&Size=[WIDTH]x[HEIGHT]", "&resolution=[WIDTH]%C3%97[HEIGHT]"})
      ReplaceAll(Url, part, "");
  } else {
    static const char* const sizes[][2] = {{"640", "480"},  {"160", "120"},  {"320", "240"},  {"640", "480"},
                                           {"1024", "768"}, {"1280", "720"}, {"1900", "1280"}};
    // The resolution value doubles as the row index, so the table must keep the order of the enum.
    // A value outside the range falls back to row 0, 640 by 480.
    const int i = videoResolution_ >= vs160_120 && videoResolution_ <= vs1900_1280 ? videoResolution_ : 0;
    ReplaceAll(Url, "[WIDTH]", sizes[i][0]);
    ReplaceAll(Url, "[HEIGHT]", sizes[i][1]);
  }
  ReplaceAll(Url, "[CHANNEL]", std::to_string(cameraChannel_));
  ReplaceAll(Url, "[FPS]", std::to_string(GetIntFramePerSec()));
  // Credentials go in last, so a user name containing "[CHANNEL]" or "[FPS]" is left as it is.
  ReplaceAll(Url, "[USERNAME]", userName_);
  ReplaceAll(Url, "[PASSWORD]", userPassword_);
}

// ---- synchronous requests

bool TVsCamera::HttpCheck(const std::string& Url) {
  if (IsBusy() || deviceType_ != vsdtIPCamera) return false;
  auto gone = [this] { return Stopped() || Application->Terminated(); };
  return RunCamRequest(RequestOf(*this, Url, userName_, userPassword_, agent_), gone, nullptr, nullptr);
}

// The request's result is not passed on: a refused or failed request simply leaves Response empty.
void TVsCamera::HttpGetText(const std::string& Url, std::string& Response) {
  Response.clear();
  if (IsBusy() || deviceType_ != vsdtIPCamera) return;
  auto gone = [this] { return Stopped() || Application->Terminated(); };
  // Key and flag are copied before the request, so the read callback works without touching the
  // camera object.
  const TVsTargetKey key = windowKey_;
  const bool report = static_cast<bool>(frameInfoHandler_);
  RunCamRequest(RequestOf(*this, Url, userName_, userPassword_, agent_), gone, &Response,
                [key, report](const std::string& Host, int Count) {
                  if (report && key != 0) PostTextMessage(key, Host, static_cast<std::uint32_t>(Count));
                });
}

// ---- command thread

TVsCamCommandThread::TVsCamCommandThread(TVsCamera* Camera, std::uint8_t CommandCode, const std::string& Password,
                                         const std::string& UserName, const std::string& Url1, const std::string& Url2,
                                         const std::string& Agent)
    : TVsBaseThread(true),
      camera_(Camera),
      commandCode_(CommandCode),
      password_(Password),
      userName_(UserName),
      url1_(Url1),
      url2_(Url2),
      agent_(Agent) {
  // The thread frees itself by default; ExecuteCommand2 turns this off when it has to read the
  // result afterwards.
  SetFreeOnTerminate(true);
}

void TVsCamCommandThread::Stop() {
  TVsBaseThread::Stop();
  stopFlag_ = true;
}

void TVsCamCommandThread::Run() {
  NameThreadForDebugging();
  auto gone = [this] { return stopFlag_ || Terminated(); };
  // Login and agent were copied at construction, but proxy settings and timeout are read from the
  // camera here, so the camera must outlive this call.
  bool ok = RunCamRequest(RequestOf(*camera_, url1_, userName_, password_, agent_), gone, nullptr, nullptr);
  // The second URL is sent only after the first succeeded, and its outcome then replaces the
  // first.
  if (ok && !url2_.empty()) ok = RunCamRequest(RequestOf(*camera_, url2_, userName_, password_, agent_), gone, nullptr, nullptr);
  // A stopped command reports failure even if its requests got through.
  result_ = ok && !stopFlag_;
}

bool TVsCamera::ExecuteCommand(const std::string& Url, std::uint8_t CommandCode,
                               std::function<void(TObject* Thread)> DoneHandler) {
  return ExecuteCommand2(Url, std::string(), std::move(DoneHandler), CommandCode);
}

// In no-wait mode true means that the command was started; in wait mode the return value is its
// real outcome. False also comes back when the camera is busy or is not an IP camera.
bool TVsCamera::ExecuteCommand2(const std::string& Url1, const std::string& Url2,
                                std::function<void(TObject* Thread)> DoneHandler, std::uint8_t CommandCode) {
  if (IsBusy() || deviceType_ != vsdtIPCamera) return false;
  // Nothing below clears the busy state; that is left to the end handler, so a DoneHandler passed
  // in takes over this duty from DefaultCommandDone.
  EnterBusy();
  auto* thread = new TVsCamCommandThread(this, CommandCode, userPassword_, userName_, Url1, Url2, agent_);
  commandThread_ = thread;
  if (DoneHandler)
    thread->OnTerminate = [DoneHandler](TObject* Sender) { DoneHandler(Sender); };
  else
    thread->OnTerminate = [this](TObject* Sender) { DefaultCommandDone(Sender); };
  // This has to come before Resume, or a quick thread could free itself before Result is read.
  if (commandMode_ == vssmWait) thread->SetFreeOnTerminate(false);
  thread->Resume();
  // From here on a no-wait thread may already have freed itself, so it must not be touched.
  if (commandMode_ == vssmNoWait) return true;
  StopAndWait(thread, commandThread_, 500, false);
  // The end handler, delivered through the main thread, has run once the thread is done.
  CheckSynchronize();
  const bool result = thread->Result();
  delete thread;
  commandThread_ = nullptr;
  return result;
}

bool TVsCamera::SendCommand(const std::string& Url, std::uint8_t CommandCode) {
  return ExecuteCommand(Url, CommandCode, [this](TObject* Thread) { CommandDone(Thread); });
}

void TVsCamera::DefaultCommandDone(TObject* Thread) {
  if (destroying_) {
    commandThread_ = nullptr;
    return;
  }
  // A late notice from a thread that is no longer the current one must not change the status or
  // the busy state.
  if (Thread != commandThread_) return;
  lastStatus_ = static_cast<TVsCamCommandThread*>(Thread)->Result();
  // In wait mode the pointer stays set, because ExecuteCommand2 still owns the thread and clears
  // it after deleting.
  if (commandMode_ == vssmNoWait) commandThread_ = nullptr;
  LeaveBusy();
}

void TVsCamera::CommandDone(TObject* Thread) {
  auto* command = static_cast<TVsCamCommandThread*>(Thread);
  if (destroying_) {
    if (Thread == commandThread_) commandThread_ = nullptr;
    return;
  }
  lastStatus_ = command->Result();
  if (commandMode_ == vssmNoWait && Thread == commandThread_) commandThread_ = nullptr;
  // Busy is cleared before the settings are read back and OnMoved runs, since HttpGetText and new
  // commands are refused while it is set.
  LeaveBusy();
  if (lastStatus_) ReadImageSettings();
  if (OnMoved) OnMoved(this, lastStatus_ ? 0 : 1);
}

// Does nothing for other device types or when there is no vendor object.
void TVsCamera::ReadImageSettings() {
  constexpr std::uint8_t kImageSettingsGroup = 13;
  if (deviceType_ != vsdtIPCamera) return;
  if (TVsCameraVendor* vendor = CameraVendor()) vendor->ReadParameters(*this, kImageSettingsGroup);
}

// Stays silent while the camera is busy. The handler receives 0 for success and 1 for failure, as
// OnMoved does.
void TVsCamera::ReportSetProperty(bool Success) {
  if (IsBusy() || !OnSetProperty) return;
  OnSetProperty(this, Success ? 0 : 1);
}
