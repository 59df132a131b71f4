/*
 * Works on whole strings and returns new ones, leaving its arguments alone. Searches take and
 * return positions from 1, with 0 for nothing found, and subtract 1 just where they touch
 * std::string. The file-name routines hold names in Windows-1252 and cross to or from UTF-8 only
 * at the std::filesystem calls, leaning on the tick, directory and delimiter helpers of the global
 * routines.
 */
#include "net/system/protocol_text.h"

#include "net/system/routines.h"
#include "platform/base/textconv.h"

#include <filesystem>
#include <limits>

std::string UnquoteText(const std::string& text) {
  if (text.empty() || text[0] != '"') return text;
  size_t end = text.find('"', 1);
  if (end == std::string::npos) return text.substr(1);
  return text.substr(1, end - 1);
}

std::string WrapTextAtColumn(const std::string& text, const std::string& breakText, const std::string& breakChars,
                             int maxColumn) {
  const int len = static_cast<int>(text.size());
  const int breakLen = static_cast<int>(breakText.size());
  auto at = [&](int pos) { return text[static_cast<size_t>(pos - 1)]; };
  auto isBreakChar = [&](char c) { return breakChars.find(c) != std::string::npos; };
  std::string result;
  int col = 1, pos = 1, lineStart = 1, breakPos = 0;
  bool inQuote = false, existingBreak = false;
  while (pos <= len) {
    char cur = at(pos);
    // A break already in the text, matched without regard to case, is honoured only outside
    // quotes. breakPos moves to its last character, so the break is copied out together with the
    // line it ends.
    if (breakLen > 0 && cur == breakText[0]) {
      if (!inQuote) {
        existingBreak = SameTextIgnoringCase(breakText, text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(breakLen)));
        if (existingBreak) {
          pos += breakLen - 1;
          breakPos = pos;
        }
      }
    } else if (isBreakChar(cur)) {
      if (!inQuote) breakPos = pos;
    } else if (cur == '"') {
      inQuote = !inQuote;
    }
    ++pos;
    ++col;
    // After each break breakPos sits one before lineStart, so a line without any break character
    // yet cannot satisfy breakPos > lineStart and runs on past maxColumn unbroken.
    if (!inQuote && (existingBreak || (col > maxColumn && breakPos > lineStart))) {
      col = pos - breakPos;
      result += text.substr(static_cast<size_t>(lineStart - 1), static_cast<size_t>(breakPos - lineStart + 1));
      if (cur != '"') {
        while (pos <= len) {
          if (isBreakChar(at(pos))) {
            ++pos;
            existingBreak = false;
          } else if (pos < len && at(pos) == '\r' && at(pos + 1) == '\n') {
            pos += 2;
            existingBreak = true;
          } else {
            break;
          }
        }
      }
      if (!existingBreak && pos < len) result += breakText;
      lineStart = breakPos + 1;
      breakPos = lineStart - 1;
      pos = lineStart;
      existingBreak = false;
    }
  }
  if (lineStart <= len) result += text.substr(static_cast<size_t>(lineStart - 1));
  return result;
}

std::string PadText(const std::string& text, int length, char fill) {
  if (static_cast<int>(text.size()) >= length) return text;
  return text + std::string(static_cast<size_t>(length) - text.size(), fill);
}

int RPosText(const std::string& sub, const std::string& text, int start) {
  int subLen = static_cast<int>(sub.size());
  int last = static_cast<int>(text.size()) - subLen + 1;
  if (subLen == 0 || last < 1) return 0;
  // A start past the last place where sub still fits is pulled back to it: for "b" in "abcb" the
  // search begins at 4 and finds 4, while start 3 finds 2.
  if (start < 0 || start > last) start = last;
  std::string upperSub = AnsiUpperCase(sub);
  for (int p = start; p >= 1; --p)
    if (AnsiUpperCase(text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(subLen))) == upperSub) return p;
  return 0;
}

int FindFirstOf(const std::string& set, const std::string& text, int length, int start) {
  if (start < 1) start = 1;
  int end = static_cast<int>(text.size());
  // The window ends at start + length - 1, so start 2 with length 3 looks at positions 2 to 4; the
  // end of the text limits it further.
  if (length >= 0 && start + length - 1 < end) end = start + length - 1;
  for (int p = start; p <= end; ++p)
    if (set.find(text[static_cast<size_t>(p - 1)]) != std::string::npos) return p;
  return 0;
}

std::string UpperCaseFirstWord(const std::string& text) {
  size_t p = text.find_first_of(" \t");
  if (p == std::string::npos || p == 0) return UpperCase(text);
  return UpperCase(text.substr(0, p)) + text.substr(p);
}

std::string MakeUniqueFileName(const std::string& directory, const std::string& prefix, const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  std::string base = (!directory.empty() && DirectoryExistsOf(directory)) ? WithTrailingDelimiter(directory) + prefix : prefix;
  // Clearing the top bit keeps the number from being negative, so the count below can wrap from
  // the maximum back to 0.
  std::int64_t number = static_cast<std::int64_t>(TickCount64() & static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  for (;;) {
    std::string hex = FormatEnglish("%.8x", {static_cast<unsigned long long>(number)});
    std::string name = base + hex + ext;
    std::error_code ec;
    if (!std::filesystem::exists(Cp1252ToUtf8(name), ec)) return name;
    number = number == std::numeric_limits<std::int64_t>::max() ? 0 : number + 1;
  }
}

std::string TempDirectoryPath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec || p.empty()) return {};
  return WithTrailingDelimiter(Utf8ToCp1252(p.string()));
}

bool IsLeadByte(char) { return false; }

std::uint32_t RotateLeft32(std::uint32_t value, int count) {
  // Only the low five bits count: 33 rotates by 1, and -1 becomes 31, a rotation right by one.
  // Count 0 must leave early, because shifting a 32-bit value by 32 is undefined.
  count &= 31;
  if (count == 0) return value;
  return (value << count) | (value >> (32 - count));
}
