/*
 * Runs the client side of HTTP and RTSP exchanges over the one socket a handle owns at a time. The
 * usual order is InetOpen, InetConnect, InetOpenRequest, InetSendRequest, InetQueryStatus,
 * InetReadData, and HandleState records how far a handle has come: 1 open, 2 connected, 3 request
 * built or sent, 4 answer read. ReadResponse leaves body bytes that arrived with the header in
 * BodyBuffer, and FetchRaw hands these out before it reads the socket. InetQueryStatus may itself
 * repeat the request after a redirect or a refused login. InetCloseHandle steps the state back and
 * frees the handle at the last step.
 */
#include "media/http/vs_inet.h"
#include "media/http/vs_rtsp.h"

#include <algorithm>
#include <cstring>

#include "media/core/vs_addresses.h"
#include "media/core/vs_threads.h"
#include "platform/base/md5.h"
#include "media/http/vs_url.h"
#include "platform/base/sysutils.h"
#include "platform/base/winsock_errors.h"

namespace {

struct TProfile {
  int maxConnections, notSocketRetries, extraAttempts, connect, rounds, read, write, retrySleep;
};
// SetTimeOutProfile picks a row by the number of the TVsTimeOut value, so the order of the rows
// matters. The read and write limits are milliseconds.
constexpr TProfile kProfiles[] = {{6, 2, 1, 2000, 2, 500, 500, 50},
                                  {4, 2, 1, 3000, 2, 700, 700, 300},
                                  {4, 8, 1, 3000, 2, 1500, 1500, 50},
                                  {2, 12, 1, 8000, 4, 4000, 4000, 50}};

// A handle without a flag counts as not aborted.
bool Aborted(const TInet& H) { return H.Abort && H.Abort->load() != 0; }

// The unsigned difference stays right when a 32-bit tick count wraps: from 0xFFFFFFF0 to 0x10 is
// 32 ms.
bool Elapsed(std::uint32_t Start, int Ms) { return TickCount() - Start >= std::uint32_t(Ms); }

// Receives what is there, waiting up to Ms for the socket to become readable.
int ReceiveWaiting(TInet& H, char* Buffer, int Size, int Ms) {
  // The result of the wait is not needed: if nothing came, the receive below fails with a
  // would-block error, which the reading loops take as a reason to go on.
  SockWaitReadable(H.Socket, std::max(Ms, 0));
  return SockRecv(H.Socket, Buffer, Size, 0);
}

// Gives the index just past the empty line, or npos while the header is incomplete. In
// "A\r\n\r\nB" the mark is at 1 and the result is 5, the place of B. Bare line feeds are accepted
// as well.
std::size_t HeaderEnd(std::string_view Data) {
  auto p = Data.find("\r\n\r\n");
  if (p != std::string_view::npos) return p + 4;
  p = Data.find("\n\n");
  return p == std::string_view::npos ? std::string_view::npos : p + 2;
}

bool ContainsBlind(std::string_view Text, std::string_view Part) {
  return AnsiUpperCase(Text).find(AnsiUpperCase(Part)) != std::string::npos;
}

// Sends the whole text, retrying within the write time-out.
int SendText(TInet& H, std::string_view Text) {
  std::size_t sent = 0;
  std::uint32_t start = TickCount();
  int attempts = 0;
  while (sent < Text.size()) {
    if (Aborted(H)) return -1;
    int r = SockSend(H.Socket, Text.data() + sent, int(Text.size() - sent), 0);
    ++attempts;
    if (r > 0) {
      sent += std::size_t(r);
      // Progress restarts the clock, so the time-out limits a stall and not the whole transfer.
      start = TickCount();
      continue;
    }
    // A send of 0 bytes is handled like a full socket buffer: wait a little and try again until
    // the time-out.
    int error = r < 0 ? SockLastError() : 0;
    if (r < 0 && error != WSAEWOULDBLOCK) {
      // A new connection is tried only while nothing has gone out. After a partial send the server
      // would get the rest of a text whose beginning went to the old socket.
      if (sent > 0 || attempts >= H.MaxConnections + H.ExtraAttempts) return -1;
      DropConnection(H);
      if (!OpenConnection(H)) return -1;
      start = TickCount();
      continue;
    }
    if (Elapsed(start, H.WriteTimeOut)) return sent > 0 ? int(sent) : -1;
    SleepWithSync(std::uint32_t(std::min(H.RetrySleep, 20)));
  }
  H.LastActivity = TickCount();
  return int(sent);
}

int SendRequestText(TInet& H) {
  H.HandleState = 3;
  // Set before connecting, so a failed OpenConnection leaves -1 behind as the result.
  H.LastResult = -1;
  if (H.Socket == VS_NO_SOCKET && !OpenConnection(H)) return -1;
  int r = SendText(H, H.RequestText);
  H.LastResult = r;
  // An empty request text sends 0 bytes and counts as a failure too.
  return r <= 0 ? -1 : r;
}

bool OpenTunnel(TInet& H);

void ResetBody(TInet& H) {
  H.BodyBuffer.clear();
  H.BodyPos = 0;
  H.Chunked = false;
  // -1 means no chunk has begun; 0 means a chunk is used up and its line end is still unread.
  // InetReadData depends on the difference.
  H.ChunkLeft = -1;
  H.BodyDone = false;
}

}  // namespace

// Any malformed line gives 0, so 0 never stands for a real status.
int ParseStatusLine(std::string_view Header, std::string_view Protocol) {
  // "<Protocol>/<version> <3 digits>" at the start of the header.
  if (Header.size() < Protocol.size() + 1 || !AnsiSameText(Header.substr(0, Protocol.size()), Protocol) ||
      Header[Protocol.size()] != '/') {
    return 0;
  }
  auto space = Header.find(' ');
  auto lineEnd = Header.find('\n');
  // In "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11, so at least 12 characters
  // are needed. A space found after the first line end belongs to a later line and does not count.
  if (space == std::string_view::npos || space > lineEnd || space + 4 > Header.size()) return 0;
  int code = 0;
  for (int i = 1; i <= 3; ++i) {
    char c = Header[space + i];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  // A fourth digit makes the code invalid: "HTTP/1.1 2000" gives 0, not 200.
  if (space + 4 < Header.size() && Header[space + 4] != ' ' && Header[space + 4] != '\r' &&
      Header[space + 4] != '\n') {
    return 0;
  }
  return code;
}

// Returns a new handle, which the caller gives back through InetCloseHandle, or null. Line breaks
// are refused because the agent text is copied straight into a request header, where a break would
// start another header line.
TInet* InetOpen(std::string_view Agent, std::string_view Proxy) {
  if (HasLineBreak(Agent) || HasLineBreak(Proxy)) return nullptr;
  auto* h = new TInet;
  h->Agent = std::string(Agent);
  std::string proxy = Trim(Proxy);
  if (!proxy.empty()) {
    // "cache:3128" gives host "cache" and port 3128; "cache" alone gets 8080, and a port that is
    // no number becomes 0.
    auto colon = proxy.find(':');
    if (colon == std::string::npos) {
      h->ProxyHost = proxy;
      h->ProxyPort = 8080;
    } else {
      h->ProxyHost = proxy.substr(0, colon);
      int port = 0;
      h->ProxyPort = TryStrToInt(Trim(proxy.substr(colon + 1, 99)), port) ? std::uint16_t(port) : 0;
    }
  }
  VsWinsock();
  StartPoolSweep();
  // InetAbort raises this flag and the send and receive loops poll it.
  h->Abort = std::make_shared<TInetAbortFlag>(0);
  SetTimeOutProfile(h, vstMedium);
  h->HandleState = 1;
  ResetBody(*h);
  return h;
}

// Out-of-range values are clamped to the first or last row. The limits are written twice, as the
// current value and as the Profile copy.
void SetTimeOutProfile(TInet* H, TVsTimeOut Profile) {
  if (H == nullptr) return;
  const TProfile& p = kProfiles[std::clamp(int(Profile), 0, 3)];
  H->MaxConnections = p.maxConnections;
  H->NotSocketRetries = p.notSocketRetries;
  H->ExtraAttempts = p.extraAttempts;
  H->ProfileConnectTimeOut = H->ConnectTimeOut = p.connect;
  H->ProfileSelectRounds = H->SelectRounds = p.rounds;
  H->ProfileReadTimeOut = H->ReadTimeOut = p.read;
  H->ProfileWriteTimeOut = H->WriteTimeOut = p.write;
  H->RetrySleep = p.retrySleep;
}

bool InetSetOption(TInet* H, int Option, std::string_view Text) {
  if (H == nullptr) return false;
  bool known = true;
  if (HasLineBreak(Text)) {
    known = false;
  } else if (Option == INET_OPTION_USERNAME) {
    H->Server.UserName = std::string(Text);
  } else if (Option == INET_OPTION_PASSWORD) {
    H->Server.Password = std::string(Text);
  } else if (Option == INET_OPTION_PROXY_USERNAME) {
    H->ProxyAuth.UserName = std::string(Text);
  } else if (Option == INET_OPTION_PROXY_PASSWORD) {
    H->ProxyAuth.Password = std::string(Text);
  } else {
    known = false;
  }
  // The request text is built ahead of sending, so new credentials must be worked into it here.
  // This also runs when the option was refused, and a Digest login then gets a new client nonce
  // and count.
  if (H->HandleState >= 2) H->RequestText = BuildHttpRequest(*H);
  return known;
}

// On success returns the handle it was given, not a second one. On failure it returns null, but
// the caller still owns the handle.
TInet* InetConnect(TInet* H, std::string_view ServerHost, std::uint16_t Port,
                   std::string_view UserName, std::string_view Password, int Service) {
  if (H == nullptr || H->HandleState < 1) return nullptr;
  // The host ends up in the Host line, where a blank or line break would damage the request.
  if (HasLineBreak(ServerHost) || HasLineBreak(UserName) || HasLineBreak(Password) ||
      ServerHost.find_first_of(" \t") != std::string_view::npos) {
    return nullptr;
  }
  H->RedirectPending = false;
  H->RedirectCount = 0;
  H->LocationChanged = false;
  // The starting place is kept beside the current one, so that ParseHttpResponse can recognise a
  // redirect back to the start.
  H->Host = H->InitialHost = AnsiLowerCase(ServerHost);
  H->Port = H->InitialPort = Port;
  // Left empty until InetOpenRequest stores the first path requested on this connection.
  H->InitialPath.clear();
  if (Service == INET_SERVICE_RTSP) {
    H->Protocol = 1;
    H->Version = "RTSP/1.0";
    H->DefaultPort = 554;
  } else {
    H->Protocol = 0;
    H->Version = "HTTP/1.1";
    H->DefaultPort = 80;
  }
  H->Server.UserName = std::string(UserName);
  H->Server.Password = std::string(Password);
  if (!UserName.empty()) H->AuthWanted = true;
  H->ClientNonce = MD5Hex(IntToStr(TickCount()));
  H->SocketFanOut = H->MaxConnections;
  StoreHostInfo(*H);
  H->HandleState = 2;
  if (!OpenConnection(*H)) {
    // Back to the open state, so that the same handle can try another InetConnect.
    H->HandleState = 1;
    return nullptr;
  }
  return H;
}

// Prepares the request without sending it and returns the same handle. The path may hold no
// blanks, since a blank ends the path in the request line.
TInet* InetOpenRequest(TInet* H, std::string_view Verb, std::string_view ObjectPath) {
  if (H == nullptr || H->HandleState < 2) return nullptr;
  if (HasLineBreak(Verb) || HasLineBreak(ObjectPath) ||
      ObjectPath.find_first_of(" \t") != std::string_view::npos) {
    return nullptr;
  }
  H->Path = ObjectPath.empty() ? "/" : std::string(ObjectPath);
  if (H->InitialPath.empty()) H->InitialPath = H->Path;
  H->Verb = std::string(Verb);
  // Cleared before the build, because the Content-Length line is taken from the body's size.
  H->Body.clear();
  LoadHostInfo(*H);
  H->RequestText = BuildHttpRequest(*H);
  H->HandleState = 3;
  return H;
}

// Building is not free of side effects: a Digest login line changes the nonce count and client
// nonce in the credential record.
std::string BuildHttpRequest(TInet& H) {
  std::string r;
  r.reserve(600);
  r += H.Verb + " " + H.Path + " " + H.Version + "\r\n";
  r += "Host: " + HostWithPort(AnsiLowerCase(H.Host), H.Port) + "\r\n";
  r += "User-Agent: " + (H.Agent.empty() ? std::string("VSMEDIA") : H.Agent) + "\r\n";
  std::string self;
  LocalIPAddress(self);
  r += "Referer: " + self + "\r\n";
  r += "Accept: */*;q=0.1\r\n";
  r += "Accept-Encoding: identity\r\n";
  r += "Accept-Language: ru-RU,ru;q=0.9,en;q=0.8\r\n";
  r += "Accept-Charset: windows-1251,utf-8;q=0.7,*;q=0.7\r\n";
  r += "Cookie: PHPSESSID=" + H.ClientNonce + "\r\n";
  if (H.KeepAlive) r += "Connection: Keep-Alive\r\n";
  r += "Pragma: no-cache\r\n";
  r += "Cache-Control: no-cache\r\n";
  r += "Content-Length: " + IntToStr(static_cast<long long>(H.Body.size())) + "\r\n";
  r += "Content-Type: application/x-www-form-urlencoded\r\n";
  // The scheme is set by an earlier challenge, so a first request goes out without a login. The
  // line is derived from ResponseHeader, which must still hold that challenge.
  if (H.AuthWanted && !H.Server.UserName.empty() && H.Server.Scheme != vsAuthNone) {
    std::string line =
        BuildAuthorization(H.ResponseHeader, H.Verb, H.Path, H.ClientNonce, H.Server, H.ProxyAuth);
    if (!line.empty()) r += line + "\r\n";
  }
  // The empty line ends the header; without it the server would go on waiting for more.
  r += "\r\n";
  return r;
}

void ParseHttpResponse(TInet& H) {
  const std::string& head = H.ResponseHeader;
  std::string_view statusLine(head);
  statusLine = statusLine.substr(0, statusLine.find('\n'));
  if (statusLine.find("HTTP/1.0") != std::string_view::npos) {
    H.CloseAfter = true;
    // BuildHttpRequest writes this version into its request line, so the next request follows the
    // version of the last answer.
    H.Version = "HTTP/1.0";
    H.KeepAlive = ContainsBlind(head, "CONNECTION: KEEP-ALIVE");
  } else if (statusLine.find("HTTP/0.9") != std::string_view::npos) {
    H.Version = "HTTP/0.9";
    H.KeepAlive = false;
    H.CloseAfter = true;
  } else {
    H.Version = "HTTP/1.1";
    H.KeepAlive = true;
  }
  H.Status = ParseStatusLine(head, "HTTP");
  // The length frames every answer, so that a kept connection stays in step; answers that
  // never carry a body have length 0.
  H.ContentLength = -1;
  H.BytesRead = 0;
  int length = 0;
  if (HasHeaderField(head, "Content-Length") &&
      TryStrToInt(Trim(GetHeaderField(head, "Content-Length")), length) && length >= 0) {
    H.ContentLength = length;
  }
  // This overrides a length header: a 304 that announces 500 bytes still has no body to read.
  if (H.Status == 204 || H.Status == 304 || (H.Status >= 100 && H.Status < 200)) H.ContentLength = 0;
  H.Chunked = ContainsBlind(GetHeaderField(head, "Transfer-Encoding"), "chunked");
  H.ChunkLeft = -1;
  H.BodyDone = false;
  H.LocationChanged = false;
  if (HasHeaderField(head, "Location")) {
    std::string location = Trim(GetHeaderField(head, "Location"));
    std::string host, path;
    int port = 80;
    // Without "://" the location is taken as a path on the current host and port.
    if (location.find("://") == std::string::npos) {
      host = H.Host;
      port = H.Port == 0 ? 80 : H.Port;
      path = location;
    } else {
      SplitUrlPort(location, 80, host, path, port);
      host = AnsiLowerCase(host);
    }
    if (path.empty()) path.assign(1, '/');  // not = "/": GCC 12 at -O3 warns falsely about it
    auto samePlace = [&](const std::string& h, const std::string& p, int pt) {
      return h == host && p == path && (pt == 0 ? 80 : pt) == port;
    };
    // A location that equals the current or the starting place is no change, which stops a server
    // from sending the client round between them. Port 0 counts as 80, so a:0 and a:80 are the
    // same place. Longer circles end at the limit in InetQueryStatus.
    H.LocationChanged = !HasLineBreak(location) && !host.empty() &&
                        !samePlace(H.Host, H.Path, H.Port) &&
                        !samePlace(H.InitialHost, H.InitialPath, H.InitialPort);
    if (H.LocationChanged) {
      // From here on the handle already points at the new place, whatever the status was;
      // OpenTunnel saves and restores these three fields for that reason.
      H.Host = host;
      H.Path = path;
      H.Port = std::uint16_t(port);
    }
  }
  if (H.Status == 200) H.KeepAlive = ContainsBlind(head, "Connection: Keep-Alive") || (H.Version == "HTTP/1.1" && !ContainsBlind(head, "Connection: close"));
  if (H.Status == 401) H.AuthWanted = true;
  // The flag is only raised here, not cleared, so a close once asked for stays in force for later
  // steps.
  if (ContainsBlind(head, "CONNECTION: CLOSE")) H.CloseAfter = true;
  if (H.Status == 305) H.UseProxy = true;
  StoreHostInfo(H);
}

// False covers failure, time-out and abort, but also a redirect or a 503 that was read in full.
// Callers tell them apart by Status and RedirectPending.
bool ReadResponse(TInet& H) {
  H.HandleState = 4;
  H.ResponseHeader.clear();
  ResetBody(H);
  H.Status = 0;
  if (H.Socket == VS_NO_SOCKET) return false;
  std::string data;
  char buffer[8192];
  std::uint32_t start = TickCount();
  std::size_t end = std::string::npos;
  bool timedOut = false, failed = false;
  for (;;) {
    if (Aborted(H)) return false;
    // Counted from the last bytes received: with a limit of 500 ms and 480 ms of silence, 20 ms
    // are left.
    int wait = int(H.ReadTimeOut) - int(TickCount() - start);
    if (wait <= 0) {
      timedOut = true;
      break;
    }
    // Waiting in slices of at most 50 ms lets an abort take effect soon.
    int r = ReceiveWaiting(H, buffer, sizeof buffer, std::min(wait, 50));
    if (r > 0) {
      H.LastActivity = TickCount();
      data.append(buffer, std::size_t(r));
      // All the data so far is searched again, since the empty line may be split between two
      // receives.
      end = HeaderEnd(data);
      if (end != std::string::npos) break;
      if (data.size() > INET_MAX_HEADER) {
        failed = true;
        break;
      }
      start = TickCount();
      continue;
    }
    if (r == 0) {  // closed by the server
      failed = true;
      break;
    }
    int error = SockLastError();
    // These two errors only mean that the slice passed without data.
    if (error != WSAEWOULDBLOCK && error != WSAETIMEDOUT) {
      failed = true;
      break;
    }
  }
  H.LastResult = int(data.size());
  if (end == std::string::npos) {
    // A time-out is reported as 504; other failures leave the status at 0.
    if (timedOut) H.Status = 504;
    H.LastResult = H.Status;
    // A late answer on this socket would otherwise be taken for the answer to the next request.
    DropConnection(H);
    (void)failed;
    return false;
  }
  H.ResponseHeader = data.substr(0, end);
  // Whatever came after the empty line is the start of the body and can't be received a second
  // time.
  H.BodyBuffer = data.substr(end);
  H.BodyPos = 0;
  if (H.Protocol == 0) {
    ParseHttpResponse(H);
  } else {
    ParseRtspResponse(H, H.Status);
  }
  H.LastResult = H.Status;
  H.Busy = H.Status == 503;
  // The text is looked for in the header and in the part of the body that came with it.
  if (H.Busy && data.find("many connections") != std::string::npos) ReduceConnectionLimit(H);
  H.RedirectPending = H.LocationChanged &&
                      (H.Status == 301 || H.Status == 302 || H.Status == 303 || H.Status == 307);
  if (H.RedirectPending || H.Busy) {
    // The body of such an answer stays unread, so the connection can't serve another request.
    DropConnection(H);
    return false;
  }
  return true;
}

namespace {

// Succeeds at once without a proxy or when the tunnel already stands. The second attempt is there
// to answer a 407 with the proxy login.
bool OpenTunnel(TInet& H) {
  if (H.ProxyHost.empty() || H.Tunnelled) return true;
  const std::string target = H.Host + ":" + IntToStr(H.Port == 0 ? H.DefaultPort : H.Port);
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string text = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (H.ProxyAuth.Scheme != vsAuthNone && !H.ProxyAuth.UserName.empty()) {
      std::string line = BuildAuthorization(H.ResponseHeader, "CONNECT", target, H.ClientNonce,
                                            H.Server, H.ProxyAuth);
      if (!line.empty()) text += line + "\r\n";
    }
    text += "\r\n";
    if (H.Socket == VS_NO_SOCKET && !OpenConnection(H)) return false;
    if (SendText(H, text) <= 0) return false;
    // The proxy's answer is read as HTTP whatever the handle speaks.
    std::uint8_t protocol = H.Protocol;
    H.Protocol = 0;
    // The proxy's answer passes through ParseHttpResponse, where a Location header could replace
    // the target of the tunnel.
    std::string host = H.Host, path = H.Path;
    std::uint16_t port = H.Port;
    bool ok = ReadResponse(H);
    H.Protocol = protocol;
    H.Host = host;
    H.Path = path;
    H.Port = port;
    if (ok && H.Status == 200) {
      H.Tunnelled = true;
      // This header came from the proxy and says nothing about the server's answer.
      H.ResponseHeader.clear();
      return true;
    }
    if (!ok || H.Status != 407 || H.ProxyAuth.UserName.empty()) return false;
    ParseChallenge(H.ResponseHeader, H.Server, H.ProxyAuth);
    if (ContainsBlind(H.ResponseHeader, "CONNECTION: CLOSE") || H.CloseAfter) {
      DropConnection(H);
      // The wish to close concerned the connection just dropped; the next attempt opens a new one.
      H.CloseAfter = false;
    } else {
      // Skip the body of the refusal before the next try on the same connection.
      int length = GetHeaderFieldInt(H.ResponseHeader, "Content-Length", 0);
      std::string rest = H.BodyBuffer.substr(H.BodyPos);
      char buffer[1024];
      // With a length of 300 and 120 bytes already buffered, 180 are still to come. The text
      // itself is thrown away.
      while (int(rest.size()) < length) {
        int r = ReceiveWaiting(H, buffer, sizeof buffer, H.ReadTimeOut);
        if (r <= 0) break;
        rest.append(buffer, std::size_t(r));
      }
    }
  }
  return false;
}

}  // namespace

// True means that the request went out; the answer is read by InetQueryStatus.
bool InetSendRequest(TInet* H) {
  if (H == nullptr || H->HandleState < 2) return false;
  if (!H->ProxyHost.empty()) {
    if (H->Socket == VS_NO_SOCKET && !OpenConnection(*H)) return false;
    // OpenTunnel overwrites ResponseHeader with the proxy's answers, while a later
    // BuildHttpRequest looks there for the server's challenge.
    std::string header = H->ResponseHeader;
    if (!OpenTunnel(*H)) return false;
    H->ResponseHeader = header;
  }
  return SendRequestText(*H) > 0;
}

// Calls itself again after following a redirect or answering a login, so the caller sees the
// status of the last answer. True can also come with a 401 or 407 when the login was not accepted.
bool InetQueryStatus(TInet* H, int& Status) {
  Status = 0;
  if (H == nullptr || H->Socket == VS_NO_SOCKET || H->RedirectCount > 3) return false;
  bool ok = ReadResponse(*H);
  Status = H->Status;
  if (ok && (H->Status == 401 || H->Status == 407)) {
    // Sets the scheme in the record, without which BuildHttpRequest adds no login line.
    ParseChallenge(H->ResponseHeader, H->Server, H->ProxyAuth);
    StoreHostInfo(*H);
  }
  if (!ok && H->RedirectPending) {
    H->RedirectPending = false;
    H->LocationChanged = false;
    ++H->RedirectCount;
    // Three redirects are followed; the fourth raises the count to 4 and fails. Further calls then
    // fail at the top until InetConnect resets the count.
    if (H->RedirectCount > 3) return false;
    if (H->CloseAfter) DropConnection(*H);
    StoreHostInfo(*H);
    // A new place on another host needs its own connection.
    DropConnection(*H);
    std::string path = H->Path;
    if (InetOpenRequest(H, "GET", path) == nullptr || !InetSendRequest(H)) return false;
    return InetQueryStatus(H, Status);
  }
  if (ok && (H->Status == 401 || H->Status == 407)) {
    TVsMHeaderInfo& info = H->Status == 401 ? H->Server : H->ProxyAuth;
    ++info.TryCount;
    // One retry for each record: the first refusal makes the count 1 and is answered, the second
    // makes it 2 and is returned to the caller. Without a user name there is nothing to answer
    // with.
    if (info.TryCount < 2 && !info.UserName.empty()) {
      // The refusal's body must not be taken for the next answer.
      long long left = GetHeaderFieldInt(H->ResponseHeader, "Content-Length", -1);
      // The socket can be kept only if the end of the refusal's body is known, hence a stated
      // length and no chunks.
      bool reuse = !H->CloseAfter && !H->Chunked && left >= 0 && H->KeepAlive;
      if (reuse) {
        // Of 200 announced bytes with 150 in the buffer, 50 remain on the socket. The loop asks
        // for no more than that.
        left -= (long long)(H->BodyBuffer.size() - H->BodyPos);
        char buffer[4096];
        while (left > 0) {
          int r = ReceiveWaiting(*H, buffer, int(std::min<long long>(left, sizeof buffer)), H->ReadTimeOut);
          if (r <= 0) break;
          left -= r;
        }
        // A body cut short leaves a rest above 0, and the connection is dropped.
        reuse = left <= 0;
      }
      if (!reuse) DropConnection(*H);
      std::string header = H->ResponseHeader;
      std::string path = H->Path;
      if (InetOpenRequest(H, "GET", path) == nullptr) return false;
      // The header with the challenge is put back and the request built again, because
      // BuildAuthorization takes its answer from that header.
      H->ResponseHeader = header;
      H->RequestText = BuildHttpRequest(*H);
      if (!InetSendRequest(H)) return false;
      return InetQueryStatus(H, Status);
    }
  }
  return ok;
}

namespace {

// Raw body bytes: first what came with the header, then from the socket. 0 at the end
// (closed), -1 on error, time-out or abort.
int FetchRaw(TInet& H, char* Buffer, int Size) {
  // Hands out buffered bytes alone, even if the caller has room for more; the socket is not
  // touched in that call.
  if (H.BodyPos < H.BodyBuffer.size()) {
    int n = int(std::min<std::size_t>(std::size_t(Size), H.BodyBuffer.size() - H.BodyPos));
    std::memcpy(Buffer, H.BodyBuffer.data() + H.BodyPos, std::size_t(n));
    H.BodyPos += std::size_t(n);
    if (H.BodyPos == H.BodyBuffer.size()) {
      H.BodyBuffer.clear();
      H.BodyPos = 0;
    }
    return n;
  }
  std::uint32_t start = TickCount();
  int notSocket = 0;
  for (;;) {
    if (Aborted(H)) return -1;
    int wait = H.ReadTimeOut - int(TickCount() - start);
    if (wait <= 0) return -1;
    int r = ReceiveWaiting(H, Buffer, Size, std::min(wait, std::max(H.RetrySleep, 50)));
    if (r > 0) {
      H.LastActivity = TickCount();
      return r;
    }
    if (r == 0) {
      // The server has closed its side, so the socket must not be kept for another request.
      H.CloseAfter = true;
      return 0;
    }
    int error = SockLastError();
    if (error == WSAEWOULDBLOCK || error == WSAETIMEDOUT) continue;
    // The count runs within one call: with a limit of 2 the first such error leads to a new
    // connection, the second ends the read.
    if (error == WSAENOTSOCK && ++notSocket < H.NotSocketRetries) {
      // The socket went away under the reader: ask again on a new connection.
      bool reopened = false;
      for (int i = 0; i < H.MaxConnections + H.ExtraAttempts && !reopened; ++i) {
        DropConnection(H);
        if (!OpenConnection(H) || SendRequestText(H) <= 0) break;
        int status = 0;
        reopened = ReadResponse(H) && (status = H.Status) == 200;
        (void)status;
      }
      if (!reopened) {
        DropConnection(H);
        return -1;
      }
      // The new answer's header may have brought body bytes along; the call to itself takes them
      // from the buffer.
      if (H.BodyPos < H.BodyBuffer.size()) return FetchRaw(H, Buffer, Size);
      start = TickCount();
      continue;
    }
    return -1;
  }
}

// One byte of a chunk frame; -1 on error, 0 at the end.
int FetchByte(TInet& H, char& C) { return FetchRaw(H, &C, 1); }

// Reads a chunk-size line (hex digits, optional extension, CR LF) at most 1 KiB long.
bool ReadChunkSize(TInet& H, long long& Size) {
  std::string line;
  for (;;) {
    char c;
    // An end of data inside the line is a failure, as the frame is incomplete.
    if (FetchByte(H, c) <= 0) return false;
    if (c == '\n') break;
    line += c;
    if (line.size() > 1024) return false;
  }
  // "1A;x=y" is cut to "1A", and the loop below makes 1 * 16 + 10 = 26 of it.
  line = Trim(line.substr(0, line.find(';')));
  // Fifteen hex digits stay below 2 to the power of 60, so the sum can't overflow a long long.
  if (line.empty() || line.size() > 15) return false;
  Size = 0;
  for (char c : line) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return false;
    Size = Size * 16 + v;
  }
  return true;
}

// Takes CR LF or a bare LF; any other byte means that the chunk and its stated size don't agree.
bool SkipLineEnd(TInet& H) {
  char c;
  if (FetchByte(H, c) <= 0) return false;
  if (c == '\r' && FetchByte(H, c) <= 0) return false;
  return c == '\n';
}

}  // namespace

// True with a Count of 0 is the end of the body, false is a failure. One call may deliver less
// than Size, so callers repeat it until the end.
bool InetReadData(TInet* H, void* Buffer, int Size, int& Count) {
  Count = 0;
  if (H == nullptr || H->Socket == VS_NO_SOCKET || Size <= 0) {
    // Without a connection the caller finds an empty buffer; a read only writes what it read.
    if (Buffer != nullptr && Size > 0) std::memset(Buffer, 0, std::size_t(Size));
    return false;
  }
  char* out = static_cast<char*>(Buffer);
  if (H->BodyDone) return true;
  if (H->ContentLength >= 0 && !H->Chunked) {
    long long left = H->ContentLength - H->BytesRead;
    if (left <= 0) {
      H->BodyDone = true;
      return true;
    }
    // Never asks beyond the body, since the bytes after it belong to the next answer on a kept
    // connection. With 1000 announced, 900 read and room for 4096, it asks for 100.
    Size = int(std::min<long long>(Size, left));
  }
  if (!H->Chunked) {
    int r = FetchRaw(*H, out, Size);
    H->LastResult = r;
    if (r < 0) return false;
    Count = r;
    H->BytesRead += r;
    // Without a length the close by the server marks the end of the body.
    if (r == 0) H->BodyDone = true;
    return true;
  }
  // Chunked: hand out the data of the chunks only.
  if (H->ChunkLeft <= 0) {
    // The line end after a finished chunk is taken only now, at the start of the next read; before
    // the first chunk there is none to skip.
    if (H->ChunkLeft == 0 && !SkipLineEnd(*H)) return false;
    long long size = 0;
    if (!ReadChunkSize(*H, size)) return false;
    if (size == 0) {
      // Trailer lines up to the empty line.
      for (;;) {
        // The trailer is read away so that a kept connection starts at the next answer.
        std::string line;
        char c;
        while (FetchByte(*H, c) > 0 && c != '\n') line += c;
        if (Trim(line).empty()) break;
      }
      H->BodyDone = true;
      return true;
    }
    H->ChunkLeft = size;
  }
  // At most the rest of the current chunk: a chunk of 26 bytes gives 26 even with room for 4096.
  int r = FetchRaw(*H, out, int(std::min<long long>(Size, H->ChunkLeft)));
  // Inside a chunk a close by the server is a failure and not the end, because the closing chunk
  // of size 0 has not come.
  if (r <= 0) return false;
  H->ChunkLeft -= r;
  Count = r;
  H->BytesRead += r;
  return true;
}

// Only raises the flag and does not touch the socket; a running send or receive loop notices it on
// its next pass.
void InetAbort(TInet* H) {
  if (H && H->Abort) H->Abort->store(1);
}

// Each call goes back one stage: 4 and 3 to 2, 2 to 1, and from 1 the handle is deleted. After an
// answer was read, three calls are needed to free it, and the pointer must not be used after the
// last.
bool InetCloseHandle(TInet* H) {
  if (H == nullptr) return false;
  switch (H->HandleState) {
    case 4: {
      // The connection is kept only when the whole body was read.
      bool complete = H->BodyDone || (!H->Chunked && H->ContentLength >= 0 && H->BytesRead >= H->ContentLength &&
                                      H->BodyPos >= H->BodyBuffer.size());
      // Must follow the test above, which still needs the body state that is cleared here.
      ResetBody(*H);
      if (H->CloseAfter || !complete || !H->KeepAlive) DropConnection(*H);
      H->HandleState = 2;
      break;
    }
    case 3:
      // No answer has been read yet, and one that came later would be mistaken for the reply to
      // another request.
      DropConnection(*H);
      H->CloseAfter = true;
      H->HandleState = 2;
      break;
    case 2:
      H->HandleState = 1;
      break;
    default:
      // A socket through a proxy is tunnelled to one target: it is not pooled.
      if (H->CloseAfter || !H->ProxyHost.empty()) {
        DropConnection(*H);
      } else {
        ReleaseConnection(*H);
      }
      H->HandleState = 0;
      delete H;
      break;
  }
  return true;
}
