/*
 * Binds Winsock functions at run time and keeps the two library handles that binding relies on.
 * StartWinsock has to succeed before an entry point of the socket library is first called, because
 * the entry finds its function through the handle stored there. Functions from MSWSOCK load their
 * library on first use, and extension functions are asked of the provider through a live socket.
 * Failures surface as ENetWinsockStubError carrying a numeric code. The last functions walk the
 * control messages of a received datagram.
 */
#include "net/system/winsock2.h"

#include "platform/base/winsock_errors.h"

#include <mutex>

namespace {

std::atomic<const TWsModule*> gWinsockLibrary{nullptr};
std::atomic<const TWsModule*> gMSWSockLibrary{nullptr};
// Serializes StartWinsock and StopWinsock. It is not recursive, and both call entry points while
// holding it, so the binding functions must not take it.
std::mutex gLoadLock;

}  // namespace

TWsProc BindWinsockFunction(const char* name, TWinsockLibrary library) {
  const TWsModule* module;
  if (library == TWinsockLibrary::MSWSOCK) {
    LoadMSWSockLibrary();
    module = gMSWSockLibrary.load();
  } else {
    module = gWinsockLibrary.load();
  }
  // For WS2_32 the library is not loaded on demand: a call made before StartWinsock or after
  // StopWinsock ends here if its entry is still unbound.
  if (module == nullptr) throw ENetWinsockStubError(WSANOTINITIALISED, RSWinsockCallError, {name});
  TWsProc proc = WsGetProcAddress(module, name);
  if (proc == nullptr) throw ENetWinsockStubError(WSAEINVAL, RSWinsockCallError, {name});
  return proc;
}

TWsProc BindWinsockExtension(TWsSocket socket, const TWsGuid& guid, const char* name) {
  TWsProc proc = nullptr;
  std::uint32_t bytes = 0;
  TWsGuid id = guid;
  if (Winsock::WSAIoctl(socket, WS_SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &proc, sizeof proc, &bytes,
                        nullptr, nullptr) != 0)
    throw ENetWinsockStubError(static_cast<std::uint32_t>(Winsock::WSAGetLastError()), RSWinsockCallError, {name});
  return proc;
}

namespace Winsock {
TWinsockEntry<WsFn::WSAStartup> WSAStartup("WSAStartup");
TWinsockEntry<WsFn::WSACleanup> WSACleanup("WSACleanup");
TWinsockEntry<WsFn::WSAGetLastError> WSAGetLastError("WSAGetLastError");
TWinsockEntry<WsFn::WSASetLastError> WSASetLastError("WSASetLastError");
TWinsockEntry<WsFn::socket> socket("socket");
TWinsockEntry<WsFn::WSASocketA> WSASocketA("WSASocketA");
TWinsockEntry<WsFn::WSASocketA> WSASocket("WSASocketA");
TWinsockEntry<WsFn::closesocket> closesocket("closesocket");
TWinsockEntry<WsFn::shutdown> shutdown("shutdown");
TWinsockEntry<WsFn::bind> bind("bind");
TWinsockEntry<WsFn::listen> listen("listen");
TWinsockEntry<WsFn::accept> accept("accept");
TWinsockEntry<WsFn::connect> connect("connect");
TWinsockEntry<WsFn::recv> recv("recv");
TWinsockEntry<WsFn::send> send("send");
TWinsockEntry<WsFn::recvfrom> recvfrom("recvfrom");
TWinsockEntry<WsFn::sendto> sendto("sendto");
TWinsockEntry<WsFn::ioctlsocket> ioctlsocket("ioctlsocket");
TWinsockEntry<WsFn::getsockopt> getsockopt("getsockopt");
TWinsockEntry<WsFn::setsockopt> setsockopt("setsockopt");
TWinsockEntry<WsFn::getpeername> getpeername("getpeername");
TWinsockEntry<WsFn::getsockname> getsockname("getsockname");
TWinsockEntry<WsFn::gethostname> gethostname("gethostname");
TWinsockEntry<WsFn::getservbyname> getservbyname("getservbyname");
TWinsockEntry<WsFn::getservbyport> getservbyport("getservbyport");
TWinsockEntry<WsFn::gethostbyname> gethostbyname("gethostbyname");
TWinsockEntry<WsFn::gethostbyaddr> gethostbyaddr("gethostbyaddr");
TWinsockEntry<WsFn::inet_addr> inet_addr("inet_addr");
TWinsockEntry<WsFn::htons> htons("htons");
TWinsockEntry<WsFn::ntohs> ntohs("ntohs");
TWinsockEntry<WsFn::htonl> htonl("htonl");
TWinsockEntry<WsFn::ntohl> ntohl("ntohl");
TWinsockEntry<WsFn::select> select("select");
TWinsockEntry<WsFn::WSAFDIsSet> WSAFDIsSet("__WSAFDIsSet");
TWinsockEntry<WsFn::WSAIoctl> WSAIoctl("WSAIoctl");
TWinsockEntry<WsFn::WSAEnumProtocolsA> WSAEnumProtocolsA("WSAEnumProtocolsA");
TWinsockEntry<WsFn::WSAEnumProtocolsA> WSAEnumProtocols("WSAEnumProtocolsA");
TWinsockEntry<WsFn::WSARecvEx> WSARecvEx("WSARecvEx", TWinsockLibrary::MSWSOCK);
// The GUID selects the extension function; the name only serves the error text.
TWinsockExtensionEntry<WsFn::WSARecvMsg> WSARecvMsg("WSARecvMsg", WSAID_WSARECVMSG);
TWinsockExtensionEntry<WsFn::TransmitFile> TransmitFile("TransmitFile", WSAID_TRANSMITFILE);
}  // namespace Winsock

void StartWinsock() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  // Starts are not counted: repeated calls leave one WSAStartup in force, and a single StopWinsock
  // ends it.
  if (gWinsockLibrary.load() != nullptr) return;
  const TWsModule* module = WsLoadLibrary("WS2_32.DLL");
  int code;
  if (module != nullptr) {
    // Stored before WSAStartup is called, since that entry point binds itself through this handle.
    gWinsockLibrary.store(module);
    TWsData data;
    // WSAStartup returns its error code directly, so WSAGetLastError is not consulted.
    code = Winsock::WSAStartup(0x0202, &data);
    if (code == 0) return;
    WsFreeLibrary(module);
    // Clearing the handle makes IsWinsockLoaded report false and lets a later StartWinsock try
    // again.
    gWinsockLibrary.store(nullptr);
  } else {
    code = WsLastLoadError();
  }
  throw ENetWinsockStubError(static_cast<std::uint32_t>(code), RSWinsockLoadError, {"WS2_32.DLL"});
}

void LoadMSWSockLibrary() {
  if (gMSWSockLibrary.load() != nullptr) return;
  const TWsModule* module = WsLoadLibrary("MSWSOCK.DLL");
  if (module == nullptr)
    throw ENetWinsockStubError(static_cast<std::uint32_t>(WsLastLoadError()), RSWinsockLoadError, {"MSWSOCK.DLL"});
  gMSWSockLibrary.store(module);
}

void StopWinsock() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  if (const TWsModule* m = gMSWSockLibrary.exchange(nullptr)) WsFreeLibrary(m);
  if (const TWsModule* m = gWinsockLibrary.load()) {
    // Cleanup needs the library still loaded and its handle still set, as this may be the call
    // that binds WSACleanup.
    Winsock::WSACleanup();
    WsFreeLibrary(m);
    gWinsockLibrary.store(nullptr);
  }
}

bool IsWinsockLoaded() { return gWinsockLibrary.load() != nullptr; }

const TWsModule* WinsockLibraryHandle() { return gWinsockLibrary.load(); }

bool NetFDIsSet(TWsSocket socket, TWsFdSet& set) { return Winsock::WSAFDIsSet(socket, &set) != 0; }

const TWsCmsgHeader* WsaCmsgFirst(const TWsMsg& msg) {
  if (msg.Control.buf == nullptr || msg.Control.len < sizeof(TWsCmsgHeader)) return nullptr;
  return reinterpret_cast<const TWsCmsgHeader*>(msg.Control.buf);
}

const TWsCmsgHeader* WsaCmsgNext(const TWsMsg& msg, const TWsCmsgHeader* current) {
  // A null current starts the walk, so one loop can fetch the first and later messages.
  if (current == nullptr) return WsaCmsgFirst(msg);
  const char* next = reinterpret_cast<const char*>(current) + WsaCmsgAlign(current->cmsg_len);
  // A zero length would return the same message forever. With a 32-byte buffer and a first
  // cmsg_len of 17, the next header starts at 20 and ends exactly at 32, so it is accepted; a
  // length of 21 moves it to 24, ending at 36, and gives nullptr.
  if (current->cmsg_len == 0 || next + sizeof(TWsCmsgHeader) > msg.Control.buf + msg.Control.len) return nullptr;
  return reinterpret_cast<const TWsCmsgHeader*>(next);
}
