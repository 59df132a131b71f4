/*
 * Drives a serial port through Linux terminal calls and offers events that can be waited for
 * together with it. Open claims the port, takes first snapshots of lines and counters and applies
 * a default control block; Read and Write do not block, so callers pair them with WaitReadable and
 * WaitWritable. Operations hold fdMutex_ shared while Open and Close take it exclusively to change
 * fd_, so a descriptor cannot be closed under a running call. The inner mutex_ guards the control
 * block in shadow_. Failures are left as the last system error through Fail.
 */
#include "platform/os/serial_device.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/os/system_errors.h"

namespace {

// Returns -1 so that Read and Write can pass it on directly; the others use it in a comma
// expression before their own failure value.
int Fail(int errnoValue) {
  SetLastSystemErrorFromErrno(errnoValue);
  return -1;
}

// A deadline already passed gives 0, which makes poll look once without waiting.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  // Rounded up, so that a wait with time left never turns into a zero (spinning) wait.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// These codes are taken to mean that the driver does not know the request, as with
// pseudo-terminals, and not that the request went wrong.
bool NoSuchFeature(int errnoValue) { return errnoValue == ENOTTY || errnoValue == EINVAL || errnoValue == ENOSYS; }

struct BaudCode {
  uint32_t rate;
  unsigned code;
};

constexpr BaudCode kBaudCodes[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPollEvent

TPollEvent::TPollEvent(bool manualReset, bool initialState)
    : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), manualReset_(manualReset) {
  // The eventfd counter starts at zero, which is the unsignalled state.
  if (initialState) Set();
}

TPollEvent::~TPollEvent() {
  if (fd_ >= 0) close(fd_);
}

// Adds one to the counter, which makes the descriptor readable. Several calls before a wait count
// as one signal, since a single read takes the whole counter.
void TPollEvent::Set() {
  uint64_t one = 1;
  ssize_t r;
  do r = write(fd_, &one, sizeof one);
  while (r < 0 && errno == EINTR);
}

// Reading zeroes the counter. The descriptor does not block, so resetting an unsignalled event
// returns at once.
void TPollEvent::Reset() {
  uint64_t value;
  ssize_t r;
  do r = read(fd_, &value, sizeof value);
  while (r < 0 && errno == EINTR);
}

// A manual-reset event is just looked at and stays signalled. An auto-reset event is consumed by
// the read, so of several threads woken by it one gets true and the others find the counter empty.
bool TPollEvent::TryTake() {
  if (manualReset_) {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }
  uint64_t value;
  ssize_t r;
  do r = read(fd_, &value, sizeof value);
  while (r < 0 && errno == EINTR);
  return r == sizeof value;
}

bool TPollEvent::WaitFor(int timeoutMs) { return WaitForPollEvents({this}, timeoutMs) == 0; }

// Returns the position in the list of the first signalled event, or -1 on timeout or failure. A
// negative timeout waits without limit; zero looks once.
int WaitForPollEvents(std::initializer_list<TPollEvent*> events, int timeoutMs) {
  std::vector<pollfd> fds;
  for (TPollEvent* e : events) fds.push_back({e->Fd(), POLLIN, 0});
  // A fixed deadline keeps the total time right when signals or lost races send the loop round
  // again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
    int n = poll(fds.data(), fds.size(), wait);
    if (n < 0 && errno != EINTR) return -1;
    if (n > 0) {
      int index = 0;
      for (TPollEvent* e : events) {
        // Another thread may have taken the event since poll returned; the search then goes on.
        if ((fds[index].revents & POLLIN) && e->TryTake()) return index;
        ++index;
      }
    }
    if (timeoutMs >= 0 && RemainingMs(deadline) == 0) return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// TSerialDevice

TSerialDevice::~TSerialDevice() { Close(); }

bool TSerialDevice::Open(const std::string& path) {
  // An open port is refused and not reopened, so Close has to come first.
  if (IsOpen()) {
    SetLastSystemError(sys_error::AccessDenied);
    return false;
  }
  int fd;
  // O_NOCTTY keeps the port from becoming the program's controlling terminal, and O_NONBLOCK keeps
  // the open from waiting for a carrier.
  do fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A device node without hardware behind it (a missing UART) fails with EIO.
    Fail(errno == EIO ? ENODEV : errno);
    return false;
  }
  struct termios2 tio;
  // Also serves as the test that the path is a terminal at all; a plain file fails here.
  if (ioctl(fd, TCGETS2, &tio) != 0) {
    // Saved first because close may overwrite errno.
    int e = errno;
    ::close(fd);
    Fail(e == EINVAL ? ENOTTY : e);
    return false;
  }
  // flock keeps out programs that lock the port the same way, TIOCEXCL below makes further
  // ordinary opens fail.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    Fail(e == EWOULDBLOCK ? EBUSY : e);
    return false;
  }
  ioctl(fd, TIOCEXCL);
  {
    // Features are assumed present for each newly opened port until a driver refuses them.
    std::unique_lock<std::shared_mutex> fdLock(fdMutex_);
    fd_ = fd;
    path_ = path;
    hasLines_ = true;
    hasCounters_ = true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shadow_ = TDeviceControlBlock{};
    shadow_.BaudRate = tio.c_ospeed != 0 ? tio.c_ospeed : 9600;
  }
  {
    // The snapshots make TakeErrors and PollEvents report what happens from now on, not what the
    // driver counted earlier. The shared lock ends with this block because SetState takes it
    // itself.
    std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
    Counters counters;
    if (ReadCounters(counters)) errorCounters_ = eventCounters_ = counters;
    int lines = 0;
    eventLines_ = ReadLines(lines) ? lines : 0;
  }
  TDeviceControlBlock initial;
  initial.BaudRate = tio.c_ospeed != 0 ? tio.c_ospeed : 9600;
  if (!SetState(initial)) {
    // Kept across Close, which can set an error of its own.
    int error = GetLastSystemError();
    Close();
    SetLastSystemError(error);
    return false;
  }
  return true;
}

// Taking the lock exclusively waits for running calls to end. A thread in Wait without a time
// limit holds it up until an event, the port or an error ends that wait, so signal such threads
// first. Closing a closed port succeeds.
bool TSerialDevice::Close() {
  std::unique_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return true;
  ioctl(fd_, TIOCNXCL);
  int r = ::close(fd_);
  // Linux gives the descriptor up even when close reports an error, so it must not be closed
  // again.
  fd_ = -1;
  path_.clear();
  if (r != 0 && errno != EINTR) {
    Fail(errno);
    return false;
  }
  return true;
}

bool TSerialDevice::GetState(TDeviceControlBlock& block) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF), false;
  struct termios2 tio;
  if (ioctl(fd_, TCGETS2, &tio) != 0) return Fail(errno), false;
  // The control block as set; only the rate comes from the driver, which may have rounded it.
  // (A pseudo-terminal, for one, keeps neither data bits nor parity in its settings.)
  std::lock_guard<std::mutex> lock(mutex_);
  block = shadow_;
  block.BaudRate = tio.c_ospeed;
  return true;
}

// Checks the block first, then sets RS-485 mode, the terminal settings and finally the DTR and RTS
// lines. The block is remembered once the driver has taken the settings, so after an earlier
// failure GetState still returns the old one.
bool TSerialDevice::SetState(const TDeviceControlBlock& block) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF), false;
  if (block.BaudRate == 0 || block.ByteSize < 5 || block.ByteSize > 8 || block.Parity > dcb::SpaceParity ||
      block.StopBits > dcb::TwoStopBits || block.DtrControl > dcb::DtrControlHandshake ||
      block.RtsControl > dcb::RtsControlToggle)
    return Fail(EINVAL), false;
  // The terminal interface has no DTR/DSR handshake; better refused than silently missing.
  if (block.DtrControl == dcb::DtrControlHandshake || block.OutxDsrFlow) return Fail(EOPNOTSUPP), false;
  struct termios2 tio;
  if (ioctl(fd_, TCGETS2, &tio) != 0) return Fail(errno), false;

  // Raw, binary line: nothing is translated, breaks do not appear in the data, and the
  // modem lines neither hang the line up nor block it.
  tio.c_iflag = IGNBRK;
  if (block.OutX) tio.c_iflag |= IXON;
  if (block.InX) tio.c_iflag |= IXOFF;
  tio.c_oflag = 0;
  tio.c_lflag = 0;
  // HUPCL, which drops the modem lines at the last close, stays as found; the other control flags
  // are built anew.
  tcflag_t cflag = (tio.c_cflag & HUPCL) | CREAD | CLOCAL;
  switch (block.ByteSize) {
    case 5: cflag |= CS5; break;
    case 6: cflag |= CS6; break;
    case 7: cflag |= CS7; break;
    default: cflag |= CS8; break;
  }
  switch (block.Parity) {
    case dcb::OddParity: cflag |= PARENB | PARODD; break;
    case dcb::EvenParity: cflag |= PARENB; break;
    // CMSPAR turns odd and even into constant parity: with PARODD the bit is 1 (mark), without it
    // 0 (space).
    case dcb::MarkParity: cflag |= PARENB | CMSPAR | PARODD; break;
    case dcb::SpaceParity: cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (block.StopBits != dcb::OneStopBit) cflag |= CSTOPB;  // 1.5 with 5 data bits, else 2
  if (block.OutxCtsFlow || block.RtsControl == dcb::RtsControlHandshake) cflag |= CRTSCTS;
  // Rates outside the table go as plain numbers: 9600 finds B9600, while 250000 keeps BOTHER and
  // the driver reads it from c_ospeed.
  unsigned code = BOTHER;
  for (const BaudCode& b : kBaudCodes)
    if (b.rate == block.BaudRate) code = b.code;
  cflag |= code;
  tio.c_cflag = cflag;
  tio.c_ispeed = tio.c_ospeed = block.BaudRate;
  // With a minimum of 0 an idle line could read as zero bytes, which Read takes for a device that
  // has gone.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  tio.c_cc[VSTART] = static_cast<cc_t>(block.XonChar);
  tio.c_cc[VSTOP] = static_cast<cc_t>(block.XoffChar);

  bool toggleChanged;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing with the last block means that ports without RS-485 support are not asked for it
    // unless toggling is switched on or off.
    toggleChanged = (block.RtsControl == dcb::RtsControlToggle) != (shadow_.RtsControl == dcb::RtsControlToggle);
  }
  if (toggleChanged) {
    // Half-duplex RS-485: the driver raises RTS while it sends.
    struct serial_rs485 rs485;
    std::memset(&rs485, 0, sizeof rs485);
    if (block.RtsControl == dcb::RtsControlToggle) rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    if (ioctl(fd_, TIOCSRS485, &rs485) != 0) {
      if (NoSuchFeature(errno)) return Fail(EOPNOTSUPP), false;
      return Fail(errno), false;
    }
  }
  if (ioctl(fd_, TCSETS2, &tio) != 0) return Fail(errno), false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shadow_ = block;
  }
  if (block.DtrControl != dcb::DtrControlHandshake)
    Escape(block.DtrControl == dcb::DtrControlEnable ? SETDTR : CLRDTR);
  // With handshake or toggle the driver moves RTS itself, so it is left alone.
  if (block.RtsControl == dcb::RtsControlEnable || block.RtsControl == dcb::RtsControlDisable)
    Escape(block.RtsControl == dcb::RtsControlEnable ? SETRTS : CLRRTS);
  return true;
}

// The sizes are checked but not passed to the driver, which keeps its own buffers.
bool TSerialDevice::SetupQueues(uint32_t inSize, uint32_t outSize) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF), false;
  if (inSize == 0 || outSize == 0) return Fail(EINVAL), false;
  return true;
}

bool TSerialDevice::Purge(uint32_t flags) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF), false;
  // Abort and clear flags have the same effect: either one discards what is queued in that
  // direction.
  const bool tx = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
  const bool rx = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
  if (!tx && !rx) return true;
  int which = tx && rx ? TCIOFLUSH : (tx ? TCOFLUSH : TCIFLUSH);
  if (ioctl(fd_, TCFLSH, which) != 0) return Fail(errno), false;
  return true;
}

// Takes the lock for outside callers; SetState already holds it and calls Escape directly, since
// one thread must not lock fdMutex_ twice.
bool TSerialDevice::EscapeFunction(uint32_t function) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  return Escape(function);
}

// Expects fdMutex_ to be held by the caller.
bool TSerialDevice::Escape(uint32_t function) {
  if (fd_ < 0) return Fail(EBADF), false;
  int request;
  int bits = 0;
  switch (function) {
    case SETRTS: request = TIOCMBIS; bits = TIOCM_RTS; break;
    case CLRRTS: request = TIOCMBIC; bits = TIOCM_RTS; break;
    case SETDTR: request = TIOCMBIS; bits = TIOCM_DTR; break;
    case CLRDTR: request = TIOCMBIC; bits = TIOCM_DTR; break;
    case SETBREAK: request = TIOCSBRK; break;
    case CLRBREAK: request = TIOCCBRK; break;
    default: return Fail(EINVAL), false;
  }
  // On ports without modem lines, setting RTS or DTR counts as done. The break functions have no
  // bits and still go to the driver.
  if (!hasLines_ && bits != 0) return true;
  int r = bits != 0 ? ioctl(fd_, request, &bits) : ioctl(fd_, request);
  if (r != 0) {
    if (NoSuchFeature(errno)) {
      if (bits != 0) hasLines_ = false;
      return true;
    }
    return Fail(errno), false;
  }
  return true;
}

// Needs fdMutex_ held. On failure lines is 0; a driver without modem lines is remembered in
// hasLines_ and not asked again until the next Open.
bool TSerialDevice::ReadLines(int& lines) {
  lines = 0;
  if (fd_ < 0 || !hasLines_) return false;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) {
    if (NoSuchFeature(errno)) hasLines_ = false;
    lines = 0;
    return false;
  }
  return true;
}

bool TSerialDevice::GetModemStatus(uint32_t& status) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  status = 0;
  if (fd_ < 0) return Fail(EBADF), false;
  int lines;
  if (!ReadLines(lines)) return true;  // no modem lines: all off
  if (lines & TIOCM_CTS) status |= MS_CTS_ON;
  if (lines & TIOCM_DSR) status |= MS_DSR_ON;
  if (lines & TIOCM_RI) status |= MS_RING_ON;
  if (lines & TIOCM_CD) status |= MS_RLSD_ON;
  return true;
}

// Needs fdMutex_ held and leaves counters untouched on failure. A driver without counters is asked
// just once per Open.
bool TSerialDevice::ReadCounters(Counters& counters) {
  if (fd_ < 0 || !hasCounters_) return false;
  struct serial_icounter_struct ic;
  std::memset(&ic, 0, sizeof ic);
  if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
    if (NoSuchFeature(errno)) hasCounters_ = false;
    return false;
  }
  counters.cts = ic.cts;
  counters.dsr = ic.dsr;
  counters.rng = ic.rng;
  counters.dcd = ic.dcd;
  counters.rx = ic.rx;
  counters.tx = ic.tx;
  counters.frame = ic.frame;
  counters.overrun = ic.overrun;
  counters.parity = ic.parity;
  counters.brk = ic.brk;
  counters.bufOverrun = ic.buf_overrun;
  return true;
}

uint32_t TSerialDevice::OutputQueued() {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  int n = 0;
  return fd_ >= 0 && ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<uint32_t>(n) : 0;
}

// Reports each kind of error once by comparing the driver's counters with the last snapshot:
// parity errors going from 3 to 5 give CE_RXPARITY now and nothing at the next call. Testing for a
// difference, not for growth, also copes with counters that wrap round.
uint32_t TSerialDevice::TakeErrors(TCommQueueStatus* status) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  uint32_t errors = 0;
  Counters now;
  if (ReadCounters(now)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (now.bufOverrun != errorCounters_.bufOverrun) errors |= CE_RXOVER;
    if (now.overrun != errorCounters_.overrun) errors |= CE_OVERRUN;
    if (now.parity != errorCounters_.parity) errors |= CE_RXPARITY;
    if (now.frame != errorCounters_.frame) errors |= CE_FRAME;
    if (now.brk != errorCounters_.brk) errors |= CE_BREAK;
    errorCounters_ = now;
  }
  if (status) {
    int n = 0;
    status->InQueue = fd_ >= 0 && ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<uint32_t>(n) : 0;
    n = 0;
    status->OutQueue = fd_ >= 0 && ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<uint32_t>(n) : 0;
  }
  return errors;
}

// Finds events by comparing lines and counters with the snapshots of the previous call. These are
// separate from those of TakeErrors, so neither call hides errors from the other.
uint32_t TSerialDevice::PollEvents(uint32_t mask) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  uint32_t events = 0;
  int lines;
  if (ReadLines(lines)) {
    // The exclusive or leaves the bits that differ: CTS going from off to on, or back, sets its
    // bit.
    const int changed = lines ^ eventLines_;
    if (changed & TIOCM_CTS) events |= EV_CTS;
    if (changed & TIOCM_DSR) events |= EV_DSR;
    if (changed & TIOCM_CD) events |= EV_RLSD;
    // Ring is reported when the signal comes on; its going off alone gives no EV_RING.
    if ((changed & TIOCM_RI) && (lines & TIOCM_RI)) events |= EV_RING;
    eventLines_ = lines;
  }
  Counters now;
  if (ReadCounters(now)) {
    // Transitions shorter than the polling step still show in the counters.
    if (now.cts != eventCounters_.cts) events |= EV_CTS;
    if (now.dsr != eventCounters_.dsr) events |= EV_DSR;
    if (now.dcd != eventCounters_.dcd) events |= EV_RLSD;
    if (now.rng != eventCounters_.rng) events |= EV_RINGTE;
    if (now.brk != eventCounters_.brk) events |= EV_BREAK;
    if (now.frame != eventCounters_.frame || now.overrun != eventCounters_.overrun ||
        now.parity != eventCounters_.parity || now.bufOverrun != eventCounters_.bufOverrun)
      events |= EV_ERR;
    eventCounters_ = now;
  }
  // The snapshots have moved on by now, so an event left out by the mask is dropped and not
  // reported later.
  return events & mask;
}

// Returns the number of bytes read, 0 when nothing has arrived yet, or -1 on failure. Ask for at
// least one byte, as a read of zero bytes is taken for the end of the file.
long TSerialDevice::Read(void* buffer, size_t size) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF);
  ssize_t r;
  do r = ::read(fd_, buffer, size);
  while (r < 0 && errno == EINTR);
  if (r > 0) return r;
  if (r == 0) return Fail(EIO);  // end of file: the device went away
  if (errno == EAGAIN) return 0;
  return Fail(errno);
}

// May accept fewer bytes than given, or 0 when the driver's queue is full; the caller waits with
// WaitWritable and sends the rest.
long TSerialDevice::Write(const void* buffer, size_t size) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF);
  if (size == 0) return 0;
  ssize_t r;
  do r = ::write(fd_, buffer, size);
  while (r < 0 && errno == EINTR);
  if (r >= 0) return r;
  if (errno == EAGAIN) return 0;
  return Fail(errno);
}

// Waits for the port or one of the events: 1 + index names the event taken, wrReady the port, and
// wrTimeout and wrFailed the rest. If both are ready the event wins, so a stop request is not
// starved by steady traffic.
int TSerialDevice::Wait(short pollEvents, std::initializer_list<TPollEvent*> events, int timeoutMs) {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  if (fd_ < 0) return Fail(EBADF), wrFailed;
  std::vector<pollfd> fds;
  for (TPollEvent* e : events) fds.push_back({e->Fd(), POLLIN, 0});
  // The port goes last so that positions in fds match those in events.
  fds.push_back({fd_, pollEvents, 0});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
    int n = poll(fds.data(), fds.size(), wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno), wrFailed;
    }
    if (n > 0) {
      int index = 0;
      for (TPollEvent* e : events) {
        if ((fds[index].revents & POLLIN) && e->TryTake()) return 1 + index;
        ++index;
      }
      const short revents = fds.back().revents;
      if (revents & POLLNVAL) return Fail(EBADF), wrFailed;
      // A hang-up or error shows in the read or write that follows.
      if (revents & (pollEvents | POLLHUP | POLLERR)) return wrReady;
    }
    if (timeoutMs >= 0 && RemainingMs(deadline) == 0) return wrTimeout;
  }
}

int TSerialDevice::WaitReadable(std::initializer_list<TPollEvent*> events, int timeoutMs) {
  return Wait(POLLIN, events, timeoutMs);
}

int TSerialDevice::WaitWritable(std::initializer_list<TPollEvent*> events, int timeoutMs) {
  return Wait(POLLOUT, events, timeoutMs);
}

bool TSerialDevice::IsOpen() const {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  return fd_ >= 0;
}

// The number is good until Close; the lock does not protect it after the return.
int TSerialDevice::Handle() const {
  std::shared_lock<std::shared_mutex> fdLock(fdMutex_);
  return fd_;
}
