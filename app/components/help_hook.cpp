#include "app/components/help_hook.h"

#include "platform/kernel/application.h"
#include "platform/gui/dialogs.h"
#include "platform/os/shell.h"

namespace {

THelpViewer gViewer;
THelpCloser gCloser;

int DefaultViewer(const std::string& HelpFile, int) { return ShellOpen(HelpFile) ? 0 : 1; }

std::string Title() { return Application != nullptr ? Application->Title() : ""; }

}  // namespace

THelpViewer SetHelpViewer(THelpViewer Viewer) {
  THelpViewer previous = std::move(gViewer);
  gViewer = std::move(Viewer);
  return previous;
}

THelpCloser SetHelpCloser(THelpCloser Closer) {
  THelpCloser previous = std::move(gCloser);
  gCloser = std::move(Closer);
  return previous;
}

std::string HHErrorText(int Code) {
  switch (Code) {
    case 0: return "";
    case 1: return "MS Html Help is not installed on this PC.";
    case 2: return "System file KeyHH.EXE was not found in the Windows folder.";
    case 3: return "System file HH.EXE was not found in the Windows folder.";
    default: return "Unknown error returned by HHHelpContext";
  }
}

void HHShowError(int Code) {
  if (Code == 0) return;
  MessageBox(0, HHErrorText(Code), Title(), MB_ICONEXCLAMATION);
}

int HHHelpContext(const std::string& HelpFile, int Context, const std::string&, int) {
  return gViewer ? gViewer(HelpFile, Context) : DefaultViewer(HelpFile, Context);
}

void HHCloseAll() {
  if (gCloser) gCloser();
}

bool ShellExecuteOpen(const std::string& File, const std::string& Parameters) {
  const std::string target = Parameters.empty() ? File : File + " " + Parameters;
  if (ShellOpen(target)) return true;
  MessageBox(0, "Function ShellExecute(" + File + ", " + Parameters + ")\rReturned: [Error:2] File Not Found",
             Title(), MB_ICONEXCLAMATION);
  return false;
}

THookHelpSystem::THookHelpSystem(const std::string& ChmFile, const std::string& WindowDefinition, int HostType)
    : chmFile_(ChmFile), windowDefinition_(WindowDefinition), hostType_(HostType) {}

THookHelpSystem::~THookHelpSystem() {
  if (hostType_ == 0) HHCloseAll();
}

void THookHelpSystem::ShowHelpContext(int Context) {
  HHShowError(HHHelpContext(chmFile_, Context, windowDefinition_, hostType_));
}
