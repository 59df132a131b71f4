// Base of every internet component that does I/O (connections, I/O handlers, servers): status
// reports through OnStatus with texts from a fixed table, and transfer progress through the
// work events, which can be forwarded to another component (a connection shows the progress of
// its I/O handler this way).
//
// TNetAntiFreezeBase is the hook by which blocking socket calls made in the application's main
// thread can keep the user interface alive. Every waiting routine of the library calls
// TNetAntiFreezeBase::DoProcess; without an anti-freeze instance it does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "net/core/basecomponent.h"
#include "net/system/format.h"

enum TNetStatus {
  hsResolving,
  hsConnecting,
  hsConnected,
  hsDisconnecting,
  hsDisconnected,
  hsStatusText,
  ftpTransfer,
  ftpReady,
  ftpAborted,
};

// The status's text template.
const char* NetStatusText(TNetStatus status);

enum TWorkMode { wmRead, wmWrite };

using TNetStatusEvent = std::function<void(TObject* sender, TNetStatus status, const std::string& statusText)>;
using TWorkBeginEvent = std::function<void(TObject* sender, TWorkMode mode, int64_t workCountMax)>;
using TWorkEvent = std::function<void(TObject* sender, TWorkMode mode, int64_t workCount)>;
using TWorkEndEvent = std::function<void(TObject* sender, TWorkMode mode)>;

class TNetComponent : public TNetBaseComponent {
public:
  explicit TNetComponent(TComponent* owner = nullptr);
  ~TNetComponent() override;

  TNetStatusEvent OnStatus;
  TWorkBeginEvent OnWorkBegin;
  TWorkEvent OnWork;
  TWorkEndEvent OnWorkEnd;

  // Another component to which all work reports are forwarded (cleared when it is freed).
  TNetComponent* WorkTarget() const { return workTarget_; }
  void SetWorkTarget(TNetComponent* target);

  // Formats the status's text with the arguments (one empty text when there are none) and
  // reports it; nothing happens without a handler.
  void StatusChanged(TNetStatus status);
  void StatusChanged(TNetStatus status, std::initializer_list<TNetFormatArg> args);

  virtual void BeginWorkPhase(TWorkMode mode, int64_t size);
  virtual void WorkProgress(TWorkMode mode, int64_t count);
  virtual void EndWorkPhase(TWorkMode mode);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  struct TWorkInfo {
    int64_t current = 0;
    int64_t max = 0;
    int level = 0;
  };
  TWorkInfo work_[2];
  TNetComponent* workTarget_ = nullptr;
};

class TNetAntiFreezeBase : public TNetBaseComponent {
public:
  // Raises ENetException when another anti-freeze exists already (outside the designer).
  explicit TNetAntiFreezeBase(TComponent* owner = nullptr);
  ~TNetAntiFreezeBase() override;

  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  bool ApplicationHasPriority() const { return applicationHasPriority_; }
  void SetApplicationHasPriority(bool v) { applicationHasPriority_ = v; }
  int IdleTimeOut() const { return idleTimeOut_; }
  void SetIdleTimeOut(int v) { idleTimeOut_ = v; }
  bool OnlyWhenIdle() const { return onlyWhenIdle_; }
  void SetOnlyWhenIdle(bool v) { onlyWhenIdle_ = v; }

  // Lets the application handle pending messages.
  virtual void Process() = 0;

  // The registered instance or null.
  static TNetAntiFreezeBase* Instance();
  // An instance exists, the caller is the main thread and the instance is active.
  static bool ShouldUse();
  static void DoProcess(bool idle = true, bool override = false);

private:
  bool active_ = true;
  bool applicationHasPriority_ = true;
  int idleTimeOut_ = 250;
  bool onlyWhenIdle_ = true;
};
