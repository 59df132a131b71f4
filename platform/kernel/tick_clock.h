// The one clock of the millisecond tick (GetTickCount, platform/kernel/tickcount.h) and of the
// window timers (SetTimer, TTimer). It follows the steady system clock; a test may switch it to
// a manual clock that only moves when the test advances it, and then runs the messages so that
// the timers that came due fire.
#pragma once

#include <chrono>
#include <cstdint>

using TickClockTimePoint = std::chrono::steady_clock::time_point;

TickClockTimePoint TickNow();

// Manual: the clock stands still at the moment of the switch until AdvanceTickClock moves it.
// Switching back resumes the steady clock.
void UseManualTickClock(bool Manual);
bool ManualTickClock();
void AdvanceTickClock(std::uint32_t Milliseconds);
