/*
 * Carries a port's data over one TCP connection by implementing the base dispatcher's device
 * operations on the shared device socket. OpenDevice only makes the socket; SetQueueSizes binds
 * it, connects or listens, and registers the connection, so addresses and mode flags must be set
 * before that. StartThreads then makes a hidden window whose timer drives ServiceSocket, which
 * polls the socket, moves received bytes to the dispatch buffer and checks triggers. The queue
 * operations take the device socket's lock before they touch the connection, and find none when
 * the device is closed or was never set up.
 */
#include "serial/winsock/winsock_dispatcher.h"

#include "platform/base/exception.h"
#include "platform/os/system_errors.h"
#include "serial/com_port.h"
#include "serial/errors.h"

namespace {

constexpr uintptr_t kServiceTimer = 1;
constexpr uint32_t kServiceMs = 50;

}  // namespace

TSerWinsockDispatcher::TSerWinsockDispatcher(TSerCustomComPort* owner) : TSerBaseDispatcher(owner) {}

// The timer stops first, so that no service pass can start while the device is being closed.
TSerWinsockDispatcher::~TSerWinsockDispatcher() {
  StopThreads();
  if (DeviceValid()) CloseDevice();
}

// Both values are kept in network order and are read only by SetQueueSizes, so a change made while
// the port is open leaves the current connection as it is.
void TSerWinsockDispatcher::SetRemoteAddress(const std::string& address, uint16_t port) {
  TSerDeviceSocket& socket = DeviceSocket();
  remote_.Address = socket.WsInetAddr(address);
  remote_.Port = socket.WsHtons(port);
}

void TSerWinsockDispatcher::SetLocalAddress(const std::string& address, uint16_t port) {
  TSerDeviceSocket& socket = DeviceSocket();
  local_.Address = socket.WsInetAddr(address);
  local_.Port = socket.WsHtons(port);
}

uint16_t TSerWinsockDispatcher::BoundPort() {
  if (!DeviceValid()) return 0;
  TWsSockAddrIn bound;
  TSerDeviceSocket& socket = DeviceSocket();
  if (socket.WsLocalAddress(deviceHandle_, bound) != 0) return 0;
  return socket.WsHtons(bound.Port);  // the swap is its own inverse
}

bool TSerWinsockDispatcher::Connected() {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  return connected_;
}

TWsConnection* TSerWinsockDispatcher::Connection() {
  return DeviceValid() ? DeviceSocket().FindConnection(deviceHandle_) : nullptr;
}

// SendMessage waits for the window's answer, which AskAccept relies on. LParam carries the
// device's own handle, for a listener too, not the accepted peer's.
LRESULT TSerWinsockDispatcher::NotifyPort(WPARAM what) {
  if (owner_ == nullptr || owner_->ComWindow() == 0) return 0;
  return SendMessage(owner_->ComWindow(), APW_SOCKETNOTIFY, what, static_cast<LPARAM>(deviceHandle_));
}

bool TSerWinsockDispatcher::AskAccept() {
  inDelivery_ = true;
  // Without a handler only an answer of exactly 1 keeps the peer, so a port with no window refuses
  // it.
  const bool keep = OnAcceptPeer ? OnAcceptPeer() : NotifyPort(snAccept) == 1;
  inDelivery_ = false;
  return keep;
}

// ---------------------------------------------------------------------------------------------
// Device operations

int TSerWinsockDispatcher::OpenDevice(const std::string&) {
  // The device name is ignored. A failure becomes -1 with the code left as the last system error,
  // so the exception does not reach the caller.
  TSerDeviceSocket& socket = DeviceSocket();
  try {
    return socket.WsNewStreamSocket();
  } catch (const ESerSocketException& e) {
    SetLastSystemError(e.ErrorCode());
    return -1;
  }
}

bool TSerWinsockDispatcher::SetQueueSizes(uint32_t inSize, uint32_t outSize) {
  TSerDeviceSocket& socket = DeviceSocket();
  std::lock_guard<std::recursive_mutex> lock(socket.Lock());
  int failure = 0;
  // While the line is set up, errors are recorded in failure rather than raised. The device socket
  // is shared, so the earlier handler is put back on success and on failure alike.
  const auto previousHandler = socket.OnWsError;
  socket.OnWsError = [&failure](TWsSocket, int code) {
    failure = code;
    return WS_SOCKET_ERROR;
  };
  const int on = 1;
  const TWsSocket s = deviceHandle_;
  // The address-reuse option has to precede the bind to have effect. Connect and listen are judged
  // by the recorded failure, not by their result, since a non-blocking connect normally returns an
  // error while it is still in progress.
  const bool ok = socket.WsSetOption(s, WS_SOL_SOCKET, WS_SO_REUSEADDR, &on, sizeof on) == 0 &&
                  socket.WsBind(s, local_) == 0 &&
                  (ClientMode ? (socket.WsConnect(s, remote_), failure == 0) : (socket.WsListen(s, 5), failure == 0));
  socket.OnWsError = previousHandler;
  if (!ok) {
    SetLastSystemError(failure != 0 ? failure : socket.WsLastError());
    return false;
  }
  TWsConnection* c = socket.AddConnection(s, inSize, outSize);
  c->ClientMode = ClientMode;
  c->Telnet = Telnet;
  c->Dispatcher = this;
  // Translates the socket's results into the RawSend contract. A server sends to its accepted
  // peer, not to the listener. Before the connection is up the answer is 0, so early output waits
  // in the buffer instead of failing.
  c->RawSend = [&socket, c](const uint8_t* data, int length) {
    const TWsSocket to = c->ClientMode ? c->Socket : c->AcceptedSocket;
    if (c->State != 1 || to == WS_INVALID_SOCKET) return 0;
    const int r = socket.WsSend(to, data, length, 0);
    return r == WS_SOCKET_ERROR ? (socket.WsLastError() == kWsWouldBlock ? 0 : -1) : r;
  };
  c->OnLog = [this](uint16_t subType, uint32_t value, const std::string& data) {
    RecordDispatchEntry(ltTelnet, subType, static_cast<uint32_t>(data.size()), data.data(), value);
  };
  return true;
}

int TSerWinsockDispatcher::CloseDevice() {
  TSerDeviceSocket& socket = DeviceSocket();
  std::lock_guard<std::recursive_mutex> lock(socket.Lock());
  connected_ = false;
  const int result = socket.RemoveConnection(deviceHandle_);
  if (result != 0 && deviceHandle_ >= 0) socket.WsClose(deviceHandle_);  // opened, never set up
  deviceHandle_ = -1;
  return 0;
}

int TSerWinsockDispatcher::PurgeQueue(int which) {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  // Selector 0 discards output and every other value discards input.
  if (TWsConnection* c = Connection()) {
    if (which == 0)
      c->PurgeOutput();
    else
      c->PurgeInput();
  }
  return 0;
}

uint32_t TSerWinsockDispatcher::TakeDeviceErrors(TCommQueueStatus& status) {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  TWsConnection* c = Connection();
  status.InQueue = c ? c->InputWaiting() : 0;
  status.OutQueue = c ? c->OutputPending() : 0;
  return 0;
}

int TSerWinsockDispatcher::ReadControlBlock(TDeviceControlBlock& block) {
  // No serial line stands behind the socket, so fixed settings of 19200 baud, 8N1 are reported.
  // WriteControlBlock accepts settings without keeping them.
  block = TDeviceControlBlock();
  block.BaudRate = 19200;
  block.ByteSize = 8;
  block.Parity = dcb::NoParity;
  block.StopBits = dcb::OneStopBit;
  return 0;
}

int TSerWinsockDispatcher::ReadReceived(uint8_t* buffer, uint32_t size) {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  TWsConnection* c = Connection();
  return c != nullptr && c->State == 1 ? c->Receive(buffer, size) : 0;
}

int TSerWinsockDispatcher::QueueOutput(const uint8_t* block, uint32_t length) {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  TWsConnection* c = Connection();
  if (c == nullptr) return 0;
  // The whole block or nothing, so that a caller never loses the tail of a block unnoticed.
  const uint32_t worst = c->Telnet ? 2 * length : length;
  // Telnet can double every byte, so the test uses that worst case. With a queue size of 1000 and
  // nothing pending the room is 5096: a Telnet block of 2500 needs at most 5000 and goes in, one
  // of 2600 might need 5200 and is refused with 0.
  if (worst > outQueueSize_ + 4096 - c->OutputPending()) return 0;
  return c->Send(block, length);
}

uint32_t TSerWinsockDispatcher::OutputUsed() {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  TWsConnection* c = Connection();
  // The connection's buffer has a reserve beyond the queue size, so the count is capped: 1500
  // pending bytes in a queue of 1000 are reported as 1000.
  return c ? std::min(c->OutputPending(), outQueueSize_) : 0;
}

uint32_t TSerWinsockDispatcher::ReceiveQueueUsed() {
  std::lock_guard<std::recursive_mutex> lock(DeviceSocket().Lock());
  TWsConnection* c = Connection();
  return c != nullptr && c->State == 1 ? c->InputWaiting() : 0;
}

uint8_t TSerWinsockDispatcher::DeviceModemLines() { return Connected() ? msDCD : 0; }

// ---------------------------------------------------------------------------------------------
// Service

void TSerWinsockDispatcher::StartThreads() {
  if (threadsStarted_) throw Exception("Dispatcher already started");
  window_ = AllocateHWnd([this](TMessage& m) {
    if (m.Msg == WM_TIMER || (m.Msg == APW_SOCKETNOTIFY && static_cast<int>(m.WParam) == deviceHandle_))
      ServiceSocket(true);
  });
  // On failure the window is freed and threadsStarted_ stays false, so a later StopThreads does
  // nothing and a new start can be tried.
  if (window_ == 0 || SetTimer(window_, kServiceTimer, kServiceMs) == 0) {
    if (window_ != 0) DeallocateHWnd(window_);
    window_ = 0;
    throw Exception("Resource not available");
  }
  threadsStarted_ = true;
}

void TSerWinsockDispatcher::StopThreads() {
  if (!threadsStarted_) return;
  threadsStarted_ = false;
  KillTimer(window_, kServiceTimer);
  DeallocateHWnd(window_);
  window_ = 0;
}

int TSerWinsockDispatcher::PumpDispatcher() {
  ServiceSocket(false);
  return 0;
}

void TSerWinsockDispatcher::ServiceSocket(bool checkTriggers) {
  // Handlers and window messages sent during a pass can lead back here; the nested call returns at
  // once.
  if (busy_) return;
  busy_ = true;
  if (closePending_) {
    busy_ = false;
    ReleaseBuffers();
    return;
  }
  {
    TSerDeviceSocket& socket = DeviceSocket();
    const auto previousHandler = socket.OnWsError;
    // A socket error on the line ends the connection; the port window hears of it.
    socket.OnWsError = [this](TWsSocket, int code) {
      NotifyPort(static_cast<WPARAM>(code));
      return WS_SOCKET_ERROR;
    };
    if (TWsConnection* c = Connection()) socket.PollConnection(*c);
    socket.OnWsError = previousHandler;
  }
  RefreshLineError();
  if (ReceiveQueueUsed() > 0) FillDispatchBuffer();
  if (!checkTriggers || InDelivery()) {
    RecordDispatchEntry(ltService, 0, 0, nullptr, 0);
  } else {
    {
      TCriticalSectionGuard g(generalLock_);
      statusHit_ = false;
    }
    // Repeats as long as a trigger fires, and stops early once a close is pending.
    while (!closePending_ && CheckAllTriggers()) {
    }
    ResetStatusHits();
  }
  busy_ = false;
  // A close that became pending during the pass releases the buffers only now, when the pass no
  // longer uses them.
  if (closePending_) ReleaseBuffers();
}
