// The named looks of the drop-downs: the colours each style writes into the edit, the pop-up, the
// bars, the bar buttons, the drop-down button and the pickers' item lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gui/forms.h"
#include "ui/dropdown/colorpicker_dropdown.h"
#include "ui/dropdown/detail_dropdown.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/imagepicker_dropdown.h"
#include "ui/dropdown/item_selector.h"
#include "ui/style/app_styler.h"

// Applies styles to drop-down controls and compares the colours found afterwards with fixed
// values. The first four tests use a bare control without a form, since the colours can be read
// back as soon as SetComponentStyle returns; the last two put controls on a form, for the form
// styler and for real openings of the lists. Where one control goes through several styles the
// order of the calls matters: what one style leaves behind is what the next must overwrite or
// keep. tsCustom is stored and leaves the colours alone, so it shows what came before it.
TEST(DropDownStyles, KeyColoursOfTheStyles) {
  // Colour numbers hold blue, green, red from high byte to low: 0x444648 is RGB(0x48, 0x46, 0x44).
  // A "To" field is the second colour of a gradient pair, and clNone there means the style sets no
  // second colour.
  struct Case {
    DERIRerur style;
    TColor edit, editFont, dropDown, dropDownTo, header, headerTo, headerFont, headerBorder, footerBorder, face,
        faceTo, hot;
  };
  // The fields are not interchangeable even where rows repeat a value. Office 2003 Blue has a
  // black header border but 0x962D00 for the footer, Luna ends the header in 0xFFD2AF but the
  // button face in 0xFFDDC4, and Office 2019 Black gives only the face a second colour.
  const Case cases[] = {
      {tsOffice2003Blue, clWindow, clWindowText, clWhite, clNone, 0xFCE1CB, 0xE0A57D, clBlack, clBlack, 0x962D00,
       0xFCE1CB, 0xE0A57D, 0xEBFDFF},
      {tsOffice2007Luna, clWindow, clWindowText, 0xF3E5DA, 0xF0DED0, 0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF,
       0xFFD2AF, 0xFFEFE3, 0xFFDDC4, 0xEBFDFF},
      {tsWindowsXP, clWindow, clWindowText, clWhite, clNone, clWhite, clBtnFace, clBlack, 0x808080, 0x808080,
       clWhite, clBtnFace, 0xEFD3C6},
      {tsOffice2010Black, clWindow, clWindowText, clWhite, 0xF1EFED, 0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D,
       0x6D6D6D, 0xBFBFBF, 0x919191, 0x8AE3FD},
      {tsOffice2013White, clWindow, clWindowText, clWhite, clNone, clWhite, clNone, clBlack, 0xD4D4D4, 0xD4D4D4,
       clWhite, clNone, 0xFCF0E4},
      {tsOffice2019White, clWhite, 0x444648, clWhite, clNone, clWhite, clNone, 0x5E5E5E, 0xABABAB, 0xABABAB,
       clWhite, clNone, 0xF2E1D5},
      {tsOffice2019Gray, 0xB8BBBE, 0x232425, 0xB8BBBE, clNone, 0xB8BBBE, clNone, 0x232425, 0x808080, 0x808080,
       0xB8BBBE, clNone, 0x969696},
      {tsOffice2019Black, 0x444444, clWhite, 0x444444, clNone, 0x444444, clNone, clWhite, 0x444648, 0x444648,
       0x444444, 0x444444, 0x686868},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // A new control for each style, so a colour the style fails to write cannot pass on a value
    // left by the row before.
    TQvCustomDropDown d(nullptr);
    d.SetComponentStyle(c.style);
    EXPECT_EQ(d.UIStyle(), c.style);
    EXPECT_EQ(d.Color(), c.edit);
    EXPECT_EQ(d.Font().Color(), c.editFont);
    EXPECT_EQ(d.DropDownColor, c.dropDown);
    EXPECT_EQ(d.DropDownColorTo, c.dropDownTo);
    EXPECT_EQ(d.DropDownHeader().Color, c.header);
    EXPECT_EQ(d.DropDownHeader().ColorTo, c.headerTo);
    EXPECT_EQ(d.DropDownHeader().Font().Color(), c.headerFont);
    EXPECT_EQ(d.DropDownHeader().BorderColor, c.headerBorder);
    EXPECT_EQ(d.DropDownFooter().BorderColor, c.footerBorder);
    EXPECT_EQ(d.ButtonAppearance().Color(), c.face);
    EXPECT_EQ(d.ButtonAppearance().ColorTo(), c.faceTo);
    EXPECT_EQ(d.ButtonAppearance().ColorHot(), c.hot);
  }
}

TEST(DropDownStyles, Office2003BorderCasesAndTheCustomStyleKeepColours) {
  TQvCustomDropDown d(nullptr);
  // A marker set by hand: if it is still there after a style, that style did not write the field.
  d.DropDownBorderColor = 0x123456;
  d.SetComponentStyle(tsOffice2003Blue);
  EXPECT_EQ(d.DropDownBorderColor, static_cast<TColor>(0x123456)) << "left as it was";
  // Unlike Blue, Olive does write this border, so the marker gives way to clNone.
  d.SetComponentStyle(tsOffice2003Olive);
  EXPECT_EQ(d.DropDownBorderColor, clNone);
  // Also prepares the custom step: the header's 0x444444 and the button face's 0x363636 expected
  // at the end come from this style.
  d.SetComponentStyle(tsOffice2016Black);
  EXPECT_EQ(d.ButtonAppearance().Font().Color(), static_cast<TColor>(0xA6A6A6));
  // Changed after the style, so the custom step has to keep a colour set by hand as well as those
  // a style wrote.
  d.DropDownColor = 0x010203;
  d.SetComponentStyle(tsCustom);
  EXPECT_EQ(d.UIStyle(), tsCustom);
  EXPECT_EQ(d.DropDownColor, static_cast<TColor>(0x010203));
  EXPECT_EQ(d.DropDownHeader().Color, static_cast<TColor>(0x444444));
  EXPECT_EQ(d.ButtonAppearance().Color(), static_cast<TColor>(0x363636));
}

TEST(DropDownStyles, OnlyTheOffice2019StylesColourTheDropDownButton) {
  TQvCustomDropDown d(nullptr);
  TDropDownEditButton& b = *d.Button();
  // The border tells two cases apart: Office 2019 styles leave this value, while the return to the
  // default look clears it with the other six colours.
  b.ButtonBorderColor = 0x0000AA;
  d.SetComponentStyle(tsOffice2019White);
  EXPECT_EQ(b.ButtonColor, clWhite);
  EXPECT_EQ(b.ButtonColorHot, static_cast<TColor>(0xF2E1D5));
  EXPECT_EQ(b.ButtonColorDown, static_cast<TColor>(0xE3BDA3));
  EXPECT_EQ(b.ArrowColor, static_cast<TColor>(0x444648));
  EXPECT_EQ(b.ArrowColorHot, static_cast<TColor>(0x232425));
  EXPECT_EQ(b.ButtonBorderColor, static_cast<TColor>(0x0000AA)) << "its border stays";
  d.SetComponentStyle(tsOffice2019Black);
  EXPECT_EQ(b.ButtonColor, static_cast<TColor>(0x444444));
  EXPECT_EQ(b.ArrowColorDown, clWhite);
  d.SetComponentStyle(tsWindows10);
  for (TColor c : {b.ButtonColor, b.ButtonColorHot, b.ButtonColorDown, b.ArrowColor, b.ArrowColorHot,
                   b.ArrowColorDown, b.ButtonBorderColor})
    EXPECT_EQ(c, clNone) << "the default look again";
}

TEST(DropDownStyles, ItemListsTakeTheHoverAndSelectionColoursOfTheStyle) {
  TQvImagePickerDropDown d(nullptr);
  // A reference to the picker's own item look, so the checks below read what the latest style
  // wrote.
  TItemAppearance& a = d.ItemAppearance();
  d.SetComponentStyle(tsOffice2007Luna);
  EXPECT_EQ(a.ColorHot, static_cast<TColor>(0xEBFDFF));
  EXPECT_EQ(a.ColorMirrorSelectedTo, static_cast<TColor>(0x7AE1FE));
  EXPECT_EQ(a.BorderColorTop, static_cast<TColor>(0xF4FEFF));
  // Silver has no separate top border, so Luna's 0xF4FEFF must be cleared, not left over.
  d.SetComponentStyle(tsOffice2003Silver);
  EXPECT_EQ(a.BorderColorTop, clNone);
  EXPECT_EQ(a.BorderColor, static_cast<TColor>(0x42AEFE));
  d.SetComponentStyle(tsOffice2010Black);
  EXPECT_EQ(a.BorderColorHot, static_cast<TColor>(0x58CAF1));
  EXPECT_EQ(a.BorderColorSelected, static_cast<TColor>(0x308AC2));
  // Black keeps separate hover and selection borders; Blue has one for all. The same 0x308AC2
  // therefore moves from BorderColorSelected to BorderColor, and the hover border goes back to
  // clNone.
  d.SetComponentStyle(tsOffice2010Blue);
  EXPECT_EQ(a.BorderColorHot, clNone);
  EXPECT_EQ(a.BorderColor, static_cast<TColor>(0x308AC2));
  d.SetComponentStyle(tsOffice2013White);
  EXPECT_EQ(a.ColorSelected, static_cast<TColor>(0xFCE2C8));
  EXPECT_EQ(a.BorderColorSelected, static_cast<TColor>(0xE59D56));
  EXPECT_EQ(a.BorderColorHot, static_cast<TColor>(0xEAB47E));
  d.SetComponentStyle(tsOffice2019Black);
  EXPECT_EQ(a.Font().Color(), clWhite);
  EXPECT_EQ(a.ColorSelectedText, clWhite);
  d.SetComponentStyle(tsCustom);
  EXPECT_EQ(a.Font().Color(), clWhite) << "the custom style keeps the colours";
  d.SetItemAppearanceStyle(nullptr, tsWindows7);  // a null appearance: only the style is stored
  EXPECT_EQ(d.UIStyle(), tsWindows7);
}

TEST(DropDownStyles, AFormStylerRestylesTheDropDownsOnItsForm) {
  TForm form(nullptr);
  auto* styler = new TQvFormStyler(&form);
  auto* colour = new TQvColorPickerDropDown(&form);
  auto* detail = new TQvDetailDropDown(&form);
  colour->SetParent(&form);
  detail->SetParent(&form);
  styler->SetStyle(tsOffice2019Black);
  // The casts give both pointers one type; a braced list of two different pointer types would not
  // compile in this loop.
  for (TQvCustomDropDown* d : {static_cast<TQvCustomDropDown*>(colour), static_cast<TQvCustomDropDown*>(detail)}) {
    EXPECT_EQ(d->UIStyle(), tsOffice2019Black);
    EXPECT_EQ(d->DropDownColor, static_cast<TColor>(0x444444));
    EXPECT_EQ(d->Button()->ButtonColor, static_cast<TColor>(0x444444));
  }
  EXPECT_EQ(colour->ItemAppearance().ColorSelected, static_cast<TColor>(0x828282)) << "the kind's own part";
  EXPECT_EQ(detail->ItemAppearance().ColorSelected, static_cast<TColor>(0x828282));
  // Entry 0 becomes the button colour and entry 1 the border. They get different values so that a
  // swap of the two would show.
  TMetroColors metro = InitMetroColors();
  metro[0] = 0x0000AA;
  metro[1] = 0x00AA00;
  styler->ApplyMetro(metro);
  EXPECT_EQ(colour->Button()->ButtonColor, static_cast<TColor>(0x0000AA));
  EXPECT_EQ(detail->BorderColor, static_cast<TColor>(0x00AA00));
  detail->SetUIStyle(tsOffice2013White);
  EXPECT_EQ(detail->DropDownBorderColor, static_cast<TColor>(0xD4D4D4)) << "the UIStyle setter applies the look";
}

// The pickers' lists show the selection colour style that was set, at every opening: styles 2 and
// 3 are not replaced by the item look's own style 1 when the list takes its copy of that look.
TEST(DropDownStyles, PickerListsShowTheSelectionColourStyleThatWasSet) {
  struct Preset {
    int style;
    TColor selected, selectedTo, border;
  };
  // Both presets differ from each other in all three colours, so a list still showing style 2
  // after the change to 3 fails.
  const Preset presets[] = {{2, 0xFAEEDE, 0xFAE3B4, 0xFDDE99}, {3, 0xF9D8B9, 0xFBCAA2, 0xCEA27D}};
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* detail = new TQvDetailDropDown(&form);
  detail->Items().Add()->Caption = "One";
  auto* colour = new TQvColorPickerDropDown(&form);
  colour->AddDefaultColors();
  auto* image = new TQvImagePickerDropDown(&form);
  image->Items().Add()->Caption = "One";
  // The list is fetched through a function because it has to be read after the pop-up opens; a
  // pointer stored here would be taken before the first opening. The function also hides that the
  // colour picker names its getter differently.
  struct Kind {
    const char* name;
    TQvCustomDropDown* d;
    std::function<TQvCustomItemSelector*()> list;
  };
  const Kind kinds[] = {{"detail", detail, [&] { return detail->Selector(); }},
                        {"colour", colour, [&] { return colour->ListSelector(); }},
                        {"image", image, [&] { return image->Selector(); }}};
  for (const Kind& k : kinds) k.d->SetParent(&form);
  form.Show();
  for (const Kind& k : kinds) {
    for (const Preset& p : presets) {
      SCOPED_TRACE(std::string(k.name) + " style " + std::to_string(p.style));
      k.d->SetSelectionColorStyle(p.style);
      // The second opening repeats the checks on a list that has been shown before, where a fresh
      // copy of the look could bring back style 1.
      for (int opening = 0; opening < 2; ++opening) {
        k.d->DoDropDown();
        ASSERT_TRUE(k.d->DroppedDown());
        ASSERT_NE(k.list(), nullptr);
        // This is the list's own look, not the drop-down's, which would hold the right style even
        // if the copy went wrong.
        const TItemAppearance& a = k.list()->ItemAppearance();
        EXPECT_EQ(a.SelectionStyle(), p.style);
        EXPECT_EQ(a.ColorSelected, p.selected);
        EXPECT_EQ(a.ColorSelectedTo, p.selectedTo);
        EXPECT_EQ(a.BorderColor, p.border);
        // Closing makes the next DoDropDown a new opening; false closes without the cancel that
        // puts the old text back.
        k.d->CloseDropDown(false);
      }
    }
  }
}
