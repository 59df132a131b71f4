// The two diagnostic recorders of an open port and the text files they write: the trace, a
// circular buffer of the characters received ('R') and transmitted ('T'), and the dispatch
// log, a queue of timed entries about reads, writes, triggers, handlers and Telnet
// negotiation.
//
// A file is never left half-written: a new file is written beside its name and moved into
// place once complete; an append that fails cuts the file back to its former length. A
// failure answers minus the system error number (a full disk 112, an unwritable folder 5).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "serial/buffers.h"

constexpr uint32_t kMaxTraceSize = 4000000;
constexpr uint32_t kMaxLogSize = 16000000;

// Dispatch-log entry types and sub-types.
enum : uint8_t { ltDispatch = 1, ltTrigger = 2, ltService = 3, ltHandlerAlloc = 7, ltHandlerDispose = 8,
                 ltTriggerDataChange = 9, ltTelnet = 10 };
enum : uint16_t { lsNone = 0, lsReadCom = 1, lsWriteCom = 2, lsModemStatus = 4, lsAvail = 5, lsTimer = 6,
                  lsData = 7, lsStatus = 8, lsTriggerKind = 15, lsAvailLength = 16, lsWindow = 17 };

// How a byte is written: hex renders unprintable bytes as "[0D]" (and a blank too), all hex
// renders every byte that way; otherwise unprintable bytes are "[13]".
std::string RenderTraceByte(uint8_t b, bool hex, bool allHex);
// "0001.234" for 1234 ms.
std::string LogTimeText(uint32_t ms);

class TTraceRecorder {
public:
  // Starts recording into a buffer of n entries (an existing buffer is emptied instead):
  // 0, -1002 when n exceeds kMaxTraceSize, -8 when the memory is not there.
  int Start(uint32_t n);
  void Reset();
  void Drop();
  void Resume();
  void Pause();
  void Record(char kind, uint8_t byte);
  void Record(char kind, const uint8_t* bytes, uint32_t count);
  bool HasBuffer() const;
  bool Recording() const;
  // Writes the recorded entries, oldest first (nothing without any), then empties the buffer
  // and records again. A failure drops the buffer.
  int WriteFile(const std::string& name, bool append, bool hex, bool allHex);

private:
  mutable std::mutex mutex_;
  std::vector<uint8_t> buffer_;  // kind and byte per entry
  uint32_t size_ = 0;
  uint32_t next_ = 0;
  bool wrapped_ = false;
  bool recording_ = false;
};

class TDispatchLog {
public:
  // Empties the log, sets its byte limit (0: none) and starts logging.
  void Start(uint32_t limit);
  void Drop();
  void Resume();
  void Pause();
  void Reset();
  bool Logging() const;
  // The time entries are measured from (the millisecond clock at the open).
  void SetOpenTime(uint32_t ms);
  // Queues an entry while logging; the oldest entries go while the data bytes held exceed the
  // limit.
  void Record(uint8_t type, uint16_t subType, uint32_t size, const void* data, uint32_t value);
  // The same at a given clock value.
  void RecordAt(uint32_t nowMs, uint8_t type, uint16_t subType, uint32_t size, const void* data, uint32_t value);
  size_t Count() const { return queue_.Count(); }
  // Writes the header and every queued entry (each leaves the queue); nothing when the log is
  // empty.
  int WriteFile(const std::string& name, bool append, bool hex, bool allHex, const std::string& deviceName);

private:
  mutable std::mutex mutex_;
  TIOQueue queue_;
  uint32_t limit_ = 0;
  uint32_t openTime_ = 0;
  bool logging_ = false;
};
