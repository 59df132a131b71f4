/*
 * Turns inotify events on the file's directory into a blocking wait for one file name. The
 * constructor opens one descriptor for directory events and one as a cancel signal, and Wait polls
 * both. Cancel only writes to the second, so it can run while another thread sits in Wait.
 */
#include "platform/os/settings_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>

TSettingsWatch::TSettingsWatch(const std::string& FileName) : fileName_(FileName) {
  const std::filesystem::path path(FileName);
  baseName_ = path.filename().string();
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (inotify_ >= 0 && inotify_add_watch(inotify_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    close(inotify_);
    inotify_ = -1;
  }
}

TSettingsWatch::~TSettingsWatch() {
  if (inotify_ >= 0) close(inotify_);
  if (wake_ >= 0) close(wake_);
}

void TSettingsWatch::Cancel() {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
}

bool TSettingsWatch::Wait() {
  if (!Ok()) return false;
  alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
  for (;;) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if ((fds[0].revents & POLLIN) != 0) return false;  // cancelled (the count stays set)
    bool changed = false;
    // Drains the queue, so a burst of writes gives a single true; the non-blocking read ends the
    // loop once nothing is left.
    for (;;) {
      const ssize_t n = read(inotify_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // IN_CREATE alone does not count: the new file may still be empty, and its close or rename
        // is what matters.
        if (e->len > 0 && baseName_ == e->name && (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) changed = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (changed) return true;
  }
}
