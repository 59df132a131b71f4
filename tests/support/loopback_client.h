// A plain blocking socket client for driving servers on the loopback address in tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

// Holds one TCP connection to the loopback address and hands received text out line by line.
// Received bytes collect in a buffer shared by ReadLine and WaitClosed, so data that arrives while
// waiting for the close can still be read as lines afterwards. Timeouts apply to these two waits;
// connecting and sending block.
class LoopbackClient {
public:
  LoopbackClient() = default;
  LoopbackClient(uint16_t port, bool ipv6 = false) { Connect(port, ipv6); }
  ~LoopbackClient() { Close(); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool Connect(uint16_t port, bool ipv6 = false) {
    Close();
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    int rc;
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      // The IPv6 constant is already in network byte order, whereas INADDR_LOOPBACK below needs
      // htonl.
      a.sin6_addr = in6addr_loopback;
      rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Closing resets the descriptor to -1, which turns the result below into false.
    if (rc != 0) Close();
    return fd_ >= 0;
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool Send(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      // send may take only part of the data, so the loop goes on from done. MSG_NOSIGNAL makes a
      // connection closed by the peer an error return instead of a SIGPIPE that would end the test
      // program.
      const ssize_t n = ::send(fd_, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // One line without its CR LF; empty with TimedOut() or Closed() set when none came.
  std::string ReadLine(int timeoutMs = 5000) {
    timedOut_ = false;
    // One deadline for the whole call: data trickling in without a line end does not extend it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // The buffer is searched before closed_ is checked, so lines received before the close are
      // still delivered. After "a\r\nb" and a close, the first call gives a, the next gives an
      // empty string, and b stays in Pending().
      const auto pos = pending_.find("\r\n");
      if (pos != std::string::npos) {
        std::string line = pending_.substr(0, pos);
        pending_.erase(0, pos + 2);
        return line;
      }
      if (closed_) return {};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Fill(static_cast<int>(left.count()))) {
        // Fill fails both on a timeout and on a close; closed_ tells them apart.
        if (!closed_) timedOut_ = true;
        return {};
      }
    }
  }

  // Waits until the server closes the connection (true) or the time runs out (false).
  bool WaitClosed(int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      // The result is not needed: the loop checks closed_ and the remaining time itself.
      Fill(static_cast<int>(left.count()));
    }
    return true;
  }

  bool TimedOut() const { return timedOut_; }
  bool Closed() const { return closed_; }
  const std::string& Pending() const { return pending_; }

private:
  bool Fill(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // Zero means the peer ended its side and a negative value an error; both count as closed.
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string pending_;
  bool closed_ = false;
  bool timedOut_ = false;
};
