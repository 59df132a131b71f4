/*
 * Checks an ini-style settings store through what a second store reads back from the same file
 * and, where the format matters, through the file's raw text. Changes stay in memory until Flush,
 * which replaces the file in one step and throws on failure, leaving the store modified. Each test
 * gets its own directory, removed afterwards. Names ignore case, hand-edited text is accepted, and
 * several threads may share one store.
 */
#include "platform/os/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // The test name and process id keep parallel runs apart; remove_all below clears what an
    // earlier process with the same id may have left.
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") /
           ("settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    // The "sub" directory is not created here, so the first Flush has to make the missing parent
    // directories itself.
    file_ = (dir_ / "sub" / "Program.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string FileText() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) const {
    fs::create_directories(fs::path(file_).parent_path());
    // The temporary stream closes at the end of this statement, so the text is complete before a
    // store opens the file.
    std::ofstream(file_, std::ios::binary) << text;
  }

  fs::path dir_;
  std::string file_;
};

}  // namespace

TEST_F(SettingsStoreTest, OddValuesReadBackExactly) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // Literals are split after some hex escapes because the escape would otherwise take the
  // following letter b as another digit. The value with an embedded NUL needs its explicit length.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Plain", "00:00:00"},
      {"Empty", ""},
      {"Lines", "first\r\nsecond\nthird\r"},
      {"Equals", "a=b==c"},
      {"Blanks", "  leading and trailing  "},
      {"Tabs", "\tx\t"},
      {"Backslash", "C:\\temp\\x41\\n"},
      {"German", "Allgemeine \xDC" "berschrift zur Anzeige \x80"},
      {"Cipher", std::string("\x81\x8D\x8F\x90\x9D\x00\x01\xFF", 8)},
      {"AllBytes", allBytes},
      {"Name=With=Equals", "v"},
      {"[Bracketed", "v"},
      {";NotAComment", "v"},
      {" spaced name ", "v"},
  };
  {
    TSettingsStore store(file_);
    for (const auto& kv : values) store.WriteString("Main", kv.first, kv.second);
    // The section name holds a closing bracket and a control character, so the header line must
    // escape them to read back whole.
    store.WriteString("Odd]Section\x01", "Key", "v");
    store.Flush();
  }
  TSettingsStore again(file_);
  for (const auto& kv : values) {
    SCOPED_TRACE(kv.first);
    std::string got;
    ASSERT_TRUE(again.ReadString("Main", kv.first, got));
    EXPECT_EQ(got, kv.second);
  }
  EXPECT_EQ(again.ReadString("Odd]Section\x01", "Key", "missing"), "v");
  // The file is UTF-8 text with one line per value; German text stays readable.
  const std::string text = FileText();
  // In memory the text is single-byte, in the file UTF-8: byte DC becomes C3 9C, and byte 80, the
  // euro sign, becomes E2 82 AC.
  EXPECT_NE(text.find("German=Allgemeine \xC3\x9C" "berschrift zur Anzeige \xE2\x82\xAC\n"), std::string::npos);
  EXPECT_NE(text.find("Plain=00:00:00\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, SectionsAndValues) {
  TSettingsStore store(file_);
  EXPECT_FALSE(store.SectionExists("Display"));
  store.CreateSection("Display");
  EXPECT_TRUE(store.SectionExists("display"));
  store.WriteString("Display", "X", "560");
  store.WriteString("Display", "Y", "315");
  store.WriteString("DISPLAY", "x", "600");  // names ignore case and keep their first spelling
  store.WriteString("Serial", "COM1", "/dev/ttyUSB0");
  EXPECT_EQ(store.ReadString("display", "X", ""), "600");
  // Still two names: the write to "x" in "DISPLAY" replaced the value of X instead of adding a
  // third entry.
  EXPECT_EQ(store.ReadSection("Display"), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(store.ReadSections(), (std::vector<std::string>{"Display", "Serial"}));
  EXPECT_TRUE(store.ValueExists("Serial", "com1"));
  EXPECT_FALSE(store.ValueExists("Serial", "COM2"));
  EXPECT_EQ(store.ReadString("Serial", "COM2", "default"), "default");
  std::string untouched = "keep";
  // This overload reports a missing value by returning false and leaves the caller's string alone.
  EXPECT_FALSE(store.ReadString("Nowhere", "COM2", untouched));
  EXPECT_EQ(untouched, "keep");
  EXPECT_TRUE(store.DeleteValue("Display", "Y"));
  // Deleting returns true only if there was something to delete; EraseSection below does the same.
  EXPECT_FALSE(store.DeleteValue("Display", "Y"));
  EXPECT_TRUE(store.EraseSection("serial"));
  EXPECT_FALSE(store.EraseSection("serial"));
  store.Flush();
  TSettingsStore again(file_);
  const auto values = again.ReadSectionValues("Display");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"X", "600"}));
  EXPECT_FALSE(again.SectionExists("Serial"));
}

TEST_F(SettingsStoreTest, FlushWritesOnlyChangesAndLeavesNoTemporaryFile) {
  TSettingsStore store(file_);
  EXPECT_FALSE(store.Modified());
  store.Flush();  // nothing to write: no file appears
  EXPECT_FALSE(fs::exists(file_));
  store.WriteString("Main", "A", "1");
  EXPECT_TRUE(store.Modified());
  store.Flush();
  EXPECT_FALSE(store.Modified());
  EXPECT_TRUE(fs::exists(file_));
  store.WriteString("Main", "A", "1");  // the same value is no change
  EXPECT_FALSE(store.Modified());
  // Counts everything beside the settings file too, so a temporary file left by Flush would make
  // this 2.
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(file_).parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  // Group and others get no access: mode 0600 passes, while 0644 would leave 0044 here.
  EXPECT_EQ(fs::status(file_).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(SettingsStoreTest, FailedFlushRaisesAndKeepsTheOldFile) {
  {
    TSettingsStore store(file_);
    store.WriteString("Main", "A", "old");
    store.Flush();
  }
  // A store whose file lies below a regular file cannot be written.
  const std::string blocked = (fs::path(file_) / "Program.ini").string();
  // Opening succeeds although the path can never exist, since a missing file is just an empty
  // store; the error comes with Flush.
  TSettingsStore bad(blocked);
  bad.WriteString("Main", "A", "x");
  EXPECT_THROW(bad.Flush(), ESettingsStoreError);
  EXPECT_TRUE(bad.Modified());  // nothing was lost in memory

  // Replacing the file happens in one step: a reader sees the old or the new text, never a mix.
  TSettingsStore store(file_);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      TSettingsStore r(file_);
      const std::string v = r.ReadString("Main", "A", "");
      // Every complete file holds either "old" or 2000 equal letters. The default is empty, so a
      // moment without the file or without the value counts as torn as well.
      if (v != "old" && v.size() != 2000) ++torn;
    }
  });
  for (int i = 0; i < 20; ++i) {
    store.WriteString("Main", "A", std::string(2000, static_cast<char>('a' + i)));
    store.Flush();
  }
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  (void)bad.Modified();
}

TEST_F(SettingsStoreTest, ReadsHandEditedFiles) {
  // Mixes CR LF and LF line ends. The bytes FC DF are not valid UTF-8, so that line must be taken
  // as single-byte text.
  WriteFile(
      "; a comment\r\n"
      "[Main]\r\n"
      "  ServerLargeText = 00:00:00  \r\n"
      "Latin1=Gr\xFC\xDF" "e\r\n"
      "garbage line without equals\r\n"
      "[Display]\n"
      "X=1\n"
      "X=2\n");
  TSettingsStore store(file_);
  // Blanks around a hand-written name and value are dropped, yet values saved with outer blanks
  // must keep them, so the writer has to mark those.
  EXPECT_EQ(store.ReadString("Main", "ServerLargeText", ""), "00:00:00");
  EXPECT_EQ(store.ReadString("Main", "Latin1", ""), "Gr\xFC\xDF" "e");
  // When a name occurs twice, the last line wins.
  EXPECT_EQ(store.ReadString("Display", "X", ""), "2");
  // The comment and the line without an equals sign give no names.
  EXPECT_EQ(store.ReadSection("Main").size(), 2u);
}

TEST_F(SettingsStoreTest, ConcurrentUse) {
  TSettingsStore store(file_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 200; ++i) {
        // Each thread writes its own range, COM0 to COM199, COM1000 to COM1199 and so on, so no
        // write replaces another and 4 x 200 = 800 names must remain.
        store.WriteString("Serial", "COM" + std::to_string(t * 1000 + i), std::to_string(i));
        store.ReadString("Serial", "COM1", "");
        // Flushes at 0, 50, 100 and 150, while other threads may be writing.
        if (i % 50 == 0) store.Flush();
      }
    });
  for (auto& th : threads) th.join();
  // Needed for the writes after each thread's last flush, at 151 to 199.
  store.Flush();
  TSettingsStore again(file_);
  EXPECT_EQ(again.ReadSection("Serial").size(), 800u);
}

TEST_F(SettingsStoreTest, DefaultFileNameFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards old only tells a
  // variable that was set, even to nothing, from one that was not.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // Named after the running program, here the test executable.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  EXPECT_EQ(TSettingsStore::DefaultFileName(), (dir_ / "ZOLT" / (program + ".ini")).string());
  ::setenv("XDG_CONFIG_HOME", "", 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // An empty XDG_CONFIG_HOME counts as unset and falls back to .config in the home directory.
  EXPECT_EQ(TSettingsStore::DefaultFileName("QuorvelServer"), home + "/.config/ZOLT/QuorvelServer.ini");
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsStoreTest, UnreadableFileRaises) {
  fs::create_directories(file_);  // a directory where the file should be
  // Unlike a missing file, one that exists but cannot be read fails in the constructor, so it
  // cannot pass for an empty store.
  EXPECT_THROW(TSettingsStore store(file_), ESettingsStoreError);
}
