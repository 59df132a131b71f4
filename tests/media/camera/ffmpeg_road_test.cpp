// Network cameras through FFmpeg, and the RTSP grab thread's own control exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_grab_rtsp.h"
#include "media/ffmpeg/vs_mffmpeg.h"
#include "platform/kernel/thread_id.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/pump.h"
#include "tests/support/scripted_http_server.h"

namespace {

// The cameras here play through FFmpeg, as the program's do once it registered its backends.
[[maybe_unused]] const bool kFFmpegRegistered = (RegisterFFmpegStreamPlayer(), true);

constexpr std::uint32_t kOrange = 0xFF8000;

// The camera plays the address through FFmpeg.
void PlayThroughFFmpeg(TVsCamera& Camera, const std::string& Url) {
  Camera.FFMpegProperty().SetUseFFMpeg(true);
  Camera.SetURL(Url);
  Camera.Play();
}

bool AnyRequestHas(const std::vector<std::string>& Requests, const std::string& Text) {
  for (const std::string& r : Requests)
    if (r.find(Text) != std::string::npos) return true;
  return false;
}

// A camera whose RTSP grab thread offers client ports to its own loop.
class PortCamera : public TVsCamera {
public:
  using TVsCamera::TVsCamera;
  int videoPort = 0, audioPort = 0;
  TVsCamRTSPGetThread* made = nullptr;

protected:
  TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams& Params) override {
    auto* t = new TVsCamRTSPGetThread(Params);
    t->VideoClientPort = videoPort;
    t->AudioClientPort = audioPort;
    made = t;
    return t;
  }
};

using Conn = ScriptedHttpServer::Connection;

const std::string kSdp =
    "v=0\r\ns=cam\r\nt=0 0\r\nm=video 0 RTP/AVP 26\r\na=control:trackID=1\r\n"
    "m=audio 0 RTP/AVP 0\r\na=control:trackID=2\r\n";

std::string Ok(int CSeq, const std::string& Headers, const std::string& Body = {}) {
  std::string a = "RTSP/1.0 200 OK\r\nCSeq: " + std::to_string(CSeq) + "\r\n" + Headers;
  if (!Body.empty()) a += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  return a + "\r\n" + Body;
}

// Answers every request of the conversation with 200 and the values the client needs.
ScriptedHttpServer::Script RtspCamera() {
  return [](Conn& c, int) {
    int cseq = 0;
    for (std::string r = c.ReadRequest(10000); !r.empty(); r = c.ReadRequest(10000)) {
      ++cseq;
      if (r.rfind("DESCRIBE", 0) == 0)
        c.Send(Ok(cseq, "Content-Base: rtsp://cam/live/\r\n", kSdp));
      else if (r.rfind("SETUP", 0) == 0)
        c.Send(Ok(cseq, "Transport: RTP/AVP;unicast;client_port=6000-6001;server_port=7000-7001\r\nSession: 42;timeout=60\r\n"));
      else
        c.Send(Ok(cseq, "Session: 42;timeout=60\r\n"));
    }
  };
}

}  // namespace

TEST(CameraFFmpeg, AnHttpCameraPlaysThroughFFmpegWhenItIsSwitchedOn) {
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Basic;
  o.user = "cam";
  o.password = "s@c:ret/1";
  MjpegCameraServer server(o);
  server.SetColour(kOrange);
  CameraRig rig;
  std::vector<int> ends;
  rig.camera->OnEndVideoStream = [&](TObject*, int Status) { ends.push_back(Status); };
  rig.camera->FFMpegProperty().SetUseFFMpeg(true);
  rig.camera->SetURL(server.Url());
  rig.camera->SetUserName("cam");
  rig.camera->SetUserPassword("s@c:ret/1");
  rig.camera->Play();
  auto* thread = dynamic_cast<TVsCamThreadWithFFMPEG*>(rig.camera->HttpThread());
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(thread->FFmpeg(), nullptr);
  EXPECT_TRUE(rig.Shows(kOrange));
  server.SetColour(0x00FF00);
  EXPECT_TRUE(rig.Shows(0x00FF00));
  EXPECT_TRUE(AnyRequestHas(server.Requests(), "User-Agent: Lavf"));
  rig.camera->Stop();
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST(CameraFFmpeg, AChangedFFmpegSettingRestartsTheStream) {
  MjpegCameraServer server;
  server.SetColour(kOrange);
  CameraRig rig;
  PlayThroughFFmpeg(*rig.camera, server.Url());
  ASSERT_TRUE(rig.Shows(kOrange));
  TVsGrabThread* first = rig.camera->HttpThread();
  rig.camera->FFMpegProperty().SetThreads(2);
  EXPECT_TRUE(rig.camera->IsPlaying());
  EXPECT_NE(rig.camera->HttpThread(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return server.StreamsStarted() >= 2; }));
  (void)first;
  server.SetColour(0x0000FF);
  EXPECT_TRUE(rig.Shows(0x0000FF));
}

namespace {

// A view that draws every picture fitted into 160 x 120 and notes the sizes it was given.
class SmallView : public TVsSourceView {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    std::lock_guard<std::mutex> guard(lock);
    sizes.push_back({Frame.Width(), Frame.Height()});
  }
  TSize FrameSizeNeeded(int Width, int Height) const override {
    if (160.0 / 120 >= static_cast<double>(Width) / Height) return TSize{std::min(Width, 120 * Width / Height), std::min(Height, 120)};
    return TSize{std::min(Width, 160), std::min(Height, 160 * Height / Width)};
  }
  void SourceStarting() override {}
  void SourceStopped() override {}
  void ClearPicture() override {}
  void SourceFreed(TVsVideoSource*) override {}
  bool Saw(std::pair<int, int> Size) {
    std::lock_guard<std::mutex> guard(lock);
    return std::find(sizes.begin(), sizes.end(), Size) != sizes.end();
  }
  std::mutex lock;
  std::vector<std::pair<int, int>> sizes;
};

}  // namespace

// Through FFmpeg, an MJPEG picture that only views take arrives at the size the camera's own decode
// gives it: shrunk by the largest of 1/2, 1/4 and 1/8 that still covers the largest view, a huge
// one included, so it never takes its full size in memory; with another consumer of the pictures
// every one comes whole.
TEST(CameraFFmpeg, PicturesOnlyViewsTakeArriveAtTheSizeTheViewsDraw) {
  const std::vector<std::vector<std::uint8_t>> pictures = {MjpegCameraServer::SolidJpeg(0x336699, 640, 360),
                                                           MjpegCameraServer::SolidJpeg(0x00FF00, 2400, 1600)};
  struct Case {
    bool otherConsumer;
    std::pair<int, int> small, huge;
  };
  for (const Case& c : {Case{false, {160, 90}, {300, 200}}, Case{true, {640, 360}, {2400, 1600}}}) {
    MjpegCameraOptions o;
    o.intervalMs = 20;
    MjpegCameraServer server(o);
    server.Pictures = &pictures;
    TVsCamera camera(nullptr);
    SmallView view;
    camera.AddView(&view);
    if (c.otherConsumer) camera.OnGetImage = [](TObject*, TVsMBitmap&) {};
    PlayThroughFFmpeg(camera, server.Url());
    ASSERT_NE(dynamic_cast<TVsCamThreadWithFFMPEG*>(camera.HttpThread()), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return view.Saw(c.small) && view.Saw(c.huge); }, 10000))
        << "other consumer " << c.otherConsumer << ", sizes seen " << view.sizes.size();
    camera.Stop();
    ASSERT_TRUE(PumpUntil([&] { return !camera.IsPlaying(); }));
    camera.RemoveView(&view);
  }
}

TEST(CameraRtsp, TheOwnLoopNegotiatesPortsAndTearsDownOnStop) {
  ScriptedHttpServer server(RtspCamera());
  PortCamera camera(nullptr);
  camera.FFMpegProperty().SetUseFFMpeg(false);
  camera.videoPort = 5000;
  camera.audioPort = 5002;
  camera.SetAgent("Cam Agent");
  camera.SetUserName("admin");
  camera.SetUserPassword("pw");
  const std::string port = std::to_string(server.Port());
  camera.SetURL("rtsp://127.0.0.1:" + port + "/live");
  std::vector<int> ends;
  camera.OnEndVideoStream = [&](TObject*, int Status) { ends.push_back(Status); };
  camera.Play();
  ASSERT_NE(camera.made, nullptr);
  // OPTIONS, DESCRIBE, two SETUPs, PLAY of the video track, PLAY and TEARDOWN of the audio track.
  ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() >= 7; }));
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
  const std::string url = "rtsp://admin:pw@127.0.0.1:" + port + "/live";
  const std::string tail = "User-Agent: Cam Agent\r\n\r\n";
  const std::string session = "Session: 42;timeout=60\r\nRange: npt=0.000-\r\n";
  const std::vector<std::string> expected = {
      "OPTIONS " + url + " RTSP/1.0\r\nCSeq: 1\r\n" + tail,
      "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 2\r\nAccept: application/sdp\r\n" + tail,
      "SETUP rtsp://cam/live/trackID=1 RTSP/1.0\r\nCSeq: 3\r\nTransport: RTP/AVP;unicast;client_port=5000-5001\r\n" + tail,
      "SETUP rtsp://cam/live/trackID=2 RTSP/1.0\r\nCSeq: 4\r\nTransport: RTP/AVP;unicast;client_port=5002-5003\r\n" + tail,
      "PLAY rtsp://cam/live/ RTSP/1.0\r\nCSeq: 5\r\n" + session + tail,
      "PLAY rtsp://cam/live/ RTSP/1.0\r\nCSeq: 6\r\n" + session + tail,
      "TEARDOWN rtsp://cam/live/ RTSP/1.0\r\nCSeq: 7\r\n" + session + tail,
      "TEARDOWN rtsp://cam/live/ RTSP/1.0\r\nCSeq: 8\r\n" + session + tail,
  };
  EXPECT_EQ(server.Requests(), expected);
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST(CameraRtsp, WithoutPortsTheLoopAsksAgainOnlyAfterAPause) {
  ScriptedHttpServer server(RtspCamera());
  PortCamera camera(nullptr);
  camera.FFMpegProperty().SetUseFFMpeg(false);
  camera.SetURL("rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/live");
  const auto played = SteadyClock::now();
  camera.Play();
  const auto options = [&] {
    int n = 0;
    for (const std::string& r : server.Requests()) n += r.rfind("OPTIONS", 0) == 0;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return options() >= 3; }));
  EXPECT_GE(MsSince(played), 700);  // 250, 500 ms pauses: never a tight loop
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return !camera.IsPlaying(); }));
}

TEST(CameraRtsp, ARefusedOptionsEndsTheStreamWithStatusOne) {
  ScriptedHttpServer server([](Conn& c, int) {
    while (!c.ReadRequest().empty()) c.Send("RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n");
  });
  PortCamera camera(nullptr);
  camera.FFMpegProperty().SetUseFFMpeg(false);
  camera.SetURL("rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/live");
  std::vector<int> ends;
  camera.OnEndVideoStream = [&](TObject*, int Status) { ends.push_back(Status); };
  camera.Play();
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
  EXPECT_EQ(ends, std::vector<int>{1});
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].rfind("OPTIONS rtsp://127.0.0.1:", 0), 0u);
}

// Every picture FFmpeg delivers is reported through OnProgress on the main thread, with the grab
// thread as Sender.
TEST(CameraFFmpeg, EveryFFmpegPictureIsReportedAsProgress) {
  MjpegCameraServer server;
  server.SetColour(kOrange);
  CameraRig rig;
  std::vector<TObject*> senders;
  rig.camera->OnProgress = [&](TObject* Sender, int) { senders.push_back(Sender); };
  PlayThroughFFmpeg(*rig.camera, server.Url());
  TVsGrabThread* thread = rig.camera->HttpThread();
  ASSERT_NE(dynamic_cast<TVsCamThreadWithFFMPEG*>(thread), nullptr);
  ASSERT_NE(dynamic_cast<TVsCamThreadWithFFMPEG*>(thread)->FFmpeg(), nullptr);
  ASSERT_TRUE(rig.Shows(kOrange));
  EXPECT_TRUE(PumpUntil([&] { return senders.size() >= 3; }));
  for (TObject* s : senders) EXPECT_EQ(s, thread);
  rig.camera->Stop();
  ASSERT_TRUE(PumpUntil([&] { return !rig.camera->IsPlaying(); }));
}

namespace {

// An HTTP grab thread that notes, as it is freed, whether FFmpeg's pictures were still attached.
// FFmpeg's error status already detached them when the own loop starts: the loop attaches them
// again first, as after an FFmpeg run that ended without an end status.
class WatchedHttpThread : public TVsCamHTTPGetThread {
public:
  WatchedHttpThread(const TVsGrabThreadParams& Params, std::atomic<int>& Attached)
      : TVsCamHTTPGetThread(Params), attached_(Attached) {}
  ~WatchedHttpThread() override { attached_ = FFmpeg() != nullptr && FFmpeg()->OnFrame ? 1 : 0; }

protected:
  void GrabLoop() override {
    if (FFmpeg() != nullptr) FFmpeg()->OnFrame = [](TObject*, TVsMBitmap&) { return true; };
    TVsCamHTTPGetThread::GrabLoop();
  }

private:
  std::atomic<int>& attached_;
};

class WatchedCamera : public TVsCamera {
public:
  using TVsCamera::TVsCamera;
  std::atomic<int> attached{-1};

protected:
  TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams& Params) override {
    return new WatchedHttpThread(Params, attached);
  }
};

// Refuses FFmpeg's requests with 400; every other client gets an MJPEG stream of red pictures.
ScriptedHttpServer::Script StreamRefusingFFmpeg() {
  return [](Conn& c, int) {
    const std::string r = c.ReadRequest();
    if (r.empty()) return;
    if (r.find("User-Agent: Lavf") != std::string::npos) {
      c.Send("HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
      c.Close();
      return;
    }
    if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n")) return;
    const std::vector<std::uint8_t>& jpeg = MjpegCameraServer::SolidJpeg(0xFF0000, 64, 48);
    const std::string part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
                             "\r\n\r\n" + std::string(jpeg.begin(), jpeg.end()) + "\r\n";
    for (int i = 0; i < 500 && c.Send(part); ++i) PeerPause(20);
  };
}

}  // namespace

// After FFmpeg ended with an error on an MJPEG camera the own loop runs; when it ends without
// having started a stream, FFmpeg's pictures are detached, otherwise they stay attached.
TEST(CameraFFmpeg, TheOwnLoopDetachesFFmpegPicturesOnlyWhenItStartedNoStream) {
  struct Case {
    const char* name;
    bool ownLoopStreams;
  };
  for (const Case& c : {Case{"404 to everyone", false}, Case{"400 only to FFmpeg", true}}) {
    SCOPED_TRACE(c.name);
    MjpegCameraOptions o;
    o.status = 404;
    MjpegCameraServer refusing(o);
    ScriptedHttpServer streaming(StreamRefusingFFmpeg());
    WatchedCamera camera(nullptr);
    camera.FFMpegProperty().SetUseFFMpeg(true);
    ASSERT_EQ(camera.VideoFormat(), vsvfMJPEG);
    camera.SetURL(c.ownLoopStreams ? "http://127.0.0.1:" + std::to_string(streaming.Port()) + "/video.mjpg"
                                   : refusing.Url());
    bool started = false;
    camera.OnStartVideoStream = [&](TObject*) { started = true; };
    camera.Play();
    ASSERT_NE(dynamic_cast<TVsCamThreadWithFFMPEG*>(camera.HttpThread())->FFmpeg(), nullptr);
    if (c.ownLoopStreams) {
      ASSERT_TRUE(PumpUntil([&] { return started; }, 10000));
      camera.Stop();
    }
    ASSERT_TRUE(PumpUntil([&] { return camera.attached != -1; }, 10000));
    EXPECT_EQ(camera.attached, c.ownLoopStreams ? 1 : 0);
    EXPECT_EQ(started, c.ownLoopStreams);
  }
}

namespace {

// Eight colours a solid JPEG keeps apart: the camera sends them in turn, so each picture's place
// in the stream is known from its colour.
const std::uint32_t kCycle[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x000000};

int CycleIndexOf(const TVsMCustomBitmap& Frame) {
  const std::uint32_t c = Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2) & 0xFFFFFF;
  for (int i = 0; i < 8; ++i)
    if (CameraRig::Near(c, kCycle[i], 40)) return i;
  return -1;
}

// The places in the cycle of the frames that reach a view or a receiver, and the threads they
// came on.
struct CycleLog {
  void Note(const TVsMCustomBitmap& Frame) {
    std::lock_guard<std::mutex> guard(lock);
    places.push_back(CycleIndexOf(Frame));
    threads.push_back(CurrentThreadID());
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return places.size();
  }
  std::mutex lock;
  std::vector<int> places;
  std::vector<TThreadID> threads;
};

class CycleView : public TVsSourceView {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override { log.Note(Frame); }
  void SourceStarting() override {}
  void SourceStopped() override {}
  void ClearPicture() override {}
  void SourceFreed(TVsVideoSource*) override {}
  CycleLog log;
};

// The same, with its window off the screen.
class HiddenCycleView : public CycleView {
public:
  bool Seen() const override { return false; }
};

class CycleReceiver : public TVsFrameReceiver {
public:
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override { log.Note(Frame); }
  CycleLog log;
};

// Each place follows the one before in the cycle: no picture lost, doubled or out of order.
bool EachFollows(const std::vector<int>& Places) {
  for (std::size_t i = 0; i < Places.size(); ++i)
    if (Places[i] < 0 || (i > 0 && Places[i] != (Places[i - 1] + 1) % 8)) return false;
  return true;
}

// The 8-colour cycle, a picture every 10 ms, to a camera without an owner whose pacing lets every
// picture through.
struct CycleCamera {
  std::vector<std::vector<std::uint8_t>> pictures;
  MjpegCameraServer server{[] {
    MjpegCameraOptions o;
    o.intervalMs = 10;
    return o;
  }()};
  TVsCamera camera{nullptr};
  CycleCamera() {
    for (std::uint32_t c : kCycle) pictures.push_back(MjpegCameraServer::SolidJpeg(c, 64, 48));
    server.Pictures = &pictures;
    camera.SetFramePerSec(1000);
  }
};

}  // namespace

// Through FFmpeg, a picture that only views take reaches them on the grab thread that decoded it,
// without waking the draw thread; once a sender takes the pictures too, the draw thread hands them
// to both. Either way every picture sent arrives once, in the order sent.
TEST(CameraFFmpeg, PicturesOnlyViewsTakeReachThemOnTheGrabThreadNoneLostNoneDoubled) {
  CycleCamera cycle;
  TVsCamera& camera = cycle.camera;
  CycleView view;
  camera.AddView(&view);
  PlayThroughFFmpeg(camera, cycle.server.Url());
  ASSERT_TRUE(PumpUntil([&] { return view.log.Count() >= 24; }, 10000));
  const TThreadID drawThread = camera.Pipeline()->Draw().ThreadID();
  CycleReceiver sender;
  camera.AddReceiver(&sender);
  const std::size_t before = view.log.Count();
  EXPECT_TRUE(PumpUntil([&] { return sender.log.Count() >= 24; }, 10000));
  camera.RemoveReceiver(&sender);
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return !camera.IsPlaying(); }));
  camera.RemoveView(&view);

  const std::vector<int>& seen = view.log.places;
  EXPECT_TRUE(EachFollows(seen)) << ::testing::PrintToString(seen);
  EXPECT_TRUE(EachFollows(sender.log.places)) << ::testing::PrintToString(sender.log.places);
  ASSERT_NE(drawThread, TThreadID{});
  const TThreadID grabThread = view.log.threads[1];
  EXPECT_NE(grabThread, drawThread);
  EXPECT_NE(grabThread, MainThreadID());
  // The grab thread may find the draw stage busy now and then (the draw thread then draws).
  const auto viewsOnly = view.log.threads.begin() + static_cast<std::ptrdiff_t>(before) - 2;
  EXPECT_LE(std::count(view.log.threads.begin() + 1, viewsOnly, drawThread), 1);
  EXPECT_GE(std::count(view.log.threads.begin() + 1, viewsOnly, grabThread), static_cast<std::ptrdiff_t>(before) - 4);
  for (std::size_t i = 1; i < sender.log.threads.size(); ++i) EXPECT_EQ(sender.log.threads[i], drawThread) << i;
}

// The program's road with a real view: while the view's window is hidden the stream is read and
// its start and every picture's progress are reported, but no picture is decoded; once the window
// is shown the view paints the camera's current picture, and hidden again it takes none.
TEST(CameraFFmpeg, AViewOffTheScreenCostsNoDecodeAndShowsTheCurrentPictureOnceShown) {
  MjpegCameraServer server;
  server.SetColour(kOrange);
  CameraRig rig(160, 120, true);
  rig.form->Hide();
  int starts = 0, progress = 0;
  rig.camera->OnStartVideoStream = [&](TObject*) { ++starts; };
  rig.camera->OnProgress = [&](TObject*, int) { ++progress; };
  PlayThroughFFmpeg(*rig.camera, server.Url());
  ASSERT_NE(dynamic_cast<TVsCamThreadWithFFMPEG*>(rig.camera->HttpThread()), nullptr);
  TVsGetData& pipeline = *rig.camera->Pipeline();
  ASSERT_TRUE(PumpUntil([&] { return pipeline.Decode().LeftUndecoded() >= 5 && progress >= 5; }));
  EXPECT_EQ(pipeline.Draw().Delivered(), 0u);
  EXPECT_EQ(rig.view->FramesReceived(), 0u);
  EXPECT_EQ(starts, 1);
  EXPECT_NE(rig.camera->GetFrameTime(), 0);

  server.SetColour(0x00FF00);
  rig.form->Show();
  EXPECT_TRUE(rig.Shows(0x00FF00));

  rig.form->Hide();
  Application->ProcessMessages();
  const std::uint64_t delivered = pipeline.Draw().Delivered(), left = pipeline.Decode().LeftUndecoded();
  ASSERT_TRUE(PumpUntil([&] { return pipeline.Decode().LeftUndecoded() >= left + 5; }));
  // One picture may have been on its way when the window went.
  EXPECT_LE(pipeline.Draw().Delivered(), delivered + 1);
  EXPECT_EQ(starts, 1);
  rig.camera->Stop();
  ASSERT_TRUE(PumpUntil([&] { return !rig.camera->IsPlaying(); }));
}

// A sender takes every picture in order while the only view is off the screen (the view takes
// them too, decoded for the sender anyway); without the sender they are left undecoded again.
TEST(CameraFFmpeg, ASenderGetsEveryPictureInOrderWhileTheOnlyViewIsOffTheScreen) {
  CycleCamera cycle;
  TVsCamera& camera = cycle.camera;
  HiddenCycleView view;
  camera.AddView(&view);
  CycleReceiver sender;
  camera.AddReceiver(&sender);
  PlayThroughFFmpeg(camera, cycle.server.Url());
  ASSERT_TRUE(PumpUntil([&] { return sender.log.Count() >= 24; }, 10000));
  camera.RemoveReceiver(&sender);
  const std::uint64_t left = camera.Pipeline()->Decode().LeftUndecoded();
  ASSERT_TRUE(PumpUntil([&] { return camera.Pipeline()->Decode().LeftUndecoded() >= left + 10; }, 10000));
  // Ten more pictures left undecoded reach the view at most once more (one may have been on its way).
  const std::size_t viewed = view.log.Count();
  const std::uint64_t leftThen = camera.Pipeline()->Decode().LeftUndecoded();
  ASSERT_TRUE(PumpUntil([&] { return camera.Pipeline()->Decode().LeftUndecoded() >= leftThen + 10; }, 10000));
  EXPECT_LE(view.log.Count(), viewed + 1);
  camera.Stop();
  ASSERT_TRUE(PumpUntil([&] { return !camera.IsPlaying(); }));
  camera.RemoveView(&view);
  EXPECT_TRUE(EachFollows(sender.log.places)) << ::testing::PrintToString(sender.log.places);
  EXPECT_TRUE(EachFollows(view.log.places)) << ::testing::PrintToString(view.log.places);
}
