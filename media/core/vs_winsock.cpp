/*
 * Fills one process-wide table of socket functions and hands it out only when it is complete. The
 * first caller of VsWinsock loads the library, starts it and looks up each name, while callers on
 * other threads wait in call_once. The table is not written after that, so threads can read it
 * without a lock.
 */
#include "media/core/vs_winsock.h"

#include <mutex>

namespace {

template <typename F>
void Bind(const TWsModule* Module, F& Target, const char* Name) {
  Target = reinterpret_cast<F>(WsGetProcAddress(Module, Name));
}

}  // namespace

const TVsWinsock* VsWinsock() {
  static TVsWinsock calls;
  static bool ready = false;
  static std::once_flag once;
  // A failed start uses up the flag too, since the lambda returns normally; later calls then keep
  // returning nullptr without another try.
  std::call_once(once, [] {
    const TWsModule* module = WsLoadLibrary("WS2_32.DLL");
    if (module == nullptr) return;
    auto startup = reinterpret_cast<WsFn::WSAStartup>(WsGetProcAddress(module, "WSAStartup"));
    TWsData data;
    if (startup == nullptr || startup(0x0101, &data) != 0) return;
    Bind(module, calls.WSAGetLastError, "WSAGetLastError");
    Bind(module, calls.socket, "socket");
    Bind(module, calls.closesocket, "closesocket");
    Bind(module, calls.shutdown, "shutdown");
    Bind(module, calls.connect, "connect");
    Bind(module, calls.recv, "recv");
    Bind(module, calls.send, "send");
    Bind(module, calls.sendto, "sendto");
    Bind(module, calls.select, "select");
    Bind(module, calls.WSAFDIsSet, "__WSAFDIsSet");
    Bind(module, calls.ioctlsocket, "ioctlsocket");
    Bind(module, calls.setsockopt, "setsockopt");
    Bind(module, calls.getsockopt, "getsockopt");
    Bind(module, calls.gethostname, "gethostname");
    Bind(module, calls.gethostbyname, "gethostbyname");
    Bind(module, calls.inet_addr, "inet_addr");
    // One missing function rejects the whole table, so callers test the returned pointer and not
    // each member.
    ready = calls.socket && calls.recv && calls.send && calls.connect && calls.select &&
            calls.gethostname && calls.gethostbyname && calls.inet_addr && calls.ioctlsocket &&
            calls.setsockopt && calls.getsockopt && calls.closesocket && calls.shutdown &&
            calls.WSAGetLastError && calls.WSAFDIsSet && calls.sendto;
  });
  return ready ? &calls : nullptr;
}
