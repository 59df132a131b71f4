// Peers on the loopback address for network tests: a datagram socket that sends to and
// receives from the program's ports, and ports the system has just given out (every socket of
// a test binds 127.0.0.1 and port 0 or such a port, never another address).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class UdpPeer {
public:
  // Bound to 127.0.0.1 and the port (0: one the system picks).
  explicit UdpPeer(std::uint16_t port = 0);
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  bool Bound() const { return bound_; }
  std::uint16_t Port() const { return port_; }
  void SendTo(std::uint16_t port, const std::string& datagram) const;
  // One datagram, waiting for it while the thread's messages run; empty after the time-out.
  std::string Receive(int timeoutMs = 5000) const;

private:
  int fd_ = -1;
  bool bound_ = false;
  std::uint16_t port_ = 0;
};

// A datagram port the system has just given out and taken back, none of the avoided ones.
std::uint16_t FreeUdpPort(std::initializer_list<std::uint16_t> avoid = {});
// A stream port the system has just given out and taken back.
std::uint16_t FreeTcpPort();
