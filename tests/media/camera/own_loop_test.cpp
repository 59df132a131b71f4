// A network camera with the decoder defaults of the wall's camera (FFmpeg first) on a machine
// where FFmpeg cannot be used: the HTTP grab thread reads the loopback camera with its own MJPEG
// loop, which answers login questions, keeps its picture through corrupt ones, opens a new
// connection after repeated decode errors or a closed stream, and ends when the camera is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "media/camera/vs_grab_http.h"
#include "media/ffmpeg/vs_mffmpeg.h"
#include "platform/kernel/thread_id.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/media/ffmpeg_unusable.h"
#include "tests/support/pump.h"

namespace {

constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;

class OwnLoop : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFFmpegStreamPlayer();  // the program's registration: FFmpeg would be asked first
    ASSERT_FALSE(FFmpegAvailable());
    rig_.camera->FFMpegProperty().SetUseFFMpeg(true);
    ASSERT_EQ(rig_.camera->Agent(), "IP Camera");
    rig_.camera->OnEndVideoStream = [this](TObject*, int) { ++ends_; };
  }
  // Plays Server's stream; true once the thread reads it with its own loop (no FFmpeg object).
  bool Play(const MjpegCameraServer& Server) {
    rig_.camera->SetURL(Server.Url());
    rig_.camera->Play();
    auto* thread = dynamic_cast<TVsCamHTTPGetThread*>(rig_.camera->HttpThread());
    return thread != nullptr && thread->FFmpeg() == nullptr;
  }
  int Reconnects() {
    auto* thread = dynamic_cast<TVsCamHTTPGetThread*>(rig_.camera->HttpThread());
    return thread != nullptr ? thread->Reconnects() : -1;
  }
  // Every request came from the own loop (FFmpeg would ask with its own agent).
  static bool OnlyOwnLoop(const MjpegCameraServer& Server) {
    for (const std::string& r : Server.Requests())
      if (r.find("User-Agent: IP Camera") == std::string::npos) return false;
    return !Server.Requests().empty();
  }

  FFmpegUnusable noFFmpeg_;
  CameraRig rig_;
  std::atomic<int> ends_{0};
};

}  // namespace

TEST_F(OwnLoop, LoginQuestionsAreAskedThroughOnLoginAndAFailedLoginEndsTheStream) {
  struct Case {
    const char* name;
    MjpegCameraOptions::Login login;
    const char* password;  // answered to every question
    bool proceed;
    bool shows;
    int questions;  // a wrong answer is asked again until the login attempts are used up
  } cases[] = {
      {"Basic, answered", MjpegCameraOptions::Basic, "secret", true, true, 1},
      {"Digest, answered", MjpegCameraOptions::Digest, "secret", true, true, 1},
      {"Digest, refused", MjpegCameraOptions::Digest, "secret", false, false, 1},
      {"Basic, wrong answers", MjpegCameraOptions::Basic, "wrong", true, false, LoginAttemptCount + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MjpegCameraOptions o;
    o.login = c.login;
    MjpegCameraServer server(o);
    CameraRig rig;
    rig.camera->FFMpegProperty().SetUseFFMpeg(true);
    rig.camera->SetLoginPrompt(true);
    std::atomic<int> questions{0}, failed{0}, ends{0};
    rig.camera->OnLogin = [&](TObject*, const std::string& Realm, std::string& User, std::string& Password,
                              bool& Proceed) {
      ++questions;
      EXPECT_TRUE(IsMainThread());
      EXPECT_EQ(Realm, "camera");
      EXPECT_FALSE(Proceed);  // a camera question starts as no
      User = "cam";
      Password = c.password;
      Proceed = c.proceed;
    };
    rig.camera->OnLoginFailed = [&](TObject*, const std::string&) { ++failed; };
    rig.camera->OnEndVideoStream = [&](TObject*, int) { ++ends; };
    rig.camera->SetURL(server.Url());
    rig.camera->Play();
    if (c.shows) {
      EXPECT_TRUE(rig.Shows(kBlue));
      EXPECT_EQ(failed, 0);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
      EXPECT_EQ(failed, 1);
      EXPECT_FALSE(rig.view->HasPicture());
      EXPECT_EQ(rig.view->NoVideoText(), "Kein Video");
    }
    EXPECT_EQ(questions, c.questions);
    EXPECT_TRUE(OnlyOwnLoop(server));
  }
}

TEST_F(OwnLoop, CorruptPicturesKeepTheLastOneAndTheConnection) {
  MjpegCameraServer server;
  ASSERT_TRUE(Play(server));
  ASSERT_TRUE(rig_.Shows(kBlue));
  // Three corrupt pictures (a fourth may slip in): fewer than the seven that make a reconnect.
  const std::uint64_t good = server.PicturesSent();
  server.SetCorrupt(true);
  ASSERT_TRUE(PumpUntil([&] { return server.PicturesSent() >= good + 3; }));
  server.SetCorrupt(false);
  EXPECT_TRUE(CameraRig::Near(rig_.ShownRgb(), kBlue));  // no corrupt picture replaced it
  server.SetColour(kRed);
  EXPECT_TRUE(rig_.Shows(kRed));
  EXPECT_EQ(server.StreamsStarted(), 1);
  EXPECT_EQ(Reconnects(), 0);
  EXPECT_EQ(ends_, 0);
  EXPECT_TRUE(OnlyOwnLoop(server));
}

TEST_F(OwnLoop, TenUndecodablePicturesInARowOpenANewConnection) {
  MjpegCameraOptions o;
  o.intervalMs = 30;
  MjpegCameraServer server(o);
  rig_.camera->SetFramePerSec(100);  // every picture is read, and decoded, on its own
  ASSERT_TRUE(Play(server));
  ASSERT_TRUE(rig_.Shows(kBlue));
  const std::uint64_t good = server.PicturesSent();
  server.SetCorrupt(true);
  ASSERT_TRUE(PumpUntil([&] { return server.PicturesSent() >= good + 10; }));
  server.SetCorrupt(false);
  // Six decode errors in a minute are forgiven, the seventh opens a new connection.
  ASSERT_TRUE(PumpUntil([&] { return server.StreamsStarted() >= 2; }));
  EXPECT_GE(Reconnects(), 1);
  server.SetColour(kGreen);
  EXPECT_TRUE(rig_.Shows(kGreen));
  EXPECT_EQ(ends_, 0);  // a reconnect is not reported
  EXPECT_TRUE(rig_.camera->IsPlaying());
  EXPECT_TRUE(OnlyOwnLoop(server));
}

TEST_F(OwnLoop, AClosedStreamIsOpenedAgain) {
  MjpegCameraOptions o;
  o.closeAfter = 4;
  MjpegCameraServer server(o);
  ASSERT_TRUE(Play(server));
  ASSERT_TRUE(rig_.Shows(kBlue));
  ASSERT_TRUE(PumpUntil([&] { return server.StreamsStarted() >= 3; }));
  EXPECT_GE(Reconnects(), 2);
  server.SetColour(kRed);
  EXPECT_TRUE(rig_.Shows(kRed));  // the picture goes on after each new connection
  EXPECT_EQ(ends_, 0);
  EXPECT_TRUE(rig_.camera->IsPlaying());
  EXPECT_TRUE(OnlyOwnLoop(server));
}

TEST_F(OwnLoop, ACameraThatGoesAwayEndsTheStreamAndACameraFreedMidStreamLeavesTheView) {
  {
    // The camera on the network goes away: the loop asks again a few times, then ends.
    auto server = std::make_unique<MjpegCameraServer>();
    ASSERT_TRUE(Play(*server));
    ASSERT_TRUE(rig_.Shows(kBlue));
    EXPECT_TRUE(OnlyOwnLoop(*server));
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return ends_ == 1; }, 30000));
    EXPECT_FALSE(rig_.camera->IsPlaying());
    EXPECT_EQ(rig_.camera->HttpThread(), nullptr);
    EXPECT_TRUE(rig_.Shows(0x000000));  // the view shows no picture, the text "Kein Video"
    EXPECT_FALSE(rig_.view->HasPicture());
  }
  {
    // The camera object goes while its loop reads: the view forgets it, the loop ends by itself.
    MjpegCameraServer server;
    ASSERT_TRUE(Play(server));
    ASSERT_TRUE(rig_.Shows(kBlue));
    delete rig_.camera;
    EXPECT_EQ(rig_.view->VideoSource(), nullptr);
    rig_.camera = new TVsCamera(rig_.form.get());
    const int connections = server.Connections();
    PumpFor(200);  // a window in which the freed camera's loop may not connect again
    EXPECT_EQ(server.Connections(), connections);
  }
}
