// The CSV reader of the grid's import: the delimiter found in the first two lines, and records
// of fields with quotes, doubled quotes and line breaks inside quoted fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma, semicolon, TAB and vertical bar come first: the first of them whose counts in both
// lines (outside quoted fields) are equal and highest wins, then the same with quoted parts
// counted, then the one with the highest count in either line; only when none of them occurs
// are number sign, at sign, asterisk, hyphen, plus and ampersand asked the same way. 0: none.
char DetectCsvDelimiter(std::string_view Line1, std::string_view Line2);

// A field of a UTF-8 file as the grid's cell text: Windows-1252 when that holds every character,
// else the wide cell text ("|\" and UTF-16), so that no character is lost. A byte-order mark goes.
std::string Utf8ToCellText(std::string_view Field);

class TCsvReader {
public:
  // Delimiter 0: every line is one field.
  TCsvReader(std::string_view Text, char Delimiter);
  // The next record's fields; false at the end. Leading blanks of a field go (one character
  // stays); a quote at a field's start opens a quoted field that ends at a quote that is not
  // doubled (what follows it up to the delimiter is dropped) and may span lines, each of its
  // line breaks CR LF; one that never closes keeps its text; the character 11 becomes CR LF.
  // A line that ends with the delimiter has no empty last field ("a,," is "a" and ""). Without
  // a delimiter the whole record is one field, quoted or not.
  bool ReadRecord(std::vector<std::string>& Fields);
  // The reader goes on over another text from its start (the import reads a file in blocks).
  void Reset(std::string_view Text) {
    text_ = Text;
    pos_ = 0;
  }
  std::size_t Position() const { return pos_; }

private:
  bool ReadField(std::string& Field);
  bool FinishField(std::size_t At);
  void SkipLineEnd();
  static std::string CrLfLineBreaks(std::string Field);
  std::string ConvertField(std::string Field) const;
  std::string_view text_;
  char delim_;
  std::size_t pos_ = 0;
};
