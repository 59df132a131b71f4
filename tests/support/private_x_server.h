// A private X server (Xvfb) for tests that meet other X clients: the server picks a free display
// number itself (-displayfd), so tests that run in parallel never share or fight over one.
#pragma once

#include <string>
#include <sys/types.h>

class PrivateXServer {
public:
  // Starts the server with one screen of the given size ("WxHxDepth") and waits until it takes
  // connections (at most TimeoutMs).
  explicit PrivateXServer(int TimeoutMs = 15000, const std::string& Screen = "800x600x24");
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool Started() const { return !display_.empty(); }
  // ":N" while started.
  const std::string& Display() const { return display_; }
  // Why the server is not there (no Xvfb, it failed, it did not answer in time).
  const std::string& Failure() const { return failure_; }

private:
  pid_t pid_ = -1;
  std::string display_, failure_;
};
