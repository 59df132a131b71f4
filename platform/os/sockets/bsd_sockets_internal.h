// Shared by the parts of the BSD-socket layer (calls, options, resolver, extensions and the
// function table): the per-thread error number, address conversion and the calls themselves.
#pragma once

#include "platform/os/sockets/bsd_sockets.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

namespace bsd_sockets_internal {

extern thread_local int tLastError;
extern std::atomic<int> gStartupCount;

void SetError(int winsockCode);
void SetErrno(int err);
bool ToLinuxAddr(const void* addr, int len, sockaddr_storage& out, socklen_t& outLen);
bool FromLinuxAddr(const sockaddr_storage& in, socklen_t inLen, void* addr, int* len);
int LinuxFamily(int af);
int WinsockFamily(int af);
bool IsSocket(int s);
int TimeoutAwareErrno(int s, int err);
int LinuxMsgFlags(int flags);
int ReceiveMessage(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen);

// Held for the length of a call on a socket, so that a closesocket meanwhile from another thread
// shuts the socket down but leaves the close (and the number) until the call has left. False
// (with WSAENOTSOCK set) when the socket is being closed.
class SocketInUse {
public:
  explicit SocketInUse(TWsSocket s);
  ~SocketInUse();
  SocketInUse(const SocketInUse&) = delete;
  SocketInUse& operator=(const SocketInUse&) = delete;
  explicit operator bool() const { return entered_; }

private:
  TWsSocket s_;
  std::atomic<std::uint32_t>* word_ = nullptr;
  bool entered_ = false;
};
// closesocket: closes at once, or after the last call running on the socket has left.
int CloseSocketHandle(TWsSocket s);

// The calls handed out by the function table.
int ws_WSAStartup(std::uint16_t version, TWsData* data);
int ws_WSACleanup();
int ws_WSAGetLastError();
void ws_WSASetLastError(int error);
TWsSocket ws_socket(int af, int type, int protocol);
TWsSocket ws_WSASocketA(int af, int type, int protocol, void*, std::uint32_t, std::uint32_t);
int ws_closesocket(TWsSocket s);
int ws_shutdown(TWsSocket s, int how);
int ws_bind(TWsSocket s, const void* addr, int addrLen);
int ws_listen(TWsSocket s, int backlog);
TWsSocket ws_accept(TWsSocket s, void* addr, int* addrLen);
int ws_connect(TWsSocket s, const void* addr, int addrLen);
int ws_recv(TWsSocket s, char* buf, int len, int flags);
int ws_recvfrom(TWsSocket s, char* buf, int len, int flags, void* from, int* fromLen);
int ws_send(TWsSocket s, const char* buf, int len, int flags);
int ws_sendto(TWsSocket s, const char* buf, int len, int flags, const void* to, int toLen);
int ws_ioctlsocket(TWsSocket s, std::uint32_t cmd, std::uint32_t* arg);
int ws_getsockopt(TWsSocket s, int level, int optName, char* optVal, int* optLen);
int ws_setsockopt(TWsSocket s, int level, int optName, const char* optVal, int optLen);
int ws_getpeername(TWsSocket s, void* name, int* nameLen);
int ws_getsockname(TWsSocket s, void* name, int* nameLen);
int ws_gethostname(char* name, int nameLen);
TWsServEnt* ws_getservbyname(const char* name, const char* proto);
TWsServEnt* ws_getservbyport(int port, const char* proto);
TWsHostEnt* ws_gethostbyname(const char* name);
TWsHostEnt* ws_gethostbyaddr(const char* addr, int len, int type);
std::uint32_t ws_inet_addr(const char* cp);
std::uint16_t ws_htons(std::uint16_t v);
std::uint16_t ws_ntohs(std::uint16_t v);
std::uint32_t ws_htonl(std::uint32_t v);
std::uint32_t ws_ntohl(std::uint32_t v);
int ws_select(int, TWsFdSet* readFds, TWsFdSet* writeFds, TWsFdSet* exceptFds, const TWsTimeVal* timeout);
int ws_WSAFDIsSet(TWsSocket s, TWsFdSet* set);
int ws_WSARecvMsg(TWsSocket s, TWsMsg* wmsg, std::uint32_t* bytesReceived, void*, void*);
int ws_TransmitFile(TWsSocket s, int fileHandle, std::uint32_t, std::uint32_t, void*, void*, std::uint32_t);
int ws_WSAEnumProtocolsA(int*, TWsProtocolInfo* buffer, std::uint32_t* bufferLength);
void ws_freeaddrinfo(TWsAddrInfo* info);
int ws_getaddrinfo(const char* node, const char* service, const TWsAddrInfo* hints, TWsAddrInfo** result);
int ws_inet_pton(int family, const char* src, void* dst);
const char* ws_inet_ntop(int family, const void* src, char* dst, std::size_t size);
int ws_WSARecvEx(TWsSocket s, char* buf, int len, int* flags);
int ws_WSAIoctl(TWsSocket s, std::uint32_t code, void* in, std::uint32_t inLen, void* out, std::uint32_t outLen,
                std::uint32_t* bytesReturned, void*, void*);
int ws_getnameinfo(const void* addr, int addrLen, char* host, std::uint32_t hostLen, char* serv,
                   std::uint32_t servLen, int flags);

}  // namespace bsd_sockets_internal
