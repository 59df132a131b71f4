/*
 * Cuts the text into fields in one walk with a single index. At a quote the quoted reader is tried
 * first; if it fails, the same place is read as a plain field. After each field the index stands
 * on a TAB, a line end or the text's end, and that decides whether a field, a line or nothing
 * follows.
 */
#include "ui/grid/pasted_text.h"

#include <algorithm>

namespace {

std::string ReplaceVerticalTabs(const std::string& Field) {
  std::string out;
  for (char c : Field) {
    if (c == 11) out += "\r\n";
    else out += c;
  }
  return out;
}

bool QuotedFieldAt(const std::string& T, std::size_t& I, std::string& Field) {
  std::string out;
  for (std::size_t j = I + 1; j < T.size(); ++j) {
    if (T[j] != '"') {
      out += T[j];
      continue;
    }
    // A doubled quote must be tested before the closing one: \"a\"\"b\" gives a\"b.
    if (j + 1 < T.size() && T[j + 1] == '"') {
      out += '"';
      ++j;
      continue;
    }
    if (j + 1 == T.size() || T[j + 1] == '\t' || T[j + 1] == '\r' || T[j + 1] == '\n') {
      Field = std::move(out);
      I = j + 1;
      return true;
    }
    // A lone quote before other text is kept as a character, so \"a\"b\" also gives a\"b.
    out += '"';
  }
  return false;
}

}  // namespace

TPastedLines SplitPastedText(const std::string& T) {
  TPastedLines lines(1);
  std::size_t i = 0;
  for (;;) {
    std::string field;
    if (i >= T.size() || T[i] != '"' || !QuotedFieldAt(T, i, field)) {
      const std::size_t end = T.find_first_of("\t\r\n", i);
      // i may equal the text's size here, after a final TAB or for an empty text; substr then
      // gives an empty field.
      field = T.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? T.size() : end;
    }
    // In a multi-line field the character 11 stands for a line break.
    if (field.find('\n') != std::string::npos) field = ReplaceVerticalTabs(field);
    lines.back().push_back(std::move(field));
    if (i >= T.size()) break;
    if (T[i] == '\t') {
      ++i;
      continue;
    }
    // A line end: CR LF, LF or CR.
    const bool cr = T[i++] == '\r';
    if (cr && i < T.size() && T[i] == '\n') ++i;
    lines.emplace_back();
    // Without this, a final line end would leave a line with no fields: a and CR LF give the lines
    // {a} and {empty}.
    if (i >= T.size()) {
      lines.back().emplace_back();
      break;
    }
  }
  return lines;
}

// A line with just one TAB has two empty fields and so does not count as empty.
bool IsEmptyPastedLine(const std::vector<std::string>& Fields) { return Fields.size() == 1 && Fields[0].empty(); }
