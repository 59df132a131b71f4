/*
 * Appends each sound type to a mutex-guarded list, then beeps outside the lock; without a Qt
 * application the call is still recorded but stays silent.
 */
#include "platform/gui/message_beep.h"

#include <QApplication>

#include <mutex>

namespace {
std::mutex mutex;
std::vector<std::uint32_t> calls;
}  // namespace

void MessageBeep(std::uint32_t Type) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(Type);
  }
  if (QApplication::instance()) QApplication::beep();
}

std::vector<std::uint32_t> MessageBeepLog() {
  std::lock_guard<std::mutex> lock(mutex);
  return calls;
}

void ClearMessageBeepLog() {
  std::lock_guard<std::mutex> lock(mutex);
  calls.clear();
}
