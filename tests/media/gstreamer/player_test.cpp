/*
 * Exercises the GStreamer player at three levels: its decisions on lateness, layout and size,
 * which need no pipeline; a player alone running test-picture pipelines; and a player behind a
 * camera, mostly fed by a local MJPEG server. A lone player gets its handlers first, then Resume,
 * then its settings, then RequestStart. Results are awaited by pumping with a time limit, because
 * they arrive asynchronously. Tests that need the library are skipped when it is not installed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "media/gstreamer/vs_gst_camera.h"
#include "media/gstreamer/vs_gst_player.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/pump.h"

namespace {

bool HaveGStreamer() { return GStreamerAvailable(); }

// Times are in nanoseconds and the threshold is a percentage of the last picture's duration. With
// 40 ms and 150 the limit is 60 ms: a gap of 50 is delivered, while 60 itself already counts as
// late. A duration of 0, or a threshold of 0 or 100, switches the check off, so even a gap of 500
// ms passes.
TEST(GstPlayer, LateBuffersAreDroppedByTheThreshold) {
  constexpr std::uint64_t ms = 1000000;
  struct Case {
    std::uint64_t lastDuration;
    int threshold;
    std::uint64_t gap;
    bool deliver;
  };
  for (const Case& c : std::vector<Case>{{40 * ms, 150, 70 * ms, false},
                                         {40 * ms, 150, 50 * ms, true},
                                         {40 * ms, 150, 60 * ms, false},
                                         {40 * ms, 100, 500 * ms, true},
                                         {0, 150, 500 * ms, true},
                                         {40 * ms, 0, 500 * ms, true}}) {
    EXPECT_EQ(TVsMGstreamer::ShouldDeliver(1000 * ms, c.lastDuration, c.threshold, 1000 * ms + c.gap), c.deliver)
        << c.gap / ms << " ms after, threshold " << c.threshold;
  }
}

// The result is the bits per pixel of a usable picture, or 0 for one the player cannot take. A
// layout is recognised either by depth and colour masks or, when those are all zero, by the format
// name.
TEST(GstPlayer, PictureLayoutFromCaps) {
  // width, height, depth, bpp, masks, format name
  EXPECT_EQ(TVsMGstreamer::PictureBpp(64, 48, 24, 24, 255, 65280, 16711680, ""), 24);
  EXPECT_EQ(TVsMGstreamer::PictureBpp(64, 48, 24, 24, 0, 65280, 16711680, ""), 0);  // a mask missing
  EXPECT_EQ(TVsMGstreamer::PictureBpp(64, 48, 0, 0, 0, 0, 0, "BGR"), 24);           // what 1.x negotiates
  EXPECT_EQ(TVsMGstreamer::PictureBpp(64, 48, 0, 0, 0, 0, 0, "BGRx"), 32);
  // I420 keeps its colours in separate planes and is refused. In the next line a width of 0 is
  // refused although masks and name both fit.
  EXPECT_EQ(TVsMGstreamer::PictureBpp(64, 48, 0, 0, 0, 0, 0, "I420"), 0);
  EXPECT_EQ(TVsMGstreamer::PictureBpp(0, 48, 24, 24, 255, 65280, 16711680, "BGR"), 0);
}

TEST(GstPlayer, ResolutionSetsTheOutputSize) {
  TVsMGstreamer player(true, nullptr);
  player.SetVideoResolution(vs640_480);
  EXPECT_EQ(player.Settings().OutputCaps.Width, 640);
  EXPECT_EQ(player.Settings().OutputCaps.Height, 480);
  // The default resolution leaves the size as it stands, so the 640 from the call before must
  // still be there.
  player.SetVideoResolution(vsDefault);
  EXPECT_EQ(player.Settings().OutputCaps.Width, 640);
  player.SetVideoResolution(vs1900_1280);
  EXPECT_EQ(player.Settings().OutputCaps.Height, 1280);
}

// A player on its own: a rejected pipeline, then a test picture that ends by itself.
TEST(GstPlayer, FailedBuildLeavesThePlayerReadyForTheNextStart) {
  if (!HaveGStreamer()) GTEST_SKIP() << "GStreamer not installed";
  TVsMGstreamer player(true, nullptr);
  // Atomic here, and a lock around the statuses below, because these handlers may run on a thread
  // other than the test's.
  std::atomic<int> frames{0};
  std::vector<int> statuses;
  std::vector<int> ends;
  std::mutex lock;
  std::uint32_t firstPixel = 0;
  player.OnFrame = [&](TObject*, const TVsMCustomBitmap& B) {
    // Keeps the pixel of the first picture only; later pictures just raise the count.
    if (frames++ == 0) firstPixel = B.Pixel(0, 0);
  };
  player.OnStatus = [&](TObject*, int S) {
    std::lock_guard<std::mutex> g(lock);
    statuses.push_back(S);
  };
  player.OnEndVideoStream = [&](TObject*, int S) { ends.push_back(S); };
  player.Resume();

  // No element has this name, so the pipeline cannot be built. The start must then fall back to
  // inactive and leave the same player usable for the second one.
  player.Settings().LaunchString = "no-such-element-here";
  player.RequestStart();
  EXPECT_TRUE(PumpUntil([&] { return !player.IsActive(); }, 10000));

  // The source ends by itself after five buffers, so the end is reached without a stop request.
  player.Settings().LaunchString = "videotestsrc num-buffers=5 pattern=white ! video/x-raw,width=32,height=24";
  player.RequestStart();
  ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }, 10000));
  // The count is already complete when the end is reported: no picture may be dropped or still be
  // on its way.
  EXPECT_EQ(frames.load(), 5);
  EXPECT_EQ(firstPixel, 0xFFFFFFFFu);
  // A single entry also shows that the rejected start reported no end of stream.
  EXPECT_EQ(ends, std::vector<int>{0});
  EXPECT_TRUE(PumpUntil([&] { return !player.IsActive(); }, 3000));
  std::lock_guard<std::mutex> g(lock);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), 2);
}

TEST(GstPlayer, StopEndsAPlayingPipeline) {
  if (!HaveGStreamer()) GTEST_SKIP() << "GStreamer not installed";
  TVsMGstreamer player(true, nullptr);
  std::atomic<int> frames{0};
  player.OnFrame = [&](TObject*, const TVsMCustomBitmap&) { ++frames; };
  player.Resume();
  // A live source without num-buffers never ends by itself, so only the stop request below can end
  // this pipeline.
  player.Settings().LaunchString = "videotestsrc is-live=true ! video/x-raw,width=16,height=16,framerate=50/1";
  player.RequestStart();
  ASSERT_TRUE(PumpUntil([&] { return frames > 2; }, 10000));
  EXPECT_TRUE(player.IsActive());
  // No pumping happens between this call and the next check, so the player must be inactive by the
  // time the call returns. The second request finds nothing to stop and answers false.
  EXPECT_TRUE(player.RequestStop(true));
  EXPECT_FALSE(player.IsActive());
  EXPECT_FALSE(player.RequestStop(true));
  // Taken after the stop, so pictures delivered while stopping are allowed. At 50 pictures a
  // second, the 200 ms below would bring about ten more if the pipeline were still running.
  const int after = frames;
  PumpFor(200);  // a window in which the stopped player may deliver nothing
  EXPECT_EQ(frames.load(), after);
}

// A player freed while its pipeline plays ends the pipeline on its own thread first.
TEST(GstPlayer, FreedWhilePlaying) {
  if (!HaveGStreamer()) GTEST_SKIP() << "GStreamer not installed";
  // Declared before the player so that it outlives it: the handler may still count pictures while
  // the player is being freed.
  std::atomic<int> frames{0};
  auto player = std::make_unique<TVsMGstreamer>(true, nullptr);
  player->OnFrame = [&](TObject*, const TVsMCustomBitmap&) { ++frames; };
  player->Resume();
  player->Settings().LaunchString = "videotestsrc is-live=true ! video/x-raw,width=16,height=16,framerate=100/1";
  player->RequestStart();
  ASSERT_TRUE(PumpUntil([&] { return frames > 2; }, 10000));
  player.reset();
  // Read only once the player is gone. At 100 pictures a second, the 100 ms below would show about
  // ten late ones.
  const int after = frames;
  PumpFor(100);  // a window in which the freed player may deliver nothing
  EXPECT_EQ(frames.load(), after);
}

// Installs the hooks through which a camera gets its GStreamer player and takes them out after
// each test. They are static on TVsCamera and would otherwise carry over into later tests.
// TearDown also runs after a skipped SetUp.
class GstCameraTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveGStreamer()) GTEST_SKIP() << "GStreamer not installed";
    RegisterGStreamerPlayer();
  }
  void TearDown() override { TVsCamera::SetGStreamerHooks({}); }
};

TEST_F(GstCameraTest, MjpegCameraShowsItsColourThroughThePlayer) {
  MjpegCameraServer server;
  server.SetColour(0x20C040);
  CameraRig rig;
  std::vector<std::string> log;
  rig.camera->OnGStreamerLog = [&](TObject*, const std::string& Text) { log.push_back(Text); };
  rig.camera->GStreamerProperty().SetUseGStreamer(true);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  ASSERT_NE(rig.camera->GStreamerPlayer(), nullptr);
  EXPECT_TRUE(rig.Shows(0x20C040));
  EXPECT_TRUE(rig.camera->IsPlaying());
  // The second colour shows that pictures keep flowing, which a first picture left standing in the
  // window would not.
  server.SetColour(0xD02010);
  EXPECT_TRUE(rig.Shows(0xD02010));
  EXPECT_EQ(rig.camera->HttpThread(), nullptr);  // no grab thread of its own
  rig.camera->Stop();
  EXPECT_TRUE(PumpUntil([&] { return !rig.camera->IsPlaying(); }, 3000));
  EXPECT_FALSE(log.empty());
}

// The player's buffer reports reach the camera's frame-info handler (as the stream's address and
// byte count, through the camera's window) and its input requests the camera's OnNeedData.
TEST_F(GstCameraTest, BufferReportsAndInputRequestsReachTheCamera) {
  CameraRig rig;
  // The camera is never played here; the address is set because the buffer report must carry it as
  // its source.
  rig.camera->SetURL("http://127.0.0.1:9/stream.mjpg");
  std::vector<std::pair<std::string, std::int64_t>> infos;
  rig.camera->SetFrameInfoHandler(
      [&](TObject*, const std::string& Source, std::int64_t Bytes) { infos.emplace_back(Source, Bytes); });
  std::vector<void*> asked;
  rig.camera->OnNeedData = [&](TObject* Sender, void* Buffer) -> std::uint32_t {
    // The player passes itself as sender, but the camera's handler must see the camera.
    EXPECT_EQ(Sender, rig.camera);
    asked.push_back(Buffer);
    return Buffer ? 100u : 4096u;  // the size first, then the bytes filled
  };
  TVsGstCameraPlayer link(rig.camera);
  link.Configure(false);
  TVsMGstreamer& player = link.Player();
  // The handlers are called directly below, and calling an empty std::function throws, so the test
  // stops here if Configure has not set them.
  ASSERT_TRUE(player.OnBufferInfo && player.OnNeedData);
  char bits[16] = {};
  player.OnBufferInfo(&player, bits, 3000, 64, 48);
  // The report travels through the camera's window, so it arrives only while messages are pumped.
  ASSERT_TRUE(PumpUntil([&] { return !infos.empty(); }, 3000));
  EXPECT_EQ(infos.front(), (std::pair<std::string, std::int64_t>{"http://127.0.0.1:9/stream.mjpg", 3000}));
  EXPECT_EQ(player.OnNeedData(&player, nullptr), 4096u);
  EXPECT_EQ(player.OnNeedData(&player, bits), 100u);
  // Both requests must arrive in order and with the buffer pointer unchanged, null included.
  EXPECT_EQ(asked, (std::vector<void*>{nullptr, bits}));
  rig.camera->OnNeedData = nullptr;
  EXPECT_EQ(player.OnNeedData(&player, bits), 0u);  // nobody feeds the player: nothing filled
}

TEST_F(GstCameraTest, RefusedLoginEndsInLoginFailed) {
  MjpegCameraOptions options;
  options.login = MjpegCameraOptions::Basic;
  MjpegCameraServer server(options);
  struct Case {
    bool prompt;
    int questions;
  };
  // Without a prompt the refusal ends the attempt with no question asked. With one, the wrong
  // password is given four times before the camera gives up. Each row has its own rig, so no login
  // state carries over.
  for (const Case& c : std::vector<Case>{{false, 0}, {true, 4}}) {
    CameraRig rig;
    int questions = 0;
    std::vector<std::string> failed;
    rig.camera->SetLoginPrompt(c.prompt);
    rig.camera->OnLogin = [&](TObject*, const std::string&, std::string& User, std::string& Password, bool& Proceed) {
      ++questions;
      User = "cam";
      Password = "wrong";
      // The handler always agrees to go on, so the limit of four questions has to come from the
      // code under test.
      Proceed = true;
    };
    rig.camera->OnLoginFailed = [&](TObject*, const std::string& Url) { failed.push_back(Url); };
    rig.camera->GStreamerProperty().SetUseGStreamer(true);
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    ASSERT_TRUE(PumpUntil([&] { return !failed.empty(); }, 20000)) << "prompt " << c.prompt;
    EXPECT_EQ(failed[0], server.Url());
    EXPECT_EQ(questions, c.questions);
    // The player object outlives the failed login and must only become inactive.
    EXPECT_TRUE(PumpUntil([&] { return !rig.camera->GStreamerPlayer()->IsActive(); }, 3000));
  }
}

TEST_F(GstCameraTest, RightPasswordAfterARefusalPlays) {
  MjpegCameraOptions options;
  options.login = MjpegCameraOptions::Basic;
  MjpegCameraServer server(options);
  server.SetColour(0x3050E0);
  CameraRig rig;
  rig.camera->SetLoginPrompt(true);
  rig.camera->OnLogin = [&](TObject*, const std::string&, std::string& User, std::string& Password, bool& Proceed) {
    User = "cam";
    Password = "secret";
    Proceed = true;
  };
  rig.camera->GStreamerProperty().SetUseGStreamer(true);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  EXPECT_TRUE(rig.Shows(0x3050E0));
  // At least one refusal shows that the login came in answer to the server's challenge and was not
  // known beforehand.
  EXPECT_GE(server.LoginsRefused(), 1);
}

TEST_F(GstCameraTest, PasswordWithQuoteAndBackslashReachesTheCamera) {
  MjpegCameraOptions options;
  options.login = MjpegCameraOptions::Basic;
  // Pasted raw into a launch text, the quote in this password would end its property and the rest
  // would read as another element. The server checks against the same string, so a picture appears
  // only if the password arrives unchanged.
  options.password = "se\\\" ! fakesink name=\"x\\";
  MjpegCameraServer server(options);
  server.SetColour(0x10A0A0);
  CameraRig rig;
  rig.camera->SetUserName("cam");
  rig.camera->SetUserPassword(options.password);
  rig.camera->GStreamerProperty().SetUseGStreamer(true);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  // The first request goes out without credentials; the answer to its 401 carries them.
  EXPECT_TRUE(rig.Shows(0x10A0A0));
}

TEST_F(GstCameraTest, WithoutGStreamerTheCameraTakesItsOwnLoop) {
  // Replaces the hooks installed by SetUp. The suffix names a library that does not exist, so the
  // lookup fails even where GStreamer is installed. The second hook could still create a player,
  // so the missing player below shows that availability decides.
  TVsCamera::SetGStreamerHooks({[] {
                                  TVsGstBinding missing;
                                  missing.Suffix = ".so.not-there";
                                  return missing.Available();
                                },
                                [](TVsCamera* Camera) { return new TVsGstCameraPlayer(Camera); }});
  MjpegCameraServer server;
  server.SetColour(0xE0E020);
  CameraRig rig;
  rig.camera->GStreamerProperty().SetUseGStreamer(true);
  rig.camera->SetURL(server.Url());
  rig.camera->Play();
  EXPECT_EQ(rig.camera->GStreamerPlayer(), nullptr);
  EXPECT_NE(rig.camera->HttpThread(), nullptr);
  EXPECT_TRUE(rig.Shows(0xE0E020));
}

}  // namespace
