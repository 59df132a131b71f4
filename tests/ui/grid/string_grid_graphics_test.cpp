// The string grid's cell graphics: lookup, replacement, removal and sizes.
#include <gtest/gtest.h>

#include "platform/graphics/canvas.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

struct CountedGraphic : TCellGraphic {
  static int live;
  CountedGraphic() { ++live; }
  ~CountedGraphic() override { --live; }
};
int CountedGraphic::live = 0;

}  // namespace

TEST(StringGridGraphics, HeaderRowCheckShowsAllSomeOrNoneSelected) {
  TQvStringGrid g(nullptr);
  g.SetFixedRows(1);
  g.MouseActions()->SetHotmailRowSelect(true);
  struct Case {
    int selected;
    int angle;
    bool all;
  } cases[] = {{0, 0, false}, {3, 1, false}, {9, 0, true}};
  for (const Case& c : cases) {
    g.ClearRowSelection();
    for (int r = 1; r <= c.selected; ++r) g.SetRowSelected(r, true);
    TCellGraphic* header = g.GetCellGraphicObject(0, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->CellType(), ctRowCheckBox);
    EXPECT_EQ(header->CellAngle(), c.angle) << c.selected;
    EXPECT_EQ(header->CellBoolean(), c.all) << c.selected;
  }
  EXPECT_TRUE(g.GetCellGraphicObject(0, 4)->CellBoolean());
  EXPECT_EQ(g.GetCellGraphicObject(1, 4), nullptr);
}

TEST(StringGridGraphics, ReplacingAndRemovingFreeOnlyOwnedGraphics) {
  CountedGraphic::live = 0;
  {
    TQvStringGrid g(nullptr);
    g.SetCellGraphic(1, 1, new CountedGraphic);
    TCellGraphic* fresh = g.NewCellGraphic(1, 1);  // the old one goes
    EXPECT_EQ(CountedGraphic::live, 0);
    EXPECT_EQ(g.GetCellGraphicObject(1, 1), fresh);
    EXPECT_EQ(g.GetCells(1, 1), "");  // an empty cell stays empty

    auto* shared = new CountedGraphic;
    shared->SetCellType(ctVirtCheckBox);
    g.SetCellGraphic(2, 2, shared);
    EXPECT_TRUE(g.RemoveCellGraphic(2, 2));
    EXPECT_EQ(CountedGraphic::live, 1);  // virtual check boxes are not the cell's to free
    delete shared;

    g.SetCellGraphic(3, 3, new CountedGraphic);
    EXPECT_FALSE(g.RemoveCellGraphicOfType(3, 3, ctCheckBox));
    EXPECT_TRUE(g.RemoveCellGraphicOfType(3, 3, ctNone));
    EXPECT_EQ(CountedGraphic::live, 0);
    EXPECT_FALSE(g.RemoveCellGraphic(3, 3));
    EXPECT_EQ(g.NewCellGraphic(40, 40), nullptr);
  }
  EXPECT_EQ(CountedGraphic::live, 0);
}

TEST(StringGridGraphics, SizesByKind) {
  TQvStringGrid g(nullptr);
  TPoint size;
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size, (TPoint{0, 0}));
  struct Case {
    TCellType type;
    int angle;
    TPoint expected;
  } cases[] = {
      {ctCheckBox, 0, {15, 15}},
      {ctTriStateCheckBox, 0, {15, 15}},
      {ctRadioButton, 0, {10, 10}},
      {ctProgressPie, 0, {20, 20}},
      {ctShape, 0, {18, 18}},
      {ctRating, 5, {90, 16}},
      {ctComment, 0, {0, 0}},
  };
  g.ControlLook()->SetCheckSize(15);
  for (const Case& c : cases) {
    TCellGraphic* cell = g.NewCellGraphic(1, 1);
    cell->SetCellType(c.type);
    cell->SetCellAngle(c.angle);
    g.GetCellGraphicSize(1, 1, size);
    EXPECT_EQ(size, c.expected) << c.type;
  }
  // Buttons take their size from CellIndex (width in the low word, height in the high word).
  TCellGraphic* button = g.NewCellGraphic(1, 1);
  button->SetCellType(ctButton);
  button->SetCellIndex((24 << 16) | 60);
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size, (TPoint{60, 24}));
  // A full-height check box takes the cell's height.
  TCellGraphic* full = g.NewCellGraphic(1, 1);
  full->SetCellType(ctCheckBox);
  full->SetCellVAlign(vaFull);
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size.Y, g.RowHeights(1));
}

TEST(StringGridGraphics, RadioGroupHeightFollowsItsItems) {
  TQvStringGrid g(nullptr);
  TCellGraphic* cell = g.NewCellGraphic(1, 1);
  cell->SetCellType(ctRadio);
  TPoint size;
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size.Y, 16);  // no items
  TStringList items;
  for (const char* t : {"a", "b", "c", "d", "e"}) items.Add(t);
  cell->CellData = static_cast<TStrings*>(&items);
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size.Y, (g.Canvas().TextHeight("gh") + 3) * 5);
  cell->CellData = std::monostate{};
}
