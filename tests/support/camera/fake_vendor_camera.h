// A fake vendor camera on loopback: records the path and query of every request in order and
// answers each with a canned text chosen by the test (200 with the text; 404 when the answer
// function gives nullopt). Works with any dialect: the test decides the answer format.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_ip_camera_api.h"
#include "tests/support/scripted_http_server.h"

class FakeVendorCamera {
public:
  using Answer = std::function<std::optional<std::string>(const std::string& PathAndQuery)>;

  explicit FakeVendorCamera(Answer Fn = nullptr) : answer_(std::move(Fn)) {}

  std::uint16_t Port() const { return server_.Port(); }
  // Paths with their queries, in the order they came.
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }
  void SetAnswer(Answer Fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(Fn);
  }
  // Runs (on the server thread) when a request came, before it is answered.
  std::function<void(const std::string& PathAndQuery)> OnRequest;

  // A camera pointed at this server with the dialect chosen by Flags/Variant.
  void Point(TVsCamera& Camera, std::uint16_t Flags, std::uint8_t Variant = 0) {
    RegisterVendorInterfaces();
    Aim(Camera, Flags, Variant);
  }
  // The same where the program has registered the vendor interfaces itself.
  void Aim(TVsCamera& Camera, std::uint16_t Flags, std::uint8_t Variant = 0) {
    Camera.SetCameraHost("127.0.0.1");
    Camera.SetCameraPort(Port());
    Camera.SetModelFlags(Flags);
    Camera.SetApiVariant(Variant);
    Camera.SetAccessLevel(uaAdmin);
    Camera.SetSearchHTTPTimeOut(vstShort);
  }

private:
  void Serve(ScriptedHttpServer::Connection& C) {
    for (;;) {
      const std::string request = C.ReadRequest(5000);
      if (request.empty()) return;
      const std::size_t sp1 = request.find(' ');
      const std::size_t sp2 = request.find(' ', sp1 + 1);
      const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
      Answer fn;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(path);
        fn = answer_;
      }
      if (OnRequest) OnRequest(path);
      const std::optional<std::string> body = fn ? fn(path) : std::optional<std::string>(std::string("ok"));
      const std::string status = body ? "200 OK" : "404 Not Found";
      const std::string text = body.value_or("");
      if (!C.Send("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                  std::to_string(text.size()) + "\r\n\r\n" + text))
        return;
    }
  }

  std::mutex mutex_;
  std::vector<std::string> paths_;
  Answer answer_;
  ScriptedHttpServer server_{[this](ScriptedHttpServer::Connection& C, int) { Serve(C); }};
};

// Gives the camera a resolution or frame rate as loaded settings do: stored without asking the
// device (an IP camera with a host asks it otherwise).
inline void LoadResolution(TVsCamera& Camera, TVsVideoResolution Value) {
  Camera.BeginLoading();
  Camera.SetVideoResolution(Value);
  Camera.Loaded();
}
inline void LoadFrameRate(TVsCamera& Camera, double Value) {
  Camera.BeginLoading();
  Camera.SetFramePerSec(Value);
  Camera.Loaded();
}

// The part of a URL after host and port ("/path?query").
inline std::string PathOf(const std::string& Url) {
  const std::size_t scheme = Url.find("://");
  const std::size_t slash = Url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? std::string() : Url.substr(slash);
}
