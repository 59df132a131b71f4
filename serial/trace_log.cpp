/*
 * Keeps two in-memory records of port activity and turns them into text files on request. The
 * trace is a ring of kind and byte pairs that overwrites its oldest entries; the dispatch log is a
 * queue of timed entries trimmed by a byte limit. Each recorder guards its state with its own
 * mutex. Both writers render the whole text in memory and then pass it to TSafeTextFile in the
 * order Open, Write, Close. After a failed write the trace gives up its buffer, while the log
 * takes its entries back.
 */
#include "serial/trace_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "platform/base/swallow.h"
#include "platform/os/system_errors.h"
#include "platform/os/system_names.h"
#include "serial/base.h"
#include "serial/errors.h"

namespace fs = std::filesystem;

namespace {

// Rendered characters allowed on a line before a break; an item such as "[0D]" is moved whole to
// the next line, not split.
constexpr int kLineLimit = 78;
// Entry data starts after the 44 characters of time, names and value.
constexpr int kLogDataColumn = 44;

// A text file that appears complete or not at all. A new file is written under a temporary
// name and renamed over the target at the end; an append is cut back when it fails.
class TSafeTextFile {
public:
  // 0 or minus the system error number.
  int Open(const std::string& name, bool append) {
    name_ = name;
    std::error_code ec;
    // Appending to a file that does not exist is handled as a new file, with the temporary name
    // and the rename.
    append_ = append && fs::exists(name, ec);
    if (append_) {
      // A device (not a regular file) has no length to cut back to.
      oldSize_ = fs::is_regular_file(name, ec) ? fs::file_size(name, ec) : 0;
      regular_ = fs::is_regular_file(name, ec);
      file_ = std::fopen(name.c_str(), "ab");
    } else {
      // The temporary file lies in the target's own directory, so the rename can replace the
      // target in one step without copying data.
      writeName_ = name + ".part";
      file_ = std::fopen(writeName_.c_str(), "wb");
    }
    if (file_ == nullptr) return Fail(errno);
    return 0;
  }
  void Write(const std::string& text) {
    // The first error sticks and turns later writes into no-ops. A short write that leaves errno
    // at 0 is recorded as EIO so that it still counts as a failure.
    if (error_ == 0 && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = errno ? errno : EIO;
  }
  // 0 or minus the system error number; on failure nothing of this write is left.
  int Close() {
    // Buffered data may meet a full disk only at the flush or the close, so both results are
    // checked before the rename makes the file visible.
    if (error_ == 0 && std::fflush(file_) != 0) error_ = errno ? errno : EIO;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
    file_ = nullptr;
    std::error_code ec;
    if (error_ == 0 && !append_) {
      fs::rename(writeName_, name_, ec);
      if (ec) error_ = ec.value();
    }
    if (error_ != 0) {
      if (append_ && regular_)
        fs::resize_file(name_, oldSize_, ec);
      else
        fs::remove(writeName_, ec);
      // The cleanup above reports into ec, which is not looked at, so the caller gets the error
      // that caused the failure.
      return Fail(error_);
    }
    return 0;
  }
  // A file still open here was abandoned before Close. Setting ECANCELED sends Close down its
  // failure path, so partial text is rolled back instead of being renamed into place.
  ~TSafeTextFile() {
    if (file_ != nullptr) {
      error_ = error_ ? error_ : ECANCELED;
      Close();
    }
  }

private:
  // An error number of 0 would come back as 0 and read as success, so EIO takes its place.
  int Fail(int err) { return -SystemErrorFromErrno(err == 0 ? EIO : err); }

  std::FILE* file_ = nullptr;
  std::string name_;
  std::string writeName_;
  bool append_ = false;
  bool regular_ = false;
  uintmax_t oldSize_ = 0;
  int error_ = 0;
};

std::string Hex2(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "[%02X]", b);
  return text;
}

std::string Cut80(const std::string& s) { return s.substr(0, 80); }

std::string CompilerText() {
#if defined(__clang__)
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "C++";
#endif
}

// The names of the Telnet options 0 to 42.
const char* const kTelnetOptionNames[] = {
    "Binary", "Echo", "Reconnection", "Suppress Go Ahead", "Approx Message Size Negotiation", "Status",
    "Timing Mark", "Remote Controlled Trans and Echo", "Output Line Width", "Output Page Size",
    "Output Carriage-Return Disposition", "Output Horizontal Tab Stops", "Output Horizontal Tab Disposition",
    "Output Formfeed Disposition", "Output Vertical Tabstops", "Output Vertical Tab Disposition",
    "Output Linefeed Disposition", "Extended ASCII", "Logout", "Byte Macro", "Data Entry Terminal", "SUPDUP",
    "SUPDUP Output", "Send Location", "Terminal Type", "End of Record", "TACACS User Identification",
    "Output Marking", "Terminal Location Number", "Telnet 3270 Regime", "X.3 PAD", "Negotiate About Window Size",
    "Terminal Speed", "Remote Flow Control", "Linemode", "X Display Location", "Environment Option",
    "Authentication Option", "Encryption Option", "New Environment Option", "TN3270E", "XAUTH", "Character Set"};

// Indexed by the first data byte of a trigger-kind entry, so the order of the names matters.
const char* const kStatusTriggerNames[] = {"(Not active)",         "(Modem status)",        "(Line status)",
                                           "(Output buffer free)", "(Output buffer used)", "(Output sent)"};

}  // namespace

std::string RenderTraceByte(uint8_t b, bool hex, bool allHex) {
  if (allHex) return Hex2(b);
  // With hex the lower bound rises from 32 to 33, so a blank becomes "[20]" instead of itself.
  // Byte 200 becomes "[C8]" with hex and "[200]" without.
  if (b >= (hex ? 33 : 32) && b <= 126) return std::string(1, static_cast<char>(b));
  if (hex) return Hex2(b);
  return "[" + std::to_string(b) + "]";
}

std::string LogTimeText(uint32_t ms) {
  char digits[16];
  // Padding to seven digits guarantees that three digits follow the point: 5 becomes "0000005",
  // then "0000.005". Longer times just widen the text, 12345678 giving "12345.678".
  std::snprintf(digits, sizeof digits, "%07u", ms);
  std::string text = digits;
  text.insert(text.size() - 3, ".");
  return text;
}

// ---------------------------------------------------------------------------------------------
// Trace

int TTraceRecorder::Start(uint32_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An existing buffer keeps its size, and n is then neither used nor checked against the maximum.
  if (!buffer_.empty()) {
    std::fill(buffer_.begin(), buffer_.end(), 0);
  } else {
    if (n > kMaxTraceSize) return ecBadArgument;
    try {
      // Each entry takes two bytes, the kind and then the byte. A request for 0 entries is raised
      // to 1, so that next_ always has a slot to point at while a buffer exists.
      buffer_.assign(2 * static_cast<size_t>(std::max<uint32_t>(n, 1)), 0);
    } catch (const std::bad_alloc&) {
      return ecOutOfMemory;
    }
    // Set only after the allocation succeeded, so a failed Start leaves size_ matching the empty
    // buffer.
    size_ = std::max<uint32_t>(n, 1);
  }
  next_ = 0;
  wrapped_ = false;
  recording_ = true;
  return 0;
}

void TTraceRecorder::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The old bytes stay in the buffer but are out of reach, because next_ and wrapped_ alone define
  // which entries count. Whether recording is on does not change.
  next_ = 0;
  wrapped_ = false;
}

void TTraceRecorder::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  recording_ = false;
  buffer_.clear();
  // clear alone keeps the capacity, so this asks for the memory to be given back.
  buffer_.shrink_to_fit();
  size_ = next_ = 0;
  wrapped_ = false;
}

void TTraceRecorder::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a buffer recording stays off; only Start can allocate one.
  recording_ = !buffer_.empty();
}

void TTraceRecorder::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  recording_ = false;
}

void TTraceRecorder::Record(char kind, uint8_t byte) { Record(kind, &byte, 1); }

void TTraceRecorder::Record(char kind, const uint8_t* bytes, uint32_t count) {
  // One lock covers the whole block, so bytes from another thread cannot land in the middle of it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recording_ || buffer_.empty()) return;
  for (uint32_t i = 0; i < count; ++i) {
    buffer_[2 * next_] = static_cast<uint8_t>(kind);
    buffer_[2 * next_ + 1] = bytes[i];
    // next_ is the slot to be written next. Once the ring has wrapped it is also the oldest entry,
    // which the next Record overwrites.
    if (++next_ == size_) {
      next_ = 0;
      wrapped_ = true;
    }
  }
}

bool TTraceRecorder::HasBuffer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !buffer_.empty();
}

bool TTraceRecorder::Recording() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recording_;
}

int TTraceRecorder::WriteFile(const std::string& name, bool append, bool hex, bool allHex) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer_.empty() || (!wrapped_ && next_ == 0)) return 0;
    const uint32_t count = wrapped_ ? size_ : next_;
    // With size 4 and six entries recorded, next_ is 2 and wrapped_ is true, so the loop reads
    // slots 2, 3, 0, 1.
    const uint32_t first = wrapped_ ? next_ : 0;
    int column = 0;
    uint8_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = (first + i) % size_;
      const uint8_t kind = buffer_[2 * at];
      // A heading is written for the first entry and at each change of kind, so alternating
      // traffic gives one block per run of equal kinds.
      if (i == 0 || kind != previous) {
        if (i != 0) text += "\r\n\r\n";
        column = 0;
        if (kind == 'R')
          text += "Receive: \r\n";
        else if (kind == 'T')
          text += "Transmit: \r\n";
        else
          text += std::string("Special-") + static_cast<char>(kind) + ": \r\n";
        previous = kind;
      }
      const std::string item = RenderTraceByte(buffer_[2 * at + 1], hex, allHex);
      column += static_cast<int>(item.size());
      // At column 76, "[0D]" would reach 80 and pass the limit of 78, so it opens a new line and
      // the column becomes 4.
      if (column > kLineLimit) {
        text += "\r\n";
        column = static_cast<int>(item.size());
      }
      text += item;
    }
  }
  TSafeTextFile file;
  int result = file.Open(name, append);
  if (result == 0) {
    file.Write(text);
    result = file.Close();
  }
  if (result != 0) {
    // Drop and Start lock the same non-recursive mutex, so they may be called only after the
    // locked scopes in this method have ended.
    Drop();
    return result;
  }
  uint32_t size;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size = size_;
  }
  // The buffer normally still exists, so this empties it and turns recording on, even if it was
  // paused before the write.
  Start(size);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Dispatch log

void TDispatchLog::Start(uint32_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.Clear();
  limit_ = limit;
  logging_ = true;
}

void TDispatchLog::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  logging_ = false;
  queue_.Clear();
}

void TDispatchLog::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  logging_ = true;
}

void TDispatchLog::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  logging_ = false;
}

void TDispatchLog::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.Clear();
}

bool TDispatchLog::Logging() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logging_;
}

void TDispatchLog::SetOpenTime(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  openTime_ = ms;
}

void TDispatchLog::Record(uint8_t type, uint16_t subType, uint32_t size, const void* data, uint32_t value) {
  RecordAt(MillisecondClock(), type, subType, size, data, value);
}

// Trimming happens before the new entry is queued, so the queue can exceed the limit by the newest
// entry until the next call. A limit of 0 turns trimming off.
void TDispatchLog::RecordAt(uint32_t nowMs, uint8_t type, uint16_t subType, uint32_t size, const void* data,
                            uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!logging_) return;
  while (limit_ != 0 && limit_ < queue_.BytesQueued()) delete queue_.Pop();
  // An entry that finds no memory is left out; the log goes on.
  Swallow("serial trace log: an entry", [&] {
    // The unsigned difference stays right when the 32-bit clock wraps: opened at 0xFFFFFFF0 and
    // recorded at 0x10, the entry gets 0x20, or 32 ms.
    queue_.Push(new TLogBuffer(type, size, data, value, nowMs - openTime_, subType));
  });
}

int TDispatchLog::WriteFile(const std::string& name, bool append, bool hex, bool allHex,
                            const std::string& deviceName) {
  // Held until the file is closed, so threads that record meanwhile wait and their entries come
  // after those written here.
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.Count() == 0) return 0;
  std::string text;
  const auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  line(Cut80("APRO v4.07"));
  line(Cut80("Compiler : " + CompilerText()));
  line(Cut80("Operating System : " + GetOSVersionText()));
  line(Cut80("Device: " + deviceName));
  {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d/%m/%y, %H:%M:%S", &local);
    line(Cut80(std::string("Date/time: ") + stamp));
  }
  line(LookupErrorMessage(15501));
  line(LookupErrorMessage(15502));

  // The entries leave the queue only once the file is written, so a failed write loses none.
  std::vector<TLogBuffer*> written;
  while (TIOBuffer* b = queue_.Pop()) written.push_back(static_cast<TLogBuffer*>(b));
  for (const TLogBuffer* e : written) {
    char head[96];
    // Names come from the message table by offset: type 10 reads message 15011 and sub-type 1
    // message 15101. Zero leaves the column blank.
    const std::string typeName = e->Type() == 0 ? "" : LookupErrorMessage(15001 + e->Type());
    const std::string subName = e->SubType() == 0 ? "" : LookupErrorMessage(15100 + e->SubType());
    // The widths 8, 8, 12 and 8 with four gaps of two add up to 44, which has to match
    // kLogDataColumn.
    std::snprintf(head, sizeof head, "%8s  %-8s  %-12s  %08x  ", LogTimeText(e->Time()).c_str(), typeName.c_str(),
                  subName.c_str(), e->Value());
    text += head;
    const uint32_t size = e->Size();
    if (size > 0 && e->Data() != nullptr) {
      // For these entries the first data byte is a status kind, shown by name; a value beyond the
      // table adds nothing.
      if (e->SubType() == lsTriggerKind && (e->Type() == 5 || e->Type() == 6)) {
        const uint8_t kind = e->Data()[0];
        if (kind < std::size(kStatusTriggerNames)) text += kStatusTriggerNames[kind];
      } else {
        int column = kLogDataColumn;
        for (uint32_t i = 0; i < size; ++i) {
          const uint8_t b = e->Data()[i];
          const std::string item = allHex && e->Type() == 19 ? std::string(1, static_cast<char>(b))
                                                              : RenderTraceByte(b, hex, allHex);
          column += static_cast<int>(item.size());
          if (column > kLineLimit) {
            text += "\r\n" + std::string(44, ' ');
            column = static_cast<int>(item.size()) + kLogDataColumn + 1;
          }
          text += item;
        }
      }
      if (e->SubType() == lsModemStatus) {
        std::string names;
        // Each set bit adds the message 15601 plus its number: 0x30 joins 15605 and 15606.
        // Trailing blanks are cut before the closing bracket.
        for (int bit = 0; bit < 8; ++bit)
          if (e->Value() & (1u << bit)) names += LookupErrorMessage(15601 + bit);
        while (!names.empty() && names.back() == ' ') names.pop_back();
        text += " (" + names + ")";
      }
    } else if (e->Type() == ltTelnet && e->Value() < std::size(kTelnetOptionNames)) {
      // Reached only for entries without data, where the value is the option number: 1 gives
      // "[Echo]".
      text += std::string("[") + kTelnetOptionNames[e->Value()] + "]";
    }
    text += "\r\n";
  }

  TSafeTextFile file;
  int result = file.Open(name, append);
  if (result == 0) {
    file.Write(text);
    result = file.Close();
  }
  if (result != 0) {
    // Kept for the next write.
    for (TLogBuffer* e : written) queue_.Push(e);
    return result;
  }
  // Popping took the entries out of the queue, so they are freed here, once the file is complete.
  for (TLogBuffer* e : written) delete e;
  return 0;
}
