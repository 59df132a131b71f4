// A private settings directory and temporary folders for tests: XDG_CONFIG_HOME points at a
// fresh directory while a ScopedConfigHome lives, so the settings file the program and its
// libraries read and write is the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScopedConfigHome {
public:
  ScopedConfigHome();
  ~ScopedConfigHome();
  ScopedConfigHome(const ScopedConfigHome&) = delete;
  ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;
  const std::string& Dir() const { return dir_; }
  // Points COM<n> at a device path in this settings file.
  void MapPort(uint16_t comNumber, const std::string& path) const;

private:
  std::string dir_;
  std::string oldValue_;
  bool hadOld_ = false;
};

// Writes a value into the settings file under the current XDG_CONFIG_HOME.
void WriteProgramSetting(const std::string& section, const std::string& name, const std::string& value);
// Points COM<n> at a device path (section Serial of the settings file).
void MapComPort(uint16_t comNumber, const std::string& path);

// A fresh folder below the temporary folder, removed with everything in it at the end.
class ScopedTempDir {
public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& Path() const { return path_; }
  // The path of a name inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The lines of a text file without their line ends (CR LF or LF).
std::vector<std::string> ReadTextLines(const std::string& file);
