/*
 * Runs RTSP requests one at a time on the client's shared handle. RtspConnect builds and stores
 * the stream address; RtspRequest then prepares a request, sends it, reads the answer and puts the
 * handle back in its connected state. What a later request needs stays in the handle: DESCRIBE
 * fills the content base and channel table, SETUP the session and ports, and PLAY and TEARDOWN
 * send that session back. The verbs therefore depend on this order, and a channel must be selected
 * after DESCRIBE, because parsing the media table resets the index.
 */
#include "media/http/vs_rtsp.h"

#include <cstdlib>

#include "media/http/vs_sockets.h"
#include "media/http/vs_url.h"
#include "platform/base/sysutils.h"

namespace {

const char* const kCrLf = "\r\n";

// The number right after Name in Text up to "-" (or the end of the digits); 0 when absent or
// not a number.
int PortAfter(std::string_view Text, std::string_view Name) {
  const std::size_t at = Text.find(Name);
  if (at == std::string_view::npos) return 0;
  std::size_t i = at + Name.size();
  long long value = 0;
  std::size_t digits = 0;
  // Nine digits always fit an int. A tenth stops the loop and then fails the delimiter test below,
  // so the result is 0; "server_port=6970-6971" gives 6970.
  while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9' && digits < 9) {
    value = value * 10 + (Text[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0) return 0;
  if (i < Text.size() && Text[i] != '-' && Text[i] != ';' && Text[i] != '\r' && Text[i] != '\n' && Text[i] != ' ')
    return 0;
  return static_cast<int>(value);
}

// Gives nullptr for -1 or an index past the table. The pointer leads into the vector, so it is
// valid only until Channels changes.
TVsMChannelRTSP* SelectedChannel(TInet& H) {
  if (H.ChannelIndex < 0 || H.ChannelIndex >= static_cast<int>(H.Channels.size())) return nullptr;
  return &H.Channels[static_cast<std::size_t>(H.ChannelIndex)];
}

}  // namespace

std::string NextCSeq(TInet& H) {
  ++H.CSeq;
  return "CSeq: " + std::to_string(H.CSeq);
}

// Password comes before UserName here, the reverse of InetConnect, and both are strings, so the
// compiler won't notice a swap.
TInet* RtspConnect(TInet* Handle, std::string_view Host, std::uint16_t Port, std::string_view Password,
                   std::string_view UserName, std::string_view Path) {
  if (Handle == nullptr) return nullptr;
  std::string url = "rtsp://";
  if (!UserName.empty()) url += UrlEncodeUserInfo(UserName) + ":" + UrlEncodeUserInfo(Password) + "@";
  url += std::string(Host);
  if (Port != 0) url += ":" + std::to_string(Port);
  url += std::string(Path);
  // The address goes into the request line as it is; a line break in it would end that line early
  // and start extra header lines.
  if (HasLineBreak(url)) return nullptr;
  Handle->RtspUrl = url;
  return InetConnect(Handle, Host, Port, UserName, Password, INET_SERVICE_RTSP);
}

TInet* RtspOpenRequest(TInet* H, std::string_view Verb) {
  if (H == nullptr || H->HandleState < 2 || HasLineBreak(Verb)) return nullptr;
  H->Verb = std::string(Verb);
  H->Body.clear();
  H->ResponseHeader.clear();
  // A host such as "cam:8554" is split into name and port; a port outside 1 to 65535 becomes 554.
  const std::size_t colon = H->Host.find(':');
  if (colon != std::string::npos) {
    const int port = std::atoi(H->Host.c_str() + colon + 1);
    H->Port = static_cast<std::uint16_t>(port > 0 && port < 65536 ? port : 554);
    H->Host.erase(colon);
  }
  // Must run before the text is built, because the request line carries the version set here.
  LoadHostInfo(*H);
  H->RequestText = BuildRtspRequest(*H);
  H->HandleState = 3;
  return H;
}

std::string BuildRtspRequest(TInet& H) {
  std::string url;
  if (H.Verb == "OPTIONS" || H.Verb == "DESCRIBE") {
    url = H.RtspUrl;
  } else if (H.Verb == "SETUP") {
    url = H.ContentBase;
    if (const TVsMChannelRTSP* c = SelectedChannel(H)) url += c->Control;
  } else {
    url = H.ContentBase;
  }
  const std::string agent = H.Agent.empty() ? std::string("VSMEDIA") : H.Agent;
  std::string r = H.Verb + " " + url + " " + H.Version + kCrLf;
  r += NextCSeq(H) + kCrLf;
  if (H.Verb == "OPTIONS") {
    r += "User-Agent: " + agent + kCrLf;
  } else if (H.Verb == "DESCRIBE") {
    r += std::string("Accept: application/sdp") + kCrLf;
    r += "User-Agent: " + agent + kCrLf;
  } else if (H.Verb == "SETUP") {
    const TVsMChannelRTSP* c = SelectedChannel(H);
    const int p = c ? c->ClientPort : 0;
    // RTP takes the first port and RTCP the next: ClientPort 5000 is sent as 5000-5001.
    r += "Transport: RTP/AVP;unicast;client_port=" + std::to_string(p) + "-" + std::to_string(p + 1) + kCrLf;
    r += "User-Agent: " + agent + kCrLf;
  } else if (H.Verb == "PLAY" || H.Verb == "TEARDOWN") {
    r += "Session: " + H.RtspSession + kCrLf;
    r += std::string("Range: npt=0.000-") + kCrLf;
    r += "User-Agent: " + agent + kCrLf;
    if (H.Verb == "PLAY") H.Path = url;
  }
  r += kCrLf;
  return r;
}

void ParseSdpMedia(TInet& H, std::string_view Text) {
  H.ChannelIndex = -1;
  H.Channels.clear();
  // Sections start at line-initial "m=" only ("m=" inside another line's value is text).
  auto nextSection = [&Text](std::size_t From) {
    for (std::size_t at = Text.find("m=", From); at != std::string_view::npos; at = Text.find("m=", at + 1))
      if (at == 0 || Text[at - 1] == '\n' || Text[at - 1] == '\r') return at;
    return std::string_view::npos;
  };
  std::size_t at = nextSection(0);
  while (at != std::string_view::npos) {
    const std::size_t start = at + 2;
    const std::size_t next = nextSection(start);
    // The section runs up to the next "m=", so "a=control" is looked up within this medium only.
    // Lines before the first section are passed over.
    const std::string_view section = Text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    TVsMChannelRTSP c;
    const std::size_t eol = section.find("\r\n");
    const std::string line = Trim(section.substr(0, eol));
    c.MediaType = line.substr(0, line.find(' '));
    c.Control = GetHeaderValue(section, "a=control");
    H.Channels.push_back(c);
    at = next;
  }
}

void ParseRtspResponse(TInet& H, int& Status) {
  const std::string& header = H.ResponseHeader;
  Status = 0;
  for (int code : {200, 400, 401, 501})
    if (header.find(H.Version + " " + std::to_string(code)) != std::string::npos) {
      Status = code;
      break;
    }
  // Changed only after the status search, which needs the version the handle had until now.
  H.Version = header.find("RTSP/1.1") != std::string::npos ? "RTSP/1.1" : "RTSP/1.0";
  if (Status == 200 && H.Verb != "OPTIONS") {
    if (H.Verb == "DESCRIBE") {
      H.ContentBase = GetHeaderValue(header, "Content-Base");
      ParseSdpMedia(H, H.BodyBuffer);
    } else if (H.Verb == "SETUP") {
      H.RtspSession = GetHeaderValue(header, "Session");
      if (TVsMChannelRTSP* c = SelectedChannel(H)) {
        const std::string transport = GetHeaderValue(header, "Transport");
        const std::size_t rtp = transport.find("RTP/");
        // "RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971" gives Transport "RTP/AVP",
        // client port 5000 and server port 6970.
        c->Transport = rtp == std::string::npos ? std::string() : transport.substr(rtp, transport.find(';', rtp) - rtp);
        c->ClientPort = PortAfter(transport, "client_port=");
        c->ServerPort = PortAfter(transport, "server_port=");
      }
    } else if (H.Verb == "PLAY") {
      H.RtspSession = GetHeaderValue(header, "Session");
    }
  }
  StoreHostInfo(H);
}

bool RtspRequest(TInet* H, std::string_view Verb) {
  if (RtspOpenRequest(H, Verb) == nullptr) return false;
  bool read = false;
  if (InetSendRequest(H) && H->Socket != VS_NO_SOCKET && H->RedirectCount <= 3) read = ReadResponse(*H);
  const int status = read ? H->Status : 0;
  // State 4 means a response was read, so the connection is kept even if ReadResponse returned
  // false; the status still counts as 0.
  if (read || H->HandleState == 4) {
    H->BodyBuffer.clear();
    H->BodyPos = 0;
    if (H->CloseAfter) DropConnection(*H);
  } else {
    DropConnection(*H);
  }
  // Set even after the socket was dropped, so that the next RtspOpenRequest passes its state
  // check.
  H->HandleState = 2;
  return status == 200 || status == 401;
}
