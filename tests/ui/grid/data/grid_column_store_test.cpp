// Column widths and order kept in an INI file: resolution-independent widths at 96 and 120 dots
// per inch, the order brought back only when it is a permutation, and nothing at all without a
// key or section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data_grid.h"
#include "platform/os/settings_store.h"
#include "ui/core/int_list.h"
#include "ui/grid/interaction_settings.h"
#include "ui/style/theme.h"

namespace {

// Each instance points its column settings at an INI path of its own. mkstemp supplies a unique
// base name and its empty file is removed at once, so the .ini file exists only after a save or
// Write. The destructor deletes it, which keeps loop cases from seeing each other's settings.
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
  // A file that was never created reads as an empty string, because the failed stream yields no
  // characters.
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
  // Both rows must store the same numbers: at 1.25 the widths 80, 125 and 100 divide back to 64,
  // 100 and 80.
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
  // Col2 is left out of the file below, so this width has to survive the load.
  grid.g().SetColWidths(2, 55);
  grid.Write("[Grid]\nCol0=64\nCol1=101\n");
  grid.data().LoadColumnSizes();
  // The expected widths follow whatever scale the test machine reports. At 1.25, for example, 64
  // becomes 80 and 101 becomes 126.25, rounded to 126.
  const double f = GetControlDPIScale(&grid.g(), &grid.g().Canvas());
  EXPECT_EQ(grid.g().ColWidths(0), int(std::lrint(64 * f)));
  EXPECT_EQ(grid.g().ColWidths(1), int(std::lrint(101 * f)));
  EXPECT_EQ(grid.g().ColWidths(2), 55);
}

TEST(GridColumnStore, OrderComesBackOnlyAsAPermutation) {
  // PosN names the original column shown at position N, so 2, 0, 1 puts "2,0" first. Column 1 is
  // recognised by its text "r0". The other three files are rejected whole, leaving the natural
  // order rather than a partly applied one.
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
  // Moving position 0 to position 2 turns the order 0, 1, 2 into 1, 2, 0, hence Pos0=1 in the
  // file.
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

// The order comes back over hidden columns and over a grid whose columns were already moved: the
// columns hidden before stay hidden, wherever the order puts them.
TEST(GridColumnStore, OrderComesBackOverHiddenAndMovedColumns) {
  struct Case {
    const char* what;
    int hide;     // real column hidden before the load, -1 none
    bool moved;   // the grid's columns moved before the load
    std::vector<std::string> shown;
  } cases[] = {
      {"natural order", -1, false, {"3,0", "0,0", "r0", "2,0"}},
      {"already moved", -1, true, {"3,0", "0,0", "r0", "2,0"}},
      {"a hidden column stays hidden at its new place", 3, false, {"0,0", "r0", "2,0"}},
      {"a hidden column among moved ones", 1, true, {"3,0", "0,0", "2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniGrid grid;
    grid.g().SetColCount(4);
    for (int col = 0; col < 4; ++col) grid.g().SetCells(col, 0, col == 1 ? "r0" : std::to_string(col) + ",0");
    ResetGridColumnOrder(grid.g());
    if (c.moved) grid.g().MoveColumn(0, 3);
    // After MoveColumn(0, 3) the order is 1, 2, 3, 0, so original column c sits at position (c +
    // 3) % 4. Hiding column 1 therefore means hiding position 0.
    if (c.hide >= 0) grid.g().HideColumn(grid.g().DisplToRealCol(c.moved ? (c.hide + 3) % 4 : c.hide));
    grid.Write("[Grid]\nPos0=3\nPos1=0\nPos2=1\nPos3=2\n");
    grid.data().LoadColumnPositions();
    std::vector<std::string> shown;
    // The loop walks visible columns only, and DisplToRealCol skips over the hidden ones to reach
    // the cell's position.
    for (int col = 0; col < grid.g().ColCount(); ++col)
      shown.push_back(grid.g().GetPlainCell(grid.g().DisplToRealCol(col), 0));
    EXPECT_EQ(shown, c.shown);
    // The order list still covers all four columns, hidden ones included, and must match the file
    // in every case.
    const TIntList& order = *grid.g().ColumnOrder();
    ASSERT_EQ(order.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(order.Items(i), (std::vector<int>{3, 0, 1, 2})[std::size_t(i)]);
  }
}

// With the registry as the location, the key and the section name one section of the program's
// settings store; widths and order go there and come back into another grid.
TEST(GridColumnStore, TheRegistryStandInKeepsWidthsAndOrder) {
  char dir[] = "/tmp/qv_colreg_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
  // serves only to tell whether the variable was set.
  const std::string kept = old ? old : "";
  // This has to precede any use of the settings store, so that its default file falls inside the
  // temporary directory.
  setenv("XDG_CONFIG_HOME", dir, 1);
  auto useRegistry = [](DataGrid& Grid) {
    Grid.g().ColumnSize()->SetLocation(clRegistry);
    Grid.g().ColumnSize()->SetKey("Software\\Quorvel\\Debug");
    Grid.g().ColumnSize()->SetSection("Grid");
  };
  DataGrid first(3, 3);
  useRegistry(first);
  ResetGridColumnOrder(first.g());
  first.g().ScaleFactor = 1.0;
  first.g().SetColWidths(0, 70);
  // The width of 70 travels with column 0 to position 2. Widths are stored by position, so it is
  // expected under Col2, in a section named by joining key and section with a backslash.
  first.g().MoveColumn(0, 2);
  first.data().SaveColumnSizes();
  first.data().SaveColumnPositions();
  std::string width;
  EXPECT_TRUE(TSettingsStore(TSettingsStore::DefaultFileName()).ReadString("Software\\Quorvel\\Debug\\Grid", "Col2", width));
  EXPECT_EQ(width, "70");

  DataGrid second(3, 3);
  useRegistry(second);
  ResetGridColumnOrder(second.g());
  // The order is loaded before the widths, so that Col2 applies to the column already standing at
  // position 2.
  second.data().LoadColumnPositions();
  second.data().LoadColumnSizes();
  EXPECT_EQ(second.g().GetPlainCell(0, 0), "r0");
  EXPECT_EQ(second.g().GetPlainCell(1, 0), "2,0");
  EXPECT_EQ(second.g().GetPlainCell(2, 0), "0,0");
  const double f = GetControlDPIScale(&second.g(), &second.g().Canvas());
  EXPECT_EQ(second.g().ColWidths(2), int(std::lrint(70 * f)));
  // An unset variable is removed again rather than set to an empty value. The checks above are
  // EXPECTs, so a failed one still reaches this cleanup.
  if (old) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
}
