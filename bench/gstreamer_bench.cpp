// The GStreamer player at 1920x1080 MJPEG from a loopback camera sending as fast as the socket
// takes pictures, next to gst-launch-1.0 running the same pipeline into "fakesink sync=false";
// both counted as pictures the camera delivered per second (the socket's back pressure makes the
// consumer set the pace). Then the desktop source's full-screen grab next to a bare QScreen grab
// loop. Rounds alternate; prints medians and the ratios. The camera sends from a processor of its
// own (see Processors).
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "media/gstreamer/vs_gst_player.h"
#include "media/local/vs_local_sources.h"
#include "platform/graphics/jpeg.h"
#include "platform/kernel/application.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "bench_stats.h"
#include "processors.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;
constexpr int kRounds = 9;  // each side, taking turns

std::vector<std::uint8_t> Picture(std::uint32_t Seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  std::uint32_t noise = Seed;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = (noise >> 16) & 7;
      pixels[static_cast<std::size_t>(y) * kW + x] =
          std::uint32_t(std::min(255, x * 200 / kW + n)) << 16 | std::uint32_t(std::min(255, y * 200 / kH + n)) << 8 |
          std::uint32_t((Seed * 40) & 255);
    }
  return EncodeJpeg(pixels.data(), kW, kH, 85);
}

// The loopback camera sends from one processor and everything measured runs on the others, the
// same for both sides. Left to the scheduler, a decoding thread shares the processor the camera's
// copying keeps busy in some rounds and not in others, which halves or doubles a round's rate.
struct Processors {
  std::vector<int> camera, rest;  // empty with a single processor: nothing is pinned
};
Processors processors;

void SplitProcessors() {
  const std::vector<int> cpus = AllowedProcessors();
  if (cpus.size() < 2) return;
  processors.camera = {cpus[0]};
  processors.rest.assign(cpus.begin() + 1, cpus.end());
  RunThisThreadOn(processors.rest);
}

// The camera's threads start from this thread and keep the processor it has while they start.
std::unique_ptr<MjpegCameraServer> StartCamera(const MjpegCameraOptions& Options) {
  RunThisThreadOn(processors.camera);
  auto server = std::make_unique<MjpegCameraServer>(Options);
  RunThisThreadOn(processors.rest);
  return server;
}

// CPU seconds of the stat line of a process or thread (user and system time).
double StatCpuSeconds(const std::string& StatPath, std::string* Name = nullptr) {
  std::ifstream stat(StatPath);
  std::string line;
  std::getline(stat, line);
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return 0;
  if (Name) *Name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process's threads except those named like the main thread: the player's
// and GStreamer's threads, without the GUI thread and the loopback camera's threads (which
// inherit the main thread's name).
double PlayerCpuSeconds() {
  std::string mainName;
  StatCpuSeconds("/proc/self/stat", &mainName);
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    const double used = StatCpuSeconds((task.path() / "stat").string(), &name);
    if (name != mainName) seconds += used;
  }
  return seconds;
}

// CPU ms per picture of the player's threads and of the gst-launch process, per round.
std::vector<double> playerCpuMs, launchCpuMs;

double Seconds(Clock::time_point Since) { return std::chrono::duration<double>(Clock::now() - Since).count(); }

void Pump(double ForSeconds) {
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Pictures per second the server sent between Warm and Warm + Measure seconds; with Cpu, the
// CPU ms it gives per picture sent meanwhile is added to CpuMs.
double Measure(MjpegCameraServer& Server, double Warm, double Measure, const std::function<double()>& Cpu = nullptr,
               std::vector<double>* CpuMs = nullptr) {
  Pump(Warm);
  const std::uint64_t first = Server.PicturesSent();
  const double cpu = Cpu ? Cpu() : 0;
  const auto start = Clock::now();
  Pump(Measure);
  const std::uint64_t sent = Server.PicturesSent() - first;
  if (Cpu && CpuMs && sent > 0) CpuMs->push_back((Cpu() - cpu) * 1000 / static_cast<double>(sent));
  return static_cast<double>(sent) / Seconds(start);
}

double PlayerRate(const std::vector<std::vector<std::uint8_t>>& Pictures, std::uint64_t& Delivered) {
  MjpegCameraOptions options;
  options.intervalMs = 0;
  options.width = kW;
  options.height = kH;
  const auto camera = StartCamera(options);
  MjpegCameraServer& server = *camera;
  server.Pictures = &Pictures;
  TVsMGstreamer player(true, nullptr);
  std::atomic<std::uint64_t> frames{0};
  player.OnFrame = [&](TObject*, const TVsMCustomBitmap& B) {
    if (B.Width() == kW) ++frames;
  };
  TVsGstSettings& s = player.Settings();
  s.SourceKind = 2;
  s.InputCaps.Kind = 3;
  s.Location = server.Url();
  player.Resume();
  player.RequestStart();
  const double rate = Measure(server, 1.5, 3.0, PlayerCpuSeconds, &playerCpuMs);
  Delivered += frames;
  player.RequestStop(true);
  return rate;
}

double LaunchRate(const std::vector<std::vector<std::uint8_t>>& Pictures) {
  MjpegCameraOptions options;
  options.intervalMs = 0;
  const auto camera = StartCamera(options);
  MjpegCameraServer& server = *camera;
  server.Pictures = &Pictures;
  TVsGstSettings s;
  s.SourceKind = 2;
  s.InputCaps.Kind = 3;
  s.Location = server.Url();
  std::string text = GstLaunchText(s);
  text.replace(text.rfind("appsink name=mysink"), std::string("appsink name=mysink").size(), "fakesink sync=false");
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start("sh", {"-c", QString::fromStdString("exec gst-launch-1.0 -q " + text)});
  process.waitForStarted();
  const std::string stat = "/proc/" + std::to_string(process.processId()) + "/stat";
  const double rate = Measure(server, 1.5, 3.0, [&] { return StatCpuSeconds(stat); }, &launchCpuMs);
  process.kill();
  process.waitForFinished();
  return rate;
}

double DesktopRate(TVsDesktop& Desktop, double ForSeconds) {
  int n = 0;
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) {
    Desktop.ProduceFrame();
    ++n;
  }
  return n / Seconds(start);
}

// The same screen rectangle grabbed and turned into an image, nothing more.
double BareGrabRate(const TRect& Area, double ForSeconds) {
  int n = 0;
  std::uint64_t sum = 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect g = screen->geometry();
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) {
    const QImage image = screen->grabWindow(0, Area.Left - g.x(), Area.Top - g.y(), Area.Right - Area.Left,
                                            Area.Bottom - Area.Top)
                             .toImage();
    if (image.isNull()) return 0;
    sum += image.constBits()[image.sizeInBytes() / 2];
    ++n;
  }
  if (sum == 12345) std::puts("");
  return n / Seconds(start);
}

double LoadAverage() {
  std::ifstream load("/proc/loadavg");
  double one = 0;
  load >> one;
  return one;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  SplitProcessors();
  QApplication qapp(argc, argv);
  if (!GStreamerAvailable()) {
    std::puts("GStreamer not available");
    return 1;
  }
  std::vector<std::vector<std::uint8_t>> pictures;
  for (std::uint32_t i = 0; i < 8; ++i) pictures.push_back(Picture(i + 1));
  std::vector<double> player, launch;
  std::uint64_t delivered = 0;
  for (int round = 0; round < kRounds; ++round) {
    player.push_back(PlayerRate(pictures, delivered));
    launch.push_back(LaunchRate(pictures));
    std::printf("round %d: player %.1f/s, gst-launch %.1f/s\n", round, player.back(), launch.back());
  }
  std::printf("GStreamer player 1080p MJPEG: median %.1f pictures/s (%llu delivered as bitmaps), gst-launch-1.0 "
              "into fakesink %.1f/s, ratio %.2f (goal 0.95)\n",
              Median(player), static_cast<unsigned long long>(delivered), Median(launch),
              Median(player) / Median(launch));
  // What a picture costs the machine on each side, which the load average sways far less.
  std::printf("CPU per picture: player's threads %.2f ms, gst-launch-1.0 %.2f ms (launch / player %.2f); load "
              "average %.1f on %u cores\n",
              Median(playerCpuMs), Median(launchCpuMs), Median(launchCpuMs) / Median(playerCpuMs), LoadAverage(),
              std::thread::hardware_concurrency());

  // A shown window gives the screen something to compose.
  QWidget cover;
  cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
  cover.setStyleSheet("background-color: #3080c0");
  cover.show();
  Pump(0.3);
  TVsDesktop desktop(true, nullptr);
  const TRect area = desktop.CaptureArea();
  std::vector<double> grab, bare;
  for (int round = 0; round < 5; ++round) {
    grab.push_back(DesktopRate(desktop, 1.0));
    bare.push_back(BareGrabRate(area, 1.0));
  }
  std::printf("Desktop source full-screen grab %dx%d: median %.1f frames/s, bare QScreen grab %.1f/s, ratio %.2f "
              "(goal 0.8)\n",
              area.Right - area.Left, area.Bottom - area.Top, Median(grab), Median(bare), Median(grab) / Median(bare));
  return 0;
}
