/*
 * Checks the GStreamer and FFmpeg settings of a camera: the values they keep, how they are copied,
 * and what a change does to playback under way. A changed setting travels through the camera that
 * owns it, either into its GStreamer player or into a restart of its grab thread. Both ends are
 * replaced here: the player writes the calls it gets into a log, and the camera counts the grab
 * threads it makes. The tests clear the log, or compare the count, around one change at a time. No
 * pictures are decoded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "media/camera/vs_camera.h"
#include "platform/base/exception.h"
#include "tests/support/pump.h"
#include "tests/support/thread_gate.h"

namespace {

// Waits until it is terminated and does no network work, so a camera given this thread keeps
// playing without its URL being opened.
class IdleGrabThread : public WakesOnTerminate<TVsGrabThread> {
public:
  using WakesOnTerminate<TVsGrabThread>::WakesOnTerminate;

protected:
  void Run() override { WaitTerminated(); }
};

// The two availability flags are read at each call, so a test can take a backend away and give it
// back while the camera lives.
class DecoderCamera : public TVsCamera {
public:
  using TVsCamera::TVsCamera;
  bool ffmpeg = true;
  bool gstreamer = true;
  // A restart shows as one more thread made; comparing thread pointers would prove less, as a new
  // object may get a freed one's address.
  int threadsMade = 0;

protected:
  bool FFmpegAvailable() const override { return ffmpeg; }
  bool GStreamerAvailable() const override { return gstreamer; }
  TVsGrabThread* CreateGrabThread(const TVsGrabThreadParams& Params) override {
    ++threadsMade;
    return new IdleGrabThread(Params);
  }
};

class FakePlayer : public TVsGStreamerPlayerLink {
public:
  explicit FakePlayer(std::vector<std::string>& Log) : log_(Log) {}
  bool active = false;
  // Starts outside the range a bitrate is kept in (0 to 102400), so -1 means that no settings were
  // taken yet.
  int kBitrateSeen = -1;
  std::string launchSeen;
  bool IsActive() const override { return active; }
  void RequestStop(bool Wait) override {
    log_.push_back(Wait ? "stop-wait" : "stop");
    active = false;
  }
  void RequestStart() override {
    log_.push_back("start");
    active = true;
  }
  void TakeSettings(const TVsGStreamerProperty& s) override {
    log_.push_back("take");
    kBitrateSeen = s.KBitrate();
    launchSeen = s.LaunchString();
  }

private:
  std::vector<std::string>& log_;
};

}  // namespace

TEST(DecoderSettings, GStreamerValuesAreKeptInTheirRanges) {
  TVsGStreamerProperty p(nullptr);
  struct Case {
    void (TVsGStreamerProperty::*set)(int);
    int (TVsGStreamerProperty::*get)() const;
    int value, expected;
  };
  // A value outside its range moves to the nearer bound: 9 threads become 4, and an envelope of 50
  // becomes 100. Latency keeps its -7, so it is not raised to zero.
  const Case cases[] = {
      {&TVsGStreamerProperty::SetKBitrate, &TVsGStreamerProperty::KBitrate, -5, 0},
      {&TVsGStreamerProperty::SetKBitrate, &TVsGStreamerProperty::KBitrate, 200000, 102400},
      {&TVsGStreamerProperty::SetThreads, &TVsGStreamerProperty::Threads, 9, 4},
      {&TVsGStreamerProperty::SetThreads, &TVsGStreamerProperty::Threads, -1, 0},
      {&TVsGStreamerProperty::SetEnvelope, &TVsGStreamerProperty::Envelope, 50, 100},
      {&TVsGStreamerProperty::SetEnvelope, &TVsGStreamerProperty::Envelope, 900, 500},
      {&TVsGStreamerProperty::SetSharpen, &TVsGStreamerProperty::Sharpen, 101, 100},
      {&TVsGStreamerProperty::SetSharpness, &TVsGStreamerProperty::Sharpness, 10, 50},
      {&TVsGStreamerProperty::SetSharpness, &TVsGStreamerProperty::Sharpness, 151, 150},
      {&TVsGStreamerProperty::SetLatency, &TVsGStreamerProperty::Latency, -7, -7},
  };
  for (const Case& c : cases) {
    (p.*c.set)(c.value);
    EXPECT_EQ((p.*c.get)(), c.expected) << c.value;
  }
  // A second object, because the table above has already changed the values of the first.
  TVsGStreamerProperty fresh(nullptr);
  EXPECT_TRUE(fresh.UseGStreamer());
  EXPECT_EQ(fresh.BufferSize(), 524288);
  EXPECT_EQ(fresh.Method(), vsgvfBilinear);
  EXPECT_FALSE(fresh.LaunchStringStored());
  fresh.SetLaunchString("videotestsrc ! fakesink");
  EXPECT_TRUE(fresh.LaunchStringStored());
  EXPECT_FALSE(fresh.LaunchStringMiddleStored());
}

TEST(DecoderSettings, AChangedGStreamerValueGoesIntoTheCamerasPlayer) {
  DecoderCamera camera(nullptr);
  std::vector<std::string> log;
  auto owned = std::make_unique<FakePlayer>(log);
  // The camera owns the player after the move; this pointer is good until the camera releases it.
  FakePlayer* player = owned.get();
  camera.SetGStreamerPlayer(std::move(owned));
  TVsGStreamerProperty& p = camera.GStreamerProperty();

  p.SetKBitrate(2048);  // the value it has: the player is not touched
  EXPECT_TRUE(log.empty());

  player->active = true;
  p.SetKBitrate(4096);
  // The waiting stop has to come before the new settings are taken, and the start after them, so
  // the order of the log matters as much as its entries.
  EXPECT_EQ(log, (std::vector<std::string>{"stop-wait", "take", "start"}));
  EXPECT_EQ(player->kBitrateSeen, 4096);

  log.clear();
  player->active = false;
  p.SetUseQueue(true);  // an idle player only takes the value
  EXPECT_EQ(log, std::vector<std::string>{"take"});

  log.clear();
  // With GStreamer reported as missing, the property still stores the value but leaves the player
  // alone.
  camera.gstreamer = false;
  p.SetDither(true);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(p.Dither());
  camera.gstreamer = true;

  // The launch text restarts a running player only for network cameras.
  camera.SetDeviceType(vsdtHTTP);
  player->active = true;
  p.SetLaunchString("videotestsrc ! fakesink");
  // The log was empty before the device type was set, so this exact match also shows that the idle
  // player got no call from that.
  EXPECT_EQ(log, (std::vector<std::string>{"stop-wait", "take", "start"}));
  EXPECT_EQ(player->launchSeen, "videotestsrc ! fakesink");
  log.clear();
  camera.SetDeviceType(vsdtFile);
  // The switch stops and releases the network camera's player; one a file camera holds is
  // not restarted by a new text.
  EXPECT_EQ(camera.GStreamerPlayer(), nullptr);
  // The earlier pointer went stale when the camera released its player, so it is set anew before
  // use.
  owned = std::make_unique<FakePlayer>(log);
  player = owned.get();
  player->active = true;
  camera.SetGStreamerPlayer(std::move(owned));
  // Drops whatever handing over the player logged, leaving just the effect of the new text.
  log.clear();
  p.SetLaunchStringMiddle("videoconvert");
  EXPECT_EQ(log, std::vector<std::string>{"take"});

  p.SetUseGStreamer(false);
  EXPECT_EQ(camera.GStreamerPlayer(), nullptr);
}

TEST(DecoderSettings, AssignCopiesValuesWithoutRestartingOrTouchingAPlayer) {
  DecoderCamera a(nullptr), b(nullptr);
  std::vector<std::string> log;
  auto player = std::make_unique<FakePlayer>(log);
  player->active = true;
  b.SetGStreamerPlayer(std::move(player));
  a.GStreamerProperty().SetUseQueue(true);
  // The two cameras get opposite values, so the copy can be seen in b.
  a.GStreamerProperty().SetUseVideoScale(false);
  b.GStreamerProperty().SetUseVideoScale(true);
  // Setting b's own value may have reached its player; from here on the log covers the copy alone.
  log.clear();
  a.GStreamerProperty().SetKBitrate(100);
  b.SetGStreamerProperty(&a.GStreamerProperty());
  EXPECT_TRUE(b.GStreamerProperty().UseQueue());
  EXPECT_FALSE(b.GStreamerProperty().UseVideoScale());
  EXPECT_EQ(b.GStreamerProperty().KBitrate(), 100);
  EXPECT_TRUE(log.empty());

  TVsFFMpegProperty source(nullptr), target(nullptr);
  // The target gets an entry first, so the later count of 0 shows that Assign empties it rather
  // than leaving it as it was.
  target.CustomProperties()->Add("probesize=100");
  source.SetThreads(3);
  source.SetRTSPTransport({vspeHTTP});
  target.Assign(&source);
  EXPECT_EQ(target.Threads(), 3);
  EXPECT_EQ(target.RTSPTransport(), TVsProtocolsEx{vspeHTTP});
  EXPECT_EQ(target.CustomProperties()->Count(), 0);  // a list never made counts as empty
  source.CustomProperties()->Add("rtsp_transport=tcp");
  target.Assign(&source);
  ASSERT_EQ(target.CustomProperties()->Count(), 1);
  EXPECT_EQ(target.CustomProperties()->Strings(0), "rtsp_transport=tcp");
  // The two settings classes do not mix: assigning GStreamer settings to FFmpeg ones throws.
  EXPECT_THROW(target.Assign(&a.GStreamerProperty()), Exception);
}

TEST(DecoderSettings, FFmpegDefaultsAndTheProbeSizeFloor) {
  TVsFFMpegProperty p(nullptr);
  EXPECT_TRUE(p.UseFFMpeg());
  EXPECT_TRUE(p.UseFFMpegProperty());
  EXPECT_EQ(p.RecvBufferSize(), 65535);
  EXPECT_EQ(p.UdpFifoBufferSize(), 1000000);
  EXPECT_EQ(p.RTSPFlags(), TVsRTSPFlags{vsfPreferTCP});
  EXPECT_EQ(p.RTSPTransport(), (TVsProtocolsEx{vspeTCP, vspeUDP}));
  EXPECT_EQ(p.TimeOut(), -1);
  EXPECT_EQ(p.VideoFilter(), vsffBilinear);
  EXPECT_EQ(p.ProbeSize(), 5000000);
  EXPECT_FALSE(p.HasCustomProperties());
  // Anything below 32 becomes 32, even the smallest 64-bit number, while 33 stays. The last value
  // does not fit in 32 bits, so it would show any narrowing on the way.
  for (auto [value, expected] : {std::pair<std::int64_t, std::int64_t>{10, 32}, {-1, 32}, {32, 32}, {33, 33},
                                 {INT64_MIN, 32}, {5000000000LL, 5000000000LL}}) {
    p.SetProbeSize(value);
    EXPECT_EQ(p.ProbeSize(), expected) << value;
  }
  p.SetCustomProperties(nullptr);
  EXPECT_FALSE(p.HasCustomProperties());
}

TEST(DecoderSettings, AChangedFFmpegValueRestartsAPlayingCamera) {
  DecoderCamera camera(nullptr);
  camera.SetDeviceType(vsdtHTTP);
  // The address is from a range reserved for documentation, and the idle thread does not contact
  // it.
  camera.SetURL("http://192.0.2.9/video.cgi");

  camera.FFMpegProperty().SetThreads(2);  // nothing plays: stored only
  EXPECT_EQ(camera.threadsMade, 0);

  camera.Play();
  ASSERT_EQ(camera.threadsMade, 1);
  TVsGrabThread* first = camera.HttpThread();
  camera.FFMpegProperty().SetProbeSize(5000000);  // unchanged: nothing happens
  EXPECT_EQ(camera.threadsMade, 1);
  // The value goes from 2 to 4 while the camera plays, so a second thread is made and the camera
  // is still playing afterwards.
  camera.FFMpegProperty().SetThreads(4);
  EXPECT_EQ(camera.threadsMade, 2);
  EXPECT_TRUE(camera.IsPlaying());
  EXPECT_NE(camera.HttpThread(), nullptr);
  (void)first;

  camera.FFMpegProperty().CustomProperties()->Add("probesize=100");  // the list restarts nothing
  camera.FFMpegProperty().SetCustomProperties(nullptr);
  EXPECT_EQ(camera.threadsMade, 2);

  camera.ffmpeg = false;  // without FFmpeg a change does not restart
  camera.FFMpegProperty().SetThreads(1);
  // Set while FFmpeg is away, so the next change meets a playing camera with FFmpeg back and this
  // switch alone holds the restart off. Threads goes 4, 1, 3, so neither step is skipped as
  // unchanged.
  camera.FFMpegProperty().SetRestartOnChange(false);
  camera.ffmpeg = true;
  camera.FFMpegProperty().SetThreads(3);
  EXPECT_EQ(camera.threadsMade, 2);

  camera.Stop();
  // The grab thread can outlast Stop, so messages are pumped until the camera has let go of it,
  // before the camera itself is destroyed.
  PumpUntil([&] { return camera.HttpThread() == nullptr; });
}
