// The socket component of the TCP device layer and the process-wide device socket that owns
// the layer's connections. The socket functions are bound by name from the socket library
// (platform/os/sockets) when the component is made, as the layer did with the system's
// sockets DLL; a missing library or entry point leaves the start-up error 9002, and every
// socket call then raises "Winsock not initialized - ...".
//
// Socket events are not delivered by window messages here: the dispatcher's service pass asks
// the device socket to look at its connection (PollConnection), which raises the accept,
// connect, read, close and error notifications as they are due.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/os/sockets/bsd_sockets.h"
#include "serial/base.h"
#include "serial/winsock/ws_connection.h"

constexpr int ecWinsockLoad = 9002;
constexpr int ecWinsockVersion = 9003;
constexpr int ecWinsockNotReady = 9004;
constexpr int kWsWouldBlock = 10035;
constexpr int kWsInProgress = 10036;

class ESerSocketException : public Exception {
public:
  ESerSocketException(const std::string& message, int32_t code) : Exception(message), code_(code) {}
  // "Winsock not initialized - " and the text of code.
  static ESerSocketException CreateNotReady(int32_t code);
  // The text of code.
  static ESerSocketException CreateFromCode(int32_t code);
  int32_t ErrorCode() const noexcept { return code_; }

private:
  int32_t code_;
};

// An IPv4 socket address in the Winsock layout (16 bytes).
struct TWsSockAddrIn {
  uint16_t Family = WS_AF_INET;
  uint16_t Port = 0;     // network order
  uint32_t Address = 0;  // network order
  uint8_t Zero[8] = {};
};

class TSerSocket : public TSerBaseComponent {
public:
  // Binds the socket library of that name and starts it (version 1.1). Failures are only
  // recorded as the start-up error.
  explicit TSerSocket(TComponent* AOwner = nullptr, const char* libraryName = "WS2_32.DLL");
  ~TSerSocket() override;

  bool Loaded() const { return loaded_; }
  int StartupError() const { return startupError_; }

  int WsLastError();
  TWsSocket WsAccept(TWsSocket s, TWsSockAddrIn* address);
  int WsBind(TWsSocket s, const TWsSockAddrIn& address);
  int WsClose(TWsSocket s);
  int WsConnect(TWsSocket s, const TWsSockAddrIn& address);
  // A non-blocking stream socket; a failure raises ESerSocketException.
  TWsSocket WsNewStreamSocket();
  int WsListen(TWsSocket s, int backlog);
  int WsReceive(TWsSocket s, uint8_t* buffer, int length, int flags);
  int WsSend(TWsSocket s, const uint8_t* buffer, int length, int flags);
  int WsSetOption(TWsSocket s, int level, int option, const void* value, int length);
  int WsGetOption(TWsSocket s, int level, int option, void* value, int* length);
  int WsLocalAddress(TWsSocket s, TWsSockAddrIn& address);
  // Whether the socket is readable (or writable) now, without waiting.
  bool WsReady(TWsSocket s, bool writable);
  uint16_t WsHtons(uint16_t v);
  uint32_t WsInetAddr(const std::string& text);

  // Handles a socket error: the error event when assigned decides the answer, otherwise the
  // error is raised.
  virtual int NotifyError(TWsSocket s, int code);
  virtual void NotifyAccept(TWsSocket s);
  virtual void NotifyConnect(TWsSocket s);
  virtual void NotifyDisconnect(TWsSocket s);
  virtual void NotifyRead(TWsSocket s);
  virtual void NotifyWrite(TWsSocket s);

  std::function<void(TWsSocket)> OnWsAccept, OnWsConnect, OnWsDisconnect, OnWsRead, OnWsWrite;
  std::function<int(TWsSocket, int)> OnWsError;

protected:
  virtual void StartupErrorHook() {}
  void RequireStartup() const;
  // A failed call's error, through NotifyError; would-block is none where allowed.
  int Checked(TWsSocket s, int result, bool wouldBlockIsFine);

private:
  struct Functions;
  std::unique_ptr<Functions> fn_;
  const TWsModule* module_ = nullptr;
  bool loaded_ = false;
  bool started_ = false;
  int startupError_ = 0;
};

class TSerWinsockDispatcher;

// The process-wide socket of the device layer: it owns the connections, one per open
// dispatcher, and the terminal type that Telnet connections report.
class TSerDeviceSocket : public TSerSocket {
public:
  explicit TSerDeviceSocket(const char* libraryName = "WS2_32.DLL");
  ~TSerDeviceSocket() override;

  const std::string& TerminalType() const { return terminalType_; }
  void SetTerminalType(const std::string& value) { terminalType_ = value; }
  std::recursive_mutex& Lock() { return lock_; }

  TWsConnection* AddConnection(TWsSocket s, uint32_t inputSize, uint32_t outputSize);
  // The connection of the socket (its own or its accepted one); null when none.
  TWsConnection* FindConnection(TWsSocket s);
  // Closes the connection's sockets and frees it: 0, or -1 when there is none.
  int RemoveConnection(TWsSocket s);

  // Looks at the connection's sockets and raises the notifications that are due: a listener's
  // new peer, a client's completed connect, received data (into the input buffer) and a closed
  // peer; then sends pending output.
  void PollConnection(TWsConnection& c);

  void NotifyAccept(TWsSocket s) override;
  void NotifyConnect(TWsSocket s) override;
  void NotifyDisconnect(TWsSocket s) override;
  void NotifyRead(TWsSocket s) override;

private:
  TSerWinsockDispatcher* DispatcherOf(TWsConnection& c) const;
  TWsSocket DataSocket(const TWsConnection& c) const;
  void MarkConnected(TWsConnection& c, bool connected);

  std::string terminalType_ = "vt100";
  std::recursive_mutex lock_;
  std::vector<std::unique_ptr<TWsConnection>> connections_;
  TWsSocket cachedSocket_ = WS_INVALID_SOCKET;
  TWsConnection* cachedConnection_ = nullptr;
};

// The device socket of the process: made by StartDeviceSocket (or on first use) and freed by
// StopDeviceSocket (or at the end of the program), once every port on the layer is closed.
TSerDeviceSocket& DeviceSocket();
void StartDeviceSocket();
void StopDeviceSocket();
