// The single-instance guard: the instance lock, the message from a later start, and a real second
// process that ends and raises the first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/components/just_one.h"
#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/os/single_instance.h"
#include "tests/support/pump.h"

namespace {

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/instXXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

TEST(InstanceLock, OneHolderPerNameUntilReleased) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  TInstanceLock first("QuorvelServer", dir), second("QuorvelServer", dir), other("OtherProgram", dir);
  EXPECT_FALSE(first.HeldElsewhere());
  EXPECT_TRUE(first.Owned());
  EXPECT_FALSE(first.HeldElsewhere());  // asking again changes nothing
  EXPECT_TRUE(second.HeldElsewhere());
  EXPECT_FALSE(second.Owned());
  EXPECT_FALSE(other.HeldElsewhere());
  first.Release();
  EXPECT_FALSE(second.HeldElsewhere());
  EXPECT_TRUE(second.Owned());
  EXPECT_TRUE(first.HeldElsewhere());

  // A lock that cannot be taken at all does not stop the program.
  TInstanceLock nowhere("QuorvelServer", "/proc/no/such/dir");
  EXPECT_FALSE(nowhere.HeldElsewhere());
  EXPECT_FALSE(nowhere.Owned());
  EXPECT_FALSE(nowhere.Listen([](const std::string&) {}));
}

TEST(InstanceLock, HolderHearsLaterStartsAndReplacesAStaleSocket) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  TInstanceLock holder("QuorvelServer", dir), later("QuorvelServer", dir);
  // Nobody listens yet: the later start gives up after its time-out.
  EXPECT_FALSE(later.SendToHolder("QuorvelServer", 100));

  ASSERT_FALSE(holder.HeldElsewhere());
  std::ofstream(holder.SocketName()) << "left over from a crashed run";
  std::vector<std::string> heard;
  ASSERT_TRUE(holder.Listen([&](const std::string& Text) { heard.push_back(Text); }));
  ASSERT_TRUE(later.HeldElsewhere());
  EXPECT_TRUE(later.SendToHolder("QuorvelServer"));
  EXPECT_TRUE(later.SendToHolder(std::string(10000, 'x')));
  ASSERT_TRUE(PumpUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[0], "QuorvelServer");
  EXPECT_EQ(heard[1], std::string(4096, 'x'));  // an oversized request is cut, not buffered whole

  holder.Release();
  EXPECT_FALSE(std::filesystem::exists(holder.SocketName()));
}

TEST(JustOne, WindowTitleFromExecutableName) {
  struct Case {
    const char* exe;
    const char* title;
  };
  const Case cases[] = {
      {"QUORVELSERVER.EXE", "QUORVELSERVER"},
      {"QuorvelServer.EXE", "QuorvelServer"},
      {"QuorvelServer.exe", "QuorvelServer.exe"},  // the extension counts only in capitals
      {"QuorvelServer", "QuorvelServer"},
      {"A.EXE.bak", "A.EXE"},                      // the last four characters go, whatever they are
  };
  for (const auto& c : cases) EXPECT_EQ(InstanceWindowTitle(c.exe), c.title) << c.exe;

  TPreviousInstance instance("QuorvelServer.EXE", MakeTempDir());
  EXPECT_FALSE(instance.Checked());
  instance.CheckPrevious();
  EXPECT_EQ(instance.GetWindowTitle(), "QuorvelServer");
  EXPECT_EQ(instance.PrevInstance(), 0);
}

// Runs only inside the child process that the next test starts: the second start of the program.
TEST(JustOneChild, SecondStartEndsAndNamesTheFirst) {
  const char* dir = std::getenv("QV_INSTANCE_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "runs as the second process of JustOne.SecondProcessEndsAndRaisesTheFirst";
  TPreviousInstance instance("QuorvelServer", dir);
  TJustOne32 guard(nullptr, &instance);
  EXPECT_EQ(instance.PrevInstance(), 1);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(instance.Lock().Owned());
}

TEST(JustOne, SecondProcessEndsAndRaisesTheFirst) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  TPreviousInstance instance("QuorvelServer", dir);
  TForm mainForm(nullptr);
  mainForm.SetCaption("Quorvel Server Autoscale");
  TComponent* oldMain = Application->MainForm();
  Application->SetMainForm(&mainForm);
  mainForm.Show();
  mainForm.SetWindowState(wsMinimized);

  TJustOne32 guard(nullptr, &instance);
  EXPECT_EQ(instance.PrevInstance(), 0);
  EXPECT_TRUE(instance.Lock().Owned());
  EXPECT_FALSE(Application->Terminated());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QV_INSTANCE_CHILD_DIR", QString::fromLocal8Bit(dir.c_str()));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=JustOneChild.*"});
  ASSERT_TRUE(child.waitForStarted(10000));
  EXPECT_TRUE(PumpUntil([&] { return child.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  // The first instance got the request and restored its minimised main window.
  EXPECT_TRUE(PumpUntil([&] { return mainForm.WindowState() == wsNormal; }));
  EXPECT_FALSE(Application->Terminated());

  Application->SetMainForm(oldMain);
}

}  // namespace
