#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/ffmpeg/vs_mffmpeg.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/media/testclip.h"
#include "tests/support/pump.h"

namespace fs = std::filesystem;

namespace {

std::string TempName(const std::string& Stem) {
  static std::atomic<int> counter{0};
  return (fs::temp_directory_path() / ("mff-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + Stem))
      .string();
}

struct TempClip {
  std::string path;
  TempClip(const std::string& Name, const TestClip& Clip) : path(TempName(Name)) {
    std::string error;
    ok = WriteTestClip(path, Clip, error);
    EXPECT_TRUE(ok) << error;
  }
  ~TempClip() { if (!getenv("KEEPCLIP")) fs::remove(path); }
  bool ok = false;
};

bool Near(std::uint32_t Pixel, std::uint32_t Rgb, int Tolerance = 12) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(Pixel >> shift & 0xFF) - int(Rgb >> shift & 0xFF)) > Tolerance) return false;
  return true;
}

// A player with its states, texts and pictures recorded.
struct Recorder {
  std::vector<int> states;
  std::vector<int> errors;
  std::vector<std::string> texts;
  std::vector<std::uint32_t> centres;
  int width = 0, height = 0, ended = 0;
  int stopAfter = -1;
  // Last, so that it goes first: its destructor still reports the state 0.
  TVsMFFMPEG player{nullptr, false};
  Recorder() {
    player.OnStatus = [this](TObject*, int s) { states.push_back(s); };
    player.OnEnded = [this](TObject*) { ++ended; };
    player.OnText = [this](TObject*, int n, const std::string& t) {
      errors.push_back(n);
      texts.push_back(t);
    };
    player.OnFrame = [this](TObject*, TVsMBitmap& b) {
      width = b.Width();
      height = b.Height();
      centres.push_back(b.Pixel(b.Width() / 2, b.Height() / 2) & 0xFFFFFF);
      return stopAfter < 0 || static_cast<int>(centres.size()) < stopAfter;
    };
  }
};

}  // namespace

TEST(MFFmpeg, BuildUrlPutsInPortAndEncodedCredentials) {
  struct Case {
    const char* url;
    int rtspPort, httpPort;
    const char *user, *password;
    const char* expected;
    const char *userAfter, *passwordAfter;
  };
  const Case cases[] = {
      {"rtsp://cam/live", 554, 80, "u", "p", "rtsp://u:p@cam:554/live", "u", "p"},
      {"RTSP://cam:8554/live", 554, 0, "u", "p", "RTSP://u:p@cam:8554/live", "u", "p"},
      {"http://cam/video.mjpg", 554, 0, "", "", "http://cam/video.mjpg", "", ""},
      {"http://cam/video.mjpg", 554, 8080, "", "", "http://cam:8080/video.mjpg", "", ""},
      {"http://a:b@cam/v", 0, 0, "u", "p", "http://a:b@cam/v", "a", "b"},
      {"rtsp://cam/live", 0, 0, "admin", "p@ss:w/rd", "rtsp://admin:p%40ss%3Aw%2Frd@cam/live", "admin", "p@ss:w/rd"},
      {"rtsp://x%40y:p%3Aq@cam/live", 0, 0, "", "", "rtsp://x%40y:p%3Aq@cam/live", "x@y", "p:q"},
      {"/tmp/clip.avi", 554, 80, "u", "p", "/tmp/clip.avi", "u", "p"},
  };
  for (const Case& c : cases) {
    TVsMFFMPEG m(nullptr, false);
    m.RtspPort = c.rtspPort;
    m.HttpPort = c.httpPort;
    m.UserName = c.user;
    m.Password = c.password;
    EXPECT_EQ(m.BuildUrl(c.url), c.expected) << c.url;
    EXPECT_EQ(m.UserName, c.userAfter) << c.url;
    EXPECT_EQ(m.Password, c.passwordAfter) << c.url;
  }
}

TEST(MFFmpeg, FilesPlayEveryPictureInItsColourAndEndWithEof) {
  ASSERT_TRUE(FFmpegAvailable());
  struct Case {
    const char* name;
    const char* container;
    const char* codec;
  };
  for (const Case& c : {Case{"mjpeg.avi", "avi", "mjpeg"}, Case{"h264.mp4", "mp4", "libx264"}, Case{"mpeg4.mkv", "matroska", "mpeg4"}}) {
    SCOPED_TRACE(c.name);
    TestClip clip;
    clip.container = c.container;
    clip.videoCodec = c.codec;
    clip.colours = {0xFF0000, 0x00FF00, 0x0000FF};
    clip.framesPerColour = 4;
    clip.fps = 50;
    clip.width = 96;
    clip.height = 64;
    clip.audioSeconds = std::string(c.container) == "mp4" ? 0 : 0.2;  // MP4 takes no PCM
    TempClip file(c.name, clip);
    ASSERT_TRUE(file.ok);
    Recorder r;
    r.player.Url = file.path;
    ASSERT_EQ(r.player.State(), 1);
    r.player.Play();
    EXPECT_EQ(r.states, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(r.ended, 1);
    EXPECT_EQ(r.player.LastError(), VsFFmpegEof);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.centres.size(), 12u);
    EXPECT_EQ(r.width, 96);
    EXPECT_EQ(r.height, 64);
    for (std::size_t i = 0; i < r.centres.size(); ++i)
      EXPECT_TRUE(Near(r.centres[i], clip.colours[i / 4], 24)) << i << " " << std::hex << r.centres[i];
  }
}

TEST(MFFmpeg, OutputScalingOnlyWithBothSizes) {
  ASSERT_TRUE(FFmpegAvailable());
  TestClip clip;
  clip.colours = {0x808080};
  clip.framesPerColour = 2;
  clip.fps = 50;
  TempClip file("scale.avi", clip);
  struct Case {
    bool use;
    int w, h, expectW, expectH;
  };
  for (const Case& c : {Case{true, 320, 0, 64, 48}, Case{true, 32, 24, 32, 24}, Case{false, 32, 24, 64, 48}}) {
    Recorder r;
    r.player.Url = file.path;
    r.player.UseVideoScale = c.use;
    r.player.VideoWidth = c.w;
    r.player.VideoHeight = c.h;
    r.player.Play();
    EXPECT_EQ(r.width, c.expectW);
    EXPECT_EQ(r.height, c.expectH);
  }
}

TEST(MFFmpeg, FailuresReportTheirNumberAndText) {
  ASSERT_TRUE(FFmpegAvailable());
  TestClip sound;
  sound.container = "wav";
  sound.audioSeconds = 0.1;
  TempClip wav("sound.wav", sound);
  TestClip none;
  none.colours = {0x112233};
  none.framesPerColour = 0;
  TempClip empty("empty.avi", none);
  const std::string garbage = TempName("garbage.avi");
  std::ofstream(garbage) << "this is no video at all";

  struct Case {
    std::string url;
    std::vector<int> states;
    std::vector<int> errors;
    std::int32_t lastError;
    const char* text;
  };
  const Case cases[] = {
      {TempName("missing.avi"), {2, 5, 1}, {1}, 1, "ffmpeg: Unable to open input file"},
      {garbage, {2, 5, 1}, {1}, 1, "ffmpeg: Unable to open input file"},
      {wav.path, {2, 5, 1}, {3}, 3, "ffmpeg: Unable to find video stream"},
      {empty.path, {2, 3, 4, 1}, {}, VsFFmpegEmptyInput, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Recorder r;
    r.player.Url = c.url;
    r.player.Play();
    EXPECT_EQ(r.states, c.states);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.player.LastError(), c.lastError);
    if (c.text) {
      ASSERT_EQ(r.texts.size(), 1u);
      EXPECT_EQ(r.texts[0], c.text);
    }
    EXPECT_TRUE(r.centres.empty());
    EXPECT_EQ(r.ended, 1);
  }
  fs::remove(garbage);
  EXPECT_EQ(FFmpegErrorMessage(16), "ffmpeg: Could not open \"%s\": %s");
  TVsMFFMPEG m(nullptr, false);
  std::string text;
  m.OnText = [&](TObject*, int, const std::string& t) { text = t; };
  m.ReportError(16, {"out.avi", "No such file"});
  EXPECT_EQ(text, "ffmpeg: Could not open \"out.avi\": No such file");
  EXPECT_EQ(m.State(), 5);
  m.ReportError(20);
  EXPECT_EQ(text, "");
  EXPECT_EQ(m.LastError(), 20);
}

TEST(MFFmpeg, OnFrameFalseEndsTheRunQuietly) {
  ASSERT_TRUE(FFmpegAvailable());
  TestClip clip;
  clip.colours = {0xFF0000};
  clip.framesPerColour = 10;
  clip.fps = 50;
  TempClip file("stop.avi", clip);
  Recorder r;
  r.stopAfter = 3;
  r.player.Url = file.path;
  r.player.Play();
  EXPECT_EQ(r.centres.size(), 3u);
  EXPECT_EQ(r.states, (std::vector<int>{2, 3, 4, 1}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(MFFmpeg, PacingHoldsLatePicturesOrDropsAtMostFiveInARow) {
  ASSERT_TRUE(FFmpegAvailable());
  // One picture a second: every step counts as no delay, so each picture after the first is late.
  TestClip clip;
  clip.colours = {0x00FF00};
  clip.framesPerColour = 13;
  clip.fps = 1;
  TempClip file("late.avi", clip);

  Recorder dropping;
  dropping.player.Url = file.path;
  dropping.player.FrameDrop = true;
  dropping.player.Play();
  EXPECT_EQ(dropping.centres.size(), 3u);  // the first, then one after each five dropped

  Recorder holding;
  holding.player.Url = file.path;
  const auto start = std::chrono::steady_clock::now();
  holding.player.Play();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(holding.centres.size(), 13u);
  EXPECT_GE(ms, 12 * 10);  // each late picture but the first held 10 ms

  // A clip at its own pace takes about its length.
  TestClip paced;
  paced.colours = {0x0000FF};
  paced.framesPerColour = 10;
  paced.fps = 20;
  TempClip pacedFile("paced.avi", paced);
  Recorder timed;
  timed.player.Url = pacedFile.path;
  timed.player.DelayWindow = 3;
  const auto t0 = std::chrono::steady_clock::now();
  timed.player.Play();
  const auto pacedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(timed.centres.size(), 10u);
  EXPECT_GE(pacedMs, 400);
  EXPECT_EQ(timed.player.DelayWindow, 0);  // reset by the close
}

TEST(MFFmpeg, AbortStopsARunningStreamAndLaterPlaysShowNothing) {
  ASSERT_TRUE(FFmpegAvailable());
  MjpegCameraServer server;
  Recorder r;
  r.player.Url = server.Url();
  std::atomic<int> frames{0};
  r.player.OnFrame = [&](TObject*, TVsMBitmap&) {
    ++frames;
    return true;
  };
  std::thread t([&] { r.player.Play(); });
  EXPECT_TRUE(WaitUntil([&] { return frames >= 3; }));
  r.player.Abort();
  t.join();
  EXPECT_EQ(r.states, (std::vector<int>{2, 3, 4, 1}));

  frames = 0;
  r.states.clear();
  r.player.Play();
  EXPECT_EQ(frames.load(), 0);
  EXPECT_EQ(r.states, (std::vector<int>{2, 5, 1}));
  EXPECT_EQ(TVsMFFMPEG::InterruptCallback(&r.player), 1);
}

TEST(MFFmpeg, HttpMjpegStreamsThroughFFmpeg) {
  ASSERT_TRUE(FFmpegAvailable());
  MjpegCameraServer server;
  server.SetColour(0xFF8000);
  Recorder r;
  r.stopAfter = 5;
  r.player.Url = server.Url();
  r.player.UseFFMpegProperty = true;
  r.player.Play();
  ASSERT_EQ(r.centres.size(), 5u);
  EXPECT_TRUE(Near(r.centres.back(), 0xFF8000, 24)) << std::hex << r.centres.back();
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 48);
}

TEST(MFFmpeg, UnauthorizedAsksForLoginThenReportsFailure) {
  ASSERT_TRUE(FFmpegAvailable());
  MjpegCameraOptions o;
  o.login = MjpegCameraOptions::Basic;
  o.user = "cam";
  o.password = "s@cret:1";
  MjpegCameraServer server(o);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers;  // one per question; none left: Proceed false
    int questions, frames;
    bool failed;
  };
  const Case cases[] = {
      {"wrong every time", {{"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}}, 4, 0, true},
      {"proceed false stops at once", {}, 1, 0, true},
      {"right on the second question", {{"x", "y"}, {"cam", "s@cret:1"}}, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    r.stopAfter = 2;
    r.player.Url = server.Url();
    int questions = 0;
    std::string realm, failedUrl;
    r.player.OnLogin = [&](TObject*, const std::string& Realm, std::string& User, std::string& Password, bool& Proceed) {
      realm = Realm;
      EXPECT_FALSE(Proceed);
      if (questions < static_cast<int>(c.answers.size())) {
        User = c.answers[static_cast<std::size_t>(questions)].first;
        Password = c.answers[static_cast<std::size_t>(questions)].second;
        Proceed = true;
      }
      ++questions;
    };
    bool failed = false;
    r.player.OnLoginFailed = [&](TObject*, const std::string& Url) {
      failed = true;
      failedUrl = Url;
    };
    r.player.Play();
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(static_cast<int>(r.centres.size()), c.frames);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(realm, server.Url());
    if (c.failed) {
      EXPECT_EQ(r.errors, std::vector<int>{1});
      EXPECT_EQ(r.player.LastError(), 1);
      EXPECT_NE(failedUrl.find("127.0.0.1"), std::string::npos);
    }
  }
}
