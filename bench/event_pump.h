// Turns of the event loop as the program's own loop makes them (each waits for the next event)
// until Done, for the benchmarks that drive the program's windows.
#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// A timer wakes the loop now and then for the time-out; false when TimeoutMs passed first.
inline bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
  QTimer wake;
  wake.start(10);
  const auto start = std::chrono::steady_clock::now();
  while (!Done()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(TimeoutMs)) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}
