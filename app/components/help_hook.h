// The help hook: every help request of the program (F1 and the help menu's contexts, keyword,
// index and contents requests) arrives as a help command at the application's help event,
// where the hook shows help contexts with the help viewer. The viewer is replaceable, so
// tests record what would be shown instead of starting one; by default the help file beside
// the executable opens with the desktop's handler. Requests that no viewer here can serve
// (keywords, index, finder) are reported with the help error message, never dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/components/help_kit.h"

// Shows help context Context of the help file; returns 0 on success, else an error code
// (1: no help viewer).
using THelpViewer = std::function<int(const std::string& HelpFile, int Context)>;
// Closes every help window the program opened.
using THelpCloser = std::function<void()>;
THelpViewer SetHelpViewer(THelpViewer Viewer);
THelpCloser SetHelpCloser(THelpCloser Closer);

// The application's help event: answers whether it handled the command; CallHelp set true
// asks for the standard help.
using THelpEvent = std::function<bool(uint16_t Command, intptr_t Data, bool& CallHelp)>;
THelpEvent& ApplicationOnHelp();
// Runs a help command through the application's help event. A command left to the standard
// help cannot be served on this system: its error is shown and the answer is false.
bool ApplicationHelpCommand(uint16_t Command, intptr_t Data);

// The text of a help error code ("" for 0).
std::string HHErrorText(int Code);
// Shows the message of a failed help call (nothing for 0).
void HHShowError(int Code);
// Host types: 0 the help viewer, 1 and 2 the stand-alone Windows viewers (absent here).
int HHHelpContext(const std::string& HelpFile, int Context, const std::string& Window, int HostType);
int ShowContext(const std::string& Path, int MapId, int HostType);
void HHCloseAll();
// The topic path "file::/topic>window" with the prefix kind (0 none, 1 "mk:@MSITStore:",
// 2 "ms-its:"); "%20" stands for a blank in each part.
std::string MakeHelpTopicPath(const std::string& File, const std::string& Topic, const std::string& Window,
                              int PrefixKind);
// The help control: the desktop's opener program ("xdg-open") stands in for it. LoadHtmlHelp
// looks for it on the program search path, then at GetHHCtrlPath; without it every help context
// answers code 1 (the help is not installed).
bool LoadHtmlHelp();
void UnloadHtmlHelp();
bool HtmlHelpLoaded();
// The opener on the search path; when it is not there, the one in the system folder.
std::string GetHHCtrlPath();
// The folder of the system's programs.
std::string GetSystemDir();
// Opens a file, program or address with the desktop; a failure is reported in a message box.
bool ShellExecuteOpen(const std::string& File, const std::string& Parameters);

class THookHelpSystem {
public:
  using TContextCallback = std::function<void(int Context)>;
  using TPopupCallback = std::function<void(int Context, int X, int Y)>;

  // Installs the hook as the application's help event (the previous one is restored at the
  // end).
  THookHelpSystem(const std::string& ChmFile, const std::string& WindowDefinition, int HostType);
  ~THookHelpSystem();
  THookHelpSystem(const THookHelpSystem&) = delete;
  THookHelpSystem& operator=(const THookHelpSystem&) = delete;

  bool HelpHook(uint16_t Command, intptr_t Data, bool& CallHelp);
  void ShowHelpContext(int Context);
  const std::string& ChmFile() const { return chmFile_; }
  int PopupX() const { return popupX_; }
  int PopupY() const { return popupY_; }

  TContextCallback ContextCallback;
  TPopupCallback PopupCallback;

private:
  std::string chmFile_;
  std::string windowDefinition_;
  int hostType_;
  THelpEvent savedHelpEvent_;
  int popupX_ = 0;
  int popupY_ = 0;
};
