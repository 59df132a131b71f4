#include "app/components/help_hook.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/dialogs.h"
#include "platform/os/shell.h"

namespace fs = std::filesystem;

namespace {

// Records what the help viewer, the shell and message boxes were asked.
class HelpRequests : public ::testing::Test {
protected:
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
  void TearDown() override {
    HelpKitStop();
    SetHelpViewer(nullptr);
    SetHelpCloser(nullptr);
    SetMessageBoxHandler(nullptr);
    SetShellOpenHandler(nullptr);
  }

  std::vector<std::string> shown;
  std::vector<std::string> boxes;
  int closed = 0;
  int viewerResult = 0;
};

const std::string kNoHelp = "MS Html Help is not installed on this PC.";

TEST_F(HelpRequests, ContextsReachTheViewerAndOtherRequestsReportThatNothingServesThem) {
  {
    THookHelpSystem hook("/opt/qs/QuorvelServer.chm", "", 0);
    EXPECT_TRUE(HelpViewer().ShowHelpContext(1));
    EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXTPOPUP, 7));
    EXPECT_EQ(shown, (std::vector<std::string>{"/opt/qs/QuorvelServer.chm#1", "/opt/qs/QuorvelServer.chm#7"}));
    EXPECT_TRUE(boxes.empty());

    // Keyword, index and finder requests: the error message, no viewer call.
    EXPECT_FALSE(HelpViewer().ShowKeywordHelp("Laufzeit"));
    EXPECT_FALSE(HelpViewer().ShowIndexAtKeyword("Laufzeit"));
    EXPECT_FALSE(HelpViewer().ShowTableOfContents());
    EXPECT_FALSE(ApplicationHelpCommand(HELP_FINDER, 0));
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
  ApplicationHelpCommand(HELP_SETPOPUP_POS, (40 << 16) | 25);
  ApplicationHelpCommand(HELP_CONTEXTPOPUP, 9);
  EXPECT_EQ(popup, (std::vector<int>{9, 25, 40}));
  EXPECT_TRUE(shown.empty());

  for (int host : {1, 2}) {
    boxes.clear();
    THookHelpSystem other("a.chm", "", host);
    other.ShowHelpContext(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(host == 1 ? "KeyHH.EXE" : "HH.EXE"), std::string::npos);
  }
  // The stand-alone viewer hooks do not close the help windows.
  EXPECT_EQ(closed, 0);
}

TEST_F(HelpRequests, DefaultViewerOpensTheHelpFileWithTheDesktop) {
  SetHelpViewer(nullptr);
  std::vector<std::string> opened;
  bool accept = true;
  SetShellOpenHandler([&](const std::string& target) {
    opened.push_back(target);
    return accept;
  });
  THookHelpSystem hook("/opt/qs/QuorvelServer.chm", "", 0);
  HelpViewer().ShowHelpContext(1);
  EXPECT_EQ(opened, std::vector<std::string>{"/opt/qs/QuorvelServer.chm"});
  EXPECT_TRUE(boxes.empty());
  accept = false;
  HelpViewer().ShowHelpContext(1);
  EXPECT_EQ(boxes, std::vector<std::string>{kNoHelp});
}

TEST(HelpTopicPath, PartsAreTrimmedJoinedAndPrefixed) {
  struct Case {
    const char* file;
    const char* topic;
    const char* window;
    int prefix;
    const char* path;
  };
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
  EXPECT_EQ(SelectHelpViewer({"D6OnHelpFix", "WinHelp", "D6OnHelpFix"}), 2);
  EXPECT_EQ(SelectHelpViewer({"WinHelp"}), -1);
  EXPECT_EQ(HelpViewer().KeywordHelpList("Uhr"), std::vector<std::string>{"D6OnHelpFix: Uhr"});
}

TEST(HelpKitTexts, StringRoutines) {
  std::string s = "a-b-c";
  EXPECT_EQ(FindSubString(s, "b"), 3);
  EXPECT_EQ(FindSubString(s, "x"), 0);
  EXPECT_EQ(ReplaceFirst(s, "-", "+"), 2);
  EXPECT_EQ(s, "a+b-c");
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
  EXPECT_EQ(CompareVersion(FileVersionOf("/usr/bin/QuorvelServer"), {}), 0);
}

// A module folder of its own for the kit's log.
class HelpKitLogFile : public HelpRequests {
protected:
  void SetUp() override {
    HelpRequests::SetUp();
    dir = fs::temp_directory_path() / ("helpkit_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    exe = (dir / "QuorvelServer").string();
  }
  void TearDown() override {
    HelpRequests::TearDown();
    fs::remove_all(dir);
  }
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
  std::ofstream(dir / "debug.debug").put('x');
  HelpKitStart(exe, {});
  ASSERT_TRUE(HelpKit().DebugMode);
  EXPECT_EQ(HelpKitLog()->FileName(), (dir / "HHDebug.txt").string());
  const size_t header = LogLines().size();
  EXPECT_EQ(LogLines().front(), std::string(79, '='));
  {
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
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // "hh:nn:ss" and three blanks before each line.
    ASSERT_GE(lines[i].size(), 11u);
    EXPECT_EQ(lines[i][2], ':');
    EXPECT_EQ(lines[i].substr(8, 3), "   ");
    EXPECT_EQ(lines[i].substr(11), expected[i]);
  }
}

TEST_F(HelpKitLogFile, WithoutTheSwitchAnOldLogIsDeletedAndNothingWritten) {
  std::ofstream(dir / "HHDebug.txt") << "old\n";
  HelpKitStart(exe, {"-x"});
  EXPECT_FALSE(HelpKit().DebugMode);
  {
    THookHelpSystem hook(exe + ".chm", "", 0);
    HelpViewer().ShowHelpContext(1);
  }
  EXPECT_FALSE(fs::exists(dir / "HHDebug.txt"));
  // The parameter switches it on, in any case.
  HelpKitStart(exe, {"/DEBUG"});
  EXPECT_TRUE(HelpKit().DebugMode);
  EXPECT_FALSE(LogLines().empty());
}

TEST_F(HelpKitLogFile, ALogFolderThatIsGoneFallsBackToTheTemporaryFolder) {
  TDLogFile log((dir / "missing" / "HHDebug.txt").string(), false, false, false, true);
  EXPECT_EQ(fs::path(log.FileName()).parent_path(), fs::path(GetTempFolder()));
  EXPECT_EQ(fs::path(log.FileName()).filename(), "HHDebug.txt");
}

TEST_F(HelpKitLogFile, SpecialLineMarks) {
  TDLogFile log((dir / "HHDebug.txt").string(), false, false, false, true);
  log.WriteLine("-");
  log.WriteLine("=");
  log.WriteLine("!Value = 1");
  log.WriteLine("plain");
  log.DebugOut("debug");
  log.SetDebugMode(false);
  log.DebugOut("hidden");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{std::string(79, '-'), std::string(79, '='), "Value = 1", "plain",
                                                   "debug"}));
}

}  // namespace
