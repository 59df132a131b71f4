/*
 * Stores registry-style text values in settings files, one file for each program name. A key path
 * is split into a file and a section; Entry examines a file on its first use and keeps the outcome
 * in files_ for all later calls. Reads go through LookUpStringValue, writes through
 * SetStringValue, which saves at once unless an update is open. A file found damaged has no store:
 * reads fail or give defaults, and the first write moves it aside and starts a new one.
 */
#include "app/components/regstry.h"

#include "platform/os/settings_store.h"
#include "platform/base/swallow.h"
#include "platform/base/sysutils.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Compares without regard to ASCII case and independent of the locale: 's' (115) less 32 is 'S'
// (83).
bool SameAscii(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The local day as text; with a four-digit year it takes 10 characters and the closing null, which
// fits the buffer.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%d.%m.%Y", &local);
  return buffer;
}

// Why the contents of a settings file cannot be trusted, or empty when they can: every line must
// be blank, a comment, a [section] or a name=value inside a section.
std::string DamageOf(const std::string& content) {
  if (content.find('\0') != std::string::npos) return "it holds binary data";
  bool inSection = false;
  std::size_t lineNo = 0, pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    // A last line without a line break ends at the end of the text; pos then passes the size and
    // the loop stops.
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // line in an editor.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line, " \t");  // as the settings store reads a line
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The last bracket counts, and text after it is accepted: "[a] x" passes as a section.
      const std::size_t close = line.rfind(']');
      if (close == std::string::npos || close == 0) return "line " + std::to_string(lineNo) + " is not a section";
      inSection = true;
      continue;
    }
    if (line.find('=') == std::string::npos || !inSection)
      return "line " + std::to_string(lineNo) + " is not a setting";
  }
  return {};
}

}  // namespace

TRegstry::TRegstry(TComponent* AOwner) : TComponent(AOwner), defaultValue_(TodayText()) {}

TRegstry::~TRegstry() {
  for (auto& [name, entry] : files_) {
    // Entries of unusable files have no store and nothing to save.
    if (!entry.Store) continue;
    // An exception leaving a destructor would end the program, so each flush is wrapped by itself.
    Swallow("settings: flush", [&] { entry.Store->Flush(); });
  }
}

// Splits the path at backslashes: after the two fixed parts, "Prog\A\B" gives the file for "Prog"
// and the section "A\B".
bool TRegstry::KeyPathToSection(const std::string& KeyPath, std::string& FileName, std::string& Section) {
  if (KeyPath.empty() || KeyPath.size() > MaxNameLength || KeyPath.find('\0') != std::string::npos) return false;
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = KeyPath.find('\\', pos);
    parts.push_back(KeyPath.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  // The two fixed parts, the program and at least one section part are required.
  if (parts.size() < 4) return false;
  // A leading, trailing or doubled backslash makes an empty part and refuses the path.
  for (const auto& part : parts)
    if (part.empty()) return false;
  if (!SameAscii(parts[0], "Software") || !SameAscii(parts[1], "ZOLT")) return false;
  const std::string& program = parts[2];
  // The program part is used to form a file name, so it must not act as a path of its own.
  if (program == "." || program == ".." || program.find('/') != std::string::npos) return false;
  std::string section = parts[3];
  for (std::size_t i = 4; i < parts.size(); ++i) section += "\\" + parts[i];
  // Both results are set only once every check has passed; on false they are unchanged.
  FileName = TSettingsStore::DefaultFileName(program);
  Section = section;
  return true;
}

void TRegstry::Warn(const std::string& Text) {
  if (OnWarning)
    OnWarning(Text);
  else
    std::cerr << Text << std::endl;
}

TRegstry::TFileEntry& TRegstry::Entry(const std::string& FileName) {
  auto found = files_.find(FileName);
  // A known file is not examined again, so its warning appears once and later outside changes are
  // not checked here.
  if (found != files_.end()) return found->second;
  TFileEntry& entry = files_[FileName];

  std::error_code ec;
  const fs::file_status status = fs::status(FileName, ec);
  std::string problem;
  // Tested before ec, because a missing file can set the error code as well.
  if (status.type() == fs::file_type::not_found) {
    // A first start: nothing stored yet.
  } else if (ec) {
    problem = "it cannot be read (" + ec.message() + ")";
  } else if (status.type() != fs::file_type::regular) {
    problem = "it is not a file";
  } else {
    std::ifstream in(FileName, std::ios::binary);
    std::string content;
    if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
      problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    else
      problem = DamageOf(content);
  }
  if (problem.empty()) {
    try {
      // Created for a missing file too, so a first start has a store and no warning.
      entry.Store = std::make_unique<TSettingsStore>(FileName);
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    // With a problem noted the store stays null, which is how the readers and WritableStore
    // recognise the file.
    entry.Problem = problem;
    Warn("The settings file " + FileName + " is not used: " + problem +
         ". The defaults apply; the file is kept as " + FileName + ".bak when the settings are saved.");
  }
  return entry;
}

// Gives the store for writing. For a file that was refused it first renames the file to ".bak", so
// that saving cannot overwrite the user's old contents.
TSettingsStore& TRegstry::WritableStore(const std::string& FileName) {
  TFileEntry& entry = Entry(FileName);
  if (entry.Store) return *entry.Store;
  const std::string backup = FileName + ".bak";
  std::error_code ec;
  fs::rename(FileName, backup, ec);
  // A failed rename matters only while the old file is still there. symlink_status looks at the
  // link itself, so a link to a missing target counts as there.
  if (ec && fs::exists(fs::symlink_status(FileName)))
    throw ERegistryException("Cannot keep the damaged settings file " + FileName + " as " + backup + ": " +
                             ec.message());
  try {
    entry.Store = std::make_unique<TSettingsStore>(FileName);
  } catch (const std::exception& e) {
    throw ERegistryException(e.what());
  }
  entry.Problem.clear();
  return *entry.Store;
}

bool TRegstry::SelectSectionKey(const std::string& KeyPath) {
  currentPath_ = KeyPath;
  // Cleared first, so a refused path leaves no key open and not the previous one.
  currentKey_ = TRegKey{};
  TRegKey key;
  if (!KeyPathToSection(KeyPath, key.FileName, key.Section)) return false;
  // Loads the file now, so a warning about it comes when the key is opened.
  Entry(key.FileName);
  currentKey_ = key;
  return true;
}

void TRegstry::OpenSectionKey(const std::string& KeyPath) {
  if (!SelectSectionKey(KeyPath)) throw ERegistryException("RegOpenKey failed!");
}

void TRegstry::WriteValueText(const std::string& KeyPath, const std::string& ValueName, const std::string& Text) {
  OpenSectionKey(KeyPath);
  SetStringValue(currentKey_, ValueName, Text, KeyPath);
}

void TRegstry::SetStringValue(const TRegKey& Key, const std::string& ValueName, const std::string& Text,
                              const std::string& KeyPath) {
  // Always throws; the code after each call relies on it, for instance store is not null once
  // WritableStore has failed.
  auto fail = [&](const std::string& reason) {
    throw ERegistryException("RegSetValue failed: " + KeyPath + ValueName + " set to " + Text + " (" + reason + ")");
  };
  if (!Key.Valid()) fail("no key is open");
  if (ValueName.size() > MaxNameLength) fail("the name is longer than " + std::to_string(MaxNameLength) + " characters");
  if (Text.size() > MaxValueLength)
    fail("the text is longer than " + std::to_string(MaxValueLength) + " characters");
  TSettingsStore* store = nullptr;
  try {
    store = &WritableStore(Key.FileName);
  } catch (const ERegistryException& e) {
    fail(e.Message());
  }
  store->WriteString(Key.Section, ValueName, Text);
  // Inside an update the value stays in the store, where reads already find it, and EndUpdate
  // saves it.
  if (updateCount_ > 0) return;
  try {
    store->Flush();
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void TRegstry::ReadValueText(const std::string& KeyPath, const std::string& ValueName, std::string& Text) {
  OpenSectionKey(KeyPath);
  QueryStringValue(currentKey_, ValueName, Text, KeyPath);
}

void TRegstry::QueryStringValue(const TRegKey& Key, const std::string& ValueName, std::string& Text,
                                const std::string& KeyPath) {
  if (!LookUpStringValue(Key, ValueName, Text)) throw ERegistryException("RegQueryValue failed: " + KeyPath + ValueName);
}

// Returns false for a closed key, an unusable file, a missing value or one that is too long; Text
// changes only on success.
bool TRegstry::LookUpStringValue(const TRegKey& Key, const std::string& ValueName, std::string& Text) {
  if (!Key.Valid() || ValueName.size() > MaxNameLength) return false;
  TFileEntry& entry = Entry(Key.FileName);
  std::string value;
  if (!entry.Store || !entry.Store->ReadString(Key.Section, ValueName, value)) return false;
  if (value.size() > MaxValueLength) return false;
  // The text ends at its first null character; without one, find gives npos and the whole value is
  // kept.
  Text = value.substr(0, value.find('\0'));
  return true;
}

void TRegstry::ReadStringDef(const std::string& KeyPath, const std::string& ValueName, std::string& Text,
                             const std::string& Default) {
  // A missing value is the usual case (a first start), not a failure: it is looked up without raising.
  if (SelectSectionKey(KeyPath) && LookUpStringValue(currentKey_, ValueName, Text)) return;
  Text = Default;
  // A value that is there but too long must not vanish without a word.
  std::string value;
  // A refused path has left no valid key, so it gets the default without a warning.
  if (currentKey_.Valid()) {
    const TFileEntry& entry = Entry(currentKey_.FileName);
    if (entry.Store && entry.Store->ReadString(currentKey_.Section, ValueName, value) && value.size() > MaxValueLength)
      Warn("The setting " + KeyPath + "\\" + ValueName + " in " + currentKey_.FileName + " is longer than " +
           std::to_string(MaxValueLength) + " characters and is not used; its default applies.");
  }
}

// Calls nest, and each needs its own EndUpdate.
void TRegstry::BeginUpdate() { ++updateCount_; }

void TRegstry::EndUpdate() {
  // An EndUpdate without a BeginUpdate does nothing; of two nested ones, only the outer (2 to 1,
  // then 1 to 0) saves.
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  std::string errors;
  for (auto& [name, entry] : files_) {
    if (!entry.Store) continue;
    // One failing file does not keep the others from being saved; the messages are joined and
    // thrown together at the end.
    try {
      entry.Store->Flush();
    } catch (const std::exception& e) {
      if (!errors.empty()) errors += "\n";
      errors += e.what();
    }
  }
  if (!errors.empty()) throw ERegistryException(errors);
}
