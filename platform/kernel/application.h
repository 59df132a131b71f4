// Stands in for the framework's application object: title, main form, the message loop with its
// idle handler, ProcessMessages, Terminate, the executable's path and the top-level exception
// report that every event handler ends in.
//
// No exception may unwind through Qt. Every place where Qt (or the message queue) calls our code
// wraps the call in SafeCall:
//
//   connect(button, &QAbstractButton::clicked, [this] { SafeCall([this] { Click(); }); });
//
// SafeCall catches everything and hands it to Application->HandleException, which calls OnException
// when it is set and otherwise ShowException: the visual layer sets ShowExceptionHook to a message
// box with the text; without it (no GUI) the text goes to stderr. The program then goes on.
//
// The forms layer connects: MainFormShowHook (Run shows the main form through it when
// ShowMainForm is on) and Terminate (closing the main form ends Run). main() creates the
// QApplication, runs Application->Initialize(), creates its forms, Application->Run(), and calls
// Application->DestroyComponents() before the QApplication goes away.
#pragma once

#include "platform/base/component.h"
#include "platform/kernel/safe_call.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Hooks the idle handler into the GUI thread's Qt event loop; Run, HandleMessage and
  // ProcessMessages do it as well.
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }

  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& Value) { helpFile_ = Value; }

  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool Value) { showMainForm_ = Value; }

  TComponent* MainForm() const { return mainForm_; }
  void SetMainForm(TComponent* Value) { mainForm_ = Value; }
  // Set by the forms layer: shows MainForm() when Run starts (only when ShowMainForm is on).
  std::function<void()> MainFormShowHook;

  // Runs on the GUI thread once per turn of the message loop, when no more messages wait and the
  // loop is about to block. Leaving done false asks for another call on the next turn without
  // waiting for a message. Exceptions go to HandleException.
  std::function<void(bool& done)> OnIdle;

  // Runs the pending window messages, timers, Qt events and Synchronize calls of the calling
  // thread without blocking.
  void ProcessMessages();
  // Waits for and handles the next message (idle handler included); returns at once when
  // terminated.
  void HandleMessage();
  // The message loop: shows the main form, then runs until Terminate.
  void Run();
  // Ends Run (from any thread); safe before Run starts, which then returns at once.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Full path of the executable.
  static std::string ExeName();

  // The top-level exception report. From another thread the report is handed to the GUI thread.
  void HandleException(const std::exception& E);
  // The default report: ShowExceptionHook with the message, or stderr without it.
  void ShowException(const std::exception& E);
  // Replaces the default report when set.
  std::function<void(const std::exception& E)> OnException;
  // Set by the visual layer: shows the message (Windows-1252 text) in a message box.
  std::function<void(const std::string& Message)> ShowExceptionHook;

  // The text an exception shows: Exception::Message() or what().
  static std::string ExceptionMessage(const std::exception& E);

  // Called by the Qt glue when the GUI thread's event loop is about to block.
  void DoIdle();

private:
  void EnsureHooks();

  std::string title_;
  std::string helpFile_;
  bool showMainForm_ = true;
  TComponent* mainForm_ = nullptr;
  std::atomic<bool> terminated_{false};
  bool inIdle_ = false;
  struct QtGlue;
  std::unique_ptr<QtGlue> glue_;
};

extern TApplication* Application;

