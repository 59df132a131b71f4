// The platform's socket library for the test peers: each peer starts it (as a program does) and
// takes the functions it needs by name.
#pragma once

#include <type_traits>

#include "platform/os/sockets/bsd_sockets.h"

inline void StartTestSockets() {
  auto startup = reinterpret_cast<WsFn::WSAStartup>(WsGetProcAddress(WsLoadLibrary("WS2_32.DLL"), "WSAStartup"));
  TWsData data;
  startup(0x0202, &data);
}

template <class F>
void GetSocketFunction(F& Function, const char* Name) {
  Function = reinterpret_cast<std::remove_reference_t<F>>(WsGetProcAddress(WsLoadLibrary("WS2_32.DLL"), Name));
}
