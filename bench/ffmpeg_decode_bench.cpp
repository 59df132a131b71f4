// TVsMFFMPEG decoding a 1080p H.264 clip and a 1080p MJPEG clip next to the ffmpeg command line
// tool decoding the same file into its null output with the same thread count
// ("ffmpeg -threads N -i f -f null -"). The clips are made here with one picture a second, so the
// object's time-stamp pacing always finds the pictures late; with FrameDrop set it never sleeps
// (it converts every sixth picture to BGRA and hands it over, as the drop rule says). Runs are
// interleaved; prints the median wall times and the ratio tool / ours (1.0 = as fast as the tool,
// above 1 faster).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/ffmpeg/vs_mffmpeg.h"
#include "tests/support/media/testclip.h"
#include "bench_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 7;

double Seconds(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

double RunOurs(const std::string& Path, int Threads, int& Decoded) {
  TVsMFFMPEG player(nullptr, false);
  player.Url = Path;
  player.Threads = Threads;
  player.FrameDrop = true;
  int shown = 0;
  player.OnFrame = [&](TObject*, TVsMBitmap&) {
    ++shown;
    return true;
  };
  const auto t0 = Clock::now();
  player.Play();
  const double s = Seconds(t0);
  Decoded = shown;
  if (player.LastError() != VsFFmpegEof) std::fprintf(stderr, "ours ended with %d\n", player.LastError());
  return s;
}

double RunTool(const std::string& Path, int Threads) {
  const std::string cmd =
      "ffmpeg -nostdin -hide_banner -loglevel error -threads " + std::to_string(Threads) + " -i '" + Path + "' -f null - ";
  const auto t0 = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = Seconds(t0);
  if (rc != 0) std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
  return s;
}

}  // namespace

int main() {
  if (!FFmpegAvailable()) {
    std::fprintf(stderr, "FFmpeg libraries not found\n");
    return 1;
  }
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "the ffmpeg tool is not installed\n");
    return 1;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / ("ffdec-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  struct ClipKind {
    const char* name;
    const char* container;
    const char* codec;
    const char* file;
  };
  const ClipKind kinds[] = {{"H.264 1080p", "mp4", "libx264", "h264.mp4"}, {"MJPEG 1080p", "avi", "mjpeg", "mjpeg.avi"}};
  av_log_set_level(AV_LOG_ERROR);
  for (const ClipKind& k : kinds) {
    TestClip clip;
    clip.container = k.container;
    clip.videoCodec = k.codec;
    clip.width = 1920;
    clip.height = 1080;
    clip.fps = 1;  // one picture a second: the pacing never waits
    clip.colours = {0x204080, 0x806040, 0x40A020};
    clip.framesPerColour = 60;
    clip.pattern = true;
    const std::string path = dir + "/" + k.file;
    std::string error;
    if (!WriteTestClip(path, clip, error)) {
      std::fprintf(stderr, "%s: %s\n", k.name, error.c_str());
      return 1;
    }
    for (int threads : {1, 4}) {
      std::vector<double> ours, tool;
      int decoded = 0;
      RunOurs(path, threads, decoded);  // warm the file cache
      RunTool(path, threads);
      for (int i = 0; i < Runs; ++i) {
        ours.push_back(RunOurs(path, threads, decoded));
        tool.push_back(RunTool(path, threads));
      }
      const double o = Median(ours), t = Median(tool);
      std::printf("%-12s threads %d: TVsMFFMPEG %.3f s (%d of 180 pictures handed over), ffmpeg tool %.3f s, ratio %.2f\n",
                  k.name, threads, o, decoded, t, t / o);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
