// Stands in for a timed wait on a Windows thread handle (WaitForSingleObject with a time-out):
// waits until the body and OnTerminate of a TThread have run, at most the given time. On the GUI
// thread the wait keeps running Synchronize calls, as every TEvent wait there does.
#include "platform/kernel/threads.h"

TWaitResult TThread::WaitForEnd(std::uint32_t TimeoutMs) {
  if (CurrentThread() == this) return TWaitResult::wrError;
  if (!started_) return TWaitResult::wrError;
  return ended_.WaitFor(TimeoutMs);
}
