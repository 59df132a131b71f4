// The single-instance guard. TPreviousInstance (one per process, PreviousInstance()) takes the
// program's instance lock at start, before any form exists, and remembers whether another instance
// held it. TJustOne32, placed on the main window as "JustOne321", acts on that when the main
// window is created: a later instance hands the running one its window title (the running
// instance then restores its main window, or brings it to the front) and ends itself before its
// start-up sequence runs; the first instance listens for such later starts.
#pragma once

#include <memory>
#include <string>

#include "platform/base/component.h"

class TInstanceLock;

class TPreviousInstance {
public:
  // ExeFileName: the executable's file name without its path (empty: this program's). LockDir:
  // where the lock lives (empty: the user's runtime directory).
  explicit TPreviousInstance(std::string ExeFileName = "", std::string LockDir = "");
  ~TPreviousInstance();

  // Takes the instance lock named after the file name and sets the previous-instance flag when
  // another instance holds it. Runs once; later calls do nothing.
  void CheckPrevious();
  bool Checked() const { return checked_; }
  // 1 when another instance held the lock, else 0.
  int PrevInstance() const { return prevInstance_; }

  void SetWindowTitle(const std::string& Value) { windowTitle_ = Value; }
  const std::string& GetWindowTitle() const { return windowTitle_; }

  TInstanceLock& Lock() { return *lock_; }

private:
  std::string exeFileName_;
  std::string windowTitle_;
  int prevInstance_ = 0;
  bool checked_ = false;
  std::unique_ptr<TInstanceLock> lock_;
};

// The process's one object; made on first use. The program entry calls CheckPrevious() before it
// creates the application's forms.
TPreviousInstance& PreviousInstance();

// The window title remembered for an executable's file name: the name less its last four
// characters when it contains ".EXE", else the name itself (Linux executables carry no
// extension).
std::string InstanceWindowTitle(const std::string& ExeFileName);

class TJustOne32 : public TComponent {
public:
  // Uses PreviousInstance() unless another object is given (tests).
  explicit TJustOne32(TComponent* AOwner, TPreviousInstance* Instance = nullptr);

  // The component's description.
  std::string About() const { return "TJustOne32: one running instance per user session"; }

  // What the running instance does when a later start names it: restores the main window when it
  // is minimised, else brings it to the front. Other titles are ignored.
  static void RaiseThisInstance(const TPreviousInstance& Instance, const std::string& Title);

private:
  TPreviousInstance* instance_;
};
