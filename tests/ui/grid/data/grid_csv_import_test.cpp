// CSV import with files made at test time: the delimiter, quoted fields and line breaks, the
// OEM code page, a large file, appends under footers, skip and limit, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/base/streams.h"
#include "ui/grid/data/grid_csv.h"
#include "platform/base/textconv.h"
#include "ui/core/cell_text.h"
#include "ui/grid/grid_parts.h"

namespace {

struct CsvFile {
  explicit CsvFile(const std::string& Content) {
    char name[] = "/tmp/qv_csv_XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary) << Content;
  }
  ~CsvFile() { std::remove(path.c_str()); }
  std::string path;
};

// A stream that hands out at most a few bytes a read, as a pipe or a slow file may: every record
// of the import then crosses the ends of the blocks it reads.
class TTrickleStream : public TMemoryStream {
public:
  explicit TTrickleStream(int Step) : step_(Step) {}
  std::int64_t Read(void* Buffer, std::int64_t Count) override {
    return TMemoryStream::Read(Buffer, std::min<std::int64_t>(Count, step_));
  }

private:
  int step_;
};

// The grid's cells as "a|b|c" per row.
std::vector<std::string> Rows(DataGrid& Grid) {
  std::vector<std::string> out;
  for (int r = 0; r < Grid.g().RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < Grid.g().ColCount(); ++c) line += (c ? "|" : "") + Grid.g().GetPlainCell(c, r);
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(CsvDelimiter, UsualDelimitersWinAndCountsDecide) {
  struct Case {
    const char* l1;
    const char* l2;
    char expected;
  } cases[] = {
      {"a;b;c", "d;e;f", ';'},
      {"a,b;c", "d,e;f", ','},
      {"2020-01-02;5", "2020-01-03;6", ';'},
      {"a\tb", "c\td", '\t'},
      {"a|b|c", "d|e", '|'},
      {"\"x,y\";z", "\"u,v\";w", ';'},
      {"a#b", "c#d", '#'},
      {"2020-01-02", "2020-01-03", '-'},
      {"plain", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectCsvDelimiter(c.l1, c.l2), c.expected) << c.l1;
}

TEST(CsvReader, FieldsQuotesAndLineBreaks) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> records;
    char delimiter = ',';
  } cases[] = {
      {"doubled quotes", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}},
      {"line break inside a quoted field", "\"a\r\nb\",c\r\nd,e", {{"a\r\nb", "c"}, {"d", "e"}}},
      {"trailing delimiter adds no field", "a,b,\r\n", {{"a", "b"}}},
      {"empty fields in the middle stay", "a,,c", {{"a", "", "c"}}},
      {"leading blanks go", "  a,  \"b\"", {{"a", "b"}}},
      {"quotes inside a field are text", "ab\"c,d\"e", {{"ab\"c", "d\"e"}}},
      {"text after a closing quote is dropped", "\"a\"xy,b", {{"a", "b"}}},
      {"an unclosed quoted field keeps its text", "x,\"open\r\nrest", {{"x", "open\r\nrest"}}},
      {"character 11 becomes CR LF", "a\x0B" "b,c", {{"a\r\nb", "c"}}},
      {"LF and CR line ends", "a,b\nc,d\re,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      {"two delimiters at the end keep the empty field between them", "a,b,,\r\n,,\r\nc",
       {{"a", "b", ""}, {"", ""}, {"c"}}},
      {"a line break inside quotes is CR LF whatever the file used", "\"a\nb\",c\n\"d\re\",f\r\n\"g\r\nh\"",
       {{"a\r\nb", "c"}, {"d\r\ne", "f"}, {"g\r\nh"}}},
      {"without a delimiter quotes go and a quoted field stays whole",
       "\"Alice\"\r\n\"Bob\nSmith\"\r\n\"say \"\"hi\"\"\"\nplain, text",
       {{"Alice"}, {"Bob\r\nSmith"}, {"say \"hi\""}, {"plain, text"}}, '\0'},
  };
  for (const Case& c : cases) {
    TCsvReader reader(c.text, c.delimiter);
    std::vector<std::vector<std::string>> got;
    std::vector<std::string> fields;
    while (reader.ReadRecord(fields)) got.push_back(fields);
    EXPECT_EQ(got, c.records) << c.what;
  }
}

TEST(CsvImport, FileIntoTheGridFromItsFirstCell) {
  DataGrid grid(3, 2);
  CsvFile file("name;value\r\n\"Meier, \"\"Hans\"\"\";12,5\r\n\"two\r\nlines\";x\r\n");
  grid.data().ImportCSV(file.path);
  EXPECT_EQ(grid.g().RowCount(), 3);
  EXPECT_EQ(grid.g().ColCount(), 2);
  EXPECT_EQ(grid.g().GetPlainCell(0, 1), "Meier, \"Hans\"");
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "12,5");
  EXPECT_EQ(grid.g().GetPlainCell(0, 2), "two\r\nlines");
  EXPECT_EQ(grid.data().Delimiter, 0);
}

TEST(CsvImport, OemTextIsConverted) {
  DataGrid grid(2, 2);
  grid.g().OemConvert = true;
  CsvFile file("M\x81ller;\x84rger\r\n");  // CP850 u and a umlauts
  grid.data().ImportCSV(file.path);
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "M\xFCller");
  EXPECT_EQ(grid.g().GetPlainCell(1, 0), "\xE4rger");
}

TEST(CsvImport, ManyLinesEndWithExactlyThatManyRowsAndProgress) {
  DataGrid grid(10, 2);
  grid.g().SetFixedFooters(1);
  std::string text;
  for (int i = 0; i < 2500; ++i) text += std::to_string(i) + ",v" + std::to_string(i) + "\r\n";
  CsvFile file(text);
  std::vector<int> progress;
  grid.g().OnFileProgress = [&](TObject*, std::int16_t P) { progress.push_back(P); };
  grid.data().ImportCSV(file.path);
  EXPECT_EQ(grid.g().RowCount(), 2501);
  EXPECT_EQ(grid.g().GetPlainCell(1, 2499), "v2499");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  grid.g().OnFileProgress = nullptr;
  DataGrid plain(10, 2);
  plain.data().ImportCSV(file.path);
  EXPECT_EQ(plain.g().RowCount(), 2500);
}

TEST(CsvImport, AppendsGoBeforeTheFooterRows) {
  struct Case {
    const char* what;
    int fixedFooters;
    bool floating;
  } cases[] = {{"fixed footer rows", 2, false}, {"floating footer row", 0, true}};
  for (const Case& c : cases) {
    DataGrid grid(5, 3);
    grid.g().SetFixedFooters(c.fixedFooters);
    grid.g().FloatingFooter()->SetVisible(c.floating);
    const std::string last = grid.g().GetPlainCell(1, 4);
    CsvFile file("a,b\r\nc,d\r\n");
    grid.data().ImportCSVFile(file.path, true, -1, -1);
    const int kept = c.fixedFooters > 0 ? c.fixedFooters : 1;
    EXPECT_EQ(grid.g().RowCount(), 7) << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(0, 5 - kept), "a") << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, 6 - kept), "d") << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, 6), last) << c.what;
    EXPECT_EQ(grid.g().GetPlainCell(1, 4 - kept), "r" + std::to_string(4 - kept)) << c.what;
  }
}

TEST(CsvImport, SkipLimitAndErrors) {
  DataGrid grid(2, 2);
  CsvFile file("h1,h2\r\n1,2\r\n3,4\r\n5,6\r\n");
  grid.data().ImportCSV(file.path, 2, 1);
  EXPECT_EQ(grid.g().RowCount(), 2);
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "1");
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "4");

  CsvFile one("only\r\n");
  try {
    grid.data().ImportCSV(one.path, -1, 5);
  } catch (...) {
    ADD_FAILURE() << "skipping more lines than the file has skips nothing";
  }
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "only");
  CsvFile empty("");
  grid.data().ImportCSV(empty.path);  // an empty file imports nothing
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "only");
  TMemoryStream blank;
  try {
    grid.data().ImportCSVStream(blank, false, -1, -1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "File is empty");
  }
  EXPECT_THROW(grid.data().ImportCSV("/nonexistent/file.csv"), EFOpenError);
}

TEST(CsvImport, RecordsThatCrossTheReadBlocksComeOutWhole) {
  const char* texts[] = {
      "a;b\r\n\"two\r\nlines\";x\r\n\"sagt \"\"hi\"\"\";y\r\nlast;z",
      "h1,h2\r\n1,2\n3,4\r5,6\r\n",
      "x|\"open quote to the end\r\nstill open",
      "one\r\n\r\n\r\nfour\r\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::string bytes(text);
    for (int skip : {-1, 1}) {
      TMemoryStream whole;
      whole.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
      whole.SetPosition(0);
      DataGrid once(2, 2);
      once.data().ImportCSVStream(whole, false, -1, skip);
      for (int step : {1, 2, 3, 7}) {
        TTrickleStream trickle(step);
        trickle.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
        trickle.SetPosition(0);
        DataGrid bits(2, 2);
        bits.data().ImportCSVStream(trickle, false, -1, skip);
        EXPECT_EQ(Rows(bits), Rows(once)) << "step " << step << ", skip " << skip;
      }
    }
  }
  // What the whole read gives for the first text.
  TMemoryStream first;
  first.WriteBuffer(texts[0], std::int64_t(std::string(texts[0]).size()));
  first.SetPosition(0);
  DataGrid grid(2, 2);
  grid.data().ImportCSVStream(first, false, -1, -1);
  EXPECT_EQ(Rows(grid), (std::vector<std::string>{"a|b", "two\r\nlines|x", "sagt \"hi\"|y", "last|z"}));
}

// The faults a file of this platform hit first: trailing delimiters, single columns, line breaks
// in quotes, skipping every line, and the delimiter taken from records that hold line breaks.
TEST(CsvImport, TrailingDelimitersSingleColumnsAndSkips) {
  DataGrid grid(2, 5);
  CsvFile trailing("a,b,,\r\nc,d,e,f\r\n");
  grid.data().ImportCSV(trailing.path);
  EXPECT_EQ(Rows(grid), (std::vector<std::string>{"a|b||3,0|4,0", "c|d|e|f|4,1"}));

  DataGrid single(1, 1);
  CsvFile column("\"Alice\"\n\"Bob\nSmith\"\nCarl\n");
  single.data().ImportCSV(column.path);
  EXPECT_EQ(Rows(single), (std::vector<std::string>{"Alice", "Bob\r\nSmith", "Carl"}));

  // As many lines skipped as the file has: it has no more lines than that, nothing is skipped.
  for (const char* text : {"h1,h2\r\n1,2\r\n", "h1,h2\n1,2\n", "h1,h2\r\n1,2"}) {
    DataGrid skipped(1, 1);
    CsvFile file(text);
    skipped.data().ImportCSV(file.path, -1, 2);
    EXPECT_EQ(Rows(skipped), (std::vector<std::string>{"h1|h2", "1|2"})) << text;
  }
}

TEST(CsvImport, TheDelimiterComesFromTheFirstTwoRecords) {
  // The first physical line holds three commas inside a quoted note; the records hold two
  // semicolons each.
  const std::string text = "\"Hinweis: a, b, c\r\nd\";1;2\r\nx;y;z\r\n";
  DataGrid grid(1, 1);
  CsvFile file(text);
  grid.data().ImportCSV(file.path);
  EXPECT_EQ(Rows(grid), (std::vector<std::string>{"Hinweis: a, b, c\r\nd|1|2", "x|y|z"}));
}

// Files as this platform's programs write them: UTF-8 with and without the mark, UTF-16 with its
// mark (either byte order), and Windows-1252; the mark never reaches a cell, and a character
// Windows-1252 lacks is kept as wide cell text.
TEST(CsvImport, EncodingsAreFoundAndConverted) {
  const std::string cells = "M\xFCller;K\xF6ln;5 \x80";  // Windows-1252
  const std::string utf8 = "M\xC3\xBCller;K\xC3\xB6ln;5 \xE2\x82\xAC";
  auto utf16 = [](const std::string& Utf8, bool Big) {
    std::string out = Big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : Utf8ToUtf16(Utf8)) {
      const char hi = char(u >> 8), lo = char(u & 0xFF);
      out += Big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", utf8 + "\n" + utf8 + "\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8 + "\r\n" + utf8 + "\r\n"},
      {"UTF-16 LE with its mark", utf16(utf8 + "\r\n" + utf8 + "\r\n", false)},
      {"UTF-16 BE with its mark", utf16(utf8 + "\n" + utf8, true)},
      {"Windows-1252", cells + "\r\n" + cells + "\r\n"},
  };
  for (const Case& c : cases) {
    DataGrid grid(1, 1);
    CsvFile file(c.bytes);
    grid.data().ImportCSV(file.path);
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"M\xFCller|K\xF6ln|5 \x80", "M\xFCller|K\xF6ln|5 \x80"})) << c.what;
  }
  // A mark alone is an empty file; a character Windows-1252 lacks stays whole in a wide cell.
  DataGrid grid(1, 1);
  CsvFile mark("\xEF\xBB\xBF");
  EXPECT_THROW(grid.data().ImportCSV(mark.path), Exception);
  CsvFile omega("\xEF\xBB\xBF\xCE\xA9 Ohm,\xC3\xA4\n");
  grid.data().ImportCSV(omega.path);
  EXPECT_EQ(DecodeWideCellText(grid.g().GetPlainCell(0, 0)), u"\u03A9 Ohm");
  EXPECT_EQ(grid.g().GetPlainCell(1, 0), "\xE4");
}
