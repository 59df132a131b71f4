/*
 * Turns status codes into text for OnStatus and counts nested read and write phases, so that
 * OnWorkBegin and OnWorkEnd fire for the outermost phase of a mode. While a work target is set,
 * the three work calls go to it before any local counter is touched, and the target may forward
 * them again. The rest keeps one process-wide anti-freeze instance in an atomic pointer, which
 * DoProcess consults.
 */
#include "net/core/netcomponent.h"

#include <atomic>

#include "net/core/exceptions.h"
#include "net/system/stack.h"
#include "platform/kernel/threads.h"
#include "platform/base/swallow.h"

const char* NetStatusText(TNetStatus status) {
  switch (status) {
    case hsResolving: return "Resolving hostname %s.";
    case hsConnecting: return "Connecting to %s.";
    case hsConnected: return "Connected.";
    case hsDisconnecting: return "Disconnecting.";
    case hsDisconnected: return "Disconnected.";
    case hsStatusText:
    case ftpTransfer:
    case ftpReady:
    case ftpAborted: return "%s";
  }
  return "%s";
}

TNetComponent::TNetComponent(TComponent* owner) : TNetBaseComponent(owner) { TNetStack::IncUsage(); }

TNetComponent::~TNetComponent() {
  // Passing null withdraws the free notification held on the target.
  SetWorkTarget(nullptr);
  Swallow("network component: stack release", [&] { TNetStack::DecUsage(); });
}

void TNetComponent::SetWorkTarget(TNetComponent* target) {
  if (target == workTarget_) return;
  // Must precede the assignment, since the old target's address is lost afterwards.
  if (workTarget_ != nullptr) RemoveFreeNotification(workTarget_);
  workTarget_ = target;
  if (workTarget_ != nullptr) FreeNotification(workTarget_);
}

void TNetComponent::Notification(TComponent* component, TOperation operation) {
  TNetBaseComponent::Notification(component, operation);
  // Without this the next work call would go through a dangling pointer.
  if (operation == TOperation::opRemove && component == workTarget_) workTarget_ = nullptr;
}

void TNetComponent::StatusChanged(TNetStatus status) {
  if (!OnStatus) return;
  OnStatus(this, status, FormatEnglish(NetStatusText(status), {""}));
}

void TNetComponent::StatusChanged(TNetStatus status, std::initializer_list<TNetFormatArg> args) {
  if (!OnStatus) return;
  OnStatus(this, status, FormatEnglish(NetStatusText(status), args));
}

void TNetComponent::BeginWorkPhase(TWorkMode mode, int64_t size) {
  if (workTarget_ != nullptr) {
    workTarget_->BeginWorkPhase(mode, size);
    return;
  }
  TWorkInfo& w = work_[mode];
  // Nested begins with sizes 100 and 40 raise the level to 2 but report once, with 100; the inner
  // size is ignored.
  if (++w.level == 1) {
    w.max = size;
    w.current = 0;
    if (OnWorkBegin) OnWorkBegin(this, mode, size);
  }
}

void TNetComponent::WorkProgress(TWorkMode mode, int64_t count) {
  if (workTarget_ != nullptr) {
    workTarget_->WorkProgress(mode, count);
    return;
  }
  TWorkInfo& w = work_[mode];
  // Progress reported outside a phase is dropped.
  if (w.level < 1) return;
  w.current += count;
  if (OnWork) OnWork(this, mode, w.current);
}

void TNetComponent::EndWorkPhase(TWorkMode mode) {
  if (workTarget_ != nullptr) {
    workTarget_->EndWorkPhase(mode);
    return;
  }
  TWorkInfo& w = work_[mode];
  if (w.level == 1 && OnWorkEnd) OnWorkEnd(this, mode);
  --w.level;
}

// ---------------------------------------------------------------------------------------------

namespace {
std::atomic<TNetAntiFreezeBase*> gAntiFreeze{nullptr};
}

TNetAntiFreezeBase::TNetAntiFreezeBase(TComponent* owner) : TNetBaseComponent(owner) {
  if (IsDesigning()) return;
  TNetAntiFreezeBase* expected = nullptr;
  // Test and registration are one atomic step, so two threads cannot both register.
  if (!gAntiFreeze.compare_exchange_strong(expected, this))
    throw ENetException("Only one TNetAntiFreeze can exist per application.");
}

TNetAntiFreezeBase::~TNetAntiFreezeBase() {
  TNetAntiFreezeBase* expected = this;
  // Succeeds only if this object is the registered one; a design-time instance leaves another's
  // registration alone.
  gAntiFreeze.compare_exchange_strong(expected, nullptr);
}

TNetAntiFreezeBase* TNetAntiFreezeBase::Instance() { return gAntiFreeze.load(); }

bool TNetAntiFreezeBase::ShouldUse() {
  TNetAntiFreezeBase* af = gAntiFreeze.load();
  return af != nullptr && IsMainThread() && af->Active();
}

void TNetAntiFreezeBase::DoProcess(bool idle, bool override) {
  if (!ShouldUse()) return;
  TNetAntiFreezeBase* af = gAntiFreeze.load();
  // A call with idle false is held back by OnlyWhenIdle unless override is set.
  if (idle || !af->OnlyWhenIdle() || override) af->Process();
}
