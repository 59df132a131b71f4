/*
 * Gives the help code its text and version helpers, a debug log and the record of how the program
 * was started. HelpKitStart fills the shared state and then creates the log, whose header reads
 * that state. DebugLog and DebugError write through the shared log; before the start and after
 * HelpKitStop there is none, so the first does nothing and the second still shows its message box.
 */
#include "app/components/help_kit.h"

#include "app/components/help_hook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "platform/base/datetime.h"
#include "platform/gui/dialogs.h"
#include "platform/kernel/application.h"
#include "platform/os/file_version.h"
#include "platform/os/system_names.h"
#include "platform/os/system_errors.h"
#include "platform/base/sysutils.h"

namespace fs = std::filesystem;

namespace {

THelpKitState gKit;
// Null outside the time between HelpKitStart and HelpKitStop, so each use tests it.
std::unique_ptr<TDLogFile> gLog;

void ShowAppMessageBox(const std::string& Text) {
  MessageBox(0, Text, Application != nullptr ? Application->Title() : "", MB_ICONEXCLAMATION);
}

}  // namespace

std::string HelpCommandText(uint16_t Command) {
  const char* name = "?\?";
  switch (Command) {
    case HELP_CONTEXT: name = "HELP_CONTEXT"; break;
    case HELP_QUIT: name = "HELP_QUIT"; break;
    // Two names share one value in the Windows help interface, so a second case label would not
    // compile and the text names both.
    case HELP_INDEX: name = "HELP_INDEX or HELP_CONTENTS"; break;
    case HELP_HELPONHELP: name = "HELP_HELPONHELP"; break;
    case HELP_SETINDEX: name = "HELP_SETINDEX or HELP_SETCONTENTS"; break;
    case HELP_CONTEXTPOPUP: name = "HELP_CONTEXTPOPUP"; break;
    case HELP_FORCEFILE: name = "HELP_FORCEFILE"; break;
    case HELP_CONTEXTMENU: name = "HELP_CONTEXTMENU"; break;
    case HELP_FINDER: name = "HELP_FINDER"; break;
    case HELP_WM_HELP: name = "HELP_WM_HELP"; break;
    case HELP_SETPOPUP_POS: name = "HELP_SETPOPUP_POS"; break;
    case HELP_KEY: name = "HELP_KEY"; break;
    case HELP_COMMAND: name = "HELP_COMMAND"; break;
    case HELP_PARTIALKEY: name = "HELP_PARTIALKEY"; break;
    case HELP_MULTIKEY: name = "HELP_MULTIKEY"; break;
    case HELP_SETWINPOS: name = "HELP_SETWINPOS"; break;
    default: break;
  }
  return std::to_string(Command) + " (" + name + ")";
}

std::string LastErrorText(int Code) {
  const char* text;
  switch (Code) {
    case 2: text = "File Not Found"; break;
    case 3: text = "Path Not Found"; break;
    case 5: text = "Access Denied"; break;
    case 8: text = "Insufficient Memory"; break;
    case 19: text = "Media Is Write Protected"; break;
    case 21: text = "Device Not Ready"; break;
    case 32:
    case 33: text = "File In Use"; break;
    case 39:
    case 112: text = "Disk Full"; break;
    case 276:
    case 1005:
    case 1392:
    case 1393: text = "Corrupt File Or Disk"; break;
    case 1009:
    case 1358: text = "Corrupt Registry"; break;
    case 1150: text = "Windows Version Incorrect"; break;
    case 1151: text = "Not A Windows Or MSDos Program"; break;
    default: text = "General Failure"; break;
  }
  // Code 33 gives "[Error:33] File In Use"; a code outside the table keeps its number and reads
  // "General Failure".
  return "[Error:" + std::to_string(Code) + "] " + text;
}

// Takes the system's error at the moment of the call, so call it straight after the failure,
// before other calls can change the value.
std::string LastErrorText() { return LastErrorText(GetLastSystemError()); }

// ---------------------------------------------------------------------------------------------
// Strings

int FindSubString(const std::string& S, const std::string& Sub) {
  // Positions count from 1, which leaves 0 for "not found": "c" in "abc" is at 3. An empty Sub
  // counts as not found, whereas std::string::find would match it at the start.
  if (Sub.empty()) return 0;
  const size_t at = S.find(Sub);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

int ReplaceFirst(std::string& S, const std::string& From, const std::string& To) {
  const int at = FindSubString(S, From);
  // Back from the position counted from 1 to the string's own index.
  if (at > 0) S.replace(static_cast<size_t>(at - 1), From.size(), To);
  return at;
}

int ReplaceAll(std::string& S, const std::string& From, const std::string& To) {
  // An empty From would match at every position and the loop would not end.
  if (From.empty()) return 0;
  int count = 0;
  // The search goes on behind the inserted text, so To may contain From: replacing "a" by "aa" in
  // "aba" gives "aabaa" and the count 2.
  for (size_t at = S.find(From); at != std::string::npos; at = S.find(From, at + To.size())) {
    S.replace(at, From.size(), To);
    ++count;
  }
  return count;
}

std::string StripLeadingChar(const std::string& S, char C) {
  const size_t first = S.find_first_not_of(C);
  // A string made up of C alone has no first other character and becomes empty.
  return first == std::string::npos ? std::string() : S.substr(first);
}

std::string StripTrailingChar(const std::string& S, char C) {
  const size_t last = S.find_last_not_of(C);
  return last == std::string::npos ? std::string() : S.substr(0, last + 1);
}

// Only the ends are stripped; the same character inside the text stays.
std::string StripChar(const std::string& S, char C) { return StripTrailingChar(StripLeadingChar(S, C), C); }

std::string ConvertBackslashes(const std::string& S) {
  std::string r = S;
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

// A negative count gives an empty string; cast directly to size_t it would become a huge length.
std::string RepeatChar(char C, int Count) { return std::string(static_cast<size_t>(std::max(Count, 0)), C); }

std::string BoolToYesNo(bool Value) { return Value ? "YES" : "NO"; }

// ---------------------------------------------------------------------------------------------
// Folders and versions

bool IsFolderWritable(const std::string& Folder) {
  // Tries a real write instead of reading permissions, so a read-only file system is noticed as
  // well. An empty Folder would test the current folder, which is why HelpKitStart checks for that
  // first.
  const fs::path probe = fs::path(Folder) / "$_Temp_$.$$$";
  {
    // The inner block closes the stream before the file is removed.
    std::ofstream out(probe, std::ios::binary);
    if (!out) return false;
  }
  std::error_code ec;
  // A probe that cannot be deleted makes the folder count as not writable.
  return fs::remove(probe, ec);
}

std::string GetTempFolder() {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  // An unset or broken temporary folder setting ends here without an exception.
  if (ec || !fs::is_directory(temp, ec)) return "/tmp";
  // Slashes at the end are cut off, but a lone "/" stays as the root.
  std::string s = temp.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

int CompareVersion(const TFileVersion& A, const TFileVersion& B) {
  // The tuple compares from Major down to Build, and a later part counts only when all earlier
  // ones are equal: 4.73.8561.0 is below 4.74.8702.0.
  const auto key = [](const TFileVersion& v) { return std::tie(v.Major, v.Minor, v.Release, v.Build); };
  if (key(A) < key(B)) return -1;
  return key(B) < key(A) ? 1 : 0;
}

std::string VersionText(const TFileVersion& V) {
  return std::to_string(V.Major) + "." + std::to_string(V.Minor) + "." + std::to_string(V.Release) + "." +
         std::to_string(V.Build);
}

TFileVersion FileVersionOf(const std::string& File) {
  TFixedFileVersion fixed;
  TFileVersion v;
  // A file without a readable version gives the default TFileVersion, which IsUnread recognises.
  if (!GetFixedFileVersion(File, fixed)) return v;
  // Each 32-bit half holds two numbers, the higher one first: 0x0004004A is 4 and 74.
  v.Major = static_cast<uint16_t>(fixed.FileVersionMS >> 16);
  v.Minor = static_cast<uint16_t>(fixed.FileVersionMS & 0xFFFF);
  v.Release = static_cast<uint16_t>(fixed.FileVersionLS >> 16);
  v.Build = static_cast<uint16_t>(fixed.FileVersionLS & 0xFFFF);
  return v;
}

std::string GetFileVersionText(const std::string& File) {
  TFixedFileVersion fixed;
  // Tests the read itself, so that a failure gives an empty text and not the text of a default
  // version.
  return GetFixedFileVersion(File, fixed) ? VersionText(FileVersionOf(File)) : std::string();
}

namespace {

// One row of a release table: From is the lowest version that bears the name. Rows must be sorted
// from newest to oldest, because ReleaseOf stops at the first one reached.
struct TReleaseName {
  TFileVersion From;
  const char* Name;
};

bool IsUnread(const TFileVersion& V) { return CompareVersion(V, {}) == 0; }

// The first release, newest first, whose lowest version V reaches.
const char* ReleaseOf(const TFileVersion& V, const TReleaseName* Table, std::size_t Count) {
  // For example 4.74.8800.0 in the HTML Help table is below 4.74.8857.0 but reaches 4.74.8793.0,
  // so it is "1.31". Null means older than the last row.
  for (std::size_t i = 0; i < Count; ++i)
    if (CompareVersion(V, Table[i].From) >= 0) return Table[i].Name;
  return nullptr;
}

}  // namespace

std::string GetHHFriendlyVersion(const TFileVersion& V) {
  static const TReleaseName kReleases[] = {
      {{5, 2, 3626, 0}, "1.4"},   {{4, 74, 9273, 0}, "1.33"}, {{4, 74, 8857, 0}, "1.32"},
      {{4, 74, 8793, 0}, "1.31"}, {{4, 74, 8702, 0}, "1.3"},  {{4, 73, 8561, 0}, "1.22"},
      {{4, 73, 8474, 0}, "1.21a"}, {{4, 73, 8412, 0}, "1.21"}, {{4, 73, 8252, 0}, "1.2"},
      {{4, 72, 8164, 0}, "1.1b"}, {{4, 72, 7325, 0}, "1.1a"}, {{4, 72, 7323, 0}, "1.1"},
      {{4, 72, 7290, 0}, "1.0"},
  };
  if (IsUnread(V)) return "";
  // The newest release is tested apart from the table so that later versions can be told from it:
  // 5.2.3669.0 is "1.4a", 5.2.3700.0 is "> 1.4a", and 5.2.3650.0 goes to the table and gives
  // "1.4".
  const TFileVersion newest{5, 2, 3669, 0};
  if (CompareVersion(V, newest) > 0) return "> 1.4a";
  if (CompareVersion(V, newest) == 0) return "1.4a";
  const char* name = ReleaseOf(V, kReleases, std::size(kReleases));
  return name != nullptr ? name : "< 1.0";
}

std::string GetIEFriendlyVersion(const TFileVersion& V) {
  static const TReleaseName kReleases[] = {
      {{6, 0, 3790, 0}, "Internet Explorer 6 (Windows Server 2003)"},
      {{6, 0, 2600, 0}, "Internet Explorer 6 (Windows XP)"},
      {{6, 0, 2462, 0}, "Internet Explorer 6"},
      {{5, 50, 4134, 600}, "Internet Explorer 5.5"},
      {{5, 0, 2014, 216}, "Internet Explorer 5"},
      {{4, 72, 3612, 0}, "Internet Explorer 4.01 Service Pack 2 (SP2)"},
      {{4, 71, 1712, 0}, "Internet Explorer 4.0"},
      {{4, 70, 1155, 0}, "Internet Explorer 3.0"},
      {{4, 40, 520, 0}, "Internet Explorer 2.0"},
      {{4, 40, 308, 0}, "Internet Explorer 1.0 (Plus!)"},
  };
  if (IsUnread(V)) return "";
  if (V.Major > 6) return ">= Internet Explorer " + VersionText(V);
  const char* name = ReleaseOf(V, kReleases, std::size(kReleases));
  return name != nullptr ? name : "< Internet Explorer 1.0 (Plus!)";
}

// ---------------------------------------------------------------------------------------------
// Log file

TDLogFile::TDLogFile(const std::string& FileName, bool AppendMode, bool HeaderDump, bool TimeStamp,
                     bool DebugMode, const std::string& LogFolder)
    : appendMode_(AppendMode), headerDump_(HeaderDump), timeStamp_(TimeStamp), debugMode_(DebugMode) {
  // LogFolder matters only when FileName is empty; a given name is taken with its own folder.
  fs::path name = FileName.empty() ? fs::path(LogFolder.empty() ? GetTempFolder() : LogFolder) / "HHDebug.txt"
                                   : fs::path(FileName);
  std::error_code ec;
  // A bare file name has no parent path, so the current folder is tested instead.
  const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
  // A missing or read-only folder moves the log to the temporary folder under the same file name.
  if (!fs::is_directory(folder, ec) || !IsFolderWritable(folder.string()))
    name = fs::path(GetTempFolder()) / name.filename();
  fileName_ = name.string();
  // Read-only and other attributes go, so that the log can be replaced.
  if (fs::exists(name, ec))
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  // Comes last because it removes or writes the file named by fileName_, which must be final by
  // then.
  WriteHeader();
}

void TDLogFile::WriteHeader() {
  std::error_code ec;
  // Happens even with debug mode off, so a log left by an earlier debug run does not remain beside
  // a run that writes none.
  if (!appendMode_) fs::remove(fileName_, ec);
  if (!debugMode_ || !headerDump_) return;
  WriteLine("=");
  // The leading "!" is a marker for WriteLine: it is removed and keeps the time stamp off the
  // line.
  WriteLine("!Log File:             \t" + fileName_);
  WriteLine("!Date:                 \t" + FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()));
  WriteLine("!Operating System:      " + GetOSVersionText());
  // The locale as the environment names it: its language and territory, each with the whole name.
  const std::string locale = GetUserLocaleName();
  // "de_DE.UTF-8" is cut to "de_DE", then split into language "de" and territory "DE". A name
  // without an underscore is all language and leaves the territory empty.
  const std::string localeId = locale.substr(0, locale.find_first_of(".@"));
  const std::string language = localeId.substr(0, localeId.find('_'));
  const size_t underscore = localeId.find('_');
  const std::string territory = underscore == std::string::npos ? std::string() : localeId.substr(underscore + 1);
  WriteLine("!SysLocale.DefaultLCID: " + localeId + " (" + locale + ")");
  WriteLine("!SysLocale.PriLangID:   " + language + " (" + locale + ")");
  WriteLine("!SysLocale.SubLangID:   " + territory + " (" + locale + ")");
  WriteLine("!DecimalSeparator:      " + std::string(1, FormatSettings.DecimalSeparator));
  WriteLine("-");
  WriteLine("!EXE Path =          " + gKit.ModulePath);
  WriteLine("!EXE Version =       " + GetFileVersionText(gKit.ModulePath));
  // The command line is put together again from the path and the parameters, without the quotes a
  // shell may have needed. Parameters "/debug" and "x" read "/debug | x" in the first line and
  // follow the path, parted by blanks, in the second.
  std::string params, commandLine = gKit.ModulePath;
  for (const std::string& p : gKit.Parameters) {
    params += (params.empty() ? "" : " | ") + p;
    commandLine += " " + p;
  }
  WriteLine("!Cmdline Param(s) =  " + params);
  WriteLine("!Actual CmdLine =  " + commandLine);
  WriteLine("!_RunDir =           " + gKit.RunDir);
  WriteLine("!_ModuleName =       " + gKit.ModuleName);
  WriteLine("!_ModuleDir =        " + gKit.ModuleDir);
  WriteLine("!_ModulePath =        " + gKit.ModulePath);
  WriteLine("!Module Version =       " + GetFileVersionText(gKit.ModulePath));
  // No HTML Help control or browser component on this system (the help file opens with the
  // desktop's handler): no versions to read, so no release names either.
  const TFileVersion none;
  WriteLine("!_hhInstalled =      " + BoolToYesNo(false));
  WriteLine("!_hhVerStr =         ");
  WriteLine("!_hhFriendlyVerStr = " + GetHHFriendlyVersion(none));
  WriteLine("!_ieInstalled =      " + BoolToYesNo(false));
  WriteLine("!_ieVerStr =         ");
  WriteLine("!_ieFriendlyVerStr = " + GetIEFriendlyVersion(none));
}

void TDLogFile::WriteLine(const std::string& Text) {
  // The file is opened and closed for each line, so what was logged before a crash is already in
  // the file. A file that cannot be opened drops the line silently; binary mode keeps the explicit
  // line ends as written.
  std::ofstream out(fileName_, std::ios::app | std::ios::binary);
  if (!out) return;
  std::string line = Text;
  if (line == "-")
    line = std::string(80, '-');
  else if (line == "=")
    line = std::string(80, '=');
  // The first character is removed as a marker, so a lone "-" or "=" ends up as a rule of 79
  // characters. Ordinary text starting with one of the three markers loses that character and gets
  // no time stamp either.
  if (!line.empty() && (line[0] == '!' || line[0] == '-' || line[0] == '='))
    line.erase(0, 1);
  else if (timeStamp_)
    line = FormatDateTime("hh:nn:ss", Now()) + "   " + line;
  out << line << "\r\n";
  out.flush();
}

void TDLogFile::DebugOut(const std::string& Text) {
  if (debugMode_) WriteLine(Text);
}

void TDLogFile::ReportError(const std::string& Text) {
  // The message box appears whatever the debug mode; only the log entry depends on it.
  ShowAppMessageBox(Text);
  DebugOut(Text);
}

// ---------------------------------------------------------------------------------------------
// Kit start

void HelpKitStart(const std::string& ExePath, const std::vector<std::string>& Parameters) {
  LoadHtmlHelp();
  std::error_code ec;
  // Filled as a local and assigned in one piece, so a second start keeps nothing from the first.
  THelpKitState kit;
  kit.ModulePath = ExePath;
  kit.ModuleName = fs::path(ExePath).filename().string();
  kit.ModuleDir = fs::path(ExePath).parent_path().string();
  kit.RunDir = fs::current_path(ec).string();
  kit.Parameters = Parameters;
  // The log goes beside the executable where that is possible. A path without a folder, such as
  // "app", leaves ModuleDir empty and selects the temporary folder.
  kit.LogDir = !kit.ModuleDir.empty() && IsFolderWritable(kit.ModuleDir) ? kit.ModuleDir : GetTempFolder();
  // Debug mode is switched on by a file of this name beside the executable or by a parameter, in
  // upper or lower case; neither can switch it off again.
  kit.DebugMode = fs::exists(fs::path(kit.ModuleDir) / "debug.debug", ec);
  for (const std::string& p : Parameters)
    if (LowerCase(p) == "/debug" || LowerCase(p) == "-debug") kit.DebugMode = true;
  // Must be set before the log is created, because the log's constructor writes the header from
  // it.
  gKit = kit;
  gLog.reset();
  // The flags mean: start a new file, write the header, stamp the lines.
  gLog = std::make_unique<TDLogFile>((fs::path(gKit.LogDir) / "HHDebug.txt").string(), false, true, true,
                                     gKit.DebugMode);
}

void HelpKitStop() {
  // Drops the log first, so DebugLog is silent from here on. The start data in gKit stays readable
  // through HelpKit.
  gLog.reset();
  UnloadHtmlHelp();
}

const THelpKitState& HelpKit() { return gKit; }

TDLogFile* HelpKitLog() { return gLog.get(); }

void DebugLog(const std::string& Text) {
  if (gLog) gLog->DebugOut(Text);
}

void DebugError(const std::string& Text) {
  // An error reaches the user even without a log; with one, ReportError shows the same box and
  // also records the text.
  if (gLog)
    gLog->ReportError(Text);
  else
    ShowAppMessageBox(Text);
}
