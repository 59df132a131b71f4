// The RTSP side of the camera library's client: the connect call that builds the stream's RTSP
// address, the request texts (OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN), the answer parsing, the
// media table taken from the session description and the transport answer of SETUP. Requests
// carry no authorization line; the credentials travel in the address (percent-encoded).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "media/http/vs_inet.h"

// The RTSP address "rtsp://[user:password@]host[:port]path", then a connection (service RTSP,
// default port 554); nullptr when none opened.
TInet* RtspConnect(TInet* Handle, std::string_view Host, std::uint16_t Port, std::string_view Password,
                   std::string_view UserName, std::string_view Path);
// One request and its answer; true when the answer's status is 200 or 401. The connection is kept
// after an answer (unless the server asked to close) and dropped when nothing came back.
bool RtspRequest(TInet* Handle, std::string_view Verb);
// Prepares the request: verb, emptied body and answer, request text; handle state 3.
TInet* RtspOpenRequest(TInet* Handle, std::string_view Verb);
// The request text of the handle's verb (takes the next CSeq).
std::string BuildRtspRequest(TInet& Handle);
// Status (200, 400, 401 or 501 in the handle's version, else 0), version, and for a 200 answer
// the verb's values: DESCRIBE the content base and the media table, SETUP the session and the
// selected channel's transport and ports, PLAY the session.
void ParseRtspResponse(TInet& Handle, int& Status);
// The media table of a session description: one channel per section; a section starts at a line
// that begins with "m=". The channel index becomes -1.
void ParseSdpMedia(TInet& Handle, std::string_view Description);
// "CSeq: " and the next value of the handle's counter (the first request carries 1).
std::string NextCSeq(TInet& Handle);
