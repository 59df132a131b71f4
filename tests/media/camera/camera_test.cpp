/*
 * Tests TVsCamera's settings, its choice of grab thread, the life of a stream and the comparison
 * of two cameras. Most stream tests use TestCamera, which notes the parameters of each thread the
 * camera asks for and supplies a FakeGrabThread that needs no network. Play creates the thread,
 * while Stop only asks it to end; the camera lets go of it later, as messages are pumped. The
 * tests therefore pump until HttpThread() or RtspThread() is null before they start another
 * stream, check its end status or remove a view.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_camera.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/thread_gate.h"

namespace {

// A stand-in for the grab threads: runs until asked to stop, or ends on its own after EndAfterMs
// (with or without having received data).
class FakeGrabThread : public WakesOnTerminate<TVsGrabThread> {
public:
  using WakesOnTerminate<TVsGrabThread>::WakesOnTerminate;
  // The default of -1 sets no time limit, so the thread lasts until it is asked to stop.
  int EndAfterMs = -1;
  // Decides the status of a stream that ends by itself: 0 if data had arrived, 1 if not.
  bool ReceiveData = false;
  // Points to a flag in the test, which must outlive the thread. It is atomic because the thread
  // object need not be destroyed on the thread that reads the flag.
  std::atomic<bool>* destroyed = nullptr;
  ~FakeGrabThread() override {
    if (destroyed) *destroyed = true;
  }

protected:
  void Run() override {
    // Set before the wait, so the stream counts as having had data however the wait ends.
    if (ReceiveData) GotData = true;
    WaitTerminated(EndAfterMs);
  }
};

// Replaces the two points where the camera depends on its surroundings, the FFmpeg check and the
// making of the thread, and leaves the rest of its logic as it is.
class TestCamera : public TVsCamera {
public:
  using TVsCamera::TVsCamera;
  bool ffmpeg = false;
  // One entry per thread made, so its size tells how many streams were really started.
  std::vector<TVsGrabThreadParams> made;
  // Runs on the new thread object before the camera receives it, which is the moment to set its
  // duration, data and flag.
  std::function<void(FakeGrabThread&)> prepare;

protected:
  bool FFmpegAvailable() const override { return ffmpeg; }
  // The camera takes over the returned thread; the tests never delete it.
  TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams& Params) override {
    made.push_back(Params);
    auto* t = new FakeGrabThread(Params);
    if (prepare) prepare(*t);
    return t;
  }
};

// Logs the calls by name, so a test can compare both which notices came and in what order.
class RecordingView : public TVsSourceView {
public:
  std::vector<std::string> calls;
  void ReceiveFrame(const TVsMCustomBitmap&) override { calls.push_back("frame"); }
  void SourceStarting() override { calls.push_back("starting"); }
  void SourceStopped() override { calls.push_back("stopped"); }
  void ClearPicture() override { calls.push_back("clear"); }
  void SourceFreed(TVsVideoSource*) override { calls.push_back("freed"); }
};

}  // namespace

TEST(Camera, PublishedDefaultsAndTheSourceBase) {
  TVsCamera camera(nullptr);
  EXPECT_EQ(camera.Agent(), "IP Camera");
  EXPECT_EQ(camera.DeviceType(), vsdtIPCamera);
  EXPECT_EQ(camera.VideoFormat(), vsvfMJPEG);
  EXPECT_EQ(camera.Latency(), 1000);
  EXPECT_EQ(camera.CameraChannel(), 1);
  EXPECT_EQ(camera.CameraSearchTimeOut(), 3000);
  EXPECT_EQ(camera.MaxCameraSearchThreadCount(), 40);
  EXPECT_EQ(camera.DesktopZoomPercent(), 100);
  EXPECT_TRUE(camera.UseTemplatesURLForIPCam());
  EXPECT_EQ(camera.MJPEGTimeOut(), vstMedium);
  EXPECT_EQ(camera.ProxyProperty().Port, 8080);
  EXPECT_EQ(camera.ProxyProperty().ProxyMode, vsmNoProxy);
  EXPECT_EQ(camera.Language(), vsmlEnglish);
  EXPECT_EQ(camera.BusyCount(), 0);
  EXPECT_NE(camera.WindowHandle(), 0u);
  EXPECT_EQ(camera.GetFrameCounter(), 0);
  EXPECT_EQ(camera.GetCameraControl(), nullptr);

  struct Rate {
    double set;
    std::int64_t whole;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Results below 1 are raised to
  // 1, as 0 and -3 show.
  for (const Rate& r : {Rate{25, 25}, Rate{0, 1}, Rate{-3, 1}, Rate{2.5, 2}, Rate{3.5, 4}, Rate{30, 30}}) {
    camera.SetFramePerSec(r.set);
    EXPECT_EQ(camera.GetIntFramePerSec(), r.whole) << r.set;
  }
  // The exact rate is kept beside the whole one and has a lower limit of its own: -3 becomes
  // 0.0001, not 1.
  EXPECT_EQ(camera.FramePerSec(), 30.0);
  camera.SetFramePerSec(-3);
  EXPECT_EQ(camera.FramePerSec(), 0.0001);
  // Whether the rate needs storing is judged with a tolerance around 25: a difference of 0.000001
  // still counts as the default, 0.0001 does not.
  camera.SetFramePerSec(25.000001);
  EXPECT_FALSE(camera.IsFramePerSecStored());
  camera.SetFramePerSec(25.0001);
  EXPECT_TRUE(camera.IsFramePerSecStored());

  struct Size {
    int w, h;
    TVsVideoResolution r;
  };
  // The limits belong to the lower step: 1280 x 720 stays there and 1281 x 721 moves up. Width
  // alone is not enough, since 1920 x 700 also stays down.
  for (const Size& s : {Size{1280, 720, vs1024_768}, Size{1281, 721, vs1900_1280}, Size{1920, 700, vs1024_768},
                        Size{160, 120, vs160_120}, Size{161, 121, vs320_240}, Size{0, 0, vs160_120}})
    EXPECT_EQ(ResolutionFromSize(s.w, s.h), s.r) << s.w << "x" << s.h;

  RecordingView a, b;
  camera.AddView(&a);
  camera.AddView(&b);
  // A view may be listed twice. From a, b, a the first removal leaves b, a.
  camera.AddView(&a);
  camera.RemoveView(&a);  // the first occurrence only
  EXPECT_EQ(camera.Views(), (std::vector<TVsSourceView*>{&b, &a}));
  RecordingView stranger;
  // Removing a view that was never added raises an assertion and leaves the list untouched.
  EXPECT_THROW(camera.RemoveView(&stranger), EAssertionFailed);
  EXPECT_EQ(camera.Views().size(), 2u);
  camera.RemoveView(&a);
  camera.RemoveView(&b);
}

TEST(Camera, PlayStartsTheGrabThreadOfTheDeviceTypeAndAddress) {
  enum Expect { None, Http, Rtsp };
  // The type after Play is part of the expectation, because an HTTP camera given an RTSP address
  // becomes an RTSP camera when FFmpeg can be used, while an IP camera keeps its type.
  struct Case {
    const char* name;
    TVsDeviceType type;
    const char* url;
    bool useFFmpeg, ffmpegAvailable;
    Expect thread;
    TVsDeviceType typeAfter;
  };
  const Case cases[] = {
      {"HTTP MJPEG without decoders: the thread's own loop", vsdtHTTP, "http://cam/video.cgi", false, false, Http, vsdtHTTP},
      {"HTTP with an RTSP address and FFmpeg", vsdtHTTP, "RTSP://cam/stream", true, true, Rtsp, vsdtRTSP},
      {"HTTP with rtsp:// inside the address stays HTTP", vsdtHTTP, "http://relay/?src=rtsp://cam", true, true, Http, vsdtHTTP},
      {"RTSP without FFmpeg starts nothing", vsdtRTSP, "rtsp://cam/stream", true, false, None, vsdtRTSP},
      {"RTSP with FFmpeg off starts nothing", vsdtRTSP, "rtsp://cam/stream", false, true, None, vsdtRTSP},
      {"RTSP with FFmpeg", vsdtRTSP, "rtsp://cam/stream", true, true, Rtsp, vsdtRTSP},
      {"IP camera with an RTSP address", vsdtIPCamera, "rtsp://cam/stream", false, false, Rtsp, vsdtIPCamera},
      {"IP camera without an address", vsdtIPCamera, "", false, false, None, vsdtIPCamera},
      {"web camera: no local source here", vsdtWebCamera, "http://cam/", false, false, None, vsdtWebCamera},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCamera camera(nullptr);
    RecordingView view;
    camera.AddView(&view);
    camera.SetDeviceType(c.type);
    camera.SetURL(c.url);
    camera.FFMpegProperty().SetUseFFMpeg(c.useFFmpeg);
    camera.ffmpeg = c.ffmpegAvailable;
    camera.Play();
    EXPECT_EQ(camera.DeviceType(), c.typeAfter);
    // Both threads are checked in every case, so starting the wrong one, or both, fails as well.
    EXPECT_EQ(camera.HttpThread() != nullptr, c.thread == Http);
    EXPECT_EQ(camera.RtspThread() != nullptr, c.thread == Rtsp);
    EXPECT_EQ(camera.IsPlaying(), c.thread != None);
    if (c.thread != None) {
      ASSERT_EQ(camera.made.size(), 1u);
      EXPECT_EQ(camera.made[0].Rtsp, c.thread == Rtsp);
      EXPECT_EQ(view.calls, std::vector<std::string>{"starting"});
    } else if (*c.url != '\0') {
      // An address that leads to no stream clears the picture, so no old one stays on show. The
      // case with an empty address is left unchecked.
      EXPECT_EQ(view.calls, std::vector<std::string>{"clear"});
    }
    camera.Stop();
    // The thread has to be gone before the view is removed, because its end is still reported to
    // the views.
    PumpUntil([&] { return camera.HttpThread() == nullptr && camera.RtspThread() == nullptr; });
    camera.RemoveView(&view);
  }
}

TEST(Camera, CredentialsInTheAddressWinOverTheStoredOnes) {
  TestCamera camera(nullptr);
  camera.SetDeviceType(vsdtHTTP);
  camera.SetUserName("admin");
  camera.SetUserPassword("stored");
  // The first colon ends the user name and later ones belong to the password, so this address
  // yields a password with a colon in it.
  camera.SetURL("http://bob:s3:cret@192.0.2.7:8080/cgi-bin/video.cgi?msubmenu=mjpg");
  camera.SetAgent("Agent X");
  camera.SetCameraPort(81);
  camera.Play();
  ASSERT_EQ(camera.made.size(), 1u);
  const TVsGrabThreadParams& p = camera.made[0];
  EXPECT_EQ(p.UserName, "bob");
  EXPECT_EQ(p.Password, "s3:cret");
  // The thread gets the address without the credentials; they travel in their own fields.
  EXPECT_EQ(p.URL, "http://192.0.2.7:8080/cgi-bin/video.cgi?msubmenu=mjpg");
  EXPECT_EQ(p.Agent, "Agent X");
  // The camera's port setting is passed on as it is, although the address carries 8080 of its own.
  EXPECT_EQ(p.Port, 81);
  camera.Stop();
  // Without this wait the next Play would find the old thread still ending and make no new one.
  PumpUntil([&] { return camera.HttpThread() == nullptr; });
  camera.SetURL("http://192.0.2.7/video");
  camera.Play();
  ASSERT_EQ(camera.made.size(), 2u);
  // The stored pair is used again, which also shows that the credentials of the earlier address
  // did not overwrite it.
  EXPECT_EQ(camera.made[1].UserName, "admin");
  EXPECT_EQ(camera.made[1].Password, "stored");
  camera.Stop();
  PumpUntil([&] { return camera.HttpThread() == nullptr; });
}

TEST(Camera, StopAndPlaySequencesStartOneStreamAndReportItsEnd) {
  TestCamera camera(nullptr);
  RecordingView view;
  camera.AddView(&view);
  std::vector<int> ends;
  camera.OnEndVideoStream = [&](TObject*, int Status) { ends.push_back(Status); };
  camera.SetDeviceType(vsdtHTTP);
  camera.SetURL("http://cam/video");

  camera.Stop();  // nothing runs: nothing stopped, the pictures cleared
  // Stopped() tells that a running stream was stopped, so it stays false when there was none.
  EXPECT_FALSE(camera.Stopped());
  EXPECT_EQ(view.calls, std::vector<std::string>{"clear"});

  camera.Play();
  camera.Play();  // one stream only
  EXPECT_EQ(camera.made.size(), 1u);
  camera.Stop();
  EXPECT_TRUE(camera.Stopped());
  view.calls.clear();
  camera.Stop();  // returns at once
  EXPECT_TRUE(view.calls.empty());

  camera.Play();  // the old thread may still be ending: no second thread meanwhile
  // Play takes back the stopped state even though it cannot start a thread yet.
  EXPECT_FALSE(camera.Stopped());
  EXPECT_EQ(camera.made.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return camera.HttpThread() == nullptr; }));
  EXPECT_EQ(ends, std::vector<int>{0});  // stopped: status 0
  EXPECT_EQ(view.calls.back(), "stopped");

  camera.SetURL("http://cam/other");
  camera.Play();  // the settings road: stopped, new address, one new stream
  // Exactly two threads in all: the Play made while the first was ending was dropped, not carried
  // out later.
  EXPECT_EQ(camera.made.size(), 2u);
  EXPECT_EQ(camera.made[1].URL, "http://cam/other");
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return camera.HttpThread() == nullptr; }));

  // A stream whose server never answered ends by itself without data: status 1.
  camera.prepare = [](FakeGrabThread& t) { t.EndAfterMs = 10; };
  camera.Play();
  ASSERT_TRUE(PumpUntil([&] { return camera.HttpThread() == nullptr; }));
  // The two stopped streams report 0 and the unanswered one 1, so a receiver can tell a wanted end
  // from a failed connection.
  EXPECT_EQ(ends, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(camera.LastStatus());
  camera.prepare = [](FakeGrabThread& t) {
    t.EndAfterMs = 10;
    t.ReceiveData = true;
  };
  camera.Play();
  ASSERT_TRUE(PumpUntil([&] { return camera.HttpThread() == nullptr; }));
  // This stream also ended by itself, but data had arrived, so it does not count as failed.
  EXPECT_EQ(ends.back(), 0);
  camera.RemoveView(&view);
}

TEST(Camera, TheStartAndEndOfAStreamReachTheViewsThenTheReceivers) {
  // One log for both sides, so the order shows; the receivers also get the camera and status.
  std::vector<std::string> log;
  // Both log types write to the test's one vector through a pointer; separate lists could not show
  // who was told first.
  struct LogView : RecordingView {
    std::vector<std::string>* log = nullptr;
    void SourceStarting() override { log->push_back("view starting"); }
    void SourceStopped() override { log->push_back("view stopped"); }
  };
  struct LogReceiver : TVsFrameReceiver {
    std::vector<std::string>* log = nullptr;
    // Compared with the sender in each notice, so a wrong camera turns up as a different log text.
    TObject* expectedCamera = nullptr;
    void ReceiveFrame(const TVsMCustomBitmap&) override {}
    void SourceStarting(TObject* Camera) override {
      log->push_back(Camera == expectedCamera ? "receiver starting" : "receiver starting (other camera)");
    }
    void SourceStopped(TObject* Camera, int Status) override {
      log->push_back((Camera == expectedCamera ? "receiver stopped " : "receiver stopped (other camera) ") +
                     std::to_string(Status));
    }
  };
  TestCamera camera(nullptr);
  LogView view;
  view.log = &log;
  LogReceiver receiver;
  receiver.log = &log;
  receiver.expectedCamera = &camera;
  camera.AddView(&view);
  camera.AddReceiver(&receiver);
  camera.SetDeviceType(vsdtHTTP);
  camera.SetURL("http://cam/video");
  // A stream whose server never answers ends by itself: status 1.
  camera.prepare = [](FakeGrabThread& t) { t.EndAfterMs = 10; };
  camera.Play();
  ASSERT_TRUE(PumpUntil([&] { return camera.HttpThread() == nullptr; }));
  // Views come first at both ends of the stream, and the status goes to the receivers alone.
  EXPECT_EQ(log, (std::vector<std::string>{"view starting", "receiver starting", "view stopped",
                                           "receiver stopped 1"}));
  // The camera holds plain pointers, so receiver and view are taken out before they go out of
  // scope.
  camera.RemoveReceiver(&receiver);
  camera.RemoveView(&view);
}

TEST(Camera, DestructionWaitsForARunningGrabThread) {
  // Declared ahead of the camera and its thread, so the flag is still there when the thread's
  // destructor sets it.
  std::atomic<bool> destroyed{false};
  auto* camera = new TestCamera(nullptr);
  // The thread has no time limit here, so only the camera's destructor can make it end.
  camera->prepare = [&](FakeGrabThread& t) { t.destroyed = &destroyed; };
  camera->SetURL("http://cam/video");
  camera->Play();
  ASSERT_NE(camera->HttpThread(), nullptr);
  delete camera;  // must not return before the thread has ended and let go of the camera
  // The thread object may be destroyed slightly after the camera, so the flag is awaited instead
  // of read once.
  EXPECT_TRUE(WaitUntil([&] { return destroyed.load(); }));
}

TEST(Camera, AnRtspStreamNobodyAnswersEndsWithStatusOne) {
  // FFmpeg fails first, then the thread's own RTSP loop finds no server: the stream ends by itself.
  TVsCamera camera(nullptr);
  std::vector<int> ends;
  camera.OnEndVideoStream = [&](TObject*, int Status) { ends.push_back(Status); };
  // A loopback address on which no server is expected keeps the test independent of any network.
  camera.SetURL("rtsp://127.0.0.1:9/stream");
  camera.Play();
  EXPECT_NE(camera.RtspThread(), nullptr);
  EXPECT_TRUE(camera.IsPlaying());
  // The generous limit leaves room for both attempts, one after the other.
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }, 30000));
  EXPECT_EQ(ends, std::vector<int>{1});
  EXPECT_FALSE(camera.IsPlaying());
  EXPECT_EQ(camera.CameraState(), TVsCameraState::Stopped);
}

TEST(Camera, FrameTextsReachTheFrameInfoHandler) {
  TVsCamera camera(nullptr);
  std::string text;
  std::int64_t size = 0;
  camera.SetFrameInfoHandler([&](TObject*, const std::string& Source, std::int64_t Size) {
    text = Source;
    size = Size;
  });
  PostTextMessage(static_cast<TVsTargetKey>(camera.WindowHandle()), "abc", 7);
  // The text is posted to the camera's window and handled only when messages are pumped. Waiting
  // for the size is enough, because the handler sets the text before it.
  ASSERT_TRUE(PumpUntil([&] { return size == 7; }));
  EXPECT_EQ(text, "abc");
}

// Two cameras set alike open the same stream and hand out the same pictures; any one setting
// that changes the connection or the pictures tells them apart, in both directions, until the
// other camera takes it too.
TEST(Camera, SameStreamAsTellsCamerasApartByEverySettingOfTheStreamAndItsPictures) {
  // The change is a function so that the same step can be applied to either camera.
  struct Case {
    const char* what;
    std::function<void(TVsCamera&)> change;
  };
  const Case cases[] = {
      {"address", [](TVsCamera& c) { c.SetURL("http://127.0.0.1:2/other.mjpg"); }},
      {"user", [](TVsCamera& c) { c.SetUserName("operator"); }},
      {"password", [](TVsCamera& c) { c.SetUserPassword("pinvakedro"); }},
      {"agent", [](TVsCamera& c) { c.SetAgent("Other Agent"); }},
      {"device type", [](TVsCamera& c) { c.SetDeviceType(vsdtRTSP); }},
      {"frame rate", [](TVsCamera& c) { c.SetFramePerSec(12.5); }},
      {"port", [](TVsCamera& c) { c.SetCameraPort(8081); }},
      {"picture list", [](TVsCamera& c) { c.SetVideoImagesURLs({"127.0.0.1/other.jpg"}); }},
      {"cycling the picture list", [](TVsCamera& c) { c.SetCycleVideoImages(true); }},
      {"rotation", [](TVsCamera& c) { c.SetRotation(vsr90); }},
      {"smoothing", [](TVsCamera& c) { c.SetSmoothImage(true); }},
      {"replay window", [](TVsCamera& c) { c.SetLatency(0); }},
      {"integrity check", [](TVsCamera& c) { c.SetJpegIntegrity(vsjiFull); }},
      {"proxy", [](TVsCamera& c) { c.ProxyProperty().Host = "127.0.0.1"; }},
      {"FFmpeg use", [](TVsCamera& c) { c.FFMpegProperty().SetUseFFMpeg(false); }},
      {"FFmpeg probe size", [](TVsCamera& c) { c.FFMpegProperty().SetProbeSize(1000); }},
      {"FFmpeg options", [](TVsCamera& c) { c.FFMpegProperty().CustomProperties()->Add("fflags=nobuffer"); }},
      {"GStreamer use", [](TVsCamera& c) { c.GStreamerProperty().SetUseGStreamer(false); }},
      {"GStreamer latency", [](TVsCamera& c) { c.GStreamerProperty().SetLatency(100); }},
  };
  // A common starting point that differs from every change in the table. A change equal to the
  // value already set would leave the cameras alike and fail the first check.
  const auto setUp = [](TVsCamera& c) {
    c.SetDeviceType(vsdtHTTP);
    c.SetURL("http://127.0.0.1:1/video.mjpg");
    c.SetUserName("cam");
    c.SetFramePerSec(30);
  };
  for (const Case& k : cases) {
    // A fresh pair for each case keeps changes from adding up, so a difference comes from the one
    // setting named.
    TVsCamera a(nullptr), b(nullptr);
    setUp(a);
    setUp(b);
    ASSERT_TRUE(a.SameStreamAs(b));
    k.change(b);
    EXPECT_FALSE(a.SameStreamAs(b)) << k.what;
    EXPECT_FALSE(b.SameStreamAs(a)) << k.what;
    // Making the same change on the other camera must restore equality, which shows that the
    // values are compared and not merely whether something was touched.
    k.change(a);
    EXPECT_TRUE(a.SameStreamAs(b)) << k.what;
  }
  // What only this camera does with its pictures does not count.
  TVsCamera a(nullptr), b(nullptr);
  // A picture handler, a recording file name and the language concern this camera alone, so two
  // cameras may still share one stream.
  b.OnGetImage = [](TObject*, TVsMBitmap&) {};
  b.SetFilename("recording.mjpg");
  b.SetLanguage(vsmlGerman);
  EXPECT_TRUE(a.SameStreamAs(b));
}
