// CSV import: the delimiter found in the first two lines, quoted fields with doubled quotes and
// line breaks inside, the grid grown as the lines come and trimmed to them at the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/base/oem_text.h"
#include "platform/base/streams.h"
#include "ui/grid/data/grid_csv.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

namespace {

// The usual delimiters come first and win over the rare ones, which are asked only when none
// of the usual ones decides.
constexpr std::array<char, 4> kUsualDelimiters = {',', ';', '\t', '|'};
constexpr std::array<char, 6> kRareDelimiters = {'#', '@', '*', '-', '+', '&'};

// How often D occurs in the line; with OutsideQuotes not inside a quoted field (a quote opens
// a field only at the field's start).
int CountDelimiter(std::string_view Line, char D, bool OutsideQuotes) {
  int n = 0;
  bool quoted = false, fieldStart = true;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < Line.size() && Line[i + 1] == '"') ++i;
        else quoted = false;
      }
      if (!OutsideQuotes && c == D) ++n;
      continue;
    }
    if (c == D) {
      ++n;
      fieldStart = true;
      continue;
    }
    if (OutsideQuotes && fieldStart && c == '"') quoted = true;
    if (c != ' ') fieldStart = false;
  }
  return n;
}

template <std::size_t N>
char PickDelimiter(const std::array<char, N>& Candidates, std::string_view L1, std::string_view L2) {
  for (bool outside : {true, false}) {
    int best = 0;
    char winner = 0;
    for (char d : Candidates) {
      const int a = CountDelimiter(L1, d, outside), b = CountDelimiter(L2, d, outside);
      if (a == b && a > best) {
        best = a;
        winner = d;
      }
    }
    if (winner) return winner;
  }
  int best = 0;
  char winner = 0;
  for (char d : Candidates) {
    const int n = std::max(CountDelimiter(L1, d, false), CountDelimiter(L2, d, false));
    if (n > best) {
      best = n;
      winner = d;
    }
  }
  return winner;
}

}  // namespace

char DetectCsvDelimiter(std::string_view Line1, std::string_view Line2) {
  if (char d = PickDelimiter(kUsualDelimiters, Line1, Line2)) return d;
  return PickDelimiter(kRareDelimiters, Line1, Line2);
}

// --- the record reader

TCsvReader::TCsvReader(std::string_view Text, char Delimiter) : text_(Text), delim_(Delimiter) {}

bool TCsvReader::ReadRecord(std::vector<std::string>& Fields) {
  Fields.clear();
  if (pos_ >= text_.size()) return false;
  for (;;) {
    std::string field;
    const bool atEnd = ReadField(field);
    Fields.push_back(std::move(field));
    if (atEnd) break;
  }
  // A line that ends with the delimiter has no empty last field.
  if (Fields.size() > 1 && Fields.back().empty() && endedByDelimiter_) Fields.pop_back();
  return true;
}

void TCsvReader::SkipLineEnd() {
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

// One field from the position; true when it ended the record.
bool TCsvReader::ReadField(std::string& Field) {
  const std::size_t n = text_.size();
  std::size_t i = pos_;
  const std::size_t start = i;
  // Leading blanks go, one character at least stays.
  while (i < n && text_[i] == ' ' && i + 1 < n && text_[i + 1] != delim_ && text_[i + 1] != '\r' && text_[i + 1] != '\n')
    ++i;
  if (delim_ != 0 && i < n && text_[i] == '"') {
    std::size_t j = i + 1;
    std::string out;
    bool closed = false;
    while (j < n) {
      const std::size_t q = text_.find('"', j);
      if (q == std::string_view::npos) {
        out.append(text_.substr(j));
        j = n;
        break;
      }
      out.append(text_.substr(j, q - j));
      if (q + 1 < n && text_[q + 1] == '"') {
        out += '"';
        j = q + 2;
        continue;
      }
      j = q + 1;
      closed = true;
      break;
    }
    if (!closed) {
      // An unclosed quoted field keeps its text (to the end of the data).
      Field = ConvertField(std::move(out));
      pos_ = n;
      endedByDelimiter_ = false;
      return true;
    }
    Field = ConvertField(std::move(out));
    // Whatever follows the closing quote up to the delimiter is dropped.
    while (j < n && text_[j] != delim_ && text_[j] != '\r' && text_[j] != '\n') ++j;
    return FinishField(j);
  }
  std::size_t j = i;
  while (j < n && text_[j] != '\r' && text_[j] != '\n' && (delim_ == 0 || text_[j] != delim_)) ++j;
  Field = ConvertField(std::string(text_.substr(i, j - i)));
  (void)start;
  return FinishField(j);
}

bool TCsvReader::FinishField(std::size_t At) {
  pos_ = At;
  if (pos_ < text_.size() && delim_ != 0 && text_[pos_] == delim_) {
    ++pos_;
    endedByDelimiter_ = true;
    if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n') {
      SkipLineEnd();
      return true;
    }
    return false;
  }
  endedByDelimiter_ = false;
  SkipLineEnd();
  return true;
}

std::string TCsvReader::ConvertField(std::string Field) const {
  if (Field.find('\x0B') == std::string::npos) return Field;
  std::string out;
  for (char c : Field) {
    if (c == '\x0B') out += "\r\n";
    else out += c;
  }
  return out;
}

// --- the import

void TGridDataFeatures::ImportCSV(const std::string& FileName) { ImportCSV(FileName, -1, -1); }

void TGridDataFeatures::ImportCSV(const std::string& FileName, int MaxRows, int SkipLines) {
  ImportCSVFile(FileName, false, MaxRows, SkipLines);
}

void TGridDataFeatures::ImportCSVFile(const std::string& FileName, bool Append, int MaxRows, int SkipLines) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  if (file.Size() == 0) return;
  ImportCSVStream(file, Append, MaxRows, SkipLines);
}

namespace {

// The text after SkipLines lines (when the text has more lines than that).
std::string_view SkipFirstLines(std::string_view Text, int SkipLines) {
  if (SkipLines <= 0) return Text;
  std::size_t pos = 0;
  for (int i = 0; i < SkipLines; ++i) {
    const std::size_t e = Text.find_first_of("\r\n", pos);
    if (e == std::string_view::npos) return Text;  // not more lines than that
    pos = e + 1;
    if (Text[e] == '\r' && pos < Text.size() && Text[pos] == '\n') ++pos;
  }
  return Text.substr(pos);
}

std::string_view FirstLine(std::string_view Text, std::size_t& Next) {
  const std::size_t e = Text.find_first_of("\r\n");
  if (e == std::string_view::npos) {
    Next = Text.size();
    return Text;
  }
  Next = e + 1;
  if (Text[e] == '\r' && Next < Text.size() && Text[Next] == '\n') ++Next;
  return Text.substr(0, e);
}

std::size_t CountLines(std::string_view Text) {
  std::size_t n = 0, pos = 0;
  while (pos < Text.size()) {
    std::size_t next = 0;
    FirstLine(Text.substr(pos), next);
    pos += next;
    ++n;
  }
  return n;
}

}  // namespace

void TGridDataFeatures::ImportCSVStream(TStream& Stream, bool Append, int MaxRows, int SkipLines) {
  TQvStringGrid& g = g_;
  std::string data(std::size_t(std::max<std::int64_t>(0, Stream.Size() - Stream.Position())), '\0');
  if (!data.empty()) data.resize(std::size_t(Stream.Read(data.data(), std::int64_t(data.size()))));
  std::string_view text = SkipFirstLines(data, SkipLines);
  if (text.empty()) throw Exception("File is empty");
  std::size_t next = 0;
  const std::string_view line1 = FirstLine(text, next);
  std::size_t next2 = 0;
  const std::string_view line2 = next < text.size() ? FirstLine(text.substr(next), next2) : std::string_view();
  const char delimiter = Delimiter != 0 ? Delimiter : DetectCsvDelimiter(line1, line2);

  g.BeginUpdate();
  struct TUpdateEnd {
    TQvStringGrid& G;
    ~TUpdateEnd() { G.EndUpdate(); }
  } updateEnd{g};

  // An append keeps the footer rows (the fixed footers, else a floating footer's last row)
  // aside and puts them back under the new lines.
  const int footers = g.FixedFooters();
  int row = g.GetExchangeStartRow();
  std::vector<std::vector<std::string>> kept;
  if (Append) {
    const int keep = std::min(g.RowCount(), footers > 0 ? footers : (g.FloatingFooter()->Visible() ? 1 : 0));
    row = g.RowCount() - keep;
    for (int r = row; r < g.RowCount(); ++r) {
      kept.emplace_back();
      for (int c = 0; c < g.GetAllColCount(); ++c) {
        kept.back().push_back(g.GetPlainCell(c, r));
        g.SetPlainCell(c, r, std::string());
      }
    }
  }
  const int reserve = Append ? 0 : footers;
  // The grid takes its size for all lines at once (a line holds at most one record), so the
  // last row, a floating footer's, moves only while it is empty.
  std::size_t lines = CountLines(text);
  if (MaxRows > 0) lines = std::min<std::size_t>(lines, std::size_t(MaxRows));
  const long long needed = (long long)lines + row + reserve + (long long)kept.size();
  if (needed > g.RowCount()) {
    CheckLoadSize(g.ColCount(), needed);
    g.SetRowCount(int(needed));
  }
  const int firstCol = g.GetExchangeStartCol();
  TCsvReader reader(text, delimiter);
  std::vector<std::string> fields;
  int imported = 0, lastProgress = -1;
  while ((MaxRows <= 0 || imported < MaxRows) && reader.ReadRecord(fields)) {
    if (row >= g.RowCount() - reserve) {
      // Grown in large steps; the count is set exactly at the end.
      const long long rows = std::max<long long>((long long)row + 1000, (long long)g.RowCount() * 3 / 2) + reserve;
      CheckLoadSize(g.ColCount(), rows);
      g.SetRowCount(int(rows));
    }
    int col = firstCol;
    for (std::string& f : fields) {
      if (g.OemConvert) f = OemToAnsi(f);
      if (col >= g.ColCount()) {
        CheckLoadSize((long long)col + 1, g.RowCount());
        g.SetColCount(col + 1);
      }
      g.DoLoadCell(col, row, std::move(f));
      ++col;
    }
    ++row;
    ++imported;
    if (g.OnFileProgress && lines > 0) {
      const int progress = int(std::lround(double(imported) / double(lines) * 100));
      if (progress != lastProgress) g.OnFileProgress(&g, std::int16_t(lastProgress = progress));
    }
  }
  FinishCsvImport(row, reserve, kept);
}

void TGridDataFeatures::FinishCsvImport(int Row, int Footers, const std::vector<std::vector<std::string>>& Kept) {
  TQvStringGrid& g = g_;
  g.SetRowCount(std::max(Row + Footers + int(Kept.size()), 1));
  g.SetMaxRowCount(g.RowCount());
  for (std::size_t k = 0; k < Kept.size(); ++k)
    for (std::size_t c = 0; c < Kept[k].size() && int(c) < g.GetAllColCount(); ++c)
      g.SetPlainCell(int(c), Row + int(k), Kept[k][c]);
  ReportChanged(0, 0, g.ColCount(), g.RowCount());
  g.CalcFooter(-1);
}
