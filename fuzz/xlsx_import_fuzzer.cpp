// Workbook files from outside: random bytes read as an .xlsx file, or a random sheet XML packed
// into an otherwise sound workbook (the first byte chooses). Every question the import asks is
// asked; the reader answers or raises EWorkbookError, never crashes, hangs or unpacks past its
// size caps.
#include <minizip/zip.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/workbook/workbook_reader.h"

namespace {

void AddPart(zipFile Zip, const char* Name, const std::string& Data) {
  zipOpenNewFileInZip(Zip, Name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  zipWriteInFileInZip(Zip, Data.data(), unsigned(Data.size()));
  zipCloseFileInZip(Zip);
}

// A workbook of one sheet whose XML is Sheet.
std::string PackSheet(const std::string& Sheet) {
  const std::string path = "/tmp/qv_xlsx_fuzz_" + std::to_string(getpid()) + ".xlsx";
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return {};
  AddPart(zip, "xl/workbook.xml",
          "<workbook><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
          "<sheet name=\"S\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>");
  AddPart(zip, "xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  AddPart(zip, "xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b</t></r><rPh><t>x</t></rPh></si></sst>");
  AddPart(zip, "xl/styles.xml",
          "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yy\"/></numFmts>"
          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>");
  AddPart(zip, "xl/worksheets/sheet1.xml", Sheet);
  zipClose(zip, nullptr);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string bytes;
  char buf[4096];
  for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  if (f) std::fclose(f);
  std::remove(path.c_str());
  return bytes;
}

void AskEverything(TWorkbookReader& Book) {
  for (int s = 1; s <= Book.SheetCount() && s <= 4; ++s) {
    Book.SheetName(s);
    Book.UsedRangeAddress(s);
    const int rows = Book.UsedRangeRows(s), cols = Book.UsedRangeColumns(s);
    if (std::uint64_t(rows) * std::uint64_t(cols) <= 4096) Book.RangeValues(s, 1, 1, rows, cols);
    Book.CellText(s, 1, 1);
  }
  Book.ActiveSheet();
  Book.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) bytes = PackSheet(bytes);
  try {
    std::unique_ptr<TWorkbookReader> book = TWorkbookReader::OpenBytes(std::move(bytes));
    if (book) AskEverything(*book);
  } catch (const EWorkbookError&) {
    // A damaged workbook.
  }
  return 0;
}
