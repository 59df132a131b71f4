// Datagram-to-display latency of the running program (headless): from sendto on loopback until
// both displays show the change. One benchmark sends byte frames that write the running-time
// label, one sends JSON messages that switch the page; each reports median and p99 over its
// messages.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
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

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMessages = 1000;

class Sender {
public:
  Sender() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Sender() { ::close(fd_); }
  std::uint16_t Port() const { return port_; }
  void SendTo(std::uint16_t port, const std::string& datagram) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

std::uint16_t FreePort() {
  for (;;) {
    const std::uint16_t port = Sender().Port();
    if (port != 57000 && port != 57001 && port != 65443 && port != 11990 && port != 11991) return port;
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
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
  bool ready = false;

  explicit Program(const std::filesystem::path& dir) {
    TDM::BinaryTxPort = FreePort();
    TDM::JsonPort = FreePort();
    TDM::BinaryRxPort = FreePort();
    TDM::CosaRxPort = FreePort();
    instance = std::make_unique<TPreviousInstance>("QuorvelServer", dir.string());
    TFormMain::InstanceGuard = instance.get();
    SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
    CreateProgram();
    if (!PumpUntil([] { return FormMain->TimerKeepFront->Enabled(); }, 20000)) return;
    FormCfg->CBAllowBinaryRx->SetChecked(true);
    FormCfg->CBAllowJsonRx->SetChecked(true);
    FormCfg->EdJsonIdPrefix->SetText("TBQ");
    if (!PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 10000)) return;
    FormMain->TimerWaitForNetTimer(FormMain);
    ready = DM->UDPJson->Active() && DM->UDPMorvBin->Active();
  }
};

Program* program = nullptr;

void Report(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

void ByteFrameToLabels(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  Sender sender;
  TByteFrameLink encoder;
  std::vector<double> ms;
  int n = 0;
  for (auto _ : state) {
    const std::string text = "12:" + std::to_string(10000 + n++);
    const std::string datagram = encoder.EncodeDatagram("k3y", "\x10\x11" + text);
    const auto start = Clock::now();
    sender.SendTo(TDM::BinaryRxPort, datagram);
    if (!PumpUntil([&] {
          return FormDisplay->LbRunningTime->Caption() == text && FormControlMonitor->LbRunningTime->Caption() == text;
        }))
      return state.SkipWithError("label not updated");
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    ms.push_back(elapsed.count() * 1000);
  }
  Report(state, std::move(ms));
}

void JsonToPages(benchmark::State& state) {
  if (!program || !program->ready) return state.SkipWithError("program not started");
  Sender sender;
  std::vector<double> ms;
  int n = 0;
  for (auto _ : state) {
    // The two text pages alternate, so the page block after a text page never holds one back.
    const int page = n % 2 ? 11 : 4;
    char id[16];
    std::snprintf(id, sizeof id, "TBQ%08X", 0x22B00000 + n++);
    const std::string message =
        std::string("{\"JIDS\":\"") + id + "\",\"SCR\":\"" + std::to_string(page) + "\",\"SDIJ\":\"" + id + "\"}";
    const auto start = Clock::now();
    sender.SendTo(TDM::JsonPort, message + '\0');
    if (!PumpUntil([&] {
          return FormDisplay->PCDisplay->ActivePageIndex() == page &&
                 FormControlMonitor->PCDisplay->ActivePageIndex() == page;
        }))
      return state.SkipWithError("page not switched");
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    ms.push_back(elapsed.count() * 1000);
  }
  Report(state, std::move(ms));
}

}  // namespace

BENCHMARK(ByteFrameToLabels)->Iterations(kMessages)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonToPages)->Iterations(kMessages)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
  program = new Program(dir);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Application->DestroyComponents();
  TFormMain::InstanceGuard = nullptr;
  SetMessageBoxHandler(nullptr);
  delete program;
  std::filesystem::remove_all(dir);
  return 0;
}
