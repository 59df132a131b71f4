// The report-style list view: columns and items as a model, and what it draws.
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/listview.h"

namespace {

TEST(ListView, ColumnsAndItemsHoldTheirTexts) {
  TForm form(nullptr);
  auto* lv = new TListView(&form);
  lv->SetParent(&form);
  lv->SetViewStyle(vsReport);
  TListColumn* left = lv->Columns().Add();
  left->SetCaption("linke Seite");
  left->SetWidth(100);
  TListColumn* right = lv->Columns().Add();
  right->SetAlignment(taRightJustify);
  EXPECT_EQ(right->Index(), 1);

  TListItem* item = lv->Items().Add();
  item->SetCaption("Titel");
  item->AddSubItem("12.05.2024");
  EXPECT_EQ(item->ColumnText(0), "Titel");
  EXPECT_EQ(item->ColumnText(1), "12.05.2024");
  EXPECT_EQ(item->ColumnText(2), "");  // no such sub-item
  EXPECT_THROW(item->SetSubItem(3, "x"), EComponentError);
  EXPECT_THROW(lv->Columns().Items(2), EComponentError);

  lv->SetItemIndex(0);
  EXPECT_EQ(lv->ItemIndex(), 0);
  lv->Items().Clear();
  EXPECT_EQ(lv->Items().Count(), 0);
  EXPECT_EQ(lv->ItemIndex(), -1);
  lv->Columns().Clear();
  EXPECT_EQ(lv->Columns().Count(), 0);
}

TEST(ListView, DrawsHeaderRowsAndGridLines) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* lv = new TListView(&form);
  lv->SetParent(&form);
  lv->SetBounds(0, 0, 300, 200);
  lv->SetViewStyle(vsReport);
  lv->SetGridLines(true);
  lv->SetColor(clGray);
  lv->Font().SetColor(clWhite);
  for (int c = 0; c < 2; ++c) lv->Columns().Add()->SetWidth(120);
  for (int r = 0; r < 3; ++r) {
    TListItem* item = lv->Items().Add();
    item->SetCaption("WWWW");
    item->AddSubItem("WWWW");
  }
  form.Show();
  TBitmap shot;
  GrabControl(lv, shot);
  const int header = lv->HeaderHeight();
  const int row = lv->RowHeight();
  ASSERT_GT(header, 0);
  // Grid line at the right edge of column 1 below the header, background beside it.
  EXPECT_EQ(shot.Canvas().Pixel(119, header + 1), clSilver);
  EXPECT_EQ(shot.Canvas().Pixel(115, header + row * 3 + 5), clGray);
  // Some text pixels in the first row: white, or nearly so where the desktop smooths the glyphs.
  int white = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = header; y < header + row - 1; ++y)
      if (GetGValue(ColorToRGB(shot.Canvas().Pixel(x, y))) >= 0xE0) ++white;
  EXPECT_GT(white, 10);
}

}  // namespace
