/*
 * Keeps the low 32 bits of the tick clock's milliseconds, so 4294967296 reads as 0.
 */
#include "platform/kernel/tickcount.h"

#include "platform/kernel/tick_clock.h"

#include <chrono>

std::uint32_t GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TickNow().time_since_epoch());
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}
