// Stands in for the system's millisecond tick (GetTickCount) and is the one clock of the window
// timers (SetTimer, TTimer). It follows the steady system clock; a test may switch it to a
// manual clock that only moves when the test advances it, and then runs the messages so that
// the timers that came due fire.
#pragma once

#include <chrono>
#include <cstdint>

using TickClockTimePoint = std::chrono::steady_clock::time_point;

TickClockTimePoint TickNow();
// Milliseconds since the process started, wrapping at 2^32.
std::uint32_t GetTickCount();

// Manual: the clock stands still at the moment of the switch until AdvanceTickClock moves it.
// Switching back resumes the steady clock.
void UseManualTickClock(bool Manual);
bool ManualTickClock();
void AdvanceTickClock(std::uint32_t Milliseconds);
