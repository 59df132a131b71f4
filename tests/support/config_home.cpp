/*
 * Gives tests their own settings directory and temporary folders, and writes settings into the
 * file found through XDG_CONFIG_HOME. A ScopedConfigHome must therefore be alive before a setting
 * or COM port mapping is written, or the write goes to whatever directory the variable names at
 * that moment.
 */
#include "tests/support/config_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/settings_store.h"

namespace {

// A new directory below TMPDIR (or /tmp) named after the pattern.
std::string MakeTempDir(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  return buffer.data();
}

}  // namespace

ScopedConfigHome::ScopedConfigHome() : dir_(MakeTempDir("testcfg")) {
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
    // Remembered separately from the value, so that a variable set to an empty string is restored
    // as empty rather than removed.
    hadOld_ = true;
    oldValue_ = old;
  }
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
  if (hadOld_)
    setenv("XDG_CONFIG_HOME", oldValue_.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  // With an error code remove_all reports failure there instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void WriteProgramSetting(const std::string& section, const std::string& name, const std::string& value) {
  TSettingsStore store(TSettingsStore::DefaultFileName());
  store.WriteString(section, name, value);
  store.Flush();
}

void MapComPort(uint16_t comNumber, const std::string& path) {
  WriteProgramSetting("Serial", "COM" + std::to_string(comNumber), path);
}

void ScopedConfigHome::MapPort(uint16_t comNumber, const std::string& path) const { MapComPort(comNumber, path); }

ScopedTempDir::ScopedTempDir() : path_(MakeTempDir("testdir")) {}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ReadTextLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  // A final line without a line end is still returned, while a line end at the end of the file
  // adds no empty line. A file that cannot be opened gives an empty list.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
