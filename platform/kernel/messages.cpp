/*
 * Carries messages and timer ticks to the thread that owns a window. A global table maps each
 * handle to its owner's Mailbox and its procedure; callers look the handle up, queue under the
 * mailbox mutex, then wake the owner, which drains the queue in ProcessThreadMessages or, for sent
 * messages only, while it waits. The GUI thread may be asleep in Qt instead, so its mailbox is
 * also served by a queued Qt call and a QTimer. The table mutex and the mailbox mutexes are not
 * held together, and procedures run with neither held.
 */
#include "platform/kernel/messages.h"

#include "platform/kernel/safe_call.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread_id.h"
#include "platform/kernel/tick_clock.h"
#include "platform/kernel/wait_internal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

using platform_detail::Clock;
using platform_detail::WakeSignal;

namespace {

std::atomic<TMainThreadHook> gMainThreadHook{nullptr};

bool RunMainThreadHook() {
  const TMainThreadHook hook = gMainThreadHook.load();
  return hook != nullptr && hook();
}

struct SentState {
  // Pending goes to Running when the owner begins the message, or to Abandoned when the sender
  // gives up. Both moves are checked and made under mutex, so a message cannot be withdrawn and
  // run as well.
  enum Status { Pending, Running, Done, Abandoned, Failed };
  std::mutex mutex;
  Status status = Pending;
  HWND wnd = 0;
  TMessage message;
  std::shared_ptr<WakeSignal> sender;

  // Result and status change under one lock, so a sender that sees Done also sees the result. The
  // wake comes after the unlock because the sender's check takes the same mutex.
  void Finish(Status s, LRESULT result = 0) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (s == Done) message.Result = result;
      status = s;
    }
    sender->Wake();
  }
};

struct PostedMessage {
  HWND wnd;
  TMessage message;
};

struct TimerRec {
  HWND wnd;
  std::uintptr_t id;
  std::uint32_t interval;
  Clock::time_point due;
  // Renewed by each SetTimer, also for an id that is already running, so that a tick collected
  // before a restart is not taken for one of the new timer.
  std::uint64_t serial;
};

struct Mailbox {
  std::shared_ptr<WakeSignal> signal = std::make_shared<WakeSignal>();
  TThreadID threadId = 0;
  bool isMain = false;
  std::mutex mutex;
  // Set when the owning thread ends. A caller may have looked the window up just before that, so
  // whoever queues or starts a timer checks this under mutex; nothing would drain the entry later.
  bool dead = false;
  std::deque<std::shared_ptr<SentState>> sent;
  std::deque<PostedMessage> posted;
  std::vector<TimerRec> timers;
  // True while a drain call is waiting in the Qt event queue, so a hundred posts in a row cost one
  // Qt event.
  std::atomic<bool> qtDrainPosted{false};
};

struct Window {
  std::shared_ptr<Mailbox> owner;
  // Shared, so that the copy made for a delivery keeps the procedure alive while it runs, even
  // when that procedure deallocates its own window or replaces its method.
  std::shared_ptr<TWndMethod> method;
};

// The window table lives as long as the process: a detached thread's thread-local mailbox may
// be torn down (and walk the table) while or after static objects are destroyed at exit.
std::mutex& gWindowsMutex = *new std::mutex;
std::unordered_map<HWND, Window>& gWindows = *new std::unordered_map<HWND, Window>;
std::atomic<HWND> gNextHandle{0x100};
std::atomic<std::uint64_t> gTimerSerial{1};

void ThreadMailboxGone(const std::shared_ptr<Mailbox>& mb);

// Whichever thread asks first builds it, which is why the id comes from MainThreadID and not from
// the current thread.
std::shared_ptr<Mailbox> MainMailbox() {
  static const std::shared_ptr<Mailbox> mb = [] {
    auto m = std::make_shared<Mailbox>();
    m->threadId = MainThreadID();
    m->isMain = true;
    return m;
  }();
  return mb;
}

// Its destructor runs at thread exit and retires the thread's windows and queue. The GUI thread's
// mailbox is not kept here, so it is not retired this way.
struct ThreadMailboxHolder {
  std::shared_ptr<Mailbox> mailbox;
  ~ThreadMailboxHolder() {
    if (mailbox) ThreadMailboxGone(mailbox);
  }
};
thread_local ThreadMailboxHolder tMailbox;

std::shared_ptr<Mailbox> CurrentMailbox() {
  if (IsMainThread()) return MainMailbox();
  if (!tMailbox.mailbox) {
    tMailbox.mailbox = std::make_shared<Mailbox>();
    tMailbox.mailbox->threadId = CurrentThreadID();
  }
  return tMailbox.mailbox;
}

// Hands out a copy, so the table mutex is free again before the caller runs the procedure, which
// may itself allocate or deallocate windows.
bool FindWindow(HWND wnd, Window& out) {
  std::lock_guard<std::mutex> lock(gWindowsMutex);
  auto it = gWindows.find(wnd);
  if (it == gWindows.end()) return false;
  out = it->second;
  return true;
}

// The signal reaches a thread blocked in one of the kernel's own waits. It does not reach the Qt
// event loop, so the GUI thread gets a queued call as well.
void WakeMailbox(const std::shared_ptr<Mailbox>& mb) {
  mb->signal->Wake();
  if (mb->isMain) platform_detail::ScheduleMainDrain();
}

// Drops everything of one window from its thread's queue; senders waiting on it fail.
void PurgeWindow(const std::shared_ptr<Mailbox>& mb, HWND wnd) {
  std::vector<std::shared_ptr<SentState>> failed;
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    auto& t = mb->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const TimerRec& r) { return r.wnd == wnd; }), t.end());
    auto& p = mb->posted;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const PostedMessage& m) { return m.wnd == wnd; }), p.end());
    auto& s = mb->sent;
    for (auto it = s.begin(); it != s.end();) {
      if ((*it)->wnd == wnd) {
        failed.push_back(*it);
        it = s.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Finish takes each state's mutex and wakes its sender, so it waits until the mailbox lock is
  // released.
  for (auto& f : failed) f->Finish(SentState::Failed);
}

// The windows leave the table first, so new lookups fail; the dead flag then stops callers that
// had found a window earlier. Senders still queued get Failed instead of waiting for a thread that
// is gone.
void ThreadMailboxGone(const std::shared_ptr<Mailbox>& mb) {
  std::vector<HWND> owned;
  {
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    for (auto it = gWindows.begin(); it != gWindows.end();) {
      if (it->second.owner == mb) {
        owned.push_back(it->first);
        it = gWindows.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::deque<std::shared_ptr<SentState>> sent;
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    mb->dead = true;
    sent.swap(mb->sent);
    mb->posted.clear();
    mb->timers.clear();
  }
  for (auto& s : sent) s->Finish(SentState::Failed);
}

void DeliverSent(const std::shared_ptr<SentState>& state) {
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->status != SentState::Pending) return;  // withdrawn by a sender that timed out
    state->status = SentState::Running;
  }
  Window w;
  if (!FindWindow(state->wnd, w)) {
    state->Finish(SentState::Failed);
    return;
  }
  // The procedure works on a copy; the shared message is written again only by Finish, under the
  // state's mutex.
  TMessage msg = state->message;
  SafeCall([&] { (*w.method)(msg); });
  // Reached after a procedure that threw as well: SafeCall has reported the exception, and the
  // sender gets whatever Result was set by then instead of waiting on.
  state->Finish(SentState::Done, msg.Result);
}

// Takes no more messages than were queued on entry. The queue is unlocked while each one runs, and
// a procedure that pumps or waits may empty it meanwhile, hence the second check for an empty
// queue.
bool DeliverSentMessages(const std::shared_ptr<Mailbox>& mb) {
  bool ran = false;
  size_t count;
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    count = mb->sent.size();
  }
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<SentState> state;
    {
      std::lock_guard<std::mutex> lock(mb->mutex);
      if (mb->sent.empty()) break;
      state = mb->sent.front();
      mb->sent.pop_front();
    }
    DeliverSent(state);
    ran = true;
  }
  return ran;
}

// Looks the window up again at delivery, because an earlier message of the same drain may have
// destroyed it.
void Dispatch(HWND wnd, const std::shared_ptr<Mailbox>& mb, TMessage msg) {
  Window w;
  if (!FindWindow(wnd, w) || w.owner != mb) return;
  SafeCall([&] { (*w.method)(msg); });
}

bool DrainMailbox(const std::shared_ptr<Mailbox>& mb) {
  bool ran = DeliverSentMessages(mb);

  size_t count;
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    count = mb->posted.size();
  }
  // Only what was queued on entry, so that a procedure posting to itself cannot starve the
  // rest of the event loop.
  for (size_t i = 0; i < count; ++i) {
    PostedMessage pm;
    {
      std::lock_guard<std::mutex> lock(mb->mutex);
      if (mb->posted.empty()) break;
      pm = mb->posted.front();
      mb->posted.pop_front();
    }
    Dispatch(pm.wnd, mb, pm.message);
    ran = true;
  }

  // Keys, not pointers into timers: a tick's procedure may start or kill timers, which moves or
  // removes the vector's elements.
  struct Due {
    HWND wnd;
    std::uintptr_t id;
    std::uint64_t serial;
  };
  std::vector<Due> due;
  const auto now = TickNow();
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    for (const TimerRec& r : mb->timers)
      if (r.due <= now) due.push_back({r.wnd, r.id, r.serial});
  }
  for (const Due& d : due) {
    bool fire = false;
    {
      std::lock_guard<std::mutex> lock(mb->mutex);
      for (TimerRec& r : mb->timers) {
        // The due time is tested again because the procedure of an earlier tick may have pumped
        // messages itself and so fired this timer already.
        if (r.wnd == d.wnd && r.id == d.id && r.serial == d.serial && r.due <= TickNow()) {
          r.due += std::chrono::milliseconds(r.interval);
          const auto t = TickNow();
          // Keeps the rhythm after a small delay and drops missed ticks after a long one. With
          // interval 10 and due 100, a tick handled at 103 leaves the next at 110; handled at 125,
          // 110 is past already, so the next is 135.
          if (r.due <= t) r.due = t + std::chrono::milliseconds(r.interval);
          fire = true;
          break;
        }
      }
    }
    if (!fire) continue;  // killed or restarted by an earlier tick
    TMessage msg;
    msg.Msg = WM_TIMER;
    msg.WParam = d.id;
    Dispatch(d.wnd, mb, msg);
    ran = true;
  }

  // Messages that came in during the drain were left over by the counts above, so another queued
  // call is asked for. Timers need none here: ProcessThreadMessages rearms the QTimer afterwards.
  if (mb->isMain) {
    std::lock_guard<std::mutex> lock(mb->mutex);
    if (!mb->posted.empty() || !mb->sent.empty()) platform_detail::ScheduleMainDrain();
  }
  return ran;
}

// The GUI thread's timer that wakes the Qt event loop when the next window timer comes due.
void RearmMainTimer() {
  if (!IsMainThread() || !QCoreApplication::instance()) return;
  // The application object owns the timer and deletes it with itself; QPointer then reads null,
  // and a later application gets a new timer.
  static QPointer<QTimer> timer;
  auto mb = MainMailbox();
  bool any = false;
  Clock::time_point next{};
  {
    std::lock_guard<std::mutex> lock(mb->mutex);
    for (const TimerRec& r : mb->timers) {
      if (!any || r.due < next) next = r.due;
      any = true;
    }
  }
  if (!any) {
    if (timer) timer->stop();
    return;
  }
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.data(), &QTimer::timeout, [] { ProcessThreadMessages(); });
  }
  const auto now = TickNow();
  long long ms = 0;
  if (next > now) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
    // Rounded up: 1200 us gives 2 ms. Rounded down, the timer would go off before the tick is due,
    // find nothing to do and have to be armed again.
    ms = (us + 999) / 1000;
  }
  // QTimer takes an int, which a long Elapse could exceed. The wait is cut to a day; a wake-up
  // that finds nothing due simply arms the timer again.
  timer->start(static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000)));
}

}  // namespace

namespace platform_detail {

std::shared_ptr<WakeSignal> CurrentWakeSignal() { return CurrentMailbox()->signal; }

// Answers sent messages only and leaves posted ones and timers queued. Without it, two threads
// sending to each other would both wait forever.
void ServiceWhileWaiting() {
  if (IsMainThread()) RunMainThreadHook();
  DeliverSentMessages(CurrentMailbox());
}

void WakeMainThread() { WakeMailbox(MainMailbox()); }

void ScheduleMainDrain() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  auto mb = MainMailbox();
  // Only the caller that turns the flag from false to true posts the call; the others rely on the
  // one under way.
  if (mb->qtDrainPosted.exchange(true)) return;
  const bool ok = QMetaObject::invokeMethod(
      app,
      [] {
        // Cleared before the drain, so a message arriving during it can post a new call. Cleared
        // afterwards, that message's wake-up could be lost.
        MainMailbox()->qtDrainPosted = false;
        ProcessThreadMessages();
      },
      Qt::QueuedConnection);
  if (!ok) mb->qtDrainPosted = false;
}

// INFINITE without timers, 0 when one is overdue, otherwise the time to the earliest, with parts
// of a millisecond rounded up so that the caller does not wake too early.
std::uint32_t MillisecondsToNextTimer() {
  auto mb = CurrentMailbox();
  std::lock_guard<std::mutex> lock(mb->mutex);
  if (mb->timers.empty()) return INFINITE;
  Clock::time_point next = mb->timers.front().due;
  for (const TimerRec& r : mb->timers) next = std::min(next, r.due);
  const auto now = TickNow();
  if (next <= now) return 0;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
  return static_cast<std::uint32_t>(std::min<long long>((us + 999) / 1000, 0x7FFFFFFF));
}

// Due timers do not count here; MillisecondsToNextTimer tells of those.
bool MessagesPending() {
  auto mb = CurrentMailbox();
  std::lock_guard<std::mutex> lock(mb->mutex);
  return !mb->sent.empty() || !mb->posted.empty();
}

}  // namespace platform_detail

HWND AllocateHWnd(TWndMethod Method) {
  auto mb = CurrentMailbox();
  const HWND wnd = gNextHandle.fetch_add(1);
  std::lock_guard<std::mutex> lock(gWindowsMutex);
  gWindows[wnd] = Window{mb, std::make_shared<TWndMethod>(std::move(Method))};
  return wnd;
}

void DeallocateHWnd(HWND Wnd) {
  if (!Wnd) return;
  Window w;
  {
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    auto it = gWindows.find(Wnd);
    if (it == gWindows.end()) return;
    w = it->second;
    gWindows.erase(it);
  }
  // The handle has left the table by now. A caller that found it earlier may still queue something
  // after this purge; on delivery the lookup fails, so a posted message is dropped and a sent one
  // fails its sender.
  PurgeWindow(w.owner, Wnd);
  if (w.owner->isMain && IsMainThread()) RearmMainTimer();
}

bool IsWindow(HWND Wnd) {
  if (!Wnd) return false;
  std::lock_guard<std::mutex> lock(gWindowsMutex);
  return gWindows.count(Wnd) != 0;
}

bool SetWindowMethod(HWND Wnd, TWndMethod Method) {
  std::lock_guard<std::mutex> lock(gWindowsMutex);
  auto it = gWindows.find(Wnd);
  if (it == gWindows.end()) return false;
  it->second.method = std::make_shared<TWndMethod>(std::move(Method));
  return true;
}

std::uint64_t GetWindowThreadID(HWND Wnd) {
  Window w;
  if (!FindWindow(Wnd, w)) return 0;
  return w.owner->threadId;
}

void DefWindowProc(TMessage& Message) { Message.Result = 0; }

LRESULT Perform(HWND Wnd, TMessage& Message) {
  Window w;
  if (!FindWindow(Wnd, w)) return 0;
  // With an empty method, Result comes back as the caller had set it.
  if (*w.method) (*w.method)(Message);
  return Message.Result;
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Window w;
  if (!FindWindow(Wnd, w)) return false;
  {
    std::lock_guard<std::mutex> lock(w.owner->mutex);
    if (w.owner->dead) return false;
    w.owner->posted.push_back(PostedMessage{Wnd, TMessage{Msg, WParam, LParam, 0}});
  }
  WakeMailbox(w.owner);
  return true;
}

bool SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, std::uint32_t TimeoutMs,
                        LRESULT* Result) {
  Window w;
  if (!FindWindow(Wnd, w)) return false;
  auto self = CurrentMailbox();
  // On the owner's own thread the procedure runs at once, outside SafeCall and without regard to
  // TimeoutMs, so its exceptions reach the caller.
  if (w.owner == self) {
    TMessage msg{Msg, WParam, LParam, 0};
    if (*w.method) (*w.method)(msg);
    if (Result) *Result = msg.Result;
    return true;
  }
  auto state = std::make_shared<SentState>();
  state->wnd = Wnd;
  state->message = TMessage{Msg, WParam, LParam, 0};
  state->sender = self->signal;
  {
    std::lock_guard<std::mutex> lock(w.owner->mutex);
    if (w.owner->dead) return false;
    w.owner->sent.push_back(state);
  }
  WakeMailbox(w.owner);
  platform_detail::WaitWithService(
      [&] {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->status == SentState::Done || state->status == SentState::Failed;
      },
      TimeoutMs);
  // The status, not the outcome of the wait, decides from here: the message may have finished
  // between the time-out and this lock, and then still counts as a success. A Running one is left
  // to end by itself.
  bool withdraw = false;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->status == SentState::Done) {
      if (Result) *Result = state->message.Result;
      return true;
    }
    if (state->status == SentState::Pending) {
      state->status = SentState::Abandoned;
      withdraw = true;
    }
  }
  // The owner may have popped the message already; then there is nothing to erase, and DeliverSent
  // skips it because it is Abandoned.
  if (withdraw) {
    std::lock_guard<std::mutex> lock(w.owner->mutex);
    auto& s = w.owner->sent;
    s.erase(std::remove(s.begin(), s.end(), state), s.end());
  }
  return false;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT result = 0;
  if (!SendMessageTimeout(Wnd, Msg, WParam, LParam, INFINITE, &result)) return 0;
  return result;
}

UINT RegisterWindowMessage(const std::string& Name) {
  if (Name.empty()) return 0;
  static std::mutex mutex;
  static std::map<std::string, UINT> ids;
  static UINT next = 0xC000;
  std::string key = Name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::lock_guard<std::mutex> lock(mutex);
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  // The first name gets 0xC000, the second 0xC001, and 0xFFFF is the last. The counter is wider
  // than 16 bits, so it stops at 0x10000 and does not wrap; names already known keep their ids.
  if (next > 0xFFFF) return 0;
  ids[key] = next;
  return next++;
}

std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IDEvent, std::uint32_t Elapse) {
  if (IDEvent == 0) return 0;
  Window w;
  if (!FindWindow(Wnd, w)) return 0;
  if (Elapse == 0) Elapse = 1;
  {
    std::lock_guard<std::mutex> lock(w.owner->mutex);
    if (w.owner->dead) return 0;
    const auto due = TickNow() + std::chrono::milliseconds(Elapse);
    const std::uint64_t serial = gTimerSerial.fetch_add(1);
    bool found = false;
    for (TimerRec& r : w.owner->timers) {
      if (r.wnd == Wnd && r.id == IDEvent) {
        r.interval = Elapse;
        r.due = due;
        r.serial = serial;
        found = true;
        break;
      }
    }
    if (!found) w.owner->timers.push_back(TimerRec{Wnd, IDEvent, Elapse, due, serial});
  }
  // The QTimer may be touched only on the GUI thread. From another thread the wake-up makes the
  // GUI thread drain, and that ends with RearmMainTimer.
  if (w.owner->isMain && IsMainThread())
    RearmMainTimer();
  else
    WakeMailbox(w.owner);
  return IDEvent;
}

// A tick already collected by a running drain does not fire either, since the drain looks for the
// entry again. A kill from another thread leaves the QTimer armed; it then wakes once for nothing.
bool KillTimer(HWND Wnd, std::uintptr_t IDEvent) {
  Window w;
  if (!FindWindow(Wnd, w)) return false;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(w.owner->mutex);
    auto& t = w.owner->timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const TimerRec& r) { return r.wnd == Wnd && r.id == IDEvent; });
    if (it != t.end()) {
      t.erase(it);
      found = true;
    }
  }
  if (found && w.owner->isMain && IsMainThread()) RearmMainTimer();
  return found;
}

void SetMainThreadHook(TMainThreadHook Hook) { gMainThreadHook = Hook; }

bool ProcessThreadMessages() {
  bool ran = false;
  const bool main = IsMainThread();
  if (main) ran = RunMainThreadHook();
  // The drain stands first in the condition: with ran in front, a hook that did something would
  // keep the messages from being delivered.
  ran = DrainMailbox(CurrentMailbox()) || ran;
  if (main) RearmMainTimer();
  return ran;
}
