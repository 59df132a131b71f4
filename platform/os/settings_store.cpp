/*
 * Keeps named settings, grouped in sections, in memory and stores them as an INI-style text file.
 * The constructor loads the file once; after that, reads and edits touch only the list of
 * sections, and an edit that changes something sets a modified flag. Flush turns the list back
 * into text and replaces the file when that flag is set, and the destructor makes a last attempt
 * at this. Text is Windows-1252 in memory and UTF-8 on disk, with escapes for bytes that would
 * otherwise be lost or break the line format. One mutex guards the sections and the flag; the
 * private lookups and Serialize take no lock and rely on their caller holding it.
 */
#include "platform/os/settings_store.h"

#include "platform/kernel/application.h"
#include "platform/base/textconv.h"
#include "platform/base/swallow.h"
#include "platform/base/sysutils.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A hand-edited line may carry blanks and tabs around names and values; other characters are
// the setting's own (our writer escapes them).
constexpr std::string_view kBlanks = " \t";

// Which part of a line a text is for; each part has its own delimiters that must be escaped.
enum class Kind { Section, Name, Value };

// These five byte values have no character in Windows-1252, so they are written as hex escapes
// instead of going through the UTF-8 conversion.
bool Undefined1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Windows-1252 bytes to one escaped UTF-8 field of the file.
std::string Escape(const std::string& text, Kind kind) {
  static const char* hex = "0123456789ABCDEF";
  std::string plain;  // still Windows-1252, escapes are ASCII
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Load trims blanks around names and values, so a blank at either end must be escaped to
    // survive. The value " a b" is written as \x20a b; the inner blank stays as it is.
    const bool edge = i == 0 || i + 1 == text.size();
    bool esc = b < 0x20 || b == 0x7F || Undefined1252(b) || (edge && (b == ' ' || b == '\t'));
    // An '=' anywhere in a name would end it early, while '[', ';' and '#' change the meaning of a
    // line only as its first character.
    if (kind == Kind::Name && (b == '=' || (i == 0 && (b == '[' || b == ';' || b == '#')))) esc = true;
    if (kind == Kind::Section && b == ']') esc = true;
    if (b == '\\') {
      plain += "\\\\";
    } else if (b == '\r') {
      plain += "\\r";
    } else if (b == '\n') {
      plain += "\\n";
    } else if (esc) {
      plain += "\\x";
      plain += hex[b >> 4];
      plain += hex[b & 15];
    } else {
      plain += static_cast<char>(b);
    }
  }
  // The conversion comes last because the tests above work on single Windows-1252 bytes.
  return Cp1252ToUtf8(plain);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One field of the file (already Windows-1252) back to its bytes.
std::string Unescape(const std::string& field) {
  // Undoes Escape. For \x3D the digits give 3 * 16 + 13 = 61, which is '='. A backslash that
  // starts no known escape, or ends the field, is kept as an ordinary character, so \q stays \q.
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '\\' || i + 1 >= field.size()) {
      out += c;
      continue;
    }
    const char n = field[i + 1];
    if (n == '\\') {
      out += '\\';
      ++i;
    } else if (n == 'r') {
      out += '\r';
      ++i;
    } else if (n == 'n') {
      out += '\n';
      ++i;
    } else if (n == 't') {
      out += '\t';
      // The bound makes sure both hex digits lie inside the field: with \x3D alone, i is 0 and 3 <
      // 4 holds, while \x3 is too short and stays literal.
      ++i;
    } else if (n == 'x' && i + 3 < field.size() + 0 && HexDigit(field[i + 2]) >= 0 && HexDigit(field[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

// Checks lead bytes, continuation bytes and length, so that Load can tell UTF-8 lines from
// Windows-1252 ones. A lone 0xE9 before an ASCII letter announces three bytes but has no
// continuation byte, so the answer is false.
bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || (len == 2 && b < 0xC2) || i + static_cast<size_t>(len) > s.size()) return false;
    for (int k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

std::string ErrnoText(int err) { return std::strerror(err); }

}  // namespace

TSettingsStore::TSettingsStore(std::string FileName) : fileName_(std::move(FileName)) { Load(); }

TSettingsStore::~TSettingsStore() {
  // Flush throws when writing fails, and an exception must not leave a destructor. A caller that
  // needs to know about a failed write has to call Flush itself beforehand.
  Swallow("settings store: flush", [&] { Flush(); });
}

std::string TSettingsStore::DefaultFileName() {
  std::string base = std::filesystem::path(TApplication::ExeName()).filename().string();
  const auto dot = base.rfind('.');
  // A dot in first position is not taken as the start of an extension, so a name such as .tool is
  // kept whole.
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  if (base.empty()) base = "program";
  return DefaultFileName(base);
}

std::string TSettingsStore::DefaultFileName(const std::string& ProgramName) {
  std::filesystem::path dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path is accepted; an unset, empty or relative value falls back to .config
  // under HOME, or under /tmp when HOME is unset or empty.
  if (xdg && *xdg == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::filesystem::path(home && *home ? home : "/tmp") / ".config";
  }
  return (dir / "ZOLT" / (ProgramName + ".ini")).string();
}

void TSettingsStore::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  sections_.clear();
  modified_ = false;
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A file that does not exist is no error: the store starts empty, and the first Flush after a
    // change creates it.
    if (!std::filesystem::exists(fileName_, ec)) return;
    throw ESettingsStoreError("Cannot read the settings file " + fileName_);
  }
  std::string raw;
  Section* current = nullptr;
  while (std::getline(in, raw)) {
    // The file is read in binary mode, so the '\r' of a CRLF line end is still there and would
    // otherwise become part of the value.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // The encoding is decided line by line, so a file with some lines edited in Windows-1252 still
    // loads.
    std::string line = ValidUtf8(raw) ? Utf8ToCp1252(raw) : raw;
    line = Trim(line, kBlanks);
    // Comments are not kept in memory, so the next Flush that writes leaves them out of the file.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const auto close = line.rfind(']');
      if (close == std::string::npos || close == 0) continue;
      const std::string name = Unescape(line.substr(1, close - 1));
      // A repeated section header continues the earlier section instead of adding a second one.
      current = FindSection(name);
      if (!current) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    const auto eq = line.find('=');
    // Lines without '=' and values ahead of the first section header are ignored.
    if (eq == std::string::npos || !current) continue;
    // Trimming has to come before unescaping, or escaped blanks would be lost: "a = \x20b" gives
    // the name "a" and the value " b".
    const std::string name = Unescape(Trim(line.substr(0, eq), kBlanks));
    const std::string value = Unescape(Trim(line.substr(eq + 1), kBlanks));
    bool replaced = false;
    // When a name occurs twice in a section, the later value wins but keeps the earlier position
    // and spelling.
    for (auto& kv : current->values) {
      if (SameTextAscii(kv.first, name)) {
        kv.second = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) current->values.emplace_back(name, value);
  }
  if (in.bad()) {
    // Drops what was read so far, so a partly read file is never taken for the full settings.
    sections_.clear();
    throw ESettingsStoreError("Cannot read the settings file " + fileName_);
  }
}

std::string TSettingsStore::Serialize() const {
  std::string out;
  for (const Section& s : sections_) {
    out += '[';
    out += Escape(s.name, Kind::Section);
    out += "]\n";
    for (const auto& kv : s.values) {
      out += Escape(kv.first, Kind::Name);
      out += '=';
      out += Escape(kv.second, Kind::Value);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

// Writes a complete temporary file and renames it over the target, so a failure on the way leaves
// the old file intact. The mutex is held throughout, so other calls wait for the disk.
void TSettingsStore::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!modified_) return;
  const std::string data = Serialize();
  const std::filesystem::path target(fileName_);
  std::error_code ec;
  // The error code is not examined here; if the directory is still missing, the open below fails
  // and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  static std::atomic<unsigned> counter{0};
  // The process id and counter keep concurrent writers on separate files. The name extends the
  // target's own path, which keeps both in one directory, as rename cannot cross file systems.
  const std::string temp = fileName_ + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw ESettingsStoreError("Cannot write the settings file " + fileName_ + ": " + ErrnoText(errno));
  size_t done = 0;
  int err = 0;
  // write may take only part of the data or be interrupted by a signal, so the loop goes on from
  // the count already done.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (!err && ::fsync(fd) != 0) err = errno;
  // Closes the descriptor even after an earlier error, and keeps the first error for the message.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), fileName_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    throw ESettingsStoreError("Cannot write the settings file " + fileName_ + ": " + ErrnoText(err));
  }
  // Syncing the directory makes the rename itself durable. This is best effort, since the new file
  // is already in place.
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // Cleared only after success, so a Flush that threw can be tried again.
  modified_ = false;
}

bool TSettingsStore::Modified() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modified_;
}

TSettingsStore::Section* TSettingsStore::FindSection(const std::string& name) {
  for (Section& s : sections_)
    if (SameTextAscii(s.name, name)) return &s;
  return nullptr;
}

const TSettingsStore::Section* TSettingsStore::FindSection(const std::string& name) const {
  for (const Section& s : sections_)
    if (SameTextAscii(s.name, name)) return &s;
  return nullptr;
}

bool TSettingsStore::SectionExists(const std::string& Section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FindSection(Section) != nullptr;
}

void TSettingsStore::CreateSection(const std::string& Section) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (FindSection(Section)) return;
  // The parameter hides the nested type of the same name, hence the qualified
  // TSettingsStore::Section.
  sections_.push_back(TSettingsStore::Section{Section, {}});
  modified_ = true;
}

bool TSettingsStore::EraseSection(const std::string& Section) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (SameTextAscii(it->name, Section)) {
      sections_.erase(it);
      modified_ = true;
      return true;
    }
  }
  return false;
}

std::vector<std::string> TSettingsStore::ReadSections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

bool TSettingsStore::ValueExists(const std::string& Section, const std::string& Name) const {
  std::string dummy;
  // Takes no lock itself: ReadString locks the mutex, which is not recursive. A value that is
  // present but empty counts as existing.
  return ReadString(Section, Name, dummy);
}

// Value is left untouched when the answer is false.
bool TSettingsStore::ReadString(const std::string& Section, const std::string& Name, std::string& Value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const TSettingsStore::Section* s = FindSection(Section);
  if (!s) return false;
  for (const auto& kv : s->values) {
    if (SameTextAscii(kv.first, Name)) {
      Value = kv.second;
      return true;
    }
  }
  return false;
}

std::string TSettingsStore::ReadString(const std::string& Section, const std::string& Name,
                                       const std::string& Default) const {
  std::string value;
  return ReadString(Section, Name, value) ? value : Default;
}

void TSettingsStore::WriteString(const std::string& Section, const std::string& Name, const std::string& Value) {
  std::lock_guard<std::mutex> lock(mutex_);
  TSettingsStore::Section* s = FindSection(Section);
  if (!s) {
    sections_.push_back(TSettingsStore::Section{Section, {}});
    s = &sections_.back();
  }
  for (auto& kv : s->values) {
    if (SameTextAscii(kv.first, Name)) {
      // Writing an equal value does not set the flag, so it causes no rewrite of the file.
      if (kv.second != Value) {
        kv.second = Value;
        modified_ = true;
      }
      return;
    }
  }
  s->values.emplace_back(Name, Value);
  modified_ = true;
}

bool TSettingsStore::DeleteValue(const std::string& Section, const std::string& Name) {
  std::lock_guard<std::mutex> lock(mutex_);
  TSettingsStore::Section* s = FindSection(Section);
  if (!s) return false;
  for (auto it = s->values.begin(); it != s->values.end(); ++it) {
    if (SameTextAscii(it->first, Name)) {
      s->values.erase(it);
      modified_ = true;
      return true;
    }
  }
  return false;
}

std::vector<std::string> TSettingsStore::ReadSection(const std::string& Section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  if (const TSettingsStore::Section* s = FindSection(Section))
    for (const auto& kv : s->values) out.push_back(kv.first);
  return out;
}

std::vector<std::pair<std::string, std::string>> TSettingsStore::ReadSectionValues(const std::string& Section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Answers a copy made under the lock, in stored order; an unknown section gives an empty list.
  if (const TSettingsStore::Section* s = FindSection(Section)) return s->values;
  return {};
}
