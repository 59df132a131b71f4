// Frames per second of every transition style at 1920 x 1080, and with --size WxH (for example
// --size 3840x2160) at that page size too: one frame is what the picture show does per tick (the
// effect drawn over the old picture into the screen bitmap, which for most styles is the old
// picture copied into it and the effect drawn there, and the copy of the frame onto the window
// surface). The anchor, measured in the same run at the same size on the same pictures,
// is a plain QPainter blit of a full frame. Every figure is the median of several rounds; the
// report gives each family's slowest style per size as frames per second and as a ratio to the
// blit, and how many styles stay below 60 frames per second. --styles a,b,c measures only those
// styles (to compare builds on the slow ones; the table then covers only them).
//
// Then the picture show itself on a 1920 x 1080 page (stretched, proportional, centred, "Fade"):
// the fade of an 8000 x 4500 photo next to the same fade of a 1920 x 1080 one, as frames per
// second of the fade's 25 frames painted on the window (what the viewer sees as the fade's pace),
// as frames per second of the whole fade (loading the JPEG into the show's picture, preparing,
// which decodes and scales the picture, and the 25 frames), with the time to load and prepare and
// the processor time the process spent on it (on all its threads; what other work on the machine
// sways far less than the wall time), and the machine's load average at the start and the end.
// The anchor of loading is libjpeg's own decode of the large file shrunk to 1/4 by its DCT
// scaling (file read and decode into 32-bit rows), measured in the same run.
//
// Peak resident memory is measured per side in a process of its own (this program started again
// with --peak): the child shows a page-sized picture, loads the measured one and fades to it,
// then shows the page-sized picture again, and reports its resident memory before loading, its
// peak over its whole life (VmHWM) and what it holds once the small picture is back. Cases: the
// two fades above, and the wall's case, a 14000 x 14000 photo onto a 640 x 360 page.
//
// --load-loop N runs only the 8000 x 4500 photo's fade N times and prints the median of its load
// and prepare: a loop to profile.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/rastercopy.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "slideshow/effects/effects.h"
#include "slideshow/slideshow.h"
#include "bench_stats.h"

namespace {

constexpr int kW = 1920, kH = 1080, kRounds = 5, kFrames = 12;
// A page of W x H pixels: the size of the transition table's pictures.
struct PageSize {
  int w, h;
};

using Clock = std::chrono::steady_clock;

// A picture with detail everywhere, so no effect profits from flat colour.
TBitmap Pattern(PageSize Size, int seed) {
  TBitmap b(Size.w, Size.h);
  for (int y = 0; y < Size.h; ++y) {
    std::uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < Size.w; ++x)
      row[x] = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + seed) & 0xFF) << 16 |
               static_cast<std::uint32_t>((y * 5 + seed) & 0xFF) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
  }
  return b;
}

// Milliseconds per frame over kFrames frames at progress values spread over the transition.
template <typename FrameFn>
double MsPerFrame(FrameFn frame) {
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) frame(1 + (i * 98) / (kFrames - 1));
    rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames);
  }
  return Median(rounds);
}

const char* Family(int s) {
  if (s == 119) return "fade";
  if ((s >= 14 && s <= 15) || (s >= 31 && s <= 32)) return "unroll";
  if (s == 58 || s == 59 || s == 69 || s == 70 || (s >= 80 && s <= 85) || s == 128 || (s >= 137 && s <= 143) ||
      (s >= 146 && s <= 149) || s == 153)
    return "rounded shapes and grids";
  if ((s >= 60 && s <= 68) || (s >= 71 && s <= 79) || (s >= 86 && s <= 109) || (s >= 124 && s <= 127))
    return "bars, shreds, speckles";
  if ((s >= 110 && s <= 118) || s == 144 || s == 145 || (s >= 150 && s <= 152) || (s >= 154 && s <= 167))
    return "polygons and sweeps";
  if (s >= 120 && s <= 123) return "pivot";
  if (s >= 168 && s <= 172) return "pixelate, dissolve, bars, mix";
  return "slide, expand, reveal, push";
}

// A photo-like JPEG: ramps, waves and fine texture, as a camera's picture has them.
// With RestartRows the coder restarts after every that many block rows.
std::vector<std::uint8_t> PhotoJpeg(int w, int h, int RestartRows = 0) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned r = static_cast<unsigned>(x * 255 / w), g = static_cast<unsigned>(y * 255 / h);
      const unsigned b = static_cast<unsigned>((x * 13 + y * 7 + ((x * y) >> 5)) & 0xFF);
      pixels[static_cast<std::size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  return EncodeJpeg(pixels.data(), w, h, 90, RestartRows);
}

// Resident memory figures of the process, in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return 0;
}

struct FadeRun {
  double wholeFps;      // 25 frames over load, prepare and frames
  double framesFps;     // 25 frames over the frames alone
  double prepareMs;     // load and prepare
  double prepareCpuMs;  // the process's processor time over load and prepare
};


// The machine's load average over the last minute ("?" when unknown).
std::string LoadAverage() {
  double load[1];
  if (::getloadavg(load, 1) < 1) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", load[0]);
  return text;
}

// One fade onto the shown page, from loading the picture to its last frame on the window.
FadeRun OneFade(TSlideShow& show, const std::string& file) {
  Application->ProcessMessages();
  int frames = 0;
  show.OnAfterNewFrame = [&](TObject*, TBitmap&, TBitmap&) { ++frames; };
  const double startCpu = ProcessCpuMs();
  const auto start = Clock::now();
  show.Picture().LoadFromFile(file);
  if (show.Busy()) show.Stop();
  show.Execute();
  const auto prepared = Clock::now();
  const double preparedCpu = ProcessCpuMs();
  const int preparedFrames = frames;
  for (int p = 4; p <= 100; p += 4) {
    show.SetProgress(p);
    Application->ProcessMessages();
  }
  show.Stop();
  const auto end = Clock::now();
  show.OnAfterNewFrame = nullptr;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  return {frames / seconds(end - start), (frames - preparedFrames) / seconds(end - prepared),
          seconds(prepared - start) * 1000, preparedCpu - startCpu};
}

// A file name of this run's own: benchmarks of other checkouts on the same machine write and
// remove theirs meanwhile.
std::string TempPhoto(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("qv_bench_" + std::to_string(getpid()) + "_" + Name + ".jpg")).string();
}

void WriteFile(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// The wall's show: stretched, proportional, centred, "Fade", frames driven here one after another.
TSlideShow* MakeShow(TForm& Form, int W, int H) {
  Form.SetBounds(0, 0, W, H);
  auto* show = new TSlideShow(&Form);
  show->SetParent(&Form);
  show->SetAlign(alClient);
  show->SetStyle(119);
  show->SetBgMode(bmCentered);
  show->SetCenter(true);
  show->SetProportional(true);
  show->SetStretch(true);
  show->SetManual(true);  // the frames are driven here, one after another, without timer waits
  Form.Show();
  return show;
}

// The child's side of the peak measurement: prints "<before> <peak> <after>" in KiB.
int PeakChild(const std::string& Small, const std::string& File, int W, int H) {
  TForm form(nullptr);
  TSlideShow* show = MakeShow(form, W, H);
  OneFade(*show, Small);
  const long before = StatusKiB("VmRSS");
  OneFade(*show, File);
  OneFade(*show, Small);
  Application->ProcessMessages();
  std::printf("%ld %ld %ld\n", before, StatusKiB("VmHWM"), StatusKiB("VmRSS"));
  return 0;
}

struct PeakRun {
  double beforeMiB, peakMiB, afterMiB;
  bool ok;  // the child ran to its end and reported its figures
};

// One child run of the peak measurement.
PeakRun PeakInChild(const std::string& Small, const std::string& File, int W, int H) {
  // The shell that popen starts would be /proc/self/exe itself: name this program by its path.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = self + " --peak " + Small + " " + File + " " + std::to_string(W) + " " + std::to_string(H);
  PeakRun run{0, 0, 0, false};
  if (FILE* child = popen(command.c_str(), "r")) {
    long before = 0, peak = 0, after = 0;
    const bool read = std::fscanf(child, "%ld %ld %ld", &before, &peak, &after) == 3;
    if (pclose(child) == 0 && read) run = {before / 1024.0, peak / 1024.0, after / 1024.0, true};
  }
  return run;
}

void PeakMemory(const std::string& Large, const std::string& Page) {
  const std::string huge = TempPhoto("14000x14000"), wall = TempPhoto("640x360");
  WriteFile(huge, PhotoJpeg(14000, 14000));
  WriteFile(wall, PhotoJpeg(640, 360));
  struct Case {
    const char* name;
    std::string small, file;
    int w, h;
  };
  const Case cases[] = {{"8000x4500 onto 1920x1080", Page, Large, kW, kH},
                        {"1920x1080 onto 1920x1080", Page, Page, kW, kH},
                        {"14000x14000 onto 640x360", wall, huge, 640, 360}};
  constexpr int kPeakRounds = 3;
  std::printf("\npeak resident memory, one process per run, medians of %d (MiB):\n", kPeakRounds);
  std::printf("  %-26s %14s %10s %14s %20s\n", "", "before load", "peak", "peak - before", "after small again");
  for (const Case& c : cases) {
    std::vector<double> before, peak, after;
    for (int r = 0; r < kPeakRounds; ++r) {
      const PeakRun run = PeakInChild(c.small, c.file, c.w, c.h);
      if (!run.ok) continue;
      before.push_back(run.beforeMiB);
      peak.push_back(run.peakMiB);
      after.push_back(run.afterMiB);
    }
    if (peak.empty()) {
      std::printf("  %-26s no figures: every child run failed\n", c.name);
      continue;
    }
    std::printf("  %-26s %14.1f %10.1f %14.1f %20.1f\n", c.name, Median(before), Median(peak), Median(peak) - Median(before),
                Median(after));
    if (c.w == 640)
      std::printf("  wall case: peak under 600 MiB: %s; back within 100 MiB of before: %s\n",
                  Median(peak) < 600 ? "met" : "MISSED", Median(after) - Median(before) <= 100 ? "met" : "MISSED");
  }
  std::remove(huge.c_str());
  std::remove(wall.c_str());
}

// The anchor of loading: the file read and decoded by libjpeg alone, shrunk by 1/Denom through
// its DCT scaling, into rows of 32-bit pixels; milliseconds.
double RawScaledDecodeMs(const std::string& File, int Denom) {
  return Millis([&] {
    std::ifstream in(File, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(Denom);
    jpeg_start_decompress(&info);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
      JSAMPROW line = reinterpret_cast<JSAMPROW>(pixels.data() + static_cast<std::size_t>(info.output_width) * info.output_scanline);
      jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
  });
}

void LargePhotoFade() {
  const std::string large = TempPhoto("8000x4500"), page = TempPhoto("1920x1080");
  const std::string restarts = TempPhoto("8000x4500_restarts");
  WriteFile(large, PhotoJpeg(8000, 4500));
  WriteFile(restarts, PhotoJpeg(8000, 4500, 1));
  WriteFile(page, PhotoJpeg(kW, kH));
  const std::string loadAtStart = LoadAverage();
  TForm form(nullptr);
  TSlideShow* show = MakeShow(form, kW, kH);
  OneFade(*show, page);  // warm-up: the page shows a picture before the measured fades
  std::vector<FadeRun> largeRuns, restartRuns, pageRuns;
  std::vector<double> anchorMs, restartAnchorMs;
  for (int r = 0; r < kRounds; ++r) {
    largeRuns.push_back(OneFade(*show, large));
    pageRuns.push_back(OneFade(*show, page));
    restartRuns.push_back(OneFade(*show, restarts));
    anchorMs.push_back(RawScaledDecodeMs(large, 4));
    restartAnchorMs.push_back(RawScaledDecodeMs(restarts, 4));
  }
  const auto median = [](const std::vector<FadeRun>& Runs, double FadeRun::*Field) {
    std::vector<double> values;
    for (const FadeRun& r : Runs) values.push_back(r.*Field);
    return Median(values);
  };
  std::printf("\nfade onto a 1920x1080 stretched show, medians of %d (\"restarts\": the coder restarts every block row, "
              "as many cameras write):\n",
              kRounds);
  std::printf("  %-26s %14s %15s %16s %20s %22s\n", "", "fade frames/s", "whole frames/s", "load+prepare ms",
              "load+prepare CPU ms", "libjpeg 1/4 decode ms");
  struct Row {
    const char* name;
    const std::vector<FadeRun>* runs;
    const std::vector<double>* anchor;
  };
  for (const Row& row : {Row{"8000x4500 photo", &largeRuns, &anchorMs}, Row{"8000x4500 photo, restarts", &restartRuns, &restartAnchorMs},
                         Row{"1920x1080 photo", &pageRuns, nullptr}}) {
    std::printf("  %-26s %14.1f %15.1f %16.1f %20.1f", row.name, median(*row.runs, &FadeRun::framesFps),
                median(*row.runs, &FadeRun::wholeFps), median(*row.runs, &FadeRun::prepareMs),
                median(*row.runs, &FadeRun::prepareCpuMs));
    if (row.anchor != nullptr) std::printf(" %22.1f", Median(*row.anchor));
    std::printf("\n");
  }
  for (const Row& row : {Row{"8000x4500 photo", &largeRuns, &anchorMs}, Row{"8000x4500 photo, restarts", &restartRuns, &restartAnchorMs}}) {
    const double framesRatio = median(*row.runs, &FadeRun::framesFps) / median(pageRuns, &FadeRun::framesFps);
    const double wholeRatio = median(*row.runs, &FadeRun::wholeFps) / median(pageRuns, &FadeRun::wholeFps);
    const double prepareMs = median(*row.runs, &FadeRun::prepareMs), anchor = Median(*row.anchor);
    std::printf("  %s: ratio to the page-sized photo, fade frames %.3f (goal 0.9 or more: %s), whole fade with loading "
                "and decoding %.3f (goal 0.8 or more: %s); load+prepare %.1f ms (goal 50 ms or less: %s), %.2f of "
                "libjpeg's own 1/4 decode\n",
                row.name, framesRatio, framesRatio >= 0.9 ? "met" : "MISSED", wholeRatio, wholeRatio >= 0.8 ? "met" : "MISSED",
                prepareMs, prepareMs <= 50 ? "met" : "MISSED", prepareMs / anchor);
  }
  std::printf("  load average (1 minute) at the start %s, at the end %s, on %u cores\n", loadAtStart.c_str(),
              LoadAverage().c_str(), std::thread::hardware_concurrency());
  PeakMemory(large, page);
  std::remove(large.c_str());
  std::remove(restarts.c_str());
  std::remove(page.c_str());
}

// --load-loop N: only the large photo's fade, N times (for a profiler), with the medians of its
// load and prepare.
void LargePhotoLoop(int Rounds) {
  const std::string large = TempPhoto("8000x4500"), page = TempPhoto("1920x1080");
  WriteFile(large, PhotoJpeg(8000, 4500));
  WriteFile(page, PhotoJpeg(kW, kH));
  TForm form(nullptr);
  TSlideShow* show = MakeShow(form, kW, kH);
  OneFade(*show, page);
  std::vector<double> wall, cpu;
  for (int r = 0; r < Rounds; ++r) {
    const FadeRun run = OneFade(*show, large);
    wall.push_back(run.prepareMs);
    cpu.push_back(run.prepareCpuMs);
  }
  std::printf("8000x4500 photo, %d rounds: load+prepare median %.1f ms, CPU %.1f ms; load average %s\n", Rounds,
              Median(wall), Median(cpu), LoadAverage().c_str());
  std::remove(large.c_str());
  std::remove(page.c_str());
}

struct Worst {
  int style = 0;
  double fps = 1e18;
};

// Every style's frames per second at one page size next to the QPainter blit of a full frame of
// that size; prints the table and returns each family's slowest style.
std::map<std::string, Worst> TransitionTable(PageSize Size, bool All, const std::vector<int>& Only) {
  const int w = Size.w, h = Size.h;
  TBitmap old = Pattern(Size, 0), picture = Pattern(Size, 97), screen(w, h), window(w, h);

  // The anchor: one full-frame QPainter blit onto a window-sized surface.
  const QImage& frame = old.Image();
  QImage surface(w, h, QImage::Format_RGB32);
  const double blitMs = MsPerFrame([&](int) {
    QPainter p(&surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, frame);
  });
  const double blitFps = 1000.0 / blitMs;
  std::printf("QPainter full-frame blit %dx%d: %.2f ms, %.0f frames/s\n\n", w, h, blitMs, blitFps);

  std::map<std::string, Worst> families;
  std::map<std::string, int> counts;
  Worst slowest;
  int below60 = 0;
  for (int style = 1; style <= EffectCount; ++style) {
    if (!Only.empty() && std::find(Only.begin(), Only.end(), style) == Only.end()) continue;
    const double ms = MsPerFrame([&](int progress) {
      RunEffectFrom(style, screen, old, picture, progress, 4711);
      StretchBitsToCanvas(window.Canvas(), Rect(0, 0, w, h), screen, Rect(0, 0, w, h));
      window.Canvas().Release();
    });
    const double fps = 1000.0 / ms;
    Worst& worst = families[Family(style)];
    ++counts[Family(style)];
    if (fps < worst.fps) worst = {style, fps};
    if (fps < slowest.fps) slowest = {style, fps};
    below60 += fps < 60;
    if (All) std::printf("style %3d %-56s %7.1f frames/s\n", style, EffectName(style).c_str(), fps);
  }
  std::printf("%dx%d\n%-32s %7s %14s %10s  %s\n", w, h, "family (slowest style)", "styles", "frames/s", "to blit",
              "slowest");
  for (const auto& [name, worst] : families)
    std::printf("%-32s %7d %14.1f %10.3f  %d \"%s\"\n", name.c_str(), counts[name], worst.fps, worst.fps / blitFps,
                worst.style, EffectName(worst.style).c_str());
  std::printf("\nslowest style at %dx%d: %d \"%s\" at %.1f frames/s (%.3f of the blit); styles below 60 frames/s: %d "
              "of %d; goal every style 60 frames/s or more: %s\n\n",
              w, h, slowest.style, EffectName(slowest.style).c_str(), slowest.fps, slowest.fps / blitFps, below60,
              EffectCount, below60 == 0 ? "met" : "MISSED");
  return families;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 6 && std::string(argv[1]) == "--peak") return PeakChild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  // --fade: only the picture show's fade of a large photo and the peak memory figures.
  if (argc > 1 && std::string(argv[1]) == "--fade") {
    LargePhotoFade();
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--load-loop") {
    LargePhotoLoop(std::max(1, std::atoi(argv[2])));
    return 0;
  }
  std::vector<PageSize> sizes{{kW, kH}};
  bool all = false, transitionsOnly = false;
  std::vector<int> only;  // --styles a,b,c: only these styles (the table's figures then cover only them)
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    PageSize size{0, 0};
    if (arg == "--all")
      all = true;
    else if (arg == "--transitions")
      transitionsOnly = true;
    else if (arg == "--styles" && i + 1 < argc) {
      for (const char* p = argv[++i]; *p != '\0';) {
        char* end = nullptr;
        const long style = std::strtol(p, &end, 10);
        if (end == p) break;
        if (style >= 1 && style <= EffectCount) only.push_back(static_cast<int>(style));
        p = *end == ',' ? end + 1 : end;
      }
    }
    else if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &size.w, &size.h) == 2 && size.w > 0 &&
             size.h > 0) {
      if (size.w != kW || size.h != kH) sizes.push_back(size);
    } else {
      std::fprintf(stderr, "usage: %s [--size WxH] [--all] [--transitions] [--styles a,b,c] | --fade | --load-loop N\n", argv[0]);
      return 2;
    }
  }
  std::vector<std::map<std::string, Worst>> worst;
  for (const PageSize& size : sizes) worst.push_back(TransitionTable(size, all, only));
  if (sizes.size() > 1) {
    std::printf("each family's slowest style, frames/s per page size:\n  %-32s", "family");
    for (const PageSize& size : sizes) std::printf(" %11dx%-5d", size.w, size.h);
    std::printf("\n");
    for (const auto& [name, w] : worst.front()) {
      std::printf("  %-32s", name.c_str());
      for (const auto& table : worst) std::printf(" %10.1f (%3d)", table.at(name).fps, table.at(name).style);
      std::printf("\n");
    }
    std::printf("\n");
  }
  if (!transitionsOnly) LargePhotoFade();
  return 0;
}
