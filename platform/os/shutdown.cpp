/*
 * Passes the request to the installed handler or else runs the command and blocks until it ends,
 * taking exit code 0 as acceptance.
 */
#include "platform/os/shutdown.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {
TShutdownHandler gHandler;

bool RunCommand(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  // The pointers borrow from command, which must hold at least the program name and outlive the
  // spawn.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Retried after a signal, so the child is still reaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

std::vector<std::string> SystemShutdownCommand() { return {"systemctl", "poweroff"}; }

TShutdownHandler SetShutdownHandler(TShutdownHandler Handler) {
  TShutdownHandler previous = std::move(gHandler);
  gHandler = std::move(Handler);
  return previous;
}

bool RequestSystemShutdown() {
  if (gHandler) return gHandler();
  return RunCommand(SystemShutdownCommand());
}
