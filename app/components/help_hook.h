// The help kit: the hook that shows topics of the program's help file and the shell call that
// opens addresses in the browser. Both go through replaceable handlers so that tests record what
// would be shown instead of starting viewers.
#pragma once

#include <functional>
#include <string>

// Shows help context Context of the help file; returns 0 on success, else an error code
// (1: no help viewer).
using THelpViewer = std::function<int(const std::string& HelpFile, int Context)>;
// Closes every help window the program opened.
using THelpCloser = std::function<void()>;
THelpViewer SetHelpViewer(THelpViewer Viewer);
THelpCloser SetHelpCloser(THelpCloser Closer);

// The text of a help error code ("" for 0).
std::string HHErrorText(int Code);
// Shows the message of a failed help call (nothing for 0).
void HHShowError(int Code);
int HHHelpContext(const std::string& HelpFile, int Context, const std::string& Window, int HostType);
void HHCloseAll();
// Opens a file, program or address with the desktop; a failure is reported in a message box.
bool ShellExecuteOpen(const std::string& File, const std::string& Parameters);

class THookHelpSystem {
public:
  THookHelpSystem(const std::string& ChmFile, const std::string& WindowDefinition, int HostType);
  ~THookHelpSystem();
  THookHelpSystem(const THookHelpSystem&) = delete;
  THookHelpSystem& operator=(const THookHelpSystem&) = delete;
  void ShowHelpContext(int Context);
  const std::string& ChmFile() const { return chmFile_; }

private:
  std::string chmFile_;
  std::string windowDefinition_;
  int hostType_;
};
