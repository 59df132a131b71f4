/*
 * Checks how the current theme is read from the settings and how changes to it are reported to
 * windows. The detection tests fill a store on a named file and ask for the style directly. The
 * notifier tests work through the default settings file, which OwnSettingsHome moves to a
 * directory per test before the first store or notifier is made. Notices arrive while messages are
 * pumped, so those tests wait with PumpUntil instead of checking straight after a write.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/graphics/bitmap.h"
#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"
#include "ui/style/theme.h"
#include "tests/support/pump.h"

namespace {

const std::string Office16 = "Software\\Microsoft\\Office\\16.0\\Common";
const std::string Office15 = "Software\\Microsoft\\Office\\15.0\\Common";
const std::string Office14 = "Software\\Microsoft\\Office\\14.0\\Common";
const std::string Office12 = "Software\\Microsoft\\Office\\12.0\\Common";
const std::string Personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Gives the running test a settings store of its own (tests of this file may run side by side).
void OwnSettingsHome() {
  // The directory carries only the test's name, not its suite, so two tests that call this need
  // different names.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("home_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // An existing directory is no error here, so the same test can run again.
  std::filesystem::create_directories(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

}  // namespace

// Each case is asked twice, with false for the style column and true for xpStyle. The two differ
// only in the first three cases, which hold no Office key: there true gives tsOffice2003Classic
// whatever AppsUseLightTheme says.
TEST(ThemeDetection, FirstOfficeKeyFoundDecidesThenTheAppsTheme) {
  struct Value {
    std::string key, name, value;
  };
  struct Case {
    // Several values in one case show precedence: Office15 with value 1 beside Office14 with value
    // 3 must give tsOffice2013LightGray, so the older key is not consulted.
    std::vector<Value> values;
    DERIRerur style, xpStyle;
  } cases[] = {
      {{}, tsWindows10, tsOffice2003Classic},
      {{{Personalize, "AppsUseLightTheme", "0"}}, tsOffice2019Black, tsOffice2003Classic},
      {{{Personalize, "AppsUseLightTheme", "1"}}, tsWindows10, tsOffice2003Classic},
      {{{Office16, "UI Theme", "3"}}, tsOffice2019Gray, tsOffice2019Gray},
      {{{Office16, "UI Theme", "4"}}, tsOffice2019Black, tsOffice2019Black},
      {{{Office16, "UI Theme", "0"}, {Personalize, "AppsUseLightTheme", "0"}}, tsOffice2019White, tsOffice2019White},
      {{{Office16 + "\\General", "x", "1"}}, tsOffice2019White, tsOffice2019White},  // the key exists, no value
      {{{Office15, "UI Theme", "1"}, {Office14, "Theme", "3"}}, tsOffice2013LightGray, tsOffice2013LightGray},
      {{{Office15, "UI Theme", "2"}}, tsOffice2013Gray, tsOffice2013Gray},
      {{{Office15, "UI Theme", "7"}}, tsCustom, tsCustom},
      {{{Office14, "Theme", "2"}}, tsOffice2010Silver, tsOffice2010Silver},
      {{{Office14, "Theme", "9"}}, tsCustom, tsCustom},
      {{{Office14, "Other", "1"}, {Office12, "Theme", "3"}}, tsOffice2007Obsidian, tsOffice2007Obsidian},
      {{{Office12, "Theme", "1"}}, tsOffice2007Luna, tsOffice2007Luna},
      {{{Office12, "Theme", "blue"}}, tsCustom, tsCustom},  // not a number reads as 0
  };
  // Counted from 0 for the failure text, so "case 6" is the row where only the General subkey
  // exists.
  int n = 0;
  const auto file = std::filesystem::temp_directory_path() / "theme_cases.ini";
  for (const Case& c : cases) {
    std::filesystem::remove(file);  // the store writes itself back when it goes
    TSettingsStore store(file.string());
    for (const Value& v : c.values) store.WriteString(v.key, v.name, v.value);
    EXPECT_EQ(DetectSystemStyleIn(store, false), c.style) << "case " << n;
    EXPECT_EQ(DetectSystemStyleIn(store, true), c.xpStyle) << "case " << n;
    ++n;
  }
  // The last store is destroyed after the last removal inside the loop and writes the file once
  // more, so it is removed again here.
  std::filesystem::remove(file);
}

TEST(ThemeDetection, StyleIndexAndLightness) {
  EXPECT_EQ(StyleIndexOf(tsOffice2003Blue), 0);
  EXPECT_EQ(StyleIndexOf(tsOffice2007Silver), 5);
  // tsCustom and tsOffice2019Black share index 18, so an index does not lead back to a single
  // style.
  EXPECT_EQ(StyleIndexOf(tsCustom), 18);
  EXPECT_EQ(StyleIndexOf(tsOffice2019Black), 18);
  EXPECT_EQ(StyleIndexOf(tsWindows10), 19);
  EXPECT_FALSE(IsLightStyle(tsOffice2019Gray));
  EXPECT_TRUE(IsLightStyle(tsWindows10));
  EXPECT_EQ(GetDefaultUIFontName(), "Segoe UI");
}

TEST(ThemeDetection, DpiScaleComesFromTheCanvasResolution) {
  TBitmap bitmap(4, 4);
  QImage image(4, 4, QImage::Format_RGB32);
  // 120 dpi is stored as 4724 whole dots per metre, which converts back to about 119.99. The exact
  // 1.25 below (120 / 96) therefore needs the dpi rounded to a whole number.
  image.setDotsPerMeterX(qRound(120 / 0.0254));
  image.setDotsPerMeterY(qRound(120 / 0.0254));
  bitmap.SetImage(image);
  EXPECT_DOUBLE_EQ(GetControlDPIScale(nullptr, &bitmap.Canvas()), 1.25);
  bitmap.Canvas().Release();
  EXPECT_GT(GetControlDPIScale(nullptr, nullptr), 0.0);
}

// Follows one notifier through its life: a first change reaches both windows, a foreign key
// reaches neither, an unregistered window is left out, and after deletion nothing arrives.
TEST(ThemeNotifier, OneNoticePerChangeToEachRegisteredWindow) {
  OwnSettingsHome();
  const std::string file = TSettingsStore::DefaultFileName();
  {
    // The Office key must be in the file before the notifier is made, because without one
    // Monitoring is false, as the next test shows.
    TSettingsStore store(file);
    store.WriteString(Office16, "UI Theme", "0");
    store.WriteString(Office16 + "\\General", "Installed", "1");
    store.Flush();
  }
  int notifier = 0, first = 0, second = 0;
  std::vector<std::string> paths;
  const HWND a = AllocateHWnd([&](TMessage& m) {
    if (m.Msg != WM_OFFICETHEMECHANGED) return;
    ++first;
    EXPECT_EQ(m.WParam, HKEY_CURRENT_USER);
    // The text behind LParam is copied into a string at once, so the pointer is not needed after
    // the handler returns.
    paths.push_back(reinterpret_cast<const char*>(m.LParam));
  });
  const HWND b = AllocateHWnd([&](TMessage& m) { second += m.Msg == WM_OFFICETHEMECHANGED; });
  auto* n = new TThemeNotifier(nullptr);
  n->OnOfficeThemeChange = [&](TObject*) { ++notifier; };
  ASSERT_TRUE(n->Monitoring());
  n->RegisterWindow(a);
  n->RegisterWindow(a);  // listed once
  n->RegisterWindow(b);
  // Monitoring is already true after construction, but Watching may follow later; the first write
  // waits for it.
  ASSERT_TRUE(PumpUntil([&] { return n->Watching(); }, 5000));
  // Opens a store of its own for each write and flushes it, so the change reaches the notifier
  // through the file and not through a shared object.
  auto write = [&](const std::string& key, const std::string& value) {
    TSettingsStore store(file);
    store.WriteString(key, "UI Theme", value);
    store.Flush();
  };
  write(Office16, "3");
  // first has to be exactly 1 although window a was registered twice.
  ASSERT_TRUE(PumpUntil([&] { return notifier == 1 && first == 1 && second == 1; }, 5000));
  EXPECT_EQ(DetectSystemStyle(false), tsOffice2019Gray);
  EXPECT_EQ(paths, std::vector<std::string>{Office16});
  write("Software\\Other", "1");  // another key: no notice
  // A condition that is never true lets the pump run its full time, which gives an unwanted notice
  // the chance to show up.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(first, 1);
  n->UnregisterWindow(b);
  write(Office16, "4");
  ASSERT_TRUE(PumpUntil([&] { return first == 2; }, 5000));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(notifier, 2);
  EXPECT_EQ(second, 1);
  // The windows outlive the notifier on purpose: the write that follows must leave first at 2.
  delete n;
  write(Office16, "0");
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(first, 2);
  DeallocateHWnd(a);
  DeallocateHWnd(b);
  std::filesystem::remove(file);
}

// With the settings file removed there is no Office key, so the notifier stays idle and accepts
// even an invented window handle.
TEST(ThemeNotifier, WithoutAnOfficeKeyNothingIsWatched) {
  OwnSettingsHome();
  std::filesystem::remove(TSettingsStore::DefaultFileName());
  TThemeNotifier n(nullptr);
  EXPECT_FALSE(n.Monitoring());
  n.RegisterWindow(42);  // does nothing
  EXPECT_EQ(GetThemeNotifier(nullptr), GetThemeNotifier(nullptr));
  delete GetThemeNotifier(nullptr);
}
