// Triggers of the dispatcher: length, timer, data and status triggers and their checks.
#include "serial/dispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/application.h"
#include "platform/os/system_errors.h"
#include "platform/kernel/threads.h"
#include "serial/errors.h"
#include "platform/base/sysutils.h"

namespace {

// Masking wraps a ring position correctly only if kDispatchBufferSize is a power of two.
constexpr uint32_t kRingMask = kDispatchBufferSize - 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Triggers

void TSerBaseDispatcher::SetLengthTrigger(uint16_t length) {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = length;
  log_.Record(ltTriggerDataChange, lsAvailLength, 0, nullptr, length);
}

uint16_t TSerBaseDispatcher::LengthTrigger() {
  TCriticalSectionGuard g(generalLock_);
  return lengthTrigger_;
}

void TSerBaseDispatcher::ClearAllTriggers() {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = 0;
  timerTriggers_.clear();
  dataTriggers_.clear();
  statusTriggers_.clear();
  // Numbering starts over, so a handle kept from before this call may later belong to a new
  // trigger.
  nextTriggerHandle_ = 1;
}

void TSerBaseDispatcher::SaveTriggers(TSavedTriggers& saved) {
  TCriticalSectionGuard g(generalLock_);
  saved.LengthTrigger = lengthTrigger_;
  saved.Timers = timerTriggers_;
  saved.Data = dataTriggers_;
  saved.Status = statusTriggers_;
}

void TSerBaseDispatcher::RestoreTriggers(const TSavedTriggers& saved) {
  TCriticalSectionGuard g(generalLock_);
  lengthTrigger_ = saved.LengthTrigger;
  timerTriggers_ = saved.Timers;
  dataTriggers_ = saved.Data;
  statusTriggers_ = saved.Status;
  uint16_t highest = 0;
  for (const auto& t : timerTriggers_) highest = std::max(highest, t.Handle);
  for (const auto& t : dataTriggers_) highest = std::max(highest, t.Handle);
  // Status handles carry their kind in the low three bits, so they are shifted back to the plain
  // number before comparing.
  for (const auto& t : statusTriggers_) highest = std::max<uint16_t>(highest, t.Handle >> 3);
  // The counter moves past every restored handle but never backwards: with 4 the highest restored
  // number and the counter at 9, it stays at 9.
  nextTriggerHandle_ = static_cast<uint16_t>(std::max<int>(nextTriggerHandle_, highest + 1));
}

int TSerBaseDispatcher::AddTimerTrigger() {
  TCriticalSectionGuard g(generalLock_);
  // All three kinds draw on one counter. The last number given out is 0x1FFE, which still fits 16
  // bits once AddStatusTrigger shifts it: 0x1FFE << 3 is 0xFFF0.
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TTimerTrigger t;
  t.Handle = nextTriggerHandle_++;
  timerTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::AddDataTrigger(const std::string& text, bool ignoreCase) {
  if (text.empty()) return ecBadArgument;
  if (text.size() > kMaxTriggerLength) return -5002;
  TCriticalSectionGuard g(generalLock_);
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TDataTrigger t;
  t.Handle = nextTriggerHandle_++;
  t.IgnoreCase = ignoreCase;
  // The text is converted once here and each incoming character in MatchDataTriggerChar, so both
  // sides compare in upper case.
  t.Text = ignoreCase ? UpperCase(text) : text;
  // One slot for each character of the text, since several partial matches can be under way at
  // once.
  t.Progress.assign(t.Text.size(), 0);
  dataTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::AddStatusTrigger(uint8_t kind) {
  if (kind < stModem || kind > stOutSent) return ecBadArgument;
  TCriticalSectionGuard g(generalLock_);
  if (nextTriggerHandle_ >= 0x1FFF) return -5001;
  TStatusTrigger t;
  // Number 5 with kind 2 becomes (5 << 3) | 2 = 42. A kind has to fit into three bits, or it would
  // spill into the number.
  t.Handle = static_cast<uint16_t>((nextTriggerHandle_++ << 3) | kind);
  t.Kind = kind;
  statusTriggers_.push_back(t);
  return t.Handle;
}

int TSerBaseDispatcher::RemoveTrigger(uint16_t handle) {
  TCriticalSectionGuard g(generalLock_);
  auto erase = [handle](auto& list) {
    auto it = std::find_if(list.begin(), list.end(), [handle](const auto& t) { return t.Handle == handle; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  };
  if (StatusKind(handle) != 0 && erase(statusTriggers_)) return 0;
  if (erase(timerTriggers_) || erase(dataTriggers_)) return 0;
  return -5003;
}

int TSerBaseDispatcher::SetTimerTrigger(uint16_t handle, int32_t ticks, bool activate) {
  TCriticalSectionGuard g(generalLock_);
  for (TTimerTrigger& t : timerTriggers_) {
    if (t.Handle != handle) continue;
    t.Ticks = ticks;
    t.Armed = activate;
    // The timer starts anew with each activation. CheckTimerTriggers disarms it when it expires,
    // so a repeating timer has to be activated again.
    if (activate) SetTickTimer(t.Timer, ticks);
    return 0;
  }
  return -5003;
}

int TSerBaseDispatcher::SetStatusTrigger(uint16_t handle, uint16_t value, bool activate) {
  TCriticalSectionGuard g(generalLock_);
  for (TStatusTrigger& t : statusTriggers_) {
    if (t.Handle != handle) continue;
    t.Value = value;
    t.Armed = activate;
    t.Fired = false;
    // Output sent before the activation must not fire the trigger at once.
    if (activate && t.Kind == stOutSent) outSentPending_ = false;
    return 0;
  }
  return -5003;
}

void TSerBaseDispatcher::ResetStatusHits() {
  TCriticalSectionGuard g(generalLock_);
  // Only the fired marks are cleared. A trigger that has fired is also disarmed and needs
  // SetStatusTrigger before it can fire again.
  for (TStatusTrigger& t : statusTriggers_) t.Fired = false;
  statusHit_ = false;
}

// Feeds one character to the partial matches and tells whether it completes the text. For "aab"
// and the input "aaab", the slots hold 1, 2, 0 after the third "a"; the "b" then resets the first
// slot and completes the second.
bool TSerBaseDispatcher::MatchDataTriggerChar(TDataTrigger& trigger, char c) {
  if (trigger.IgnoreCase) c = UpCase(c);
  const std::string& text = trigger.Text;
  const size_t n = text.size();
  if (n == 0) return false;
  std::vector<uint16_t>& p = trigger.Progress;
  bool restarted = false;
  for (size_t i = 0; i < n; ++i) {
    // A free slot is taken up only when the character can begin the text and no earlier slot has
    // just begun with it; otherwise two slots would follow the same attempt.
    if (i > 0 && !(p[i] > 0 || (!restarted && text[0] == c))) break;
    if (text[p[i]] == c) {
      ++p[i];
      if (p[i] == n) {
        // A hit drops all partial matches, so hits do not overlap: "aa" is found once in "aaa".
        std::fill(p.begin(), p.end(), 0);
        return true;
      }
    } else if (text[0] == c) {
      p[i] = 1;
    } else {
      p[i] = 0;
    }
    if (p[i] == 1) restarted = true;
  }
  return false;
}

// Scans one character per round and returns after the first one that completes a trigger, leaving
// the rest for the next call. The length trigger is looked at only when no unscanned character
// remains. Triggers are sent with neither lock held here.
bool TSerBaseDispatcher::CheckDataTriggers() {
  for (;;) {
    char c;
    uint32_t position;
    {
      TCriticalSectionGuard d(dispatchLock_);
      if (!dBuffer_ || unscanned_ == 0) break;
      position = dataScanPos_;
      c = static_cast<char>(dBuffer_[position]);
    }
    size_t longest = 0;
    std::vector<std::pair<uint16_t, uint16_t>> matched;  // handle, length
    {
      TCriticalSectionGuard g(generalLock_);
      for (TDataTrigger& t : dataTriggers_) {
        if (t.Length() == 0 || t.Matched) continue;
        if (MatchDataTriggerChar(t, c)) {
          t.Matched = true;
          longest = std::max(longest, t.Length());
        }
      }
      if (longest > 0) {
        // Triggers completed by the same character are announced from the last added to the first.
        for (auto it = dataTriggers_.rbegin(); it != dataTriggers_.rend(); ++it) {
          if (!it->Matched) continue;
          it->Matched = false;
          matched.emplace_back(it->Handle, static_cast<uint16_t>(it->Length()));
        }
      }
    }
    bool announceBefore = false;
    uint32_t beforeCount = 0;
    {
      TCriticalSectionGuard d(dispatchLock_);
      // The input may have been discarded while the character was matched (a purge or a
      // close): the character is gone, the scan goes on from the ring's new head, and what
      // matched up to it is forgotten with it.
      if (!dBuffer_ || unscanned_ == 0 || dataScanPos_ != position) continue;
      if (longest > 0) {
        // This takes generalLock_ while dispatchLock_ is held, so code that takes them in the
        // opposite order could deadlock.
        const uint16_t length = LengthTrigger();
        // Counts the characters from the tail up to and including this one; the mask keeps the
        // count right when the ring has wrapped.
        const uint32_t upToHere = ((position - dTail_) & kRingMask) + 1;
        // (The owner may have taken characters directly before they were scanned.)
        const bool waiting = upToHere <= WaitingCount();
        // Data ahead of the match is announced first if it alone reaches the length trigger: with
        // 10 characters up to here, a match of 4 and a length of 5, the 6 before it are announced.
        if (length != 0 && newSinceNotify_ && waiting && upToHere > longest && upToHere - longest >= length) {
          announceBefore = true;
          beforeCount = static_cast<uint32_t>(upToHere - longest);
          newSinceNotify_ = false;
          reannounce_ = false;
        }
      }
      dataScanPos_ = (position + 1) & kRingMask;
      --unscanned_;
      // Set even when data was just announced, because that count left out the matched text
      // itself.
      newSinceNotify_ = true;
    }
    if (longest == 0) continue;
    bool result = true;
    if (announceBefore) result = SendTriggerToHandlers(APW_TRIGGERAVAIL, beforeCount, 0);
    for (const auto& [handle, length] : matched) {
      // A handler may have begun a close, so the remaining matches are dropped.
      if (closePending_) return false;
      result = SendTriggerToHandlers(APW_TRIGGERDATA, handle, length);
    }
    return result;
  }
  const uint16_t length = LengthTrigger();
  uint32_t count = 0;
  {
    TCriticalSectionGuard d(dispatchLock_);
    if (length == 0 || !(newSinceNotify_ || reannounce_)) return false;
    count = WaitingCount();
    // Returning before the flags are cleared lets these characters count as new when more arrive.
    if (count < length) return false;
    newSinceNotify_ = false;
    reannounce_ = false;
  }
  return SendTriggerToHandlers(APW_TRIGGERAVAIL, count, 0);
}

bool TSerBaseDispatcher::CheckStatusTriggers() {
  uint16_t handle = 0;
  uint16_t data = 0;
  {
    TCriticalSectionGuard g(generalLock_);
    TStatusTrigger* hit = nullptr;
    for (TStatusTrigger& t : statusTriggers_) {
      if (!t.Armed || t.Fired) continue;
      bool holds = false;
      switch (t.Kind) {
        case stModem: {
          // The high byte selects modem bits and the low byte holds their expected state; any
          // selected bit that differs fires. Value 0x1010 fires once bit 0x10 goes off.
          const uint8_t mask = static_cast<uint8_t>(t.Value >> 8);
          const uint8_t expected = static_cast<uint8_t>(t.Value & 0xFF);
          holds = ((modemStatus_ ^ expected) & mask) != 0;
          break;
        }
        case stLine:
          if ((lastError_ & t.Value) != 0) {
            holds = true;
            // The trigger's value is replaced by the errors found, because the message itself
            // carries 0 for this kind. For -1 the value stays as it was.
            t.Value = static_cast<uint16_t>(lastError_ == -1 ? t.Value : lastError_);
          }
          break;
        case stOutBuffFree: {
          const uint32_t free = OutputFree();
          holds = free >= t.Value;
          data = static_cast<uint16_t>(std::min<uint32_t>(free, 0xFFFF));
          break;
        }
        case stOutBuffUsed: {
          uint32_t used;
          {
            TCriticalSectionGuard o(outputLock_);
            used = OutputUsed();
          }
          holds = used <= t.Value;
          data = static_cast<uint16_t>(std::min<uint32_t>(used, 0xFFFF));
          break;
        }
        case stOutSent:
          if (outSentPending_) {
            holds = true;
            // The event is used up here, so a single stOutSent trigger fires for it even if
            // several are armed.
            outSentPending_ = false;
          }
          break;
        default:
          break;
      }
      if (holds) {
        hit = &t;
        break;
      }
    }
    if (!hit) return false;
    // Disarmed before the message goes out, so a handler that activates the trigger again is not
    // overruled afterwards.
    hit->Armed = false;
    hit->Fired = true;
    statusHit_ = true;
    handle = hit->Handle;
    // A buffer trigger that was checked earlier but did not hold may have left its count in data.
    if (hit->Kind != stOutBuffFree && hit->Kind != stOutBuffUsed) data = 0;
  }
  return SendTriggerToHandlers(APW_TRIGGERSTATUS, handle, data);
}

bool TSerBaseDispatcher::CheckTimerTriggers() {
  uint16_t handle = 0;
  {
    TCriticalSectionGuard g(generalLock_);
    auto it = std::find_if(timerTriggers_.begin(), timerTriggers_.end(),
                           [](const TTimerTrigger& t) { return t.Armed && TickTimerExpired(t.Timer); });
    if (it == timerTriggers_.end()) return false;
    it->Armed = false;
    handle = it->Handle;
  }
  return SendTriggerToHandlers(APW_TRIGGERTIMER, handle, 0);
}

// Timers come before status, and status before data. A check that returns false, whether nothing
// fired or the send itself returned false, passes the turn to the next.
bool TSerBaseDispatcher::CheckAllTriggers() {
  if (CheckTimerTriggers()) return true;
  if (CheckStatusTriggers()) return true;
  return CheckDataTriggers();
}
