/*
 * Checks how a help request travels from the application or the help manager through the hook to a
 * viewer, and what the user sees when nobody can serve it. The fixture replaces the viewer, the
 * closer and the message boxes with recorders, so each test can compare what arrived. These
 * handlers, the PATH variable and the help event are shared by the whole process, so they are put
 * back after use. The later tests cover the kit's text and version routines and its debug log,
 * which is written to a folder made for each test.
 */
#include "app/components/help_hook.h"
#include "app/components/help_viewer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "platform/gui/dialogs.h"
#include "platform/os/shell.h"

namespace fs = std::filesystem;

namespace {

// Records what the help viewer, the shell and message boxes were asked.
class HelpRequests : public ::testing::Test {
protected:
  // The viewer's result is read from viewerResult at each call, so a test can make the viewer fail
  // halfway through: 0 is success, another value an error code. Message boxes are answered with
  // IDOK at once, so none waits for a user.
  void SetUp() override {
    SetHelpViewer([this](const std::string& file, int context) {
      shown.push_back(file + "#" + std::to_string(context));
      return viewerResult;
    });
    SetHelpCloser([this] { ++closed; });
    SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.Text);
      return IDOK;
    });
  }
  // The handlers hold this fixture's address and must be removed before it is destroyed.
  // HelpKitStop comes first, while they are still in place.
  void TearDown() override {
    HelpKitStop();
    SetHelpViewer(nullptr);
    SetHelpCloser(nullptr);
    SetMessageBoxHandler(nullptr);
    SetShellOpenHandler(nullptr);
  }

  // One entry per viewer call, as file#context, for example "a.chm#1".
  std::vector<std::string> shown;
  std::vector<std::string> boxes;
  int closed = 0;
  int viewerResult = 0;
};

// Refused requests, failing viewers and a missing opener all show this same text, so the tests
// tell them apart by the number of boxes and by the other recorders.
const std::string kNoHelp = "MS Html Help is not installed on this PC.";

// The program search path for the scope: a fresh folder, with or without the desktop's opener
// in it; the help control is loaded anew from it.
class OpenerOnPath {
public:
  // The old path is copied before setenv, which may invalidate the pointer that getenv returned.
  // The process id and the _a or _b ending keep folders of parallel runs and of the two variants
  // apart.
  explicit OpenerOnPath(bool present) {
    const char* old = std::getenv("PATH");
    oldPath_ = old != nullptr ? old : "";
    folder_ = fs::temp_directory_path() / ("qv_help_path_" + std::to_string(::getpid()) + (present ? "_a" : "_b"));
    fs::create_directories(folder_);
    if (present) {
      // The temporary stream closes the script at the end of this statement; the next one makes it
      // executable, since a plain file would not count as a program.
      std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\nexit 0\n";
      fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    }
    ::setenv("PATH", folder_.c_str(), 1);
    // The opener is looked up while loading, so the control must be unloaded and loaded again once
    // PATH has changed.
    UnloadHtmlHelp();
    LoadHtmlHelp();
  }
  // PATH is restored before the reload, so that later tests find the control as the real path
  // gives it. The error code keeps remove_all from throwing out of the destructor.
  ~OpenerOnPath() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    UnloadHtmlHelp();
    LoadHtmlHelp();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Opener() const { return (folder_ / "xdg-open").string(); }

private:
  std::string oldPath_;
  fs::path folder_;
};

TEST_F(HelpRequests, ContextsReachTheViewerAndOtherRequestsReportThatNothingServesThem) {
  {
    THookHelpSystem hook("/opt/qs/QuorvelServer.chm", "", 0);
    // The same viewer is reached by two roads, the help viewer and a direct command, and both use
    // the file that the hook was made with.
    EXPECT_TRUE(HelpViewer().ShowHelpContext(1));
    EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXTPOPUP, 7));
    EXPECT_EQ(shown, (std::vector<std::string>{"/opt/qs/QuorvelServer.chm#1", "/opt/qs/QuorvelServer.chm#7"}));
    EXPECT_TRUE(boxes.empty());

    // Keyword, index and finder requests: the error message, no viewer call.
    EXPECT_FALSE(HelpViewer().ShowKeywordHelp("Laufzeit"));
    EXPECT_FALSE(HelpViewer().ShowIndexAtKeyword("Laufzeit"));
    EXPECT_FALSE(HelpViewer().ShowTableOfContents());
    EXPECT_FALSE(ApplicationHelpCommand(HELP_FINDER, 0));
    // One box for each of the four refused requests, and the count of viewer calls below has not
    // moved.
    EXPECT_EQ(boxes, std::vector<std::string>(4, kNoHelp));
    EXPECT_EQ(shown.size(), 2u);

    // A viewer that fails shows the error of its code.
    boxes.clear();
    viewerResult = 1;
    HelpViewer().ShowHelpContext(3);
    EXPECT_EQ(boxes, std::vector<std::string>{kNoHelp});
  }
  // The hook is gone: help windows closed, and requests find no handler any more.
  EXPECT_EQ(closed, 1);
  boxes.clear();
  EXPECT_FALSE(HelpViewer().ShowHelpContext(1));
  EXPECT_EQ(boxes, std::vector<std::string>{kNoHelp});
}

TEST_F(HelpRequests, PopupCallbackGetsThePositionAndViewerProgramsAreMissing) {
  THookHelpSystem hook("a.chm", "", 0);
  std::vector<int> popup;
  hook.PopupCallback = [&](int context, int x, int y) { popup = {context, x, y}; };
  // The position travels in one number, y in the upper 16 bits and x in the lower: (40 << 16) | 25
  // means x 25 and y 40. It has to be sent before the popup request, which carries only the
  // context.
  ApplicationHelpCommand(HELP_SETPOPUP_POS, (40 << 16) | 25);
  ApplicationHelpCommand(HELP_CONTEXTPOPUP, 9);
  EXPECT_EQ(popup, (std::vector<int>{9, 25, 40}));
  // With a popup callback set, the request ends there and the viewer is not asked.
  EXPECT_TRUE(shown.empty());

  for (int host : {1, 2}) {
    boxes.clear();
    // Hosts 1 and 2 stand for separate viewer programs; the error box names the one that is
    // missing.
    THookHelpSystem other("a.chm", "", host);
    other.ShowHelpContext(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(host == 1 ? "KeyHH.EXE" : "HH.EXE"), std::string::npos);
  }
  // The stand-alone viewer hooks do not close the help windows.
  EXPECT_EQ(closed, 0);
}

TEST_F(HelpRequests, DefaultViewerOpensTheHelpFileWithTheDesktop) {
  OpenerOnPath opener(true);
  // Removes the recorder that SetUp installed, so that the built-in viewer runs and hands the file
  // to the shell handler below.
  SetHelpViewer(nullptr);
  std::vector<std::string> opened;
  bool accept = true;
  SetShellOpenHandler([&](const std::string& target) {
    opened.push_back(target);
    return accept;
  });
  THookHelpSystem hook("/opt/qs/QuorvelServer.chm", "", 0);
  HelpViewer().ShowHelpContext(1);
  // Only the file reaches the shell; the context number is not passed on.
  EXPECT_EQ(opened, std::vector<std::string>{"/opt/qs/QuorvelServer.chm"});
  EXPECT_TRUE(boxes.empty());
  accept = false;
  HelpViewer().ShowHelpContext(1);
  EXPECT_EQ(boxes, std::vector<std::string>{kNoHelp});
}

TEST_F(HelpRequests, WithoutTheOpenerTheHelpIsMissingAsWithoutTheHelpControl) {
  // This path is also tried when PATH has no opener, so on a system that has one the missing case
  // cannot be produced.
  if (fs::exists("/usr/bin/xdg-open")) GTEST_SKIP() << "the system folder has an opener";
  SetHelpViewer(nullptr);
  std::vector<std::string> opened;
  SetShellOpenHandler([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  {
    OpenerOnPath opener(false);
    EXPECT_FALSE(HtmlHelpLoaded());
    // The fallback path is still reported although nothing was found there, so this text alone
    // does not tell whether the control is loaded.
    EXPECT_EQ(GetHHCtrlPath(), "/usr/bin/xdg-open");
    // Declared after opener and so destroyed before it, while PATH still points to the test
    // folder.
    THookHelpSystem hook("/opt/qs/QuorvelServer.chm", "", 0);
    HelpViewer().ShowHelpContext(1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{kNoHelp});
  }
  {
    OpenerOnPath opener(true);
    EXPECT_TRUE(HtmlHelpLoaded());
    EXPECT_EQ(GetHHCtrlPath(), opener.Opener());
  }
}

// A viewer of another kind that understands every request and records it.
class OtherViewer : public ICustomHelpViewer {
public:
  std::vector<std::string> log;
  // The selector looks for the kit's viewer by its name, so this one must report a different name.
  std::string ReportViewerName() const override { return "WinHelp"; }
  int UnderstandsKeyword(const std::string&) override { return 1; }
  std::vector<std::string> KeywordHelpList(const std::string&) const override { return {}; }
  bool ShowKeywordHelp(const std::string& k) override { return Note("keyword " + k); }
  bool UnderstandsContext(int, const std::string&) override { return true; }
  bool ShowHelpContext(int c) override { return Note("context " + std::to_string(c)); }
  bool CanShowTableOfContents() override { return true; }
  bool ShowTableOfContents() override { return Note("contents"); }
  // The parameter hides the member of the same name, hence this->id.
  void NotifyID(int id) override { this->id = id; }
  int id = 0;

private:
  // Returns true so that each Show method can record and report success in one step.
  bool Note(const std::string& s) {
    log.push_back(s);
    return true;
  }
};

TEST_F(HelpRequests, TheManagerHandsEachRequestToTheSelectedViewerAndOnToTheHook) {
  // The help event records what arrives, and whether the tester was out of the way meanwhile.
  THelpEvent previous = ApplicationOnHelp();
  std::vector<std::string> arrived;
  // For HELP_KEY the data is a pointer to the keyword, otherwise a plain number, so the command
  // decides how it is read. The " tester" mark is added while WinHelpTester still gives an object.
  ApplicationOnHelp() = [&](uint16_t command, intptr_t data, bool& callHelp) {
    callHelp = false;
    const std::string value = command == HELP_KEY ? std::string(reinterpret_cast<const char*>(data)) : std::to_string(data);
    arrived.push_back(HelpCommandText(command) + " " + value + (WinHelpTester() != nullptr ? " tester" : ""));
    return true;
  };
  // The kit's viewer is registered before the other one, because a request for the contents goes
  // to the first viewer offered.
  RegisterHelpViewer();
  OtherViewer other;
  const int otherId = HelpManager().RegisterViewer(&other);
  EXPECT_EQ(other.id, otherId);
  ASSERT_NE(WinHelpTester(), nullptr);
  EXPECT_FALSE(WinHelpTester()->CanShowContext(1, "a.hlp"));
  EXPECT_TRUE(WinHelpTester()->GetHelpStrings("x").empty());
  EXPECT_EQ(WinHelpTester()->GetHelpPath(), "");

  // Only the context request arrives without the tester. A keyword is cut to 255 characters, so
  // 300 letters arrive as 255, and an index request adds "zzz" to its keyword.
  const struct {
    const char* request;
    std::function<bool()> send;
    std::string arrives;
  } cases[] = {
      // The selector picks the kit's viewer among the two; contents go to the first offered.
      {"context", [] { return HelpManager().HelpContext(7); }, "1 (HELP_CONTEXT) 7"},
      {"keyword", [] { return HelpManager().HelpKeyword("Uhr"); }, "257 (HELP_KEY) Uhr tester"},
      {"long keyword", [] { return HelpManager().HelpKeyword(std::string(300, 'k')); },
       "257 (HELP_KEY) " + std::string(255, 'k') + " tester"},
      {"contents", [] { return HelpManager().ShowTableOfContents(); }, "3 (HELP_INDEX or HELP_CONTENTS) 0 tester"},
      {"index", [] { return HelpViewer().ShowIndexAtKeyword("Uhr"); }, "257 (HELP_KEY) Uhrzzz tester"},
  };
  for (const auto& c : cases) {
    arrived.clear();
    EXPECT_TRUE(c.send()) << c.request;
    EXPECT_EQ(arrived, std::vector<std::string>{c.arrives}) << c.request;
  }
  EXPECT_TRUE(other.log.empty());
  // The tester is back after a context.
  EXPECT_NE(WinHelpTester(), nullptr);

  // Without the kit's viewer the other one takes everything.
  UnregisterHelpViewer();
  arrived.clear();
  EXPECT_TRUE(HelpManager().HelpContext(7));
  EXPECT_TRUE(HelpManager().HelpKeyword("Uhr"));
  EXPECT_TRUE(arrived.empty());
  EXPECT_EQ(other.log, (std::vector<std::string>{"context 7", "keyword Uhr"}));
  // The tester goes away together with the kit's viewer.
  EXPECT_EQ(WinHelpTester(), nullptr);
  // Must happen before other goes out of scope, as the manager was given its address. With no
  // viewer left, requests return false.
  HelpManager().Release(otherId);
  EXPECT_FALSE(HelpManager().HelpContext(7));
  ApplicationOnHelp() = previous;
}

TEST(HelpTopicPath, PartsAreTrimmedJoinedAndPrefixed) {
  struct Case {
    const char* file;
    const char* topic;
    const char* window;
    int prefix;
    const char* path;
  };
  // "%20" is decoded before trimming, so "%20dir\page.htm" loses its leading blank, gets forward
  // slashes and a leading "/", and follows "::". Prefix 0 adds nothing, 1 and 2 put a protocol in
  // front, and a window name is joined with ">".
  const Case cases[] = {
      {"a.chm", "%20dir\\page.htm", "", 0, "a.chm::/dir/page.htm"},
      {" a.chm ", "/x.htm", "main", 1, "mk:@MSITStore:a.chm::/x.htm>main"},
      {"a.chm", "", "", 2, "ms-its:a.chm"},
      {"", "x.htm", "", 0, "/x.htm"},
      {"my%20help.chm", "", "%20w%20", 0, "my help.chm>w"},
  };
  for (const Case& k : cases) EXPECT_EQ(MakeHelpTopicPath(k.file, k.topic, k.window, k.prefix), k.path);
}

TEST(HelpKitTexts, ErrorAndCommandNames) {
  EXPECT_EQ(LastErrorText(32), "[Error:32] File In Use");
  EXPECT_EQ(LastErrorText(112), "[Error:112] Disk Full");
  EXPECT_EQ(LastErrorText(1393), "[Error:1393] Corrupt File Or Disk");
  EXPECT_EQ(LastErrorText(4), "[Error:4] General Failure");
  EXPECT_EQ(HelpCommandText(HELP_CONTEXT), "1 (HELP_CONTEXT)");
  EXPECT_EQ(HelpCommandText(3), "3 (HELP_INDEX or HELP_CONTENTS)");
  EXPECT_EQ(HelpCommandText(99), "99 (?\?)");
  THelpSelector selector;
  // Among several matches the last index wins, here 2, and -1 means that the kit's viewer is not
  // in the list. The contents go to index 0 whatever is offered.
  EXPECT_EQ(selector.SelectViewer({"D6OnHelpFix", "WinHelp", "D6OnHelpFix"}), 2);
  EXPECT_EQ(selector.SelectViewer({"WinHelp"}), -1);
  EXPECT_EQ(selector.TableOfContents({"WinHelp", "D6OnHelpFix"}), 0);
  EXPECT_EQ(HelpViewer().KeywordHelpList("Uhr"), std::vector<std::string>{"D6OnHelpFix: Uhr"});
}

TEST(HelpKitTexts, ReleaseNamesOfHelpAndBrowserVersions) {
  // Pointers to both functions let one table drive them, each case naming the function it tests.
  const auto hh = &GetHHFriendlyVersion;
  const auto ie = &GetIEFriendlyVersion;
  struct Case {
    std::string (*release)(const TFileVersion&);
    TFileVersion version;
    std::string name;
  };
  // A version between two known releases gets the name of the lower one: 5.2.3668.0 is one build
  // short of 1.4a and gives "1.4". Above the newest or below the oldest release a comparison sign
  // is put in front, and an all-zero version gives no name.
  const Case cases[] = {
      {hh, {}, ""},
      {hh, {5, 2, 3669, 1}, "> 1.4a"},
      {hh, {5, 2, 3669, 0}, "1.4a"},
      {hh, {5, 2, 3668, 0}, "1.4"},
      {hh, {4, 74, 9273, 0}, "1.33"},
      {hh, {4, 73, 8474, 5}, "1.21a"},
      {hh, {4, 72, 7290, 0}, "1.0"},
      {hh, {4, 72, 7289, 9}, "< 1.0"},
      {ie, {}, ""},
      {ie, {7, 0, 5730, 13}, ">= Internet Explorer 7.0.5730.13"},
      {ie, {6, 0, 3790, 0}, "Internet Explorer 6 (Windows Server 2003)"},
      {ie, {6, 0, 2900, 2180}, "Internet Explorer 6 (Windows XP)"},
      {ie, {5, 50, 4134, 600}, "Internet Explorer 5.5"},
      {ie, {4, 72, 3612, 1713}, "Internet Explorer 4.01 Service Pack 2 (SP2)"},
      {ie, {4, 40, 308, 0}, "Internet Explorer 1.0 (Plus!)"},
      {ie, {4, 40, 307, 0}, "< Internet Explorer 1.0 (Plus!)"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.release(k.version), k.name) << VersionText(k.version);
}

TEST(HelpKitTexts, StringRoutines) {
  std::string s = "a-b-c";
  // Positions count from 1, so that 0 can mean not found.
  EXPECT_EQ(FindSubString(s, "b"), 3);
  EXPECT_EQ(FindSubString(s, "x"), 0);
  EXPECT_EQ(ReplaceFirst(s, "-", "+"), 2);
  EXPECT_EQ(s, "a+b-c");
  // ReplaceAll returns the number of replacements, whereas ReplaceFirst returns the position. An
  // empty search text replaces nothing.
  EXPECT_EQ(ReplaceAll(s, "-", "--"), 1);
  EXPECT_EQ(ReplaceAll(s, "", "x"), 0);
  std::string aa = "aaa";
  EXPECT_EQ(ReplaceAll(aa, "a", "aa"), 3);  // replacements are not searched again
  EXPECT_EQ(aa, "aaaaaa");
  EXPECT_EQ(StripChar("//x//", '/'), "x");
  EXPECT_EQ(StripLeadingChar("//x/", '/'), "x/");
  EXPECT_EQ(StripTrailingChar("/x//", '/'), "/x");
  EXPECT_EQ(ConvertBackslashes("a\\b\\c"), "a/b/c");
  EXPECT_EQ(RepeatChar('=', 3), "===");
  EXPECT_EQ(CompareVersion({5, 2, 3669, 0}, {5, 2, 3626, 0}), 1);
  EXPECT_EQ(CompareVersion({4, 74, 0, 0}, {4, 74, 0, 0}), 0);
  EXPECT_EQ(GetFileVersionText("C:\\Windows\\System32\\comctl32.dll"), "6.10.19041.1");
  EXPECT_EQ(GetFileVersionText("/usr/bin/QuorvelServer"), "");
  // A file without version information yields the all-zero version, which compares equal to an
  // empty one.
  EXPECT_EQ(CompareVersion(FileVersionOf("/usr/bin/QuorvelServer"), {}), 0);
}

// A module folder of its own for the kit's log.
class HelpKitLogFile : public HelpRequests {
protected:
  // A leftover folder is deleted first, because an old log or debug switch in it would change the
  // result. The program file itself is not created; its path only tells the kit which folder to
  // use.
  void SetUp() override {
    HelpRequests::SetUp();
    dir = fs::temp_directory_path() / ("helpkit_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    exe = (dir / "QuorvelServer").string();
  }
  // The base class stops the kit first, so the folder is deleted only after the log is no longer
  // in use.
  void TearDown() override {
    HelpRequests::TearDown();
    fs::remove_all(dir);
  }
  // Drops the carriage return of each line so that the texts compare without their line ends. A
  // missing log gives an empty list.
  std::vector<std::string> LogLines() {
    std::ifstream in(dir / "HHDebug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  fs::path dir;
  std::string exe;
};

TEST_F(HelpKitLogFile, DebugSwitchLogsTheRoadOfAHelpRequest) {
  // The mere presence of this file beside the program turns debugging on. It must exist before
  // HelpKitStart, which looks for it.
  std::ofstream(dir / "debug.debug").put('x');
  HelpKitStart(exe, {});
  ASSERT_TRUE(HelpKit().DebugMode);
  EXPECT_EQ(HelpKitLog()->FileName(), (dir / "HHDebug.txt").string());
  // The number of header lines is kept, so that they can be cut off below and only the lines of
  // the request remain.
  const size_t header = LogLines().size();
  EXPECT_EQ(LogLines().front(), std::string(79, '='));
  {
    // The inner scope ends the hook before the log is read; otherwise the Destroy line would be
    // missing.
    THookHelpSystem hook(exe + ".chm", "", 0);
    HelpViewer().ShowHelpContext(1);
  }
  std::vector<std::string> lines = LogLines();
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(header));
  const std::vector<std::string> expected = {
      "THookHelpSystem.Create(\"" + exe + ".chm\",\"\", 0)",
      "THookHelpSystem.HelpHook(1 (HELP_CONTEXT), 1)",
      "HHHelpContext(\"" + exe + ".chm\", 1, \"\", 0)",
      "ShowContext(\"" + exe + ".chm\", 1)",
      "  returned - 0",
      "THookHelpSystem.Destroy",
  };
  // Stops the test on a different count, since the loop indexes both lists with the same number.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // "hh:nn:ss" and three blanks before each line.
    ASSERT_GE(lines[i].size(), 11u);
    EXPECT_EQ(lines[i][2], ':');
    EXPECT_EQ(lines[i].substr(8, 3), "   ");
    EXPECT_EQ(lines[i].substr(11), expected[i]);
  }
}

TEST_F(HelpKitLogFile, TheHeaderNamesTheProgramItsSystemAndItsHelpComponents) {
  std::ofstream(dir / "debug.debug").put('x');
  HelpKitStart(exe, {"-a", "b"});
  const std::vector<std::string> lines = LogLines();
  std::vector<std::string> labels;
  // A line's label is what stands before its ":" or "="; the rule lines stand for themselves.
  for (const std::string& line : lines)
    labels.push_back(line.find_first_not_of("=-") == std::string::npos ? line : line.substr(0, line.find_first_of("=:")));
  // Many labels keep the blank before their "=", because the line is cut right at the sign.
  const std::vector<std::string> expected = {
      std::string(79, '='),   "Log File",           "Date",          "Operating System",
      "SysLocale.DefaultLCID", "SysLocale.PriLangID", "SysLocale.SubLangID", "DecimalSeparator",
      std::string(79, '-'),   "EXE Path ",          "EXE Version ",  "Cmdline Param(s) ",
      "Actual CmdLine ",      "_RunDir ",           "_ModuleName ",  "_ModuleDir ",
      "_ModulePath ",         "Module Version ",    "_hhInstalled ", "_hhVerStr ",
      "_hhFriendlyVerStr ",   "_ieInstalled ",      "_ieVerStr ",    "_ieFriendlyVerStr "};
  EXPECT_EQ(labels, expected);
  // The parameter line joins the arguments with a bar, while the command line below joins them
  // with blanks as they were typed.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Cmdline Param(s) =  -a | b"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Actual CmdLine =  " + exe + " -a b"), lines.end());
}

TEST_F(HelpKitLogFile, WithoutTheSwitchAnOldLogIsDeletedAndNothingWritten) {
  std::ofstream(dir / "HHDebug.txt") << "old\n";
  HelpKitStart(exe, {"-x"});
  EXPECT_FALSE(HelpKit().DebugMode);
  {
    THookHelpSystem hook(exe + ".chm", "", 0);
    HelpViewer().ShowHelpContext(1);
  }
  // The old file is removed at the start, and a whole help request afterwards does not bring it
  // back.
  EXPECT_FALSE(fs::exists(dir / "HHDebug.txt"));
  // The parameter switches it on, in any case.
  HelpKitStart(exe, {"/DEBUG"});
  EXPECT_TRUE(HelpKit().DebugMode);
  EXPECT_FALSE(LogLines().empty());
}

TEST_F(HelpKitLogFile, ALogFolderThatIsGoneFallsBackToTheTemporaryFolder) {
  // The folder "missing" is never created, so the log cannot be opened at the given place; only
  // its file name is kept.
  TDLogFile log((dir / "missing" / "HHDebug.txt").string(), false, false, false, true);
  EXPECT_EQ(fs::path(log.FileName()).parent_path(), fs::path(GetTempFolder()));
  EXPECT_EQ(fs::path(log.FileName()).filename(), "HHDebug.txt");
}

TEST_F(HelpKitLogFile, SpecialLineMarks) {
  TDLogFile log((dir / "HHDebug.txt").string(), false, false, false, true);
  // A single "-" or "=" is widened to a rule of 79 characters, and a leading "!" is dropped. Lines
  // of this log carry no time, unlike those of the kit's own log above.
  log.WriteLine("-");
  log.WriteLine("=");
  log.WriteLine("!Value = 1");
  log.WriteLine("plain");
  log.DebugOut("debug");
  // DebugOut follows this switch at each call, so "hidden" leaves no trace, not even an empty
  // line.
  log.SetDebugMode(false);
  log.DebugOut("hidden");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{std::string(79, '-'), std::string(79, '='), "Value = 1", "plain",
                                                   "debug"}));
}

}  // namespace
