#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "media/core/vs_errors.h"
#include "media/ffmpeg/vs_ffmpeg_access.h"
#include "media/ffmpeg/vs_ffmpeg_options.h"

namespace {

std::map<std::string, std::string> AsMap(const TVsOptionEntries& Entries) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : Entries) m[k] = v;  // later entries replace earlier ones, as in the dictionary
  return m;
}

TVsFFmpegSourceSettings On() {
  TVsFFmpegSourceSettings s;
  s.UseFFMpegProperty = true;
  return s;
}

}  // namespace

TEST(FFmpegOptions, DefaultsGiveTheExpectedDictionary) {
  EXPECT_TRUE(OpenOptionEntries(TVsFFmpegSourceSettings{}, 4).empty());  // options off: FFmpeg's defaults
  auto m = AsMap(OpenOptionEntries(On(), 3));
  EXPECT_EQ(m["rtsp_transport"], "tcp+udp");
  EXPECT_EQ(m["rtsp_flags"], "prefer_tcp");
  EXPECT_EQ(m["allowed_media_types"], "video+audio");
  EXPECT_EQ(m["recv_buffer_size"], "65535");
  EXPECT_EQ(m["buffer_size"], "1000000");
  EXPECT_EQ(m["probesize"], "5000000");
  EXPECT_EQ(m["stimeout"], "0");
  EXPECT_EQ(m["overrun_nonfatal"], "1");
  EXPECT_EQ(m["tcp_nodelay"], "0");
  EXPECT_EQ(m.count("timeout"), 0u);
  EXPECT_EQ(m.count("http_proxy"), 0u);
  // The driven generation takes the RTSP socket timeout under "timeout".
  auto m4 = AsMap(OpenOptionEntries(On(), 4));
  EXPECT_EQ(m4.count("stimeout"), 0u);
  EXPECT_EQ(m4["timeout"], "0");
}

TEST(FFmpegOptions, SettingsTurnIntoEntries) {
  struct Case {
    const char* name;
    void (*change)(TVsFFmpegSourceSettings&);
    int level;
    const char* key;
    const char* value;  // nullptr: no entry
  };
  const Case cases[] = {
      {"empty transport", [](TVsFFmpegSourceSettings& s) { s.RTSPTransport = {}; }, 4, "rtsp_transport", "none"},
      {"all transports", [](TVsFFmpegSourceSettings& s) { s.RTSPTransport = {vspeUDPMulticast, vspeHTTP, vspeTCP, vspeUDP}; }, 4,
       "rtsp_transport", "tcp+udp+http+udp_multicast"},
      {"flags", [](TVsFFmpegSourceSettings& s) { s.RTSPFlags = {vsfFilterSrc, vsfListen}; }, 4, "rtsp_flags", "listen+filter_src"},
      {"no flags", [](TVsFFmpegSourceSettings& s) { s.RTSPFlags = {}; }, 4, "rtsp_flags", "none"},
      {"video only", [](TVsFFmpegSourceSettings& s) { s.Audio = false; }, 4, "allowed_media_types", "video"},
      {"audio only", [](TVsFFmpegSourceSettings& s) { s.Video = false; }, 4, "allowed_media_types", "audio"},
      {"neither", [](TVsFFmpegSourceSettings& s) { s.Video = s.Audio = false; }, 4, "allowed_media_types", "none"},
      {"probe size 10", [](TVsFFmpegSourceSettings& s) { s.ProbeSize = 10; }, 4, "probesize", "32"},
      {"negative probe size", [](TVsFFmpegSourceSettings& s) { s.ProbeSize = -5; }, 4, "probesize", "32"},
      {"time-out set", [](TVsFFmpegSourceSettings& s) { s.TimeOut = 5000000; }, 3, "timeout", "5000000"},
      {"proxy at level 1", [](TVsFFmpegSourceSettings& s) { s.ProxyUsed = true; s.ProxyHost = "px"; s.ProxyPort = 3128; }, 1, "http_proxy", nullptr},
      {"proxy at level 2", [](TVsFFmpegSourceSettings& s) { s.ProxyUsed = true; s.ProxyHost = "px"; s.ProxyPort = 3128; }, 2, "http_proxy", "http://px:3128"},
      {"proxy without port", [](TVsFFmpegSourceSettings& s) { s.ProxyUsed = true; s.ProxyHost = "px"; }, 4, "http_proxy", "http://px"},
      {"empty proxy", [](TVsFFmpegSourceSettings& s) { s.ProxyUsed = true; }, 4, "http_proxy", "none"},
      {"proxy not used", [](TVsFFmpegSourceSettings& s) { s.ProxyHost = "px"; }, 4, "http_proxy", nullptr},
      {"custom line replaces", [](TVsFFmpegSourceSettings& s) { s.CustomOptions = {"probesize=100"}; }, 4, "probesize", "100"},
      {"custom value keeps its '='", [](TVsFFmpegSourceSettings& s) { s.CustomOptions = {"headers=a=b"}; }, 4, "headers", "a=b"},
      {"line without '=' ignored", [](TVsFFmpegSourceSettings& s) { s.CustomOptions = {"probesize"}; }, 4, "probesize", "5000000"},
      {"line with empty name ignored", [](TVsFFmpegSourceSettings& s) { s.CustomOptions = {"=7"}; }, 4, "", nullptr},
  };
  for (const Case& c : cases) {
    TVsFFmpegSourceSettings s = On();
    c.change(s);
    auto m = AsMap(OpenOptionEntries(s, c.level));
    if (c.value == nullptr)
      EXPECT_EQ(m.count(c.key), 0u) << c.name;
    else
      EXPECT_EQ(m[c.key], c.value) << c.name;
  }
}

TEST(FFmpegOptions, TheDictionaryTakesTheEntriesInOrder) {
  ASSERT_TRUE(FFmpegAvailable());
  TVsFFmpegSourceSettings s = On();
  s.CustomOptions = {"probesize=100", "user_agent=cam test"};
  AVDictionary* d = nullptr;
  FillOpenOptions(&d, s);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(av_dict_get(d, "probesize", nullptr, 0)->value, "100");
  EXPECT_STREQ(av_dict_get(d, "user_agent", nullptr, 0)->value, "cam test");
  EXPECT_STREQ(av_dict_get(d, "rtsp_flags", nullptr, 0)->value, "prefer_tcp");
  EXPECT_EQ(av_dict_count(d), 15);
  av_dict_free(&d);
}

TEST(FFmpegCodecMatching, NearestValuesFromWhatTheEncoderOffers) {
  const int rates[] = {44100, 48000, 32000, 0};
  const int anyRate[] = {0};
  const int formats[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_S16, -1};
  const std::uint64_t layouts[] = {4, 3, 1551, 0};
  TVsCodecOffer wma2{AV_CODEC_ID_WMAV2}, vorbis{AV_CODEC_ID_VORBIS}, amr{AV_CODEC_ID_AMR_NB}, g723{AV_CODEC_ID_G723_1};
  TVsCodecOffer listed{AV_CODEC_ID_AAC, formats, layouts, rates};
  TVsCodecOffer open{AV_CODEC_ID_MP2, nullptr, nullptr, anyRate};

  struct RateCase {
    const TVsCodecOffer* codec;
    int rate, nearest;
    bool supported;
  };
  for (const RateCase& c : {RateCase{&wma2, 96000, 48000, false}, RateCase{&wma2, 22050, 22050, true},
                            RateCase{&vorbis, 11025, 15000, false}, RateCase{&amr, 16000, 8000, false},
                            RateCase{&amr, 8000, 8000, true}, RateCase{&listed, 46000, 44100, false},
                            RateCase{&listed, 47000, 48000, false}, RateCase{&listed, 32000, 32000, true},
                            RateCase{&open, 5, 5, true}, RateCase{&g723, 4000, 8000, false}}) {
    EXPECT_EQ(NearestSampleRate(*c.codec, c.rate), c.nearest) << c.codec->Id << " " << c.rate;
    EXPECT_EQ(SampleRateSupported(*c.codec, c.rate), c.supported) << c.codec->Id << " " << c.rate;
  }

  EXPECT_EQ(NearestSampleFormat(listed, AV_SAMPLE_FMT_DBL), AV_SAMPLE_FMT_FLTP);
  EXPECT_EQ(NearestSampleFormat(listed, AV_SAMPLE_FMT_U8P), AV_SAMPLE_FMT_S16);
  EXPECT_EQ(NearestSampleFormat(wma2, AV_SAMPLE_FMT_S16), AV_SAMPLE_FMT_U8);
  EXPECT_TRUE(SampleFormatSupported(wma2, AV_SAMPLE_FMT_DBL));
  EXPECT_FALSE(SampleFormatSupported(listed, AV_SAMPLE_FMT_S32));

  EXPECT_EQ(NearestChannelLayout(listed, 15), 3u);     // 3.1 (4 channels): stereo before 5.1, first wins
  EXPECT_EQ(NearestChannelLayout(listed, 1599), 1551u); // 7.1 to 5.1
  EXPECT_EQ(NearestChannelLayout(amr, 3), 4u);
  EXPECT_EQ(NearestChannelLayout(wma2, 1551), 1551u);
  EXPECT_FALSE(ChannelLayoutSupported(amr, 3));
  EXPECT_TRUE(ChannelLayoutSupported(amr, 4));
  EXPECT_FALSE(ChannelLayoutSupported(listed, 11));

  EXPECT_EQ(NearestAudioBitRate(g723, 64000), 6300);
  EXPECT_FALSE(AudioBitRateSupported(g723, 64000));
  EXPECT_TRUE(AudioBitRateSupported(wma2, 1));
}

TEST(FFmpegCodecMatching, ValueTables) {
  for (auto [kind, format] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}, {9, 0}})
    EXPECT_EQ(SampleFormatOfKind(kind), format) << kind;
  const std::pair<int, std::uint64_t> layouts[] = {{1, 4},    {2, 3},    {3, 11},   {4, 15},  {5, 271},
                                                   {6, 1551}, {7, 1807}, {8, 1599}, {12, 1599}, {0, 4}, {-3, 4}};
  for (auto [count, layout] : layouts) EXPECT_EQ(ChannelLayoutOfCount(count), layout) << count;
  for (auto [format, bytes] : {std::pair{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}, {5, 1}, {6, 2}, {8, 4}, {9, 8}})
    EXPECT_EQ(BytesPerSample(format), bytes) << format;
  EXPECT_THROW(BytesPerSample(10), EVsMediaError);
  EXPECT_THROW(BytesPerSample(-1), EVsMediaError);
}

TEST(FFmpegAccess, ValueRoutinesPerLevel) {
  EXPECT_EQ(FFOutputPixelFormat(2), 30);
  EXPECT_EQ(FFOutputPixelFormat(3), 28);
  EXPECT_EQ(FFOutputPixelFormat(4), AV_PIX_FMT_BGRA);
  EXPECT_EQ(FFMjpegEncoderPixelFormat(0), 12);
  EXPECT_EQ(FFMjpegEncoderPixelFormat(4), AV_PIX_FMT_YUVJ420P);
  EXPECT_EQ(FFDefaultEncoderPixelFormat(3), 0);
  // Raw-picture outputs exist only in the older generations.
  for (auto [level, flags, raw] : {std::tuple{0, 0x20, true}, {3, 0x61, true}, {3, 0x41, false}, {4, 0x20, false}})
    EXPECT_EQ(FFRawPictureOutput(level, flags), raw) << level << " " << flags;
  struct Video {
    int kind, l2, l3, l4;
  };
  for (const Video& v : {Video{1, 1, 1, AV_CODEC_ID_MPEG1VIDEO}, Video{3, 13, 12, AV_CODEC_ID_MPEG4},
                         Video{5, 28, 27, AV_CODEC_ID_H264}, Video{6, 8, 7, AV_CODEC_ID_MJPEG},
                         Video{11, 7, 6, AV_CODEC_ID_RV20}, Video{6 + 128, 8, 7, AV_CODEC_ID_MJPEG},
                         Video{12, 0, 0, AV_CODEC_ID_NONE}, Video{0, 0, 0, AV_CODEC_ID_NONE}}) {
    EXPECT_EQ(FFVideoCodecOfKind(2, v.kind), v.l2) << v.kind;
    EXPECT_EQ(FFVideoCodecOfKind(3, v.kind), v.l3) << v.kind;
    EXPECT_EQ(FFVideoCodecOfKind(4, v.kind), v.l4) << v.kind;
  }
  struct Audio {
    int kind, sample, l0, l2, l3, l4;
  };
  for (const Audio& a : {Audio{7, 0, 1330664787, 86077, 86076, AV_CODEC_ID_OPUS},
                         Audio{1, 0, 65541, 65541, 65541, AV_CODEC_ID_PCM_U8},
                         Audio{1, 1, 65536, 65536, 65536, AV_CODEC_ID_PCM_S16LE},
                         Audio{1, 5, 65544, 65544, 65544, AV_CODEC_ID_PCM_S32LE},
                         Audio{12, 0, 86069, 86069, 86068, AV_CODEC_ID_G723_1},
                         Audio{16, 0, 73728, 73728, 73728, AV_CODEC_ID_AMR_NB},
                         Audio{17, 0, 0, 0, 0, AV_CODEC_ID_NONE}}) {
    EXPECT_EQ(FFAudioCodecOfKind(0, a.kind, a.sample), a.l0) << a.kind;
    EXPECT_EQ(FFAudioCodecOfKind(1, a.kind, a.sample), a.l0) << a.kind;
    EXPECT_EQ(FFAudioCodecOfKind(2, a.kind, a.sample), a.l2) << a.kind;
    EXPECT_EQ(FFAudioCodecOfKind(3, a.kind, a.sample), a.l3) << a.kind;
    EXPECT_EQ(FFAudioCodecOfKind(4, a.kind, a.sample), a.l4) << a.kind;
  }
  EXPECT_EQ(FFChannelLayoutFrom32(3), 3u);
  EXPECT_EQ(FFChannelLayoutFrom32(static_cast<std::int32_t>(0x80000000u)), 0xFFFFFFFF80000000ull);
  EXPECT_EQ(FFStreamTimeBase(nullptr).num, 0);
  EXPECT_EQ(FFStreamTimeBase(nullptr).den, 0);
  EXPECT_EQ(FFFramePts(nullptr), 0);
}

TEST(FFmpegAccess, FrameTimeStampFallsBackInOrder) {
  AVFrame f{};
  AVPacket p{};
  struct Case {
    std::int64_t best, frameDts, pts, dts, expected;
  };
  const std::int64_t none = AV_NOPTS_VALUE;
  for (const Case& c : {Case{5, 9, 1, 2, 5}, Case{none, 9, 1, 2, 9}, Case{none, none, 1, 2, 1},
                        Case{0, 9, 0, 2, 2}, Case{none, none, none, none, 0}, Case{none, none, none, 4, 4}}) {
    f.best_effort_timestamp = c.best;
    f.pkt_dts = c.frameDts;
    p.pts = c.pts;
    p.dts = c.dts;
    EXPECT_EQ(FFFrameTimeStamp(&f, &p), c.expected) << c.best << " " << c.frameDts << " " << c.pts << " " << c.dts;
  }
}
