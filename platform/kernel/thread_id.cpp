#include "platform/kernel/thread_id.h"

#include <unistd.h>

namespace {

// Take the GUI thread's id during static initialisation, which runs on the process's first thread.
const TThreadID gMainAtStartup = MainThreadID();

}  // namespace

TThreadID MainThreadID() {
  static const TThreadID id = static_cast<TThreadID>(::gettid());
  return id;
}

TThreadID CurrentThreadID() {
  (void)gMainAtStartup;
  return static_cast<TThreadID>(::gettid());
}

bool IsMainThread() { return CurrentThreadID() == MainThreadID(); }
