#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "media/camera/vs_camera.h"
#include "media/ffmpeg/vs_file_recorder.h"

namespace fs = std::filesystem;

namespace {

std::string TempName(const std::string& Stem) {
  static std::atomic<int> counter{0};
  return (fs::temp_directory_path() / ("rec-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + Stem))
      .string();
}

// What a recorded file holds, read back with the FFmpeg libraries directly.
struct ReadBack {
  int frames = 0, width = 0, height = 0;
  std::vector<std::uint32_t> centres;  // 0xRRGGBB of each picture's centre
};

ReadBack Read(const std::string& Path) {
  ReadBack r;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, Path.c_str(), nullptr, nullptr) < 0) return r;
  avformat_find_stream_info(f, nullptr);
  const int vi = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (vi < 0) {
    avformat_close_input(&f);
    return r;
  }
  const AVCodec* dec = avcodec_find_decoder(f->streams[vi]->codecpar->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(dec);
  avcodec_parameters_to_context(c, f->streams[vi]->codecpar);
  avcodec_open2(c, dec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(c, fr) >= 0) {
      ++r.frames;
      r.width = fr->width;
      r.height = fr->height;
      std::uint32_t pixel = 0;
      std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(&pixel)};
      int dstStride[1] = {4};
      SwsContext* s = sws_getContext(fr->width, fr->height, static_cast<AVPixelFormat>(fr->format), fr->width,
                                     fr->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
      std::vector<std::uint32_t> rows(static_cast<std::size_t>(fr->width) * fr->height);
      dst[0] = reinterpret_cast<std::uint8_t*>(rows.data());
      dstStride[0] = fr->width * 4;
      sws_scale(s, fr->data, fr->linesize, 0, fr->height, dst, dstStride);
      sws_freeContext(s);
      r.centres.push_back(rows[static_cast<std::size_t>(fr->height / 2) * fr->width + fr->width / 2] & 0xFFFFFF);
    }
  };
  while (av_read_frame(f, p) >= 0) {
    if (p->stream_index == vi && avcodec_send_packet(c, p) >= 0) take();
    av_packet_unref(p);
  }
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&fr);
  av_packet_free(&p);
  avcodec_free_context(&c);
  avformat_close_input(&f);
  return r;
}

bool Near(std::uint32_t A, std::uint32_t B, int Tolerance = 24) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(A >> shift & 0xFF) - int(B >> shift & 0xFF)) > Tolerance) return false;
  return true;
}

TVsMCustomBitmap Solid(int W, int H, std::uint32_t Rgb) {
  TVsMCustomBitmap b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.ScanLine(y)[x] = 0xFF000000u | Rgb;
  return b;
}

void Sleep(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

}  // namespace

TEST(FileRecorder, PicturesOfKnownColoursComeBackFromTheFile) {
  ASSERT_TRUE(FFmpegAvailable());
  struct Case {
    const char* name;
    int codecKind;
    int pictureW, pictureH;  // what the source delivers; the recording is 64 x 48
  };
  for (const Case& c : {Case{"mjpeg.avi", 6, 64, 48}, Case{"default.avi", 0, 65, 49}, Case{"mpeg4.mkv", 3, 64, 48},
                        Case{"h264.mp4", 5, 64, 48}}) {
    SCOPED_TRACE(c.name);
    const std::string path = TempName(c.name);
    TVsCamera camera(nullptr);
    TVsFileRecorder rec(nullptr);
    rec.SetVideoSource(&camera);
    rec.SetFileName(path);
    rec.SetVideoCodec(c.codecKind);
    rec.SetWidth(64);
    rec.SetHeight(48);
    rec.SetFrameRate(25);
    int started = 0;
    rec.OnRecordStarted = [&](TObject*) { ++started; };
    rec.SetActive(true);
    ASSERT_TRUE(rec.IsRecording());
    Sleep(100);  // no picture yet: nothing is encoded
    EXPECT_EQ(rec.Encoder()->Steps(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    rec.ReceiveFrame(Solid(c.pictureW, c.pictureH, 0xFF0000));
    Sleep(300);
    rec.ReceiveFrame(Solid(c.pictureW, c.pictureH, 0x0000FF));
    Sleep(300);
    const std::int64_t steps = rec.Encoder()->Steps();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    rec.SetActive(false);
    EXPECT_FALSE(rec.IsRecording());
    EXPECT_EQ(started, 1);
    // One picture every 40 ms from the first one on (the step schedule started before it).
    EXPECT_GE(steps, ms / 40 - 2);
    EXPECT_LE(steps, ms / 40 + 2);

    const ReadBack r = Read(path);
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 48);
    EXPECT_GE(r.frames, steps - 1);
    EXPECT_LE(r.frames, steps + 1);
    ASSERT_GE(r.centres.size(), 4u);
    EXPECT_TRUE(Near(r.centres.front(), 0xFF0000)) << std::hex << r.centres.front();
    EXPECT_TRUE(Near(r.centres.back(), 0x0000FF)) << std::hex << r.centres.back();
    fs::remove(path);
  }
}

TEST(FileRecorder, ASizeChangeRestartsOrScales) {
  ASSERT_TRUE(FFmpegAvailable());
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart);
    const std::string path = TempName("size.avi");
    TVsCamera camera(nullptr);
    TVsFileRecorder rec(nullptr);
    rec.SetVideoSource(&camera);
    rec.SetFileName(path);
    rec.SetVideoCodec(6);
    rec.SetWidth(64);
    rec.SetHeight(48);
    rec.SetFrameRate(0);  // taken as 1 a second
    rec.SetRestartOnSizeChange(restart);
    int started = 0;
    rec.OnRecordStarted = [&](TObject*) { ++started; };
    rec.SetActive(true);
    ASSERT_TRUE(rec.IsRecording());
    EXPECT_EQ(rec.Encoder()->Period(), 1000);
    rec.ReceiveFrame(Solid(64, 48, 0xFF0000));
    Sleep(50);
    rec.ReceiveFrame(Solid(96, 72, 0x00FF00));
    if (restart) {
      // A new recording (the same file) at the new size; the picture that caused it is not recorded.
      ASSERT_TRUE(rec.IsRecording());
      EXPECT_EQ(rec.Width(), 96);
      EXPECT_EQ(rec.Height(), 72);
      EXPECT_FALSE(rec.Encoder()->NewFrame());
      rec.ReceiveFrame(Solid(96, 72, 0x00FF00));
      EXPECT_EQ(started, 2);
    } else {
      EXPECT_EQ(started, 1);
    }
    Sleep(1100);
    rec.SetActive(false);
    const ReadBack r = Read(path);
    EXPECT_GE(r.frames, 1);
    EXPECT_EQ(r.width, restart ? 96 : 64);
    EXPECT_EQ(r.height, restart ? 72 : 48);
    ASSERT_FALSE(r.centres.empty());
    EXPECT_TRUE(Near(r.centres.back(), 0x00FF00)) << std::hex << r.centres.back();
    fs::remove(path);
  }
}

TEST(FileRecorder, PicturesOfAnotherStreamOrWithoutAnOutputAreDropped) {
  ASSERT_TRUE(FFmpegAvailable());
  TVsCamera camera(nullptr);
  TVsFileRecorder rec(nullptr);
  rec.SetVideoSource(&camera);
  EXPECT_EQ(camera.Recorders().size(), 1u);
  rec.SetFileName(TempName("nowhere/missing-dir/x.avi"));
  rec.SetActive(true);  // the output cannot open: the recorder falls back to inactive
  EXPECT_FALSE(rec.Active());
  EXPECT_FALSE(rec.IsRecording());
  rec.ReceiveFrame(Solid(640, 480, 0xFF0000));  // no encoder: nothing happens

  const std::string path = TempName("index.avi");
  rec.SetFileName(path);
  rec.SetWidth(64);
  rec.SetHeight(48);
  rec.SetCameraGuid("{00000000-0000-0000-0000-000000000001}");
  rec.SetActive(true);
  ASSERT_TRUE(rec.IsRecording());
  rec.ReceiveFrame(Solid(64, 48, 0xFF0000));  // a camera without that GUID
  rec.SetCameraGuid("");
  rec.AddFrame(Solid(64, 48, 0xFF0000), TGUID{}, 1);  // index 1
  Sleep(150);
  EXPECT_FALSE(rec.Encoder()->NewFrame());
  rec.AddFrame(Solid(64, 48, 0xFF0000), TGUID{}, 0);
  EXPECT_TRUE(rec.Encoder()->NewFrame());
  rec.SetActive(false);
  rec.SetVideoSource(nullptr);
  EXPECT_TRUE(camera.Recorders().empty());
  fs::remove(path);
}
