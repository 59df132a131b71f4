/*
 * Resolves socket functions by name from two fixed tables, in place of real library loading.
 * WsLoadLibrary picks a module, WsGetProcAddress searches that module's exports, and the caller
 * casts the result back to the matching WsFn type before calling it. Nothing is allocated or
 * loaded, so handles stay valid for the life of the program.
 */
#include "platform/os/sockets/bsd_sockets.h"

#include "platform/os/sockets/bsd_sockets_internal.h"

#include <cstring>
#include <strings.h>

using namespace bsd_sockets_internal;

namespace {

// Set by a failed load only; a later success leaves it as it was.
int gLastLoadError = 0;

// ---- modules ----

struct Export {
  const char* name;
  TWsProc proc;
};

// F is named in each table row, so a function whose signature differs from its WsFn type does not
// compile; after the cast that type is lost.
template <typename F>
TWsProc P(F f) {
  return reinterpret_cast<TWsProc>(f);
}

// The strings are what callers look up, so "__WSAFDIsSet" keeps its underscores although its WsFn
// type has none.
const Export kWs2Exports[] = {
    {"WSAStartup", P<WsFn::WSAStartup>(&ws_WSAStartup)},
    {"WSACleanup", P<WsFn::WSACleanup>(&ws_WSACleanup)},
    {"WSAGetLastError", P<WsFn::WSAGetLastError>(&ws_WSAGetLastError)},
    {"WSASetLastError", P<WsFn::WSASetLastError>(&ws_WSASetLastError)},
    {"socket", P<WsFn::socket>(&ws_socket)},
    {"WSASocketA", P<WsFn::WSASocketA>(&ws_WSASocketA)},
    {"closesocket", P<WsFn::closesocket>(&ws_closesocket)},
    {"shutdown", P<WsFn::shutdown>(&ws_shutdown)},
    {"bind", P<WsFn::bind>(&ws_bind)},
    {"listen", P<WsFn::listen>(&ws_listen)},
    {"accept", P<WsFn::accept>(&ws_accept)},
    {"connect", P<WsFn::connect>(&ws_connect)},
    {"recv", P<WsFn::recv>(&ws_recv)},
    {"send", P<WsFn::send>(&ws_send)},
    {"recvfrom", P<WsFn::recvfrom>(&ws_recvfrom)},
    {"sendto", P<WsFn::sendto>(&ws_sendto)},
    {"ioctlsocket", P<WsFn::ioctlsocket>(&ws_ioctlsocket)},
    {"getsockopt", P<WsFn::getsockopt>(&ws_getsockopt)},
    {"setsockopt", P<WsFn::setsockopt>(&ws_setsockopt)},
    {"getpeername", P<WsFn::getpeername>(&ws_getpeername)},
    {"getsockname", P<WsFn::getsockname>(&ws_getsockname)},
    {"gethostname", P<WsFn::gethostname>(&ws_gethostname)},
    {"getservbyname", P<WsFn::getservbyname>(&ws_getservbyname)},
    {"getservbyport", P<WsFn::getservbyport>(&ws_getservbyport)},
    {"gethostbyname", P<WsFn::gethostbyname>(&ws_gethostbyname)},
    {"gethostbyaddr", P<WsFn::gethostbyaddr>(&ws_gethostbyaddr)},
    {"inet_addr", P<WsFn::inet_addr>(&ws_inet_addr)},
    {"htons", P<WsFn::htons>(&ws_htons)},
    {"ntohs", P<WsFn::ntohs>(&ws_ntohs)},
    {"htonl", P<WsFn::htonl>(&ws_htonl)},
    {"ntohl", P<WsFn::ntohl>(&ws_ntohl)},
    {"select", P<WsFn::select>(&ws_select)},
    {"__WSAFDIsSet", P<WsFn::WSAFDIsSet>(&ws_WSAFDIsSet)},
    {"WSAIoctl", P<WsFn::WSAIoctl>(&ws_WSAIoctl)},
    {"WSAEnumProtocolsA", P<WsFn::WSAEnumProtocolsA>(&ws_WSAEnumProtocolsA)},
    {"getaddrinfo", P<WsFn::getaddrinfo>(&ws_getaddrinfo)},
    {"getnameinfo", P<WsFn::getnameinfo>(&ws_getnameinfo)},
    {"freeaddrinfo", P<WsFn::freeaddrinfo>(&ws_freeaddrinfo)},
    {"inet_pton", P<WsFn::inet_pton>(&ws_inet_pton)},
    {"inet_ntop", P<WsFn::inet_ntop>(&ws_inet_ntop)},
};

const Export kMsWsockExports[] = {
    {"WSARecvEx", P<WsFn::WSARecvEx>(&ws_WSARecvEx)},
};

bool SameName(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

}  // namespace

// Completes the type the header only declares, so callers can hold a handle but not look inside.
struct TWsModule {
  const char* name;
  const Export* exports;
  std::size_t count;
};

namespace {
const TWsModule kModules[] = {
    {"WS2_32.DLL", kWs2Exports, sizeof kWs2Exports / sizeof kWs2Exports[0]},
    {"MSWSOCK.DLL", kMsWsockExports, sizeof kMsWsockExports / sizeof kMsWsockExports[0]},
};
}  // namespace

// The whole name must match apart from case: "ws2_32.dll" is found, "ws2_32" is not. A null name
// fails like an unknown one.
const TWsModule* WsLoadLibrary(const char* name) {
  if (name)
    for (const auto& m : kModules)
      if (SameName(m.name, name)) return &m;
  gLastLoadError = 126;  // the module was not found
  return nullptr;
}

// There is no reference count: a handle and its functions still work after this call.
void WsFreeLibrary(const TWsModule*) {}

// Unlike module names, export names are case-sensitive, and a miss leaves WsLastLoadError
// unchanged. WSARecvEx is found only through MSWSOCK.DLL.
TWsProc WsGetProcAddress(const TWsModule* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  for (std::size_t i = 0; i < module->count; ++i)
    if (std::strcmp(module->exports[i].name, name) == 0) return module->exports[i].proc;
  return nullptr;
}

int WsLastLoadError() { return gLastLoadError; }

int WsStartupCount() { return gStartupCount.load(); }
