// Between the camera library's settings and FFmpeg: the demuxer option dictionary of an input,
// and the choice of the nearest sample format, channel layout, sample rate and bit rate an audio
// encoder offers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/camera/vs_stream_player_link.h"
#include "media/core/vs_decoder_types.h"
#include "media/ffmpeg/vs_ffmpeg_binding.h"

class TStringList;

using TVsOptionEntries = std::vector<std::pair<std::string, std::string>>;

// The dictionary entries in the order they are set (later entries of a name replace earlier ones);
// empty unless UseFFMpegProperty. At Level 4 the RTSP socket timeout goes out as "timeout".
TVsOptionEntries OpenOptionEntries(const TVsFFmpegSourceSettings& Settings, int Level);
// A custom option line as key and value: the text before the first "=" and the text after it.
// Lines without "=" or with an empty name are ignored (false).
bool ParseOptionLine(const std::string& Line, std::string& Key, std::string& Value);
// Sets the entries into *Dictionary through the binding.
void FillOpenOptions(AVDictionary** Dictionary, const TVsFFmpegSourceSettings& Settings);

// What an audio encoder offers (lists as FFmpeg ends them; nullptr: no list).
struct TVsCodecOffer {
  int Id = AV_CODEC_ID_NONE;
  const int* SampleFormats = nullptr;        // ended by -1
  const std::uint64_t* ChannelLayouts = nullptr;  // ended by 0
  const int* SampleRates = nullptr;          // ended by 0
};
TVsCodecOffer CodecOffer(const AVCodec* Codec);

bool SampleFormatSupported(const TVsCodecOffer& Codec, int Format);
int NearestSampleFormat(const TVsCodecOffer& Codec, int Format);
bool ChannelLayoutSupported(const TVsCodecOffer& Codec, std::uint64_t Layout);
std::uint64_t NearestChannelLayout(const TVsCodecOffer& Codec, std::uint64_t Layout);
bool SampleRateSupported(const TVsCodecOffer& Codec, int Rate);
int NearestSampleRate(const TVsCodecOffer& Codec, int Rate);
bool AudioBitRateSupported(const TVsCodecOffer& Codec, int Rate);
int NearestAudioBitRate(const TVsCodecOffer& Codec, int Rate);

// 1 S16, 2 S32, 3 FLT, 4 DBL, anything else U8.
int SampleFormatOfKind(int Kind);
// 1 mono .. 8 7.1; more than 8: 7.1; 0 or less: mono.
std::uint64_t ChannelLayoutOfCount(int Channels);
// Raises EVsMediaError "Unsupported audio format" for formats above 9 (and below 0).
int BytesPerSample(int Format);
int ChannelCountOfLayout(std::uint64_t Layout);
