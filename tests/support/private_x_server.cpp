/*
 * Runs Xvfb as a child process and reads its display number from a pipe whose write end the child
 * inherits. The constructor ends either with display_ set and the child running, or with failure_
 * set and no child left. In the first case the destructor stops the child and reaps it.
 */
#include "private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

PrivateXServer::PrivateXServer(int TimeoutMs, const std::string& Screen) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    failure_ = "Xvfb is not installed (scripts/deps installs it)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    failure_ = "no pipe for the display number";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", Screen.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this end open, read would not report end of file if the child died.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    failure_ = "fork failed";
    return;
  }
  // The server writes its display number once it listens.
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    // Computed anew for each byte, so TimeoutMs limits the whole wait and not each poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failure_ = "Xvfb gave no display number in time";
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) {
      failure_ = "Xvfb ended without a display";
      break;
    }
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (failure_.empty() && !number.empty()) {
    display_ = ":" + number;
    return;
  }
  // Reached when a newline came with no digits before it.
  if (failure_.empty()) failure_ = "Xvfb gave no display number";
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Keeps the destructor from signalling a process that has already been reaped.
  pid_ = -1;
}

PrivateXServer::~PrivateXServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
