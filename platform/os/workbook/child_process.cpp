/*
 * Forks a child that runs the given work and writes one tagged message into a pipe, while the
 * parent reads that pipe under a deadline and a size cap. The parent then kills the child if it
 * gave up on it, reaps it, and turns what happened into a result or an EWorkbookError. The first
 * byte of the message tells a result from an error text, so even an empty result sends one byte.
 */
#include "platform/os/workbook/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>

namespace {

// The answer's first byte: the work's result follows, or its error message.
constexpr char kAnswer = 'O';
constexpr char kError = 'E';

// A write may take fewer bytes than offered, so the loop goes on from where the last one ended. On
// failure it returns silently; the parent judges by what arrived.
void WriteAll(int Fd, const std::string& Bytes) {
  std::size_t done = 0;
  while (done < Bytes.size()) {
    const ssize_t n = write(Fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

[[noreturn]] void RunChild(const std::function<std::string()>& Work, int Fd) {
  std::string out;
  try {
    // Work runs before out is assigned, so an exception leaves no half-built answer and the
    // handler replaces it with the error form.
    out = kAnswer + Work();
  } catch (const std::exception& e) {
    out = std::string(1, kError) + e.what();
  }
  WriteAll(Fd, out);
  close(Fd);
  // No exit handlers and no destructors of the parent's objects run in the child.
  _exit(0);
}

enum class TReadEnd { Complete, TimedOut, TooLarge };

// Collects bytes until the child closes its end. The deadline is fixed once and the remaining time
// is worked out anew in each round, so a child that trickles bytes cannot stretch it.
TReadEnd ReadAnswer(int Fd, int TimeoutMs, std::uint64_t MaxBytes, std::string& Bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return TReadEnd::TimedOut;
    pollfd p{Fd, POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready == 0 ? TReadEnd::TimedOut : TReadEnd::Complete;
    const ssize_t n = read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return TReadEnd::Complete;
    // The extra one is the marker byte: with MaxBytes 10, a message of 11 bytes passes and one of
    // 12 is refused before it is appended.
    if (Bytes.size() + std::uint64_t(n) > MaxBytes + 1) return TReadEnd::TooLarge;
    Bytes.append(buffer, std::size_t(n));
  }
}

int WaitForChild(pid_t Pid) {
  int status = 0;
  while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string RunInChildProcess(const std::function<std::string()>& Work, int TimeoutMs, std::uint64_t MaxBytes) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw EWorkbookError("Cannot start the workbook reader");
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    throw EWorkbookError("Cannot start the workbook reader");
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(Work, fds[1]);
  }
  // The parent must drop its copy of the write end, or read would not see the end of the data
  // after the child exits.
  close(fds[1]);
  std::string bytes;
  const TReadEnd end = ReadAnswer(fds[0], TimeoutMs, MaxBytes, bytes);
  close(fds[0]);
  // Killing comes before waiting: a child that hangs would otherwise block waitpid for good. The
  // wait also reaps the killed child.
  if (end != TReadEnd::Complete) kill(pid, SIGKILL);
  const int status = WaitForChild(pid);
  // Timeout and size are tested before the signal, since the parent's own SIGKILL would otherwise
  // be reported as a damaged workbook.
  if (end == TReadEnd::TimedOut) throw EWorkbookError("The workbook reader did not finish in time");
  if (end == TReadEnd::TooLarge) throw EWorkbookError("Workbook too large");
  if (WIFSIGNALED(status))
    throw EWorkbookError("Damaged workbook: the reader stopped with signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty())
    throw EWorkbookError("Damaged workbook: the reader stopped");
  if (bytes[0] == kError) throw EWorkbookError(bytes.substr(1));
  if (bytes[0] != kAnswer) throw EWorkbookError("Damaged workbook: the reader stopped");
  return bytes.substr(1);
}
