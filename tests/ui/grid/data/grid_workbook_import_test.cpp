// Spreadsheet import into the grid: the used range's address, the active or a named sheet, the
// grid's size, and the errors of files no reader takes or sheets that are missing.
#include <gtest/gtest.h>

#include "data_grid.h"
#include "platform/base/streams.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/input_codes.h"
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

// The import shows the hourglass while it reads and puts the cursor back in every case; an error
// of a handler told of the changed cells at the end reaches the caller like any other failure of
// the import (no crash), after the cells were loaded.
TEST(WorkbookImport, HourglassWhileReadingAndErrorsOfTheCleanUpReachTheCaller) {
  WorkbookFiles files;
  ASSERT_TRUE(files.Ok());
  DataGrid grid(9, 3);
  Screen->SetCursor(crCross);
  std::vector<TCursor> seen;
  grid.g().OnLoadCell = [&](TObject*, int, int, std::string&) { seen.push_back(Screen->Cursor()); };
  grid.data().ImportWorksheet(files.Path("book.xlsx"), "Daten");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crCross);
  EXPECT_THROW(grid.data().ImportWorksheet(files.Path("book.xlsx"), "Drei"), Exception);
  EXPECT_EQ(Screen->Cursor(), crCross);
  // A missing file fails as a file, not as a missing spreadsheet program.
  EXPECT_THROW(grid.data().ImportWorkbook(files.Path("missing.xlsx")), EFOpenError);
  EXPECT_EQ(Screen->Cursor(), crCross);
  EXPECT_THROW(grid.data().ImportWorkbook(files.Path("plain.txt")), Exception);
  EXPECT_EQ(Screen->Cursor(), crCross);

  grid.g().OnLoadCell = nullptr;
  grid.g().SetCells(0, 0, "before");
  grid.g().OnCellsChanged = [](TObject*, const TRect&) { throw Exception("listener failed"); };
  try {
    grid.data().ImportWorksheet(files.Path("book.xlsx"), "Daten");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "listener failed");
  }
  EXPECT_EQ(grid.g().GetPlainCell(0, 0), "M\xFCller");
  EXPECT_EQ(Screen->Cursor(), crCross);
  grid.g().OnCellsChanged = nullptr;
  Screen->SetCursor(crDefault);
}
