// The camera page as the operator runs it: the whole program on an X server of its own (Xvfb,
// 1920 x 1080 x 24), the wall window at the screen's size, the IP-camera button clicked with a
// loopback 1080p MJPEG camera sending 25 pictures/s (the same pictures as bench_camera_stream).
// The camera runs in a child process, so the process's CPU time is the program's alone: the wall's
// camera (whose pictures the control monitor shows too: its camera has the same settings), the GUI
// thread's paints and Qt's threads. Each round measures the program's CPU per picture sent
// over 10 s (or --seconds N), first with the control monitor never opened, then with it shown;
// between them a plain libjpeg decode of the same pictures at the same pace (libjpeg's defaults,
// and the fast integer DCT the cameras choose). Rounds alternate (3, or --rounds N); medians,
// the ratios to the plain decode and the load average are printed, and the CPU per picture of
// each kind of thread (by its system name; the GUI thread as "GUI"), medians over the rounds. The
// goal: the camera page costs no more CPU than decoding its pictures.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "event_pump.h"
#include "camera_pictures.h"
#include "jpeg_loops.h"
#include "app/components/just_one.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/program.h"
#include "media/camera/vs_camera.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/private_x_server.h"
#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = kCameraW, kH = kCameraH, kRate = 25;

double Seconds(Clock::time_point Since) { return std::chrono::duration<double>(Clock::now() - Since).count(); }


std::vector<std::vector<std::uint8_t>> Pictures() {
  const std::uint32_t palette[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080};
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(CameraPicture(palette[i], 1234u + static_cast<std::uint32_t>(i)));
  return pictures;
}

// The loopback camera in a child process: it answers until the parent closes its end of the pipe
// (no other child, Xvfb included, inherits that end). Port is 0 when the child could not be made.
struct CameraProcess {
  pid_t pid = -1;
  int keepAlive = -1;
  std::uint16_t port = 0;

  explicit CameraProcess(const std::vector<std::vector<std::uint8_t>>& Pictures) {
    int portPipe[2], alivePipe[2];
    if (::pipe2(portPipe, O_CLOEXEC) != 0) return;
    if (::pipe2(alivePipe, O_CLOEXEC) != 0) {
      ::close(portPipe[0]);
      ::close(portPipe[1]);
      return;
    }
    pid = ::fork();
    if (pid == 0) {
      ::close(portPipe[0]);
      ::close(alivePipe[1]);
      MjpegCameraOptions o;
      o.intervalMs = 1000 / kRate;
      MjpegCameraServer server(o);
      server.Pictures = &Pictures;
      const std::uint16_t p = server.Port();
      if (::write(portPipe[1], &p, sizeof p) != static_cast<ssize_t>(sizeof p)) ::_exit(1);
      char c;
      while (::read(alivePipe[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(portPipe[1]);
    ::close(alivePipe[0]);
    keepAlive = alivePipe[1];
    if (pid > 0 && ::read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) port = 0;
    ::close(portPipe[0]);
  }
  ~CameraProcess() {
    if (keepAlive >= 0) ::close(keepAlive);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/video.mjpg"; }
};

// The program's own message loop for a while (a timer of ours wakes it once a second to look at
// the clock; the program's own timers run as they do).
void RunFor(double ForSeconds) {
  QTimer wake;
  wake.start(1000);
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) Application->HandleMessage();
}

// CPU ms used so far by the process's threads, summed by system name (cut to 15 characters); the
// thread that runs main() is "GUI". Read from each thread's own CPU clock.
using ThreadCpu = std::map<std::string, double>;

ThreadCpu CpuByThreadName() {
  ThreadCpu cpu;
  const std::string self = std::to_string(::getpid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string id = task.path().filename().string();
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (id == self) name = "GUI";
    const auto tid = static_cast<unsigned>(std::stoul(id));
    // CPUCLOCK_SCHED (2) of one thread (4), for the thread id in the bits above.
    const auto clock = static_cast<clockid_t>((~tid << 3) | 6u);
    timespec t{};
    if (::clock_gettime(clock, &t) == 0) cpu[name] += static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  return cpu;
}

// Per thread name, the CPU ms per picture of each round.
using ThreadRounds = std::map<std::string, std::vector<double>>;

// The program's CPU ms per picture the camera sent (kRate a second) over ForSeconds; each kind of
// thread's share goes to ByThread.
double ProgramCpuPerPicture(double ForSeconds, ThreadRounds& ByThread) {
  const ThreadCpu before = CpuByThreadName();
  const double cpu = ProcessCpuMs();
  const auto start = Clock::now();
  RunFor(ForSeconds);
  const double pictures = Seconds(start) * kRate;
  const double total = (ProcessCpuMs() - cpu) / pictures;
  for (const auto& [name, ms] : CpuByThreadName()) {
    const auto was = before.find(name);
    const double used = ms - (was != before.end() ? was->second : 0.0);
    ByThread[name].push_back(std::max(used, 0.0) / pictures);
  }
  return total;
}

// The median share of each kind of thread that used 0.01 ms per picture or more.
void PrintByThread(const char* Label, const ThreadRounds& ByThread) {
  std::printf("  by thread, %s (ms per picture):", Label);
  for (const auto& [name, rounds] : ByThread)
    if (Median(rounds) >= 0.01) std::printf(" %s %.2f", name.c_str(), Median(rounds));
  std::printf("\n");
}

double LoadAverage() {
  std::ifstream load("/proc/loadavg");
  double one = 0;
  load >> one;
  return one;
}

// The program started on the display with the wall at the screen's size; false when it did not.
bool StartProgram(const std::filesystem::path& Dir, std::unique_ptr<TPreviousInstance>& Instance) {
  TProgramSetup setup;
  setup.FtpDefaultPort = 0;
  setup.FtpDefaultDataPort = 0;
  setup.JsonPort = setup.BinaryRxPort = setup.CosaRxPort = 0;
  Instance = std::make_unique<TPreviousInstance>("QuorvelServer", Dir.string());
  TFormMain::InstanceGuard = Instance.get();
  SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
  CreateProgram(setup);
  if (!PumpUntil([] { return FormMain->TimerKeepFront->Enabled(); }, 30000)) return false;
  FormDisplay->SetBounds(0, 0, kW, kH);
  FormDisplay->ResizeContents();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  double seconds = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--seconds" && i + 1 < argc)
      seconds = std::max(1.0, std::atof(argv[++i]));
    else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--seconds N]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<std::vector<std::uint8_t>> pictures = Pictures();
  // Made before any thread: the child is a copy of this one-threaded process.
  CameraProcess camera(pictures);
  if (camera.port == 0) {
    std::fprintf(stderr, "the loopback camera did not start\n");
    return 1;
  }
  PrivateXServer server(15000, std::to_string(kW) + "x" + std::to_string(kH) + "x24");
  if (!server.Started()) {
    std::fprintf(stderr, "no X server (Xvfb) could be started: %s\n", server.Failure().c_str());
    return 1;
  }
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  char pattern[] = "/tmp/qv-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::filesystem::create_directories(dir / "config");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  QApplication app(argc, argv);
  std::unique_ptr<TPreviousInstance> instance;
  if (!StartProgram(dir, instance)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  // The settings' camera address, as the program takes it at start, then the operator's click.
  FormCfg->EdIPCamURL->SetText(camera.Url());
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) d->VsCamera1->SetURL(camera.Url());
  SendClick(FormMain->SBMJPEG);
  TVsCamera* wall = FormDisplay->VsCamera1;
  if (!PumpUntil([&] { return wall->Pipeline() != nullptr && wall->Pipeline()->Draw().Delivered() >= 25; }, 15000)) {
    std::fprintf(stderr, "the wall's camera shows no pictures\n");
    return 1;
  }
  RunFor(2);

  std::vector<double> hidden, shown, plain, fast;
  ThreadRounds hiddenThreads, shownThreads;
  for (int round = 0; round < rounds; ++round) {
    // The messages that waited while the plain decode ran are handled before the window opens.
    RunFor(1);
    hidden.push_back(ProgramCpuPerPicture(seconds, hiddenThreads));
    plain.push_back(PacedRawDecodeCpuMs(pictures, kRate, false, seconds / 2));
    fast.push_back(PacedRawDecodeCpuMs(pictures, kRate, true, seconds / 2));
    std::printf("  round %d: monitor never opened %.2f ms, plain decode %.2f ms, fast decode %.2f ms per picture\n",
                round + 1, hidden.back(), plain.back(), fast.back());
  }
  FormMain->KontrollmonitorAnzeigenClick(FormMain);
  RunFor(2);
  for (int round = 0; round < rounds; ++round) {
    RunFor(1);
    shown.push_back(ProgramCpuPerPicture(seconds, shownThreads));
    plain.push_back(PacedRawDecodeCpuMs(pictures, kRate, false, seconds / 2));
    std::printf("  round %d: monitor shown %.2f ms, plain decode %.2f ms per picture\n", round + 1, shown.back(),
                plain.back());
  }
  const double p = Median(plain);
  std::printf("camera page, 1080p MJPEG at %d/s: the program's CPU per picture %.2f ms with the control monitor never "
              "opened (%.2f x the plain decode), %.2f ms with it shown (%.2f x); plain libjpeg decode at the same pace "
              "%.2f ms, with the fast integer DCT %.2f ms; load average %.1f on %u cores\n",
              kRate, Median(hidden), Median(hidden) / p, Median(shown), Median(shown) / p, p, Median(fast),
              LoadAverage(), std::thread::hardware_concurrency());
  PrintByThread("monitor never opened", hiddenThreads);
  PrintByThread("monitor shown", shownThreads);
  wall->Stop();
  FormControlMonitor->VsCamera1->Stop();
  Application->DestroyComponents();
  return 0;
}
