// Following the desktop's look: which colour theme the user chose (DetectSystemStyle), a notifier
// that tells registered windows when that choice changes, and the small queries painters scale
// and pick fonts by.
//
// The theme choices live in the user's settings store (TSettingsStore::DefaultFileName()) as
// sections named like the registry keys they stand for, under the current user:
// "Software\Microsoft\Office\16.0\Common" with the value "UI Theme", ... "14.0\Common" with
// "Theme", "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize" with
// "AppsUseLightTheme"; every value a decimal string. The system counts as Windows 10 without an
// XP visual style.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/component.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/threads.h"
#include "ui/style/style_if.h"

class TCanvas;
class TControl;
class TSettingsStore;
class TSettingsWatch;

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr UINT WM_OFFICETHEMECHANGED = WM_USER + 1969;
constexpr UINT WM_THEMECHANGED = 794;

// --- detection (each call reads the store afresh)
DERIRerur DetectSystemStyle(bool UseXPColorScheme);
DERIRerur DetectSystemStyleIn(const TSettingsStore& Store, bool UseXPColorScheme);
// The compact index the grid's system-style following uses (0 .. 19).
int GetThemeStyleIndex();
int StyleIndexOf(DERIRerur Style);
// A key exists when its section or a section below it does.
bool KeyExists(const TSettingsStore& Store, const std::string& Key);
// -1 when the key is missing, 0 when the value is missing or not a number.
int ReadOfficeUIThemeValue(const TSettingsStore& Store, const std::string& Key);
// -1 when the key or the value is missing, 0 when the value is not a number.
int ReadOfficeThemeValue(const TSettingsStore& Store, const std::string& Key);
int ReadAppsUseLightTheme(const TSettingsStore& Store);
// 0 (no XP theme): the XP visual styles do not exist here.
int GetXPThemeColorKind();
// 3: Windows 10 or later.
int GetWindowsVersionKind();
DERIRerur GetWindows10Style(const TSettingsStore& Store);
// The newest Office version whose "Common\General" key exists: 0 (11.0 or none) to 4 (16.0).
int GetOfficeVersionInstalled(const TSettingsStore& Store);
bool IsLightStyle(DERIRerur Style);

// LOGPIXELSY / 96 of the canvas when it has a surface, else LOGPIXELSX / 96 of the screen; 1.0
// instead of 0. The control is not used.
double GetControlDPIScale(TControl* Control, TCanvas* Canvas);
std::string GetDefaultUIFontName();
bool KernelHasGetLocaleInfoEx();

// --- notification

// Window handles with a lock: the monitor thread reads the list while the GUI thread registers
// and unregisters windows.
class THandleList {
public:
  void AddHandle(HWND Handle);
  void RemoveHandle(HWND Handle);  // only when present
  bool HasHandle(HWND Handle) const;
  HWND GetHandle(int Index) const;
  int Count() const;
  std::vector<HWND> Snapshot() const;

private:
  mutable std::mutex mutex_;
  std::vector<HWND> handles_;
};

// A hidden window that hands one message to a handler and every message on to the default.
class TThemeNotifierWindow {
public:
  TThemeNotifierWindow(UINT Message, std::function<void()> Handler);
  ~TThemeNotifierWindow();
  TThemeNotifierWindow(const TThemeNotifierWindow&) = delete;
  TThemeNotifierWindow& operator=(const TThemeNotifierWindow&) = delete;
  HWND Handle() const { return handle_; }

private:
  HWND handle_ = 0;
};

// What the monitor thread shares with its notifier: the windows to notify and the stop request.
// The notifier keeps it after the thread has freed itself.
struct TRegMonitorShared {
  THandleList Handles;
  std::atomic<bool> Stopped{false};
  std::mutex Mutex;
  TSettingsWatch* Watch = nullptr;  // while the thread waits on it
  // Ends the thread's loop (from any thread).
  void Stop();
};

// Watches one key (section) of the settings store and sends WM_OFFICETHEMECHANGED (WParam the
// root key, LParam the key path as zero-terminated text) to its window and then to every listed
// window, on the windows' own thread, once per change of the key's values. Frees itself when it
// ends.
class TRegMonitorThread : public TThread {
public:
  TRegMonitorThread();
  ~TRegMonitorThread() override;
  HKEY RootKey = HKEY_CURRENT_USER;
  std::string Key;
  bool WatchSubtree = true;
  int Filter = 0;  // 0 means 15
  HWND Wnd = 0;
  THandleList& Handles() { return shared_->Handles; }
  std::shared_ptr<TRegMonitorShared> Shared() const { return shared_; }
  int GetFilter() const { return Filter == 0 ? 15 : Filter; }
  // Ends the loop; the thread then frees itself.
  void Stop() { shared_->Stop(); }

protected:
  void Execute() override;

private:
  // Opens the key; raises "Unable to open registry key " + Key when it does not exist.
  void InitMonitor();
  std::vector<std::string> KeyValues() const;

  std::shared_ptr<TRegMonitorShared> shared_ = std::make_shared<TRegMonitorShared>();
  std::string fileName_;
};

class TThemeNotifier : public TComponent {
public:
  explicit TThemeNotifier(TComponent* AOwner);
  ~TThemeNotifier() override;
  // Only while a monitor thread runs (an Office theme key exists).
  void RegisterWindow(HWND Handle);
  void UnregisterWindow(HWND Handle);
  bool Monitoring() const { return monitor_ != nullptr; }
  // True once the monitor thread watches the store (changes from then on are reported).
  bool Watching() const;
  HWND NotifierHandle() const { return window_ ? window_->Handle() : 0; }

  TNotifyEvent OnOfficeThemeChange;

private:
  void DoOfficeThemeChange();
  std::shared_ptr<TRegMonitorShared> monitor_;  // the thread itself may be gone
  std::unique_ptr<TThemeNotifierWindow> window_;
};

// The process's notifier, made on first use; owned by the main form when one has been shown,
// else by the given owner.
TThemeNotifier* GetThemeNotifier(TComponent* DefaultOwner);
