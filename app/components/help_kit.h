// The help kit's log and small routines: the debug log "HHDebug.txt" that the file
// "debug.debug" beside the executable (or a "/debug" or "-debug" parameter) switches on, the
// text of system errors, the names of help commands, and string, folder and version helpers
// that other parts use too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Help commands of the application's help event.
constexpr uint16_t HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_INDEX = 3, HELP_CONTENTS = 3, HELP_HELPONHELP = 4,
                   HELP_SETINDEX = 5, HELP_SETCONTENTS = 5, HELP_CONTEXTPOPUP = 8, HELP_FORCEFILE = 9,
                   HELP_CONTEXTMENU = 10, HELP_FINDER = 11, HELP_WM_HELP = 12, HELP_SETPOPUP_POS = 13,
                   HELP_KEY = 257, HELP_COMMAND = 258, HELP_PARTIALKEY = 261, HELP_MULTIKEY = 513,
                   HELP_SETWINPOS = 515;

// "1 (HELP_CONTEXT)", "99 (??)".
std::string HelpCommandText(uint16_t Command);

// "[Error:<code>] <text>" with the kit's short texts ("File In Use", "Disk Full", ...).
std::string LastErrorText(int Code);
// The same for the calling thread's last system error.
std::string LastErrorText();

// 1-based position of Sub in S, 0 when absent.
int FindSubString(const std::string& S, const std::string& Sub);
// Replaces the first occurrence: its position (0 when none).
int ReplaceFirst(std::string& S, const std::string& From, const std::string& To);
// Replaces every occurrence: how many.
int ReplaceAll(std::string& S, const std::string& From, const std::string& To);
std::string StripLeadingChar(const std::string& S, char C);
std::string StripTrailingChar(const std::string& S, char C);
std::string StripChar(const std::string& S, char C);
std::string ConvertBackslashes(const std::string& S);
std::string RepeatChar(char C, int Count);
std::string BoolToYesNo(bool Value);

// Creates and deletes "$_Temp_$.$$$" in the folder: whether that worked.
bool IsFolderWritable(const std::string& Folder);
// The temporary folder without a trailing separator.
std::string GetTempFolder();

struct TFileVersion {
  uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
// -1, 0 or 1 by major, minor, release and build.
int CompareVersion(const TFileVersion& A, const TFileVersion& B);
std::string VersionText(const TFileVersion& V);
// The version data of a file: all 0 when it has none (Linux files have none).
TFileVersion FileVersionOf(const std::string& File);
// Its four numbers joined by dots; empty when the file has no version data.
std::string GetFileVersionText(const std::string& File);

// The HTML Help release of a help control version ("1.4a", "< 1.0"); empty when the version
// could not be read (all 0).
std::string GetHHFriendlyVersion(const TFileVersion& V);
// The browser release of a browser version (">= Internet Explorer 7.0.5730.13",
// "Internet Explorer 5.5"); empty when the version could not be read (all 0).
std::string GetIEFriendlyVersion(const TFileVersion& V);

// The kit's log file.
class TDLogFile {
public:
  // An empty name means the log folder's "HHDebug.txt". When no file can be made in the
  // name's folder the temporary folder is used with the same file name. An existing file is
  // deleted unless AppendMode is set; in debug mode with HeaderDump the header is written.
  TDLogFile(const std::string& FileName, bool AppendMode, bool HeaderDump, bool TimeStamp, bool DebugMode,
            const std::string& LogFolder = "");

  const std::string& FileName() const { return fileName_; }
  bool DebugMode() const { return debugMode_; }
  void SetDebugMode(bool Value) { debugMode_ = Value; }

  // Appends one line: "-" is 80 dashes and "=" 80 equals signs; a leading "!", "-" or "=" is
  // dropped and the line gets no time; other lines get the time of day and three blanks when
  // time stamps are on. A file that cannot be opened is skipped.
  void WriteLine(const std::string& Text);
  // WriteLine in debug mode only.
  void DebugOut(const std::string& Text);
  // Shows the text in a message box (exclamation) and logs it in debug mode.
  void ReportError(const std::string& Text);
  void WriteHeader();

private:
  std::string fileName_;
  bool appendMode_;
  bool headerDump_;
  bool timeStamp_;
  bool debugMode_;
};

// The kit's state, set once by HelpKitStart.
struct THelpKitState {
  std::string ModulePath, ModuleName, ModuleDir, RunDir, LogDir;
  std::vector<std::string> Parameters;
  bool DebugMode = false;
};

// Starts the kit for the executable: module folder and name, the log folder (the module folder
// when writable, else the temporary one), the debug switch ("debug.debug" in the module folder,
// or a parameter "/debug" or "-debug" in any case) and the log. Again: starts it afresh.
void HelpKitStart(const std::string& ExePath, const std::vector<std::string>& Parameters);
// Frees the log.
void HelpKitStop();
const THelpKitState& HelpKit();
// The kit's log (null before the start).
TDLogFile* HelpKitLog();

// Shortcuts to the kit's log: DebugOut and ReportError (the latter shows the box even before
// the start).
void DebugLog(const std::string& Text);
void DebugError(const std::string& Text);
