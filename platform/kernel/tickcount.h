// Stands in for the Windows millisecond tick (GetTickCount): milliseconds of the monotonic clock,
// kept to 32 bits so the value wraps after about 49.7 days like the original. Differences of two
// ticks are taken as unsigned 32-bit values (TickDiff), which stays right across the wrap. The
// tick follows the tick clock (platform/kernel/tick_clock.h), which tests may stop and advance.
#pragma once

#include <cstdint>

std::uint32_t GetTickCount();

// Now - Earlier, modulo 2^32.
inline std::uint32_t TickDiff(std::uint32_t Now, std::uint32_t Earlier) { return Now - Earlier; }
