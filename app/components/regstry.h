// TRegstry: the program's access to its stored settings (object Regstry1 of the main window).
//
// Settings are addressed by key paths "Software\ZOLT\<program>\<section>" in the current user's
// store. Such a path stands for the section <section> of the INI file
// $XDG_CONFIG_HOME/ZOLT/<program>.ini (~/.config/ZOLT/<program>.ini without XDG_CONFIG_HOME),
// kept by TSettingsStore. Every value is a string. Section and value names compare without
// regard to ASCII case.
//
// Limits: key paths and value names up to 256 characters; values up to 254 characters. A stored
// value longer than that reads as missing (ReadStringDef gives the default and reports it
// through OnWarning); a longer value is refused when written, so that everything written reads
// back.
//
// A settings file that cannot be read or is damaged counts as empty: every read gives its
// default, and OnWarning says so once. The file is left as it is until the first write, which
// keeps it as <file>.bak and starts a new file.
//
// Every write reaches the file at once (atomically: a temporary file renamed over the old one),
// or, between BeginUpdate and EndUpdate, all together at EndUpdate.
#pragma once

#include "platform/base/component.h"
#include "platform/base/exception.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class TSettingsStore;

class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

enum TProfileAction { paReadLocalMachine, paWriteLocalMachine, paReadCurrentUser, paWriteCurrentUser };

// An open key: the settings file and the section in it. Empty when no key is open.
struct TRegKey {
  std::string FileName;
  std::string Section;
  bool Valid() const { return !FileName.empty(); }
};

class TRegstry : public TComponent {
public:
  static constexpr std::size_t MaxNameLength = 256;
  static constexpr std::size_t MaxValueLength = 254;

  explicit TRegstry(TComponent* AOwner = nullptr);
  ~TRegstry() override;

  // Kept for the form's sake; no operation uses them.
  const std::string& Category() const { return category_; }
  void SetCategory(const std::string& Value) { category_ = Value; }
  const std::string& KeyName() const { return keyName_; }
  void SetKeyName(const std::string& Value) { keyName_ = Value; }
  const std::string& DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(const std::string& Value) { defaultValue_ = Value; }
  const std::string& DataString() const { return dataString_; }
  void SetDataString(const std::string& Value) { dataString_ = Value; }
  // The base key path; the section's name is appended to it by the callers.
  const std::string& IniFileName() const { return iniFileName_; }
  void SetIniFileName(const std::string& Value) { iniFileName_ = Value; }
  // Recorded only: every operation works on the current user's store.
  TProfileAction Action() const { return action_; }
  void SetAction(TProfileAction Value) { action_ = Value; }

  // Makes KeyPath the open key (its section need not exist yet). Raises "RegOpenKey failed!"
  // for a path that names no section of a settings file.
  void OpenSectionKey(const std::string& KeyPath);
  // OpenSectionKey, then SetStringValue on the open key.
  void WriteValueText(const std::string& KeyPath, const std::string& ValueName, const std::string& Text);
  // Raises "RegSetValue failed: <key path><value name> set to <text>" when the value cannot be
  // written (too long, no open key, the file cannot be written).
  void SetStringValue(const TRegKey& Key, const std::string& ValueName, const std::string& Text,
                      const std::string& KeyPath);
  // OpenSectionKey, then QueryStringValue on the open key.
  void ReadValueText(const std::string& KeyPath, const std::string& ValueName, std::string& Text);
  // The stored text up to its first zero byte. Raises "RegQueryValue failed: <key path><value
  // name>" when the value is missing or longer than MaxValueLength.
  void QueryStringValue(const TRegKey& Key, const std::string& ValueName, std::string& Text,
                        const std::string& KeyPath);
  // ReadValueText; any failure gives Default instead. A value that exists but cannot be read is
  // reported through OnWarning; a missing one is not.
  void ReadStringDef(const std::string& KeyPath, const std::string& ValueName, std::string& Text,
                     const std::string& Default);

  // Batches the writes: the files are written once, at the EndUpdate that matches the first
  // BeginUpdate. EndUpdate raises ERegistryException when a file cannot be written (the values
  // stay pending and go with the next write).
  void BeginUpdate();
  void EndUpdate();

  const TRegKey& CurrentKey() const { return currentKey_; }
  const std::string& CurrentPath() const { return currentPath_; }

  // Problems the caller should show the operator (a damaged settings file, a value too long to be
  // read). Without a handler they go to stderr.
  std::function<void(const std::string& Text)> OnWarning;

  // The settings file and section a key path stands for; false when it stands for none.
  static bool KeyPathToSection(const std::string& KeyPath, std::string& FileName, std::string& Section);

private:
  struct TFileEntry {
    std::unique_ptr<TSettingsStore> Store;  // null while the file on disk is broken
    std::string Problem;                    // why the file on disk is not used
  };
  TFileEntry& Entry(const std::string& FileName);
  TSettingsStore& WritableStore(const std::string& FileName);
  // OpenSectionKey and QueryStringValue without raising: false where they would raise.
  bool SelectSectionKey(const std::string& KeyPath);
  bool LookUpStringValue(const TRegKey& Key, const std::string& ValueName, std::string& Text);
  void Warn(const std::string& Text);

  std::string category_ = "Main";
  std::string keyName_ = "LastUsed";
  std::string defaultValue_;
  std::string dataString_;
  std::string iniFileName_ = "Software\\ZOLT\\MyTask";
  TProfileAction action_ = paReadCurrentUser;

  TRegKey currentKey_;
  std::string currentPath_;
  std::map<std::string, TFileEntry> files_;
  int updateCount_ = 0;
};
