// A scripted HTTP server for client tests on a loopback ephemeral port. Every accepted connection
// runs the script on its own thread; the script reads requests (up to the empty line, plus
// a Content-Length body) and answers with raw bytes. Every request is recorded in order, and the
// accepted connections are counted. Sockets go through the platform's socket layer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/sockets/bsd_sockets.h"
#include "tests/support/socket_library.h"

// One acceptor thread takes connections and starts a worker per connection, which runs the script
// on a Connection of its own. The workers share the server: mutex_ guards the recorded requests,
// and stop_ ends the waits in reads and in the accept loop. A Connection refers to its server and
// does not own its socket, which stays open until the server is destroyed.
class ScriptedHttpServer {
public:
  class Connection {
  public:
    Connection(ScriptedHttpServer& Server, TWsSocket Socket) : server_(Server), socket_(Socket) {}
    // The next request, or "" when the peer closed or nothing came within TimeoutMs.
    std::string ReadRequest(int TimeoutMs = 3000) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
      for (;;) {
        if (server_.stop_) return {};
        auto end = pending_.find("\r\n\r\n");
        // Bytes after the empty line stay in pending_ for the next ReadRequest or ReadBytes, so
        // requests that arrive together are handed out one at a time.
        if (end != std::string::npos) {
          std::string request = pending_.substr(0, end + 4);
          pending_.erase(0, end + 4);
          server_.Record(request);
          return request;
        }
        // Receive also answers false after 50 quiet milliseconds, so only a closed peer or the
        // deadline ends the wait. The buffer is searched before the time is checked, so a request
        // already complete is returned even with a TimeoutMs of 0.
        if (std::chrono::steady_clock::now() >= deadline || !Receive(50)) {
          if (closed_ || std::chrono::steady_clock::now() >= deadline) return {};
        }
      }
    }
    // Exactly Count bytes (fewer when the peer closed or TimeoutMs passed), for binary peers.
    std::string ReadBytes(std::size_t Count, int TimeoutMs = 3000) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
      // Waiting in slices of 50 ms lets the loop notice stop_ soon, whatever TimeoutMs is.
      while (pending_.size() < Count && !server_.stop_ && std::chrono::steady_clock::now() < deadline)
        if (!Receive(50) && closed_) break;
      std::string out = pending_.substr(0, std::min(Count, pending_.size()));
      pending_.erase(0, out.size());
      return out;
    }
    // False when the peer is gone.
    bool Send(std::string_view Bytes) {
      std::size_t sent = 0;
      // send may take only part of the bytes, so the rest is offered again from where it stopped.
      while (sent < Bytes.size()) {
        int r = server_.fn_.send(socket_, Bytes.data() + sent, int(Bytes.size() - sent), 0);
        if (r <= 0) return false;
        sent += std::size_t(r);
      }
      return true;
    }
    // Ends the sending side only: the client sees the end of the answer, while the script can
    // still read what the client sends.
    void Close() { server_.fn_.shutdown(socket_, 1); }
    // Becomes true only when a read meets the end or an error; a failed Send does not set it.
    bool Closed() const { return closed_; }
    // Waits until the peer closes (or TimeoutMs passes).
    void WaitClosed(int TimeoutMs = 3000) {
      // Bytes that arrive during the wait are kept in pending_, not dropped.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
      while (!closed_ && !server_.stop_ && std::chrono::steady_clock::now() < deadline) Receive(50);
    }

  private:
    bool Receive(int WaitMs) {
      TWsFdSet set{};
      set.fd_count = 1;
      set.fd_array[0] = socket_;
      // The second field is in microseconds: 50 ms becomes 50000. WaitMs is meant to stay below
      // 1000, as the seconds are fixed at 0.
      TWsTimeVal tv{0, WaitMs * 1000};
      if (server_.fn_.select(0, &set, nullptr, nullptr, &tv) <= 0) return false;
      char buffer[4096];
      int r = server_.fn_.recv(socket_, buffer, sizeof buffer, 0);
      if (r <= 0) {
        closed_ = true;
        return false;
      }
      pending_.append(buffer, std::size_t(r));
      return true;
    }
    ScriptedHttpServer& server_;
    TWsSocket socket_;
    std::string pending_;
    bool closed_ = false;
  };

  using Script = std::function<void(Connection&, int Index)>;

  explicit ScriptedHttpServer(Script Run) : script_(std::move(Run)) {
    StartTestSockets();
    GetSocketFunction(fn_.socket, "socket");
    GetSocketFunction(fn_.bind, "bind");
    GetSocketFunction(fn_.listen, "listen");
    GetSocketFunction(fn_.accept, "accept");
    GetSocketFunction(fn_.recv, "recv");
    GetSocketFunction(fn_.send, "send");
    GetSocketFunction(fn_.select, "select");
    GetSocketFunction(fn_.shutdown, "shutdown");
    GetSocketFunction(fn_.closesocket, "closesocket");
    GetSocketFunction(fn_.getsockname, "getsockname");
    listener_ = fn_.socket(WS_AF_INET, WS_SOCK_STREAM, WS_IPPROTO_TCP);
    // The socket address as raw bytes: the family, port 0 in bytes 2 and 3 so that the system
    // picks a free one, then 127.0.0.1.
    std::uint8_t addr[16] = {WS_AF_INET, 0, 0, 0, 127, 0, 0, 1};
    fn_.bind(listener_, addr, sizeof addr);
    fn_.listen(listener_, 16);
    int len = sizeof addr;
    fn_.getsockname(listener_, addr, &len);
    // The port is in network order, high byte first: bytes 31 and 144 give 31 * 256 + 144 = 8080.
    port_ = std::uint16_t(addr[2] << 8 | addr[3]);
    // Started last, because AcceptLoop uses fn_ and listener_ at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~ScriptedHttpServer() {
    stop_ = true;
    // The acceptor is joined first, so workers_ and sockets_ can no longer grow while they are
    // walked. Sockets are closed only after the scripts using them have returned; a script that
    // does not return blocks the destructor here.
    acceptor_.join();
    for (auto& t : workers_) t.join();
    for (TWsSocket s : sockets_) fn_.closesocket(s);
    fn_.closesocket(listener_);
  }

  std::uint16_t Port() const { return port_; }
  int Accepted() const { return accepted_; }
  std::vector<std::string> Requests() {
    // A copy is handed out under the lock, since workers may still be recording.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

private:
  void Record(const std::string& Request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(Request);
  }
  void AcceptLoop() {
    while (!stop_) {
      TWsFdSet set{};
      set.fd_count = 1;
      set.fd_array[0] = listener_;
      // 20 ms per wait, so the loop sees stop_ soon even when no client connects.
      TWsTimeVal tv{0, 20000};
      if (fn_.select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
      TWsSocket s = fn_.accept(listener_, nullptr, nullptr);
      if (s == WS_INVALID_SOCKET) continue;
      // The first connection gets index 0, which lets a script answer each connection differently.
      int index = accepted_++;
      std::lock_guard<std::mutex> lock(mutex_);
      sockets_.push_back(s);
      workers_.emplace_back([this, s, index] {
        Connection c(*this, s);
        script_(c, index);
      });
    }
  }

  struct Fns {
    WsFn::socket socket;
    WsFn::bind bind;
    WsFn::listen listen;
    WsFn::accept accept;
    WsFn::recv recv;
    WsFn::send send;
    WsFn::select select;
    WsFn::shutdown shutdown;
    WsFn::closesocket closesocket;
    WsFn::getsockname getsockname;
  } fn_{};
  Script script_;
  TWsSocket listener_ = WS_INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<TWsSocket> sockets_;
  std::vector<std::string> requests_;
};
