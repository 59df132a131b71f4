/*
 * Helpers the camera library shares for process-wide settings, files, text, rate metering and
 * contained failures. Apart from the login count they keep no state of their own: a rate meter
 * lives in the caller's TVsRateMeter, which is changed without a lock. RateMeterReset opens a
 * window; RateMeterAdd stamps each amount with TickCount and passes it to RateMeterAddAt, which
 * does the counting.
 */
#include "media/core/vs_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sys/stat.h>

#include "media/core/vs_threads.h"
#include "platform/base/exception.h"
#include "platform/base/swallow.h"
#include "platform/base/textconv.h"

std::atomic<int> LoginAttemptCount{5};

void AddFolderToPath(const std::string& Folder) {
  if (Folder.empty()) return;
  std::string folder = Folder;
  // A lone "/" keeps its slash, or the root folder would turn into an empty entry.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const char* old = std::getenv("PATH");
  const std::string path = old != nullptr ? old : "";
  std::size_t start = 0;
  // With <= an empty last entry is still compared; for "/a:/b" start takes 0, 3 and then 6, which
  // ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    if (entry == folder || entry == folder + "/") return;
    start = end + 1;
  }
  const std::string next = path.empty() ? folder : folder + ":" + path;
  ::setenv("PATH", next.c_str(), 1);
}

std::int64_t GetFileSizeByName(const std::string& Path) {
  struct stat st {};
  if (Path.empty() || ::stat(Path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::string ToUtf8(const std::string& AnsiText) { return Cp1252ToUtf8(AnsiText); }

std::string FromUtf8(const std::string& Utf8Text) { return Utf8ToCp1252(Utf8Text); }

std::string IntToText(std::int64_t Value) { return std::to_string(Value); }

std::size_t VsTextPos(const std::string& Text, const std::string& Sub) {
  const std::size_t at = Text.find(Sub);
  return at == std::string::npos ? 0 : at + 1;
}

void RateMeterReset(TVsRateMeter& Meter) {
  Meter.Rate = 0;
  Meter.Count = 0;
  Meter.WindowStart = TickCount();
}

double RateMeterAddAt(std::int32_t Amount, TVsRateMeter& Meter, std::uint32_t Now) {
  if (Amount < 0) {
    // Taking back 15 from a rate of 30 and a count of 10 leaves 15 and 0, and a new window starts.
    Meter.Rate = std::max(0.0, Meter.Rate + Amount);
    Meter.Count = std::max(Meter.Count + Amount, 0);
    Meter.WindowStart = Now;
  } else if (TickDiff(Now, Meter.WindowStart) <= 1000) {
    Meter.Count += Amount;
  } else {
    // The count is not divided by the time passed, so the first call after a long pause reports
    // the window before it.
    Meter.Rate = Meter.Count;
    Meter.Count = Amount;
    Meter.WindowStart = Now;
  }
  return Meter.Rate;
}

double RateMeterAdd(std::int32_t Amount, TVsRateMeter& Meter) { return RateMeterAddAt(Amount, Meter, TickCount()); }

void VsSwallow(const char* Where, const std::function<void()>& Fn) {
  const std::string where = std::string("camera library: ") + Where;
  Swallow(where.c_str(), Fn);
}
