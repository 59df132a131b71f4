#include "platform/kernel/thread_id.h"

#include <pthread.h>
#include <unistd.h>

namespace {

// Take the GUI thread's id during static initialisation, which runs on the process's first thread.
const TThreadID gMainAtStartup = MainThreadID();

}  // namespace

TThreadID MainThreadID() {
  static const TThreadID id = static_cast<TThreadID>(::gettid());
  return id;
}

namespace {

// The calling thread's id, asked of the kernel once per thread (the GUI thread asks many times
// per message it handles); 0 until then. A child process's thread forgets its parent's.
thread_local TThreadID tCurrentId = 0;

void ForgetIdInChild() { tCurrentId = 0; }

const bool gForgetRegistered = pthread_atfork(nullptr, nullptr, ForgetIdInChild) == 0;

}  // namespace

TThreadID CurrentThreadID() {
  (void)gMainAtStartup;
  (void)gForgetRegistered;
  if (tCurrentId == 0) tCurrentId = static_cast<TThreadID>(::gettid());
  return tCurrentId;
}

bool IsMainThread() { return CurrentThreadID() == MainThreadID(); }
