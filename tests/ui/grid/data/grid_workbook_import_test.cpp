// Spreadsheet import into the grid: the used range's address, the active or a named sheet, the
// grid's size, and the errors of files no reader takes or sheets that are missing.
#include <gtest/gtest.h>

#include "data_grid.h"
#include "platform/os/workbook/workbook_reader.h"
#include "tests/platform/os/workbook/workbook_files.h"
#include "tests/support/locale_fixture.h"
#include "ui/grid/data/grid_workbook.h"

TEST(WorkbookAddress, CornersRowsAndMalformedAddresses) {
  struct Case {
    const char* address;
    int col1, row1, row2, col2;
  } cases[] = {
      {"$B$2:$D$10", 2, 2, 10, 4}, {"$A$1", 1, 1, 1, 1},        {"A1", 1, 1, 1, 1},
      {"2:5", 1, 2, 5, 256},       {"$AA$3:$AC$7", 27, 3, 7, 29}, {"$A$1:$XFD$2", 1, 1, 2, 16384},
      {"$B$x:$D$10", -1, -1, 10, 4}, {"$B2$:", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    const TWorkbookRange r = ParseWorkbookAddress(c.address);
    EXPECT_EQ(r.Col1, c.col1) << c.address;
    EXPECT_EQ(r.Row1, c.row1) << c.address;
    EXPECT_EQ(r.Row2, c.row2) << c.address;
    EXPECT_EQ(r.Col2, c.col2) << c.address;
  }
}

TEST(WorkbookImport, TheUsedRangeLandsAtTheFirstCell) {
  ScopedLocale german(GermanLocale());
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  DataGrid grid(2, 2);
  grid.data().ImportWorksheet(files.Path("book.xlsx"), "Daten");
  EXPECT_EQ(grid.g().ColCount(), 3);
  EXPECT_EQ(grid.g().RowCount(), 9);
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "M\xFCller");
  EXPECT_EQ(grid.g().GetPlainCell(2, 1), "01.05.2024");
  EXPECT_EQ(grid.g().GetPlainCell(1, 8), "15");

  // The active sheet of the .xlsx file is the second, one cell.
  grid.data().ImportWorkbook(files.Path("book.xlsx"));
  EXPECT_EQ(grid.g().ColCount(), 1);
  EXPECT_EQ(grid.g().RowCount(), 1);
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "allein");

  grid.data().ImportWorkbook(files.Path("book.xls"));
  EXPECT_EQ(grid.g().ColCount(), 3);
  EXPECT_EQ(grid.g().RowCount(), 9);
  EXPECT_EQ(grid.g().GetPlainCell(1, 3), "4,5");
}

TEST(WorkbookImport, Errors) {
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  DataGrid grid(2, 2);
  struct Case {
    std::string file, sheet, message;
  } cases[] = {
      {files.Path("plain.txt"), "", "Excel OLE server not found"},
      {files.Path("book.xlsx"), "Drei", "Excel worksheet Drei not found"},
  };
  for (const Case& c : cases) {
    try {
      grid.data().ImportWorksheet(c.file, c.sheet);
      ADD_FAILURE() << c.file;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(grid.g().GetPlainCell(1, 1), "r1");
  }
  EXPECT_THROW(grid.data().ImportWorkbook(files.Path("damaged.xlsx")), EWorkbookError);
}
