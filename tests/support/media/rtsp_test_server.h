// Starts tests/support/media/rtsp_test_server.py (a loopback RTSP server streaming a solid colour
// as RTP/JPEG) for the lifetime of the object. Port() is 0 when it could not start (no Python
// GStreamer RTSP server on this machine).
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class RtspTestServer {
public:
  explicit RtspTestServer(std::uint32_t Rgb = 0xFF8000, int Width = 64, int Height = 48) {
    const char* root = std::getenv("QV_TEST_SOURCE_DIR");
    if (root == nullptr) return;
    const std::string script = std::string(root) + "/tests/support/media/rtsp_test_server.py";
    int out[2];
    if (pipe(out) != 0) return;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%06X", Rgb & 0xFFFFFFu);
    const std::string w = std::to_string(Width), h = std::to_string(Height);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test process
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      // The system Python: the one the distribution's GStreamer bindings belong to.
      execl("/usr/bin/python3", "python3", script.c_str(), colour, w.c_str(), h.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      return;
    }
    FILE* f = fdopen(out[0], "r");
    unsigned port = 0;
    if (f == nullptr || std::fscanf(f, "%u", &port) != 1) port = 0;
    if (f) std::fclose(f);
    port_ = static_cast<std::uint16_t>(port);
  }
  ~RtspTestServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  RtspTestServer(const RtspTestServer&) = delete;
  RtspTestServer& operator=(const RtspTestServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + "/test"; }

private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};
