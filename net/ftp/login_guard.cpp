/*
 * Keeps a failure count and a next free time per address. CheckAt hands out turns, and Failed and
 * Succeeded report the outcome. Public methods that touch entries_ take lock_; Prune expects it
 * held. All times passed in must come from one clock.
 */
#include "net/ftp/login_guard.h"

#include <algorithm>

std::int64_t TNetFTPLoginGuard::DelayAfter(unsigned failures, std::int64_t baseDelayMs) {
  if (baseDelayMs <= 0 || failures == 0) return 0;
  std::int64_t delay = baseDelayMs;
  // With base 1000 the delays are 1000, 2000, 4000 and so on; the tenth, 512000, is cut to 300000.
  // Stopping at the cap also prevents overflow, and a base above the cap is kept whole.
  for (unsigned i = 1; i < failures && delay < MaxDelayMs; ++i) delay *= 2;
  return std::max(baseDelayMs, std::min(delay, MaxDelayMs));
}

std::int64_t TNetFTPLoginGuard::CheckAt(const std::string& address, std::int64_t baseDelayMs, std::int64_t now) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = entries_.find(address);
  if (it == entries_.end() || it->second.failures == 0) return now;
  TEntry& e = it->second;
  const std::int64_t at = std::max(now, e.until);
  // With two failures, base 1000 and until 5000, calls at 4000 get 5000, then 7000.
  e.until = at + DelayAfter(e.failures, baseDelayMs);
  return at;
}

std::int64_t TNetFTPLoginGuard::Failed(const std::string& address, std::int64_t baseDelayMs, std::int64_t now) {
  std::lock_guard<std::mutex> g(lock_);
  if (entries_.size() >= MaxAddresses && entries_.find(address) == entries_.end()) Prune(now);
  TEntry& e = entries_[address];
  ++e.failures;
  e.last = now;
  const std::int64_t answerAt = now + DelayAfter(e.failures, baseDelayMs);
  // Keeps later turns already reserved by CheckAt.
  e.until = std::max(e.until, answerAt);
  return answerAt;
}

void TNetFTPLoginGuard::Succeeded(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  entries_.erase(address);
}

unsigned TNetFTPLoginGuard::Failures(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = entries_.find(address);
  return it == entries_.end() ? 0 : it->second.failures;
}

void TNetFTPLoginGuard::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  entries_.clear();
}

void TNetFTPLoginGuard::Prune(std::int64_t now) {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = now - it->second.last > ForgetAfterMs && it->second.until <= now ? entries_.erase(it) : std::next(it);
  if (entries_.size() < MaxAddresses) return;
  // Still full: the address whose last failure is oldest goes.
  auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                 [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
  entries_.erase(oldest);
}
