/*
 * Lets a test play a serial device on the master of a pseudo-terminal while the program opens the
 * slave by its path, and reads back the line settings made there. The settings helpers write to
 * the default settings file, so a ScopedConfigHome has to exist before they are called. Failures
 * are reported to the running test, not thrown.
 */
#include "serial_line_util.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"

namespace {
using Clock = SteadyClock;
}  // namespace

LinePty::LinePty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave can be opened only after grantpt and unlockpt. An early return leaves SlavePath
  // empty.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << errno;
    return;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    ADD_FAILURE() << "ptsname failed";
    return;
  }
  slavePath_ = name;
  // Held open so that the line settings can be read back.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) ADD_FAILURE() << "cannot open " << name;
}

LinePty::~LinePty() { Unplug(); }

void LinePty::Unplug() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  // Makes a second call harmless: the destructor calls this again after a test has unplugged the
  // device.
  master_ = slave_ = -1;
}

void LinePty::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A terminal may take only part of the bytes, hence the loop. Zero counts as failure too, or
    // it would never end.
    ASSERT_GT(n, 0) << "write to the master failed: " << errno;
    done += static_cast<size_t>(n);
  }
}

std::string LinePty::ReadAvailable() {
  std::string result;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    result.append(buffer, static_cast<size_t>(n));
  }
  return result;
}

uint32_t LineBaud(int fd) {
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) return 0;
  // termios2 holds the rate as a plain number, such as 19200, not as a B constant.
  return t.c_ospeed;
}

unsigned LineParityFlags(int fd) {
  struct termios2 t;
  // All bits set can never equal a masked result, so a failure is not mistaken for no parity.
  if (ioctl(fd, TCGETS2, &t) != 0) return ~0u;
  return t.c_cflag & (PARENB | PARODD);
}

ScopedConfigHome::ScopedConfigHome() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/appcfgXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X characters in place and needs a writable, terminated buffer.
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  dir_ = buffer.data();
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    hadOld_ = true;
    oldValue_ = old;
  }
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
  if (hadOld_)
    setenv("XDG_CONFIG_HOME", oldValue_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void WriteProgramSetting(const std::string& section, const std::string& name, const std::string& value) {
  TSettingsStore store(TSettingsStore::DefaultFileName());
  store.WriteString(section, name, value);
  store.Flush();
}

void MapComPort(uint16_t comNumber, const std::string& path) {
  WriteProgramSetting("Serial", "COM" + std::to_string(comNumber), path);
}
