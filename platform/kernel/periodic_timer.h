// A periodic timer whose callback runs on a thread of its own. Stands in for the multimedia
// timer (capability query, periodic event with a period and a resolution, kill): the callback
// runs every Period milliseconds, measured from the start so late ticks do not add up, and is
// never entered twice at once. Kill waits until a running callback has returned; called from
// inside the callback it only ends the ticks.
//
// TPeriodicTimers is the service the users hold; System() is the real one, and tests put in
// their own to drive the ticks by hand.
#pragma once

#include <cstdint>
#include <functional>

struct TTimerCaps {
  std::uint32_t PeriodMin = 0;
  std::uint32_t PeriodMax = 0;
};

class TPeriodicTimers {
public:
  virtual ~TPeriodicTimers() = default;
  // The shortest and longest period; false when they cannot be read.
  virtual bool GetCaps(TTimerCaps& Caps);
  // Starts ticking; returns the timer's id, 0 when no timer could start (Period 0).
  virtual std::uint32_t Start(std::uint32_t Period, std::uint32_t Resolution, std::function<void()> Callback);
  // Ends the timer; nothing for 0 or an id that is gone.
  virtual void Kill(std::uint32_t Id);
  // The clock the ticks are measured by, in milliseconds (the system's monotonic clock).
  virtual std::int64_t NowMs();

  static TPeriodicTimers& System();
};
