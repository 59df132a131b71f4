// The pickers as a user works them: key presses, clicks, drags and wheel turns sent through Qt's
// own event road to the edits, their drop-down buttons and the pop-ups' widgets, never by calling
// the controls' handlers directly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/gui/datepicker/datepicker.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/scrollbar.h"
#include "tests/support/pump.h"
#include "tests/support/solid_images.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/calculator_dropdown.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/imagepicker_dropdown.h"
#include "ui/dropdown/timepicker_dropdown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

void Mouse(QWidget* W, QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
  const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(Type, At, W->mapToGlobal(At), button, Held, Qt::NoModifier);
  QApplication::sendEvent(W, &e);
}

// The pointer moves onto a point of the control and presses and releases the left button there.
void MoveAndClick(TControl* C, int X, int Y) {
  Mouse(C->Widget(), QEvent::MouseMove, {X, Y}, Qt::NoButton);
  Mouse(C->Widget(), QEvent::MouseButtonPress, {X, Y}, Qt::LeftButton);
  Mouse(C->Widget(), QEvent::MouseButtonRelease, {X, Y}, Qt::NoButton);
}

void Wheel(TControl* C, int Delta) {
  QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(C->Widget(), &e);
}

// A click on the drop-down's button, as the pointer gives it.
void ClickButton(TQvCustomDropDown* D) { SendClick(D->Button()->SpeedButton()); }

// The centre of a selector item's cell, in the coordinates of the inner list that shows it.
TPoint CellCentre(TQvCustomItemSelector* S, int Index) {
  const TRect r = S->Items().Items(Index)->Cell;
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

struct Stage {
  TForm form{nullptr};
  Stage() {
    form.SetBounds(0, 0, 400, 300);
    form.Show();
    // No modifier stays held from a key an earlier test sent with one.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &press);
    // The window system's activation of the form is over before the pointer comes.
    PumpUntil([this] { return form.Active(); }, 2000);
  }
  template <class T>
  T* Add(int Top) {
    auto* d = new T(&form);
    d->SetParent(&form);
    d->SetBounds(10, Top, 180, 24);
    return d;
  }
};

std::string SelectedText(TQvCustomDropDown* D) {
  return D->Text().substr(static_cast<std::size_t>(D->SelStart()), static_cast<std::size_t>(D->SelLength()));
}

}  // namespace

TEST(PickersInUse, TheDetailDropDownCompletesTypingAndChoosesByKeysAndMouse) {
  Stage s;
  auto* d = s.Add<TQvDetailDropDown>(10);
  for (const char* c : {"Apple", "Apricot", "Banana"}) d->Items().Add()->Caption = c;
  int selects = 0;
  d->OnSelect = [&](TObject*) { ++selects; };
  d->SetFocus();
  SendKey(d, 'A');
  SendKey(d, 'P');
  EXPECT_EQ(d->Text(), "apple");
  EXPECT_EQ(SelectedText(d), "ple");
  EXPECT_EQ(d->ItemIndex(), 0);
  SendKey(d, 'R');
  EXPECT_EQ(d->Text(), "apricot");
  EXPECT_EQ(SelectedText(d), "icot");
  EXPECT_EQ(d->ItemIndex(), 1);
  EXPECT_EQ(selects, 0) << "completion chooses silently";
  SendKey(d, VK_BACK);
  EXPECT_EQ(d->Text(), "apr") << "Backspace takes the completed rest and completes nothing";

  // The pop-up: Down moves, Esc restores the item of the opening.
  d->SetItemIndex(1);
  selects = 0;
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->Selector();
  ASSERT_TRUE(PumpUntil([&] { return list->Focused(); }, 2000)) << "the list takes the focus";
  ASSERT_TRUE(d->DroppedDown());
  SendKey(list, VK_DOWN);
  EXPECT_EQ(d->ItemIndex(), 2) << "one key, one step";
  SendKey(list, 'A');
  EXPECT_EQ(d->LookupText(), "A") << "each typed letter once";
  EXPECT_EQ(d->ItemIndex(), 0);
  SendKey(list, VK_DOWN);
  SendKey(list, VK_DOWN);
  EXPECT_EQ(d->ItemIndex(), 2);
  EXPECT_TRUE(d->DroppedDown());
  SendKey(list, VK_ESCAPE);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->ItemIndex(), 1);
  EXPECT_EQ(d->Text(), "Apricot");

  // A click on a row takes it and closes.
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  const TPoint p = CellCentre(list, 2);
  MoveAndClick(list->Selector(), p.X, p.Y);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->ItemIndex(), 2);
  EXPECT_EQ(d->Text(), "Banana");

  // The wheel over the closed edit steps back; Enter on a caption typed in full selects it.
  Wheel(d, 120);
  EXPECT_EQ(d->ItemIndex(), 1);
  d->SetFocus();
  d->SetPlainText("Banana");
  SendKey(d, VK_RETURN);
  EXPECT_EQ(d->ItemIndex(), 2);
  EXPECT_GE(selects, 4);
}

TEST(PickersInUse, TheColourPickerChoosesFromEachOfItsFourPopups) {
  Stage s;
  auto* d = s.Add<TQvColorPickerDropDown>(10);
  d->SetColor(clWhite);
  d->AddDefaultColors();
  int selects = 0;
  d->OnSelect = [&](TObject*) { ++selects; };
  d->SetItemIndex(9);
  {
    // The edit shows a red box and the caption.
    ControlPicture shot(d);
    EXPECT_GT(shot.Count(clRed, Rect(0, 0, 30, d->Height())), 100);
    EXPECT_EQ(d->GetColorValueText(), "Red");
  }
  d->SetFocus();

  // csList: a click on the Blue item.
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->ListSelector();
  const TPoint blue = CellCentre(list, 12);
  MoveAndClick(list->Selector(), blue.X, blue.Y);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->SelectedColor(), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(d->GetColorValueText(), "Blue");

  // Typed letters look the name up in the closed edit.
  d->SetFocus();
  for (std::uint16_t k : {'R', 'E', 'D'}) SendKey(d, k);
  EXPECT_EQ(d->LookupText(), "RED");
  EXPECT_EQ(d->GetColorValueText(), "Red");

  // csDiscrete: Down moves a row of ten in the open palette, Esc goes back.
  d->ColorValueText = cvtRGB;
  d->SetColorSelectionStyle(csDiscrete);
  d->SetSelectedColor(RGB(127, 127, 127));
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TCustomColorSelector* palette = d->DiscreteSelector();
  ASSERT_TRUE(PumpUntil([&] { return palette->Focused(); }, 2000));
  ASSERT_TRUE(d->DroppedDown());
  EXPECT_EQ(palette->SelectedIndex(), 11);
  SendKey(palette, VK_DOWN);
  EXPECT_EQ(palette->SelectedIndex(), 21);
  EXPECT_EQ(d->SelectedColor(), RGB(89, 89, 89));
  SendKey(palette, VK_ESCAPE);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->SelectedColor(), RGB(127, 127, 127));
  // A click on the first box: white.
  ClickButton(d);
  const TRect first = palette->Boxes().Items(0)->BoxRect;
  MoveAndClick(palette, first.Left + 3, first.Top + 3);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetColorValueText(), "Red:255,Green:255,Blue:255");

  // csColorCube: a click on the white centre cell.
  d->ColorValueText = cvtHTML;
  d->SetSelectedColor(clBlack);
  d->SetColorSelectionStyle(csColorCube);
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  MoveAndClick(d->CubePanel(), 91, 80);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetColorValueText(), "#FFFFFF");

  // csSpectrum: the pointer over the picture's top row, then a click.
  d->SetColorSelectionStyle(csSpectrum);
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TImage* picture = d->SpectrumPanel()->SpectrumImage();
  MoveAndClick(picture, 40, 0);
  EXPECT_FALSE(d->DroppedDown());
  const std::uint32_t top = ColorToRGB(d->SelectedColor());
  EXPECT_GT(GetRValue(top) + GetGValue(top) + GetBValue(top), 3 * 230) << "near white";
  EXPECT_GE(selects, 5);
}

TEST(PickersInUse, TheImagePickerTakesAClickedPictureAndTypedCaptions) {
  Stage s;
  TImageList* images = SolidImageList(&s.form, {clRed, clLime, clBlue});
  auto* d = s.Add<TQvImagePickerDropDown>(10);
  d->SetHeight(30);
  d->SetImages(images);
  d->AddImagesFromList();
  d->Items().Items(0)->Caption = "Rose";
  d->Items().Items(1)->Caption = "Leaf";
  d->Items().Items(2)->Caption = "Sky";
  d->SetFocus();
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  const TPoint p = CellCentre(d->Selector(), 1);
  MoveAndClick(d->Selector()->Selector(), p.X, p.Y);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetSelectedImageIndex(), 1);
  {
    ControlPicture shot(d);
    EXPECT_GT(shot.Count(clLime, Rect(0, 0, d->Width(), d->Height())), 100) << "the picture in the edit";
  }
  SendKey(d, 'S');
  EXPECT_EQ(d->ItemIndex(), 2);
}

TEST(PickersInUse, ALongListFollowsItsThumbWhileItIsDragged) {
  Stage s;
  auto* d = s.Add<TQvDetailDropDown>(10);
  for (int i = 0; i < 60; ++i) d->Items().Add()->Caption = "Item " + std::to_string(i);
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->Selector();
  ASSERT_TRUE(list->VertScrollBar().Visible());
  TScrollBar* bar = list->VertScrollBarControl();
  ASSERT_NE(bar, nullptr);
  QWidget* w = bar->Widget();
  // The thumb sits at the top: press on it and drag down, the button held.
  const QPoint from(w->width() / 2, w->width() + 4);
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, from + QPoint(0, 30), Qt::LeftButton);
  EXPECT_LT(list->Selector()->Top(), 0) << "the rows move with the thumb before it is let go";
  Mouse(w, QEvent::MouseButtonRelease, from + QPoint(0, 30), Qt::NoButton);
  EXPECT_EQ(list->Selector()->Top(), -list->VertScrollBar().Position());
}

TEST(PickersInUse, ThePointerAloneMakesItemsBoxesAndCellsHot) {
  Stage s;
  auto* d = s.Add<TQvColorPickerDropDown>(10);
  d->AddDefaultColors();
  int selects = 0;
  d->OnSelect = [&](TObject*) { ++selects; };
  d->SetFocus();
  // The list: the item under the pointer is hot, and Enter takes it.
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->ListSelector();
  ASSERT_TRUE(PumpUntil([&] { return list->Focused(); }, 2000));
  const TPoint lime = CellCentre(list, 10);
  Mouse(list->Selector()->Widget(), QEvent::MouseMove, {lime.X, lime.Y}, Qt::NoButton);
  EXPECT_EQ(list->GetHotItem(), 10);
  // A disabled item is neither hot nor taken by a click.
  const TPoint yellow = CellCentre(list, 11);
  d->Colors().Items(11)->Enabled = false;
  list->Items().Items(11)->Enabled = false;
  Mouse(list->Selector()->Widget(), QEvent::MouseMove, {yellow.X, yellow.Y}, Qt::NoButton);
  EXPECT_EQ(list->GetHotItem(), -1);
  MoveAndClick(list->Selector(), yellow.X, yellow.Y);
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_EQ(selects, 0);
  Mouse(list->Selector()->Widget(), QEvent::MouseMove, {lime.X, lime.Y}, Qt::NoButton);
  SendKey(list, VK_RETURN);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->GetColorValueText(), "Lime");
  EXPECT_EQ(selects, 1);
  // The palette frames the box under the pointer.
  d->SetColorSelectionStyle(csDiscrete);
  ClickButton(d);
  TCustomColorSelector* palette = d->DiscreteSelector();
  const TRect box = palette->Boxes().Items(23)->BoxRect;
  Mouse(palette->Widget(), QEvent::MouseMove, {box.Left + 3, box.Top + 3}, Qt::NoButton);
  EXPECT_EQ(palette->HotIndex(), 23);
  d->CloseDropDown(true);
  // The honeycomb's cell under the pointer is hot and tells its colour.
  d->SetColorSelectionStyle(csColorCube);
  ClickButton(d);
  TQvColorCubePanel* cube = d->CubePanel();
  Mouse(cube->Widget(), QEvent::MouseMove, {91, 80}, Qt::NoButton);
  EXPECT_EQ(cube->HotIndex(), 64);
  EXPECT_EQ(cube->Hint(), "Red: 255,  Green: 255,  Blue: 255");
  d->CloseDropDown(true);
}

TEST(PickersInUse, PagesAndWheelTurnsMoveTheChoice) {
  Stage s;
  auto* d = s.Add<TQvDetailDropDown>(10);
  for (int i = 0; i < 60; ++i) d->Items().Add()->Caption = "Item " + std::to_string(i);
  d->SetFocus();
  Wheel(d, -120);
  EXPECT_EQ(d->ItemIndex(), 0) << "a turn over the closed edit chooses the first item";
  Wheel(d, -120);
  EXPECT_EQ(d->ItemIndex(), 1);
  ClickButton(d);
  ASSERT_TRUE(d->DroppedDown());
  TQvCustomItemSelector* list = d->Selector();
  ASSERT_TRUE(PumpUntil([&] { return list->Focused(); }, 2000));
  const int page = list->GetPageItemCount();
  ASSERT_GT(page, 1);
  SendKey(list, VK_NEXT);
  EXPECT_EQ(d->ItemIndex(), 1 + page);
  EXPECT_TRUE(d->DroppedDown());
  // A turn over the open list (which the list leaves to the pop-up, as the window system passes
  // it up; a sent event would not travel) moves the choice by one and keeps it in view.
  Wheel(d->DropDownForm(), -120);
  EXPECT_EQ(d->ItemIndex(), 2 + page);
  const TRect cell = list->Items().Items(2 + page)->Cell;
  EXPECT_GE(cell.Top + list->Selector()->Top(), 0);
  EXPECT_LE(cell.Bottom + list->Selector()->Top(), list->ClientHeight());
  SendKey(list, VK_END);
  EXPECT_EQ(d->ItemIndex(), 59);
  SendKey(list, VK_RETURN);
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_EQ(d->Text(), "Item 59");
}

TEST(PickersInUse, AltDownOpensEachPickerAndAltUpInItsListClosesItWithoutMovingTheChoice) {
  Stage s;
  auto* colour = s.Add<TQvColorPickerDropDown>(10);
  colour->AddDefaultColors();
  auto* detail = s.Add<TQvDetailDropDown>(50);
  for (const char* t : {"Apple", "Apricot", "Banana"}) detail->Items().Add()->Caption = t;
  auto* image = s.Add<TQvImagePickerDropDown>(90);
  image->SetImages(SolidImageList(&s.form, {clRed, clLime, clBlue}));
  image->AddImagesFromList();
  colour->SetItemIndex(1);
  detail->SetItemIndex(1);
  image->SetItemIndex(1);
  const std::vector<std::pair<TQvCustomDropDown*, std::function<int()>>> pickers = {
      {colour, [&] { return colour->ItemIndex(); }},
      {detail, [&] { return detail->ItemIndex(); }},
      {image, [&] { return image->ItemIndex(); }}};
  for (const auto& [d, index] : pickers) {
    SCOPED_TRACE(typeid(*d).name());
    // The window system gives the form the activation back once the pop-up has gone.
    s.form.Widget()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return s.form.Active(); }, 2000));
    d->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return d->Focused(); }, 2000));
    SendKey(d, VK_DOWN, ssAlt);
    ASSERT_TRUE(d->DroppedDown());
    auto* list = dynamic_cast<TWinControl*>(d->Control());
    ASSERT_TRUE(PumpUntil([&] { return list->Focused(); }, 2000));
    SendKey(list, VK_UP, ssAlt);
    EXPECT_FALSE(d->DroppedDown());
    EXPECT_EQ(index(), 1);
    SendKey(&s.form, VK_SHIFT);  // Alt let go
  }
}

TEST(DropDownInUse, CharactersTypedInAnOpenPopupArriveOnce) {
  Stage s;
  auto* calc = s.Add<TQvCalculatorDropdown>(10);
  calc->SetFocus();
  ClickButton(calc);
  ASSERT_TRUE(calc->DroppedDown());
  ASSERT_TRUE(PumpUntil([&] { return calc->KeyPanel()->Focused(); }, 2000));
  SendKey(calc->KeyPanel(), '1');
  SendKey(calc->KeyPanel(), '2');
  EXPECT_EQ(calc->Text(), "12");
}

TEST(DropDownInUse, KeysTypedInTheTimePickersOwnControlsArriveOnce) {
  Stage s;
  auto* t = s.Add<TQvTimePickerDropDown>(10);
  t->SetShowTimePicker(true);
  t->SetFocus();
  ClickButton(t);
  ASSERT_TRUE(t->DroppedDown());
  int keys = 0;
  const TWndMethod old = t->WindowProc;
  t->WindowProc = [&](TMessage& M) {
    if (M.Msg == WM_KEYDOWN && M.WParam == VK_F5) ++keys;
    old(M);
  };
  // The time edit under the watch relays its keys itself; the watch's keys come through the pop-up.
  for (TWinControl* c : {static_cast<TWinControl*>(t->PopupTimePicker()), static_cast<TWinControl*>(t->Watch())}) {
    c->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return c->Focused(); }, 2000));
    keys = 0;
    SendKey(c, VK_F5);
    EXPECT_EQ(keys, 1);
  }
  t->WindowProc = old;
}
