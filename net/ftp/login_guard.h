// Failed logins counted per client address, across connections: every failure in a row from
// one address makes the next answer wait longer (the base delay, then twice as long each time
// up to a cap), and attempts from an address that has failed are checked one after another,
// never at once on parallel connections. A successful login forgets the address.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class TNetFTPLoginGuard {
public:
  static constexpr std::int64_t MaxDelayMs = 300000;
  static constexpr size_t MaxAddresses = 4096;
  // An address whose last failure is older than this is forgotten.
  static constexpr std::int64_t ForgetAfterMs = 24LL * 3600 * 1000;

  // The time (steady ms) before which an attempt from the address must not be checked; "now"
  // when the address has no failures. Reserves the following turn for the next attempt.
  std::int64_t CheckAt(const std::string& address, std::int64_t baseDelayMs, std::int64_t now);
  // Records a failure; the time until which its answer is held.
  std::int64_t Failed(const std::string& address, std::int64_t baseDelayMs, std::int64_t now);
  void Succeeded(const std::string& address);
  unsigned Failures(const std::string& address);
  void Clear();

  // The delay after the n-th failure in a row (n >= 1).
  static std::int64_t DelayAfter(unsigned failures, std::int64_t baseDelayMs);

private:
  struct TEntry {
    unsigned failures = 0;
    std::int64_t until = 0;  // no check before this time
    std::int64_t last = 0;   // the last failure
  };
  void Prune(std::int64_t now);

  std::mutex lock_;
  std::map<std::string, TEntry> entries_;
};
