// The RTSP client's answer handling: status and version, the session description's media table,
// the SETUP transport and session values, then the next request text built from what was taken.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/http/vs_rtsp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 128 * 1024) return 0;
  static const char* const verbs[] = {"OPTIONS", "DESCRIBE", "SETUP", "PLAY", "TEARDOWN", "GET_PARAMETER"};
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  TInet h;
  h.Protocol = 1;
  h.InitialHost = h.Host = "fuzz";
  h.Version = data[1] & 1 ? "RTSP/1.1" : "RTSP/1.0";
  const std::size_t end = text.find("\r\n\r\n");
  h.ResponseHeader = text.substr(0, end == std::string::npos ? text.size() : end + 4);
  h.BodyBuffer = end == std::string::npos ? std::string() : text.substr(end + 4);
  // A description first, so that SETUP has channels to select.
  h.Verb = "DESCRIBE";
  int status = 0;
  ParseRtspResponse(h, status);
  h.Verb = verbs[data[0] % 6];
  h.ChannelIndex = h.Channels.empty() ? -1 : static_cast<int>(data[1] % (h.Channels.size() + 1)) - 1;
  ParseRtspResponse(h, status);
  if (status != 0 && status != 200 && status != 400 && status != 401 && status != 501) __builtin_trap();
  const std::string request = BuildRtspRequest(h);
  (void)request;
  ParseSdpMedia(h, text);
  return 0;
}
