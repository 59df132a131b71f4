// The dispatcher of the TCP device layer: a port's data travels over one TCP connection (as a
// client that connects to the remote address, or as a server that listens on the local
// address and takes one peer), optionally with Telnet option handling. A 50 ms timer on the
// thread that opened the port runs the service pass: socket events, the dispatch ring and the
// triggers. Ports select this layer only by making the dispatcher themselves
// (TSerCustomComPort::CreateDispatcher); DeviceLayer offers the serial device alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "serial/dispatcher.h"
#include "serial/winsock/ser_socket.h"

// Port-window notifications of the layer (message 0x0B11): its WParam says what happened.
constexpr UINT APW_SOCKETNOTIFY = 0x0B11;
enum : WPARAM { snAccept = 8, snConnect = 16, snClosed = 32, snPeerClosed = 48 };

class TSerWinsockDispatcher : public TSerBaseDispatcher {
public:
  explicit TSerWinsockDispatcher(TSerCustomComPort* owner);
  ~TSerWinsockDispatcher() override;

  // Addresses as dotted IPv4 text and port numbers.
  void SetRemoteAddress(const std::string& address, uint16_t port);
  void SetLocalAddress(const std::string& address, uint16_t port);
  bool ClientMode = false;
  bool Telnet = false;
  // Asked when a peer connects to the listener: true keeps it. Unset, the port window is asked
  // with message 0x0B11 (WParam 8) and must answer 1.
  std::function<bool()> OnAcceptPeer;

  // The port number the socket is bound to (the system's choice for port 0); 0 while closed.
  uint16_t BoundPort();
  bool Connected();
  int PumpDispatcher() override;
  // One service pass (see the class comment); without trigger checks only the data moves.
  void ServiceSocket(bool checkTriggers);

protected:
  int LineFunction(uint32_t) override { return 0; }
  int PurgeQueue(int which) override;
  uint32_t TakeDeviceErrors(TCommQueueStatus& status) override;
  int ReadFailed(int) override { return 0; }
  int ReadControlBlock(TDeviceControlBlock& block) override;
  int ReadReceived(uint8_t* buffer, uint32_t size) override;
  int WriteControlBlock(const TDeviceControlBlock&) override { return 0; }
  int QueueOutput(const uint8_t* block, uint32_t length) override;
  bool SetQueueSizes(uint32_t inSize, uint32_t outSize) override;
  void StartThreads() override;
  void StopThreads() override;
  uint32_t OutputUsed() override;
  uint32_t ReceiveQueueUsed() override;
  int OpenDevice(const std::string& name) override;
  int CloseDevice() override;
  uint8_t DeviceModemLines() override;

private:
  friend class TSerDeviceSocket;
  TWsConnection* Connection();
  // Tells the port window (message 0x0B11); answers its result (0 without a window).
  LRESULT NotifyPort(WPARAM what);
  bool AskAccept();

  bool busy_ = false;
  TWsSockAddrIn remote_;
  TWsSockAddrIn local_;
  HWND window_ = 0;
  bool connected_ = false;
};
