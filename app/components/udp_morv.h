// TUDPMorv: the UDP component through which the program takes and sends its datagrams (byte
// frames, JSON messages, COSA telegrams). One IPv4 socket bound to RxPort on all local
// addresses; each received datagram goes to OnReceive on the GUI thread, one at a time;
// SendData sends to TxIPAddr:TxPort. Failures go to OnError with the component's own texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/component.h"

class TUdpSocket;

// Host: the sender's address as dotted text; Port: the sender's port; Buffer and Size: the
// datagram (valid only during the call).
using EUDPOnReceive = std::function<void(const std::string& Host, std::uint16_t Port, const char* Buffer, int Size)>;
using EUDPOnError = std::function<void(int ErrorNo, const std::string& Msg)>;

class TUDPMorv : public TComponent {
public:
  static constexpr int BufferSize = 8192;

  // Defaults: inactive, RxPort 65001, TxPort 65000, TxIPAddr "localhost", and handlers that
  // show the datagram or the error in a message box.
  explicit TUDPMorv(TComponent* AOwner = nullptr);
  // Closes the socket when active.
  ~TUDPMorv() override;

  bool Active() const { return active_; }
  // True opens and binds the socket (reporting a failure through OnError and staying
  // inactive), false closes it.
  void SetActive(bool value);

  std::uint16_t RxPort() const { return rx_port_; }
  // Takes effect at the next open.
  void SetRxPort(std::uint16_t value) { rx_port_ = value; }
  std::uint16_t TxPort() const { return tx_port_; }
  void SetTxPort(std::uint16_t value) { tx_port_ = value; }
  const std::string& TxIPAddr() const { return tx_ip_addr_; }
  void SetTxIPAddr(std::string value);

  // The local port the open socket is bound to (RxPort, or the one the system chose for
  // RxPort 0); 0 while inactive.
  std::uint16_t BoundPort() const;

  // Sends count bytes as one datagram to TxIPAddr:TxPort; the number of bytes sent, or 0
  // after a failure (reported through OnError).
  int SendData(const char* buffer, int count);
  int SendData(std::string_view data) { return SendData(data.data(), static_cast<int>(data.size())); }

  EUDPOnReceive OnReceive;
  EUDPOnError OnError;

private:
  void OpenSocket();
  void CloseSocket();
  void SocketReadReady();
  void Error(int error_no, const std::string& message);
  // The address of TxIPAddr; false when it is neither dotted nor a known host.
  bool TargetAddress(std::uint32_t& address);

  bool active_ = false;
  std::uint16_t rx_port_ = 65001;
  std::uint16_t tx_port_ = 65000;
  std::string tx_ip_addr_ = "localhost";
  int size_limit_ = BufferSize;
  std::unique_ptr<TUdpSocket> socket_;
  // A dotted TxIPAddr means the same every time: parsed once, when it is set.
  bool target_dotted_ = false;
  std::uint32_t target_address_ = 0;
};

// A 32-bit IPv4 address in network byte order as dotted text, first octet first.
std::string IPAddrToStr(std::uint32_t address);
// A dotted IPv4 address, or else the first address of the host name (network byte order);
// false when neither gives one.
bool ResolveHostAddr(const std::string& host, std::uint32_t& address);
// The English text of a Winsock error number; empty for numbers outside the table.
std::string WinsockErrorText(int code);
