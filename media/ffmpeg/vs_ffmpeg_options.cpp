/*
 * Translates between the program's settings and FFmpeg's terms, in two independent parts. One
 * turns source settings into an ordered list of key and value texts and writes it into the
 * dictionary used for opening an input. The other reads what an encoder offers into a
 * TVsCodecOffer and answers, for sample format, channel layout, sample rate and bit rate, whether
 * a wish is supported and which value comes nearest. The offer lists are walked up to an end mark,
 * -1 for formats and 0 for layouts and rates, and a null list means the codec states nothing.
 */
#include "media/ffmpeg/vs_ffmpeg_options.h"

#include <bit>
#include <cstdlib>

#include "media/core/vs_errors.h"

namespace {

// Name i stands for the set element of value i, so the lists passed in must follow the order of
// the enum. A set of elements 0 and 2 with "tcp", "udp", "http" gives "tcp+http".
template <typename E>
std::string SetText(TVsSmallSet<E> Set, std::initializer_list<const char*> Names) {
  std::string text;
  unsigned i = 0;
  for (const char* name : Names) {
    if (Set.Has(static_cast<E>(i))) {
      if (!text.empty()) text += '+';
      text += name;
    }
    ++i;
  }
  return text.empty() ? "none" : text;
}

std::string Num(std::int64_t Value) { return std::to_string(Value); }

// Sample-format groups for nearness: U8 1, S16 2, S32 3, FLT 4, DBL 5 (packed or planar).
int FormatGroup(int Format) {
  if (Format >= 0 && Format <= 4) return Format + 1;
  // Folds the planar formats onto their packed twins: planar S16 is 6 and gives 2, the same as
  // packed S16.
  if (Format >= 5 && Format <= 9) return Format - 4;
  return 0;
}

}  // namespace

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty
// value. A line without a key is refused and leaves Key and Value unchanged.
bool ParseOptionLine(const std::string& Line, std::string& Key, std::string& Value) {
  const std::size_t eq = Line.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  Key = Line.substr(0, eq);
  Value = Line.substr(eq + 1);
  return true;
}

TVsOptionEntries OpenOptionEntries(const TVsFFmpegSourceSettings& s, int Level) {
  TVsOptionEntries e;
  // With the property off nothing is passed on, custom lines included.
  if (!s.UseFFMpegProperty) return e;
  if (s.ProxyUsed && Level >= 2) {
    std::string proxy = s.ProxyHost;
    // A port of 0 or less is left out, so the address then consists of the host alone.
    if (s.ProxyPort > 0) proxy += ":" + Num(s.ProxyPort);
    e.emplace_back("http_proxy", proxy.empty() ? "none" : "http://" + proxy);
  }
  e.emplace_back("rtsp_transport", SetText(s.RTSPTransport, {"tcp", "udp", "http", "udp_multicast"}));
  e.emplace_back("rtsp_flags", SetText(s.RTSPFlags, {"prefer_tcp", "listen", "filter_src"}));
  e.emplace_back("allowed_media_types", s.Video && s.Audio ? "video+audio"
                                        : s.Video          ? "video"
                                        : s.Audio          ? "audio"
                                                           : "none");
  e.emplace_back("max_delay", Num(s.MaxDelay));
  // The key name depends on the interface level, which is why the level is passed in.
  e.emplace_back(Level >= 4 ? "timeout" : "stimeout", Num(s.STimeout));
  e.emplace_back("buffer_size", Num(s.BufferSize));
  if (s.TimeOut != -1) e.emplace_back("timeout", Num(s.TimeOut));
  e.emplace_back("threads", Num(s.Threads));
  e.emplace_back("recv_buffer_size", Num(s.RecvBufferSize));
  e.emplace_back("tcp_nodelay", s.TcpNodelay ? "1" : "0");
  e.emplace_back("bitrate", Num(s.Bitrate));
  e.emplace_back("burst_bits", Num(s.BurstBits));
  e.emplace_back("pkt_size", Num(s.PktSize));
  e.emplace_back("overrun_nonfatal", s.OverrunNonfatal ? "1" : "0");
  // FFmpeg accepts no probesize below 32, so a setting of 10 is sent as "32".
  e.emplace_back("probesize", Num(s.ProbeSize < 32 ? 32 : s.ProbeSize));
  // Custom lines go last: av_dict_set without flags replaces an existing key, so they override the
  // entries built above. Lines that do not parse are skipped.
  std::string key, value;
  for (const std::string& line : s.CustomOptions)
    if (ParseOptionLine(line, key, value)) e.emplace_back(key, value);
  return e;
}

void FillOpenOptions(AVDictionary** Dictionary, const TVsFFmpegSourceSettings& Settings) {
  const TFFmpegProcs& ff = FFmpegProcs();
  // The entry is null until the libraries have been bound; the dictionary is then left as it was.
  if (ff.av_dict_set == nullptr) return;
  for (const auto& [key, value] : OpenOptionEntries(Settings, FFmpegApiLevel()))
    ff.av_dict_set(Dictionary, key.c_str(), value.c_str(), 0);  // a rejected entry is FFmpeg's business
}

// Copies only pointers, so the lists remain the codec's own and are valid as long as its library
// stays loaded.
TVsCodecOffer CodecOffer(const AVCodec* Codec) {
  TVsCodecOffer o;
  if (Codec == nullptr) return o;
  o.Id = Codec->id;
  o.SampleFormats = reinterpret_cast<const int*>(Codec->sample_fmts);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  o.ChannelLayouts = Codec->channel_layouts;
#pragma GCC diagnostic pop
  o.SampleRates = Codec->supported_samplerates;
  return o;
}

bool SampleFormatSupported(const TVsCodecOffer& c, int Format) {
  if (c.SampleFormats == nullptr) return true;
  for (const int* p = c.SampleFormats; *p != -1; ++p)
    if (*p == Format) return true;
  return false;
}

// Picks the smallest group distance, the earlier entry winning a tie. For S16 (group 2) and a list
// of planar FLT and planar S32, the distances are 2 and 1, so planar S32 is chosen. An empty list
// gives back Format.
int NearestSampleFormat(const TVsCodecOffer& c, int Format) {
  if (c.SampleFormats == nullptr) return AV_SAMPLE_FMT_U8;
  int best = Format, bestDistance = 100;
  for (const int* p = c.SampleFormats; *p != -1; ++p) {
    const int d = std::abs(FormatGroup(*p) - FormatGroup(Format));
    if (d < bestDistance) {
      bestDistance = d;
      best = *p;
    }
  }
  return best;
}

// Each set bit is one channel: 3 gives 2 and 1551 gives 6.
int ChannelCountOfLayout(std::uint64_t Layout) { return std::popcount(Layout); }

bool ChannelLayoutSupported(const TVsCodecOffer& c, std::uint64_t Layout) {
  // Without a list every layout passes, except that AMR-NB takes only layout 4, which has a single
  // channel.
  if (c.ChannelLayouts == nullptr) return c.Id != AV_CODEC_ID_AMR_NB || Layout == 4;
  for (const std::uint64_t* p = c.ChannelLayouts; *p != 0; ++p)
    if (*p == Layout) return true;
  return false;
}

// Compares channel counts, not positions: a wish for 1551 (6 channels) against a list of 4 and 3
// has distances 5 and 4, so 3 is returned. On a tie the earlier entry stays.
std::uint64_t NearestChannelLayout(const TVsCodecOffer& c, std::uint64_t Layout) {
  if (c.ChannelLayouts == nullptr) return c.Id == AV_CODEC_ID_AMR_NB ? 4 : Layout;
  std::uint64_t best = Layout;
  int bestDistance = 100;
  const int wanted = ChannelCountOfLayout(Layout);
  for (const std::uint64_t* p = c.ChannelLayouts; *p != 0; ++p) {
    const int d = std::abs(ChannelCountOfLayout(*p) - wanted);
    if (d < bestDistance) {
      bestDistance = d;
      best = *p;
    }
  }
  return best;
}

bool SampleRateSupported(const TVsCodecOffer& c, int Rate) {
  if (c.SampleRates != nullptr) {
    // A list that holds nothing but its end mark is treated as no restriction.
    if (*c.SampleRates == 0) return true;
    for (const int* p = c.SampleRates; *p != 0; ++p)
      if (*p == Rate) return true;
    return false;
  }
  bool ok;
  if (c.Id == AV_CODEC_ID_VORBIS)
    ok = Rate >= 15000;
  else if (c.Id == AV_CODEC_ID_AMR_NB)
    ok = Rate == 8000;
  else
    ok = Rate >= 8000;
  if (c.Id == AV_CODEC_ID_WMAV1 || c.Id == AV_CODEC_ID_WMAV2) ok = ok && Rate <= 48000;
  return ok;
}

// Follows the same rules as SampleRateSupported, so its result passes that check. With a list of
// 48000 and 32000, a wish for 44100 is 3900 and 12100 away and gives 48000.
int NearestSampleRate(const TVsCodecOffer& c, int Rate) {
  if (c.SampleRates != nullptr) {
    int best = Rate;
    long long bestDistance = -1;
    for (const int* p = c.SampleRates; *p != 0; ++p) {
      // The subtraction is done in long long, so extreme rates cannot overflow int.
      const long long d = std::llabs(static_cast<long long>(*p) - Rate);
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = *p;
      }
    }
    return best;
  }
  int r;
  if (c.Id == AV_CODEC_ID_VORBIS)
    r = std::max(Rate, 15000);
  else if (c.Id == AV_CODEC_ID_AMR_NB)
    r = 8000;
  else
    r = std::max(Rate, 8000);
  if (c.Id == AV_CODEC_ID_WMAV1 || c.Id == AV_CODEC_ID_WMAV2) r = std::min(r, 48000);
  return r;
}

bool AudioBitRateSupported(const TVsCodecOffer& c, int Rate) { return c.Id != AV_CODEC_ID_G723_1 || Rate == 6300; }

int NearestAudioBitRate(const TVsCodecOffer& c, int Rate) { return c.Id == AV_CODEC_ID_G723_1 ? 6300 : Rate; }

// Kind 0 and any unknown kind fall back to U8.
int SampleFormatOfKind(int Kind) {
  switch (Kind) {
    case 1: return AV_SAMPLE_FMT_S16;
    case 2: return AV_SAMPLE_FMT_S32;
    case 3: return AV_SAMPLE_FMT_FLT;
    case 4: return AV_SAMPLE_FMT_DBL;
    default: return AV_SAMPLE_FMT_U8;
  }
}

std::uint64_t ChannelLayoutOfCount(int Channels) {
  // Entry n - 1 has exactly n bits set, so ChannelCountOfLayout gives back the count for 1 to 8
  // channels; counts outside that range are moved to the nearer end.
  static const std::uint64_t layouts[] = {4, 3, 11, 15, 271, 1551, 1807, 1599};
  if (Channels <= 0) return 4;
  if (Channels > 8) return 1599;
  return layouts[Channels - 1];
}

int BytesPerSample(int Format) {
  // Indexed by FFmpeg's format number, packed 0 to 4 and then planar 5 to 9 in the same order; the
  // size is for one sample of one channel. Any other number throws rather than reading past the
  // table.
  static const int sizes[] = {1, 2, 4, 4, 8, 1, 2, 4, 4, 8};
  if (Format < 0 || Format > 9) throw EVsMediaError("Unsupported audio format");
  return sizes[Format];
}
