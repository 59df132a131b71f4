// MJPEG streams through the FFmpeg road, whose pictures our JPEG decoder takes (shrunk while
// decoded for smaller views): the same pictures, count, order and time stamps as FFmpeg's decoder
// gives, and the pictures ours refuses still arrive through FFmpeg's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/ffmpeg/vs_mffmpeg.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/camera/mjpeg_camera_server.h"

namespace {

constexpr int kW = 96, kH = 64;
// FFmpeg's converter shrinking FFmpeg's decode against our decoder's shrunk decode of the same
// picture: two ways of averaging noise (5 levels at most here).
constexpr int kScaledTolerance = 10;

// A camera-like picture: gradients with noise over a tint, so that two JPEG decoders differ in
// some pixels and each picture is told by its tint.
std::vector<std::uint8_t> NoisyJpeg(std::uint32_t Rgb, std::uint32_t Seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  std::uint32_t noise = Seed;
  const int tr = Rgb >> 16 & 255, tg = Rgb >> 8 & 255, tb = Rgb & 255;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = (noise >> 16) & 31;
      const int r = std::min(255, tr * 3 / 4 + x / 2 + n), g = std::min(255, tg * 3 / 4 + y + n), b = std::min(255, tb * 3 / 4 + n);
      pixels[static_cast<std::size_t>(y) * kW + x] = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
    }
  return EncodeJpeg(pixels.data(), kW, kH, 85);
}

using Pixels = std::vector<std::uint32_t>;

// Our decoder's pixels of a JPEG (fast integer DCT, no fancy upsampling, as cameras are decoded),
// shrunk by Scale while decoded.
Pixels OwnDecode(const std::vector<std::uint8_t>& Jpeg, int Scale = 1) {
  Pixels out;
  int w = 0, h = 0;
  DecodeJpeg(Jpeg.data(), Jpeg.size(), w, h, [&](int W, int H) {
    out.resize(static_cast<std::size_t>(W) * H);
    return out.data();
  }, Scale, true);
  return out;
}

// The largest difference of a colour channel or alpha between two pictures of one size.
int LargestDifference(const Pixels& A, const Pixels& B) {
  int most = 0;
  for (std::size_t i = 0; i < A.size(); ++i)
    for (int shift : {0, 8, 16, 24})
      most = std::max(most, std::abs(int(A[i] >> shift & 0xFF) - int(B[i] >> shift & 0xFF)));
  return most;
}

// Who decodes the pictures of a player: ours at their own size, FFmpeg's (the output scaled to
// the pictures' own size, which leaves them to FFmpeg's decoder and converter), or ours for views
// that need a quarter of the picture in each direction.
enum class Road { Own, FFmpeg, QuarterView };

// The pictures a player gives for a loopback camera sending Jpegs over and over, Count of them.
std::vector<Pixels> Play(const std::vector<std::vector<std::uint8_t>>& Jpegs, std::size_t Count, Road Way,
                         MjpegCameraOptions Camera = {}) {
  Camera.intervalMs = 5;
  MjpegCameraServer server(Camera);
  server.Pictures = &Jpegs;
  TVsMFFMPEG player(nullptr, false);
  player.Url = server.Url();
  int w = kW, h = kH;
  if (Way == Road::FFmpeg) {
    player.UseVideoScale = true;
    player.VideoWidth = kW;
    player.VideoHeight = kH;
  } else if (Way == Road::QuarterView) {
    // A view smaller than a quarter: the largest shrink that still covers it is 1/4.
    player.CoverSize = [](int Width, int Height) { return TSize{Width / 4 - 3, Height / 4 - 2}; };
    w = kW / 4;
    h = kH / 4;
  }
  std::vector<Pixels> frames;
  player.OnFrame = [&](TObject*, TVsMBitmap& b) {
    EXPECT_EQ(b.Width(), w);
    EXPECT_EQ(b.Height(), h);
    if (b.Width() != w || b.Height() != h) return false;
    frames.emplace_back(b.Pixels(), b.Pixels() + static_cast<std::size_t>(w) * h);
    return frames.size() < Count;
  };
  player.Play();
  return frames;
}

}  // namespace

// Our decoder's pictures are FFmpeg's within the two decoders' rounding (fast integer DCT against
// FFmpeg's exact one: 3 levels at most here, 8 allowed), and are exactly ours: the pictures FFmpeg's
// decoder makes differ from ours, so the FFmpeg road's pictures show who decoded them.
TEST(MFFmpegOwnJpeg, MjpegPicturesComeFromOurDecoderInOrderWithinRoundingOfFFmpegs) {
  ASSERT_TRUE(FFmpegAvailable());
  const std::uint32_t tints[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (std::uint32_t i = 0; i < 5; ++i) jpegs.push_back(NoisyJpeg(tints[i], 77 + i));
  const std::size_t count = 12;
  const std::vector<Pixels> own = Play(jpegs, count, Road::Own), theirs = Play(jpegs, count, Road::FFmpeg);
  ASSERT_EQ(own.size(), count);
  ASSERT_EQ(theirs.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const Pixels ours = OwnDecode(jpegs[i % jpegs.size()]);
    EXPECT_TRUE(own[i] == ours) << "not our decoder's picture " << i % jpegs.size();
    EXPECT_LE(LargestDifference(own[i], theirs[i]), 8);
    EXPECT_FALSE(theirs[i] == ours);
  }
}

// Red, green with bytes before its start (our decoder refuses it, FFmpeg's skips them), a picture
// neither decoder takes, and blue.
struct RefusedStream {
  std::vector<std::uint8_t> red = NoisyJpeg(0xFF0000, 1), green = NoisyJpeg(0x00FF00, 2), blue = NoisyJpeg(0x0000FF, 3);
  std::vector<std::vector<std::uint8_t>> jpegs;
  RefusedStream() {
    std::vector<std::uint8_t> prefixed = {'\r', '\n'};
    prefixed.insert(prefixed.end(), green.begin(), green.end());
    const std::vector<std::uint8_t> broken = {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xD9};
    jpegs = {red, prefixed, broken, blue};
  }
};

// A picture our decoder refuses (bytes before the start of the image, which FFmpeg's decoder skips)
// comes through FFmpeg's in its place; one neither decoder takes comes from neither; the pictures
// after them are ours again.
TEST(MFFmpegOwnJpeg, PicturesOurDecoderRefusesComeThroughFFmpegsInTheirPlace) {
  ASSERT_TRUE(FFmpegAvailable());
  const RefusedStream stream;
  const std::vector<std::uint8_t>& red = stream.red, &green = stream.green, &blue = stream.blue;
  const std::vector<std::vector<std::uint8_t>>& jpegs = stream.jpegs;
  const std::vector<Pixels> own = Play(jpegs, 6, Road::Own), theirs = Play(jpegs, 6, Road::FFmpeg);
  ASSERT_EQ(own.size(), 6u);
  ASSERT_EQ(theirs.size(), 6u);
  // Shown: red, green, blue, red, green, blue (the broken picture gives none).
  const std::vector<std::uint8_t>* shown[] = {&red, &green, &blue, &red, &green, &blue};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(LargestDifference(own[i], theirs[i]), 8);
    const bool refused = shown[i] == &green;
    EXPECT_EQ(own[i] == theirs[i], refused);
    EXPECT_EQ(own[i] == OwnDecode(*shown[i]), !refused);
  }
}

// A camera gone away halfway through a picture: the pictures it sent whole are shown, each
// exactly, and the one cut short is shown by neither decoder (its missing rows would be grey).
TEST(MFFmpegOwnJpeg, APictureCutShortByTheConnectionsEndIsNotShown) {
  ASSERT_TRUE(FFmpegAvailable());
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (std::uint32_t i = 0; i < 4; ++i) jpegs.push_back(NoisyJpeg(0x204080u << i, 5 + i));
  MjpegCameraOptions camera;
  camera.closeAfter = 3;
  camera.cutShort = true;
  for (Road way : {Road::Own, Road::FFmpeg}) {
    SCOPED_TRACE(way == Road::Own ? "our decoder" : "FFmpeg's decoder");
    const std::vector<Pixels> shown = Play(jpegs, 10, way, camera);
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_LE(LargestDifference(shown[i], OwnDecode(jpegs[i])), 8) << i;
  }
}

// Views smaller than the picture: our decoder shrinks the pictures while it decodes them, to the
// largest shrink that still covers the views; a picture ours refuses comes through FFmpeg's decoder
// and converter at that same size, close to our shrunk decode; a picture neither takes gives none.
TEST(MFFmpegOwnJpeg, SmallViewsGetOurShrunkDecodeInOrderAndRefusedPicturesAtTheSameSize) {
  ASSERT_TRUE(FFmpegAvailable());
  const RefusedStream stream;
  const std::vector<std::uint8_t>& red = stream.red, &green = stream.green, &blue = stream.blue;
  const std::vector<std::vector<std::uint8_t>>& jpegs = stream.jpegs;
  const std::vector<Pixels> frames = Play(jpegs, 6, Road::QuarterView);
  ASSERT_EQ(frames.size(), 6u);
  const std::vector<std::uint8_t>* shown[] = {&red, &green, &blue, &red, &green, &blue};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Pixels ours = OwnDecode(*shown[i], 4);
    if (shown[i] == &green) {
      EXPECT_FALSE(frames[i] == ours);
      EXPECT_LE(LargestDifference(frames[i], ours), kScaledTolerance);
    } else {
      EXPECT_TRUE(frames[i] == ours) << "not our decoder's shrunk picture";
    }
  }
}

// An HTTP MJPEG camera's pictures carry no time stamps: FFmpeg makes them up at 25 a second. A
// camera sending 50 a second is shown as fast as it sends, not half as fast ever further behind;
// one sending 10 a second with frame drop on loses no picture as "late". Each case counts the
// pictures the camera has sent when the player has shown Count of them, in order (red, green, blue).
TEST(MFFmpegOwnJpeg, LiveMjpegPicturesAreShownAsTheyArriveWhateverTheRate) {
  ASSERT_TRUE(FFmpegAvailable());
  struct Case {
    const char* name;
    int intervalMs;
    bool frameDrop, ffmpegDecodes;
    std::size_t count;
  };
  const Case cases[] = {
      {"50/s", 20, false, false, 40},
      {"50/s through FFmpeg's decoder", 20, false, true, 40},
      {"10/s with frame drop", 100, true, false, 12},
  };
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (std::uint32_t c : colours) jpegs.push_back(MjpegCameraServer::SolidJpeg(c, kW, kH));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MjpegCameraOptions o;
    o.intervalMs = c.intervalMs;
    MjpegCameraServer server(o);
    server.Pictures = &jpegs;
    TVsMFFMPEG player(nullptr, false);
    player.Url = server.Url();
    player.FrameDrop = c.frameDrop;
    if (c.ffmpegDecodes) {
      player.UseVideoScale = true;
      player.VideoWidth = kW;
      player.VideoHeight = kH;
    }
    std::vector<std::uint32_t> shown;
    std::uint64_t sentMeanwhile = 0;
    player.OnFrame = [&](TObject*, TVsMBitmap& b) {
      shown.push_back(b.Pixels()[static_cast<std::size_t>(kW) * kH / 2 + kW / 2] & 0xFFFFFF);
      sentMeanwhile = server.PicturesSent();
      return shown.size() < c.count;
    };
    player.Play();
    ASSERT_EQ(shown.size(), c.count);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_LE(LargestDifference({shown[i]}, {colours[i % 3]}), 8) << "picture " << i << " shows " << std::hex << shown[i];
    }
    // The picture being sent when the last was shown, and one more already on its way at most.
    EXPECT_LE(sentMeanwhile, c.count + 2) << "pictures behind the camera";
  }
}

// The best-effort time stamps our decoder's pictures get are those FFmpeg's decoder gives the same
// packets: rising, unset, repeated and falling time stamps in either field.
TEST(MFFmpegOwnJpeg, BestEffortClockGivesFFmpegDecodersTimeStamps) {
  ASSERT_TRUE(FFmpegAvailable());
  const TFFmpegProcs& ff = FFmpegProcs();
  constexpr std::int64_t U = AV_NOPTS_VALUE;
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> ptsDts;
  };
  const Case cases[] = {
      {"rising", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"unset", {{U, U}, {U, U}, {U, U}}},
      {"pts only", {{5, U}, {6, U}, {6, U}, {4, U}}},
      {"dts only", {{U, 5}, {U, 6}, {U, 6}, {U, 9}}},
      {"pts repeats, dts rises", {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}}},
      {"dts falls, pts rises", {{1, 9}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}},
      {"both stumble", {{3, 3}, {2, 4}, {2, 4}, {U, 5}, {7, U}, {6, 6}, {8, 8}}},
  };
  const std::vector<std::uint8_t> jpeg = NoisyJpeg(0x808080, 5);
  std::vector<std::uint8_t> bytes(jpeg);
  bytes.resize(jpeg.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AVCodecContext* codec = ff.avcodec_alloc_context3(ff.avcodec_find_decoder(AV_CODEC_ID_MJPEG));
    ASSERT_NE(codec, nullptr);
    ASSERT_GE(ff.avcodec_open2(codec, ff.avcodec_find_decoder(AV_CODEC_ID_MJPEG), nullptr), 0);
    AVPacket* packet = ff.av_packet_alloc();
    AVFrame* frame = ff.av_frame_alloc();
    TFFBestEffortClock clock;
    for (const auto& [pts, dts] : c.ptsDts) {
      packet->data = bytes.data();
      packet->size = static_cast<int>(jpeg.size());
      packet->pts = pts;
      packet->dts = dts;
      ASSERT_GE(ff.avcodec_send_packet(codec, packet), 0);
      ASSERT_GE(ff.avcodec_receive_frame(codec, frame), 0);
      EXPECT_EQ(FFTimeStampOf(clock.Next(pts, dts), dts, packet), FFFrameTimeStamp(frame, packet)) << pts << " " << dts;
    }
    ff.av_frame_free(&frame);
    ff.av_packet_free(&packet);
    ff.avcodec_free_context(&codec);
  }
}

