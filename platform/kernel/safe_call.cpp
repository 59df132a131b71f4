/*
 * Runs a callable and passes what it throws to one process-wide handler, held in an atomic pointer
 * so that it can be replaced while other threads report.
 */
#include "platform/kernel/safe_call.h"

#include <atomic>
#include <cstdio>

#include "platform/base/exception.h"
#include "platform/base/textconv.h"

namespace {

std::atomic<TSafeCallHandler> gHandler{nullptr};

void Report(const std::exception& e) {
  if (TSafeCallHandler handler = gHandler.load()) {
    handler(e);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252ToUtf8(e.what()).c_str());
  std::fflush(stderr);
}

}  // namespace

void SetSafeCallHandler(TSafeCallHandler Handler) { gHandler = Handler; }

void SafeCall(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const std::exception& e) {
    Report(e);
  } catch (...) {
    // A thrown value of another type is wrapped, since handlers take a std::exception.
    Report(Exception("Unknown exception"));
  }
}
