// The picture show on the wall as the program runs it: the whole program on an X server of its own
// (Xvfb, 3840 x 2160 x 24, started here unless --display names one), the wall window at the
// screen's size, two 3840 x 2160 photos shown one after the other through the picture button's
// path with a transition style ("Dissolve" unless --style names another number), on the show's
// own timer (40 ms delay, 25 steps). For every step it measures:
// - render: from the timer's tick until its frame is drawn on the timer's thread;
// - the wait from the drawn frame until the GUI thread starts the update that shows it;
// - paint: the wall window's update on the GUI thread that shows the frame (the show's own paint,
//   its copy into the window's backing store, given apart, and the copy of the backing store to
//   the X server);
// - step: from the tick's start until the X server holds the frame (a round trip to the server
//   after the paint, which it answers only once it has taken every earlier request).
// Medians, 90th percentiles, maxima and the count over 20 ms over several fades (6, or --fades N) between the two photos (WALL_TRACE=1 in
// the environment prints each step's parts); the goal is every step within half the show's
// delay. The anchor, measured in the same run on the same server, is a plain
// window of the wall's size that paints one full-frame QImage per update.
// --beside runs what match day runs beside the show: a loopback 1080p MJPEG camera at 25 pictures/s
// that the camera button started before the fades (the camera page was shown once; the program's
// cameras run on behind the picture page), and a controller's running clock over the byte-frame
// link, 10 frames/s. The program's CPU per second over the fades is printed with it.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "app/formcfg.h"
#include "app/formmain.h"
#include "media/camera/vs_camera.h"
#include "platform/graphics/jpeg.h"
#include "platform/gui/dialogs.h"
#include "platform/kernel/application.h"
#include "platform/kernel/periodic_timer.h"
#include "slideshow/effects/effects.h"
#include "tests/app/frame_peer.h"
#include "tests/support/camera/mjpeg_camera_server.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/private_x_server.h"
#include "slideshow/slideshow.h"
#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 3840, kH = 2160;
int kFades = 6;  // --fades N

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The show's ticks, timed: the system's timers with every callback measured.
class TimedTicks : public TPeriodicTimers {
public:
  struct Tick {
    Clock::time_point start, drawn, end;
  };
  bool GetCaps(TTimerCaps& Caps) override { return System().GetCaps(Caps); }
  std::uint32_t Start(std::uint32_t Period, std::uint32_t Resolution, std::function<void()> Callback) override {
    return System().Start(Period, Resolution, [this, Callback = std::move(Callback)] {
      const auto start = Clock::now();
      drawn_ = {};
      Callback();
      const auto end = Clock::now();
      std::lock_guard guard(lock_);
      ticks_.push_back({start, drawn_ == Clock::time_point{} ? end : drawn_, end});
    });
  }
  void Kill(std::uint32_t Id) override { System().Kill(Id); }
  // The frame of the running tick is drawn (called on the timer's thread).
  void Drawn() { drawn_ = Clock::now(); }
  std::int64_t NowMs() override { return System().NowMs(); }
  std::vector<Tick> Take() {
    std::lock_guard guard(lock_);
    std::vector<Tick> ticks;
    ticks.swap(ticks_);
    return ticks;
  }

private:
  std::mutex lock_;
  std::vector<Tick> ticks_;
  Clock::time_point drawn_;
};

// The application with the updates of one window timed: each update that paints the watched
// widget, from its start to the end of its copy to the X server, and then to the server's answer.
class TimedApplication : public QApplication {
public:
  using QApplication::QApplication;
  struct Update {
    Clock::time_point start, painted, atServer;
    double paintShow = 0;  // the show's own paint event within the update
  };
  QWidget* window = nullptr;
  QWidget* watched = nullptr;
  std::vector<Update> updates;

  bool notify(QObject* receiver, QEvent* event) override {
    if (receiver == watched && event->type() == QEvent::Paint) {
      paintedWatched_ = true;
      const auto start = Clock::now();
      const bool result = QApplication::notify(receiver, event);
      paintShow_ += Ms(start, Clock::now());
      return result;
    }
    if (window == nullptr || receiver != window || event->type() != QEvent::UpdateRequest)
      return QApplication::notify(receiver, event);
    paintedWatched_ = false;
    paintShow_ = 0;
    const auto start = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    if (paintedWatched_) {
      const auto painted = Clock::now();
      RoundTrip();
      updates.push_back({start, painted, Clock::now(), paintShow_});
    }
    return result;
  }

  // One pixel read back from the server: answered once the server has done every earlier request.
  void RoundTrip() const {
    QWindow* handle = window->windowHandle();
    handle->screen()->grabWindow(handle->winId(), 0, 0, 1, 1);
  }

private:
  bool paintedWatched_ = false;
  double paintShow_ = 0;
};

// A photo-like 4K JPEG: ramps, waves and fine texture.
std::string WritePhoto(const std::string& Name, int Seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const unsigned r = static_cast<unsigned>((x * 255 / kW + Seed) & 0xFF), g = static_cast<unsigned>(y * 255 / kH);
      const unsigned b = static_cast<unsigned>((x * 13 + y * 7 + ((x * y) >> 5) + Seed) & 0xFF);
      pixels[static_cast<std::size_t>(y) * kW + x] = (r << 16) | (g << 8) | b;
    }
  const std::vector<std::uint8_t> bytes = EncodeJpeg(pixels.data(), kW, kH, 90);
  std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return Name;
}

// A 1080p camera picture of a lit scene: ramps and texture, Seed moving it (about 150 KB).
std::vector<std::uint8_t> CameraPicture(int Seed) {
  constexpr int w = 1920, h = 1080;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned r = static_cast<unsigned>((x / 8 + Seed * 5) & 0xFF), g = static_cast<unsigned>((y / 5 + Seed) & 0xFF);
      const unsigned b = static_cast<unsigned>(((x ^ y) + Seed * 3) & 0x7F);
      pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return EncodeJpeg(pixels.data(), w, h, 85);
}

// What runs beside the show with --beside: the camera and the controller's clock.
class Beside {
public:
  Beside() {
    for (int i = 0; i < 8; ++i) pictures_.push_back(CameraPicture(i * 11));
    MjpegCameraOptions o;
    o.intervalMs = 40;
    camera_ = std::make_unique<MjpegCameraServer>(o);
    camera_->Pictures = &pictures_;
  }
  ~Beside() {
    stop_ = true;
    if (clock_.joinable()) clock_.join();
  }
  std::uint16_t ControllerPort() const { return controller_.Port(); }
  // The camera button with the camera's address given to both displays' cameras (as the settings
  // give it at start); true once the camera has sent two seconds of pictures.
  bool StartCamera() {
    FormCfg->EdIPCamURL->SetText(camera_->Url());
    for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) d->VsCamera1->SetURL(camera_->Url());
    FormMain->SBMJPEGClick(FormMain);
    const std::uint64_t sent = camera_->PicturesSent();
    return PumpUntil([&] { return camera_->PicturesSent() >= sent + 50; }, 15000);
  }
  // The running clock, sent to the program's byte-frame port ten times a second from now on.
  void StartClock(std::uint16_t Port) {
    clock_ = std::thread([this, Port] {
      for (int tenths = 0; !stop_; ++tenths) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", tenths / 36000 % 24, tenths / 600 % 60, tenths / 10 % 60);
        controller_.SendTo(Port, PeerEncode("\x03k3y", std::string("\x10\x11") + text));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  std::uint64_t PicturesSent() const { return camera_->PicturesSent(); }
  int Connections() const { return camera_->Connections(); }

private:
  std::vector<std::vector<std::uint8_t>> pictures_;
  std::unique_ptr<MjpegCameraServer> camera_;
  UdpPeer controller_;
  std::thread clock_;
  std::atomic<bool> stop_{false};
};


struct StepFigures {
  std::vector<double> render, wait, paintShow, paint, atServer, step;
  int ticks = 0, updates = 0;
};

// Each tick with the first update whose paint ended after its frame was drawn: the show paints
// and draws under one lock, so that paint copied this frame (or a later one).
void Match(const std::vector<TimedTicks::Tick>& Ticks, const std::vector<TimedApplication::Update>& Updates,
           StepFigures& Figures) {
  Figures.ticks += static_cast<int>(Ticks.size());
  Figures.updates += static_cast<int>(Updates.size());
  for (const auto& u : Updates) {
    Figures.paint.push_back(Ms(u.start, u.painted));
    Figures.paintShow.push_back(u.paintShow);
  }
  for (const auto& t : Ticks) {
    Figures.render.push_back(Ms(t.start, t.drawn));
    const auto shown = std::find_if(Updates.begin(), Updates.end(), [&](const auto& u) { return u.painted > t.drawn; });
    if (shown == Updates.end()) continue;
    Figures.wait.push_back(Ms(t.drawn, shown->start));
    Figures.step.push_back(Ms(t.start, shown->atServer));
    if (std::getenv("WALL_TRACE") != nullptr)
      std::printf("tick %8.2f render %6.2f wait %6.2f paint %6.2f show %6.2f server %6.2f\n",
                  Ms(Ticks.front().start, t.start), Ms(t.start, t.drawn), Ms(t.drawn, shown->start),
                  Ms(shown->start, shown->painted), shown->paintShow, Ms(shown->painted, shown->atServer));
  }
}

void Print(const char* Name, std::vector<double> Values) {
  if (Values.empty()) return;
  std::sort(Values.begin(), Values.end());
  const auto over20 = std::count_if(Values.begin(), Values.end(), [](double ms) { return ms > 20; });
  std::printf("  %-44s median %7.2f ms   p90 %7.2f ms   max %7.2f ms   over 20 ms %4td of %zu\n", Name, Median(Values),
              Values[Values.size() * 9 / 10], Values.back(), over20, Values.size());
}

// The anchor: a plain window of the wall's size that draws a full-frame QImage on each update.
class BlitWindow : public QWidget {
public:
  explicit BlitWindow(const QImage& Frame) : frame_(Frame) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowFlags(Qt::FramelessWindowHint);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, frame_);
  }

private:
  QImage frame_;
};

void MeasureAnchor(TimedApplication& App) {
  QImage frame(kW, kH, QImage::Format_RGB32);
  frame.fill(0xFF336699);
  BlitWindow window(frame);
  window.setGeometry(0, 0, kW, kH);
  window.show();
  App.window = &window;
  App.watched = &window;
  PumpUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }, 10000);
  App.updates.clear();
  for (int i = 0; i < 25 * kFades; ++i) {
    window.update();
    const std::size_t seen = App.updates.size();
    PumpUntil([&] { return App.updates.size() > seen; }, 5000);
  }
  StepFigures figures;
  Match({}, App.updates, figures);
  std::printf("anchor: a plain %dx%d window drawing one full-frame QImage per update\n", kW, kH);
  Print("paint and copy to the server", figures.paint);
  Print("until the server has it", figures.atServer);
  App.window = App.watched = nullptr;
  App.updates.clear();
}

}  // namespace

int main(int argc, char** argv) {
  int style = 169;
  std::string display;
  bool beside = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--style" && i + 1 < argc)
      style = std::atoi(argv[++i]);
    else if (arg == "--fades" && i + 1 < argc)
      kFades = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--display" && i + 1 < argc)
      display = argv[++i];
    else if (arg == "--beside")
      beside = true;
    else {
      std::fprintf(stderr, "usage: %s [--style N] [--fades N] [--display :N] [--beside]\n", argv[0]);
      return 2;
    }
  }
  std::unique_ptr<PrivateXServer> server;
  if (display.empty()) {
    server = std::make_unique<PrivateXServer>(15000, std::to_string(kW) + "x" + std::to_string(kH) + "x24");
    display = server->Display();
    if (display.empty()) {
      std::fprintf(stderr, "no X server (Xvfb) could be started\n");
      return 1;
    }
  }
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The program's settings and files stay in a directory of their own.
  char pattern[] = "/tmp/qv-bench-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::filesystem::create_directories(dir / "config");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  TimedApplication app(argc, argv);
  if (app.primaryScreen()->size() != QSize(kW, kH)) {
    std::fprintf(stderr, "the screen is not %dx%d\n", kW, kH);
    return 1;
  }
  MeasureAnchor(app);

  TProgramSetup setup;
  setup.FtpDefaultPort = 0;
  setup.FtpDefaultDataPort = 0;
  setup.JsonPort = setup.BinaryRxPort = setup.CosaRxPort = 0;
  std::unique_ptr<Beside> besides;
  if (beside) {
    besides = std::make_unique<Beside>();
    setup.BinaryRxPort = FreeUdpPort({TProgramSetup().BinaryRxPort, TProgramSetup().BinaryTxPort});
    setup.BinaryTxPort = besides->ControllerPort();
  }
  auto instance = std::make_unique<TPreviousInstance>("QuorvelServer", dir.string());
  TFormMain::InstanceGuard = instance.get();
  SetMessageBoxHandler([](const TMessageBoxRequest&) { return IDOK; });
  std::string choose;
  SetOpenDialogHandler([&](TOpenDialog& d) {
    d.SetFileName(choose);
    return true;
  });
  CreateProgram(setup);
  if (!PumpUntil([] { return FormMain->TimerKeepFront->Enabled(); }, 30000)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  FormDisplay->SetBounds(0, 0, kW, kH);
  FormDisplay->ResizeContents();
  if (besides) {
    FormCfg->CBAllowBinaryRx->SetChecked(true);
    if (!PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 10000) || !besides->StartCamera()) {
      std::fprintf(stderr, "the camera or the network did not start\n");
      return 1;
    }
    besides->StartClock(setup.BinaryRxPort);
  }
  TSlideShow* show = FormDisplay->SlideShow;
  show->SetStyle(style);
  TimedTicks ticks;
  show->SetTimers(&ticks);
  show->OnAfterNewFrame = [&ticks](TObject*, TBitmap&, TBitmap&) { ticks.Drawn(); };
  const std::string photos[2] = {WritePhoto((dir / "a.jpg").string(), 0), WritePhoto((dir / "b.jpg").string(), 97)};
  // The first picture comes onto the empty page; the measured fades go from one photo to the other.
  auto fade = [&](const std::string& photo) {
    choose = photo;
    FormMain->SBLoadPictureClick(FormMain);
    return PumpUntil([&] { return !show->Busy(); }, 30000);
  };
  fade(photos[1]);
  PumpUntil([] { return false; }, 300);
  app.window = FormDisplay->Widget()->window();
  app.watched = show->Widget();
  StepFigures figures;
  const double cpuBefore = ProcessCpuMs();
  const auto fadesBefore = Clock::now();
  const std::uint64_t picturesBefore = besides ? besides->PicturesSent() : 0;
  for (int f = 0; f < kFades; ++f) {
    ticks.Take();
    app.updates.clear();
    if (!fade(photos[f % 2])) {
      std::fprintf(stderr, "the fade did not end\n");
      return 1;
    }
    PumpUntil([] { return false; }, 100);  // the last frame's update
    Match(ticks.Take(), app.updates, figures);
  }
  const double fadesCpuMs = ProcessCpuMs() - cpuBefore, fadesMs = Ms(fadesBefore, Clock::now());
  app.window = app.watched = nullptr;
  if (besides)
    std::printf("\nbeside the fades: a 1080p camera sent %.1f pictures/s over %d connections (the program's cameras), a "
                "running clock 10 frames/s over the byte-frame link; the program's CPU %.0f ms per second of fades\n",
                (besides->PicturesSent() - picturesBefore) * 1000.0 / fadesMs, besides->Connections(),
                fadesCpuMs * 1000.0 / fadesMs);
  else
    std::printf("\nthe program's CPU %.0f ms per second of fades\n", fadesCpuMs * 1000.0 / fadesMs);
  std::printf("\nthe wall %dx%d (show %dx%d, shown picture %dx%d), style %d \"%s\", delay %d ms, step %d; %d fades "
              "between two %dx%d photos: %d ticks, %d updates painted the show\n",
              FormDisplay->Width(), FormDisplay->Height(), show->Width(), show->Height(), show->ScreenBitmap().Width(),
              show->ScreenBitmap().Height(), style, EffectName(style).c_str(), show->Delay(), show->Step(), kFades, kW,
              kH, figures.ticks, figures.updates);
  Print("render (timer thread)", figures.render);
  Print("from the frame drawn until its update starts", figures.wait);
  Print("the show's paint (GUI thread)", figures.paintShow);
  Print("paint and copy to the server (GUI thread)", figures.paint);
  Print("paint until the server has it", figures.atServer);
  Print("step: tick start until the server has it", figures.step);
  const double worst = figures.step.empty() ? 1e9 : *std::max_element(figures.step.begin(), figures.step.end());
  const auto within = std::count_if(figures.step.begin(), figures.step.end(), [&](double ms) { return ms < show->Delay() / 2.0; });
  std::printf("steps within half the delay (%d ms): %td of %zu; goal every step: %s\n", show->Delay() / 2, within,
              figures.step.size(), worst < show->Delay() / 2.0 ? "met" : "MISSED");
  show->SetTimers(nullptr);
  show->OnAfterNewFrame = nullptr;
  Application->DestroyComponents();
  besides.reset();
  TFormMain::InstanceGuard = nullptr;
  SetMessageBoxHandler(nullptr);
  SetOpenDialogHandler(nullptr);
  instance.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
