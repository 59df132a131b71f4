// The image picker drop-down: choosing by image index, the picture in the edit, type-ahead on the
// injected clock, the pop-up's size and the keys of the open grid of pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/forms.h"
#include "tests/support/solid_images.h"
#include "tests/support/ui_rig.h"

#include <QKeyEvent>
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/imagepicker_dropdown.h"

namespace {

struct ImageStage {
  TForm form{nullptr};
  TImageList* list;
  TQvImagePickerDropDown* d;
  std::vector<std::string> events;
  ImageStage() : list(SolidImageList(&form, {clRed, clLime, clBlue})), d(new TQvImagePickerDropDown(&form)) {
    form.SetBounds(0, 0, 300, 200);
    d->SetParent(&form);
    d->SetBounds(10, 10, 120, 30);
    d->SetImages(list);
    d->AddImagesFromList();
    d->OnChange = [this](TObject*) { events.push_back("change " + std::to_string(d->ItemIndex())); };
    d->OnSelect = [this](TObject*) { events.push_back("select " + std::to_string(d->ItemIndex())); };
    form.Show();
    // No modifier stays held from a key an earlier test sent with one.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &press);
  }
};

}  // namespace

TEST(ImagePicker, ImageIndexesChooseItemsAndUnknownOnesClearTheChoice) {
  ImageStage s;
  ASSERT_EQ(s.d->Items().Count(), 3);
  s.d->SelectImageIndex(1);
  EXPECT_EQ(s.d->ItemIndex(), 1);
  EXPECT_EQ(s.d->GetSelectedImageIndex(), 1);
  s.d->SetItemIndex(1);  // unchanged: nothing
  s.d->SetItemIndex(3);  // beyond the items: nothing
  s.d->SelectImageIndex(7);
  EXPECT_EQ(s.d->ItemIndex(), -1);
  s.d->SelectImageIndex(7);
  EXPECT_EQ(s.events, (std::vector<std::string>{"change 1", "select 1", "change -1", "select -1"}));
  EXPECT_EQ(s.d->GetSelectedImageIndex(), -1);
  s.d->SetImages(nullptr);
  s.d->AddImagesFromList();  // without a list: nothing
  EXPECT_EQ(s.d->Items().Count(), 3);
}

TEST(ImagePicker, TheEditShowsTheItemsPictureElseItsListImageCentred) {
  ImageStage s;
  TBitmap own = SolidBitmap(8, 6, clYellow);
  s.d->Items().Items(0)->Image().SetGraphic(&own);
  s.d->Items().Items(0)->ImageIndex = 2;
  const TRect r = s.d->GetEditRect();
  const TPoint centre{r.Left + r.Width() / 2, r.Top + r.Height() / 2};
  for (int item : {0, 1, -1}) {
    SCOPED_TRACE(item);
    s.d->SetItemIndex(item);
    TBitmap shot = SolidBitmap(s.d->Width(), s.d->Height(), clWhite);
    s.d->DrawFocusedValue(shot.Canvas());
    const TColor expected = item == 0 ? clYellow : item == 1 ? clLime : clWhite;
    EXPECT_EQ(shot.Canvas().Pixel(centre.X, centre.Y), expected);
    if (item == 0) {
      EXPECT_EQ(shot.Canvas().Pixel(r.Left + (r.Width() - 8) / 2, r.Top + (r.Height() - 6) / 2), clYellow);
      EXPECT_EQ(shot.Canvas().Pixel(r.Left + (r.Width() - 8) / 2 - 1, centre.Y), clWhite);
    }
  }
}

TEST(ImagePicker, TypedLettersLookUpCaptionsUntilHalfASecondAfterTheFirst) {
  ManualClock clock;
  ImageStage s;
  const char* captions[] = {"Car", "Cat", "Dog"};
  for (int i = 0; i < 3; ++i) s.d->Items().Items(i)->Caption = captions[i];
  s.d->Perform(WM_KEYDOWN, 'C', 0);
  EXPECT_EQ(s.d->ItemIndex(), 0);
  clock.Advance(300);
  s.d->Perform(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(s.d->LookupText(), "CA");
  EXPECT_EQ(s.d->ItemIndex(), 1) << "the selected item's own prefix moves on";
  clock.Advance(199);
  EXPECT_EQ(s.d->LookupText(), "CA");
  clock.Advance(1);
  EXPECT_EQ(s.d->LookupText(), "");
  s.d->Perform(WM_KEYDOWN, 'D', 0);
  EXPECT_EQ(s.d->LookupText(), "D");
  EXPECT_EQ(s.d->ItemIndex(), 2);
  EXPECT_FALSE(s.d->DroppedDown()) << "type-ahead does not open the pop-up";
}

TEST(ImagePicker, ThePopupIsTheSelectorsSizeAndFourPixels) {
  ImageStage s;
  // Pictures of 40 x 40 in three columns: larger than the pop-up's least size.
  auto* big = new TImageList(&s.form);
  big->SetSize(40, 40);
  for (int i = 0; i < 3; ++i) {
    TBitmap b = SolidBitmap(40, 40, clAqua);
    big->Add(b, nullptr);
  }
  s.d->SetImages(big);
  s.d->DropDownHeader().Visible = false;
  s.d->Columns = 3;
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  TQvCustomItemSelector& sel = *s.d->Selector();
  TSize natural{};
  sel.GetSelectorSize(natural);
  EXPECT_EQ(natural.cx, 3 * (40 + 8) + 4);
  EXPECT_EQ(s.d->DropDownForm()->Width(), natural.cx + 4);
  // The footer is on by default: it stands below the selector, inside the border.
  const int border = 2 * s.d->DropDownBorderWidth;
  EXPECT_EQ(s.d->DropDownForm()->Height(), natural.cy + 4 + border + s.d->DropDownFooter().Height);
  s.d->CloseDropDown(false);
  s.d->DropDownFooter().SetVisible(false);
  s.d->ForgetDropDownSize();  // else the size of the last close comes back
  s.d->OpenDropDown();
  EXPECT_EQ(s.d->DropDownForm()->Width(), natural.cx + 4);
  EXPECT_EQ(s.d->DropDownForm()->Height(), natural.cy + 4 + border);
  s.d->CloseDropDown(false);
}

// In the open grid of pictures Up and Down move a whole row and stop at the first and last rows;
// closed, they move one item.
TEST(ImagePicker, UpAndDownMoveARowInTheOpenGrid) {
  ImageStage s;
  for (int i = 0; i < 4; ++i) s.d->Items().Add()->ImageIndex = i % 3;  // seven items in rows of three
  s.d->Columns = 3;
  s.d->SetItemIndex(1);
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  const struct {
    std::uint16_t key;
    int index;
  } steps[] = {{VK_DOWN, 4}, {VK_DOWN, 4}, {VK_UP, 1}, {VK_UP, 1}};
  for (const auto& step : steps) {
    s.d->Perform(WM_KEYDOWN, step.key, 0);
    EXPECT_EQ(s.d->Selector()->ItemIndex(), step.index) << step.key;
    EXPECT_TRUE(s.d->DroppedDown());
  }
  s.d->CloseDropDown(false);
  s.d->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(s.d->ItemIndex(), 2);
}

TEST(ImagePicker, AClickChoosesAndClosesACancelRestores) {
  ImageStage s;
  for (int i = 0; i < 3; ++i) s.d->Items().Add()->ImageIndex = i;  // six items in rows of three
  s.d->Columns = 3;
  s.d->SetItemIndex(0);
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  s.d->Selector()->SetItemIndex(4);  // chosen in the list, then Esc
  s.d->CloseDropDown(true);
  EXPECT_EQ(s.d->ItemIndex(), 0);
  s.d->OpenDropDown();
  TCustomItemSelector& inner = *s.d->Selector()->Selector();
  const TRect r = s.d->Selector()->Items().Items(5)->Cell;
  s.events.clear();
  inner.DispatchMouseDown(TMouseButton::mbLeft, 0, r.Left + 2, r.Top + 2, false);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.events, (std::vector<std::string>{"change 5", "select 5"}));
}

TEST(ImagePicker, AnIndexBeyondTheItemsIsNeverReadThrough) {
  ImageStage s;
  s.d->OpenDropDown();
  // The selector stores and reports an index past its items; the picker takes no item from it.
  s.d->Selector()->Selector()->SelectItem(9);
  EXPECT_EQ(s.d->ItemIndex(), -1);
  EXPECT_EQ(s.d->GetSelectedImageIndex(), -1);
  s.d->SetItemIndex(2);
  s.d->Items().Delete(2);
  EXPECT_EQ(s.d->GetSelectedImageIndex(), -1) << "the chosen item is gone";
  TBitmap shot(s.d->Width(), s.d->Height());
  s.d->DrawFocusedValue(shot.Canvas());  // paints nothing, reads nothing
  s.d->CloseDropDown(false);
}
