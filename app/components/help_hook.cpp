/*
 * Carries a help command from the application's event through the hook to a viewer and turns the
 * returned code into a message. The path runs from ApplicationHelpCommand to HelpHook, then
 * through HHHelpContext and ShowContext to the viewer. The viewer, the closer, the event and the
 * loaded flag are shared by the whole process. LoadHtmlHelp must have succeeded before the default
 * viewer can open anything, while a viewer set with SetHelpViewer works without it.
 */
#include "app/components/help_hook.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/gui/dialogs.h"
#include "platform/kernel/application.h"
#include "platform/os/shell.h"

namespace {

// Empty means that ShowContext falls back to DefaultViewer.
THelpViewer gViewer;
THelpCloser gCloser;
THelpEvent gOnHelp;

// Opens the help file as a whole; the context number is not passed on.
int DefaultViewer(const std::string& HelpFile, int) { return ShellOpen(HelpFile) ? 0 : 1; }

std::string Title() { return Application != nullptr ? Application->Title() : ""; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Decodes before stripping, so blanks written as "%20" at the ends go too: "%20a%20b" becomes "a
// b".
std::string Trimmed(std::string s) {
  ReplaceAll(s, "%20", " ");
  return StripChar(s, ' ');
}

}  // namespace

// Hands back the viewer set before, so that a caller can restore it later; an empty Viewer brings
// the default one back.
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

THelpEvent& ApplicationOnHelp() { return gOnHelp; }

bool ApplicationHelpCommand(uint16_t Command, intptr_t Data) {
  // Starts as true, so a command without an event handler ends in the error below. A handler
  // claims a command by clearing it, and only then does its answer count.
  bool callHelp = true;
  bool handled = false;
  if (gOnHelp) handled = gOnHelp(Command, Data, callHelp);
  if (!callHelp) return handled;
  // The standard help would run here; this system has none that serves the command.
  DebugLog("ApplicationHelpCommand(" + HelpCommandText(Command) + ") has no viewer");
  HHShowError(1);
  return false;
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
  DebugLog("HHShowError(" + std::to_string(Code) + "), " + Quoted(HHErrorText(Code)));
}

// For example "a.chm", "dir\page.htm", "main" and kind 2 give "ms-its:a.chm::/dir/page.htm>main".
// Without a topic the "::" is left out, and without a file the path starts at the topic.
std::string MakeHelpTopicPath(const std::string& File, const std::string& Topic, const std::string& Window,
                              int PrefixKind) {
  const std::string file = Trimmed(File);
  std::string topic = Trimmed(Topic);
  const std::string window = Trimmed(Window);
  std::string path;
  if (!topic.empty()) {
    topic = ConvertBackslashes(topic);
    if (topic[0] != '/') topic = "/" + topic;
    path = file.empty() ? topic : file + "::" + topic;
  } else {
    path = file;
  }
  if (!window.empty()) path += ">" + window;
  if (PrefixKind == 1) return "mk:@MSITStore:" + path;
  if (PrefixKind == 2) return "ms-its:" + path;
  return path;
}

int ShowContext(const std::string& Path, int MapId, int HostType) {
  DebugLog("ShowContext(" + Quoted(Path) + ", " + std::to_string(MapId) + ")");
  int code = 0;
  if (HostType == 0) {
    // The viewer takes the help file; a window definition after ">" means nothing to it.
    const std::string file = Path.substr(0, Path.find('>'));
    // A viewer that was set takes precedence and needs no opener program; only the default one
    // depends on HtmlHelpLoaded.
    if (gViewer)
      code = gViewer(file, MapId);
    else
      code = HtmlHelpLoaded() ? DefaultViewer(file, MapId) : 1;
  } else if (HostType == 1) {
    code = 2;  // no stand-alone viewer programs on this system
  } else if (HostType == 2) {
    code = 3;
  }
  DebugLog("  returned - " + std::to_string(code));
  return code;
}

int HHHelpContext(const std::string& HelpFile, int Context, const std::string& Window, int HostType) {
  DebugLog("HHHelpContext(" + Quoted(HelpFile) + ", " + std::to_string(Context) + ", " + Quoted(Window) + ", " +
           std::to_string(HostType) + ")");
  // The topic stays empty because the context number selects the page, so the path is just the
  // file and the window. The prefix is added for host type 2 alone.
  return ShowContext(MakeHelpTopicPath(HelpFile, "", Window, HostType == 2 ? 1 : 0), Context, HostType);
}

void HHCloseAll() {
  // Without a closer this does nothing: windows opened by the default viewer stay open.
  if (gCloser) gCloser();
}

bool ShellExecuteOpen(const std::string& File, const std::string& Parameters) {
  const std::string target = Parameters.empty() ? File : File + " " + Parameters;
  if (ShellOpen(target)) return true;
  DebugError("Function ShellExecute(" + File + ", " + Parameters + ")\rReturned: " + LastErrorText(2));
  return false;
}

// ---------------------------------------------------------------------------------------------
// Hook

THookHelpSystem::THookHelpSystem(const std::string& ChmFile, const std::string& WindowDefinition, int HostType)
    : chmFile_(ChmFile), windowDefinition_(WindowDefinition), hostType_(HostType) {
  // The old event is copied before it is replaced. Since the new one captures this, nested hooks
  // must be destroyed in reverse order of creation, or an event pointing to a destroyed hook would
  // be put back.
  savedHelpEvent_ = gOnHelp;
  gOnHelp = [this](uint16_t command, intptr_t data, bool& callHelp) { return HelpHook(command, data, callHelp); };
  DebugLog("THookHelpSystem.Create(" + Quoted(ChmFile) + "," + Quoted(WindowDefinition) + ", " +
           std::to_string(HostType) + ")");
}

THookHelpSystem::~THookHelpSystem() {
  if (hostType_ == 0) HHCloseAll();
  gOnHelp = savedHelpEvent_;
  DebugLog("THookHelpSystem.Destroy");
}

bool THookHelpSystem::HelpHook(uint16_t Command, intptr_t Data, bool& CallHelp) {
  DebugLog("THookHelpSystem.HelpHook(" + HelpCommandText(Command) + ", " + std::to_string(Data) + ")");
  // The hook claims the command first and gives it back in the default branch. The answer is true
  // either way, so a caller must look at CallHelp to see whether help is still wanted.
  CallHelp = false;
  switch (Command) {
    case HELP_CONTEXT:
      if (ContextCallback)
        ContextCallback(static_cast<int>(Data));
      else
        ShowHelpContext(static_cast<int>(Data));
      break;
    case HELP_CONTEXTPOPUP:
      // Uses the point from the last HELP_SETPOPUP_POS, or (0, 0) when none has come; the point is
      // kept for later popups.
      if (PopupCallback)
        PopupCallback(static_cast<int>(Data), popupX_, popupY_);
      else
        ShowHelpContext(static_cast<int>(Data));
      break;
    case HELP_SETPOPUP_POS:
      // A 16-bit point pair: x in the low word, y in the high word.
      popupX_ = static_cast<int16_t>(Data & 0xFFFF);
      // The cast to 16 signed bits keeps points left of or above the origin negative: 0xFFF60064
      // gives x 100 and y -10.
      popupY_ = static_cast<int16_t>((Data >> 16) & 0xFFFF);
      break;
    default: CallHelp = true; break;
  }
  return true;
}

void THookHelpSystem::ShowHelpContext(int Context) {
  // Success needs no test here, as HHShowError ignores code 0.
  HHShowError(HHHelpContext(chmFile_, Context, windowDefinition_, hostType_));
}

// ---------------------------------------------------------------------------------------------
// Loader: the desktop's opener program stands in for the HTML Help control.

namespace {

const char* const kOpener = "xdg-open";
bool gHtmlHelpLoaded = false;
std::string gHtmlHelpPath;

bool IsProgram(const std::filesystem::path& Path) {
  // The error_code form answers false for a missing or unreachable path instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(Path, ec);
}

// The opener found on the program search path; empty when it is not there.
std::string OpenerOnSearchPath() {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  // Takes one folder per turn from the left, and the first hit wins. With "/a::/b" it tries /a and
  // then /b.
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    // An empty entry, which by POSIX convention means the current folder, is passed over.
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / kOpener;
    if (IsProgram(candidate)) return candidate.string();
  }
  return {};
}

}  // namespace

std::string GetSystemDir() { return "/usr/bin"; }

std::string GetHHCtrlPath() {
  const std::string found = OpenerOnSearchPath();
  // Always gives a path, even if nothing exists there, so LoadHtmlHelp has to test it with
  // IsProgram.
  return !found.empty() ? found : GetSystemDir() + "/" + kOpener;
}

bool LoadHtmlHelp() {
  // Only success is remembered; after a failure the next call searches again.
  if (gHtmlHelpLoaded) return true;
  std::string path = OpenerOnSearchPath();
  if (path.empty() && IsProgram(GetHHCtrlPath())) path = GetHHCtrlPath();
  gHtmlHelpLoaded = !path.empty();
  gHtmlHelpPath = path;
  DebugLog("LoadHtmlHelp: " + (gHtmlHelpLoaded ? gHtmlHelpPath : std::string("not found")));
  return gHtmlHelpLoaded;
}

void UnloadHtmlHelp() {
  // From here on the default viewer answers code 1 until LoadHtmlHelp succeeds again.
  gHtmlHelpLoaded = false;
  gHtmlHelpPath.clear();
}

bool HtmlHelpLoaded() { return gHtmlHelpLoaded; }
