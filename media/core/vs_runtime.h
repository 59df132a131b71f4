// Run-time routines of the camera library: library loading, the PATH extension for library
// folders, file sizes, UTF-8 conversion of 8-bit text, small text helpers, a per-second rate meter
// and the one place where the library swallows an exception on purpose.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/dynlib.h"

// The number of login questions a stream reader may ask after 401 or 407 (5).
extern std::atomic<int> LoginAttemptCount;

// Puts Folder (one trailing '/' removed) in front of PATH unless an entry of PATH, split at ':',
// already equals it (with or without a trailing '/'). Entries keep their blanks.
void AddFolderToPath(const std::string& Folder);

// Size in bytes of the file, -1 when there is none.
std::int64_t GetFileSizeByName(const std::string& Path);

// Between the program's 8-bit text (Windows-1252) and UTF-8.
std::string ToUtf8(const std::string& AnsiText);
std::string FromUtf8(const std::string& Utf8Text);

std::string IntToText(std::int64_t Value);
// 1-based position of Sub in Text, 0 when absent.
std::size_t VsTextPos(const std::string& Text, const std::string& Sub);

// The count of the last completed one-second window; windows start at the first call after the
// previous window ended.
struct TVsRateMeter {
  double Rate = 0;
  std::uint32_t WindowStart = 0;
  std::int32_t Count = 0;
};
void RateMeterReset(TVsRateMeter& Meter);
// Counts Amount (a negative amount takes back, never below zero); returns the rate.
double RateMeterAdd(std::int32_t Amount, TVsRateMeter& Meter);
// The same with the time given (for callers that already hold the tick).
double RateMeterAddAt(std::int32_t Amount, TVsRateMeter& Meter, std::uint32_t Now);

// Runs Fn; an exception is written to the error log with Where and goes no further. For the few
// places where a failure must not stop what runs (a stop request to an ending thread).
void VsSwallow(const char* Where, const std::function<void()>& Fn);
