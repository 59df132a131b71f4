// Collects the lines of swallowed failures while it lives (the process has one swallow sink, so
// one collector at a time); the sink goes back to the error output when it ends.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/swallow.h"

class SwallowLog {
public:
  SwallowLog() {
    Clear();
    SetSwallowSink(Collect);
  }
  ~SwallowLog() { SetSwallowSink(nullptr); }
  SwallowLog(const SwallowLog&) = delete;
  SwallowLog& operator=(const SwallowLog&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Store();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(Mutex());
    Store().clear();
  }

private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Store() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const std::string& Line) {
    std::lock_guard<std::mutex> lock(Mutex());
    Store().push_back(Line);
  }
};
