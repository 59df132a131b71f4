#include "tests/support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/pump.h"

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Binds the socket to 127.0.0.1 and the port; the port it got (0 when binding failed).
std::uint16_t BindLoopback(int fd, std::uint16_t port) {
  sockaddr_in address = Loopback(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

UdpPeer::UdpPeer(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  port_ = BindLoopback(fd_, port);
  bound_ = port_ != 0;
}

UdpPeer::~UdpPeer() {
  if (fd_ >= 0) ::close(fd_);
}

void UdpPeer::SendTo(std::uint16_t port, const std::string& datagram) const {
  const sockaddr_in to = Loopback(port);
  ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::string UdpPeer::Receive(int timeoutMs) const {
  std::string datagram;
  PumpUntil(
      [&] {
        pollfd p{fd_, POLLIN, 0};
        // A poll time-out of 0 returns at once, so the thread's messages are not held up; false
        // means try again.
        if (::poll(&p, 1, 0) <= 0) return false;
        char buffer[9000];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // An empty datagram (n = 0) also ends the wait, and its result looks the same as a
        // time-out.
        if (n >= 0) datagram.assign(buffer, static_cast<std::size_t>(n));
        return true;
      },
      timeoutMs);
  return datagram;
}

std::uint16_t FreeUdpPort(std::initializer_list<std::uint16_t> avoid) {
  for (;;) {
    // The temporary peer is destroyed at the end of this statement, so its port is released before
    // the check.
    const std::uint16_t port = UdpPeer().Port();
    if (port != 0 && std::find(avoid.begin(), avoid.end(), port) == avoid.end()) return port;
  }
}

std::uint16_t FreeTcpPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const std::uint16_t port = BindLoopback(fd, 0);
  ::close(fd);
  return port;
}
