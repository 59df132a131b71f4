// The live camera road from the network to the view: 1920x1080 MJPEG pictures sent by a loopback
// camera as fast as the socket takes them, through the camera's grab thread, frame pipeline and
// a 1920x1080 camera view's frame intake (frame rate set high, so pacing does not limit), counted as
// pictures handed to the view per second (the view paints the newest it holds: its paints are
// shown as "painted", with the pictures sent and decoded); next to a plain libjpeg decode loop of the same
// pictures in the same run. Rounds alternate; prints medians and the ratio view / raw, and the
// machine's load average, which decides how much CPU the pipeline's threads get. The camera page's
// case (25 pictures per second) is set beside the free-running raw loop and beside the raw loop
// held to the same pace, asleep between pictures as the camera's decoder is.
// The camera page's case is also measured on the program's road for HTTP cameras: FFmpeg on (its
// default), the grab thread reading and decoding the stream through FFmpeg and handing each picture
// to the draw stage; and on both roads with the control monitor's small view.
// Also: the time from the server's write of a picture to the view's painted pixels at 30 pictures
// per second (median and 95th percentile), and the process's resident memory over 10000 pictures.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "camera_pictures.h"
#include "jpeg_loops.h"
#include "platform/gui/input.h"
#include "platform/graphics/jpeg.h"
#include "platform/kernel/application.h"
#include "media/camera/vs_pipeline.h"
#include "media/ffmpeg/vs_mffmpeg.h"
#include "tests/support/camera/camera_rig.h"
#include "tests/support/camera/mjpeg_camera_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = kCameraW, kH = kCameraH;


double Percentile(std::vector<double> v, double P) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(P * static_cast<double>(v.size())))];
}

double Seconds(Clock::time_point Since) { return std::chrono::duration<double>(Clock::now() - Since).count(); }

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

const std::uint32_t kPalette[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080};

// The camera of a small view playing a loopback camera that sends the prepared pictures.
void PlayPictures(MjpegCameraServer& Server, CameraRig& Rig, const std::vector<std::vector<std::uint8_t>>& Pictures,
                  double FramePerSec) {
  Server.Pictures = &Pictures;
  Rig.camera->SetFramePerSec(FramePerSec);
  Rig.camera->SetURL(Server.Url());
  Rig.camera->Play();
}

// The GUI thread's messages (repaints), without spinning: a busy loop here would take the CPU
// the pipeline's threads need.
void Pump() {
  Application->ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// CPU seconds the calling thread has used.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds used by the process's threads of that name, read from each thread's CPU clock
// (nanoseconds; the clock of a thread id is the kernel's per-thread scheduler clock); 0 when
// there is none.
double NamedThreadCpuSeconds(const std::string& Name) {
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != Name) continue;
    const unsigned tid = static_cast<unsigned>(std::stoul(task.path().filename().string()));
    // CPUCLOCK_SCHED (2) of one thread (4), for the thread id in the bits above.
    const auto clock = static_cast<clockid_t>((~tid << 3) | 6u);
    timespec t{};
    if (clock_gettime(clock, &t) == 0) seconds += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  return seconds;
}

// The decode stage's threads: the one that cuts pictures out and its decoders.
double DecodeCpuSeconds() { return NamedThreadCpuSeconds("TVsDecodeImage") + NamedThreadCpuSeconds("TVsJpegDecoder"); }

// The camera's threads from the socket to the view, by their system names (cut to 15 characters):
// the stages, the messaging thread that hands the views' repaint messages to the GUI thread, and
// the helpers that copy a view's picture into its window's backing store in bands beside the GUI
// thread, and Qt's pooled threads, which a painter may hand a scaled draw; the GUI thread's share
// (paints) is counted apart. The loopback server's threads are not counted.
const char* const kStages[] = {"TVsCamHTTPGetTh", "TVsGetData",  "TVsDecodeImage", "TVsJpegDecoder", "TVsDrawImage",
                               "TMessagingSyste", "TPixelBands", "Thread (pooled)"};
constexpr int kStageCount = 8;

struct StageCpu {
  double stage[kStageCount] = {};
  double gui = 0;
};

// CPU ms per picture of the raw loop and of the pipeline's decode thread, per round; and of
// every stage of the pipeline (grab thread to the GUI thread's paints).
std::vector<double> rawCpuMs, decodeCpuMs, pipelineCpuMs;
std::vector<double> stageCpuMs[kStageCount + 1];

StageCpu StageCpuSeconds() {
  StageCpu cpu;
  for (int i = 0; i < kStageCount; ++i) cpu.stage[i] = NamedThreadCpuSeconds(kStages[i]);
  cpu.gui = ThreadCpuSeconds();
  return cpu;
}

// Adds each thread's CPU ms per picture between the two readings to Into; returns their sum.
double AddStageCpuMs(const StageCpu& Before, const StageCpu& After, std::uint64_t Pictures,
                     std::vector<double>* Into) {
  double total = 0;
  for (int i = 0; i <= kStageCount; ++i) {
    const double used = i < kStageCount ? After.stage[i] - Before.stage[i] : After.gui - Before.gui;
    Into[i].push_back(used * 1000 / static_cast<double>(Pictures));
    total += used;
  }
  return total * 1000 / static_cast<double>(Pictures);
}

double RawRate(const std::vector<std::vector<std::uint8_t>>& Pictures, double ForSeconds) {
  std::vector<std::uint8_t> out;
  const auto start = Clock::now();
  const double cpu = ThreadCpuSeconds();
  std::size_t n = 0;
  while (Seconds(start) < ForSeconds) RawJpegDecode(Pictures[n++ % Pictures.size()], out, true);
  rawCpuMs.push_back((ThreadCpuSeconds() - cpu) * 1000 / static_cast<double>(n));
  return static_cast<double>(n) / Seconds(start);
}

double ViewRate(const std::vector<std::vector<std::uint8_t>>& Pictures, double ForSeconds) {
  MjpegCameraOptions o;
  o.intervalMs = 0;
  MjpegCameraServer server(o);
  // A view of the pictures' own size: the pipeline then decodes them whole, as the raw loop does
  // (a smaller view lets it decode at a reduced scale).
  CameraRig rig(kW, kH);
  PlayPictures(server, rig, Pictures, 1000);
  const auto warm = Clock::now();
  while (rig.view->FramesReceived() < 3 && Seconds(warm) < 10) Pump();
  TVsGetData& pipeline = *rig.camera->Pipeline();
  const std::uint64_t first = rig.view->FramesReceived(), taken = rig.view->Paints(),
                      decoded = pipeline.Decode().Decoded(), sent = server.PicturesSent();
  const double cpu = DecodeCpuSeconds();
  const StageCpu stagesBefore = StageCpuSeconds();
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) Pump();
  const double seconds = Seconds(start);
  const StageCpu stagesAfter = StageCpuSeconds();
  const std::uint64_t decodedNow = pipeline.Decode().Decoded() - decoded;
  if (decodedNow > 0) {
    decodeCpuMs.push_back((DecodeCpuSeconds() - cpu) * 1000 / static_cast<double>(decodedNow));
    pipelineCpuMs.push_back(AddStageCpuMs(stagesBefore, stagesAfter, decodedNow, stageCpuMs));
  }
  const double rate = static_cast<double>(rig.view->FramesReceived() - first) / seconds;
  std::printf("    sent %.0f/s, decoded %.0f/s, painted %.0f/s\n",
              static_cast<double>(server.PicturesSent() - sent) / seconds,
              static_cast<double>(pipeline.Decode().Decoded() - decoded) / seconds,
              static_cast<double>(rig.view->Paints() - taken) / seconds);
  rig.camera->Stop();
  return rate;
}

// The camera page's case: the loopback camera sends Rate pictures per second, each one decoded
// and painted, and the GUI thread waits for its messages as the program's loop does (a timer
// wakes it to look at the clock). CPU per picture of every thread of the road, next to the raw
// loop's of the same round; pictures sent, decoded and painted per second are printed.
// One road's figures at the camera page's pace.
// The view is the page's 1920x1080 one, or a small one (480x270), for which both roads decode the
// pictures shrunk to a quarter; or the control monitor's (400x225), into which the quarter-sized
// pictures are scaled when painted.
struct PacedRoad {
  const char* name;
  bool ffmpeg;
  int viewWidth, viewHeight;
  std::vector<double> decodeCpuMs, cpuMs;
  std::vector<double> stageCpuMs[kStageCount + 1];
};
PacedRoad ownRoad{"own loop", false, kW, kH, {}, {}, {}}, ffmpegRoad{"FFmpeg", true, kW, kH, {}, {}, {}},
    ownSmall{"own loop, 480x270 view", false, 480, 270, {}, {}, {}},
    ffmpegSmall{"FFmpeg, 480x270 view", true, 480, 270, {}, {}, {}},
    ffmpegMonitor{"FFmpeg, 400x225 view", true, 400, 225, {}, {}, {}};
std::vector<double> pacedRawCpuMs;

// Pictures the road has decoded: the own loop's decode stage counts them; on the FFmpeg road the
// grab thread decodes them and each one reaches the draw stage.
std::uint64_t RoadPictures(TVsGetData& Pipeline, bool FFmpeg) {
  return FFmpeg ? Pipeline.Draw().Delivered() : Pipeline.Decode().Decoded();
}

// The threads that decode: the decode stage's on the own loop, the grab thread on the FFmpeg road.
double RoadDecodeCpuSeconds(bool FFmpeg) { return FFmpeg ? NamedThreadCpuSeconds("TVsCamHTTPGetTh") : DecodeCpuSeconds(); }

void PacedCpu(const std::vector<std::vector<std::uint8_t>>& Pictures, int Rate, double ForSeconds, PacedRoad& Road) {
  MjpegCameraOptions o;
  o.intervalMs = 1000 / Rate;
  MjpegCameraServer server(o);
  CameraRig rig(Road.viewWidth, Road.viewHeight, Road.ffmpeg);
  rig.camera->SetLatency(0);
  PlayPictures(server, rig, Pictures, Rate);
  QTimer tick;
  tick.start(100);
  const auto warm = Clock::now();
  while (rig.view->FramesTaken() < 10 && Seconds(warm) < 10) Application->HandleMessage();
  TVsGetData& pipeline = *rig.camera->Pipeline();
  const std::uint64_t decoded = RoadPictures(pipeline, Road.ffmpeg), sent = server.PicturesSent(),
                      taken = rig.view->Paints();
  const double decodeCpu = RoadDecodeCpuSeconds(Road.ffmpeg);
  const StageCpu before = StageCpuSeconds();
  const auto start = Clock::now();
  while (Seconds(start) < ForSeconds) Application->HandleMessage();
  const double seconds = Seconds(start);
  const StageCpu after = StageCpuSeconds();
  const std::uint64_t n = RoadPictures(pipeline, Road.ffmpeg) - decoded;
  const double decodeCpuNow = RoadDecodeCpuSeconds(Road.ffmpeg);
  rig.camera->Stop();
  std::printf("    %s at %d/s: sent %.1f/s, decoded %.1f/s, painted %.1f/s\n", Road.name, Rate,
              static_cast<double>(server.PicturesSent() - sent) / seconds, static_cast<double>(n) / seconds,
              static_cast<double>(rig.view->Paints() - taken) / seconds);
  if (n == 0) return;
  Road.decodeCpuMs.push_back((decodeCpuNow - decodeCpu) * 1000 / static_cast<double>(n));
  Road.cpuMs.push_back(AddStageCpuMs(before, after, n, Road.stageCpuMs));
}

void PrintStages(const std::vector<double>* Stages) {
  for (int i = 0; i <= kStageCount; ++i) std::printf(" %s %.2f", i < kStageCount ? kStages[i] : "GUI", Median(Stages[i]));
  std::printf("\n");
}

// Both roads' CPU per picture at 25/s next to the raw loop (free-running and at the same pace).
void PrintPacedRoads() {
  for (const PacedRoad* road : {&ownRoad, &ffmpegRoad, &ownSmall, &ffmpegSmall, &ffmpegMonitor}) {
    if (road->cpuMs.empty()) continue;
    std::printf("CPU per picture at 25/s, %s: whole road %.2f ms, decode thread(s) %.2f ms; raw loop %.2f ms, at the "
                "same pace %.2f ms; whole road / raw %.2f, / paced raw %.2f; decode / raw %.2f, / paced raw %.2f; by "
                "thread:",
                road->name, Median(road->cpuMs), Median(road->decodeCpuMs), Median(rawCpuMs), Median(pacedRawCpuMs),
                Median(road->cpuMs) / Median(rawCpuMs), Median(road->cpuMs) / Median(pacedRawCpuMs),
                Median(road->decodeCpuMs) / Median(rawCpuMs), Median(road->decodeCpuMs) / Median(pacedRawCpuMs));
    PrintStages(road->stageCpuMs);
  }
}

// The raw loop at the camera's pace (PacedRawDecodeCpuMs): CPU ms per picture of each round,
// into pacedRawCpuMs.
void PacedRawCpu(const std::vector<std::vector<std::uint8_t>>& Pictures, int Rate, double ForSeconds) {
  if (const double ms = PacedRawDecodeCpuMs(Pictures, Rate, true, ForSeconds); ms > 0) pacedRawCpuMs.push_back(ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(CameraPicture(kPalette[i], 1234u + static_cast<std::uint32_t>(i)));
  std::printf("camera stream: %dx%d MJPEG, %zu KB per picture\n", kW, kH, pictures[0].size() / 1024);

  // The FFmpeg road, as the program has it once its backends are registered.
  RegisterFFmpegStreamPlayer();
  // --paced: only the camera page's case and the small views', on both roads (for profiling them
  // alone).
  if (argc > 1 && std::string(argv[1]) == "--paced") {
    for (int round = 0; round < 3; ++round) {
      RawRate(pictures, 2.0);
      PacedCpu(pictures, 25, 10.0, ownRoad);
      PacedCpu(pictures, 25, 10.0, ffmpegRoad);
      PacedCpu(pictures, 25, 6.0, ownSmall);
      PacedCpu(pictures, 25, 6.0, ffmpegSmall);
      PacedCpu(pictures, 25, 6.0, ffmpegMonitor);
      PacedRawCpu(pictures, 25, 4.0);
    }
    PrintPacedRoads();
    Application->DestroyComponents();
    return 0;
  }
  std::vector<double> raw, view;
  for (int round = 0; round < 5; ++round) {
    raw.push_back(RawRate(pictures, 2.0));
    view.push_back(ViewRate(pictures, 3.0));
    PacedCpu(pictures, 25, 4.0, ownRoad);
    PacedCpu(pictures, 25, 4.0, ffmpegRoad);
    PacedCpu(pictures, 25, 3.0, ownSmall);
    PacedCpu(pictures, 25, 3.0, ffmpegSmall);
    PacedCpu(pictures, 25, 3.0, ffmpegMonitor);
    PacedRawCpu(pictures, 25, 2.0);
    std::printf("  round %d: raw decode %.1f/s, view intake %.1f/s\n", round + 1, raw.back(), view.back());
  }
  std::printf("pictures per second: raw libjpeg %.1f, grab thread + pipeline + view %.1f, ratio %.2f\n", Median(raw),
              Median(view), Median(view) / Median(raw));
  // What a picture costs the decode threads next to the raw loop: the rate a free core would give.
  if (!decodeCpuMs.empty())
    std::printf("CPU per picture, unpaced stream: raw loop %.2f ms, decode threads %.2f ms (decode / raw %.2f)\n",
                Median(rawCpuMs), Median(decodeCpuMs), Median(decodeCpuMs) / Median(rawCpuMs));
  // Every thread of the camera's road (grab, get-data, decode, decoders, draw, messages, the GUI's
  // paints and their band helpers) per picture decoded, next to the raw loop: what a picture costs
  // the machine, which the load average sways far less than the rates. Sent as fast as the socket
  // takes them, the grab thread also reads the pictures the camera drops (the newest complete one
  // is decoded).
  if (!pipelineCpuMs.empty()) {
    std::printf("CPU per picture, whole road, unpaced stream: raw loop %.2f ms, camera %.2f ms (camera / raw %.2f); by thread:",
                Median(rawCpuMs), Median(pipelineCpuMs), Median(pipelineCpuMs) / Median(rawCpuMs));
    PrintStages(stageCpuMs);
  }
  // The camera page's case: 25 pictures per second, every one decoded and painted, on both roads;
  // beside the raw loop at the same pace: what the decoder's cold start on each picture costs any
  // decoder at 25/s.
  PrintPacedRoads();
  {
    std::ifstream load("/proc/loadavg");
    double one = 0;
    load >> one;
    std::printf("load average during the run: %.1f on %u cores\n", one, std::thread::hardware_concurrency());
  }

  // Latency at 30 pictures per second: server write to painted pixels.
  {
    MjpegCameraOptions o;
    o.intervalMs = 33;
    MjpegCameraServer server(o);
    std::mutex lock;
    std::vector<Clock::time_point> sentAt;
    server.OnPictureSent = [&](std::uint64_t Index) {
      std::lock_guard<std::mutex> guard(lock);
      if (sentAt.size() <= Index) sentAt.resize(Index + 1);
      sentAt[Index] = Clock::now();
    };
    CameraRig rig(192, 108);
    rig.camera->SetLatency(0);
    PlayPictures(server, rig, pictures, 30);
    std::vector<double> latencies;
    std::uint32_t last = 0xFFFFFFFF;
    const auto start = Clock::now();
    while (Seconds(start) < 12 && latencies.size() < 300) {
      Application->ProcessMessages();
      const std::uint32_t shown = rig.ShownRgb();
      if (CameraRig::Near(shown, last, 40)) continue;
      const auto now = Clock::now();
      // The newest picture sent whose colour this is.
      std::lock_guard<std::mutex> guard(lock);
      for (std::size_t i = sentAt.size(); i-- > 0;) {
        if (!CameraRig::Near(shown, kPalette[i % 8], 48)) continue;
        if (Seconds(start) > 1) latencies.push_back(std::chrono::duration<double, std::milli>(now - sentAt[i]).count());
        last = shown;
        break;
      }
    }
    rig.camera->Stop();
    if (!latencies.empty())
      std::printf("write-to-paint latency at 30/s: median %.1f ms, 95th percentile %.1f ms (%zu pictures)\n",
                  Median(latencies), Percentile(latencies, 0.95), latencies.size());
  }

  // Memory over 10000 pictures.
  {
    MjpegCameraOptions o;
    o.intervalMs = 0;
    MjpegCameraServer server(o);
    CameraRig rig(192, 108);
    PlayPictures(server, rig, pictures, 1000);
    long at1000 = 0, peak = 0;
    const auto start = Clock::now();
    while (server.PicturesSent() < 10000 && Seconds(start) < 300) {
      Pump();
      if (at1000 == 0 && server.PicturesSent() >= 1000) at1000 = ResidentKb();
      peak = std::max(peak, ResidentKb());
    }
    std::printf("resident memory: %ld KB after 1000 pictures, %ld KB after %llu, peak %ld KB (%.0f s)\n", at1000,
                ResidentKb(), static_cast<unsigned long long>(server.PicturesSent()), peak, Seconds(start));
    rig.camera->Stop();
  }
  Application->DestroyComponents();
  return 0;
}
