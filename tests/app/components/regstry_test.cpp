// The settings component: key paths onto the per-user INI file, limits, defaults, damaged files.
#include "app/components/regstry.h"

#include "platform/os/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Used as root of every key here: the first two parts lead to the ZOLT folder, RegTest names the
// INI file, and a section must still follow before the path is usable.
const std::string kBase = "Software\\ZOLT\\RegTest";

// Every test gets its own settings home.
class RegstryTest : public ::testing::Test {
public:
  // The test name keeps the tests apart and the process id keeps parallel runs apart, so no test
  // sees another's settings file.
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    home_ = fs::path(tmp && *tmp ? tmp : "/tmp") /
            ("regstry_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()));
    // A run that ended early may have left a folder under the same name and process id.
    fs::remove_all(home_);
    fs::create_directories(home_);
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    // hadHome_ tells an unset variable from one set to empty, so TearDown can restore either
    // state.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) savedHome_ = old;
    hadHome_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_)
      ::setenv("XDG_CONFIG_HOME", savedHome_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home_);
  }

  // Must agree with the file that KeyPathToSection derives from kBase; the first test checks this.
  std::string File() const { return (home_ / "ZOLT" / "RegTest.ini").string(); }
  // Reads raw bytes, so comparisons also notice changed line ends. A file that cannot be opened
  // gives an empty string.
  std::string FileText() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Bypasses the component, so a test can plant contents that the component itself would not
  // write.
  void WriteFile(const std::string& text) const {
    fs::create_directories(fs::path(File()).parent_path());
    std::ofstream(File(), std::ios::binary) << text;
  }
  static std::string ReadDef(TRegstry& reg, const std::string& section, const std::string& name,
                             const std::string& def) {
    // The marker differs from every expected result, so a read that leaves its output unset fails
    // the comparison.
    std::string text = "untouched";
    reg.ReadStringDef(kBase + "\\" + section, name, text, def);
    return text;
  }

  fs::path home_;
  std::string savedHome_;
  bool hadHome_ = false;
};

TEST_F(RegstryTest, KeyPathsNameASectionOfTheProgramsFile) {
  std::string file, section;
  ASSERT_TRUE(TRegstry::KeyPathToSection("Software\\ZOLT\\RegTest\\Display", file, section));
  EXPECT_EQ(file, File());
  EXPECT_EQ(section, "Display");
  // The first two parts match in any case, yet the resulting path keeps the ZOLT spelling. All
  // that follows the third part is the section, inner backslashes included.
  ASSERT_TRUE(TRegstry::KeyPathToSection("software\\zolt\\RegTest\\A\\B", file, section));
  EXPECT_EQ(file, File());
  EXPECT_EQ(section, "A\\B");

  // The last entry is about length: kBase has 21 characters, so the path has 21 + 1 + 236 = 258
  // and must be refused.
  const std::vector<std::string> bad = {
      "",
      "Software\\ZOLT\\RegTest",          // the base key itself holds no settings
      "Software\\ZOLT\\RegTest\\",        // empty section
      "Software\\\\ZOLT\\RegTest\\Main",  // empty component
      "Software\\Other\\RegTest\\Main",
      "System\\ZOLT\\RegTest\\Main",
      "Software\\ZOLT\\..\\Main",
      "Software\\ZOLT\\a/b\\Main",
      kBase + "\\" + std::string(257 - kBase.size(), 'S'),
  };
  TRegstry reg;
  for (const auto& path : bad) {
    EXPECT_FALSE(TRegstry::KeyPathToSection(path, file, section)) << path;
    try {
      reg.OpenSectionKey(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), "RegOpenKey failed!");
    }
    // A refused open leaves no key open, and the same object can still serve a read of a
    // well-formed key afterwards.
    EXPECT_FALSE(reg.CurrentKey().Valid());
    EXPECT_EQ(ReadDef(reg, "x", "y", "def"), "def");  // reading swallows it
  }
}

TEST_F(RegstryTest, WrittenTextsReadBackExactlyThroughTheFile) {
  // Each text would suffer from careless INI handling: outer blanks, separators, quotes, line
  // breaks, bytes that are not valid UTF-8. The literal in "Ansi" is split because the e after
  // \xDF would otherwise count as a further hex digit.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Empty", ""},
      {"Blanks", "  two blanks around  "},
      {"Specials", "a=b;c#d[e]\\f\"g"},
      {"Lines", "one\r\ntwo\tthree"},
      {"Ansi", "Gr\xF6\xDF" "e \x80 \x81\x8D\xFF"},
      {"Longest", std::string(TRegstry::MaxValueLength, 'x')},
  };
  {
    // The writer is gone before the reader is made, so the values must come from the file and not
    // from the writer's memory.
    TRegstry reg;
    for (const auto& [name, text] : values) reg.WriteValueText(kBase + "\\Main", name, text);
    // The same name in a second section must not disturb the empty text stored under Main.
    reg.WriteValueText(kBase + "\\Display", "Empty", "other section");
  }
  ASSERT_TRUE(fs::exists(File()));
  TRegstry reg;
  for (const auto& [name, text] : values) {
    std::string read;
    reg.ReadValueText(kBase + "\\Main", name, read);
    EXPECT_EQ(read, text) << name;
  }
  EXPECT_EQ(ReadDef(reg, "DISPLAY", "empty", "def"), "other section");  // names ignore case
}

TEST_F(RegstryTest, MissingAndUnreadableValuesGiveTheDefault) {
  // The store is written directly because TRegstry refuses texts above MaxValueLength. The s
  // suffix on "WithZero" keeps all five characters, including the zero byte.
  TSettingsStore store(File());
  store.WriteString("Main", "TooLong", std::string(TRegstry::MaxValueLength + 1, 'x'));
  store.WriteString("Main", "Long300", std::string(300, 'y'));
  store.WriteString("Main", "WithZero", "ab\0cd"s);
  store.Flush();

  // Created only after the flush, so it finds the finished file.
  TRegstry reg;
  std::vector<std::string> warnings;
  reg.OnWarning = [&](const std::string& text) { warnings.push_back(text); };

  EXPECT_EQ(ReadDef(reg, "Main", "Missing", "def"), "def");
  EXPECT_EQ(ReadDef(reg, "NoSection", "Missing", "def"), "def");
  EXPECT_TRUE(warnings.empty()) << "a missing value is no problem";

  EXPECT_EQ(ReadDef(reg, "Main", "TooLong", "def"), "def");
  EXPECT_EQ(ReadDef(reg, "Main", "Long300", "def2"), "def2");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("TooLong"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Long300"), std::string::npos) << warnings[1];

  std::string text;
  try {
    reg.ReadValueText(kBase + "\\Main", "Long300", text);
    ADD_FAILURE();
  } catch (const ERegistryException& e) {
    // The message joins key path and value name without a separator, hence "MainLong300".
    EXPECT_EQ(e.Message(), "RegQueryValue failed: " + kBase + "\\MainLong300");
  }
  EXPECT_EQ(ReadDef(reg, "Main", "WithZero", "def"), "ab");  // a string ends at its first zero byte
}

TEST_F(RegstryTest, OverlongWritesAreRefusedAndChangeNothing) {
  TRegstry reg;
  reg.WriteValueText(kBase + "\\Main", "Name", "old");
  const std::string before = FileText();
  const std::string tooLong(TRegstry::MaxValueLength + 1, 'z');
  try {
    reg.WriteValueText(kBase + "\\Main", "Name", tooLong);
    ADD_FAILURE();
  } catch (const ERegistryException& e) {
    // rfind with position 0 is a prefix test: the message must start this way, with the whole
    // refused text in it, and may go on with further detail.
    EXPECT_EQ(e.Message().rfind("RegSetValue failed: " + kBase + "\\MainName set to " + tooLong, 0), 0u)
        << e.Message();
  }
  // The name has a limit as well as the text; 257 characters are too many.
  EXPECT_THROW(reg.WriteValueText(kBase + "\\Main", std::string(257, 'n'), "v"), ERegistryException);
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(ReadDef(reg, "Main", "Name", "def"), "old");
}

TEST_F(RegstryTest, UpdatesReachTheFileTogetherAtTheEnd) {
  TRegstry reg;
  reg.BeginUpdate();
  reg.WriteValueText(kBase + "\\Main", "A", "1");
  // Updates nest: the inner EndUpdate takes the depth from 2 to 1 and writes nothing, and the
  // outer one brings it to 0 and saves both sections.
  reg.BeginUpdate();
  reg.WriteValueText(kBase + "\\Color", "B", "2");
  reg.EndUpdate();
  EXPECT_FALSE(fs::exists(File()));
  reg.EndUpdate();
  TRegstry other;
  EXPECT_EQ(ReadDef(other, "Main", "A", "-"), "1");
  EXPECT_EQ(ReadDef(other, "Color", "B", "-"), "2");
}

TEST_F(RegstryTest, AFileThatCannotBeWrittenRaises) {
  fs::create_directories(home_);
  // A plain file named ZOLT blocks the creation of the folder that should hold RegTest.ini.
  std::ofstream(home_ / "ZOLT") << "a file where the folder belongs";
  TRegstry reg;
  try {
    reg.WriteValueText(kBase + "\\Main", "Name", "value");
    ADD_FAILURE();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message().rfind("RegSetValue failed: " + kBase + "\\MainName set to value", 0), 0u) << e.Message();
  }
  // Inside an update the write itself succeeds, since the file is not touched yet; the failure
  // surfaces at the closing EndUpdate, so callers must expect an exception there.
  reg.BeginUpdate();
  reg.WriteValueText(kBase + "\\Main", "Name", "value");
  EXPECT_THROW(reg.EndUpdate(), ERegistryException);
}

// A damaged or unreadable file: defaults, one clear warning, the file untouched until the first
// save, which keeps it as .bak.
TEST_F(RegstryTest, ABrokenFileIsReportedKeptAndReplacedOnlyBySaving) {
  struct Case {
    const char* what;
    std::function<void(RegstryTest&)> make;
  };
  // The binary case needs the s suffix, or the text would end at its zero byte and look like a
  // sound file.
  const std::vector<Case> cases = {
      {"binary", [](RegstryTest& t) { t.WriteFile("[Main]\nA=1\n\x00\x01\x02garbage"s); }},
      {"not ini", [](RegstryTest& t) { t.WriteFile("[Main]\nA=1\nthis line is no setting\n"); }},
      {"value before section", [](RegstryTest& t) { t.WriteFile("A=1\n[Main]\n"); }},
      {"directory", [](RegstryTest& t) { fs::create_directories(t.File()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Also removes the .bak of the previous case, which would otherwise satisfy the check below.
    fs::remove_all(home_ / "ZOLT");
    c.make(*this);
    const bool isFile = fs::is_regular_file(File());
    const std::string original = isFile ? FileText() : "";
    {
      TRegstry reg;
      std::vector<std::string> warnings;
      reg.OnWarning = [&](const std::string& text) { warnings.push_back(text); };
      EXPECT_EQ(ReadDef(reg, "Main", "A", "def"), "def");
      EXPECT_EQ(ReadDef(reg, "Main", "B", "def"), "def");
      // Two reads but one warning: a broken file is reported once per object, not once per value.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(File()), std::string::npos) << warnings[0];
    }
    if (isFile) {
      EXPECT_EQ(FileText(), original) << "reading must not touch the file";
    }
    {
      TRegstry reg;
      reg.OnWarning = [](const std::string&) {};
      reg.WriteValueText(kBase + "\\Main", "A", "new");
    }
    // The directory case must leave a .bak too, though it has no bytes to compare.
    ASSERT_TRUE(fs::exists(File() + ".bak"));
    if (isFile) {
      std::ifstream in(File() + ".bak", std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      EXPECT_EQ(s.str(), original);
    }
    TRegstry reg;
    EXPECT_EQ(ReadDef(reg, "Main", "A", "def"), "new");
  }
}

}  // namespace
