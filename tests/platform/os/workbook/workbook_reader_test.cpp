// The workbook readers on files written by python3: sheets and names, the active sheet, the used
// range, values as the automation gives them (German locale), errors skipped, damaged files.
#include <gtest/gtest.h>

#include <optional>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/os/workbook/workbook_reader.h"
#include "platform/os/workbook/workbook_values.h"
#include "tests/platform/os/workbook/workbook_files.h"
#include "tests/support/locale_fixture.h"

TEST(WorkbookReader, XlsxSheetsRangeAndValues) {
  ScopedLocale german(GermanLocale());
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  std::unique_ptr<TWorkbookReader> book = TWorkbookReader::Open(files.Path("book.xlsx"));
  ASSERT_TRUE(book);
  EXPECT_EQ(book->SheetCount(), 2);
  EXPECT_EQ(book->SheetName(1), "Daten");
  EXPECT_EQ(book->SheetName(2), "Zwei");
  EXPECT_EQ(book->ActiveSheet(), 2);
  EXPECT_EQ(book->UsedRangeAddress(1), "$B$2:$D$10");
  EXPECT_EQ(book->UsedRangeRows(1), 9);
  EXPECT_EQ(book->UsedRangeColumns(1), 3);
  EXPECT_EQ(book->UsedRangeAddress(2), "$C$3");
  const auto v = book->RangeValues(1, 2, 2, 10, 4);
  ASSERT_EQ(v.size(), 9u);
  ASSERT_EQ(v[0].size(), 3u);
  EXPECT_EQ(v[0][0], std::optional<std::string>("M\xFCller"));
  EXPECT_EQ(v[1][1], std::optional<std::string>("4,5"));
  EXPECT_EQ(v[0][2], std::optional<std::string>("2"));
  EXPECT_EQ(v[1][2], std::optional<std::string>("01.05.2024"));
  EXPECT_EQ(v[2][2], std::optional<std::string>("01.05.2024 10:30:00"));
  EXPECT_EQ(v[3][2], std::optional<std::string>("12:00:00"));
  EXPECT_EQ(v[4][2], std::optional<std::string>("True"));
  EXPECT_EQ(v[4][1], std::nullopt);  // an error cell is skipped
  EXPECT_EQ(book->CellText(2, 3, 3), std::optional<std::string>("allein"));
  EXPECT_EQ(book->CellText(2, 1, 1), std::optional<std::string>(""));
  book->Close();
}

// A sheet written as a stream has no dimension: its used range comes from its cells, and the
// range read that follows takes the cells kept from that scan. Later reads parse the sheet again
// and must give the same values.
TEST(WorkbookReader, XlsxSheetWithoutDimension) {
  ScopedLocale german(GermanLocale());
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  std::unique_ptr<TWorkbookReader> book = TWorkbookReader::Open(files.Path("stream.xlsx"));
  ASSERT_TRUE(book);
  EXPECT_EQ(book->UsedRangeAddress(1), "$A$1:$C$3");
  using Row = std::vector<std::optional<std::string>>;
  const std::vector<Row> expected = {
      {"M\xFCller", "4,5", "01.05.2024"}, {"", "zwei", "7"}, {"drei", "", "True"}};
  EXPECT_EQ(book->RangeValues(1, 1, 1, 3, 3), expected) << "from the kept cells";
  EXPECT_EQ(book->RangeValues(1, 1, 1, 3, 3), expected) << "parsed again";
  EXPECT_EQ(book->RangeValues(1, 2, 2, 3, 3), (std::vector<Row>{{"zwei", "7"}, {"", "True"}}));
  EXPECT_EQ(book->CellText(1, 3, 1), std::optional<std::string>("drei"));
  book->Close();
}

TEST(WorkbookReader, XlsFirstSheetIsActive) {
  ScopedLocale german(GermanLocale());
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  std::unique_ptr<TWorkbookReader> book = TWorkbookReader::Open(files.Path("book.xls"));
  ASSERT_TRUE(book);
  EXPECT_EQ(book->SheetCount(), 2);
  EXPECT_EQ(book->SheetName(2), "Zwei");
  EXPECT_EQ(book->ActiveSheet(), 1);
  EXPECT_EQ(book->UsedRangeAddress(1), "$A$1:$C$9");
  const auto v = book->RangeValues(1, 1, 1, 9, 3);
  EXPECT_EQ(v[0][0], std::optional<std::string>("M\xFCller"));
  EXPECT_EQ(v[3][1], std::optional<std::string>("4,5"));
  EXPECT_EQ(v[1][2], std::optional<std::string>("01.05.2024"));
  EXPECT_EQ(book->CellText(2, 1, 1), std::optional<std::string>("allein"));
}

TEST(WorkbookReader, FilesNoReaderTakesAndDamagedOnes) {
  WorkbookFiles files;
  EXPECT_EQ(TWorkbookReader::Open(files.Path("plain.txt")), nullptr);
  EXPECT_EQ(TWorkbookReader::Open(files.Path("missing.xlsx")), nullptr);
  EXPECT_THROW(TWorkbookReader::Open(files.Path("damaged.xlsx")), EWorkbookError);
  EXPECT_EQ(TWorkbookReader::OpenBytes("no workbook"), nullptr);
  EXPECT_THROW(TWorkbookReader::OpenBytes(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "garbage"), EWorkbookError);
}

TEST(WorkbookReader, ColumnLettersBothWays) {
  struct Case {
    int col;
    const char* letters;
  } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnLetters(c.col), c.letters);
    EXPECT_EQ(ColumnOfLetters(c.letters), c.col);
  }
  EXPECT_EQ(ColumnOfLetters("AAAA"), 0);
  EXPECT_EQ(ColumnOfLetters("a"), 0);
}

// Whole numbers take a shortcut past the general number format; every number must still read
// exactly as FloatToStr gives it, in both locales.
TEST(WorkbookReader, NumberTextsAreTheGeneralFormatsTexts) {
  const double values[] = {0.0,     -0.0,  7.0,     -12.0,   4.5,    -0.25,  1e14,   999999999999999.0,
                           1e15,    -1e15, 1.5e16,  2.5e-7,  1.0 / 7, 123456789012.5, 0.00001, 1e300};
  for (bool german : {false, true}) {
    std::optional<ScopedLocale> locale;
    if (german) locale.emplace(GermanLocale());
    for (double v : values) EXPECT_EQ(WorkbookNumberText(v), FloatToStr(v)) << v << (german ? " german" : "");
  }
}
