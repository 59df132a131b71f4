#include "media/core/vs_threads.h"

#include <chrono>
#include <cxxabi.h>
#include <thread>
#include <typeinfo>

#include "platform/kernel/thread_name.h"

void SleepWithSync(std::uint32_t Milliseconds) {
  if (IsMainThread()) CheckSynchronize();
  if (Milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

void TVsCriticalSection::Lock() {
  if (!IsMainThread()) {
    Enter();
    return;
  }
  while (!TryEnter()) SleepWithSync(50);
}

void TVsBaseThread::Execute() {
  runState_ = 2;
  try {
    Run();
  } catch (...) {
    runState_ = 3;
    throw;  // TThread keeps it as the thread's FatalException
  }
  runState_ = 3;
}

void TVsBaseThread::NameThreadForDebugging() {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  threadName_ = (status == 0 && demangled != nullptr) ? demangled : mangled;
  std::free(demangled);
  SetCurrentThreadName(threadName_);
}

void ResumeIfSuspended(TThread* Thread) {
  if (Thread != nullptr && Thread->Suspended()) Thread->Resume();
}

bool WakeAndWait(TVsBaseThread* Thread, std::uint32_t SleepMs) {
  if (Thread->RunState() == 0) {
    ResumeIfSuspended(Thread);
    // The body sets the state as it starts; a thread that runs at all is given the moment.
    if (Thread->Started() && !Thread->Suspended()) {
      for (int i = 0; i < 100 && Thread->RunState() == 0 && !Thread->Finished(); ++i) SleepWithSync(1);
    }
    if (Thread->RunState() == 0) return false;
  }
  if (TEvent* wake = Thread->WakeEvent()) wake->SetEvent();
  if (Thread->RunState() != 3) {
    if (Thread->WaitForEnd(1000) == TWaitResult::wrTimeout) SleepWithSync(SleepMs);
  }
  return Thread->RunState() == 3;
}

namespace vs_detail {

void StopAndWaitOn(TVsBaseThread* Thread, const std::function<TVsBaseThread*()>& Reference, std::uint32_t SleepMs,
                   bool RequestStop) {
  if (Thread == nullptr) return;
  Thread->SetFreeOnTerminate(false);
  // A thread created suspended must run to be able to end.
  if (Thread->RunState() == 0) ResumeIfSuspended(Thread);
  if (RequestStop) {
    Thread->Abort();
    Thread->Stop();
  }
  // The body's end (state 3) is not the thread's end: its OnTerminate still runs through the
  // object, so an owner that frees it must wait for that too.
  while (Reference() == Thread) {
    if (Thread->RunState() != 3) {
      if (TEvent* wake = Thread->WakeEvent()) wake->SetEvent();
    }
    if (Thread->WaitForEnd(100) != TWaitResult::wrTimeout) break;
    if (Thread->RunState() != 3) SleepWithSync(SleepMs);
  }
}

void StopAndWaitClearedOn(TVsBaseThread* Thread, const std::function<bool()>& Cleared, std::uint32_t SleepMs) {
  if (Thread->RunState() == 0) ResumeIfSuspended(Thread);
  Thread->Abort();
  Thread->Stop();
  while (!Cleared()) SleepWithSync(SleepMs);
}

}  // namespace vs_detail
