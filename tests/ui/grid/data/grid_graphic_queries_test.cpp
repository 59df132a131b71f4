// What a cell's graphic makes of it, asked through the data features: merged blocks answer by
// their base cell, buttons are placed where painting put them, radio buttons of a row or column
// exclude each other.
#include <gtest/gtest.h>

#include <string>

#include "data_grid.h"
#include "platform/base/strings.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/graphic_release.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"

namespace {

TCellGraphic* Put(TQvStringGrid& G, int ACol, int ARow, TCellType Type) {
  TCellGraphic* graphic = G.NewCellGraphic(ACol, ARow);
  graphic->SetCellType(Type);
  return graphic;
}

// A cell graphic that notes when it is freed.
struct WatchedGraphic : TCellGraphic {
  explicit WatchedGraphic(bool& Freed) : freed(Freed) {}
  ~WatchedGraphic() override { freed = true; }
  bool& freed;
};

}  // namespace

// A check box graphic the grid made for its cell (as a cell stream's load does) goes with the
// cell; a virtual or row check box put in from outside is shared and stays its maker's, through
// clearing and the grid's end.
TEST(GridGraphicQueries, CheckBoxGraphicsGoWithTheirCellUnlessShared) {
  for (const TCellType type : {ctVirtCheckBox, ctRowCheckBox, ctDataCheckBox}) {
    DataGrid grid(4, 3);
    TCellGraphic* made = grid.g().NewCellGraphic(1, 1);
    made->SetCellType(type);
    EXPECT_TRUE(CellOwnsGraphic(made)) << type;
    bool freed = false;
    auto* shared = new WatchedGraphic(freed);
    shared->SetCellType(type);
    EXPECT_EQ(CellOwnsGraphic(shared), type == ctDataCheckBox) << type;
    if (type == ctDataCheckBox) {
      delete shared;
      continue;
    }
    {
      DataGrid other(4, 3);
      other.g().SetCellGraphic(1, 1, shared);
      other.g().SetCellGraphic(2, 2, shared);
      other.data().ClearRect(1, 1, 1, 1);
      EXPECT_FALSE(freed) << type;
    }
    EXPECT_FALSE(freed) << type;
    delete shared;
  }
}

TEST(GridGraphicQueries, ACellOfAMergedBlockAnswersByTheBlocksBaseCell) {
  DataGrid grid(8, 5);
  Put(grid.g(), 1, 2, ctDataCheckBox);
  grid.g().MergeCells(1, 2, 2, 2);
  auto* radio = Put(grid.g(), 3, 5, ctRadio);
  auto* items = new TStringList;
  items->Add("a");
  items->Add("b");
  radio->CellData = static_cast<TStrings*>(items);
  radio->SetCellCreated(true);
  grid.g().MergeCells(3, 5, 2, 1);
  for (const TPoint cell : {Point(1, 2), Point(2, 2), Point(2, 3)}) {
    EXPECT_TRUE(grid.data().IsCheckBoxCell(cell.X, cell.Y)) << cell.X << "," << cell.Y;
    EXPECT_TRUE(grid.data().HasCellGraphicOfType(cell.X, cell.Y, {ctDataCheckBox}));
    EXPECT_TRUE(grid.g().HasCheckBox(cell.X, cell.Y));
  }
  EXPECT_FALSE(grid.data().IsCheckBoxCell(3, 3));
  EXPECT_FALSE(grid.data().IsCheckBoxCell(-1, 2));
  EXPECT_FALSE(grid.data().IsRadioCell(1, 2));
  EXPECT_TRUE(grid.data().IsRadioCell(4, 5));
  EXPECT_EQ(grid.data().GetRadioGroupItems(4, 5), items);
  EXPECT_EQ(grid.data().GetRadioGroupItems(1, 2), nullptr);
  // A check-box column needs data check boxes in both first data rows.
  EXPECT_FALSE(grid.data().IsCheckBoxColumn(1));
  Put(grid.g(), 1, 1, ctVirtCheckBox);
  EXPECT_TRUE(grid.data().IsCheckBoxColumn(1));
}

TEST(GridGraphicQueries, TheExpandButtonSitsInTheTopRightCornerAndTheCellTogglesItsHeight) {
  DataGrid grid(6, 4);
  grid.g().SetColWidths(0, 100);
  grid.g().SetRowHeights(0, 40);
  grid.g().SetColWidths(1, 80);
  grid.g().SetRowHeights(1, 20);
  const TRect cell = grid.g().GetMergedCellRect(1, 1);
  auto* expand = Put(grid.g(), 1, 1, ctExpand);
  expand->SetCellAngle(60);  // expanded height
  expand->SetCellIndex(20);  // collapsed height
  ASSERT_EQ(cell, Rect(100, 40, 180, 60));
  EXPECT_EQ(grid.data().GetExpandButtonRect(1, 1), Rect(167, 42, 178, 53));
  EXPECT_EQ(grid.data().GetExpandButtonRect(2, 1), TRect{});
  EXPECT_TRUE(grid.data().ToggleExpandCell(1, 1));
  EXPECT_FALSE(grid.data().ToggleExpandCell(1, 1));
  EXPECT_EQ(grid.data().GetExpandCellHeight(1, 1, true), 60);
  EXPECT_EQ(grid.data().GetExpandCellHeight(1, 1, false), 20);
  EXPECT_EQ(grid.data().GetExpandCellHeight(2, 1, true), grid.g().DefaultRowHeight());
}

// The button's offset in the cell is packed into CellValue (x low, y high), its size into
// CellIndex (width low, height high); full alignments stretch it over the cell. The column is a
// display column: with a hidden column before it the button still belongs to its real column.
TEST(GridGraphicQueries, AButtonCellsRectangleComesFromItsPackedPlaceAndSize) {
  struct Case {
    TCellVAlign va;
    TCellHAlign ha;
    bool fullHeight, fullWidth;
  };
  const Case cases[] = {{vaTop, haLeft, false, false}, {vaFull, haLeft, true, false}, {vaTop, haFull, false, true}};
  for (const Case& c : cases) {
    DataGrid grid(6, 5);
    grid.g().HideColumn(1);
    auto* button = Put(grid.g(), 3, 2, ctButton);
    button->SetCellValue((3 << 16) | 5);
    button->SetCellIndex((16 << 16) | 30);
    button->SetCellVAlign(c.va);
    button->SetCellHAlign(c.ha);
    const int displ = grid.g().RealToDisplCol(3);
    ASSERT_EQ(displ, 2);
    const TRect r = grid.g().GetMergedCellRect(displ, 2);
    const TRect b = grid.data().GetCellButtonRect(displ, 2);
    EXPECT_EQ(b.Left, c.fullWidth ? r.Left : r.Left + 5);
    EXPECT_EQ(b.Right, c.fullWidth ? r.Right : r.Left + 35);
    EXPECT_EQ(b.Top, c.fullHeight ? r.Top : r.Top + 3);
    EXPECT_EQ(b.Bottom, c.fullHeight ? r.Bottom : r.Top + 19);
    EXPECT_TRUE(grid.data().IsButtonCell(3, 2));
    EXPECT_EQ(grid.data().GetCellButtonRect(3, 2), TRect{});
  }
}

TEST(GridGraphicQueries, ACheckBoxHitIsTheWholeCellUnlessThePreciseCheckAsksForTheBox) {
  DataGrid grid(6, 4);
  grid.g().SetColWidths(2, 90);
  Put(grid.g(), 2, 2, ctCheckBox);
  Put(grid.g(), 3, 2, ctButton);
  const TRect r = grid.g().GetMergedCellRect(2, 2);
  EXPECT_TRUE(grid.data().IsCheckBoxHit(2, 2, r.Bottom - 1, r.Right - 1));
  EXPECT_FALSE(grid.data().IsCheckBoxHit(3, 2, r.Top + 3, r.Left + 3));
  EXPECT_FALSE(grid.data().IsCheckBoxHit(1, 2, r.Top + 3, r.Left + 3));
  grid.g().MouseActions()->SetPreciseCheckBoxCheck(true);
  const int k = grid.g().ControlLook()->GetCheckSize();
  // Top left: the box begins 2 pixels inside the cell.
  EXPECT_TRUE(grid.data().IsCheckBoxHit(2, 2, r.Top + 2, r.Left + 2));
  EXPECT_TRUE(grid.data().IsCheckBoxHit(2, 2, r.Top + 1 + k, r.Left + 1 + k));
  EXPECT_FALSE(grid.data().IsCheckBoxHit(2, 2, r.Top + 2, r.Left + 2 + k));
  EXPECT_FALSE(grid.data().IsCheckBoxHit(2, 2, r.Top + 2 + k, r.Left + 2));
  EXPECT_FALSE(grid.data().IsCheckBoxHit(2, 2, r.Top + 1, r.Left + 1));
}

TEST(GridGraphicQueries, RadioButtonsOfARowOrColumnExcludeEachOtherAndFixedCellsStayUntouched) {
  DataGrid grid(6, 5);
  for (int c = 0; c < 5; ++c) Put(grid.g(), c, 3, ctRadioButton)->SetCellBoolean(true);
  for (int r = 0; r < 6; ++r)
    if (r != 3) Put(grid.g(), 1, r, ctRadioButton)->SetCellBoolean(true);
  const auto checked = [&](int ACol, int ARow) {
    return dynamic_cast<TCellGraphic*>(grid.g().GetCellGraphic(ACol, ARow))->CellBoolean();
  };
  grid.data().CheckRadioButtonInRow(3, 2);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(checked(c, 3), c == 0 || c == 2) << "column " << c;
  grid.data().CheckRadioButtonInColumn(1, 4);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(checked(1, r), r == 0 || r == 4) << "row " << r;
  EXPECT_TRUE(grid.data().IsRadioButtonCell(1, 2));
  EXPECT_FALSE(grid.data().SetRadioButtonState(2, 2, true));  // no radio button there
  dynamic_cast<TCellGraphic*>(grid.g().GetCellGraphic(4, 3))->SetCellAngle(1);
  EXPECT_TRUE(grid.data().HasRadioButtonMode(4, 3, 1));
  EXPECT_FALSE(grid.data().HasRadioButtonMode(3, 3, 1));
}

TEST(GridGraphicQueries, TheValuesAGraphicKeeps) {
  DataGrid grid(6, 5);
  auto* radio = Put(grid.g(), 2, 1, ctRadio);
  radio->SetCellIndex(1);
  grid.g().SetCells(2, 1, "b");
  int index = -5;
  EXPECT_TRUE(grid.data().GetRadioIndex(2, 1, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(grid.data().SetRadioIndex(2, 1, -1));
  EXPECT_EQ(grid.g().GetPlainCell(2, 1), "");
  EXPECT_FALSE(grid.data().GetRadioIndex(3, 1, index));

  Put(grid.g(), 3, 1, ctShape)->SetCellIndex(clBlue);
  EXPECT_EQ(grid.data().GetCellShapeColor(3, 1), clBlue);
  grid.data().SetCellShapeColor(3, 1, clRed);
  EXPECT_EQ(grid.data().GetCellShapeColor(3, 1), clRed);
  EXPECT_EQ(grid.data().GetCellShapeColor(4, 1), clNone);
  grid.data().SetCellShapeColor(4, 1, clRed);  // no shape: nothing happens
  EXPECT_EQ(grid.g().GetCellGraphic(4, 1), nullptr);

  auto* balloon = Put(grid.g(), 1, 2, ctBalloon);
  auto* texts = new TStringList;
  texts->Add("Title");
  texts->Add("Text");
  balloon->CellData = static_cast<TStrings*>(texts);
  balloon->SetCellIndex(2);
  int icon = 0;
  std::string text, title;
  EXPECT_TRUE(grid.data().GetCellBalloon(1, 2, icon, text, title));
  EXPECT_EQ(icon, 2);
  EXPECT_EQ(text, "Text");
  EXPECT_EQ(title, "Title");
  Put(grid.g(), 2, 2, ctCheckBox);  // a check box carries a balloon only with CellAngle 1
  EXPECT_FALSE(grid.data().GetCellBalloon(2, 2, icon, text, title));

  Put(grid.g(), 3, 2, ctPicture)->SetCellText("picture");
  dynamic_cast<TCellGraphic*>(grid.g().GetCellGraphic(3, 2))->SetCellComment("comment");
  std::string comment;
  EXPECT_TRUE(grid.data().GetCellComment(3, 2, comment));
  EXPECT_EQ(comment, "picture");
}

// The grid's own check-box entries: HasCheckBox asks the features, a text sets the state.
TEST(GridGraphicQueries, ATextSetsACheckBoxByTheCheckTrueText) {
  DataGrid grid(4, 3);
  auto* box = Put(grid.g(), 1, 1, ctCheckBox);
  grid.g().SetCheckBoxByText(1, 1, "Y");
  EXPECT_TRUE(box->CellBoolean());
  grid.g().SetCheckBoxByText(1, 1, "y");
  EXPECT_FALSE(box->CellBoolean());
  EXPECT_TRUE(grid.g().HasCheckBox(1, 1));
  EXPECT_FALSE(grid.g().HasCheckBox(2, 1));
}
