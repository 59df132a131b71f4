// A watch on one settings file: stands in for RegNotifyChangeKeyValue with its change event.
// The settings store replaces its file by renaming a new one over it, so the watch follows the
// file's directory and reports every write or rename that ends with the file in place. The
// signal stays inside the process: nothing another process does to a watch of its own wakes
// this one.
#pragma once

#include <string>

class TSettingsWatch {
public:
  // Starts watching; Ok() tells whether the directory could be watched (it is created when
  // missing).
  explicit TSettingsWatch(const std::string& FileName);
  ~TSettingsWatch();
  TSettingsWatch(const TSettingsWatch&) = delete;
  TSettingsWatch& operator=(const TSettingsWatch&) = delete;

  bool Ok() const { return inotify_ >= 0 && wake_ >= 0; }
  const std::string& FileName() const { return fileName_; }
  // Blocks until the file changed (true) or Cancel was called (false). Changes that came while
  // nobody waited are reported by the next Wait, several of them as one.
  bool Wait();
  // Ends the current and every later Wait; safe from any thread.
  void Cancel();

private:
  std::string fileName_;
  std::string baseName_;
  int inotify_ = -1;
  int wake_ = -1;
};
