// The camera library's message road from worker threads to the GUI thread. Workers post small
// messages (target, id, value, optional text) to the one MessagingSystem(); its delivery thread
// hands everything posted since it last woke to the GUI thread in one Synchronize call, where
// each message goes to the handler registered for its target and id, in posting order. Messages
// without a handler are dropped. No window message queue is involved, so targets need no window
// and delivery survives a busy message loop. A handler that throws goes to the application's
// exception report; delivery goes on with the next message.
//
// TVsHandle gives a non-visual component a hidden window: a key to register handlers under and a
// window timer whose ticks reach the owner's window procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/core/vs_threads.h"
#include "platform/base/exception.h"
#include "platform/kernel/messages.h"

class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// Message ids.
inline constexpr UINT VSM_REPAINT = 1025;       // repaint a camera view; a sender: connected
inline constexpr UINT VSM_DISCONNECTED = 1026;
inline constexpr UINT VSM_VALUE = 1027;         // a value or a failure
inline constexpr UINT VSM_CONNECTING = 1028;
inline constexpr UINT VSM_TEXT = 1034;          // a text (LParam: its characters) with a count
inline constexpr UINT VSM_DATA_KIND = 1038;

// A receiver: its object address, or its hidden window's handle.
using TVsTargetKey = std::uintptr_t;
// Gets Msg, WParam (the value), LParam (the text's characters, valid during the call, or 0).
using TVsMessageHandler = std::function<void(TMessage& Message)>;

class TMessagingSystem : public TVsBaseThread {
public:
  TMessagingSystem();
  ~TMessagingSystem() override;

  // Registering an id twice keeps both; only the first is used. Always true.
  bool RegisterHandler(TVsTargetKey Key, UINT MsgId, TVsMessageHandler Handler);
  // Any thread. Always true.
  bool PostMessage(TVsTargetKey Key, UINT MsgId, std::optional<std::string> Text, std::uint32_t Value);
  // Removes the target with all its handlers; later and pending messages for it are dropped.
  void UnregisterTarget(TVsTargetKey Key);
  // Runs the target's first handler of the message's id, if any (the registry lock is not held
  // during the call).
  void DeliverMessage(TVsTargetKey Key, TMessage& Message);
  // Number of Synchronize calls made so far (one per burst of posts).
  std::uint64_t Deliveries() const { return deliveries_; }

protected:
  void Run() override;

private:
  struct Queued {
    TVsTargetKey key;
    UINT id;
    std::uint32_t value;
    std::shared_ptr<const std::string> text;
  };
  struct Target {
    TVsTargetKey key;
    std::vector<std::pair<UINT, TVsMessageHandler>> handlers;
  };
  void DeliverBatch(std::vector<Queued>& Batch);

  std::mutex lock_;
  std::vector<Queued> queue_;
  std::vector<Target> registry_;
  std::atomic<std::uint64_t> deliveries_{0};
};

// The one delivery thread, started on first use.
TMessagingSystem& MessagingSystem();

// 1034 with a copy of Text.
void PostTextMessage(TVsTargetKey Key, const std::string& Text, std::uint32_t Value);
// 1027 with the value; nothing for key 0.
void PostValueMessage(TVsTargetKey Key, std::uint16_t Value);

class TVsHandle {
public:
  explicit TVsHandle(TObject* Owner = nullptr) : owner_(Owner) {}
  ~TVsHandle();
  TVsHandle(const TVsHandle&) = delete;
  TVsHandle& operator=(const TVsHandle&) = delete;

  // The owner sets it before the first GetHandle.
  TWndMethod WindowProc;
  // 0 while the application terminates or without a WindowProc; the window is made on first use.
  HWND GetHandle();
  HWND Handle() const { return handle_; }
  TObject* Owner() const { return owner_; }
  // MessagingSystem().RegisterHandler under the window's handle.
  void RegisterHandler(UINT MsgId, TVsMessageHandler Handler);

  std::uintptr_t TimerId() const { return timerId_; }
  void SetTimerId(std::uintptr_t Id);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t Milliseconds);
  bool TimerActive() const { return timerActive_; }
  // Raises EOutOfResources "Timer creation failed" when no timer can be made.
  void SetTimerActive(bool On);

private:
  void RestartTimer();
  void ReleaseHandle();

  HWND handle_ = 0;
  TObject* owner_;
  std::uintptr_t timerId_ = 0;
  std::uint32_t interval_ = 0;
  bool timerActive_ = false;
};
