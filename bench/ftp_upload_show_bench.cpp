// A large photo uploaded over FTP until the wall shows it: the whole program (headless unless
// --display names an X server), the wall at 1920 x 1080 (or --size W x H) on its picture page, an 8000 x 4500 JPEG
// uploaded by a client thread (login, PASV, STOR, QUIT) several times, two photos in turn. Each
// upload is timed from the client's reading of the 226 reply:
// - until the connection's end reaches the data module's disconnect handler;
// - until the picture is set on the wall's picture image (GUI thread);
// - until that image's first paint with the new picture starts, and until it ends (the new photo
//   is on the wall: the moment its fade-in may start);
// and the paint itself. Medians over the rounds, with the load average at start and end. The
// anchor, measured in the same run on the same bytes, is one plain libjpeg decode of the photo at
// the DCT scale that covers the wall (1/4 at 1920 x 1080, 1/2 at 3840 x 2160), on one thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "event_pump.h"
#include "app/components/just_one.h"
#include "app/dm.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/program.h"
#include "net/ftp/ftp_server.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/extctrls.h"
#include "platform/kernel/application.h"
#include "platform/media/mediaplayer.h"
#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPhotoW = 8000, kPhotoH = 4500;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }


// A photo-like JPEG: ramps, waves and fine texture.
std::vector<std::uint8_t> Photo(int Seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPhotoW) * kPhotoH);
  for (int y = 0; y < kPhotoH; ++y)
    for (int x = 0; x < kPhotoW; ++x) {
      const unsigned r = static_cast<unsigned>((x * 255 / kPhotoW + Seed) & 0xFF);
      const unsigned g = static_cast<unsigned>(y * 255 / kPhotoH);
      const unsigned b = static_cast<unsigned>((x * 13 + y * 7 + ((x * y) >> 5) + Seed) & 0xFF);
      pixels[static_cast<std::size_t>(y) * kPhotoW + x] = (r << 16) | (g << 8) | b;
    }
  return EncodeJpeg(pixels.data(), kPhotoW, kPhotoH, 90);
}

// A blocking client connection to 127.0.0.1.
class Client {
public:
  ~Client() { Close(); }
  bool Open(int Port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  bool Send(const void* Data, std::size_t Size) {
    const char* p = static_cast<const char*>(Data);
    while (Size > 0) {
      const ssize_t n = ::send(fd_, p, Size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      p += n;
      Size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  // The last line of the next reply, or "" after 10 s.
  std::string Reply() {
    for (;;) {
      const std::size_t lf = pending_.find('\n');
      if (lf != std::string::npos) {
        std::string line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 4 && line[3] == '-') continue;
        return line;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return "";
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return "";
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  std::string Command(const std::string& Line) {
    const std::string bytes = Line + "\r\n";
    return Send(bytes.data(), bytes.size()) ? Reply() : "";
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
  std::string pending_;
};

// One upload; the time the 226 was read, or nothing when a step failed.
bool Upload(int Port, const std::string& Name, const std::vector<std::uint8_t>& Bytes, Clock::time_point& At226) {
  Client c;
  if (!c.Open(Port) || c.Reply().rfind("220", 0) != 0 || c.Command("USER KELMOR").rfind("331", 0) != 0 ||
      c.Command("PASS quorvel").rfind("230", 0) != 0 || c.Command("TYPE I").rfind("200", 0) != 0)
    return false;
  const std::string pasv = c.Command("PASV");
  const std::size_t open = pasv.find('(');
  if (pasv.rfind("227", 0) != 0 || open == std::string::npos) return false;
  int h1, h2, h3, h4, p1, p2;
  if (std::sscanf(pasv.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6) return false;
  Client data;
  if (!data.Open(p1 * 256 + p2)) return false;
  const std::string stor = "STOR " + Name + "\r\n";
  if (!c.Send(stor.data(), stor.size())) return false;
  if (c.Reply().rfind("150", 0) != 0) return false;
  if (!data.Send(Bytes.data(), Bytes.size())) return false;
  data.Close();
  if (c.Reply().rfind("226", 0) != 0) return false;
  At226 = Clock::now();
  c.Command("QUIT");
  return true;
}

// The application with the paints of the wall's picture image timed once a new picture is set.
class TimedApplication : public QApplication {
public:
  using QApplication::QApplication;
  QWidget* watched = nullptr;
  bool armed = false;  // a new picture was set; its first paint is timed
  Clock::time_point paintStart, paintEnd;
  double paintCpu = 0;  // the process's CPU time during that paint, all threads
  bool painted = false;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!armed || receiver != watched || event->type() != QEvent::Paint) return QApplication::notify(receiver, event);
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuMs();
    const bool result = QApplication::notify(receiver, event);
    paintCpu = ProcessCpuMs() - cpuStart;
    paintStart = start;
    paintEnd = Clock::now();
    painted = true;
    armed = false;
    return result;
  }
};

void Print(const char* Name, std::vector<double> Values) {
  if (Values.empty()) return;
  std::sort(Values.begin(), Values.end());
  std::printf("  %-52s median %7.1f ms   min %7.1f   max %7.1f   (%zu)\n", Name, Median(Values), Values.front(),
              Values.back(), Values.size());
}

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) < 1) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::string display;
  int wallW = 1920, wallH = 1080;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--display" && i + 1 < argc)
      display = argv[++i];
    else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &wallW, &wallH) == 2 && wallW > 0 &&
             wallH > 0)
      ++i;
    else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--display :N] [--size WxH]\n", argv[0]);
      return 2;
    }
  }
  if (!display.empty()) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  char pattern[] = "/tmp/qv-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::filesystem::create_directories(dir / "config");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::setenv("TMPDIR", dir.c_str(), 1);
  TimedApplication app(argc, argv);
  MediaPlayer::SetAudioDevice("");

  const std::vector<std::uint8_t> photos[2] = {Photo(0), Photo(97)};

  // The anchor: one plain decode at the scale that covers the wall.
  const int anchorDenom = JpegScaleCovering(kPhotoW, kPhotoH, wallW, wallH);
  std::vector<double> anchor, anchorCpu;
  for (int i = 0; i < rounds; ++i) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuMs();
    DecodeJpeg(photos[i % 2].data(), photos[i % 2].size(), w, h, pixels, anchorDenom);
    anchor.push_back(Ms(start, Clock::now()));
    anchorCpu.push_back(ProcessCpuMs() - cpuStart);
  }

  TProgramSetup setup;
  setup.FtpDefaultPort = 0;
  setup.FtpDefaultDataPort = 0;
  setup.JsonPort = setup.BinaryRxPort = setup.CosaRxPort = 0;
  auto instance = std::make_unique<TPreviousInstance>("QuorvelServer", dir.string());
  TFormMain::InstanceGuard = instance.get();
  SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
  CreateProgram(setup);
  if (!PumpUntil([] { return FormMain->TimerKeepFront->Enabled() && DM->NetFTPServer->Active(); }, 30000)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const int port = DM->NetFTPServer->Bindings().Items(0)->Port();
  FormDisplay->SetBounds(0, 0, wallW, wallH);
  FormDisplay->ResizeContents();
  FormDisplay->PCDisplay->SetActivePageIndex(dpPicture);
  TImage* image = FormDisplay->ImageJpg;
  app.watched = image->Widget();

  // The stages as the program passes them.
  std::mutex lock;
  Clock::time_point disconnected, pictureSet;
  bool set = false;
  const auto disconnect = DM->NetFTPServer->OnDisconnect;
  DM->NetFTPServer->OnDisconnect = [&](TNetContext* c) {
    {
      std::lock_guard<std::mutex> guard(lock);
      disconnected = Clock::now();
    }
    disconnect(c);
  };
  const auto changed = image->Picture().OnChange;
  image->Picture().OnChange = [&](TPicture& p) {
    pictureSet = Clock::now();
    set = true;
    app.armed = true;
    app.painted = false;
    changed(p);
  };

  std::vector<double> toDisconnect, toSet, toPaintStart, toPainted, paint, paintCpu;
  std::printf("FTP upload of a %dx%d JPEG (%zu bytes) to the wall's picture page (%dx%d), load average %s\n", kPhotoW,
              kPhotoH, photos[0].size(), image->Width(), image->Height(), LoadAverage().c_str());
  for (int i = -1; i < rounds; ++i) {  // the first round warms the program up and is not counted
    std::atomic<bool> done{false}, ok{false};
    Clock::time_point at226;
    set = false;
    app.painted = false;
    std::thread client([&] {
      ok = Upload(port, i % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg", photos[(i + 2) % 2], at226);
      done = true;
    });
    const bool shown = PumpUntil([&] { return done && (!ok || (set && app.painted)); }, 30000);
    client.join();
    if (!ok || !shown || !set) {
      std::fprintf(stderr, "upload %d: %s\n", i,
                   !ok ? "the client failed" : !set ? "the picture was not set" : "the picture was not painted");
      return 1;
    }
    PumpUntil([] { return false; }, 200);  // let the program settle between rounds
    if (i < 0) continue;
    Clock::time_point disc;
    {
      std::lock_guard<std::mutex> guard(lock);
      disc = disconnected;
    }
    toDisconnect.push_back(Ms(at226, disc));
    toSet.push_back(Ms(at226, pictureSet));
    toPaintStart.push_back(Ms(at226, app.paintStart));
    toPainted.push_back(Ms(at226, app.paintEnd));
    paint.push_back(Ms(app.paintStart, app.paintEnd));
    paintCpu.push_back(app.paintCpu);
  }
  Print("226 read until the disconnect handler runs", toDisconnect);
  Print("226 read until the picture is set (GUI thread)", toSet);
  Print("226 read until its first paint starts", toPaintStart);
  Print("226 read until its first paint ends (shown)", toPainted);
  Print("the first paint", paint);
  Print("the process's CPU time during the first paint", paintCpu);
  const std::string anchorName = "anchor: one libjpeg decode at 1/" + std::to_string(anchorDenom) + ", one thread";
  Print(anchorName.c_str(), anchor);
  Print("its CPU time", anchorCpu);
  const double median = Median(toPainted);
  std::printf("load average at the end %s; goal: shown within 100 ms of the 226: %s (%.1f ms)\n",
              LoadAverage().c_str(), median <= 100 ? "met" : "MISSED", median);

  app.watched = nullptr;
  DM->NetFTPServer->OnDisconnect = disconnect;
  image->Picture().OnChange = changed;
  Application->DestroyComponents();
  TFormMain::InstanceGuard = nullptr;
  SetMessageBoxHandler(nullptr);
  instance.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
