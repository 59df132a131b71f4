// A loopback TCP peer that keeps every byte its connections bring, in arrival order, and can
// answer each new connection first (a proxy's or an HTTP server's part).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "tests/support/scripted_http_server.h"

class CollectingPeer {
public:
  using Greeting = std::function<bool(ScriptedHttpServer::Connection&)>;
  explicit CollectingPeer(Greeting Greet = nullptr) : greet_(std::move(Greet)) {}
  ~CollectingPeer() { stop_ = true; }

  std::uint16_t Port() const { return server_.Port(); }
  int Accepted() const { return server_.Accepted(); }
  std::vector<std::string> Requests() { return server_.Requests(); }
  std::string Bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }
  int Closed() const { return closed_; }

private:
  Greeting greet_;
  std::mutex mutex_;
  std::string bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<int> closed_{0};
  ScriptedHttpServer server_{[this](ScriptedHttpServer::Connection& c, int) {
    if (greet_ && !greet_(c)) {
      c.Close();
      c.WaitClosed();
      ++closed_;
      return;
    }
    while (!stop_) {
      const std::string s = c.ReadBytes(65536, 30);
      if (!s.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_ += s;
      } else if (c.Closed()) {
        break;
      }
    }
    ++closed_;
  }};
};
