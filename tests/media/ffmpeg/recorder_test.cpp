#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "tests/support/pump.h"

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

// Decodes the file's first stream of the type with the FFmpeg libraries directly: Parameters
// sees the stream's parameters, Frame every decoded frame. False when there is no such stream.
bool DecodeStream(const std::string& Path, AVMediaType Type,
                  const std::function<void(const AVCodecParameters&)>& Parameters,
                  const std::function<void(const AVFrame&)>& Frame) {
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, Path.c_str(), nullptr, nullptr) < 0) return false;
  avformat_find_stream_info(f, nullptr);
  const int index = av_find_best_stream(f, Type, -1, -1, nullptr, 0);
  if (index < 0) {
    avformat_close_input(&f);
    return false;
  }
  const AVCodecParameters* par = f->streams[index]->codecpar;
  Parameters(*par);
  const AVCodec* dec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(dec);
  avcodec_parameters_to_context(c, par);
  avcodec_open2(c, dec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(c, fr) >= 0) Frame(*fr);
  };
  while (av_read_frame(f, p) >= 0) {
    if (p->stream_index == index && avcodec_send_packet(c, p) >= 0) take();
    av_packet_unref(p);
  }
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&fr);
  av_packet_free(&p);
  avcodec_free_context(&c);
  avformat_close_input(&f);
  return true;
}

ReadBack Read(const std::string& Path) {
  ReadBack r;
  DecodeStream(Path, AVMEDIA_TYPE_VIDEO, [](const AVCodecParameters&) {}, [&](const AVFrame& fr) {
    ++r.frames;
    r.width = fr.width;
    r.height = fr.height;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(fr.width) * fr.height);
    std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(rows.data())};
    int dstStride[1] = {fr.width * 4};
    SwsContext* s = sws_getContext(fr.width, fr.height, static_cast<AVPixelFormat>(fr.format), fr.width, fr.height,
                                   AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    sws_scale(s, fr.data, fr.linesize, 0, fr.height, dst, dstStride);
    sws_freeContext(s);
    r.centres.push_back(rows[static_cast<std::size_t>(fr.height / 2) * fr.width + fr.width / 2] & 0xFFFFFF);
  });
  return r;
}

// The sound of a recorded file, decoded with the FFmpeg libraries directly and turned into mono
// floating-point samples at the file's rate.
struct SoundBack {
  int codec = AV_CODEC_ID_NONE, rate = 0, channels = 0;
  std::vector<float> samples;  // the first channel
};

SoundBack ReadSound(const std::string& Path) {
  SoundBack r;
  DecodeStream(
      Path, AVMEDIA_TYPE_AUDIO,
      [&](const AVCodecParameters& par) {
        r.codec = par.codec_id;
        r.rate = par.sample_rate;
        r.channels = par.ch_layout.nb_channels;
      },
      [&](const AVFrame& fr) {
        const AVSampleFormat format = static_cast<AVSampleFormat>(fr.format);
        const int step = av_sample_fmt_is_planar(format) ? 1 : fr.ch_layout.nb_channels;
        for (int i = 0; i < fr.nb_samples; ++i) {
          const std::uint8_t* at =
              fr.extended_data[0] + static_cast<std::ptrdiff_t>(i) * step * av_get_bytes_per_sample(format);
          float v = 0;
          switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_S16: v = *reinterpret_cast<const std::int16_t*>(at) / 32768.0f; break;
            case AV_SAMPLE_FMT_S32: v = static_cast<float>(*reinterpret_cast<const std::int32_t*>(at) / 2147483648.0); break;
            case AV_SAMPLE_FMT_FLT: v = *reinterpret_cast<const float*>(at); break;
            case AV_SAMPLE_FMT_DBL: v = static_cast<float>(*reinterpret_cast<const double*>(at)); break;
            default: v = (*at - 128) / 128.0f; break;
          }
          r.samples.push_back(v);
        }
      });
  return r;
}

// A tone of Hz at Rate, Seconds long, as interleaved 16-bit samples of Channels channels (every
// channel the same).
std::vector<std::int16_t> Tone(int Hz, int Rate, double Seconds, int Channels) {
  std::vector<std::int16_t> s;
  const int n = static_cast<int>(Rate * Seconds);
  for (int i = 0; i < n; ++i)
    for (int ch = 0; ch < Channels; ++ch)
      s.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * Hz * i / Rate)));
  return s;
}

// Upward zero crossings per second over the middle of the sound (away from encoder warm-up).
double Frequency(const std::vector<float>& S, int Rate) {
  const std::size_t from = S.size() / 5, to = S.size() * 4 / 5;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if (S[i - 1] < 0 && S[i] >= 0) ++crossings;
  return to > from ? crossings * static_cast<double>(Rate) / static_cast<double>(to - from) : 0;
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

// A recording's sound, as the tables of the sound tests give it.
struct SoundCase {
  const char* name;                           // the file, its extension naming the container
  int audioKind, sampleKind, rate, channels;  // the encoder's sound
  int inputRate, inputChannels;               // what the source delivers (16-bit)
};

// The recorder's sound settings from a table case (at 128 kbit/s).
void SetSound(TVsFileRecorder& Rec, const SoundCase& C) {
  Rec.SetAudioCodec(C.audioKind);
  Rec.SetSampleFormatKind(C.sampleKind);
  Rec.SetSampleRate(C.rate);
  Rec.SetChannels(C.channels);
  Rec.SetAudioBitRate(128000);
  Rec.SetInputSampleRate(C.inputRate);
  Rec.SetInputChannels(C.inputChannels);
}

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
    EXPECT_TRUE(HoldsFor([&] { return rec.Encoder()->Steps() == 0; }, 100));  // no picture yet: nothing is encoded
    const auto t0 = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return MsSince(t0); };
    // The schedule's pace against the clock is what is checked: the camera's pictures come
    // 300 ms apart and the recording runs 300 ms past the last one.
    rec.ReceiveFrame(Solid(c.pictureW, c.pictureH, 0xFF0000));
    PeerPause(300);
    rec.ReceiveFrame(Solid(c.pictureW, c.pictureH, 0x0000FF));
    PeerPause(300);
    // The clock is read on both sides of each count: on a busy machine this thread may be held
    // between any two of these lines while the schedule goes on.
    const long long before = elapsed();
    // A starved encoder thread runs its late steps at once when it gets going again: it is given a
    // quarter of a second for that, which a schedule at half the pace would not make up.
    WaitUntil([&] { return rec.Encoder()->Steps() >= before / 40 - 2; }, 250);
    const std::int64_t steps = rec.Encoder()->Steps();
    const long long after = elapsed();
    rec.SetActive(false);
    const long long stopped = elapsed();
    EXPECT_FALSE(rec.IsRecording());
    EXPECT_EQ(started, 1);
    // One picture every 40 ms from the first one on (the step schedule started before it).
    EXPECT_GE(steps, before / 40 - 2);
    EXPECT_LE(steps, after / 40 + 2);

    // Every step up to the stop is in the file, and no more.
    const ReadBack r = Read(path);
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 48);
    EXPECT_GE(r.frames, steps - 1);
    EXPECT_LE(r.frames, stopped / 40 + 2);
    ASSERT_GE(r.centres.size(), 4u);
    EXPECT_TRUE(Near(r.centres.front(), 0xFF0000)) << std::hex << r.centres.front();
    EXPECT_TRUE(Near(r.centres.back(), 0x0000FF)) << std::hex << r.centres.back();
    fs::remove(path);
  }
}

// Sound handed to the recorder comes back from the file: resampled to the encoder's rate and
// layout, as long as it was given, at its pitch; the pictures are recorded beside it.
TEST(FileRecorder, SoundIsResampledEncodedAndComesBackFromTheFile) {
  ASSERT_TRUE(FFmpegAvailable());
  struct Case : SoundCase {
    int expectCodec;
  };
  for (const Case& c : {Case{{"aac.mp4", 10, 3, 44100, 2, 44100, 1}, AV_CODEC_ID_AAC},
                        Case{{"mp2.mpg", 0, 1, 48000, 2, 44100, 2}, AV_CODEC_ID_MP2},
                        Case{{"pcm.avi", 1, 1, 22050, 1, 32000, 2}, AV_CODEC_ID_PCM_S16LE}}) {
    SCOPED_TRACE(c.name);
    const std::string path = TempName(c.name);
    TVsCamera camera(nullptr);
    TComponent microphone(nullptr);
    TVsFileRecorder rec(nullptr);
    rec.SetVideoSource(&camera);
    rec.SetAudioSource(&microphone);
    rec.SetFileName(path);
    rec.SetVideoCodec(c.name[0] == 'a' ? 5 : 0);
    rec.SetWidth(64);
    rec.SetHeight(48);
    SetSound(rec, c);
    rec.SetActive(true);
    ASSERT_TRUE(rec.IsRecording());
    TVsMFFMPEG* encoder = rec.Encoder()->Encoder();
    EXPECT_EQ(encoder->EncoderSampleRate(), c.rate);
    EXPECT_EQ(encoder->EncoderChannels(), c.channels);
    rec.ReceiveFrame(Solid(64, 48, 0x00FF00));
    // 1.2 s of a 440 Hz tone in pieces of 40 ms, handed over as a source would.
    const std::vector<std::int16_t> tone = Tone(440, c.inputRate, 1.2, c.inputChannels);
    const std::size_t piece = static_cast<std::size_t>(c.inputRate / 25 * c.inputChannels);
    for (std::size_t at = 0; at < tone.size(); at += piece) {
      const std::size_t n = std::min(piece, tone.size() - at);
      rec.AddAudio(tone.data() + at, static_cast<int>(n * sizeof(std::int16_t)));
      if (at % (piece * 8) == 0) PeerPause(40);  // the source's pace
    }
    // The encoder takes the sound in at its steps: a whole step after the last piece it has all.
    const std::int64_t fed = rec.Encoder()->Steps();
    ASSERT_TRUE(WaitUntil([&] { return rec.Encoder()->Steps() >= fed + 2; }));
    rec.SetActive(false);

    const SoundBack s = ReadSound(path);
    EXPECT_EQ(s.codec, c.expectCodec);
    EXPECT_EQ(s.rate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    const double seconds = static_cast<double>(s.samples.size()) / std::max(s.rate, 1);
    EXPECT_GT(seconds, 1.15);  // nothing lost, the end flushed
    EXPECT_LT(seconds, 1.3);   // only encoder warm-up and padding added
    EXPECT_NEAR(Frequency(s.samples, std::max(s.rate, 1)), 440, 10) << seconds << " s";
    const ReadBack r = Read(path);
    ASSERT_GE(r.frames, 1);
    EXPECT_TRUE(Near(r.centres.back(), 0x00FF00)) << std::hex << r.centres.back();
    fs::remove(path);
  }
}

// Sound handed over just before the recording stops, with no encoding step in between, is
// encoded when the file closes: none of it is lost, and no picture is added for it.
TEST(FileRecorder, SoundHandedOverRightBeforeTheStopIsWrittenWhole) {
  ASSERT_TRUE(FFmpegAvailable());
  struct Case : SoundCase {
    int slack;  // samples the codec may add (frame padding)
  };
  for (const Case& c : {Case{{"pcm.avi", 1, 1, 22050, 1, 22050, 1}, 0},
                        Case{{"pcm2.avi", 1, 1, 22050, 2, 44100, 2}, 64},
                        Case{{"mp2.avi", 2, 1, 48000, 2, 44100, 2}, 1152 + 64}}) {
    for (bool withVideo : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (withVideo ? " with pictures" : " sound only"));
      const std::string path = TempName(c.name);
      TVsCamera camera(nullptr);
      TComponent microphone(nullptr);
      TVsFileRecorder rec(nullptr);
      if (withVideo) rec.SetVideoSource(&camera);
      rec.SetAudioSource(&microphone);
      rec.SetFileName(path);
      rec.SetWidth(64);
      rec.SetHeight(48);
      rec.SetFrameRate(1);  // the next step would come a second later
      SetSound(rec, c);
      rec.SetActive(true);
      ASSERT_TRUE(rec.IsRecording());
      // The first step has run (it finds nothing): the sound below waits for the stop alone.
      ASSERT_TRUE(WaitUntil([&] { return rec.Encoder()->Steps() >= 1; }));
      const std::vector<std::int16_t> tone = Tone(440, c.inputRate, 0.5, c.inputChannels);
      rec.AddAudio(tone.data(), static_cast<int>(tone.size() * sizeof(std::int16_t)));
      EXPECT_EQ(rec.Encoder()->Steps(), 1);
      rec.SetActive(false);

      const SoundBack s = ReadSound(path);
      ASSERT_EQ(s.rate, c.rate);
      const long long expected = static_cast<long long>(c.rate) / 2;  // 0.5 s at the file's rate
      EXPECT_GE(static_cast<long long>(s.samples.size()), expected - (c.rate == c.inputRate ? 0 : 64));
      EXPECT_LE(static_cast<long long>(s.samples.size()), expected + c.slack);
      EXPECT_NEAR(Frequency(s.samples, c.rate), 440, 10);
      // The first step's picture (sound is recorded every step); the stop adds none.
      EXPECT_EQ(Read(path).frames, withVideo ? 1 : 0);
      fs::remove(path);
    }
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
    PeerPause(50);  // the next picture comes later, as from a camera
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
    // The green picture is encoded at the next step of the one-a-second schedule.
    const std::int64_t greenFrom = rec.Encoder()->Steps();
    ASSERT_TRUE(WaitUntil([&] { return rec.Encoder()->Steps() > greenFrom; }, 3000));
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
  EXPECT_TRUE(HoldsFor([&] { return !rec.Encoder()->NewFrame(); }, 150));
  rec.AddFrame(Solid(64, 48, 0xFF0000), TGUID{}, 0);
  EXPECT_TRUE(rec.Encoder()->NewFrame());
  rec.SetActive(false);
  rec.SetVideoSource(nullptr);
  EXPECT_TRUE(camera.Recorders().empty());
  fs::remove(path);
}
