// Serial devices on termios. Stands in for the Windows communications API that the serial
// library uses: the exclusive open of a port device, the device control block
// (Get/SetCommState), queue sizes, purges, the extended line functions (DTR, RTS, break),
// the modem-status and line-error queries (GetCommModemStatus, ClearCommError), the event
// wait (WaitCommEvent) and reads and writes that never block in the driver.
//
// Every wait here is a poll() that also watches wake-up events (TPollEvent), so a thread that
// waits on a device can always be told to stop. Modem lines and line-error counters are
// polled rather than waited for in the kernel, because that wait cannot be cancelled.
//
// Failures answer false (or -1) and set the calling thread's last system error
// (platform/os/system_errors.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <shared_mutex>
#include <string>

// An event that poll() can watch: an eventfd that is set or clear. An auto-reset event is
// cleared by the wait that sees it set.
class TPollEvent {
public:
  explicit TPollEvent(bool manualReset = false, bool initialState = false);
  ~TPollEvent();
  TPollEvent(const TPollEvent&) = delete;
  TPollEvent& operator=(const TPollEvent&) = delete;

  void Set();
  void Reset();
  // Waits up to timeoutMs (negative: no limit) for the event; true when it was set.
  bool WaitFor(int timeoutMs);
  // Whether the event is set, without waiting; an auto-reset event is cleared by a true answer.
  bool TryTake();
  bool ManualReset() const { return manualReset_; }
  int Fd() const { return fd_; }

private:
  int fd_;
  bool manualReset_;
};

// Waits up to timeoutMs (negative: no limit) for the first of the events. Answers the index
// of the event that was set (an auto-reset event is cleared), or -1 when the time ran out.
int WaitForPollEvents(std::initializer_list<TPollEvent*> events, int timeoutMs);

// Device control block values.
namespace dcb {
constexpr uint8_t NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4;
constexpr uint8_t OneStopBit = 0, One5StopBits = 1, TwoStopBits = 2;
constexpr uint8_t DtrControlDisable = 0, DtrControlEnable = 1, DtrControlHandshake = 2;
constexpr uint8_t RtsControlDisable = 0, RtsControlEnable = 1, RtsControlHandshake = 2, RtsControlToggle = 3;
}  // namespace dcb

// The line settings of a port, as a device control block.
struct TDeviceControlBlock {
  uint32_t BaudRate = 9600;
  bool Binary = true;
  bool ParityCheck = false;
  bool OutxCtsFlow = false;
  bool OutxDsrFlow = false;
  uint8_t DtrControl = dcb::DtrControlEnable;
  bool DsrSensitivity = false;
  bool TXContinueOnXoff = true;
  bool OutX = false;
  bool InX = false;
  bool NullStrip = false;
  uint8_t RtsControl = dcb::RtsControlEnable;
  uint16_t XonLim = 0;
  uint16_t XoffLim = 0;
  uint8_t ByteSize = 8;
  uint8_t Parity = dcb::NoParity;
  uint8_t StopBits = dcb::OneStopBit;
  char XonChar = 17;
  char XoffChar = 19;

  bool operator==(const TDeviceControlBlock&) const = default;
};

// Purge flags.
constexpr uint32_t PURGE_TXABORT = 0x01, PURGE_RXABORT = 0x02, PURGE_TXCLEAR = 0x04, PURGE_RXCLEAR = 0x08;
// Extended line functions.
constexpr uint32_t SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, SETBREAK = 8, CLRBREAK = 9;
// Modem-status lines.
constexpr uint32_t MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80;
// Line-error bits.
constexpr uint32_t CE_RXOVER = 0x01, CE_OVERRUN = 0x02, CE_RXPARITY = 0x04, CE_FRAME = 0x08, CE_BREAK = 0x10;
// Device event bits.
constexpr uint32_t EV_RXCHAR = 0x001, EV_CTS = 0x008, EV_DSR = 0x010, EV_RLSD = 0x020, EV_BREAK = 0x040,
                   EV_ERR = 0x080, EV_RING = 0x100, EV_RINGTE = 0x2000;

// Queue counts answered with the line errors.
struct TCommQueueStatus {
  uint32_t InQueue = 0;
  uint32_t OutQueue = 0;
};

// One open serial device.
class TSerialDevice {
public:
  TSerialDevice() = default;
  ~TSerialDevice();
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

  // Opens the device for reading and writing, exclusively: no other process may open it
  // while it is open here (TIOCEXCL) and no other open of this or another process that
  // takes the same lock succeeds (flock). The line is set raw, local (modem lines do not
  // hang it up) and 8N1 at the device's current baud rate. A device in use answers false
  // with AccessDenied, a missing one with FileNotFound.
  bool Open(const std::string& path);
  bool Close();
  bool IsOpen() const;
  // The file descriptor, -1 when closed.
  int Handle() const;
  const std::string& Path() const { return path_; }

  bool GetState(TDeviceControlBlock& block);
  bool SetState(const TDeviceControlBlock& block);
  // The driver's queue sizes are fixed on this system; the request is only checked.
  bool SetupQueues(uint32_t inSize, uint32_t outSize);
  bool Purge(uint32_t flags);
  // SETRTS, CLRRTS, SETDTR, CLRDTR, SETBREAK, CLRBREAK. A device without modem lines
  // (a pseudo-terminal) accepts the line functions and changes nothing.
  bool EscapeFunction(uint32_t function);
  // The MS_ lines; a device without modem lines answers 0.
  bool GetModemStatus(uint32_t& lines);
  // Bytes written to the driver and not yet on the line (0 when the driver cannot tell).
  uint32_t OutputQueued();
  // The line errors (CE_ bits) since the last call, and the queue counts.
  uint32_t TakeErrors(TCommQueueStatus* status = nullptr);
  // The device events (EV_ bits of mask) since the last call: modem-line changes, breaks and
  // line errors. Polled, never blocks.
  uint32_t PollEvents(uint32_t mask);

  // Reads what the driver holds, up to size bytes: the count, 0 when nothing waits, -1 on
  // failure (a device that went away, e.g. a pseudo-terminal whose other side closed, fails
  // with GenFailure).
  long Read(void* buffer, size_t size);
  // Writes as much as the driver takes at once: the count (0 when its queue is full), -1 on
  // failure.
  long Write(const void* buffer, size_t size);

  enum TWaitResult { wrReady = 0, wrTimeout = -1, wrFailed = -2 };
  // Waits up to timeoutMs for the device to become readable (or writable) or for one of the
  // events. Answers wrReady, wrTimeout, wrFailed (device gone or poll failure), or 1 + the
  // index of the event that was set.
  int WaitReadable(std::initializer_list<TPollEvent*> events, int timeoutMs);
  int WaitWritable(std::initializer_list<TPollEvent*> events, int timeoutMs);

private:
  struct Counters {
    int cts = 0, dsr = 0, rng = 0, dcd = 0, rx = 0, tx = 0, frame = 0, overrun = 0, parity = 0, brk = 0,
        bufOverrun = 0;
  };
  bool ReadCounters(Counters& counters);
  bool Escape(uint32_t function);
  bool ReadLines(int& lines);
  int Wait(short pollEvents, std::initializer_list<TPollEvent*> events, int timeoutMs);

  // Shared by every operation, exclusive for open and close: a descriptor is never closed
  // (and its number reused) under an operation of another thread.
  mutable std::shared_mutex fdMutex_;
  int fd_ = -1;
  std::string path_;
  std::mutex mutex_;  // guards the shadow values below
  TDeviceControlBlock shadow_;
  std::atomic<bool> hasLines_{true};
  std::atomic<bool> hasCounters_{true};
  Counters errorCounters_;
  Counters eventCounters_;
  int eventLines_ = 0;
};
