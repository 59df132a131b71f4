// Stream URLs of many IP-camera models: one table of MJPEG URLs and one of other streams (RTSP
// and HTTP streams for an external player). Each row carries model bits of the same meaning as
// a camera's ModelFlags. URL templates hold IPADDRESS and the placeholders that
// TVsCamera::ExpandUrlTemplate replaces ([CHANNEL], [WIDTH], [HEIGHT], [USERNAME], [PASSWORD],
// [FPS]); one row also carries [AUTH], which it leaves alone. No operation reads the tables.
#pragma once

#include <cstddef>
#include <cstdint>

struct TVsCamFormat {
  std::uint32_t ModelBits;
  const char* Models;  // model names separated by ", "
  const char* Player;  // "MJPEG"; "FFMPEG" or "VLC"
  const char* URL;
};

inline constexpr std::size_t VS_MJPEG_FORMAT_COUNT = 68;
inline constexpr std::size_t VS_STREAM_FORMAT_COUNT = 74;

extern const TVsCamFormat VsMJPEGFormats[VS_MJPEG_FORMAT_COUNT];
extern const TVsCamFormat VsStreamFormats[VS_STREAM_FORMAT_COUNT];
