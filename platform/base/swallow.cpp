/*
 * Turns a caught failure into one line of text and hands it to a process-wide sink, or to the
 * error output when none is set.
 */
#include "platform/base/swallow.h"

#include <atomic>
#include <cstdio>

#include "platform/base/exception.h"
#include "platform/base/textconv.h"

namespace {

std::atomic<TSwallowSink> gSink{nullptr};

}  // namespace

void SetSwallowSink(TSwallowSink Sink) { gSink = Sink; }

std::string SwallowedText(std::exception_ptr Error) {
  if (!Error) return "unknown exception";
  try {
    // An exception_ptr does not show its type, so the failure is thrown again and sorted out by
    // the handlers.
    std::rethrow_exception(Error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void LogSwallowed(const char* Where, std::exception_ptr Error) noexcept {
  try {
    std::string line = Where != nullptr ? Where : "";
    line += ": " + SwallowedText(Error) + " (ignored)";
    // Loaded once, so another thread replacing the sink cannot change it between test and call.
    if (TSwallowSink sink = gSink.load()) {
      sink(line);
      return;
    }
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(line).c_str());
    std::fflush(stderr);
  } catch (...) {
    // Out of memory while composing the line, or a sink that throws: nothing more can be said.
    std::fputs("a swallowed failure could not be logged\n", stderr);
  }
}
