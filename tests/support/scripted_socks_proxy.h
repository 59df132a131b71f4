// A one-connection SOCKS server on a loopback port, played by a test: it runs a script of steps
// (the exact bytes the client must send, then the answer, optionally after a pause), and then
// speaks as the target would (one line "target"), or, playing a broken server, closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pump.h"

class ScriptedProxy {
public:
  using Bytes = std::string;

  // One exchange: the bytes the client must send (none: just answer), and the answer.
  struct Step {
    Bytes expect, answer;
    int delayMs = 0;  // before the answer
  };

  static Bytes Of(std::initializer_list<int> bytes) {
    Bytes r;
    for (int b : bytes) r += static_cast<char>(b);
    return r;
  }

  explicit ScriptedProxy(std::vector<Step> steps, bool thenTarget = true)
      : steps_(std::move(steps)), thenTarget_(thenTarget) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedProxy() {
    thread_.join();
    ::close(listener_);
  }
  ScriptedProxy(const ScriptedProxy&) = delete;
  ScriptedProxy& operator=(const ScriptedProxy&) = delete;

  std::uint16_t Port() const { return port_; }
  // What the client sent where it differed from the script; empty when all matched.
  std::string mismatch;

private:
  Bytes Read(int fd, size_t count) {
    Bytes got;
    while (got.size() < count) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[512];
      const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - got.size()), 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Run() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    for (const Step& s : steps_) {
      const Bytes got = Read(fd, s.expect.size());
      if (got != s.expect) {
        for (unsigned char c : got) mismatch += std::to_string(c) + " ";
        break;
      }
      if (s.delayMs > 0) PeerPause(s.delayMs);  // a proxy that answers late
      ::send(fd, s.answer.data(), s.answer.size(), MSG_NOSIGNAL);
    }
    if (!thenTarget_) {
      ::close(fd);
      return;
    }
    if (mismatch.empty()) ::send(fd, "target\n", 7, MSG_NOSIGNAL);
    Read(fd, 1);  // until the client closes
    ::close(fd);
  }

  std::vector<Step> steps_;
  bool thenTarget_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};
