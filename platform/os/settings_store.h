// Stands in for the per-user registry: one INI file per program,
// $XDG_CONFIG_HOME/ZOLT/<executable base name>.ini (or ~/.config/ZOLT/... without XDG_CONFIG_HOME).
// A section takes the place of a registry key, every value is a string. Section and value names
// compare without regard to ASCII case, as registry names do, and keep the case they were first
// written with.
//
// Strings are the program's Windows-1252 bytes; the file is UTF-8. Every byte string reads back
// exactly: backslashes, control bytes (CR, LF, NUL, ...), the bytes Windows-1252 leaves undefined,
// leading and trailing blanks, '=' in names and ']' in section names are escaped in the file
// (\\, \r, \n, \xHH). Lines that are not valid UTF-8 (a hand-edited file) are taken as Windows-1252.
//
// Changes stay in memory until Flush(), which writes a temporary file beside the target, syncs it
// and renames it over the target, so the file on disk is always either the old or the new one.
// The destructor flushes unsaved changes (errors ignored). All operations are thread-safe.
#pragma once

#include "platform/base/exception.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ESettingsStoreError : public Exception {
public:
  using Exception::Exception;
};

class TSettingsStore {
public:
  // Opens the store on FileName and loads it (see Load).
  explicit TSettingsStore(std::string FileName);
  ~TSettingsStore();
  TSettingsStore(const TSettingsStore&) = delete;
  TSettingsStore& operator=(const TSettingsStore&) = delete;

  // The program's settings file (see above).
  static std::string DefaultFileName();
  // The same for another program name.
  static std::string DefaultFileName(const std::string& ProgramName);

  const std::string& FileName() const { return fileName_; }

  // Replaces the contents with the file's (a missing file gives an empty store). Raises
  // ESettingsStoreError when the file exists but cannot be read; the store is then empty.
  void Load();
  // Writes the contents when they changed since the last Load/Flush; raises ESettingsStoreError on
  // failure (the file on disk is then unchanged).
  void Flush();
  bool Modified() const;

  bool SectionExists(const std::string& Section) const;
  void CreateSection(const std::string& Section);
  bool EraseSection(const std::string& Section);
  std::vector<std::string> ReadSections() const;

  bool ValueExists(const std::string& Section, const std::string& Name) const;
  // False (and Value untouched) when the value does not exist.
  bool ReadString(const std::string& Section, const std::string& Name, std::string& Value) const;
  std::string ReadString(const std::string& Section, const std::string& Name, const std::string& Default) const;
  // Creates the section when needed.
  void WriteString(const std::string& Section, const std::string& Name, const std::string& Value);
  bool DeleteValue(const std::string& Section, const std::string& Name);
  // The value names of a section, in file order.
  std::vector<std::string> ReadSection(const std::string& Section) const;
  // Names and values of a section, in file order.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& Section) const;

private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;
  std::string Serialize() const;

  std::string fileName_;
  mutable std::mutex mutex_;
  std::vector<Section> sections_;
  bool modified_ = false;
};
