/*
 * Maps the theme values in the settings store to a style, asking the newest Office version first
 * and the Windows setting last, and reports later changes. A TThemeNotifier makes a hidden window
 * and starts a TRegMonitorThread, which compares the values of one Office key after each wake-up
 * of its watch and sends a message to that window and to the registered ones. Notifier and thread
 * meet only in TRegMonitorShared, because the thread frees itself. Stopping must come before the
 * hidden window is destroyed.
 */
#include "ui/style/theme.h"

#include <algorithm>
#include <charconv>

#include "platform/base/exception.h"
#include "platform/base/textconv.h"
#include "platform/graphics/device_caps.h"
#include "platform/kernel/application.h"
#include "platform/os/settings_store.h"
#include "platform/os/settings_watch.h"

namespace {

const char* const OfficeCommon16 = "Software\\Microsoft\\Office\\16.0\\Common";
const char* const OfficeCommon15 = "Software\\Microsoft\\Office\\15.0\\Common";
const char* const OfficeCommon14 = "Software\\Microsoft\\Office\\14.0\\Common";
const char* const OfficeCommon12 = "Software\\Microsoft\\Office\\12.0\\Common";
const char* const Personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The value as a number; false when missing, Number 0 when it is no number.
bool ReadInt(const TSettingsStore& store, const std::string& key, const std::string& name, int& number) {
  std::string text;
  if (!store.ReadString(key, name, text)) return false;
  number = 0;
  const char* end = text.data() + text.size();
  // The whole text must be digits with an optional minus: "3" gives 3, "3x" gives 0. A number too
  // large for int leaves the 0 set above.
  if (std::from_chars(text.data(), end, number).ptr != end || text.empty()) number = 0;
  return true;
}

TThemeNotifier* processNotifier = nullptr;

}  // namespace

// --- detection

bool KeyExists(const TSettingsStore& Store, const std::string& Key) {
  if (Store.SectionExists(Key)) return true;
  // The trailing backslash keeps a sibling such as "...\CommonFiles" from passing as a section
  // below "...\Common".
  const std::string prefix = Key + "\\";
  for (const std::string& section : Store.ReadSections())
    if (section.size() > prefix.size() && SameTextAscii(section.substr(0, prefix.size()), prefix)) return true;
  return false;
}

int ReadOfficeUIThemeValue(const TSettingsStore& Store, const std::string& Key) {
  if (!KeyExists(Store, Key)) return -1;
  int v = 0;
  return ReadInt(Store, Key, "UI Theme", v) ? v : 0;
}

int ReadOfficeThemeValue(const TSettingsStore& Store, const std::string& Key) {
  int v = 0;
  // Unlike the "UI Theme" reader, a missing value gives -1 here, so detection moves on to the next
  // source instead of stopping at this key.
  return KeyExists(Store, Key) && ReadInt(Store, Key, "Theme", v) ? v : -1;
}

int ReadAppsUseLightTheme(const TSettingsStore& Store) {
  int v = 0;
  return KeyExists(Store, Personalize) && ReadInt(Store, Personalize, "AppsUseLightTheme", v) ? v : -1;
}

int GetXPThemeColorKind() { return 0; }

int GetWindowsVersionKind() { return 3; }

DERIRerur GetWindows10Style(const TSettingsStore& Store) {
  // Only a stored 0 selects the black style; a missing key or value reads as -1 and keeps
  // tsWindows10.
  return ReadAppsUseLightTheme(Store) == 0 ? tsOffice2019Black : tsWindows10;
}

DERIRerur DetectSystemStyleIn(const TSettingsStore& Store, bool UseXPColorScheme) {
  const int ui16 = ReadOfficeUIThemeValue(Store, OfficeCommon16);
  // Once the 16.0 key exists the search ends here: a missing value reads as 0 and gives white, as
  // does every number other than 3 and 4.
  if (ui16 != -1) return ui16 == 3 ? tsOffice2019Gray : ui16 == 4 ? tsOffice2019Black : tsOffice2019White;
  switch (ReadOfficeUIThemeValue(Store, OfficeCommon15)) {
    case -1: break;
    case 0: return tsOffice2013White;
    case 1: return tsOffice2013LightGray;
    case 2: return tsOffice2013Gray;
    default: return tsCustom;
  }
  switch (ReadOfficeThemeValue(Store, OfficeCommon14)) {
    case -1: break;
    case 1: return tsOffice2010Blue;
    case 2: return tsOffice2010Silver;
    case 3: return tsOffice2010Black;
    default: return tsCustom;
  }
  switch (ReadOfficeThemeValue(Store, OfficeCommon12)) {
    case -1: break;
    case 1: return tsOffice2007Luna;
    case 2: return tsOffice2007Silver;
    case 3: return tsOffice2007Obsidian;
    default: return tsCustom;
  }
  // GetXPThemeColorKind returns 0, so a true flag ends in tsOffice2003Classic and the Windows
  // choice below is reached only with false.
  if (UseXPColorScheme) {
    switch (GetXPThemeColorKind()) {
      case 1: return tsOffice2003Blue;
      case 2: return tsOffice2003Olive;
      case 3: return tsOffice2003Silver;
      default: return tsOffice2003Classic;
    }
  }
  switch (GetWindowsVersionKind()) {
    case 2: return tsWindows8;
    case 3: return GetWindows10Style(Store);
    default: return tsWindows7;
  }
}

DERIRerur DetectSystemStyle(bool UseXPColorScheme) {
  TSettingsStore store(TSettingsStore::DefaultFileName());
  return DetectSystemStyleIn(store, UseXPColorScheme);
}

int StyleIndexOf(DERIRerur Style) {
  switch (Style) {
    case tsOffice2003Blue: return 0;
    case tsOffice2003Silver: return 1;
    case tsOffice2003Olive: return 2;
    case tsOffice2003Classic: return 3;
    case tsOffice2007Luna: return 4;
    case tsOffice2007Silver: return 5;
    case tsOffice2007Obsidian: return 6;
    case tsOffice2010Blue: return 7;
    case tsOffice2010Silver: return 8;
    case tsOffice2010Black: return 9;
    case tsOffice2013White: return 10;
    case tsOffice2013LightGray: return 11;
    case tsOffice2013Gray: return 12;
    case tsOffice2016White: return 13;
    case tsOffice2016Gray: return 14;
    case tsOffice2016Black: return 15;
    case tsOffice2019White: return 16;
    case tsOffice2019Gray: return 17;
    case tsCustom:
    // tsCustom shares index 18 with the 2019 black style; styles without a case, such as
    // tsWindows10, fall to 19.
    case tsOffice2019Black: return 18;
    default: return 19;
  }
}

int GetThemeStyleIndex() { return StyleIndexOf(DetectSystemStyle(true)); }

int GetOfficeVersionInstalled(const TSettingsStore& Store) {
  static const char* const keys[] = {"Software\\Microsoft\\Office\\16.0\\Common\\General",
                                     "Software\\Microsoft\\Office\\15.0\\Common\\General",
                                     "Software\\Microsoft\\Office\\14.0\\Common\\General",
                                     "Software\\Microsoft\\Office\\12.0\\Common\\General",
                                     "Software\\Microsoft\\Office\\11.0\\Common\\General"};
  // The list runs from newest to oldest, so the first hit wins: 14.0 sits at i = 2 and gives 4 - 2
  // = 2. The 11.0 key gives 0, the same as no key at all.
  for (int i = 0; i < 5; ++i)
    if (KeyExists(Store, keys[i])) return 4 - i;
  return 0;
}

bool IsLightStyle(DERIRerur Style) {
  return Style != tsOffice2016Black && Style != tsOffice2019Gray && Style != tsOffice2019Black;
}

double GetControlDPIScale(TControl*, TCanvas* Canvas) {
  double scale = 0;
  // A vertical resolution of 144 gives 144 / 96.0 = 1.5.
  if (Canvas != nullptr) scale = GetDeviceCaps(Canvas, LOGPIXELSY) / 96.0;
  if (scale == 0) scale = GetDeviceCaps(nullptr, LOGPIXELSX) / 96.0;
  return scale == 0 ? 1.0 : scale;
}

bool KernelHasGetLocaleInfoEx() { return true; }

std::string GetDefaultUIFontName() { return KernelHasGetLocaleInfoEx() ? "Segoe UI" : "Tahoma"; }

// --- handle list and notifier window

void THandleList::AddHandle(HWND Handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.push_back(Handle);
}

void THandleList::RemoveHandle(HWND Handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first match is erased. AddHandle does not look for duplicates; RegisterWindow checks
  // before adding, so that one removal is enough.
  const auto it = std::find(handles_.begin(), handles_.end(), Handle);
  if (it != handles_.end()) handles_.erase(it);
}

bool THandleList::HasHandle(HWND Handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(handles_.begin(), handles_.end(), Handle) != handles_.end();
}

HWND THandleList::GetHandle(int Index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Index >= 0 && Index < int(handles_.size()) ? handles_[std::size_t(Index)] : 0;
}

int THandleList::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(handles_.size());
}

// The copy lets the monitor thread send messages without holding the lock. A window that registers
// or unregisters while handling a notice would otherwise block on the mutex while the sender waits
// for it.
std::vector<HWND> THandleList::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_;
}

TThemeNotifierWindow::TThemeNotifierWindow(UINT Message, std::function<void()> Handler) {
  handle_ = AllocateHWnd([Message, Handler](TMessage& m) {
    if (m.Msg == Message && Handler) Handler();
    DefWindowProc(m);
  });
}

TThemeNotifierWindow::~TThemeNotifierWindow() { DeallocateHWnd(handle_); }

// --- monitor thread

TRegMonitorThread::TRegMonitorThread() : TThread(true), fileName_(TSettingsStore::DefaultFileName()) {
  SetFreeOnTerminate(true);
}

TRegMonitorThread::~TRegMonitorThread() = default;

std::vector<std::string> TRegMonitorThread::KeyValues() const {
  TSettingsStore store(fileName_);
  std::vector<std::string> values;
  const std::string prefix = Key + "\\";
  for (const std::string& section : store.ReadSections()) {
    const bool below = section.size() > prefix.size() && SameTextAscii(section.substr(0, prefix.size()), prefix);
    if (!SameTextAscii(section, Key) && !(WatchSubtree && below)) continue;
    // Each entry carries its section, as in "section\nname=value", so equal names in different
    // sections stay distinct.
    for (const auto& [name, value] : store.ReadSectionValues(section)) values.push_back(section + "\n" + name + "=" + value);
  }
  // Sorting makes two readings comparable with ==, whatever order the store lists its sections and
  // values in.
  std::sort(values.begin(), values.end());
  return values;
}

void TRegMonitorShared::Stop() {
  // The flag is set before the watch is looked up. If the thread has not published its watch yet,
  // there is nothing to cancel, and the thread finds the flag right after publishing.
  Stopped = true;
  std::lock_guard<std::mutex> lock(Mutex);
  // The lock keeps the watch alive during Cancel, since the thread must take the same mutex to
  // clear the pointer before the watch is destroyed.
  if (Watch != nullptr) Watch->Cancel();
}

void TRegMonitorThread::InitMonitor() {
  TSettingsStore store(fileName_);
  if (!KeyExists(store, Key)) throw Exception("Unable to open registry key " + Key);
}

void TRegMonitorThread::Execute() {
  InitMonitor();
  TSettingsWatch watch(fileName_);
  std::vector<std::string> seen = KeyValues();  // after the watch is armed: no change slips by
  {
    std::lock_guard<std::mutex> lock(shared_->Mutex);
    shared_->Watch = &watch;
  }
  // Declared after the watch and therefore destroyed before it, so the shared pointer is cleared
  // on every way out, exceptions included, while the watch still exists.
  struct Detach {
    TRegMonitorShared& s;
    ~Detach() {
      std::lock_guard<std::mutex> lock(s.Mutex);
      s.Watch = nullptr;
    }
  } detach{*shared_};
  // Catches a Stop that came before the pointer was published and so cancelled nothing; without
  // this test the thread could enter Wait after the only wake-up had passed.
  if (shared_->Stopped) return;
  while (!Terminated() && !shared_->Stopped) {
    if (!watch.Wait()) break;  // cancelled
    if (shared_->Stopped) break;
    std::vector<std::string> now;
    try {
      now = KeyValues();
    } catch (const ESettingsStoreError&) {
      continue;  // a file being replaced this very moment: the next change reads it
    }
    // A wake-up that leaves this key's values as they were sends no message.
    if (now == seen) continue;
    seen = std::move(now);
    // The text belongs to this thread object, so a receiver that needs the path after its handler
    // returns must copy it.
    const LPARAM path = reinterpret_cast<LPARAM>(Key.c_str());
    if (Wnd != 0) SendMessage(Wnd, WM_OFFICETHEMECHANGED, RootKey, path);
    for (HWND h : shared_->Handles.Snapshot()) {
      // Tested before each window, so a stop during a long round ends it early.
      if (shared_->Stopped) break;
      SendMessage(h, WM_OFFICETHEMECHANGED, RootKey, path);
    }
  }
}

// --- notifier

TThemeNotifier::TThemeNotifier(TComponent* AOwner) : TComponent(AOwner) {
  if (HasState(csDesigning)) return;
  TSettingsStore store(TSettingsStore::DefaultFileName());
  const int version = GetOfficeVersionInstalled(store);
  // Version 0 has no key to watch. The others index the list below: 14.0 gives version 2 and
  // keys[1], which is OfficeCommon14. On an early return monitor_ stays null, and registering
  // windows does nothing.
  if (version < 1 || version > 4) return;
  static const char* const keys[] = {OfficeCommon12, OfficeCommon14, OfficeCommon15, OfficeCommon16};
  window_ = std::make_unique<TThemeNotifierWindow>(WM_OFFICETHEMECHANGED, [this] { DoOfficeThemeChange(); });
  auto* thread = new TRegMonitorThread;  // frees itself when it ends
  thread->Wnd = window_->Handle();
  thread->Filter = 4;
  thread->Key = keys[version - 1];
  thread->RootKey = HKEY_CURRENT_USER;
  thread->WatchSubtree = true;
  // Taken before Start, because the thread may end and free itself at any moment afterwards; the
  // raw pointer must not be used past that call.
  monitor_ = thread->Shared();
  thread->Start();
}

TThemeNotifier::~TThemeNotifier() {
  if (monitor_) monitor_->Stop();
  window_.reset();  // a notice the thread is sending now fails instead of waiting
  // Lets GetThemeNotifier make a new notifier after the owner has destroyed this one.
  if (processNotifier == this) processNotifier = nullptr;
}

bool TThemeNotifier::Watching() const {
  if (!monitor_) return false;
  std::lock_guard<std::mutex> lock(monitor_->Mutex);
  // Null before the thread has armed its watch and again after its loop has ended, so Monitoring
  // can be true while this is false.
  return monitor_->Watch != nullptr;
}

void TThemeNotifier::RegisterWindow(HWND Handle) {
  if (monitor_ && !monitor_->Handles.HasHandle(Handle)) monitor_->Handles.AddHandle(Handle);
}

void TThemeNotifier::UnregisterWindow(HWND Handle) {
  if (monitor_) monitor_->Handles.RemoveHandle(Handle);
}

void TThemeNotifier::DoOfficeThemeChange() {
  if (OnOfficeThemeChange) OnOfficeThemeChange(this);
}

TThemeNotifier* GetThemeNotifier(TComponent* DefaultOwner) {
  // The owner is chosen on the first call only; while that notifier lives, later calls ignore
  // DefaultOwner.
  if (processNotifier == nullptr) {
    TComponent* owner = DefaultOwner;
    if (Application != nullptr && Application->MainForm() != nullptr) owner = Application->MainForm();
    processNotifier = new TThemeNotifier(owner);
  }
  return processNotifier;
}
