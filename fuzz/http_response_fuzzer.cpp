// The camera HTTP client's input handling: a server's answer (header parse, chunked and plain
// body reading), login challenges, and the URL and value getters over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/http/vs_auth.h"
#include "media/http/vs_inet.h"
#include "media/http/vs_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 256 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      std::string scheme, host, port, user, password, path;
      SplitUrl(text, scheme, host, port, user, password, path);
      int number = 0;
      SplitUrlPort(text, 80, host, path, number);
      GetUrlCredentials(text, user, password);
      RemoveUrlCredentials(text);
      UrlEncode(text);
      Base64Encode(text);
      const std::string name = text.substr(0, text.size() % 7);
      GetKeyBool(text, name);
      GetKeyInt(text, name, 0);
      GetXmlTagBool(text, name);
      GetHeaderFieldInt(text, name, 0);
      GetListValue(text, name);
      GetHeaderValue(text, name);
      break;
    }
    case 1: {
      TVsMHeaderInfo server, proxy;
      server.UserName = proxy.UserName = "u";
      ParseChallenge(text, server, proxy);
      BuildAuthorization(text, "GET", "/", "nonce", server, proxy);
      break;
    }
    default: {
      TInet h;
      h.InitialHost = h.Host = "fuzz";
      h.Socket = 1 << 30;  // never a real socket: once the bytes are used up, reads fail
      h.ReadTimeOut = 0;
      h.NotSocketRetries = 0;
      h.Abort = std::make_shared<TInetAbortFlag>(0);
      auto end = text.find("\r\n\r\n");
      h.ResponseHeader = text.substr(0, end == std::string::npos ? text.size() : end + 4);
      h.BodyBuffer = end == std::string::npos ? std::string() : text.substr(end + 4);
      ParseHttpResponse(h);
      char buffer[512];
      int count = 0;
      for (int i = 0; i < 4096 && InetReadData(&h, buffer, sizeof buffer, count) && count > 0; ++i) {
      }
      h.Socket = VS_NO_SOCKET;
      ClearHostCaches();
      break;
    }
  }
  return 0;
}
