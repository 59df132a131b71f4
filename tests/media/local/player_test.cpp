#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "media/local/vs_local_sources.h"
#include "media/local/vs_player.h"
#include "platform/media/mediastream.h"
#include "tests/support/media/testclip.h"
#include "tests/support/pump.h"

namespace fs = std::filesystem;

namespace {

// Counts the pictures a source hands to its views, with the last picture's centre colour.
class CountingView : public TVsSourceView {
public:
  std::atomic<int> frames{0};
  std::atomic<std::uint32_t> centre{0};
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override {
    centre = Frame.Pixel(Frame.Width() / 2, Frame.Height() / 2) & 0xFFFFFF;
    ++frames;
  }
  void SourceStarting() override {}
  void SourceStopped() override {}
  void ClearPicture() override {}
  void SourceFreed(TVsVideoSource*) override {}
};

bool Near(std::uint32_t A, std::uint32_t B, int Tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > Tolerance) return false;
  return true;
}

}  // namespace

TEST(FilePlayer, VolumeAndBalanceScales) {
  for (auto [volume, level] : {std::pair{100, 0}, {10, -5000}, {1, -10000}, {0, -10000}, {-5, -10000}, {200, 0}})
    EXPECT_EQ(VolumeToLevel(volume), level) << volume;
  for (auto [level, volume] : {std::pair{0, 100}, {-5000, 10}, {-10000, 0}, {-12000, 0}})
    EXPECT_EQ(LevelToVolume(level), volume) << level;
  for (auto [balance, level] : {std::pair{0, -10000}, {50, -5000}, {100, 0}, {150, 0}, {-1, -10000}})
    EXPECT_EQ(BalanceToLevel(balance), level) << balance;

  TVsCamera camera(nullptr);
  TVsPlayer player(true, &camera, "");
  for (int b : {0, 30, 100}) {
    player.SetBalance(b);
    EXPECT_EQ(player.GetBalance(), b);  // what was set, not its mirror
  }
  player.SetBalance(140);
  EXPECT_EQ(player.GetBalance(), 100);
  player.SetVolume(10);
  EXPECT_EQ(player.GetVolume(), 10);

  struct Case {
    double volume, balance;
    std::int16_t left, right;
  };
  for (const Case& c : {Case{1, 0, 1000, 1000}, Case{0.5, 0, 500, 500}, Case{1, 1, 0, 1000}, Case{1, -1, 1000, 0},
                        Case{1, 0.5, 500, 1000}, Case{0, 0, 0, 0}, Case{2, -3, 1000, 0}}) {
    std::int16_t s[4] = {1000, 1000, 1000, 1000};
    MediaStream::ApplyVolumeBalance(s, 2, 2, c.volume, c.balance);
    EXPECT_EQ(s[0], c.left) << c.volume << " " << c.balance;
    EXPECT_EQ(s[1], c.right) << c.volume << " " << c.balance;
    EXPECT_EQ(s[2], c.left);
  }
  std::int16_t mono[2] = {-2000, 3000};
  MediaStream::ApplyVolumeBalance(mono, 2, 1, 0.5, 1);
  EXPECT_EQ(mono[0], -1000);
  EXPECT_EQ(mono[1], 1500);
}

TEST(FilePlayer, AFileCameraPlaysItsFileThroughEitherRoad) {
  RegisterLocalSources();
  TestClip clip;
  clip.colours = {0x00C000};
  clip.framesPerColour = 10;
  clip.fps = 25;
  const std::string path =
      (fs::temp_directory_path() / ("player-" + std::to_string(getpid()) + ".avi")).string();
  std::string error;
  ASSERT_TRUE(WriteTestClip(path, clip, error)) << error;
  for (bool useFFmpeg : {true, false}) {
    SCOPED_TRACE(useFFmpeg);
    TVsCamera camera(nullptr);
    CountingView view;
    camera.AddView(&view);
    camera.FFMpegProperty().SetUseFFMpeg(useFFmpeg);
    camera.SetSourceFileName(path);
    camera.SetDeviceType(vsdtFile);
    camera.Play();
    EXPECT_TRUE(camera.IsPlaying());
    auto* link = dynamic_cast<TVsFilePlayerLink*>(camera.LocalSource());
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->Player(), nullptr);
    EXPECT_EQ(link->Player()->Decoder() != nullptr, useFFmpeg);
    EXPECT_EQ(link->Player()->DisplayName(), fs::path(path).filename().string());
    ASSERT_TRUE(PumpUntil([&] { return view.frames >= 5; }));
    EXPECT_TRUE(Near(view.centre, 0x00C000)) << std::hex << view.centre.load();
    // The file ends by itself.
    EXPECT_TRUE(PumpUntil([&] { return !camera.IsPlaying(); }));
    camera.Stop();
    camera.RemoveView(&view);
  }
  fs::remove(path);
}

namespace {

// A clip of three seconds: red, blue, green, one second each.
std::string ThreeColourClip() {
  TestClip clip;
  clip.colours = {0xE00000, 0x0000E0, 0x00E000};
  clip.framesPerColour = 25;
  clip.fps = 25;
  const std::string path =
      (fs::temp_directory_path() / ("player-seek-" + std::to_string(getpid()) + ".avi")).string();
  std::string error;
  EXPECT_TRUE(WriteTestClip(path, clip, error)) << error;
  return path;
}

// The stream of a playing file camera, through the media stream road.
struct StreamRig {
  std::string path = ThreeColourClip();
  TVsCamera camera{nullptr};
  CountingView view;
  TVsPlayer* player = nullptr;
  StreamRig() {
    RegisterLocalSources();
    camera.AddView(&view);
    camera.FFMpegProperty().SetUseFFMpeg(false);
    camera.SetSourceFileName(path);
    camera.SetDeviceType(vsdtFile);
    camera.Play();
    auto* link = dynamic_cast<TVsFilePlayerLink*>(camera.LocalSource());
    if (link != nullptr) player = link->Player();
  }
  ~StreamRig() {
    camera.Stop();
    camera.RemoveView(&view);
    fs::remove(path);
  }
};

}  // namespace

TEST(FilePlayer, LengthPositionAndRateBelongToTheMediaStreamRoad) {
  RegisterLocalSources();
  const std::string path = ThreeColourClip();
  for (bool useFFmpeg : {true, false}) {
    SCOPED_TRACE(useFFmpeg);
    TVsCamera camera(nullptr);
    camera.FFMpegProperty().SetUseFFMpeg(useFFmpeg);
    TVsPlayer player(true, &camera, path);
    EXPECT_EQ(player.GetDuration(), -1.0);  // nothing opened yet
    player.SetVideoResolution(vs320_240);
    EXPECT_EQ(player.VideoResolution(), vs320_240);  // kept while there is no stream
    ASSERT_TRUE(player.OpenFile());
    if (useFFmpeg) {
      for (double v : {player.GetDuration(), player.GetPosition(), player.GetRate()}) EXPECT_EQ(v, -1.0);
      continue;
    }
    EXPECT_NEAR(player.GetDuration(), 3.0, 0.1);
    EXPECT_EQ(player.GetPosition(), 0.0);
    EXPECT_EQ(player.GetRate(), 1.0);
    for (double refused : {0.0, -1.0, 20.0}) {
      player.SetRate(refused);
      EXPECT_EQ(player.GetRate(), 1.0) << refused;
    }
    player.SetPosition(99);
    EXPECT_NEAR(player.GetPosition(), 3.0, 0.1);  // clamped to the length
  }
  fs::remove(path);
}

TEST(FilePlayer, AStoppedStreamStartsWhereItWasPut) {
  const std::string path = ThreeColourClip();
  std::string error;
  std::unique_ptr<MediaStream> stream = MediaStream::Open(path, error);
  ASSERT_NE(stream, nullptr) << error;
  std::mutex m;
  std::vector<std::uint32_t> centres;
  stream->SetFrameSink([&](const VideoFrame& f) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(f.pixels.get() + static_cast<std::ptrdiff_t>(f.height / 2) * f.stride);
    std::lock_guard<std::mutex> lock(m);
    centres.push_back(row[f.width / 2] & 0xFFFFFF);
  });
  stream->SetPosition(2.2);
  EXPECT_DOUBLE_EQ(stream->Position(), 2.2);
  stream->Play();
  ASSERT_TRUE(WaitUntil([&] { return !stream->Playing(); }, 5000));
  std::lock_guard<std::mutex> lock(m);
  ASSERT_FALSE(centres.empty());
  for (std::uint32_t c : centres) EXPECT_TRUE(Near(c, 0x00E000)) << std::hex << c;  // green only
  EXPECT_LE(centres.size(), 21u);
  EXPECT_GT(stream->Position(), 2.8);  // it ran to the end
  fs::remove(path);
}

TEST(FilePlayer, APlayingStreamJumpsToAPositionAndKeepsItOverAResolutionChange) {
  StreamRig rig;
  ASSERT_NE(rig.player, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return rig.view.frames >= 3; }));
  EXPECT_TRUE(Near(rig.view.centre, 0xE00000)) << std::hex << rig.view.centre.load();
  EXPECT_LT(rig.player->GetPosition(), 1.0);
  rig.player->SetPosition(2.0);
  EXPECT_GE(rig.player->GetPosition(), 2.0);
  int before = rig.view.frames;
  ASSERT_TRUE(PumpUntil([&] { return rig.view.frames >= before + 3; }));
  EXPECT_TRUE(Near(rig.view.centre, 0x00E000)) << std::hex << rig.view.centre.load();  // green: the third second

  rig.player->SetPosition(1.0);
  // A new resolution starts the stream again where it stood, not at its beginning.
  rig.camera.SetVideoResolution(vs320_240);
  EXPECT_GE(rig.player->GetPosition(), 1.0);
  before = rig.view.frames;
  ASSERT_TRUE(PumpUntil([&] { return rig.view.frames >= before + 3; }));
  EXPECT_TRUE(Near(rig.view.centre, 0x0000E0)) << std::hex << rig.view.centre.load();  // blue
  EXPECT_TRUE(rig.camera.IsPlaying());
}

TEST(FilePlayer, AFasterRateEndsTheFileSooner) {
  StreamRig rig;
  ASSERT_NE(rig.player, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return rig.view.frames >= 1; }));
  const auto start = std::chrono::steady_clock::now();
  rig.player->SetRate(4);
  EXPECT_EQ(rig.player->GetRate(), 4.0);
  ASSERT_TRUE(PumpUntil([&] { return !rig.camera.IsPlaying(); }, 5000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.6);  // three seconds of pictures at four times the speed
  EXPECT_GT(seconds, 0.4);
}
