// CSV files and a workbook written at test time by the programs next to the grid on this
// platform: Python's csv module in the dialects spreadsheets export (comma and semicolon, CR LF
// and LF, UTF-8 with and without the mark, UTF-16 with its mark, Windows-1252) and openpyxl. Each
// file is read back by the same program; the grid's cells equal what it reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data_grid.h"
#include "platform/base/textconv.h"
#include "platform/os/workbook/workbook_reader.h"
#include "tests/support/locale_fixture.h"
#include "ui/core/cell_text.h"

namespace {

// Debian's python3 (with openpyxl from scripts/deps); another python3 may stand first in PATH.
const char* const kPython = "/usr/bin/python3";

class PeerDir {
public:
  PeerDir() {
    char dir[] = "/tmp/qv_peer_XXXXXX";
    dir_ = mkdtemp(dir);
  }
  ~PeerDir() { std::system(("rm -rf " + dir_).c_str()); }
  std::string Path(const std::string& Name) const { return dir_ + "/" + Name; }
  // Runs the script with the folder as its argument; true when it ended well.
  bool Run(const std::string& Script) const {
    std::ofstream(Path("make.py")) << Script;
    return std::system((std::string(kPython) + " " + Path("make.py") + " " + dir_ + " 2>" + Path("err.txt")).c_str()) == 0;
  }
  std::string Errors() const {
    std::ifstream in(Path("err.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string dir_;
};

// What the peer read back: rows ended by 0x1E, fields separated by 0x1F, in UTF-8.
std::vector<std::vector<std::string>> ReadExpected(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\x1E', at);
    const std::string row = all.substr(at, end - at);
    std::vector<std::string> fields;
    std::size_t f = 0;
    for (;;) {
      const std::size_t sep = row.find('\x1F', f);
      fields.push_back(row.substr(f, sep == std::string::npos ? std::string::npos : sep - f));
      if (sep == std::string::npos) break;
      f = sep + 1;
    }
    rows.push_back(fields);
    at = end + 1;
  }
  return rows;
}

// The grid's cells in UTF-8 (wide cells decoded), row by row, trimmed to the peer's row lengths;
// a cell past a row's length must be empty.
void ExpectCells(TQvStringGrid& Grid, const std::vector<std::vector<std::string>>& Expected, const std::string& What) {
  ASSERT_EQ(Grid.RowCount(), int(Expected.size())) << What;
  for (int r = 0; r < Grid.RowCount(); ++r) {
    const std::vector<std::string>& want = Expected[std::size_t(r)];
    for (int c = 0; c < Grid.ColCount(); ++c) {
      const std::string cell = Utf16ToUtf8(DecodeWideCellText(Grid.GetPlainCell(c, r)));
      EXPECT_EQ(cell, std::size_t(c) < want.size() ? want[std::size_t(c)] : std::string()) << What << " row " << r << " col " << c;
    }
    EXPECT_GE(Grid.ColCount(), int(want.size())) << What << " row " << r;
  }
}

const char* const kCsvScript = R"(import csv, sys, os
d = sys.argv[1]
rows = [
    ["Name", "Ort", "Betrag", "Notiz", "", ""],
    ["M\u00fcller, Hans", "K\u00f6ln", "12,50 \u20ac", "sagt \"hallo\"", "", ""],
    ["\u00c4rger; gro\u00df", "Stra\u00dfe", "3", "Zeile eins\nZeile zwei", "x", ""],
    ["Ohm \u03a9", "", "", "", "", ""],
    ["\u00dcbel", "a|b", "1\t2", "", "", "letzte"],
]
single = [["Alice"], ["Bob \"Bobby\" Smith"], ["zwei\nZeilen"], ["\u20ac 5"]]
cases = [
    ("comma_crlf_utf8", rows, ",", "\r\n", "utf-8"),
    ("semicolon_lf_utf8", rows, ";", "\n", "utf-8"),
    ("comma_lf_utf8_mark", rows, ",", "\n", "utf-8-sig"),
    ("semicolon_crlf_utf8_mark", rows, ";", "\r\n", "utf-8-sig"),
    ("tab_crlf_utf16", rows, "\t", "\r\n", "utf-16"),
    ("semicolon_crlf_utf16", rows, ";", "\r\n", "utf-16"),
    ("single_lf_utf8", single, ",", "\n", "utf-8"),
    ("single_crlf_utf16", single, ",", "\r\n", "utf-16"),
]
# Windows-1252 has no Omega: those files leave that row out.
cases.append(("semicolon_crlf_cp1252", [r for r in rows if "Ohm" not in r[0]], ";", "\r\n", "cp1252"))
for name, data, delim, end, enc in cases:
    path = os.path.join(d, name + ".csv")
    with open(path, "w", newline="", encoding=enc) as f:
        csv.writer(f, delimiter=delim, lineterminator=end).writerows(data)
    with open(path, newline="", encoding="utf-8-sig" if enc.startswith("utf-8") else enc) as f:
        back = list(csv.reader(f, delimiter=delim))
    assert back == data, (name, back)
    with open(os.path.join(d, name + ".expected"), "wb") as f:
        for r in back:
            # The grid keeps a line break inside a field as CR LF.
            f.write("\x1f".join(v.replace("\r\n", "\n").replace("\n", "\r\n") for v in r).encode("utf-8") + b"\x1e")
print(" ".join(c[0] for c in cases))
)";

}  // namespace

TEST(PeerCsvFiles, WhatPythonsCsvWritesAndReadsBackIsWhatTheGridHolds) {
  PeerDir dir;
  ASSERT_TRUE(dir.Run(kCsvScript)) << dir.Errors();
  for (const char* name : {"comma_crlf_utf8", "semicolon_lf_utf8", "comma_lf_utf8_mark", "semicolon_crlf_utf8_mark",
                           "tab_crlf_utf16", "semicolon_crlf_utf16", "single_lf_utf8", "single_crlf_utf16",
                           "semicolon_crlf_cp1252"}) {
    DataGrid grid(1, 1);
    grid.data().ImportCSV(dir.Path(std::string(name) + ".csv"));
    ExpectCells(grid.g(), ReadExpected(dir.Path(std::string(name) + ".expected")), name);
  }
}

namespace {

// Two sheets: "Daten" with its values in B2:F7 (numbers, dates, umlaut texts, empty cells), and
// "Einzeln" with one cell at C3, the active sheet. openpyxl reads the file back, and the values
// are written as the import shows them in a German locale: integers as digits, decimals with a
// comma, dates as DD.MM.YYYY, texts in UTF-8 (a character Windows-1252 lacks as "?": the workbook
// reader hands the grid 8-bit text), empty cells empty.
const char* const kBookScript = R"(import datetime, sys, os
import openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Daten"
values = [
    ["Name", "Ort", "Betrag", "Datum", "Anzahl"],
    ["M\u00fcller", "K\u00f6ln", 12.5, datetime.date(2024, 5, 1), 3],
    ["\u00c4rger gro\u00df", None, 0.25, datetime.date(1999, 12, 31), -7],
    [None, "Stra\u00dfe \u20ac", None, None, None],
    ["Ohm \u03a9", "leer danach", 1000, datetime.date(2026, 2, 28), 0],
    ["", "x", 2.75, None, 42],
]
for r, row in enumerate(values):
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=r + 2, column=c + 2, value=v)
ws2 = wb.create_sheet("Einzeln")
ws2["C3"] = "allein \u00fc"
wb.active = 1
wb.save(os.path.join(d, "book.xlsx"))

def shown(v):
    if v is None:
        return ""
    if isinstance(v, datetime.datetime):
        return v.strftime("%d.%m.%Y")
    if isinstance(v, (int, float)):
        t = repr(v)
        if t.endswith(".0"):
            t = t[:-2]
        return t.replace(".", ",")
    return v.encode("cp1252", "replace").decode("cp1252")

back = openpyxl.load_workbook(os.path.join(d, "book.xlsx"))
for name in back.sheetnames:
    sheet = back[name]
    with open(os.path.join(d, name + ".expected"), "wb") as f:
        f.write(sheet.dimensions.encode() + b"\x1e")
        for row in sheet.iter_rows(min_row=sheet.min_row, max_row=sheet.max_row, min_col=sheet.min_column,
                                   max_col=sheet.max_column, values_only=True):
            f.write("\x1f".join(shown(v) for v in row).encode("utf-8") + b"\x1e")
)";

}  // namespace

TEST(PeerWorkbook, WhatOpenpyxlWritesAndReadsBackIsWhatTheGridHolds) {
  ScopedLocale german(GermanLocale());
  PeerDir dir;
  ASSERT_TRUE(dir.Run(kBookScript)) << dir.Errors();
  // The used ranges in the two address forms the import reads: two corners, and one cell.
  {
    std::unique_ptr<TWorkbookReader> book = TWorkbookReader::Open(dir.Path("book.xlsx"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->UsedRangeAddress(1), "$B$2:$F$7");
    EXPECT_EQ(book->UsedRangeAddress(2), "$C$3");
    book->Close();
  }
  struct Case {
    const char* sheet;  // empty: the active sheet
    const char* expected;
  } cases[] = {{"Daten", "Daten"}, {"", "Einzeln"}, {"Einzeln", "Einzeln"}};
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> expected = ReadExpected(dir.Path(std::string(c.expected) + ".expected"));
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());  // openpyxl's own name of the range
    DataGrid grid(2, 2);
    grid.data().ImportWorksheet(dir.Path("book.xlsx"), c.sheet);
    ExpectCells(grid.g(), expected, std::string("sheet ") + c.expected);
    EXPECT_EQ(grid.g().ColCount(), int(expected.front().size())) << c.expected;
  }
}
