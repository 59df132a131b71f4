/*
 * Gives the serial tests a pseudo-terminal to act as the line, a private configuration directory
 * and readers for what the port did to both. A test maps a port number to the slave's path before
 * opening the port, then writes and reads on the master as the far end. Setup failures are
 * reported as non-fatal test failures, so a constructor still returns and the test body goes on.
 * Directories are removed on destruction, with errors ignored.
 */
#include "serial_test_util.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <algorithm>

#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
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
  // Holding the slave open for the pair's lifetime also keeps the master from seeing a hang-up
  // when the port closes its own descriptor.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) ADD_FAILURE() << "cannot open " << name;
}

PtyPair::~PtyPair() {
  CloseMaster();
  if (slave_ >= 0) close(slave_);
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  // The destructor calls this again, so the -1 stops a second close of a number that may by then
  // belong to another file.
  master_ = -1;
}

void PtyPair::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "write to the master failed: " << errno;
    done += static_cast<size_t>(n);
  }
}

std::string PtyPair::Read(size_t count, int timeoutMs) {
  std::string result;
  const auto start = SteadyClock::now();
  while (result.size() < count) {
    // The time left is worked out anew each round, so short reads and interrupted polls can't
    // stretch the total wait. On timeout the caller gets the bytes that came so far.
    const long long left = timeoutMs - MsSince(start);
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    // Asks for no more than is still missing, so surplus bytes stay queued for the next call.
    ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - result.size()));
    if (n <= 0) break;
    result.append(buffer, static_cast<size_t>(n));
  }
  return result;
}

LineSettings ReadLineSettings(int fd) {
  LineSettings s;
  struct termios2 t;
  if (ioctl(fd, TCGETS2, &t) != 0) {
    ADD_FAILURE() << "TCGETS2 failed";
    return s;
  }
  s.baud = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  // CMSPAR turns odd and even into mark and space: PARENB with PARODD reads as 'O', and with
  // CMSPAR added as 'M'.
  if (!(t.c_cflag & PARENB))
    s.parity = 'N';
  else if (t.c_cflag & CMSPAR)
    s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else
    s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  s.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
  s.cflag = t.c_cflag;
  s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST) && !(t.c_iflag & (ICRNL | INLCR | IGNCR));
  return s;
}

ScopedSettings::ScopedSettings() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/serialcfgXXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  dir_ = buffer.data();
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    // Kept apart from the value so that a variable set to empty is restored as empty rather than
    // unset.
    hadOld_ = true;
    oldValue_ = old;
  }
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
}

ScopedSettings::~ScopedSettings() {
  if (hadOld_)
    setenv("XDG_CONFIG_HOME", oldValue_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ScopedSettings::MapPort(uint16_t comNumber, const std::string& path) {
  TSettingsStore store(TSettingsStore::DefaultFileName());
  store.WriteString("Serial", "COM" + std::to_string(comNumber), path);
  store.Flush();
}

bool PtyKeepsCharacterFormat() {
  PtyPair pty;
  struct termios2 t;
  ioctl(pty.Slave(), TCGETS2, &t);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
  ioctl(pty.Slave(), TCSETS2, &t);
  // The set call can succeed although the kernel altered the flags, so only reading them back
  // tells.
  ioctl(pty.Slave(), TCGETS2, &t);
  return (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & PARENB);
}

unsigned ParityFlags(char parity) {
  switch (parity) {
    case 'O': return PARODD;
    case 'M': return PARODD | CMSPAR;
    case 'S': return CMSPAR;
    default: return 0;
  }
}

ScopedTempDir::ScopedTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/serialtestXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ReadTextLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Binary mode leaves the CR in place. A line holding only CR becomes an empty line, and a file
    // that can't be opened yields no lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
