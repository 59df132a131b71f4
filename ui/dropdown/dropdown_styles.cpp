// The named looks of the drop-downs: edit, pop-up, header and footer bars, bar buttons and the
// drop-down button for each style, and the hover and selection colours of the pickers' item lists.
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_button.h"
#include "ui/dropdown/item_selector.h"

namespace {

// Marks a table entry that leaves the target as it is; Put and the font tests look for it. clNone
// is something else: it is stored like a colour and replaces what was there, so the two can't be
// swapped in a row.
constexpr TColor kKeep = static_cast<TColor>(0x7FFFFFFF);
constexpr TColor W = 0xFFFFFF;
// The system colour of an inactive window caption.
constexpr TColor kInactiveCaption = static_cast<TColor>(0x80000003);

// Pop-up and bars: the pop-up's colours and border, then the header's and the footer's colour,
// gradient end, font colour and border.
struct BarsRow {
  // The rows are brace lists filled by position, and the fields share one type. Moving or adding a
  // field here therefore shifts the colours without a compile error, unless Bars and the two
  // written-out rows of kBars are changed with it.
  TColor dropDown, dropDownTo, dropDownBorder;
  TColor header, headerTo, headerFont, headerBorder;
  TColor footer, footerTo, footerFont, footerBorder;
};

// A row where header and footer look alike.
constexpr BarsRow Bars(TColor D, TColor DTo, TColor DBorder, TColor C, TColor CTo, TColor Font, TColor Border) {
  // The last four arguments go in twice, first for the header, then for the footer. Two rows of
  // kBars can't use this and are written out: 2003 Blue, whose header border is clBlack but whose
  // footer border is 0x962D00, and Vista, whose footer runs the header's gradient the other way,
  // from 0xFFFAF0 to 0xFFFDF9.
  return {D, DTo, DBorder, C, CTo, Font, Border, C, CTo, Font, Border};
}

// Indexed by the style's ordinal.
constexpr BarsRow kBars[27] = {
    {W, clNone, kKeep, 0xFCE1CB, 0xE0A57D, clBlack, clBlack, 0xFCE1CB, 0xE0A57D, clBlack, 0x962D00},  // 2003 Blue
    Bars(W, clNone, kKeep, 0xECE2E1, 0xB39698, clBlack, 0x947C7C),                                    // 2003 Silver
    Bars(W, clNone, clNone, 0xCFF0EA, 0x8CC0B1, clBlack, 0x588060),                                   // 2003 Olive
    Bars(0xF2F2F2, 0xF2F2F2, clNone, 0x808080, 0x808080, W, 0x808080),                                // 2003 Classic
    Bars(0xF3E5DA, 0xF0DED0, clNone, 0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF),                         // 2007 Luna
    Bars(W, clNone, clNone, 0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C),                                  // 2007 Obsidian
    Bars(W, clNone, kKeep, W, clBtnFace, clBlack, 0x808080),                                          // Windows XP
    Bars(0xF5F9FA, 0xF5F9FA, clNone, 0xEBEEEF, 0x7E9898, W, 0x962D00),                                // Whidbey
    Bars(kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep),                                            // custom
    Bars(0xF8F4F1, 0xF0E8E3, clNone, 0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F),                         // 2007 Silver
    {W, W, 0x979797, 0xFFFDF9, 0xFFFAF0, clBlack, 0xFCF2DA, 0xFFFAF0, 0xFFFDF9, clBlack, 0xFCF2DA},   // Vista
    Bars(W, W, 0x979797, 0xFDFBFA, 0xFDF3EB, clBlack, 0xFBD6B8),                                      // Windows 7
    Bars(W, W, 0x808080, clBtnFace, clBtnFace, clBlack, clNone),                                      // Terminal
    Bars(W, 0xF1EFED, 0xEDEDEC, 0xFDF6EF, 0xF0DAC7, 0x5B391E, 0xC7B29F),                              // 2010 Blue
    Bars(W, 0xF1EFED, 0xEDEDEC, W, 0xEDE5E0, 0x5B391E, 0xD2CDC8),                                     // 2010 Silver
    Bars(W, 0xF1EFED, 0xEDEDEC, 0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D),                              // 2010 Black
    Bars(W, W, 0xE4E3E2, 0xF7F6F5, 0xF7F6F5, clBlack, 0xE4E3E2),                                      // Windows 8
    Bars(W, clNone, 0xD4D4D4, W, clNone, clBlack, 0xD4D4D4),                                          // 2013 White
    Bars(W, clNone, 0xD4D4D4, 0xF6F6F6, clNone, clBlack, 0xC6C6C6),                                   // 2013 Light Gray
    Bars(W, clNone, 0xD4D4D4, 0xE5E5E5, clNone, clBlack, 0xABABAB),                                   // 2013 Gray
    Bars(W, W, 0xE4E3E2, 0xF7F6F5, 0xF7F6F5, clBlack, 0xE4E3E2),                                      // Windows 10
    Bars(W, clNone, 0xD4D4D4, W, clNone, 0x505050, 0xD4D4D4),                                         // 2016 White
    Bars(0xB2B2B2, clNone, 0x444444, 0x444444, clNone, 0xF0F0F0, 0x444444),                           // 2016 Gray
    Bars(0x363636, clNone, 0x444444, 0x444444, clNone, 0xF0F0F0, 0x444444),                           // 2016 Black
    Bars(W, clNone, 0xC4C6C8, W, clNone, 0x5E5E5E, 0xABABAB),                                         // 2019 White
    Bars(0xB8BBBE, clNone, 0x666666, 0xB8BBBE, clNone, 0x232425, 0x808080),                           // 2019 Gray
    Bars(0x444444, clNone, 0xADB0B3, 0x444444, clNone, W, 0x444648),                                  // 2019 Black
};

// The bar buttons' look: font colour (kKeep: the window text colour stays), face, hot, down,
// disabled and latched colours with their gradient ends and borders.
struct ButtonRow {
  // Sixteen values, again filled by position. In the font column alone kKeep has a meaning;
  // PaintButtons passes the other fifteen on untested, so a kKeep there would be set as if it were
  // a colour.
  TColor font, color, colorTo, border, hot, hotTo, borderHot, down, downTo, borderDown, disabled, disabledTo,
      borderDisabled, latched, latchedTo, borderLatched;
};

// The Office 2003 and 2007 family: a face of its own, the rest shared.
constexpr ButtonRow Office(TColor Color, TColor ColorTo) {
  // The normal state has no border, and the hot, down, disabled and latched colours are fixed. A
  // style gives just its face: 2003 Blue passes 0xFCE1CB and 0xE0A57D, the same pair as its bars
  // in kBars, so a button at rest matches the bar under it.
  return {kKeep,    Color,    ColorTo,  clNone,   0xEBFDFF, 0xACECFF, 0x99CEDB, 0xAAD9FF,
          0x6EBBFF, 0x42AEFE, 0xF2F2F2, 0xB6B6B6, 0x808080, 0x76AFF1, 0x4190F3, 0x45667B};
}

// The Office 2010 family: the bar's face and border.
constexpr ButtonRow Office2010(TColor Color, TColor ColorTo, TColor Border) {
  // Only the face and the disabled state run to a second colour here; the hot, down and latched
  // fills have clNone as their end. The normal border, absent in Office, comes from the caller.
  return {kKeep,  Color,    ColorTo,  Border,   0x8AE3FD, clNone, 0x58CAF1, 0x6CD0FF,
          clNone, 0x308AC2, 0xF2F2F2, 0xB6B6B6, 0x808080, 0x45E1FE, clNone, 0x4FA0CE};
}

// The flat styles: one face colour, no gradients.
constexpr ButtonRow Flat(TColor Font, TColor Color, TColor Border, TColor Hot, TColor BorderHot, TColor Down,
                         TColor BorderDown, TColor Disabled, TColor BorderDisabled, TColor Latched,
                         TColor BorderLatched) {
  // All five gradient ends are clNone, so each state is a fill and a border. A style without a
  // visible frame passes the same value for both: 2016 White has 0xF2E1D5 as hot fill and as hot
  // border. 2019 Black is written out in full in kButtons because its row repeats the fill colour
  // in most gradient ends, which this helper can't express.
  return {Font,   Color,    clNone,   Border,         Hot,     clNone,  BorderHot,    Down,
          clNone, BorderDown, Disabled, clNone, BorderDisabled, Latched, clNone, BorderLatched};
}

// Indexed by the style's ordinal like kBars, so both tables need the same 27 rows in the same
// order, and a new style needs a row in each. The custom row is all zeros, not kKeep: PaintButtons
// would turn everything black with it. It is not reached, because SetComponentStyle returns for
// tsCustom before it reads a table.
constexpr ButtonRow kButtons[27] = {
    Office(0xFCE1CB, 0xE0A57D),  // 2003 Blue
    Office(0xECE2E1, 0xB39698),  // 2003 Silver
    Office(0xCFF0EA, 0x8CC0B1),  // 2003 Olive
    {kKeep, 0xD8D5D2, 0xD8D5D2, 0x808080, 0xD2BDB6, 0xD2BDB6, 0x6A240A, 0xB59285, 0xB59285, 0x6A240A, 0xD8D5D2,
     0xD8D5D2, 0x808080, 0xB59285, 0xB59285, 0x6A240A},  // 2003 Classic
    Office(0xFFEFE3, 0xFFDDC4),  // 2007 Luna
    Office(0xF2F1F0, 0xC9C2BD),  // 2007 Obsidian
    {kKeep, W, clBtnFace, clNone, 0xEFD3C6, 0xEFD3C6, clHighlight, kInactiveCaption, kInactiveCaption, clHighlight,
     0xB6B6B6, 0xB6B6B6, 0x808080, 0xB9D8DC, 0xB9D8DC, clBlack},  // Windows XP
    Office(W, 0xDFEDF0),         // Whidbey
    {},                          // custom
    Office(0xF9F8F8, 0xE4E2DF),  // 2007 Silver
    {kKeep, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, 0xFCEFD4, 0xFDE7BF, 0xDBCE99, 0xF2F2F2,
     0xE6E6E6, 0xB6B6B6, 0xFCEFD4, 0xFDE7BF, 0xDBCE99},  // Vista
    {kKeep, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xF2F2F2,
     0xE6E6E6, 0xB6B6B6, 0xFCEBDC, 0xFCDBC1, 0xCEA27D},  // Windows 7
    {kKeep, clBtnFace, clBtnFace, 0x808080, clSilver, clSilver, 0x808080, clHighlight, clHighlight, 0x808080,
     clBtnFace, clBtnFace, 0x808080, clSilver, clSilver, clBlack},  // Terminal
    Office2010(0xFDF6EF, 0xF0DAC7, 0xC7B29F),                      // 2010 Blue
    Office2010(W, 0xEDE5E0, 0xD2CDC8),                             // 2010 Silver
    Office2010(0xBFBFBF, 0x919191, 0xD7D7D6),                      // 2010 Black
    Flat(kKeep, 0xF7F6F5, 0xE4E3E2, 0xF7E6CD, 0xF9CC99, 0xF7E0C9, 0xE4A262, 0xF7F7F7, 0xDEDEDE, 0xF7E0C9,
         0xE4A262),  // Windows 8
    Flat(kKeep, W, 0xD4D4D4, 0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xE59D56, 0xEEEEEE, 0xACACAC, 0xFF9933,
         0xFF9933),  // 2013 White
    Flat(kKeep, 0xF6F6F6, 0xC6C6C6, 0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xE59D56, 0xEEEEEE, 0xACACAC, 0xFF9933,
         0xFF9933),  // 2013 Light Gray
    Flat(kKeep, 0xE5E5E5, 0xABABAB, 0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xE59D56, 0xEEEEEE, 0xACACAC, 0xFF9933,
         0xFF9933),  // 2013 Gray
    Flat(kKeep, 0xF7F6F5, 0xE4E3E2, 0xF7E6CD, 0xF9CC99, 0xF7E0C9, 0xE4A262, 0xF7F7F7, 0xDEDEDE, 0xF7E0C9,
         0xE4A262),  // Windows 10
    Flat(kKeep, W, 0xD4D4D4, 0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xE3BDA3, W, 0xD4D4D4, 0xF2D5C2, 0xF2D5C2),  // 2016 White
    Flat(kKeep, 0xB2B2B2, 0x444444, 0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xE3BDA3, 0xB2B2B2, 0x444444, 0xF2D5C2,
         0xF2D5C2),  // 2016 Gray
    Flat(0xA6A6A6, 0x363636, 0x444444, 0x6A6A6A, 0x6A6A6A, 0x444444, 0x444444, 0x363636, 0x444444, 0x575757,
         0x575757),  // 2016 Black
    Flat(0x444648, W, 0xD4D4D4, 0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xE3BDA3, W, 0xD4D4D4, 0xF2D5C2,
         0xF2D5C2),  // 2019 White
    Flat(0x232425, 0xB8BBBE, 0x808080, 0x969696, 0x969696, 0x666666, 0x666666, 0xB8BBBE, 0x808080, 0x969696,
         0x969696),  // 2019 Gray
    {W, 0x444444, 0x444444, 0x686868, 0x686868, 0x686868, 0xB5B5B5, 0x828282, 0x828282, 0x828282, 0x444444, clNone,
     0xC4C4C4, 0x686868, 0x686868, 0x828282},  // 2019 Black
};

// Takes the field by reference, so it works on plain fields only and no setter runs. Whoever uses
// it has to announce the change afterwards, as SetComponentStyle does at its end.
void Put(TColor& Field, TColor Value) {
  if (Value != kKeep) Field = Value;
}

// A template because header and footer settings need only share the names used here: the fields
// Color, ColorTo and BorderColor, and a Font() with SetColor.
template <class Appearance>
void PaintBar(Appearance& A, TColor Color, TColor ColorTo, TColor Font, TColor Border) {
  Put(A.Color, Color);
  Put(A.ColorTo, ColorTo);
  // The font colour goes through a setter and offers no field to hand to Put, so the kKeep test is
  // repeated here.
  if (Font != kKeep) A.Font().SetColor(Font);
  Put(A.BorderColor, Border);
}

void PaintButtons(TQvButtonAppearance& A, const ButtonRow& R) {
  // The reset comes first so that a font colour of the previous style does not linger. After 2016
  // Black, which sets 0xA6A6A6, a change to Windows 10 finds kKeep in the font column and ends
  // with clWindowText instead of the old grey.
  A.Font().SetColor(clWindowText);
  if (R.font != kKeep) A.Font().SetColor(R.font);
  A.SetColor(R.color);
  A.SetColorTo(R.colorTo);
  A.SetBorderColor(R.border);
  A.SetColorHot(R.hot);
  A.SetColorHotTo(R.hotTo);
  A.SetBorderColorHot(R.borderHot);
  A.SetColorDown(R.down);
  A.SetColorDownTo(R.downTo);
  A.SetBorderColorDown(R.borderDown);
  A.SetColorDisabled(R.disabled);
  A.SetColorDisabledTo(R.disabledTo);
  A.SetBorderColorDisabled(R.borderDisabled);
  A.SetColorLatched(R.latched);
  A.SetColorLatchedTo(R.latchedTo);
  A.SetBorderColorLatched(R.borderLatched);
}

// The drop-down button's own colours: only the Office 2019 looks give it some (their border stays).
void PaintDropDownButton(TDropDownEditButton& B, DERIRerur Style) {
  struct Colours {
    TColor button, hot, down, arrow, arrowHot, arrowDown;
  };
  // The starting value stands for the styles without a case of their own. Since all six colours
  // are written below in any case, going from a 2019 look to another style clears what the 2019
  // look had set.
  Colours c{clNone, clNone, clNone, clNone, clNone, clNone};
  switch (Style) {
    // The face, hot and down values of the three cases equal those of the same style's row in
    // kButtons, and the resting arrow has that row's font colour. Change both places together, or
    // the drop-down button will differ from the bar buttons.
    case tsOffice2019White: c = {W, 0xF2E1D5, 0xE3BDA3, 0x444648, 0x232425, 0x232425}; break;
    case tsOffice2019Gray: c = {0xB8BBBE, 0x969696, 0x666666, 0x232425, 0x232425, 0x232425}; break;
    case tsOffice2019Black: c = {0x444444, 0x686868, 0x828282, W, W, W}; break;
    default: B.ButtonBorderColor = clNone; break;
  }
  B.ButtonColor = c.button;
  B.ButtonColorHot = c.hot;
  B.ButtonColorDown = c.down;
  B.ArrowColor = c.arrow;
  B.ArrowColorHot = c.arrowHot;
  B.ArrowColorDown = c.arrowDown;
  // The colours above are plain fields, so the inner button has to be told to repaint. It may be
  // null; the colours are stored all the same.
  if (B.SpeedButton() != nullptr) B.SpeedButton()->Invalidate();
}

// The item list colours of the style families.
struct ItemRow {
  // Seventeen values filled by position, as in the other row types. None of the rows uses kKeep,
  // and SetItemAppearanceStyle copies them without testing for it, so an entry that should show
  // nothing is clNone.
  TColor hot, hotTo, mirrorHot, mirrorHotTo, selected, selectedTo, mirrorSelected, mirrorSelectedTo, border,
      borderTop, borderBottom, edge, borderHot, borderSelected, hotText, selectedText, font;
};

constexpr ItemRow Office2003Items() {
  return {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x7AE1FE, 0x42AEFE,
          clNone,   clNone,   clNone,   clNone,   clNone,   clBlack,  clBlack,  clBlack};
}

constexpr ItemRow Office2007Items() {
  // The 2007 looks are the 2003 ones plus a top line, a bottom line and an edge colour. A change
  // to the 2003 items therefore changes the 2007 items too.
  ItemRow r = Office2003Items();
  r.borderTop = 0xF4FEFF;
  r.borderBottom = 0xCAF8FF;
  r.edge = 0xC3D9DF;
  return r;
}

// The mirror pair is the main pair reversed: hot runs from 0xD9F9FD to 0x8AE3FD and then back.
// Black decides where the borders go: Blue and Silver have the one common border 0x308AC2, while
// Black has no common border but one for hot, 0x58CAF1, and one for selected, 0x308AC2.
constexpr ItemRow Office2010Items(bool Black) {
  return {0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF,
          Black ? clNone : 0x308AC2, clNone, clNone, clNone, Black ? 0x58CAF1 : clNone,
          Black ? 0x308AC2 : clNone, clBlack, clBlack, clBlack};
}

// Plain hot and selected fills with borders of their own.
constexpr ItemRow FlatItems(TColor Hot, TColor BorderHot, TColor Selected, TColor BorderSelected, TColor Text) {
  // BorderSelected fills both the common border and the selected one, and Text serves normal, hot
  // and selected items alike. That is why the two dark styles pass W: their normal items also have
  // to be readable on the dark pop-up, which is 0x363636 for 2016 Black.
  return {Hot,    clNone, clNone, clNone,    Selected,       clNone, clNone, clNone, BorderSelected,
          clNone, clNone, clNone, BorderHot, BorderSelected, Text,   Text,   Text};
}

// Chosen by case, not by ordinal, so the order of the styles does not matter here. A style without
// a case falls through to the 2013 colours without any sign; tsCustom would too, but
// SetItemAppearanceStyle stops it earlier.
ItemRow ItemsOf(DERIRerur Style) {
  switch (Style) {
    case tsOffice2003Blue:
    case tsOffice2003Silver:
    case tsOffice2003Olive:
    case tsWhidbey: return Office2003Items();
    case tsOffice2007Luna:
    case tsOffice2007Obsidian:
    case tsOffice2007Silver: return Office2007Items();
    case tsWindowsXP:
      // The selected fill and the selected text are both system colours, clHighlight with
      // clHighlightText, so they change together with the user's colour scheme. A fixed text
      // colour could become unreadable on it. Terminal does the same.
      return {0xEFD3C6, clNone, clNone, clNone, clHighlight, clNone, clNone, clNone, clHighlight,
              clNone,   clNone, clNone, clNone, clNone,      clBlack, clHighlightText, clBlack};
    case tsOffice2003Classic:
      return {0xD2BDB6, clNone, clNone, clNone, 0xB59285, clNone, clNone, clNone, 0x808080,
              clNone,   clNone, clNone, clNone, clNone,   clBlack, clBlack, clBlack};
    case tsTerminal:
      return {clSilver, clNone, clNone, clNone, clHighlight, clNone, clNone, clNone, 0x808080,
              clNone,   clNone, clNone, clNone, clNone,      clBlack, clHighlightText, clBlack};
    case tsWindowsVista:
      return {0xFFFDF9, 0xFFFAF0, clNone, clNone, 0xFEF9F0, 0xFDF0D7, clNone, clNone, 0xFEDF9A,
              0xFFFDF9, 0xFDF0D7, 0xFCF2DA, clNone, clNone, clBlack, clBlack, clBlack};
    case tsWindows7:
      return {0xFDFBFA, 0xFDF3EB, clNone, clNone, 0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xCEA27D,
              0xFDF4EB, 0xFDEADB, 0xE0C5AE, clNone, clNone, clBlack, clBlack, clBlack};
    case tsOffice2010Blue:
    case tsOffice2010Silver: return Office2010Items(false);
    case tsOffice2010Black: return Office2010Items(true);
    case tsWindows8:
    case tsWindows10: return FlatItems(0xF7E6CD, 0xF9CC99, 0xF7E0C9, 0xE4A262, clBlack);
    case tsOffice2016White:
    case tsOffice2016Gray:
    case tsOffice2019White: return FlatItems(0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xE3BDA3, clBlack);
    case tsOffice2019Gray: return FlatItems(0x969696, 0x969696, 0x666666, 0x666666, clBlack);
    case tsOffice2016Black: return FlatItems(0x6A6A6A, 0x6A6A6A, 0x444444, 0x444444, W);
    case tsOffice2019Black: return FlatItems(0x686868, 0x686868, 0x828282, 0x828282, W);
    default: return FlatItems(0xFCF0E4, 0xEAB47E, 0xFCE2C8, 0xE59D56, clBlack);  // the Office 2013 looks
  }
}

}  // namespace

void TQvCustomDropDown::SetComponentStyle(DERIRerur Style) {
  uiStyle_ = Style;
  // Custom records the style and changes no colour, so whatever was set before, by a style or by
  // hand, stays in place.
  if (Style == tsCustom) return;
  // The edit.
  TColor color = clWindow, text = clWindowText;
  // Only the 2019 looks colour the edit. The other styles bring back the window colours, which
  // also undoes an earlier 2019 look: after 2019 Black the edit goes from 0x444444 back to
  // clWindow.
  switch (Style) {
    case tsOffice2019White: color = W; text = 0x444648; break;
    case tsOffice2019Gray: color = 0xB8BBBE; text = 0x232425; break;
    case tsOffice2019Black: color = 0x444444; text = W; break;
    default: break;
  }
  SetColor(color);
  Font().SetColor(text);
  // The pop-up and its bars.
  const BarsRow& bars = kBars[Style];
  Put(DropDownColor, bars.dropDown);
  Put(DropDownColorTo, bars.dropDownTo);
  // With kKeep the result depends on the style before. Going from Windows 7 to 2003 Blue leaves
  // the border at 0x979797, whereas going from Windows 7 to 2007 Luna sets it to clNone.
  Put(DropDownBorderColor, bars.dropDownBorder);
  PaintBar(header_, bars.header, bars.headerTo, bars.headerFont, bars.headerBorder);
  PaintBar(footer_, bars.footer, bars.footerTo, bars.footerFont, bars.footerBorder);
  // The bar buttons and the drop-down button.
  PaintButtons(buttonAppearance_, kButtons[Style]);
  if (button_ != nullptr) PaintDropDownButton(*button_, Style);
  // These come after the bars and the bar buttons have all their new colours. Most of the values
  // were written straight into fields, which raises no notice, so leaving these calls out could
  // leave the old look on screen.
  HeaderChanged();
  FooterChanged();
  Invalidate();
}

void TQvCustomDropDown::SetItemAppearanceStyle(TItemAppearance* Appearance, DERIRerur Style) {
  // The style is recorded before the null test, so a call without an appearance still changes
  // uiStyle_. Unlike SetComponentStyle, this touches neither the edit nor the pop-up and its bars.
  uiStyle_ = Style;
  if (Appearance == nullptr || Style == tsCustom) return;
  const ItemRow r = ItemsOf(Style);
  TItemAppearance& a = *Appearance;
  // A full copy: all the fields below are overwritten, with clNone where the style has no such
  // colour, so nothing of the previous style shows through.
  a.ColorHot = r.hot;
  a.ColorHotTo = r.hotTo;
  a.ColorMirrorHot = r.mirrorHot;
  a.ColorMirrorHotTo = r.mirrorHotTo;
  a.ColorSelected = r.selected;
  a.ColorSelectedTo = r.selectedTo;
  a.ColorMirrorSelected = r.mirrorSelected;
  a.ColorMirrorSelectedTo = r.mirrorSelectedTo;
  a.BorderColor = r.border;
  a.BorderColorTop = r.borderTop;
  a.BorderColorBottom = r.borderBottom;
  a.EdgeColor = r.edge;
  a.BorderColorHot = r.borderHot;
  a.BorderColorSelected = r.borderSelected;
  a.ColorHotText = r.hotText;
  a.ColorSelectedText = r.selectedText;
  a.Font().SetColor(r.font);
}
