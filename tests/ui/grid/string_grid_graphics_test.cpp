// The string grid's cell graphics: lookup, replacement, removal and sizes.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/html_picture.h"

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

// Putting a graphic into a cell that has one frees the old one when the cell owns it: any
// kind the caller handed over, or a check box the grid made; a shared virtual or row check box
// stays its maker's, and putting the same graphic in again keeps it.
TEST(StringGridGraphics, OverwritingACellGraphicFreesTheOldOneUnlessShared) {
  CountedGraphic::live = 0;
  {
    TQvStringGrid g(nullptr);
    g.SetCellGraphic(1, 1, new CountedGraphic);
    auto* second = new CountedGraphic;
    g.SetCellGraphic(1, 1, second);
    EXPECT_EQ(CountedGraphic::live, 1);
    g.SetCellGraphic(1, 1, second);
    EXPECT_EQ(CountedGraphic::live, 1);
    EXPECT_EQ(g.GetCellGraphic(1, 1), second);
    g.SetCellGraphic(1, 1, nullptr);
    EXPECT_EQ(CountedGraphic::live, 0);

    for (const TCellType type : {ctVirtCheckBox, ctRowCheckBox}) {
      auto* shared = new CountedGraphic;
      shared->SetCellType(type);
      g.SetCellGraphic(2, 2, shared);
      g.SetCellGraphic(2, 2, new CountedGraphic);
      EXPECT_EQ(CountedGraphic::live, 2) << type;
      g.SetCellGraphic(3, 3, shared);
      g.NewCellGraphic(3, 3);  // the grid's own graphic takes the cell; the shared one stays
      EXPECT_EQ(CountedGraphic::live, 2) << type;
      delete shared;
      g.SetCellGraphic(2, 2, nullptr);
      EXPECT_EQ(CountedGraphic::live, 0) << type;

      // A check box of a shared kind that the grid made is the cell's.
      g.NewCellGraphic(4, 4)->SetCellType(type);
      g.SetCellGraphic(4, 4, new CountedGraphic);
      EXPECT_EQ(g.RemoveCellGraphic(4, 4), true);
      EXPECT_EQ(CountedGraphic::live, 0) << type;
    }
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

// Drawing objects and container pictures: their own sizes, the cell's when they have none, and
// the sizes for an area of a given size.
TEST(StringGridGraphics, InterfaceAndDataPictureSizes) {
  struct Drawer : IGridCellDraw {
    int w = 0, h = 0;
    void Draw(TCanvas&, const TRect&, TQvStringGrid*, bool, int, int) override {}
    int GetWidth() override { return w; }
    int GetHeight() override { return h; }
  } drawer;
  TQvStringGrid g(nullptr);
  g.SetDefaultColWidth(70);
  g.SetDefaultRowHeight(30);
  TCellGraphic* cell = g.NewCellGraphic(1, 1);
  cell->SetCellType(ctInterface);
  cell->CellData = static_cast<IGridCellDraw*>(&drawer);
  TPoint size;
  drawer.w = 12;
  drawer.h = 9;
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size, (TPoint{12, 9}));
  g.GetCellGraphicExtent(1, 1, size, 500, 500);
  EXPECT_EQ(size, (TPoint{12, 9}));
  drawer.h = 0;  // no size of its own: the whole cell
  g.GetCellGraphicSize(1, 1, size);
  EXPECT_EQ(size, (TPoint{70, 30}));

  TBitmap bitmap(40, 20);
  TPictureContainer container;
  TPictureItem* item = container.Items().Add();
  item->SetName("flagge");
  item->SetPicture(&bitmap);
  TCellGraphic* data = g.NewCellGraphic(2, 1);
  data->SetCellType(ctDataPicture);
  g.SetCells(2, 1, "flagge");
  g.GetCellGraphicSize(2, 1, size);
  EXPECT_EQ(size, (TPoint{0, 0}));  // no container
  g.SetPictureContainer(&container);
  g.GetCellGraphicSize(2, 1, size);
  EXPECT_EQ(size, (TPoint{40, 20}));
  data->SetCellAngle(2);  // stretched in proportion into the area
  g.GetCellGraphicExtent(2, 1, size, 20, 100);
  EXPECT_EQ(size, (TPoint{20, 10}));
  g.SetCells(2, 1, "unbekannt");
  g.GetCellGraphicSize(2, 1, size);
  EXPECT_EQ(size, (TPoint{0, 0}));
}

TEST(StringGridGraphics, ExtentForAnArea) {
  TQvStringGrid g(nullptr);
  g.SetDefaultColWidth(80);
  g.SetDefaultRowHeight(25);
  TPoint size;
  g.GetCellGraphicExtent(1, 1, size, 50, 50);
  EXPECT_EQ(size, (TPoint{0, 0}));
  struct Case {
    TCellType type;
    TPoint expected;
  } cases[] = {
      {ctNode, {20, 20}},       {ctProgressPie, {20, 20}}, {ctProgress, {80, 25}},
      {ctXPProgress, {80, 25}}, {ctShape, {21, 21}},       {ctComment, {0, 0}},
  };
  for (const Case& c : cases) {
    g.NewCellGraphic(1, 1)->SetCellType(c.type);
    g.GetCellGraphicExtent(1, 1, size, 50, 50);
    EXPECT_EQ(size, c.expected) << c.type;
  }
  // Buttons take CellIndex's words as they stand; a full-width button keeps them.
  TCellGraphic* button = g.NewCellGraphic(1, 1);
  button->SetCellType(ctButton);
  button->SetCellIndex((24 << 16) | 60);
  button->SetCellHAlign(haFull);
  g.GetCellGraphicExtent(1, 1, size, 50, 50);
  EXPECT_EQ(size, (TPoint{60, 24}));
  // A bitmap counts even with text beside it.
  TBitmap bitmap(16, 12);
  TCellGraphic* picture = g.NewCellGraphic(1, 1);
  picture->SetCellType(ctBitmap);
  picture->SetCellHAlign(haBeforeText);
  picture->CellData = static_cast<TGraphic*>(&bitmap);
  g.SetCells(1, 1, "Text");
  g.GetCellGraphicExtent(1, 1, size, 50, 50);
  EXPECT_EQ(size, (TPoint{16, 12}));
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

// The image sort compares bitmaps and icons by their object, image-list cells by their image.
TEST(StringGridGraphics, GraphicSortValueByKind) {
  TQvStringGrid g(nullptr);
  g.NewCellGraphic(1, 1)->SetImageIdx(7, haLeft, vaTop);
  TCellGraphic* bitmap = g.NewCellGraphic(2, 1);
  bitmap->SetCellType(ctBitmap);
  TBitmap picture;
  bitmap->CellData = static_cast<TGraphic*>(&picture);
  g.NewCellGraphic(3, 1)->SetCellType(ctProgress);
  EXPECT_EQ(g.GetGraphicSortValue(1, 1), 7);
  EXPECT_EQ(g.GetGraphicSortValue(2, 1), reinterpret_cast<std::intptr_t>(static_cast<TGraphic*>(&picture)));
  EXPECT_EQ(g.GetGraphicSortValue(3, 1), -1);
  EXPECT_EQ(g.GetGraphicSortValue(4, 1), -1);
  bitmap->CellData = {};
}
