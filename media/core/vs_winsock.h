// The camera library's binding to the socket library: the functions are looked up by name
// once, and the library is started (version 1.1) on first use and stays started for the run.
#pragma once

#include "platform/os/sockets/bsd_sockets.h"

struct TVsWinsock {
  WsFn::WSAGetLastError WSAGetLastError = nullptr;
  WsFn::socket socket = nullptr;
  WsFn::closesocket closesocket = nullptr;
  WsFn::shutdown shutdown = nullptr;
  WsFn::connect connect = nullptr;
  WsFn::recv recv = nullptr;
  WsFn::send send = nullptr;
  WsFn::sendto sendto = nullptr;
  WsFn::select select = nullptr;
  WsFn::WSAFDIsSet WSAFDIsSet = nullptr;
  WsFn::ioctlsocket ioctlsocket = nullptr;
  WsFn::setsockopt setsockopt = nullptr;
  WsFn::getsockopt getsockopt = nullptr;
  WsFn::gethostname gethostname = nullptr;
  WsFn::gethostbyname gethostbyname = nullptr;
  WsFn::inet_addr inet_addr = nullptr;
};

// The bound functions; nullptr when the socket library cannot be started.
const TVsWinsock* VsWinsock();
