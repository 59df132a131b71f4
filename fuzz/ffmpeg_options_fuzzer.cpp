// The FFmpeg input's settings from outside: custom option lines into the option dictionary's
// entries, and stream addresses (port, user name and password) into the address handed to FFmpeg.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/ffmpeg/vs_ffmpeg_options.h"
#include "media/ffmpeg/vs_mffmpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  TVsFFmpegSourceSettings s;
  s.UseFFMpegProperty = true;
  s.ProbeSize = static_cast<std::int8_t>(data[1]) * 1000;
  s.RTSPTransport = {};
  if (data[1] & 1) s.RTSPTransport.Include(vspeHTTP);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    s.CustomOptions.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const TVsOptionEntries entries = OpenOptionEntries(s, data[0] % 5);
  for (const auto& [key, value] : entries)
    if (key.empty()) __builtin_trap();  // an empty name never reaches the dictionary

  static TVsMFFMPEG player(nullptr, false);
  player.RtspPort = data[0];
  player.HttpPort = data[1];
  player.UserName = text.substr(0, text.size() / 3);
  player.Password = text.substr(text.size() / 3, text.size() / 3);
  const std::string url = player.BuildUrl(text);
  (void)url;
  return 0;
}
