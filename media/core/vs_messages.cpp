/*
 * Carries messages from posting threads to handlers on the GUI thread, and wraps a hidden window
 * with a timer. PostMessage appends to queue_ and sets the wake event; Run takes the whole queue
 * and DeliverBatch looks up a handler for each message. One lock guards both the queue and the
 * registry and is released before a handler runs. TVsHandle uses its window handle as target key
 * and unregisters it before the window goes.
 */
#include "media/core/vs_messages.h"

#include <algorithm>

#include "platform/kernel/application.h"

TMessagingSystem::TMessagingSystem() : TVsBaseThread(true) { CreateWakeEvent(); }

TMessagingSystem::~TMessagingSystem() {
  // Terminate must come before SetEvent: woken first, Run could reset the event, see no
  // termination and wait again, and WaitFor would not return.
  if (Started() && !Finished()) {
    Terminate();
    WakeEvent()->SetEvent();
    WaitFor();
  }
}

bool TMessagingSystem::RegisterHandler(TVsTargetKey Key, UINT MsgId, TVsMessageHandler Handler) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = std::find_if(registry_.begin(), registry_.end(), [Key](const Target& t) { return t.key == Key; });
  if (it == registry_.end()) {
    registry_.push_back(Target{Key, {}});
    // push_back may move the vector's storage, so the iterator is taken anew.
    it = registry_.end() - 1;
  }
  it->handlers.emplace_back(MsgId, std::move(Handler));
  return true;
}

bool TMessagingSystem::PostMessage(TVsTargetKey Key, UINT MsgId, std::optional<std::string> Text,
                                   std::uint32_t Value) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(Queued{Key, MsgId, Value,
                            Text ? std::make_shared<const std::string>(std::move(*Text)) : nullptr});
  }
  // Set after the lock is released, so the woken thread need not wait for it. If Run has already
  // taken the message, the extra wake finds an empty queue and is skipped.
  WakeEvent()->SetEvent();
  return true;
}

void TMessagingSystem::UnregisterTarget(TVsTargetKey Key) {
  std::lock_guard<std::mutex> guard(lock_);
  // Messages still in queue_ stay there; DeliverMessage finds no target for them and does nothing.
  registry_.erase(std::remove_if(registry_.begin(), registry_.end(), [Key](const Target& t) { return t.key == Key; }),
                  registry_.end());
}

void TMessagingSystem::DeliverMessage(TVsTargetKey Key, TMessage& Message) {
  TVsMessageHandler handler;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Target& t : registry_) {
      if (t.key != Key) continue;
      for (const auto& [id, h] : t.handlers)
        if (id == Message.Msg) {
          // Copied so that it can run without the lock: a handler may then register, post or
          // unregister its own target without blocking itself or destroying the function being
          // run.
          handler = h;
          break;
        }
      break;
    }
  }
  if (handler) handler(Message);
}

void TMessagingSystem::DeliverBatch(std::vector<Queued>& Batch) {
  if (Terminated()) return;
  for (const Queued& q : Batch) {
    TMessage m;
    m.Msg = q.id;
    m.WParam = q.value;
    // Points into the text owned by the batch entry, so a handler that needs it later must copy
    // it.
    m.LParam = q.text ? reinterpret_cast<LPARAM>(q.text->c_str()) : 0;
    // A failing handler is reported like any event handler's failure; the next message goes on.
    SafeCall([&] { DeliverMessage(q.key, m); });
  }
}

void TMessagingSystem::Run() {
  NameThreadForDebugging();
  while (!Terminated()) {
    if (WakeEvent()->WaitFor(INFINITE) != TWaitResult::wrSignaled) break;
    if (Terminated()) break;
    std::vector<Queued> batch;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Reset under the same lock as the swap. A message queued before it is in this batch; one
      // queued after it sets the event again. A reset after the unlock could erase the wake of a
      // message that is still queued.
      WakeEvent()->ResetEvent();
      batch.swap(queue_);
    }
    if (Terminated()) break;
    if (batch.empty()) continue;
    ++deliveries_;
    // batch is captured by reference, which works because Synchronize returns only after the call
    // has run. Posts made meanwhile collect for the next round.
    Synchronize([this, &batch] { DeliverBatch(batch); });
  }
}

TMessagingSystem& MessagingSystem() {
  // The static's initialization runs once even when several threads come first. The object is not
  // deleted, so it stays usable during static destruction.
  static TMessagingSystem* system = [] {
    auto* s = new TMessagingSystem();
    s->Resume();
    return s;
  }();
  return *system;
}

void PostTextMessage(TVsTargetKey Key, const std::string& Text, std::uint32_t Value) {
  MessagingSystem().PostMessage(Key, VSM_TEXT, Text, Value);
}

void PostValueMessage(TVsTargetKey Key, std::uint16_t Value) {
  if (Key == 0) return;
  MessagingSystem().PostMessage(Key, VSM_VALUE, std::nullopt, Value);
}

// ---------------------------------------------------------------------------------------------

TVsHandle::~TVsHandle() { ReleaseHandle(); }

HWND TVsHandle::GetHandle() {
  if (Application != nullptr && Application->Terminated()) return 0;
  // Without a WindowProc nothing is made and the result is 0; a later call tries again.
  if (handle_ == 0 && WindowProc) handle_ = AllocateHWnd([this](TMessage& m) { WindowProc(m); });
  return handle_;
}

void TVsHandle::RegisterHandler(UINT MsgId, TVsMessageHandler Handler) {
  MessagingSystem().RegisterHandler(static_cast<TVsTargetKey>(GetHandle()), MsgId, std::move(Handler));
}

void TVsHandle::SetTimerId(std::uintptr_t Id) {
  if (Id == timerId_) return;
  timerId_ = Id;
  if (timerActive_) RestartTimer();
}

void TVsHandle::SetInterval(std::uint32_t Milliseconds) {
  if (Milliseconds == interval_) return;
  interval_ = Milliseconds;
  // A running timer keeps its old period until it is set again; the restart also begins a new full
  // interval.
  if (timerActive_) RestartTimer();
}

void TVsHandle::SetTimerActive(bool On) {
  if (On == timerActive_) return;
  if (On) {
    // The throw leaves timerActive_ false, so a later call can try again.
    if (SetTimer(GetHandle(), timerId_, interval_) == 0) throw EOutOfResources("Timer creation failed");
  } else {
    // Uses handle_ because GetHandle gives 0 once the application terminates.
    KillTimer(handle_, timerId_);
  }
  timerActive_ = On;
}

void TVsHandle::RestartTimer() {
  // Goes through off because SetTimerActive ignores a value it already has. If switching on
  // raises, the timer stays off.
  SetTimerActive(false);
  SetTimerActive(true);
}

void TVsHandle::ReleaseHandle() {
  if (handle_ == 0) return;
  // Unregistered while the handle is still valid, since the system may give a destroyed window's
  // handle value to a new window.
  MessagingSystem().UnregisterTarget(static_cast<TVsTargetKey>(handle_));
  if (timerActive_) KillTimer(handle_, timerId_);
  timerActive_ = false;
  DeallocateHWnd(handle_);
  handle_ = 0;
}
