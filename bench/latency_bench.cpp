// Latency and throughput of the running program (headless) on datagrams from another process.
// A sender process (bench_udp_sender) sends what the benchmark hands it and reports times, so the
// program never waits for itself:
// - datagram to wall pixels: from the sender's sendto until a grab of the wall, taken after each
//   turn of the program's event loop, differs from the grab before (a byte frame writing the
//   running time, a JSON message switching the page);
// - status round trip: a status query answered to the sender, next to a plain C echo server
//   (bench_udp_echo) on the same loopback, medians and their ratio; the sender makes each side's
//   round trips in batches, so between them only the datagrams wake the side answering, and
//   both sides answer on the same processor, apart from the sender's;
// - 20,000 byte frames a second for two seconds: how many the program did not receive.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/byte_frame.h"
#include "app/components/just_one.h"
#include "app/components/udp_morv.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/program.h"
#include "platform/kernel/application.h"
#include "platform/gui/dialogs.h"
#include "platform/kernel/timer.h"
#include "processors.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMessages = 500;
constexpr int kQueries = 4000;  // status queries a side
constexpr int kBatch = 250;     // round trips the sender makes in one go

std::uint64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint16_t FreePort() {
  for (;;) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    const std::uint16_t port = ntohs(address.sin_port);
    if (port != 57000 && port != 57001 && port != 65443 && port != 11990 && port != 11991) return port;
  }
}

std::string Beside(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// A helper process; for the sender its standard input and output are pipes to this one.
class Process {
public:
  explicit Process(std::vector<std::string> args, bool piped) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (piped && ::pipe(in) == 0 && ::pipe(out) == 0) {
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_addclose(&actions, in[1]);
      posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (piped) {
      ::close(in[0]);
      ::close(out[1]);
      to_ = in[1];
      from_ = out[0];
    }
  }
  ~Process() {
    watch_.reset();
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0; }
  void RunOn(const std::vector<int>& cpus) const { RunProcessOn(pid_, cpus); }

  // Lets the answers wake the event loop. The one notifier stays for the process's life: the
  // loop's dispatcher is woken for an extra turn whenever a descriptor is added to or removed
  // from its set, which a notifier made for every wait would put on each measured datagram.
  // While it watches, an answer is known to wait from its signal, without a call to the system
  // on the measured thread after every turn.
  void WatchAnswers() {
    if (watch_ || from_ < 0) return;
    watch_ = std::make_unique<QSocketNotifier>(from_, QSocketNotifier::Read);
    QObject::connect(watch_.get(), &QSocketNotifier::activated, [this] { answered_ = true; });
  }

  void Request(char mode, std::uint16_t port, const std::string& datagram, std::uint32_t count = 0,
               std::uint32_t rate = 0) {
    std::string r(1, mode);
    const auto length = static_cast<std::uint32_t>(datagram.size());
    r.append(reinterpret_cast<const char*>(&port), 2);
    r.append(reinterpret_cast<const char*>(&length), 4);
    r += datagram;
    if (mode == 'F' || mode == 'N') {
      r.append(reinterpret_cast<const char*>(&count), 4);
      r.append(reinterpret_cast<const char*>(&rate), 4);
    }
    if (::write(to_, r.data(), r.size()) != static_cast<ssize_t>(r.size())) std::abort();
  }
  bool AnswerReady() const {
    if (watch_) return answered_;
    pollfd p{from_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  std::uint64_t Answer() { return Answers(1)[0]; }
  // The answer of 'N': count values, which may come through the pipe in parts. A further answer
  // still waiting signals again on the next turn.
  std::vector<std::uint64_t> Answers(std::size_t count) {
    std::vector<std::uint64_t> values(count);
    auto* to = reinterpret_cast<char*>(values.data());
    for (std::size_t left = count * sizeof values[0]; left > 0;) {
      const ssize_t n = ::read(from_, to, left);
      if (n <= 0) std::abort();
      to += n;
      left -= static_cast<std::size_t>(n);
    }
    answered_ = false;
    return values;
  }

private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::unique_ptr<QSocketNotifier> watch_;
  bool answered_ = false;
};

// Turns of the event loop as the program's own loop makes them (each waits for the next event),
// until done; the sender's answers wake the loop like any other event.
bool Turns(Process& sender, const std::function<bool()>& done, int timeout_ms = 5000) {
  sender.WatchAnswers();
  QTimer guard;  // wakes the loop now and then, for the time-out
  guard.start(50);
  const auto start = Clock::now();
  while (!done()) {
    if (Clock::now() - start > std::chrono::milliseconds(timeout_ms)) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The pixels of a control as the wall's window shows them (what was painted and flushed).
class WallPixels {
public:
  explicit WallPixels(TControl* control) {
    QWidget* window = FormDisplay->Widget()->window();
    window_ = window->windowHandle();
    const TPoint at = control->ClientToScreen(TPoint{0, 0});
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    rect_ = QRect(at.X - origin.x(), at.Y - origin.y(), control->Width(), control->Height());
  }
  QImage Grab() const {
    return window_->screen()->grabWindow(window_->winId(), rect_.x(), rect_.y(), rect_.width(), rect_.height()).toImage();
  }
  QSize Size() const { return rect_.size(); }

private:
  QWindow* window_;
  QRect rect_;
};

// Only while the program starts, before anything is measured.
bool Pump(const std::function<bool()>& done, int timeout_ms = 5000) {
  const auto start = Clock::now();
  while (!done()) {
    if (Clock::now() - start > std::chrono::milliseconds(timeout_ms)) return false;
    Application->ProcessMessages();
  }
  return true;
}

// The program, started once for all benchmarks, with every receiver on a free port.
struct Program {
  std::unique_ptr<TPreviousInstance> instance;
  TProgramSetup setup;
  bool ready = false;

  // The status answers go to replyPort (the sender process).
  Program(const std::filesystem::path& dir, std::uint16_t replyPort) {
    setup.BinaryTxPort = replyPort;
    setup.JsonPort = FreePort();
    setup.BinaryRxPort = FreePort();
    setup.CosaRxPort = FreePort();
    instance = std::make_unique<TPreviousInstance>("QuorvelServer", dir.string());
    TFormMain::InstanceGuard = instance.get();
    SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
    CreateProgram(setup);
    if (!Pump([] { return FormMain->TimerKeepFront->Enabled(); }, 20000)) return;
    FormCfg->CBAllowBinaryRx->SetChecked(true);
    FormCfg->CBAllowJsonRx->SetChecked(true);
    FormCfg->EdJsonIdPrefix->SetText("TBQ");
    if (!Pump([] { return !FormMain->TimerWaitForNet->Enabled(); }, 10000)) return;
    FormMain->TimerWaitForNetTimer(FormMain);
    ready = DM->UDPJson->Active() && DM->UDPMorvBin->Active();
  }
};

Program* program = nullptr;
std::string gReplyPort;  // the sender's port, the program's reply port

void Report(benchmark::State& state, std::vector<double> us, const char* prefix = "") {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters[std::string(prefix) + "median_us"] = us[us.size() / 2];
  state.counters[std::string(prefix) + "p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Sends each datagram from the sender process and waits, turn by turn, for the wall's pixels in
// the control's place to change.
void DatagramsToWall(benchmark::State& state, TControl* control, std::uint16_t port,
                     const std::function<std::string(int)>& datagram) {
  Process sender({Beside("bench_udp_sender"), gReplyPort}, true);
  if (!sender.Running()) return state.SkipWithError("no sender process");
  WallPixels wall(control);
  std::vector<double> us;
  int n = 0;
  for (auto _ : state) {
    const QImage before = wall.Grab();
    sender.Request('S', port, datagram(n++));
    std::uint64_t seen = 0;
    if (!Turns(sender, [&] {
          if (wall.Grab() == before) return false;
          seen = NowNs();
          return true;
        }))
      return state.SkipWithError("the wall did not change");
    const std::uint64_t sent = sender.Answer();
    state.SetIterationTime(static_cast<double>(seen - sent) / 1e9);
    us.push_back(static_cast<double>(seen - sent) / 1e3);
  }
  Report(state, std::move(us));
  state.SetLabel("wall region " + std::to_string(wall.Size().width()) + "x" + std::to_string(wall.Size().height()));
}

void ByteFrameToWallPixels(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  // The running-time page, shown and painted before anything is measured.
  FormDisplay->PCDisplay->SetActivePageIndex(dpRunningTime);
  Pump([] { return false; }, 300);
  TByteFrameLink encoder;
  DatagramsToWall(state, FormDisplay->LbRunningTime, program->setup.BinaryRxPort, [&](int n) {
    return encoder.EncodeDatagram("k3y", "\x10\x11" + std::string(n % 2 ? "12:34.5" : "67:89.0"));
  });
}

void JsonToWallPixels(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  DatagramsToWall(state, FormDisplay->PCDisplay, program->setup.JsonPort, [](int n) {
    // The two text pages alternate, so the page block after a text page never holds one back.
    const int page = n % 2 ? 11 : 4;
    char id[16];
    std::snprintf(id, sizeof id, "TBQ%08X", 0x22B00000 + n);
    return std::string("{\"JIDS\":\"") + id + "\",\"SCR\":\"" + std::to_string(page) + "\",\"SDIJ\":\"" + id +
           "\"}" + '\0';
  });
}

// Keeps this thread, the program's, on one processor while it lives, and names another for the
// sender; with a single processor nothing is pinned (both empty).
class Pinned {
public:
  Pinned() : before_(AllowedProcessors()) {
    if (before_.size() < 2) return;
    sender = {before_[0]};
    server = {before_[1]};
    RunThisThreadOn(server);
  }
  ~Pinned() {
    if (!server.empty()) RunThisThreadOn(before_);
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
  std::vector<int> sender, server;

private:
  std::vector<int> before_;
};

// Round trips of the status query (answered on the reply port) next to the echo server's.
void StatusRoundTrip(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  Process sender({Beside("bench_udp_sender"), gReplyPort}, true);
  const std::uint16_t echoPort = FreePort();
  Process echo({Beside("bench_udp_echo"), std::to_string(echoPort)}, false);
  if (!sender.Running() || !echo.Running()) return state.SkipWithError("no helper process");
  // Each side answers on a processor of its own, apart from the sender's, as for a peer on
  // another machine. Left to the scheduler, a single-threaded echo server shares the sender's
  // processor in some runs and not in others (a round trip of 19 against 28 µs here), which
  // decides the ratio more than anything the program does.
  const Pinned pinned;
  sender.RunOn(pinned.sender);
  echo.RunOn(pinned.server);
  TByteFrameLink encoder;
  const std::string query = encoder.EncodeDatagram("k3y", "\x80\xFE");
  // The sender makes a batch of round trips in one go: were the benchmark to hand it each query
  // and take each time through its pipes, the program's thread alone would be woken twice more
  // per query, and the echo server never.
  auto rounds = [&](std::uint16_t port, std::vector<double>& us) {
    sender.Request('N', port, query, kBatch);
    if (!Turns(sender, [&] { return sender.AnswerReady(); }, 60000)) return false;
    for (const std::uint64_t ns : sender.Answers(kBatch)) {
      if (ns == 0) return false;
      us.push_back(static_cast<double>(ns) / 1e3);
    }
    return true;
  };
  std::vector<double> ours, plain;
  for (auto _ : state) {
    // Short batches taking turns, so a change of the machine's load falls on both sides alike.
    for (int batch = 0; batch < kQueries / kBatch; ++batch) {
      if (!rounds(program->setup.BinaryRxPort, ours)) return state.SkipWithError("a status query was not answered");
      if (!rounds(echoPort, plain)) return state.SkipWithError("the echo server did not answer");
    }
  }
  std::sort(ours.begin(), ours.end());
  std::sort(plain.begin(), plain.end());
  Report(state, ours, "program_");
  Report(state, plain, "echo_");
  state.counters["ratio_of_medians"] = ours[ours.size() / 2] / plain[plain.size() / 2];
}

// 20,000 byte frames a second for two seconds; then a status query, whose answer comes only
// after every frame before it was taken.
void FramesPerSecondWithoutLoss(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  Process sender({Beside("bench_udp_sender"), gReplyPort}, true);
  if (!sender.Running()) return state.SkipWithError("no sender process");
  TByteFrameLink encoder;
  const std::string frame = encoder.EncodeDatagram("k3y", "\x10\x11" + std::string("12:34.5"));
  const std::string query = encoder.EncodeDatagram("k3y", "\x80\xFE");
  std::uint64_t received = 0;
  EUDPOnReceive original = DM->UDPMorvBin->OnReceive;
  DM->UDPMorvBin->OnReceive = [&](const std::string& host, std::uint16_t port, const char* buffer, int size) {
    ++received;
    original(host, port, buffer, size);
  };
  constexpr std::uint32_t kRate = 20000, kCount = 40000;
  double lost = 0, seconds = 0;
  for (auto _ : state) {
    received = 0;
    sender.Request('F', program->setup.BinaryRxPort, frame, kCount, kRate);
    if (!Turns(sender, [&] { return sender.AnswerReady(); }, 30000)) break;
    seconds = static_cast<double>(sender.Answer()) / 1e9;
    const std::uint64_t frames = received;  // the query below is not one of them
    sender.Request('R', program->setup.BinaryRxPort, query);
    if (!Turns(sender, [&] { return sender.AnswerReady(); }, 30000)) break;
    if (sender.Answer() == 0) {
      DM->UDPMorvBin->OnReceive = original;
      return state.SkipWithError("the status query after the frames was not answered");
    }
    lost = static_cast<double>(kCount) - static_cast<double>(received - (received > frames ? 1 : 0));
  }
  DM->UDPMorvBin->OnReceive = original;
  state.counters["sent_per_s"] = kCount / seconds;
  state.counters["lost"] = lost;
  state.counters["lost_percent"] = 100.0 * lost / kCount;
}

}  // namespace

BENCHMARK(ByteFrameToWallPixels)->Iterations(kMessages)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonToWallPixels)->Iterations(kMessages)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StatusRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FramesPerSecondWithoutLoss)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The program's settings and files stay in a directory of their own.
  char pattern[] = "/tmp/qv-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::filesystem::create_directories(dir / "config");
  std::filesystem::create_directories(dir / "tmp");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const std::uint16_t replyPort = FreePort();
  gReplyPort = std::to_string(replyPort);
  program = new Program(dir, replyPort);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Application->DestroyComponents();
  TFormMain::InstanceGuard = nullptr;
  SetMessageBoxHandler(nullptr);
  delete program;
  std::filesystem::remove_all(dir);
  return 0;
}
