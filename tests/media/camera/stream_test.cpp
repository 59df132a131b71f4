// A camera playing a loopback MJPEG camera through its own HTTP grab thread, frame pipeline and
// a real camera view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_grab_http.h"
#include "media/http/vs_url.h"
#include "platform/kernel/thread_id.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/pump.h"

namespace {

// The pixel values are 0xRRGGBB. The tests wait for blue before any SetColour call, so they rely
// on it as the colour the server starts with.
constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;

// Records the end reports of one camera. A status of -1 means that no end has been reported yet,
// and a count of 0 after a reconnect shows that the camera kept it to itself.
struct Ends {
  std::atomic<int> count{0};
  std::atomic<int> status{-1};
  void Attach(TVsCamera& Camera) {
    // The status is stored before the count goes up, so a test that waits for count == 1 then
    // reads the status of that same end.
    Camera.OnEndVideoStream = [this](TObject*, int Status) {
      status = Status;
      ++count;
    };
  }
};

}  // namespace

// Runs the same three colours through each way of cutting the stream into writes. A new server and
// rig per case keep the counts of one case out of the next.
TEST(CameraStream, ColourArrivesAndFollowsInEveryFraming) {
  struct Case {
    const char* name;
    MjpegCameraOptions options;
  } cases[] = {
      {"one picture per write", {}},
      {"pictures split across writes", [] { MjpegCameraOptions o; o.splitFrames = true; return o; }()},
      {"three pictures per write", [] { MjpegCameraOptions o; o.threePerWrite = true; o.intervalMs = 20; return o; }()},
      {"doubled end marker", [] { MjpegCameraOptions o; o.doubledEoi = true; return o; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MjpegCameraServer server(c.options);
    CameraRig rig;
    int starts = 0, progress = 0;
    rig.camera->OnStartVideoStream = [&](TObject*) { ++starts; };
    rig.camera->OnProgress = [&](TObject*, int) { ++progress; };
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    // Checked right after Play, before the test waits for a picture; the same call must give
    // Playing once pictures have come.
    EXPECT_EQ(rig.camera->CameraState(), TVsCameraState::Starting);
    ASSERT_TRUE(rig.Shows(kBlue));
    server.SetColour(kRed);
    ASSERT_TRUE(rig.Shows(kRed));
    server.SetColour(kGreen);
    ASSERT_TRUE(rig.Shows(kGreen));
    EXPECT_EQ(starts, 1);
    EXPECT_GT(progress, 0);
    EXPECT_EQ(rig.camera->CameraState(), TVsCameraState::Playing);
    // One stream for all three colours: the changes arrived in the running stream and not through
    // a reconnect.
    EXPECT_EQ(server.StreamsStarted(), 1);
  }
}

TEST(CameraStream, ReconnectsAfterTheServerClosesAndAfterRepeatedCorruptPictures) {
  {
    MjpegCameraOptions o;
    // Every stream ends after four pictures, so waiting for a third stream below means that the
    // camera has come back at least twice.
    o.closeAfter = 4;
    MjpegCameraServer server(o);
    CameraRig rig;
    Ends ends;
    ends.Attach(*rig.camera);
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    ASSERT_TRUE(rig.Shows(kBlue));
    ASSERT_TRUE(PumpUntil([&] { return server.StreamsStarted() >= 3; }));
    // The colour changes only after the third stream has begun, so red cannot come from the first
    // two.
    server.SetColour(kRed);
    EXPECT_TRUE(rig.Shows(kRed));  // the picture resumes after reconnecting
    EXPECT_EQ(ends.count, 0);      // a reconnect is not reported
    EXPECT_TRUE(rig.camera->IsPlaying());
  }
  {
    MjpegCameraOptions o;
    o.intervalMs = 30;
    MjpegCameraServer server(o);
    CameraRig rig;
    // The server sends a picture every 30 ms, about 33 a second. The camera is set well above that
    // so that its own pace does not hold back the decode errors being counted.
    rig.camera->SetFramePerSec(100);
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    ASSERT_TRUE(rig.Shows(kBlue));
    // Read before the pictures turn corrupt. Good pictures sent in between also count towards the
    // difference, which is why the check below is a lower bound and not an equality.
    const std::uint64_t good = server.PicturesSent();
    server.SetCorrupt(true);
    ASSERT_TRUE(PumpUntil([&] { return server.StreamsStarted() >= 2; }, 15000));
    // Decode errors are counted per decoded picture: six are forgiven, the seventh reconnects.
    EXPECT_GE(server.PicturesSent() - good, 7u);
    server.SetCorrupt(false);
    server.SetColour(kGreen);
    EXPECT_TRUE(rig.Shows(kGreen));
    EXPECT_EQ(rig.view->NoVideoText(), "Kein Video");
  }
}

// Two behaviours side by side: the listed statuses give one request and one end with status 1,
// while a 503 keeps the camera playing and asking.
TEST(CameraStream, ErrorStatusesEndTheStreamAndA503IsAskedAgainWithPauses) {
  for (int status : {403, 404, 405, 500, 501}) {
    SCOPED_TRACE(status);
    MjpegCameraOptions o;
    o.status = status;
    MjpegCameraServer server(o);
    CameraRig rig;
    Ends ends;
    ends.Attach(*rig.camera);
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    ASSERT_TRUE(PumpUntil([&] { return ends.count == 1; }));
    EXPECT_EQ(ends.status, 1);
    EXPECT_EQ(server.Requests().size(), 1u);  // no reconnect
    EXPECT_FALSE(rig.camera->IsPlaying());
    EXPECT_FALSE(rig.view->HasPicture());
  }
  MjpegCameraOptions o;
  o.status = 503;
  MjpegCameraServer server(o);
  CameraRig rig;
  rig.camera->SetURL(server.Url());
  // Taken before Play so that the measured time covers all pauses between the requests.
  const auto played = SteadyClock::now();
  rig.camera->Play();
  // The error body is read as stream data, then asked for again: 50, 100, 200, 400 ms pauses.
  ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() >= 4; }));
  // Four requests have three pauses between them, 50 + 100 + 200 = 350 ms; the limit of 300 leaves
  // some room for timing.
  EXPECT_GE(MsSince(played), 300);
  EXPECT_TRUE(rig.camera->IsPlaying());
}

TEST(CameraStream, LoginWithStoredCredentialsOrOnLoginAndFailedLogins) {
  // Each login scheme goes through three rigs against the same server: right password, wrong
  // password, and a prompt.
  for (auto login : {MjpegCameraOptions::Basic, MjpegCameraOptions::Digest}) {
    SCOPED_TRACE(login);
    MjpegCameraOptions o;
    o.login = login;
    MjpegCameraServer server(o);
    {
      // Stored credentials: the client answers the challenge itself.
      CameraRig rig;
      rig.camera->SetURL(server.Url());
      rig.camera->SetUserName("cam");
      rig.camera->SetUserPassword("secret");
      rig.camera->Play();
      EXPECT_TRUE(rig.Shows(kBlue));
    }
    {
      // Wrong password without a login prompt: OnLoginFailed on the grab thread, then the end.
      CameraRig rig;
      Ends ends;
      ends.Attach(*rig.camera);
      // The handler runs on the grab thread, so the counter is atomic. The plain string is written
      // before the counter goes up, and the test reads it only after it has seen the end.
      std::atomic<int> failed{0};
      std::string failedUrl;
      rig.camera->OnLoginFailed = [&](TObject* Sender, const std::string& Url) {
        EXPECT_EQ(Sender, rig.camera);
        EXPECT_FALSE(IsMainThread());
        failedUrl = Url;
        ++failed;
      };
      rig.camera->SetURL(server.Url());
      rig.camera->SetUserName("cam");
      rig.camera->SetUserPassword("wrong");
      rig.camera->Play();
      ASSERT_TRUE(PumpUntil([&] { return ends.count == 1; }));
      EXPECT_EQ(failed, 1);
      EXPECT_EQ(failedUrl, server.Url());
      // A refused login ends with the same status 1 as an HTTP error; a requested stop gives 0.
      EXPECT_EQ(ends.status, 1);
      EXPECT_FALSE(rig.view->HasPicture());
    }
    {
      // The login prompt: OnLogin gives the credentials.
      CameraRig rig;
      int asked = 0;
      // No user name or password is stored on this camera, so the picture can only appear with
      // what OnLogin fills in.
      rig.camera->SetLoginPrompt(true);
      rig.camera->OnLogin = [&](TObject*, const std::string& Realm, std::string& User, std::string& Password,
                                bool& Proceed) {
        ++asked;
        EXPECT_EQ(Realm, "camera");
        User = "cam";
        Password = "secret";
        // Set explicitly here, whereas the proxy test further down relies on Proceed arriving as
        // true.
        Proceed = true;
      };
      rig.camera->SetURL(server.Url());
      rig.camera->Play();
      EXPECT_TRUE(rig.Shows(kBlue));
      EXPECT_EQ(asked, 1);
    }
  }
}

TEST(CameraStream, StopThenPlayAndDestructionMidStream) {
  MjpegCameraServer server;
  CameraRig rig;
  Ends ends;
  ends.Attach(*rig.camera);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  ASSERT_TRUE(rig.Shows(kBlue));
  rig.camera->Stop();
  // The picture is gone as soon as Stop returns, while the end report is only waited for
  // afterwards.
  EXPECT_FALSE(rig.view->HasPicture());
  ASSERT_TRUE(PumpUntil([&] { return ends.count == 1; }));
  EXPECT_EQ(ends.status, 0);  // stopped on request
  EXPECT_TRUE(rig.Shows(0x000000));
  // Changed while the camera is stopped, so red proves a new stream and not a picture left from
  // the first one.
  server.SetColour(kRed);
  rig.camera->Play();
  EXPECT_TRUE(rig.Shows(kRed));

  // The camera goes while its stream runs; the view forgets it.
  delete rig.camera;
  EXPECT_EQ(rig.view->VideoSource(), nullptr);
  // Puts a live camera back into the rig's pointer, which would otherwise dangle for the rest of
  // the rig's life.
  rig.camera = new TVsCamera(rig.form.get());
  PumpFor(100);  // a window in which the freed camera's thread ends without reaching it
}

TEST(CameraStream, FrameRatePacesReadsAndAFaultyHandlerDoesNotStopTheDrawThread) {
  MjpegCameraServer server;
  CameraRig rig;
  std::atomic<int> calls{0};
  // Throws on every frame, so each further call counted shows that the previous fault did not end
  // the drawing.
  rig.camera->OnGetImage = [&](TObject*, TVsMBitmap&) {
    ++calls;
    throw std::runtime_error("handler fault");
  };
  rig.camera->SetFramePerSec(15);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  // The raw pointer is used only while the stream runs. After a Stop, HttpThread() turns null,
  // which the cycle test waits for.
  auto* thread = dynamic_cast<TVsCamHTTPGetThread*>(rig.camera->HttpThread());
  ASSERT_NE(thread, nullptr);
  // The interval is 1000 ms divided by the rate, rounded: 1000 / 15 = 66.7 gives 67, and 1000 / 30
  // = 33.3 gives 33.
  EXPECT_EQ(thread->FrameInterval(), 67u);
  ASSERT_TRUE(rig.Shows(kBlue));
  // The rate changes on the running thread; the same thread object must show the new interval
  // without a new Play.
  rig.camera->SetFramePerSec(30);
  EXPECT_EQ(thread->FrameInterval(), 33u);
  rig.camera->SetFramePerSec(25);
  EXPECT_EQ(thread->FrameInterval(), 40u);
  const int before = calls;
  server.SetColour(kRed);
  EXPECT_TRUE(rig.Shows(kRed));
  EXPECT_TRUE(PumpUntil([&] { return calls >= before + 4; }));  // every frame still reaches the handler
}

TEST(CameraStream, CycleVideoImagesAsksTheListsPathsInTurn) {
  MjpegCameraOptions o;
  o.closeAfter = 1;  // one picture per request
  o.intervalMs = 0;
  MjpegCameraServer server(o);
  auto paths = [&] {
    std::vector<std::string> out;
    // Cuts the path out of a request line that starts with "GET ". For "GET /img/a.jpg HTTP/1.1"
    // the path starts at 4 and the next space is at 14, so 10 characters are taken.
    for (const std::string& r : server.Requests()) out.push_back(r.substr(4, r.find(' ', 4) - 4));
    return out;
  };
  CameraRig rig;
  rig.camera->SetCycleVideoImages(true);
  rig.camera->SetVideoImagesURLs({"a.jpg", "b.jpg", "c.jpg"});
  rig.camera->SetURL(server.Url("/img/"));
  rig.camera->Play();
  ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() >= 4; }, 8000));
  EXPECT_TRUE(rig.Shows(kBlue));
  rig.camera->Stop();
  std::vector<std::string> seen = paths();
  // The camera may have asked again before Stop took hold, so only the first four requests are
  // compared; the fourth shows the wrap back to a.jpg.
  seen.resize(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"/img/a.jpg", "/img/b.jpg", "/img/c.jpg", "/img/a.jpg"}));
  // The camera keeps where the list stands; the next stream goes on from there.
  ASSERT_TRUE(PumpUntil([&] { return rig.camera->HttpThread() == nullptr; }, 5000));
  // Read only once the grab thread is gone, as a running one could still move the index on.
  const int index = rig.camera->ImageIndex();
  // The count so far is also the position of the next request in the server's list, which
  // paths()[before] uses.
  const std::size_t before = server.Requests().size();
  static const char* const names[] = {"a.jpg", "b.jpg", "c.jpg"};
  rig.camera->Play();
  ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() > before; }, 8000));
  rig.camera->Stop();
  EXPECT_EQ(paths()[before], std::string("/img/") + names[index]);

  // An empty list: every request asks the address's own path.
  ASSERT_TRUE(PumpUntil([&] { return rig.camera->HttpThread() == nullptr; }, 5000));
  rig.camera->SetVideoImagesURLs({});
  const std::size_t start = server.Requests().size();
  rig.camera->Play();
  ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() >= start + 2; }, 8000));
  rig.camera->Stop();
  EXPECT_EQ(paths()[start], "/img/");
  EXPECT_EQ(paths()[start + 1], "/img/");
}

namespace {

// An HTTP proxy in front of a camera of its own: CONNECT is refused with 407 until it carries the
// proxy login "pu:pp"; then the tunnel's request gets an MJPEG stream of green.
struct TunnelProxy {
  std::atomic<int> refusals{0};
  // Guards targets, which the server's handler appends to and the test reads.
  std::mutex lock;
  std::vector<std::string> targets;
  // Declared last so that the counter, mutex and list exist before the handler can run, and
  // outlive the server when the proxy is destroyed.
  ScriptedHttpServer server{[this](ScriptedHttpServer::Connection& c, int) {
    for (;;) {
      const std::string request = c.ReadRequest(5000);
      if (request.empty()) return;
      if (request.rfind("CONNECT ", 0) == 0) {
        {
          std::lock_guard<std::mutex> guard(lock);
          targets.push_back(request.substr(8, request.find(' ', 8) - 8));
        }
        const bool login = request.find("Proxy-Authorization: Basic " + Base64Encode("pu:pp")) != std::string::npos;
        if (!login) ++refusals;
        if (!c.Send(login ? "HTTP/1.1 200 Connection established\r\n\r\n"
                          : "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"
                            "Content-Length: 0\r\n\r\n"))
          return;
        // The same connection is read again after either answer: a refused client can repeat
        // CONNECT with its login, and an accepted one sends its camera request through the tunnel.
        continue;
      }
      if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n")) return;
      const std::vector<std::uint8_t> jpeg = MjpegCameraServer::SolidJpeg(kGreen, 64, 48);
      // Up to 200 pictures 40 ms apart, about 8 seconds of stream, unless the client leaves first
      // and Send fails.
      for (int i = 0; i < 200; ++i) {
        std::string part = "--b\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) + "\r\n\r\n";
        part.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        part += "\r\n";
        if (!c.Send(part)) return;
        PeerPause(40);
      }
      return;
    }
  }};
};

}  // namespace

TEST(CameraStream, AProxyLoginIsAskedThroughOnLoginAndTheStreamGoesThroughTheProxy) {
  TunnelProxy proxy;
  CameraRig rig;
  TVsProxyProperty settings;
  settings.ProxyMode = vsmManualSettings;
  settings.Host = "127.0.0.1";
  settings.Port = proxy.server.Port();
  rig.camera->SetProxyProperty(&settings);
  std::vector<std::string> realms;
  rig.camera->OnLogin = [&](TObject*, const std::string& Realm, std::string& User, std::string& Password, bool& Proceed) {
    realms.push_back(Realm);
    EXPECT_TRUE(Proceed);  // a proxy question starts as yes
    User = "pu";
    Password = "pp";
  };
  // The camera's own address is the tunnel's target, not a proxy.
  rig.camera->SetURL("http://127.0.0.1:9/video.mjpg");
  rig.camera->Play();
  EXPECT_TRUE(rig.Shows(kGreen));
  // Exactly one question, with the proxy's realm: the login given once is enough for the tunnel
  // and the stream.
  EXPECT_EQ(realms, std::vector<std::string>{"proxy"});
  EXPECT_GE(proxy.refusals, 1);
  // The proxy is still running here, so the list is read under its lock.
  std::lock_guard<std::mutex> guard(proxy.lock);
  ASSERT_FALSE(proxy.targets.empty());
  EXPECT_EQ(proxy.targets[0], "127.0.0.1:9");
}
