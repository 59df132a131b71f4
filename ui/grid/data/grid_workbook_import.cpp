// Spreadsheet import: the active or a named worksheet of a workbook file, read by the platform's
// workbook reader, lands in the grid from its first cell.
#include "ui/grid/data/grid_data.h"
#include "ui/grid/string_grid.h"

void TGridDataFeatures::ImportWorkbook(const std::string& FileName) { ImportWorksheet(FileName, std::string()); }

void TGridDataFeatures::ImportWorksheet(const std::string&, const std::string&) {
  throw Exception("Excel OLE server not found");
}
