/*
 * Keeps the connection state that the client's handles share: a pool of sockets, a cache of
 * settings per host and a cache of looked-up names, each behind its own lock, on top of thin
 * Winsock wrappers. OpenConnection brings them together: holding the host's lock, it reuses an
 * idle socket of the same route or opens several at once, gives the first connected one to the
 * handle and pools the others. ReleaseConnection returns a socket to the pool, DropConnection
 * closes it, and a timer sweeps out idle ones. Where locks nest, the order is host section, pool,
 * host list.
 */
#include "media/http/vs_sockets.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/core/vs_addresses.h"
#include "media/core/vs_threads.h"
#include "media/http/vs_inet.h"
#include "platform/base/winsock_errors.h"
#include "platform/kernel/thread_id.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/timer.h"

// Serialises the opening of connections to one host. Handles and the host cache share it by
// shared_ptr, so clearing the cache does not destroy a section that a handle still holds.
struct THostLock {
  TVsCriticalSection Section;
};

namespace {

// May be null, so the wrappers test it first and then report a failure or a default instead of
// calling through it.
const TVsWinsock* Ws() { return VsWinsock(); }

// A pooled socket and the connection settings of the handle that opened it.
struct TPoolRecord {
  TVsSocket Socket = VS_NO_SOCKET;
  bool InUse = false;
  std::uint32_t LastActivity = 0;
  std::string Agent, ProxyHost, InitialHost, Host;
  std::uint16_t ProxyPort = 0, InitialPort = 0, Port = 0;
  int MaxConnections = 0;
};

// Found by InitialHost and InitialPort. Host and Port hold what was last stored, so the next
// handle for the same initial address starts from those values.
struct THostInfo {
  std::string Host;
  std::uint16_t Port = 0;
  std::string InitialHost;
  std::uint16_t InitialPort = 0;
  std::string Path;
  bool KeepAlive = true, UseProxy = false, AuthWanted = false, CloseAfter = false;
  TVsMHeaderInfo Server, Proxy;
  std::string Version;
  int ConnectTimeOut = 0, WriteTimeOut = 0, ReadTimeOut = 0;
  int ConnectionLimit = 8;
  std::shared_ptr<THostLock> Lock;
};

struct TLookupInfo {
  std::string Name;
  std::uint32_t Address = 0;
};

// This and the functions below build their object on first use. StartPoolSweep relies on that to
// control the order in which they are destroyed.
TVsCriticalSection& PoolLock() {
  static TVsCriticalSection lock;
  return lock;
}
// Hold PoolLock while using the vector or a reference into it.
std::vector<TPoolRecord>& Pool() {
  static std::vector<TPoolRecord> pool;
  return pool;
}
TVsCriticalSection& HostLockList() {
  static TVsCriticalSection lock;
  return lock;
}
std::vector<THostInfo>& Hosts() {
  static std::vector<THostInfo> hosts;
  return hosts;
}
TVsCriticalSection& NameLock() {
  static TVsCriticalSection lock;
  return lock;
}
std::vector<TLookupInfo>& Names() {
  static std::vector<TLookupInfo> names;
  return names;
}

// A socket idle for less than 10 s can be reused, one idle for longer is closed by the sweep. With
// a sweep every 60 s, an idle socket may stay open for about 70 s.
constexpr std::uint32_t kPoolIdleMs = 10000;
constexpr std::uint32_t kPoolSweepMs = 60000;

// Copies the challenge state kept per host (not user, password and try count).
void CopyChallenge(TVsMHeaderInfo& To, const TVsMHeaderInfo& From) {
  To.Realm = From.Realm;
  To.Algorithm = From.Algorithm;
  To.Qop = From.Qop;
  To.Nonce = From.Nonce;
  To.Opaque = From.Opaque;
  To.CNonce = From.CNonce;
  To.NonceCount = From.NonceCount;
  To.Scheme = From.Scheme;
}

// The caller must hold HostLockList and keep it while using the result: the pointer leads into the
// vector, and a push_back or clear makes it invalid.
THostInfo* FindHost(const std::string& Host, std::uint16_t Port) {
  for (auto& h : Hosts()) {
    if (h.InitialHost == Host && h.InitialPort == Port) return &h;
  }
  return nullptr;
}

// Compares the initial address, not the current one, so a handle whose Host has changed still
// matches sockets opened for the same starting point.
bool SameRoute(const TPoolRecord& R, const TInet& H) {
  return R.Agent == H.Agent && R.ProxyHost == H.ProxyHost && R.ProxyPort == H.ProxyPort &&
         R.InitialHost == H.InitialHost && R.InitialPort == H.InitialPort;
}

bool Aborted(const TInet& H) { return H.Abort && H.Abort->load() != 0; }

// A Winsock set is a count and an array of sockets, not a bit mask, so setting these two fields is
// enough and the count argument of select can be 0.
void FillSet(TWsFdSet& Set, TVsSocket S) {
  Set.fd_count = 1;
  Set.fd_array[0] = S;
}

}  // namespace

// --- wrappers

TVsSocket SockCreate(int Family, int Type, int Protocol) {
  return Ws() ? Ws()->socket(Family, Type, Protocol) : VS_NO_SOCKET;
}
int SockSelect(int Count, TWsFdSet* Read, TWsFdSet* Write, TWsFdSet* Error, TWsTimeVal* TimeOut) {
  return Ws() ? Ws()->select(Count, Read, Write, Error, TimeOut) : WS_SOCKET_ERROR;
}
bool SockIsSet(TVsSocket Socket, TWsFdSet* Set) { return Ws() && Ws()->WSAFDIsSet(Socket, Set) != 0; }
int SockConnect(TVsSocket Socket, const void* Address, int Length) {
  return Ws() ? Ws()->connect(Socket, Address, Length) : WS_SOCKET_ERROR;
}
int SockSetOption(TVsSocket Socket, int Level, int Option, const void* Value, int Length) {
  return Ws() ? Ws()->setsockopt(Socket, Level, Option, static_cast<const char*>(Value), Length)
              : WS_SOCKET_ERROR;
}
int SockLastError() { return Ws() ? Ws()->WSAGetLastError() : WSANOTINITIALISED; }
int SockRecv(TVsSocket Socket, void* Buffer, int Length, int Flags) {
  return Ws() ? Ws()->recv(Socket, static_cast<char*>(Buffer), Length, Flags) : WS_SOCKET_ERROR;
}
int SockSend(TVsSocket Socket, const void* Buffer, int Length, int Flags) {
  return Ws() ? Ws()->send(Socket, static_cast<const char*>(Buffer), Length, Flags)
              : WS_SOCKET_ERROR;
}
int SockSendTo(TVsSocket Socket, const void* Buffer, int Length, int Flags, const void* To,
               int ToLength) {
  return Ws() ? Ws()->sendto(Socket, static_cast<const char*>(Buffer), Length, Flags, To, ToLength)
              : WS_SOCKET_ERROR;
}
int SockMaxMessageSize(TVsSocket Socket, int Default) {
  constexpr int kSoMaxMsgSize = 0x2003;
  std::uint32_t value = 0;
  int length = sizeof value;
  if (Ws() && Ws()->getsockopt(Socket, WS_SOL_SOCKET, kSoMaxMsgSize,
                               reinterpret_cast<char*>(&value), &length) == 0) {
    return int(value);
  }
  // When the query fails the caller's default is used, or 8192 if that is 0.
  return Default == 0 ? 8192 : Default;
}
int SockSetNonBlocking(TVsSocket Socket, std::uint32_t& Mode) {
  Mode = 1;
  int r = Ws() ? Ws()->ioctlsocket(Socket, WS_FIONBIO, &Mode) : WS_SOCKET_ERROR;
  // The caller gets back 0, the value that returns the socket to blocking mode through
  // SockSetMode.
  Mode = 0;
  return r;
}
int SockSetMode(TVsSocket Socket, std::uint32_t Mode) {
  return Ws() ? Ws()->ioctlsocket(Socket, WS_FIONBIO, &Mode) : WS_SOCKET_ERROR;
}
// Empties the caller's variable as it hands the socket over, so a second SockClose on that
// variable does nothing.
TVsSocket SockTake(TVsSocket& Socket) {
  TVsSocket s = Socket;
  Socket = VS_NO_SOCKET;
  return s;
}
void SockClose(TVsSocket& Socket) {
  if (Socket == VS_NO_SOCKET || !Ws()) return;
  Ws()->shutdown(Socket, 2);
  Ws()->closesocket(SockTake(Socket));
}
int SockSetReceiveTimeout(TVsSocket Socket, int Milliseconds) {
  // Winsock takes the receive time-out as milliseconds in a 32-bit value.
  std::uint32_t ms = std::uint32_t(std::max(Milliseconds, 0));
  return SockSetOption(Socket, WS_SOL_SOCKET, WS_SO_RCVTIMEO, &ms, sizeof ms);
}
bool SockWaitReadable(TVsSocket Socket, int Milliseconds) {
  TWsFdSet read;
  FillSet(read, Socket);
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. With 0 the
  // select only polls.
  TWsTimeVal tv{Milliseconds / 1000, (Milliseconds % 1000) * 1000};
  return SockSelect(0, &read, nullptr, nullptr, &tv) > 0;
}

TVsSockAddr MakeSockAddr(std::uint32_t Address, std::uint16_t Port) {
  TVsSockAddr a;
  // Swaps the two bytes into network order: 554 is 0x022A and becomes 0x2A02. Address is stored
  // unchanged, so it must already be in network order.
  a.Port = std::uint16_t((Port >> 8) | (Port << 8));
  a.Address = Address;
  return a;
}

bool ConnectWithTimeout(TVsSocket Socket, const TVsSockAddr& Address, int TimeOutMs,
                        const TInetAbortFlag* Abort) {
  // Without a time-out this is one plain connect, which does not look at Abort. On failure the
  // socket stays open in every case; closing it is up to the caller.
  if (TimeOutMs <= 0) return SockConnect(Socket, &Address, sizeof Address) == 0;
  if (SockSetReceiveTimeout(Socket, TimeOutMs) != 0) return false;
  std::uint32_t mode = 0;
  SockSetNonBlocking(Socket, mode);
  const std::uint32_t start = TickCount();
  bool ok = false;
  for (;;) {
    // Connect is called again on each pass to learn the state of the attempt: WSAEISCONN means it
    // has succeeded, the four codes tested below mean it is still under way, and any other error
    // ends the loop.
    if (SockConnect(Socket, &Address, sizeof Address) == 0) {
      ok = true;
      break;
    }
    int error = SockLastError();
    if (error == WSAEISCONN) {
      ok = true;
      break;
    }
    if (error != WSAEWOULDBLOCK && error != WSAEALREADY && error != WSAEINPROGRESS &&
        error != WSAEINVAL) {
      break;
    }
    if (Abort && Abort->load() != 0) break;
    // The unsigned difference stays right when the tick counter wraps.
    std::uint32_t spent = TickCount() - start;
    if (spent >= std::uint32_t(TimeOutMs)) break;
    // Wait for the connect to finish instead of polling blindly.
    TWsFdSet write, except;
    FillSet(write, Socket);
    FillSet(except, Socket);
    // Waits at most 300 ms at a time so that an abort is noticed soon, and never past the
    // deadline: with 900 of 1000 ms spent it waits 100.
    int wait = std::min<int>(300, TimeOutMs - int(spent));
    TWsTimeVal tv{wait / 1000, (wait % 1000) * 1000};
    SockSelect(0, nullptr, &write, &except, &tv);
  }
  // Blocking mode is restored on failure as well as on success.
  SockSetMode(Socket, 0);
  return ok;
}

// --- names

std::uint32_t LookupAddress(std::string_view Name) {
  std::string name(Name);
  {
    // The lock is not held during the lookup, so a slow name server doesn't hold up other threads.
    // Two threads may then add the same name, and the first entry is the one found.
    TVsLockGuard guard(NameLock());
    for (const auto& n : Names()) {
      if (n.Name == name) return n.Address;
    }
  }
  std::uint32_t address = 0;
  if (const TVsWinsock* ws = Ws()) {
    address = ws->inet_addr(name.c_str());
    if (address == 0xFFFFFFFFu && name != "255.255.255.255") address = HostToAddress(name);
  }
  // Failures are not cached, so the next call tries again. Successful entries stay until
  // ClearHostCaches.
  if (address != 0) {
    TVsLockGuard guard(NameLock());
    Names().push_back({name, address});
  }
  return address;
}

// --- host cache

void StoreHostInfo(TInet& H) {
  TVsLockGuard guard(HostLockList());
  THostInfo* e = FindHost(H.InitialHost, H.InitialPort);
  if (e == nullptr) {
    Hosts().push_back({});
    e = &Hosts().back();
    e->InitialHost = H.InitialHost;
    e->InitialPort = H.InitialPort;
    e->Path = H.Path;
    e->Lock = std::make_shared<THostLock>();
    e->ConnectTimeOut = H.ConnectTimeOut;
    e->WriteTimeOut = H.WriteTimeOut;
    e->ReadTimeOut = H.ReadTimeOut;
  } else {
    // The first store takes the time-outs as they are; later ones apply lower bounds. A
    // ReadTimeOut of 0 is first kept as 0 and becomes 300 at the next store.
    e->ConnectTimeOut = std::max(H.ConnectTimeOut, 1000);
    e->WriteTimeOut = std::max(300, H.WriteTimeOut);
    e->ReadTimeOut = std::max(300, H.ReadTimeOut);
  }
  e->Host = H.Host;
  e->Port = H.Port;
  e->Version = H.Version;
  e->KeepAlive = H.KeepAlive;
  e->UseProxy = H.UseProxy;
  e->AuthWanted = H.AuthWanted;
  e->CloseAfter = H.CloseAfter;
  CopyChallenge(e->Server, H.Server);
  CopyChallenge(e->Proxy, H.ProxyAuth);
  H.HostLock = e->Lock;
}

void LoadHostInfo(TInet& H) {
  TVsLockGuard guard(HostLockList());
  THostInfo* e = FindHost(H.InitialHost, H.InitialPort);
  if (e == nullptr) {
    // An unknown host gets the protocol's defaults. HostLock is left alone, and OpenConnection
    // takes an empty one as the sign to create the entry.
    H.KeepAlive = true;
    H.Version = H.Protocol == 1 ? "RTSP/1.0" : "HTTP/1.1";
    H.UseProxy = H.AuthWanted = H.CloseAfter = false;
    return;
  }
  H.Host = e->Host;
  H.Port = e->Port;
  H.Version = e->Version;
  H.KeepAlive = e->KeepAlive;
  H.UseProxy = e->UseProxy;
  // The only flag that is merged: a wish for authorization already set in the handle survives the
  // load, while the other values are overwritten.
  H.AuthWanted = e->AuthWanted || H.AuthWanted;
  H.CloseAfter = e->CloseAfter;
  CopyChallenge(H.Server, e->Server);
  CopyChallenge(H.ProxyAuth, e->Proxy);
  H.ConnectTimeOut = e->ConnectTimeOut;
  H.WriteTimeOut = e->WriteTimeOut;
  H.ReadTimeOut = e->ReadTimeOut;
  H.HostLock = e->Lock;
}

int FreeConnectionSlots(TInet& H) {
  TVsLockGuard pool(PoolLock());
  // The limit cached for the host takes precedence over the handle's own.
  int limit = H.MaxConnections;
  {
    TVsLockGuard guard(HostLockList());
    if (THostInfo* e = FindHost(H.InitialHost, H.InitialPort)) limit = e->ConnectionLimit;
  }
  int used = 0;
  for (const auto& r : Pool()) {
    // Idle sockets don't count. A socket in use counts if it shares the proxy and either the
    // initial or the current address. With a limit of 8 and 3 such sockets the result is 5; it can
    // be zero or negative after the limit was reduced.
    if (r.InUse && r.ProxyHost == H.ProxyHost && r.ProxyPort == H.ProxyPort &&
        ((r.InitialHost == H.InitialHost && r.InitialPort == H.InitialPort) ||
         (r.Host == H.Host && r.Port == H.Port))) {
      ++used;
    }
  }
  return limit - used;
}

void ReduceConnectionLimit(TInet& H) {
  // Halves the handle's limit but keeps at least one connection: 8 gives 4, 5 gives 2, 1 stays 1.
  int limit = std::max(H.MaxConnections / 2, 1);
  {
    // This lock is released before the pool lock is taken. Holding both in this order could
    // deadlock with FreeConnectionSlots, which takes them the other way round.
    TVsLockGuard guard(HostLockList());
    if (THostInfo* e = FindHost(H.InitialHost, H.InitialPort)) e->ConnectionLimit = limit;
  }
  H.MaxConnections = limit;
  TVsLockGuard pool(PoolLock());
  for (auto& r : Pool()) {
    if (r.InitialHost == H.InitialHost && r.InitialPort == H.InitialPort) r.MaxConnections = limit;
  }
}

int CachedConnectionLimit(std::string_view InitialHost, std::uint16_t InitialPort) {
  TVsLockGuard guard(HostLockList());
  THostInfo* e = FindHost(std::string(InitialHost), InitialPort);
  return e ? e->ConnectionLimit : -1;
}

void ClearHostCaches() {
  {
    TVsLockGuard guard(HostLockList());
    Hosts().clear();
  }
  TVsLockGuard guard(NameLock());
  Names().clear();
}

// --- pool

bool TakePooledConnection(TInet& H) {
  if (H.Socket != VS_NO_SOCKET) return true;
  bool taken = false;
  {
    TVsLockGuard pool(PoolLock());
    const std::uint32_t now = TickCount();
    for (auto& r : Pool()) {
      if (!r.InUse && r.Socket != VS_NO_SOCKET && now - r.LastActivity < kPoolIdleMs &&
          SameRoute(r, H)) {
        // An idle socket that the server closed meanwhile reads as ready with no data.
        char probe;
        if (SockWaitReadable(r.Socket, 0) && SockRecv(r.Socket, &probe, 1, WS_MSG_PEEK) <= 0) {
          // The dead record stays in the pool until SweepPool finds it idle for too long and
          // closes it.
          continue;
        }
        // Marked while the pool lock is still held, so two handles cannot take the same socket.
        r.InUse = true;
        H.Socket = r.Socket;
        H.LastActivity = now;
        taken = true;
        break;
      }
    }
  }
  if (taken) LoadHostInfo(H);
  return taken;
}

void ReleaseConnection(TInet& H) {
  if (H.Socket == VS_NO_SOCKET) return;
  TVsLockGuard pool(PoolLock());
  for (auto& r : Pool()) {
    if (r.Socket == H.Socket) {
      r.InUse = false;
      // The idle time counts from the handle's last activity, not from this call.
      r.LastActivity = H.LastActivity;
    }
  }
  H.Socket = VS_NO_SOCKET;
}

void DropConnection(TInet& H) {
  if (H.Socket == VS_NO_SOCKET) return;
  {
    TVsLockGuard guard(PoolLock());
    auto& records = Pool();
    for (auto it = records.begin(); it != records.end(); ++it) {
      if (it->Socket == H.Socket) {
        // The record goes before the socket is closed. Once closed, its number may be given to a
        // new socket, and a stale record would then match the wrong connection.
        records.erase(it);
        break;
      }
    }
  }
  SockClose(H.Socket);
  H.Tunnelled = false;
}

bool OpenConnection(TInet& H) {
  LoadHostInfo(H);
  if (!H.HostLock) StoreHostInfo(H);
  // Loading the host info further down may replace H.HostLock. This copy, declared before the
  // guard, keeps the locked section alive until the guard has released it.
  std::shared_ptr<THostLock> hostLock = H.HostLock;
  TVsLockGuard hostGuard(hostLock->Section);
  H.BodyBuffer.clear();
  H.BodyPos = 0;
  if (TakePooledConnection(H)) return true;
  // Spare sockets through a proxy would not be tunnelled; one is opened at a time there.
  const int fanOut = std::min(FreeConnectionSlots(H),
                              H.ProxyHost.empty() ? std::max(H.SocketFanOut, 1) : 1);
  // With 2 free slots and a fan-out of 4, two sockets are opened; with no free slot the call fails
  // at once instead of waiting.
  if (fanOut <= 0) return false;
  std::uint32_t address;
  std::uint16_t port;
  // With a proxy the socket goes to the proxy's address, and the target host is not looked up
  // here.
  if (!H.ProxyHost.empty()) {
    address = LookupAddress(H.ProxyHost);
    port = H.ProxyPort == 0 ? 80 : H.ProxyPort;
  } else {
    address = LookupAddress(H.Host);
    port = H.Port == 0 ? H.DefaultPort : H.Port;
  }
  if (address == 0) return false;
  const TVsSockAddr target = MakeSockAddr(address, port);
  const int connectTime = H.ConnectTimeOut > 0 ? H.ConnectTimeOut : H.ProfileConnectTimeOut;

  struct Pending {
    TVsSocket socket;
    bool connected;
  };
  std::vector<Pending> sockets;
  for (int i = 0; i < fanOut; ++i) {
    if (Aborted(H)) break;
    TVsSocket s = SockCreate(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP);
    if (s == VS_NO_SOCKET) break;
    if (SockSetReceiveTimeout(s, connectTime) != 0) {
      SockClose(s);
      break;
    }
    std::uint32_t mode = 0;
    SockSetNonBlocking(s, mode);
    // A non-blocking connect normally returns at once with WSAEWOULDBLOCK, so the attempts run
    // side by side and the loop below waits for them together.
    if (SockConnect(s, &target, sizeof target) == 0) {
      sockets.push_back({s, true});
    } else if (int e = SockLastError(); e == WSAEWOULDBLOCK || e == WSAEINPROGRESS) {
      sockets.push_back({s, false});
    } else {
      SockClose(s);
    }
  }
  // Each round waits up to connectTime, so two rounds of 3000 ms take at most about 6 s. The loop
  // ends sooner when no attempt is pending or the handle is aborted.
  for (int round = 0; round < std::max(H.SelectRounds, 1) && !Aborted(H); ++round) {
    // Select overwrites the sets with its result, so they are rebuilt for each round from the
    // sockets still pending.
    TWsFdSet read{}, write{}, except{};
    for (const auto& p : sockets) {
      if (p.connected) continue;
      read.fd_array[read.fd_count++] = p.socket;
      write.fd_array[write.fd_count++] = p.socket;
      except.fd_array[except.fd_count++] = p.socket;
    }
    if (read.fd_count == 0) break;
    TWsTimeVal tv{connectTime / 1000, (connectTime % 1000) * 1000};
    if (SockSelect(0, &read, &write, &except, &tv) <= 0) continue;
    for (auto& p : sockets) {
      if (p.connected || SockIsSet(p.socket, &except)) continue;
      if (SockIsSet(p.socket, &read) || SockIsSet(p.socket, &write)) {
        // A refused connect is reported writable too; it is connected only without an error.
        int error = 0;
        int length = sizeof error;
        Ws()->getsockopt(p.socket, WS_SOL_SOCKET, WS_SO_ERROR, reinterpret_cast<char*>(&error),
                         &length);
        if (error == 0) p.connected = true;
      }
    }
  }
  LoadHostInfo(H);
  bool first = true;
  for (auto& p : sockets) {
    if (!p.connected) {
      SockClose(p.socket);
      continue;
    }
    TPoolRecord r;
    r.Socket = p.socket;
    // Only the first connected socket is in use; the others enter the pool as idle, ready for
    // TakePooledConnection.
    r.InUse = first;
    r.LastActivity = TickCount();
    r.Agent = H.Agent;
    r.ProxyHost = H.ProxyHost;
    r.ProxyPort = H.ProxyPort;
    r.InitialHost = H.InitialHost;
    r.InitialPort = H.InitialPort;
    r.Host = H.Host;
    r.Port = H.Port;
    r.MaxConnections = H.MaxConnections;
    if (first) {
      H.Socket = p.socket;
      H.LastActivity = r.LastActivity;
      H.Tunnelled = false;
      first = false;
    }
    TVsLockGuard pool(PoolLock());
    Pool().push_back(std::move(r));
  }
  return !first;
}

void SweepPool() {
  TVsLockGuard pool(PoolLock());
  auto& records = Pool();
  const std::uint32_t now = TickCount();
  // Runs from the end so that erasing a record doesn't shift those still to be checked.
  for (auto i = records.size(); i-- > 0;) {
    if (!records[i].InUse && now - records[i].LastActivity > kPoolIdleMs) {
      SockClose(records[i].Socket);
      records.erase(records.begin() + std::ptrdiff_t(i));
    }
  }
}

namespace {

std::mutex gSweepMutex;
TTimer* gSweepTimer = nullptr;
bool gSweepQueued = false;

// Runs on the main thread, called directly or from its queue. If both happen, the second call
// finds the timer and leaves.
void CreateSweepTimer() {
  std::lock_guard<std::mutex> lock(gSweepMutex);
  gSweepQueued = false;
  if (gSweepTimer != nullptr) return;
  gSweepTimer = new TTimer(nullptr);
  gSweepTimer->SetEnabled(false);
  gSweepTimer->SetInterval(kPoolSweepMs);
  gSweepTimer->OnTimer = [](TObject*) { SweepPool(); };
  gSweepTimer->SetEnabled(true);
}

// The library's end at the end of the run: the sweep stops and the pooled sockets are closed.
// Made after the pool and the socket calls, so it goes before them.
struct TLibraryEnd {
  ~TLibraryEnd() {
    // The timer goes first, so no sweep can start while the pool is being closed.
    StopPoolSweep();
    ClosePool();
  }
};

}  // namespace

void StartPoolSweep() {
  VsWinsock();
  // Called for its side effect: it creates the pool and its lock before the static below. Statics
  // are destroyed in reverse order, so both still exist when TLibraryEnd closes the sockets.
  PooledConnectionCount(false);
  static TLibraryEnd end;
  if (IsMainThread()) {
    CreateSweepTimer();
    return;
  }
  std::lock_guard<std::mutex> lock(gSweepMutex);
  // The flag keeps several threads from queueing the creation more than once before the main
  // thread gets to it.
  if (gSweepTimer != nullptr || gSweepQueued) return;
  gSweepQueued = true;
  TThread::Queue(nullptr, CreateSweepTimer);
}

void StopPoolSweep() {
  TTimer* timer;
  {
    std::lock_guard<std::mutex> lock(gSweepMutex);
    timer = gSweepTimer;
    gSweepTimer = nullptr;
  }
  // Deleted outside the lock, so the mutex is not held while the timer is torn down. Deleting
  // nullptr does nothing, so a repeated stop is harmless.
  delete timer;
}

bool PoolSweepRunning() {
  std::lock_guard<std::mutex> lock(gSweepMutex);
  return gSweepTimer != nullptr && gSweepTimer->Enabled();
}

int PooledConnectionCount(bool InUse) {
  TVsLockGuard pool(PoolLock());
  return int(std::count_if(Pool().begin(), Pool().end(),
                           [&](const TPoolRecord& r) { return r.InUse == InUse; }));
}

void ClosePool() {
  TVsLockGuard pool(PoolLock());
  // Sockets in use are closed too, so no handle may still be working with one.
  for (auto& r : Pool()) SockClose(r.Socket);
  Pool().clear();
}

void AgePool(std::uint32_t Milliseconds) {
  TVsLockGuard pool(PoolLock());
  for (auto& r : Pool()) {
    // Makes idle sockets look older without waiting: after 10001 ms the next SweepPool closes
    // them.
    if (!r.InUse) r.LastActivity -= Milliseconds;
  }
}
