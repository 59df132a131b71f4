// The colour picker drop-down and its panels: the default colours and the edit's box and text,
// the value texts, system colours, type-ahead on the injected clock, the theme palette, the
// honeycomb and the spectrum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/gui/custom_cursors.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "tests/support/ui_rig.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/dropdown_form.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// A shown form with a picker holding the default colours. The form is declared first because it
// must exist before the picker is created with it as owner. OnSelect is attached after the setup,
// so selects counts only what a test does.
struct ColorStage {
  TForm form{nullptr};
  TQvColorPickerDropDown* d;
  int selects = 0;
  ColorStage() : d(new TQvColorPickerDropDown(&form)) {
    form.SetBounds(0, 0, 400, 300);
    d->SetParent(&form);
    d->SetBounds(10, 10, 160, 24);
    d->SetColor(clWhite);
    d->AddDefaultColors();
    d->OnSelect = [this](TObject*) { ++selects; };
    form.Show();
  }
  // Draws the edit's value on a bitmap of its own, filled white first so that whatever the picker
  // paints can be told from the ground.
  TBitmap EditPicture() {
    TBitmap shot(d->Width(), d->Height());
    shot.Canvas().Brush().SetColor(clWhite);
    shot.Canvas().FillRect(Rect(0, 0, d->Width(), d->Height()));
    d->DrawFocusedValue(shot.Canvas());
    return shot;
  }
};

// Counts exact matches, with the right and bottom edges of R left out. Blended pixels, such as
// those of smoothed text, do not count.
int CountColour(TBitmap& B, TColor C, const TRect& R) {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (B.Canvas().Pixel(x, y) == C) ++n;
  return n;
}

}  // namespace

TEST(ColorPicker, DefaultColoursShowTheChosenBoxAndCaption) {
  ColorStage s;
  ASSERT_EQ(s.d->Colors().Count(), 16);
  {
    TBitmap none = s.EditPicture();
    // Still white over the whole area, which shows that nothing was painted.
    EXPECT_EQ(CountColour(none, clWhite, Rect(0, 0, s.d->Width(), s.d->Height())), s.d->Width() * s.d->Height())
        << "no colour chosen: no box, no text";
  }
  s.d->SetItemIndex(9);
  EXPECT_EQ(s.d->SelectedColor(), clRed);
  EXPECT_EQ(s.d->GetColorValueText(), "Red");
  TBitmap shot = s.EditPicture();
  // The box is 14 pixels high and centred: at a height of 24 it starts at 1 + (24 - 14) / 2 = 6.
  // Its frame takes one pixel on each side, leaving 12 x 12 of colour.
  const int top = 1 + (s.d->Height() - 14) / 2;
  EXPECT_EQ(shot.Canvas().Pixel(5, top), clBlack) << "the box's frame";
  EXPECT_EQ(CountColour(shot, clRed, Rect(6, top + 1, 18, top + 13)), 12 * 12);
  const TColor back = shot.Canvas().Pixel(3, 3);
  int text = 0;
  // Looks for text to the right of the box, clear of the borders and the right end. Any pixel
  // unlike the ground counts, and the threshold is low because glyph shapes depend on the font.
  for (int y = 3; y < s.d->Height() - 3; ++y)
    for (int x = 23; x < s.d->Width() - 20; ++x)
      if (shot.Canvas().Pixel(x, y) != back) ++text;
  EXPECT_GT(text, 10) << "the caption beside the box";
  s.d->SetItemIndex(16);  // beyond the colours: ignored
  EXPECT_EQ(s.d->ItemIndex(), 9);
  // Only the valid choice reported; the ignored index raised no event.
  EXPECT_EQ(s.selects, 1);
}

TEST(ColorPicker, ValueTextsOfAColour) {
  struct Case {
    TColor color;
    TColorValueText kind;
    const char* text;
  };
  // A TColor holds blue, green and red from high to low byte. The hex and web name forms print
  // that number as it stands, while the HTML form swaps the ends: 0x123456 becomes #563412. A
  // system colour is not resolved for the hex form and shows its constant, 8000000F.
  const Case cases[] = {
      {0x0000FF, cvtHex, "0000FF"},         {0x0000FF, cvtWebName, "#0000FF"}, {0x0000FF, cvtHTML, "#FF0000"},
      {0x0000FF, cvtRGB, "Red:255,Green:0,Blue:0"}, {0x123456, cvtHex, "123456"}, {0x123456, cvtHTML, "#563412"},
      {0x808080, cvtHex, "808080"},         {0x808080, cvtHTML, "#808080"},    {clBtnFace, cvtHex, "8000000F"},
      {0x0000FF, cvtNone, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorValueString(c.color, c.kind), c.text) << c.text;
  ColorStage s;
  s.d->ColorValueText = cvtHTML;
  s.d->SetSelectedColor(0x123456);  // no item has it: the value text
  EXPECT_EQ(s.d->ItemIndex(), -1);
  EXPECT_EQ(s.d->GetColorValueText(), "#563412");
}

TEST(ColorPicker, ASystemColourIsStoredAsItsRgbAndFindsItsItem) {
  ColorStage s;
  // The item gets the resolved RGB value, because that is what the picker stores when it is given
  // the system constant.
  const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
  TColorItem* item = s.d->Colors().Add();
  item->Caption = "Face";
  item->Color = face;
  int first = 16;  // a standard colour of the same value comes first
  // Runs downwards so that the lowest matching index is left in first. If no standard colour
  // matches, it stays at 16, the item just added.
  for (int i = 15; i >= 0; --i)
    if (ColorToRGB(s.d->Colors().Items(i)->Color) == ColorToRGB(face)) first = i;
  s.d->SetSelectedColor(clBtnFace);
  EXPECT_EQ(s.d->SelectedColor(), face);
  EXPECT_EQ(s.d->ItemIndex(), first);
  EXPECT_EQ(s.d->GetColorValueText(), s.d->Colors().Items(first)->Caption);
}

TEST(ColorPicker, RedTypedQuicklyIsOneLookupAndSlowlyTwo) {
  // Declared before the stage, so the picker runs on this clock from its creation and the clock
  // outlives it.
  ManualClock clock;
  ColorStage s;
  // The keys come at 0, 100 and 200 ms and gather into one search text, which still stands at 300
  // ms.
  for (char c : std::string("RED")) {
    s.d->Perform(WM_KEYDOWN, static_cast<unsigned char>(c), 0);
    clock.Advance(100);
  }
  EXPECT_EQ(s.d->ItemIndex(), 9);
  EXPECT_EQ(s.d->LookupText(), "RED");
  EXPECT_FALSE(s.d->DroppedDown());
  // Brings the time since the first key to 500 ms, and the gathered text is dropped.
  clock.Advance(200);
  EXPECT_EQ(s.d->LookupText(), "");
  // Moves away from Red, so that finding index 9 again must come from the second round of typing.
  s.d->SetItemIndex(0);
  // Over more than half a second: "RE" finds Red, then "D" alone finds nothing and Red stays.
  for (char c : std::string("RED")) {
    s.d->Perform(WM_KEYDOWN, static_cast<unsigned char>(c), 0);
    clock.Advance(260);
  }
  // "D" came only 260 ms after "E" but 520 ms after "R", so a new key does not prolong the wait.
  // It starts a new search text, and as that matches nothing the choice stays.
  EXPECT_EQ(s.d->LookupText(), "D");
  EXPECT_EQ(s.d->ItemIndex(), 9);
}

TEST(ColorPicker, TheListPopupDownMovesByColumnsAClickChoosesEscRestores) {
  ColorStage s;
  s.d->Columns = 4;
  s.d->SetItemIndex(1);
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  TQvCustomItemSelector* list = s.d->ListSelector();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Columns(), 4);
  s.d->Perform(WM_KEYDOWN, VK_DOWN, 0);
  // One row of four columns further: 1 + 4 = 5. The choice changes at once while the pop-up stays
  // open.
  EXPECT_EQ(s.d->ItemIndex(), 5);
  EXPECT_TRUE(s.d->DroppedDown());
  s.d->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(s.d->DroppedDown());
  // Escape goes back to the choice held when the pop-up opened, undoing the move to 5.
  EXPECT_EQ(s.d->ItemIndex(), 1);
  s.d->OpenDropDown();
  // The same list serves the second opening, so the pointer taken earlier is still good. The cell
  // is read after opening, when the list is laid out.
  const TRect r = list->Items().Items(12)->Cell;
  list->Selector()->DispatchMouseDown(TMouseButton::mbLeft, 0, r.Left + 2, r.Top + 2, false);
  EXPECT_FALSE(s.d->DroppedDown());
  // Blue is the high byte of a TColor, so 0xFF0000 is blue and not red.
  EXPECT_EQ(s.d->SelectedColor(), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(s.d->GetColorValueText(), "Blue");
}

TEST(ColorPicker, TheThemePaletteItsSizeRowsKeysAndChoice) {
  ColorStage s;
  s.d->ColorValueText = cvtRGB;
  s.d->SetColorSelectionStyle(csDiscrete);
  s.d->SetSelectionColorStyle(1);
  // RGB 127 is in row 2 and row 6: the opening palette selects the first.
  s.d->SetSelectedColor(RGB(127, 127, 127));
  s.d->OpenDropDown();
  TCustomColorSelector* p = s.d->DiscreteSelector();
  ASSERT_NE(p, nullptr);
  // Six rows of ten boxes, so an index is ten times the row, counted from 0, plus the column.
  ASSERT_EQ(p->Boxes().Count(), 60);
  // The palette's own size: 4 + 10 x 12 + 9 x 4 + 4 + 1 by 4 + 12 + 4 + 5 x 12 + 4, with the border.
  EXPECT_EQ(s.d->DropDownForm()->Width(), 165 + 2 * s.d->DropDownBorderWidth);
  EXPECT_EQ(s.d->DropDownForm()->Height(), 84 + 2 * s.d->DropDownBorderWidth);
  // The last box is in column 9 and row 5. Its left edge is 4 + 9 x (12 + 4) = 148, and its top is
  // 4 + 12 + 4 + 4 x 12 = 68.
  EXPECT_EQ(p->Boxes().Items(59)->BoxRect, Rect(148, 68, 160, 80));
  EXPECT_EQ(p->Boxes().Items(10)->BoxRect.Top, 4 + 12 + 4) << "a gap after the stand-alone row";
  EXPECT_EQ(p->Boxes().Items(20)->BoxRect.Top, p->Boxes().Items(10)->BoxRect.Bottom) << "shade strips touch";
  // Row 2 begins at index 10, so 11 is its second box; the equal colour in row 6 is not taken.
  EXPECT_EQ(p->SelectedIndex(), 11);
  // Down in the open pop-up moves a row of ten.
  s.d->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(p->SelectedIndex(), 21);
  EXPECT_TRUE(s.d->DroppedDown());
  // Hovering a box of row 3 frames it in the hot colours.
  const TRect hot = p->Boxes().Items(23)->BoxRect;
  // Three pixels inside the box, so the hit does not depend on how its edge is treated.
  p->DispatchMouseMove(0, hot.Left + 3, hot.Top + 3);
  EXPECT_EQ(p->HotIndex(), 23);
  ControlPicture pic(p);
  // The hot frame is two pixels thick, with an outer and an inner colour. The selected box has a
  // red one, and both show at the same time.
  EXPECT_EQ(pic.Pixel(hot.Left, hot.Top + 3), RGB(242, 148, 54));
  EXPECT_EQ(pic.Pixel(hot.Left + 1, hot.Top + 3), RGB(255, 226, 148));
  const TRect sel = p->Boxes().Items(21)->BoxRect;
  EXPECT_EQ(pic.Pixel(sel.Left, sel.Top + 3), static_cast<TColor>(0x0000FF));
  // A click on the first box: white, read as RGB.
  const TRect first = p->Boxes().Items(0)->BoxRect;
  // The palette chooses on release, unlike the list, which chooses on press.
  p->DispatchMouseUp(TMouseButton::mbLeft, 0, first.Left + 2, first.Top + 2);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->GetColorValueText(), "Red:255,Green:255,Blue:255");
  // A palette choice leaves no item selected, which is why the text above is the RGB value and not
  // a caption.
  EXPECT_EQ(s.d->ItemIndex(), -1);
  // Closed, with an editable edit, Right does nothing; the next box otherwise.
  s.d->SetEditorEnabled(true);
  p->HandleKey(VK_RIGHT, true, false);
  EXPECT_EQ(p->SelectedIndex(), 0);
  p->HandleKey(VK_RIGHT, false, false);
  EXPECT_EQ(p->SelectedIndex(), 1);
}

TEST(ColorPanels, TheHoneycombsCellsColoursAndHitTest) {
  TForm form(nullptr);
  auto* cube = new TQvColorCubePanel(&form);
  cube->SetParent(&form);
  // The panel sets its own size. Cell 64 sits at its centre, 182 / 2 = 91 and 160 / 2 = 80.
  EXPECT_EQ(cube->Width(), 182);
  EXPECT_EQ(cube->Height(), 160);
  EXPECT_EQ(cube->Cells(64).Color, clWhite);
  EXPECT_EQ(cube->Cells(64).X, 91);
  EXPECT_EQ(cube->Cells(64).Y, 80);
  EXPECT_EQ(cube->Cells(127).Color, static_cast<TColor>(0x2100A5));
  // Cells 1 (55, 20) and 2 (67, 20): the point between is 6 pixels from both.
  EXPECT_EQ(cube->CellAtPos(61, 20), 1);
  EXPECT_EQ(cube->CellAtPos(62, 20), 2);
  EXPECT_EQ(cube->CellAtPos(0, 0), -1);
  form.Show();
  ControlPicture pic(cube);
  // 0x663300 is red 0, green 51 and blue 102, the values that the hint for this cell gives below.
  EXPECT_EQ(pic.Pixel(55, 20), static_cast<TColor>(0x663300));
  EXPECT_EQ(pic.Pixel(91, 80), clWhite);
  EXPECT_EQ(pic.Pixel(67, 21), static_cast<TColor>(0x996633));
  int chosen = 0;
  cube->OnSelect = [&](TObject*) { ++chosen; };
  cube->DispatchMouseDown(TMouseButton::mbLeft, 0, 67, 20, false);
  EXPECT_EQ(cube->SelectedColor(), static_cast<TColor>(0x996633));
  EXPECT_EQ(cube->SelectedIndex(), 2);
  EXPECT_EQ(chosen, 1);
  // Moving changes the hint but not the choice: the press on cell 2 was the only selection.
  cube->DispatchMouseMove(0, 55, 20);
  EXPECT_EQ(cube->Hint(), "Red: 0,  Green: 51,  Blue: 102");
}

// Moving from one cell to another while the first cell's hint shows: that hint goes, so that the
// new cell's text shows at the next pause (the honeycomb's colour values, an item's own hint).
TEST(ColorPanels, MovingOntoAnotherCellReplacesTheShowingHint) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 400);
  auto* cube = new TQvColorCubePanel(&form);
  cube->SetParent(&form);
  auto* selector = new TQvCustomItemSelector(&form);
  selector->SetParent(&form);
  selector->SetBounds(200, 0, 150, 150);
  for (const char* h : {"first", "second"}) {
    TSelectorItem* item = selector->Items().Add();
    item->SetCaption(h);
    item->Hint = h;
  }
  // The cells are computed here, so this must come before their rectangles are read below.
  selector->UpdateLayout();
  selector->Selector()->SetShowHint(true);
  form.Show();
  const TRect a = selector->Items().Items(0)->Cell, b = selector->Items().Items(1)->Cell;
  // Both controls go through the same steps: show the hint at from, move to to, and expect the
  // hint text of the second cell.
  struct Case {
    const char* name;
    TControl* control;
    TPoint from, to;
    std::string hint;
  } cases[] = {
      {"honeycomb", cube, {55, 20}, {67, 20}, "Red: 51,  Green: 102,  Blue: 153"},
      {"item selector", selector->Selector(), {a.Left + 2, a.Top + 2}, {b.Left + 2, b.Top + 2}, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.control->DispatchMouseMove(0, c.from.X, c.from.Y);
    const QPoint at(c.from.X, c.from.Y);
    // Sends the tooltip request directly instead of waiting for the pointer to rest.
    QHelpEvent ask(QEvent::ToolTip, at, c.control->Widget()->mapToGlobal(at));
    QApplication::sendEvent(c.control->Widget(), &ask);
    ASSERT_TRUE(QToolTip::isVisible());
    c.control->DispatchMouseMove(0, c.to.X, c.to.Y);
    // The move itself must hide the old hint. The new text is already set, ready for the next
    // request.
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(c.control->Hint(), c.hint);
  }
}

TEST(ColorPanels, TheSpectrumRunsFromNearWhiteToNearBlackAndClicksTakeTheHotColour) {
  TForm form(nullptr);
  auto* sp = new TQvColorSpectrumPanel(&form);
  sp->SetParent(&form);
  // The form is not shown in this test, so the layout is asked for directly.
  sp->LayoutPanel();
  EXPECT_EQ(sp->Width(), 150);
  EXPECT_EQ(sp->SpectrumImage()->Left(), 11);
  // The two colour fields share the width: 150 less margins of 10 and a gap of 4 leaves 126, or 63
  // each.
  EXPECT_EQ(sp->SelectedRect(), Rect(10, 146, 73, 166));
  EXPECT_EQ(sp->HotRect(), Rect(77, 146, 140, 166));
  for (int x : {0, 40, 90, 127}) {
    sp->ImageMouseMove(x, 0);
    const std::uint32_t c = ColorToRGB(sp->HotColor());
    // Taking the smallest channel shows that all three are near 255, so the top row is close to
    // white in each sampled column.
    EXPECT_GE(std::min({GetRValue(c), GetGValue(c), GetBValue(c)}), 245) << x;
  }
  sp->ImageMouseMove(0, 127);
  // The mask keeps the low byte, which is red, the strong channel in the leftmost column.
  EXPECT_LE(ColorToRGB(sp->HotColor()) & 0xFF, 8u);
  sp->ImageMouseMove(0, 64);
  const TColor middle = sp->HotColor();
  EXPECT_GE(GetRValue(ColorToRGB(middle)), 250) << "the saturated red in the middle row";
  EXPECT_LE(GetGValue(ColorToRGB(middle)), 5);
  int chosen = 0;
  sp->OnSelect = [&](TObject*) { ++chosen; };
  // The press carries no position; it takes the hot colour left by the last move.
  sp->ImageMouseDown();
  EXPECT_EQ(sp->SelectedColor(), middle);
  sp->SetSelectedColor(clBlue);
  sp->ImageMouseDown();  // the mouse has not moved: the same hot colour again
  EXPECT_EQ(sp->SelectedColor(), middle);
  // Two presses, two reports. Setting the colour to blue from code raised none.
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(sp->SpectrumImage()->Cursor(), crEyedropper);
  EXPECT_EQ(CustomCursorHotSpot(crEyedropper), (TPoint{1, 30}));
}

TEST(ColorPicker, CubeAndSpectrumStylesChooseAndClose) {
  ColorStage s;
  s.d->ColorValueText = cvtHex;
  s.d->SetColorSelectionStyle(csColorCube);
  s.d->OpenDropDown();
  ASSERT_NE(s.d->CubePanel(), nullptr);
  // The honeycomb has a fixed size, so its pop-up offers no grip for resizing.
  EXPECT_FALSE(s.d->DropDownForm()->Grip);
  s.d->CubePanel()->DispatchMouseDown(TMouseButton::mbLeft, 0, 91, 80, false);
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->SelectedColor(), clWhite);
  EXPECT_EQ(s.d->GetColorValueText(), "FFFFFF");
  s.d->SetColorSelectionStyle(csSpectrum);
  s.d->OpenDropDown();
  ASSERT_NE(s.d->SpectrumPanel(), nullptr);
  // A panel once created is kept and hidden when the style changes, so the pointer can still be
  // used here.
  EXPECT_FALSE(s.d->CubePanel()->Visible());
  s.d->SpectrumPanel()->ImageMouseMove(0, 64);
  const TColor picked = s.d->SpectrumPanel()->HotColor();
  s.d->SpectrumPanel()->ImageMouseDown();
  EXPECT_FALSE(s.d->DroppedDown());
  EXPECT_EQ(s.d->SelectedColor(), picked);
  // The picked shade matches no default item, so the edit shows its value text.
  EXPECT_EQ(s.d->ItemIndex(), -1);
  EXPECT_EQ(s.d->GetColorValueText(), ColorValueString(picked, cvtHex));
}

TEST(ColorPicker, SwitchingTheStyleWhileOpenShowsAndSizesTheNewContent) {
  ColorStage s;
  s.d->SetColorSelectionStyle(csDiscrete);
  s.d->OpenDropDown();
  ASSERT_TRUE(s.d->DroppedDown());
  // The border lies on both sides of the content, hence twice its width.
  const int border = 2 * s.d->DropDownBorderWidth;
  // The list did not exist until now: the switch has to create it, fill it with the 16 colours and
  // show it in place of the palette without a new opening.
  s.d->SetColorSelectionStyle(csList);
  TQvCustomItemSelector* list = s.d->ListSelector();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Visible()) << "the list shows in the open pop-up";
  EXPECT_FALSE(s.d->DiscreteSelector()->Visible());
  EXPECT_EQ(list->Items().Count(), 16);
  s.d->SetColorSelectionStyle(csColorCube);
  EXPECT_TRUE(s.d->CubePanel()->Visible());
  EXPECT_FALSE(list->Visible());
  // The open pop-up takes the honeycomb's own size of 182 x 160 plus the border, so nothing of the
  // earlier content's size remains.
  EXPECT_EQ(s.d->DropDownForm()->Width(), 182 + border);
  EXPECT_EQ(s.d->DropDownForm()->Height(), 160 + border);
}

TEST(ColorPicker, LoadingGivesTheListTheLoadedColours) {
  ColorStage s;
  // Opening once creates the list with the 16 default colours. Without it there would be no list
  // holding old items for the loading to replace.
  s.d->OpenDropDown();
  s.d->CloseDropDown(true);
  ASSERT_EQ(s.d->ListSelector()->Items().Count(), 16);
  s.d->BeginLoading();
  s.d->Colors().Clear();
  for (TColor c : {clRed, clLime}) s.d->Colors().Add()->Color = c;
  // The end of loading brings the existing list in line with the new colours, although the pop-up
  // is closed and is not opened again.
  s.d->Loaded();
  EXPECT_EQ(s.d->ListSelector()->Items().Count(), 2);
  EXPECT_EQ(s.d->ListSelector()->Items().Items(1)->Color(), clLime);
}
