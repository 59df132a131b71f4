// A UDP receiver on a loopback ephemeral port, through the platform's socket layer: datagrams are
// read one at a time with a time-out.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/os/sockets/bsd_sockets.h"
#include "tests/support/socket_library.h"

class LoopbackUdpReceiver {
public:
  LoopbackUdpReceiver() {
    StartTestSockets();
    GetSocketFunction(fn_.socket, "socket");
    GetSocketFunction(fn_.bind, "bind");
    GetSocketFunction(fn_.recv, "recv");
    GetSocketFunction(fn_.select, "select");
    GetSocketFunction(fn_.closesocket, "closesocket");
    GetSocketFunction(fn_.getsockname, "getsockname");
    socket_ = fn_.socket(WS_AF_INET, WS_SOCK_DGRAM, WS_IPPROTO_UDP);
    // Raw IPv4 socket address: family in bytes 0 and 1 (low byte first), port in 2 and 3 (0 lets
    // the system choose), address in 4 to 7.
    std::uint8_t addr[16] = {WS_AF_INET, 0, 0, 0, 127, 0, 0, 1};
    fn_.bind(socket_, addr, sizeof addr);
    int len = sizeof addr;
    fn_.getsockname(socket_, addr, &len);
    // The port is stored high byte first: 0x9C, 0x40 gives 0x9C40, which is 40000.
    port_ = std::uint16_t(addr[2] << 8 | addr[3]);
  }
  ~LoopbackUdpReceiver() { fn_.closesocket(socket_); }
  LoopbackUdpReceiver(const LoopbackUdpReceiver&) = delete;
  LoopbackUdpReceiver& operator=(const LoopbackUdpReceiver&) = delete;

  std::uint16_t Port() const { return port_; }
  // The next datagram, or "" when none came within TimeoutMs.
  std::string Receive(int TimeoutMs = 3000) {
    TWsFdSet set{};
    set.fd_count = 1;
    set.fd_array[0] = socket_;
    // Seconds and microseconds: 3500 ms becomes 3 and 500000.
    TWsTimeVal tv{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
    if (fn_.select(0, &set, nullptr, nullptr, &tv) <= 0) return {};
    char buffer[65536];
    const int r = fn_.recv(socket_, buffer, sizeof buffer, 0);
    return r > 0 ? std::string(buffer, std::size_t(r)) : std::string();
  }

private:
  struct Fns {
    WsFn::socket socket;
    WsFn::bind bind;
    WsFn::recv recv;
    WsFn::select select;
    WsFn::closesocket closesocket;
    WsFn::getsockname getsockname;
  } fn_{};
  TWsSocket socket_ = WS_INVALID_SOCKET;
  std::uint16_t port_ = 0;
};
