// The camera library's HTTP/RTSP client. One record is the base handle, the connection and the
// request at once: InetOpen (state 1), InetConnect (2), InetOpenRequest (3), a read response (4);
// each InetCloseHandle lowers the state by one level, and the last one frees the record.
// Failures are results: nullptr handles, false and status codes (504 for a read time-out).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/http/vs_auth.h"
#include "media/http/vs_sockets.h"

enum TVsTimeOut { vstShort, vstMedium, vstLong, vstHuge };

inline constexpr int INET_SERVICE_HTTP = 3;
inline constexpr int INET_SERVICE_RTSP = 4;
inline constexpr int INET_OPTION_USERNAME = 28;
inline constexpr int INET_OPTION_PASSWORD = 29;
inline constexpr int INET_OPTION_PROXY_USERNAME = 43;
inline constexpr int INET_OPTION_PROXY_PASSWORD = 44;
// The longest response header the client reads.
inline constexpr std::size_t INET_MAX_HEADER = 64 * 1024;

struct THostLock;

// One media section of an RTSP session description and its negotiated transport.
struct TVsMChannelRTSP {
  std::string MediaType;  // first word of the m= line: video, audio, ...
  std::string Control;    // the section's a=control value (a track URL or a relative name)
  std::string Transport;  // from the SETUP answer: "RTP/" up to the first ";"
  int ClientPort = 0;     // set before SETUP, replaced by its answer
  int ServerPort = 0;
  int ChannelNumber = -1; // the caller's number within the media kind; -1 unused
  bool Playing = false;
};

struct TInet {
  TVsSocket Socket = VS_NO_SOCKET;
  std::uint8_t Protocol = 0;  // 0 HTTP, 1 RTSP
  std::string Agent;
  std::string ProxyHost;
  std::uint16_t ProxyPort = 0;
  std::string Host;
  std::uint16_t Port = 0;
  std::string Path;
  std::string InitialHost;
  std::uint16_t InitialPort = 0;
  std::string InitialPath;
  std::string RequestText;
  bool RedirectPending = false;
  int RedirectCount = 0;
  bool Busy = false;
  std::string ResponseHeader;
  std::string Verb;
  std::string Body;
  long long ContentLength = -1;  // -1: the response named none
  long long BytesRead = 0;
  std::string BodyBuffer;  // received after the header, not yet handed out
  std::size_t BodyPos = 0;
  std::string Version;
  std::string ClientNonce;
  bool KeepAlive = true;
  bool AuthWanted = false;
  // Set by another thread (InetAbort, a grab thread's Stop) while this one waits.
  std::shared_ptr<TInetAbortFlag> Abort;
  int HandleState = 0;
  int ConnectTimeOut = 0, SelectRounds = 0, WriteTimeOut = 0, ReadTimeOut = 0;
  std::uint16_t DefaultPort = 80;
  int SocketFanOut = 1;
  long long CSeq = 0;
  std::uint32_t LastActivity = 0;
  bool CloseAfter = false;
  bool LocationChanged = false;
  bool UseProxy = false;
  int LastResult = 0;
  std::shared_ptr<THostLock> HostLock;
  TVsMHeaderInfo Server;
  TVsMHeaderInfo ProxyAuth;
  int MaxConnections = 0, NotSocketRetries = 0, ExtraAttempts = 0, ProfileConnectTimeOut = 0,
      ProfileSelectRounds = 0, ProfileReadTimeOut = 0, ProfileWriteTimeOut = 0, RetrySleep = 0;
  // Body framing of the current response.
  bool Chunked = false;
  long long ChunkLeft = 0;  // data bytes left in the current chunk; -1 before a size line
  bool BodyDone = false;
  bool Tunnelled = false;
  int Status = 0;
  // RTSP conversation (vs_rtsp.h).
  std::string RtspUrl;
  std::string ContentBase;
  std::string RtspSession;
  int ChannelIndex = -1;  // the channel the next SETUP, PLAY or TEARDOWN is about; -1 none
  std::vector<TVsMChannelRTSP> Channels;
};

// Agent may be empty ("VSMEDIA" is sent then); Proxy is "host" (port 8080) or "host:port".
// nullptr when a text holds a line break.
TInet* InetOpen(std::string_view Agent, std::string_view Proxy = {});
void SetTimeOutProfile(TInet* Handle, TVsTimeOut Profile);
bool InetSetOption(TInet* Handle, int Option, std::string_view Text);
TInet* InetConnect(TInet* Handle, std::string_view ServerHost, std::uint16_t Port,
                   std::string_view UserName, std::string_view Password, int Service);
TInet* InetOpenRequest(TInet* Handle, std::string_view Verb, std::string_view ObjectPath);
bool InetSendRequest(TInet* Handle);
bool InetQueryStatus(TInet* Handle, int& Status);
// True with Count > 0 while data flows; true with 0 at the end of the body or when the server
// closed; false on error, time-out or abort.
bool InetReadData(TInet* Handle, void* Buffer, int Size, int& Count);
bool InetCloseHandle(TInet* Handle);
// Sets the handle's abort byte: every wait of the handle gives up.
void InetAbort(TInet* Handle);

// The request text of the handle's current request.
std::string BuildHttpRequest(TInet& Handle);
// Parses a complete response header into the handle (status, version, keep-alive, location,
// content length, framing). The status line decides the status: 0 when there is none.
void ParseHttpResponse(TInet& Handle);
// Status code of a status line "<proto>/<version> <3 digits>"; 0 when the text has none.
int ParseStatusLine(std::string_view Header, std::string_view Protocol);
// Reads one response: the header up to the empty line (across as many receives as needed,
// at most INET_MAX_HEADER bytes) and whatever of the body came with it.
bool ReadResponse(TInet& Handle);
