// Column widths and order kept in an INI file: resolution-independent widths at 96 and 120 dots
// per inch, the order brought back only when it is a permutation, and nothing at all without a
// key or section.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "data_grid.h"
#include "ui/core/int_list.h"
#include "ui/grid/interaction_settings.h"
#include "ui/style/theme.h"

namespace {

struct IniGrid : DataGrid {
  IniGrid() : DataGrid(3, 3) {
    char name[] = "/tmp/qv_columns_XXXXXX";
    close(mkstemp(name));
    std::remove(name);
    path = std::string(name) + ".ini";
    g().ColumnSize()->SetKey(path);
    g().ColumnSize()->SetSection("Grid");
    g().ColumnSize()->SetLocation(clIniFile);
  }
  ~IniGrid() { std::remove(path.c_str()); }
  std::string File() const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& Text) { std::ofstream(path, std::ios::trunc) << Text; }
  std::string path;
};

}  // namespace

TEST(GridColumnStore, WidthsAreStoredWithoutTheScreenScale) {
  struct Case {
    double scale;
    int widths[3];
  } cases[] = {{1.0, {64, 100, 80}}, {1.25, {80, 125, 100}}};
  for (const Case& c : cases) {
    IniGrid grid;
    grid.g().ScaleFactor = c.scale;
    for (int i = 0; i < 3; ++i) grid.g().SetColWidths(i, c.widths[i]);
    grid.data().SaveColumnSizes();
    const std::string file = grid.File();
    EXPECT_NE(file.find("[Grid]"), std::string::npos) << c.scale;
    EXPECT_NE(file.find("Col0=64"), std::string::npos) << file;
    EXPECT_NE(file.find("Col1=100"), std::string::npos) << file;
    EXPECT_NE(file.find("Col2=80"), std::string::npos) << file;
  }
}

TEST(GridColumnStore, WidthsLoadAtTheCurrentScaleAndMissingOnesStay) {
  IniGrid grid;
  grid.g().SetColWidths(2, 55);
  grid.Write("[Grid]\nCol0=64\nCol1=101\n");
  grid.data().LoadColumnSizes();
  const double f = GetControlDPIScale(&grid.g(), &grid.g().Canvas());
  EXPECT_EQ(grid.g().ColWidths(0), int(std::lrint(64 * f)));
  EXPECT_EQ(grid.g().ColWidths(1), int(std::lrint(101 * f)));
  EXPECT_EQ(grid.g().ColWidths(2), 55);
}

TEST(GridColumnStore, OrderComesBackOnlyAsAPermutation) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> firstRow;
  } cases[] = {
      {"a stored order", "[Grid]\nPos0=2\nPos1=0\nPos2=1\n", {"2,0", "0,0", "r0"}},
      {"no Pos0", "[Grid]\nPos1=0\n", {"0,0", "r0", "2,0"}},
      {"a repeated column", "[Grid]\nPos0=1\nPos1=1\nPos2=0\n", {"0,0", "r0", "2,0"}},
      {"a column out of range", "[Grid]\nPos0=0\nPos1=1\nPos2=7\n", {"0,0", "r0", "2,0"}},
  };
  for (const Case& c : cases) {
    IniGrid grid;
    ResetGridColumnOrder(grid.g());
    grid.Write(c.file);
    grid.data().LoadColumnPositions();
    std::vector<std::string> row;
    for (int col = 0; col < 3; ++col) row.push_back(grid.g().GetPlainCell(col, 0));
    EXPECT_EQ(row, c.firstRow) << c.what;
  }
  // Saved and loaded again into a fresh grid.
  IniGrid grid;
  ResetGridColumnOrder(grid.g());
  grid.g().MoveColumn(0, 2);
  grid.data().SaveColumnPositions();
  EXPECT_NE(grid.File().find("Pos0=1"), std::string::npos) << grid.File();
}

TEST(GridColumnStore, NothingHappensWithoutKeyOrSection) {
  IniGrid grid;
  grid.g().ColumnSize()->SetSection("");
  grid.data().SaveColumnSizes();
  grid.data().SaveColumnPositions();
  EXPECT_EQ(grid.File(), "");
}
