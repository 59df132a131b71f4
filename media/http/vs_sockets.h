// The connection layer of the camera library's HTTP/RTSP client: thin socket wrappers, connect
// with a time-out, the parallel connection opener, the process-wide keep-alive pool, the cache
// of what the client learned about each host and the cache of resolved host names.
// Lock order: a host lock (held for a whole opening), then the pool lock, then the host-cache
// lock; the name-cache lock is taken alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/core/vs_winsock.h"
#include "media/http/vs_auth.h"

using TVsSocket = std::int32_t;
inline constexpr TVsSocket VS_NO_SOCKET = -1;

struct TInet;
class TVsCriticalSection;

TVsSocket SockCreate(int Family, int Type, int Protocol);
int SockSelect(int Count, TWsFdSet* Read, TWsFdSet* Write, TWsFdSet* Error, TWsTimeVal* TimeOut);
bool SockIsSet(TVsSocket Socket, TWsFdSet* Set);
int SockConnect(TVsSocket Socket, const void* Address, int Length);
int SockSetOption(TVsSocket Socket, int Level, int Option, const void* Value, int Length);
int SockLastError();
int SockRecv(TVsSocket Socket, void* Buffer, int Length, int Flags);
int SockSend(TVsSocket Socket, const void* Buffer, int Length, int Flags);
int SockSendTo(TVsSocket Socket, const void* Buffer, int Length, int Flags, const void* To,
               int ToLength);
// The socket's largest message; Default (8192 when 0) when the socket cannot tell.
int SockMaxMessageSize(TVsSocket Socket, int Default);
// Non-blocking mode on; Mode is left 0.
int SockSetNonBlocking(TVsSocket Socket, std::uint32_t& Mode);
// Non-blocking when Mode is not 0, else blocking.
int SockSetMode(TVsSocket Socket, std::uint32_t Mode);
TVsSocket SockTake(TVsSocket& Socket);
// Shuts down and closes the socket of the variable, which becomes -1.
void SockClose(TVsSocket& Socket);
// Sets the receive time-out in milliseconds.
int SockSetReceiveTimeout(TVsSocket Socket, int Milliseconds);
// Waits up to Milliseconds for the socket to become readable; true when it is.
bool SockWaitReadable(TVsSocket Socket, int Milliseconds);

// IPv4 address and port (host order) as a socket address.
struct TVsSockAddr {
  std::uint16_t Family = WS_AF_INET;
  std::uint16_t Port = 0;     // network order
  std::uint32_t Address = 0;  // network order
  std::uint8_t Zero[8] = {};
};
TVsSockAddr MakeSockAddr(std::uint32_t Address, std::uint16_t Port);

// A connection's abort byte: set (non-zero) by another thread to cut the connection's waits short.
using TInetAbortFlag = std::atomic<std::uint8_t>;

// Time-out 0 would block in the system's connect; callers pass their profile's connect time.
bool ConnectWithTimeout(TVsSocket Socket, const TVsSockAddr& Address, int TimeOutMs,
                        const TInetAbortFlag* Abort = nullptr);

bool OpenConnection(TInet& Handle);
bool TakePooledConnection(TInet& Handle);
void ReleaseConnection(TInet& Handle);
void DropConnection(TInet& Handle);
void LoadHostInfo(TInet& Handle);
void StoreHostInfo(TInet& Handle);
int FreeConnectionSlots(TInet& Handle);
void ReduceConnectionLimit(TInet& Handle);
// Network-order IPv4 address of a name or dotted text; 0 when it does not resolve. Resolved
// names are kept for the run; failures are asked again next time.
std::uint32_t LookupAddress(std::string_view Name);
// Closes idle pooled sockets unused for more than 10 s. Runs every 60 s on the GUI thread
// once the pool sweep is started.
void SweepPool();
// Starts the 60 s sweep timer once per run, on the GUI thread (called from another thread, the
// GUI thread makes it when it next runs its handed-over calls). The first InetOpen starts it; at
// the end of the run it stops and the pooled sockets are closed.
void StartPoolSweep();
// Stops the sweep timer (the library's end; a later StartPoolSweep starts it again).
void StopPoolSweep();
bool PoolSweepRunning();

// For tests and the library's end: pool records (in use, idle), and closing everything.
int PooledConnectionCount(bool InUse);
void ClosePool();
void ClearHostCaches();
// The connection limit cached for a host; -1 when the host is not cached.
int CachedConnectionLimit(std::string_view InitialHost, std::uint16_t InitialPort);
// For tests: moves every idle pooled socket's last activity back by Milliseconds.
void AgePool(std::uint32_t Milliseconds);
