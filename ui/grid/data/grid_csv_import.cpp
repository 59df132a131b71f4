// CSV import: the delimiter found in the first two lines, quoted fields with doubled quotes and
// line breaks inside, the grid grown as the lines come and trimmed to them at the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/base/oem_text.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"
#include "ui/core/cell_text.h"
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
  // A line that ends with the delimiter has no empty last field: the field before that delimiter
  // is the last one (empty or not), and nothing follows it.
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
  // Leading blanks go, one character at least stays.
  while (i < n && text_[i] == ' ' && i + 1 < n && text_[i + 1] != delim_ && text_[i + 1] != '\r' && text_[i + 1] != '\n')
    ++i;
  if (i < n && text_[i] == '"') {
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
      Field = ConvertField(CrLfLineBreaks(std::move(out)));
      pos_ = n;
      return true;
    }
    Field = ConvertField(CrLfLineBreaks(std::move(out)));
    // Whatever follows the closing quote up to the delimiter is dropped.
    while (j < n && (delim_ == 0 || text_[j] != delim_) && text_[j] != '\r' && text_[j] != '\n') ++j;
    return FinishField(j);
  }
  std::size_t j = i;
  while (j < n && text_[j] != '\r' && text_[j] != '\n' && (delim_ == 0 || text_[j] != delim_)) ++j;
  Field = ConvertField(std::string(text_.substr(i, j - i)));
  return FinishField(j);
}

bool TCsvReader::FinishField(std::size_t At) {
  pos_ = At;
  if (pos_ < text_.size() && delim_ != 0 && text_[pos_] == delim_) {
    ++pos_;
    if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n') {
      SkipLineEnd();
      return true;
    }
    return false;
  }
  SkipLineEnd();
  return true;
}

// A line break inside a quoted field is CR LF in the cell, whatever the file used (LF, CR).
std::string TCsvReader::CrLfLineBreaks(std::string Field) {
  if (Field.find_first_of("\r\n") == std::string::npos) return Field;
  std::string out;
  out.reserve(Field.size() + 8);
  for (std::size_t k = 0; k < Field.size(); ++k) {
    const char c = Field[k];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += "\r\n";
    if (c == '\r' && k + 1 < Field.size() && Field[k + 1] == '\n') ++k;
  }
  return out;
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

std::string Utf8ToCellText(std::string_view Field) {
  if (std::none_of(Field.begin(), Field.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return std::string(Field);
  std::u16string wide = Utf8ToUtf16(Field);
  // A byte-order mark (a file's, or one of files joined into one) is no character of a cell.
  std::erase(wide, u'\uFEFF');
  for (char16_t u : wide)
    if (CodePointToCp1252(u) < 0) return EncodeWideCellText(wide);
  return Utf16ToCp1252(wide);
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

constexpr std::int64_t kCsvBlock = 4 << 20;

// A block's size: at most kCsvBlock, and no more than the stream still holds (at least one byte,
// so its end shows).
std::int64_t BlockFor(TStream& Stream) {
  return std::clamp<std::int64_t>(Stream.Size() - Stream.Position(), 1, kCsvBlock);
}

// Where the text after SkipLines lines starts (0 when the text has no more lines than that), how
// many lines follow it, and whether the text is UTF-8; one pass over the stream in blocks. Lines
// end at CR, LF or CR LF.
struct TCsvLines {
  std::int64_t SkipOffset = 0;
  std::size_t Lines = 0;
  bool Utf8 = false;
};

TCsvLines CountCsvLines(TStream& Stream, int SkipLines) {
  const std::int64_t start = Stream.Position();
  std::string block(std::size_t(BlockFor(Stream)), '\0');
  std::int64_t at = 0, skipOffset = 0;
  std::size_t breaks = 0;
  bool prevCR = false, openLine = false;
  TUtf8Check utf8;
  for (;;) {
    const std::int64_t n = Stream.Read(block.data(), std::int64_t(block.size()));
    if (n <= 0) break;
    utf8.Feed(std::string_view(block.data(), std::size_t(n)));
    for (std::int64_t i = 0; i < n; ++i, ++at) {
      const char c = block[std::size_t(i)];
      if (c != '\r' && c != '\n') {
        openLine = true;
        prevCR = false;
        continue;
      }
      if (c == '\n' && prevCR) {
        // The LF of a CR LF: the break was counted at the CR.
        prevCR = false;
        if (skipOffset == at) ++skipOffset;
        continue;
      }
      prevCR = c == '\r';
      openLine = false;
      if (int(++breaks) == SkipLines) skipOffset = at + 1;
    }
  }
  Stream.SetPosition(start);
  TCsvLines out;
  out.Utf8 = utf8.IsUtf8();
  out.Lines = breaks + (openLine ? 1 : 0);
  // Only a text of more lines than that loses its first SkipLines lines.
  if (SkipLines > 0 && std::size_t(SkipLines) < out.Lines) {
    out.SkipOffset = skipOffset;
    out.Lines -= std::size_t(SkipLines);
  }
  return out;
}

// The first record of the text as step 3 joins it: lines are joined while the count of quotes is
// odd and another line follows. Next: where the record after it starts; Ended: the record ends
// with a line break (not at the text's end).
std::string_view FirstRecord(std::string_view Text, std::size_t& Next, bool& Ended) {
  std::size_t pos = 0, quotes = 0;
  for (;;) {
    const std::size_t e = Text.find_first_of("\r\n", pos);
    quotes += std::size_t(std::count(Text.begin() + std::ptrdiff_t(pos),
                                     e == std::string_view::npos ? Text.end() : Text.begin() + std::ptrdiff_t(e), '"'));
    if (e == std::string_view::npos) {
      Next = Text.size();
      Ended = false;
      return Text;
    }
    std::size_t next = e + 1;
    if (Text[e] == '\r' && next < Text.size() && Text[next] == '\n') ++next;
    if (quotes % 2 == 0) {
      Next = next;
      Ended = true;
      return Text.substr(0, e);
    }
    if (next >= Text.size()) {
      // Still in quotes at the end of what was read: the record may go on.
      Next = Text.size();
      Ended = false;
      return Text.substr(0, e);
    }
    pos = next;
  }
}

// The first two records (the second empty when there is none) and whether both ended.
bool FirstTwoRecords(std::string_view Text, std::string_view& First, std::string_view& Second) {
  std::size_t next = 0, next2 = 0;
  bool ended = false, ended2 = false;
  First = FirstRecord(Text, next, ended);
  Second = next < Text.size() ? FirstRecord(Text.substr(next), next2, ended2) : std::string_view();
  return ended && ended2;
}

// The stream's text in blocks: what the reader has not taken yet, and the next block after it.
class TCsvBlocks {
public:
  explicit TCsvBlocks(TStream& Stream) : s_(Stream) {}
  const std::string& Text() const { return text_; }
  bool AtEnd() const { return end_; }
  // Forgets the first Count bytes and appends the next block; false at the stream's end.
  bool Next(std::size_t Count) {
    text_.erase(0, Count);
    const std::size_t old = text_.size();
    const std::int64_t want = BlockFor(s_);
    text_.resize(old + std::size_t(want));
    const std::int64_t n = s_.Read(text_.data() + old, want);
    text_.resize(old + std::size_t(std::max<std::int64_t>(n, 0)));
    end_ = n <= 0;
    return !end_;
  }
  // Reads on until the text holds two whole records or the stream ends.
  void TakeTwoRecords() {
    std::string_view first, second;
    while (!end_ && !FirstTwoRecords(text_, first, second)) Next(0);
  }

private:
  TStream& s_;
  std::string text_;
  bool end_ = false;
};

// The steps of a CSV import, with the grid's size check of the data features.
using TSizeCheck = std::function<void(long long, long long)>;

// An append keeps the footer rows (the fixed footers, else a floating footer's last row) aside
// and puts them back under the new lines; the first row to fill.
int KeepFootersAside(TQvStringGrid& G, std::vector<std::vector<std::string>>& Kept) {
  const int footers = G.FixedFooters();
  const int keep = std::min(G.RowCount(), footers > 0 ? footers : (G.FloatingFooter()->Visible() ? 1 : 0));
  const int row = G.RowCount() - keep;
  for (int r = row; r < G.RowCount(); ++r) {
    Kept.emplace_back();
    for (int c = 0; c < G.GetAllColCount(); ++c) {
      Kept.back().push_back(G.GetPlainCell(c, r));
      G.SetPlainCell(c, r, std::string());
    }
  }
  return row;
}

void StoreCsvRecord(TQvStringGrid& G, const TSizeCheck& Check, std::vector<std::string>& Fields, int Row, int Reserve,
                    bool Utf8) {
  if (Row >= G.RowCount() - Reserve) {
    // Grown in large steps; the count is set exactly at the end.
    const long long rows = std::max<long long>((long long)Row + 1000, (long long)G.RowCount() * 3 / 2) + Reserve;
    Check(G.ColCount(), rows);
    G.SetRowCount(int(rows));
  }
  int col = G.GetExchangeStartCol();
  for (std::string& f : Fields) {
    // A UTF-8 file's fields become the grid's text; the OEM code page is one of 8-bit files.
    if (Utf8) f = Utf8ToCellText(f);
    else if (G.OemConvert) f = OemToAnsi(f);
    if (col >= G.ColCount()) {
      Check((long long)col + 1, G.RowCount());
      G.SetColCount(col + 1);
    }
    G.DoLoadCell(col, Row, std::move(f));
    ++col;
  }
}

// The records of the blocks stored from Row on; the row after them. A record that reaches the
// end of the text read so far is read again with the next block, as it may go on there.
int ReadCsvRecords(TQvStringGrid& G, const TSizeCheck& Check, TCsvBlocks& Blocks, char Delimiter, bool Utf8,
                   int Row, int Reserve, int MaxRows, std::size_t Lines) {
  TCsvReader reader(std::string_view(), Delimiter);
  std::vector<std::string> fields;
  int imported = 0, lastProgress = -1;
  for (;;) {
    reader.Reset(Blocks.Text());
    std::size_t taken = 0;
    while (MaxRows <= 0 || imported < MaxRows) {
      if (!reader.ReadRecord(fields)) break;
      if (reader.Position() >= Blocks.Text().size() && !Blocks.AtEnd()) break;
      taken = reader.Position();
      StoreCsvRecord(G, Check, fields, Row, Reserve, Utf8);
      ++Row;
      ++imported;
      if (G.OnFileProgress && Lines > 0) {
        const int progress = int(std::lround(double(imported) / double(Lines) * 100));
        if (progress != lastProgress) G.OnFileProgress(&G, std::int16_t(lastProgress = progress));
      }
    }
    if ((MaxRows > 0 && imported >= MaxRows) || (Blocks.AtEnd() && taken >= Blocks.Text().size())) break;
    if (!Blocks.Next(taken) && Blocks.Text().empty()) break;
  }
  return Row;
}

}  // namespace


void TGridDataFeatures::ImportCSVStream(TStream& Stream, bool Append, int MaxRows, int SkipLines) {
  // A byte-order mark decides the encoding and never reaches a cell; UTF-16 is read as UTF-8.
  const std::int64_t start = Stream.Position();
  char head[3] = {};
  std::int64_t got = 0;
  while (got < 3) {
    const std::int64_t n = Stream.Read(head + got, 3 - got);
    if (n <= 0) break;
    got += n;
  }
  std::size_t mark = 0;
  const TTextEncoding encoding = TextEncodingOfMark(std::string_view(head, std::size_t(got)), mark);
  Stream.SetPosition(start + std::int64_t(mark));
  if (encoding != TTextEncoding::Utf16LE && encoding != TTextEncoding::Utf16BE) {
    ImportCsvText(Stream, encoding == TTextEncoding::Utf8, Append, MaxRows, SkipLines);
    return;
  }
  std::string bytes(std::size_t(std::max<std::int64_t>(Stream.Size() - Stream.Position(), 0)), '\0');
  std::size_t read = 0;
  while (read < bytes.size()) {
    const std::int64_t n = Stream.Read(bytes.data() + read, std::int64_t(bytes.size() - read));
    if (n <= 0) break;
    read += std::size_t(n);
  }
  bytes.resize(read);
  const std::string text = Utf16BytesToUtf8(bytes, encoding == TTextEncoding::Utf16BE);
  bytes = std::string();
  TMemoryStream utf8;
  if (!text.empty()) utf8.WriteBuffer(text.data(), std::int64_t(text.size()));
  utf8.SetPosition(0);
  ImportCsvText(utf8, true, Append, MaxRows, SkipLines);
}

// The import of an 8-bit or UTF-8 text (Utf8: known to be UTF-8; otherwise UTF-8 only when the
// text is valid UTF-8 with a multi-byte sequence, else Windows-1252).
void TGridDataFeatures::ImportCsvText(TStream& Stream, bool Utf8, bool Append, int MaxRows, int SkipLines) {
  TQvStringGrid& g = g_;
  const TCsvLines lines = CountCsvLines(Stream, SkipLines);
  Stream.Seek(lines.SkipOffset, TSeekOrigin::soCurrent);
  TCsvBlocks blocks(Stream);
  blocks.Next(0);
  blocks.TakeTwoRecords();
  if (blocks.Text().empty()) throw Exception("File is empty");
  std::string_view line1, line2;
  FirstTwoRecords(blocks.Text(), line1, line2);
  const char delimiter = Delimiter != 0 ? Delimiter : DetectCsvDelimiter(line1, line2);

  g.BeginUpdate();
  struct TUpdateEnd {
    TQvStringGrid& G;
    ~TUpdateEnd() { G.EndUpdate(); }
  } updateEnd{g};

  std::vector<std::vector<std::string>> kept;
  int row = Append ? KeepFootersAside(g, kept) : g.GetExchangeStartRow();
  const int reserve = Append ? 0 : g.FixedFooters();
  // The grid takes its size for all lines at once (a line holds at most one record), so the
  // last row, a floating footer's, moves only while it is empty.
  std::size_t count = lines.Lines;
  if (MaxRows > 0) count = std::min<std::size_t>(count, std::size_t(MaxRows));
  const long long needed = (long long)count + row + reserve + (long long)kept.size();
  if (needed > g.RowCount()) {
    CheckLoadSize(g.ColCount(), needed);
    g.SetRowCount(int(needed));
  }
  const TSizeCheck check = [this](long long Cols, long long Rows) { CheckLoadSize(Cols, Rows); };
  row = ReadCsvRecords(g, check, blocks, delimiter, Utf8 || lines.Utf8, row, reserve, MaxRows, count);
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
