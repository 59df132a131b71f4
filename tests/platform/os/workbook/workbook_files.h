// Workbooks written at test time by Debian's python3 with openpyxl (.xlsx) and xlwt (.xls): a
// first sheet "Daten" with values in B2:D10 (texts, numbers, a date, a date-time, a time, an
// error and a Boolean), a second sheet "Zwei" with one cell, and the second sheet active in the
// .xlsx file; and stream.xlsx, written as a stream: one sheet of three rows without a dimension.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

class WorkbookFiles {
public:
  WorkbookFiles() {
    char dir[] = "/tmp/qv_books_XXXXXX";
    dir_ = mkdtemp(dir);
    const std::string script = dir_ + "/make.py";
    std::ofstream(script) << R"(import datetime, sys
d = sys.argv[1]
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Daten"
for r in range(2, 11):
    ws.cell(row=r, column=2, value="Zeile %d" % r)
    ws.cell(row=r, column=3, value=r * 1.5)
    ws.cell(row=r, column=4, value=r)
ws["B2"] = "M\u00fcller"
ws["D3"] = datetime.date(2024, 5, 1)
ws["D4"] = datetime.datetime(2024, 5, 1, 10, 30, 0)
ws["D5"] = datetime.time(12, 0, 0)
ws["C6"] = "#DIV/0!"
ws["D6"] = True
ws2 = wb.create_sheet("Zwei")
ws2["C3"] = "allein"
wb.active = 1
wb.save(d + "/book.xlsx")
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Strom")
ws.append(["M\u00fcller", 4.5, datetime.date(2024, 5, 1)])
ws.append([None, "zwei", 7])
ws.append(["drei", None, True])
wb.save(d + "/stream.xlsx")
import xlwt
book = xlwt.Workbook()
s = book.add_sheet("Daten")
for r in range(0, 9):
    s.write(r, 0, "M\u00fcller" if r == 0 else "Zeile %d" % r)
    s.write(r, 1, r * 1.5)
    if r == 1:
        s.write(r, 2, datetime.date(2024, 5, 1), xlwt.easyxf(num_format_str="DD.MM.YYYY"))
    else:
        s.write(r, 2, r)
book.add_sheet("Zwei").write(0, 0, "allein")
book.save(d + "/book.xls")
)";
    ok_ = std::system(("/usr/bin/python3 " + script + " " + dir_ + " 2>" + dir_ + "/err.txt").c_str()) == 0;
    std::ofstream(dir_ + "/damaged.xlsx", std::ios::binary) << "PK\x03\x04 this is no zip at all";
    std::ofstream(dir_ + "/plain.txt") << "no workbook";
  }
  ~WorkbookFiles() { std::system(("rm -rf " + dir_).c_str()); }
  bool Ok() const { return ok_; }
  std::string Path(const std::string& Name) const { return dir_ + "/" + Name; }

private:
  std::string dir_;
  bool ok_ = false;
};
