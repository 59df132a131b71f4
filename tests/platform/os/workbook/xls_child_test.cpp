// The .xls reader's child process: what the child answers, how its crash, hang, error or
// oversized answer reaches the caller, the snapshot it sends and the decoder's checks, and a
// damaged file that made the binary format's library read past a buffer.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/os/workbook/child_process.h"
#include "platform/os/workbook/workbook_reader.h"
#include "platform/os/workbook/xls_reader.h"
#include "platform/os/workbook/xls_snapshot.h"
#include "tests/platform/os/workbook/workbook_files.h"

namespace {

std::string ErrorOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const EWorkbookError& e) {
    return e.Message();
  }
  return "(no error)";
}

TXlsSnapshot TwoSheets() {
  TXlsSnapshot s;
  s.Sheets.push_back(TXlsSheet{"Daten", 4, 3, true, {{1, 1, "a"}, {2, 3, "b"}, {4, 2, "c"}}});
  s.Sheets.push_back(TXlsSheet{"Gro\xDF", 2000000 / 2, 60, false, {}});
  return s;
}

}  // namespace

TEST(XlsChildProcess, AnswersErrorsCrashesHangsAndFloodsOfTheChild) {
  EXPECT_EQ(RunInChildProcess([] { return std::string("cells\0and more", 14); }, 10000, 100),
            std::string("cells\0and more", 14));
  struct Case {
    const char* what;
    std::function<std::string()> work;
    int timeoutMs;
    const char* message;
  } cases[] = {
      {"error", []() -> std::string { throw EWorkbookError("Workbook without sheets"); }, 10000,
       "Workbook without sheets"},
      {"crash", []() -> std::string { raise(SIGSEGV); return {}; }, 10000,
       "Damaged workbook: the reader stopped with signal 11"},
      {"exit", []() -> std::string { _exit(3); }, 10000, "Damaged workbook: the reader stopped"},
      // A real time-out of the code under test: the child never answers.
      {"hang", []() -> std::string { for (;;) pause(); }, 200, "The workbook reader did not finish in time"},
      {"flood", [] { return std::string(1 << 20, 'x'); }, 10000, "Workbook too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { RunInChildProcess(c.work, c.timeoutMs, 4096); }), c.message);
  }
}

TEST(XlsSnapshot, RoundTripAndTheReaderAnswersFromIt) {
  const std::string bytes = EncodeXlsSnapshot(TwoSheets());
  TXlsReader book(DecodeXlsSnapshot(bytes));
  EXPECT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.SheetName(2), "Gro\xDF");
  EXPECT_EQ(book.UsedRangeAddress(1), "$A$1:$C$4");
  const auto v = book.RangeValues(1, 2, 2, 4, 3);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0][1], std::optional<std::string>("b"));
  EXPECT_EQ(v[2][0], std::optional<std::string>("c"));
  EXPECT_EQ(v[1][0], std::optional<std::string>(""));
  EXPECT_EQ(book.CellText(1, 1, 1), std::optional<std::string>("a"));
  EXPECT_EQ(book.CellText(1, 3, 3), std::optional<std::string>(""));
  // A sheet the child did not read (too many cells) refuses its values.
  EXPECT_EQ(ErrorOf([&] { book.RangeValues(2, 1, 1, 2, 2); }), "Range too large");
  EXPECT_EQ(ErrorOf([&] { book.SheetName(3); }), "No sheet 3");
  book.Close();
  EXPECT_EQ(ErrorOf([&] { book.CellText(1, 1, 1); }), "Workbook closed");
}

TEST(XlsSnapshot, DamagedAnswersAreRefused) {
  const std::string good = EncodeXlsSnapshot(TwoSheets());
  TXlsSnapshot outside = TwoSheets();
  outside.Sheets[0].Cells.push_back({5, 1, "below the sheet"});
  TXlsSnapshot unordered = TwoSheets();
  std::swap(unordered.Sheets[0].Cells[0], unordered.Sheets[0].Cells[1]);
  TXlsSnapshot twice = TwoSheets();
  twice.Sheets[0].Cells.push_back(twice.Sheets[0].Cells.back());
  TXlsSnapshot tooWide = TwoSheets();
  tooWide.Sheets[0].Cols = kXlsMaxCols + 1;
  std::string lyingCount = good;
  lyingCount[4] = '\x7F';  // the sheet count
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"magic", "QVXT" + good.substr(4)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"trailing", good + "x"},
      {"sheet count", lyingCount},
      {"cell outside", EncodeXlsSnapshot(outside)},
      {"unordered", EncodeXlsSnapshot(unordered)},
      {"twice", EncodeXlsSnapshot(twice)},
      {"too wide", EncodeXlsSnapshot(tooWide)},
      {"no sheets", EncodeXlsSnapshot(TXlsSnapshot{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { DecodeXlsSnapshot(c.bytes); }), "Damaged workbook: the reader's answer is unreadable");
  }
}

TEST(XlsChildProcess, DamagedFilesBecomeImportErrors) {
  // The file made the binary library read past a stack buffer; read in the child, it gives a
  // reader or an error, and this process goes on.
  const std::string overread = std::string(QV_WORKBOOK_DATA) + "/overread.xls";
  try {
    std::unique_ptr<TWorkbookReader> book = TWorkbookReader::Open(overread);
    ASSERT_TRUE(book);
    for (int s = 1; s <= book->SheetCount(); ++s) book->UsedRangeAddress(s);
  } catch (const EWorkbookError& e) {
    EXPECT_NE(e.Message().find("orkbook"), std::string::npos) << e.Message();
  }
  // A sound file cut short.
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  std::ifstream in(files.Path("book.xls"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 1200u);
  EXPECT_THROW(TWorkbookReader::OpenBytes(whole.substr(0, 1200)), EWorkbookError);
}
