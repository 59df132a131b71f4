// The grid's looks and colour styles: each writes a coherent set of colours into the grid, its
// control look, sort header and search bar and the fixed-cell colours painting reads.
#include <algorithm>
#include <cmath>

#include "platform/graphics/resources.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/style/paint_utils.h"
#include "ui/style/theme.h"
#include "ui/grid/string_grid.h"

namespace {
// #RRGGBB as a colour value.
constexpr TColor Hex(std::uint32_t RRGGBB) {
  // The bytes are passed to RGB as red, green, blue, so literals read like web colours:
  // Hex(0xFF9C69) gives red 0xFF, green 0x9C and blue 0x69. The value RGB packs has red in its low
  // byte, the reverse of the literal, so a bare literal must not stand in for a TColor.
  return RGB(static_cast<std::uint8_t>(RRGGBB >> 16), static_cast<std::uint8_t>(RRGGBB >> 8),
             static_cast<std::uint8_t>(RRGGBB));
}

// Each channel times (100 + Percent) / 100, rounded, at most 255; clNone comes out white.
TColor Lighten(TColor Color, int Percent) {
  // clNone means that no application colour was given. SetUIStyle passes it, so the hover and
  // pressed cells of the 2016 and 2019 styles then come out plain white.
  if (Color == clNone) return clWhite;
  // System colours such as clBtnFace are not channel values, so they are resolved before the bytes
  // are taken apart.
  const std::uint32_t c = ColorToRGB(Color);
  auto ch = [&](int shift) {
    // With 60 percent, 0x4A78B0 gives 74 * 1.6 = 118, 120 * 1.6 = 192 and 176 * 1.6 = 282, cut to
    // 255, so the result is 0x76C0FF. Without the cut the cast would wrap to a dark value. A
    // channel of 0 stays 0, so black does not get lighter.
    const long v = std::lround(((c >> shift) & 0xFF) * (100.0 + Percent) / 100.0);
    return static_cast<std::uint8_t>(std::min(255L, v));
  };
  return RGB(ch(0), ch(8), ch(16));
}

// Two gradients, a main one and a mirror one. Braced lists fill the members in this order, and
// clNone in the last two means the style sets no mirror gradient.
struct Quad {
  TColor From, To, MirrorFrom, MirrorTo;
};
}  // namespace

void TQvStringGrid::GetLookName(TGridLook ALook, std::string& Name) {
  static const char* const kNames[] = {"Standard", "Soft",          "Classic",   "ZUV",      "Windows XP",
                                       "ListView", "Windows Vista", "Windows 7", "Office2007"};
  // The look is the index, so the names must stand in the order of the enum, one for each value
  // below glCustom. For glCustom, or a value out of range, Name keeps what the caller put in it.
  if (ALook >= glStandard && ALook < glCustom) Name = kNames[ALook];
}

// Sets a look together with its colours. The Vista, Windows 7 and Office 2007 looks take theirs
// from ApplyStyleColors, whose steps call SetLook in turn; the other looks but glCustom write
// theirs here. Setting the look already in use changes nothing, so a caller cannot count on this
// method to restore colours.
void TQvStringGrid::SetLook(TGridLook Value) {
  if (Value == Look) return;
  // Stored before any colours are applied: ApplyStyleColors calls SetLook again with this same
  // value, and the test above must then end that inner call. Stored later, the two would call each
  // other without end.
  Look = Value;
  TControlLook& cl = *ControlLook();
  // A named look first drops the fixed colours of the look before it. glCustom keeps them, which
  // lets the 2019 styles write their own colours over what is there.
  if (Value != glCustom) {
    cl.SetFixedGradientFrom(clNone);
    cl.SetFixedGradientTo(clNone);
    cl.SetFixedGradientMirrorFrom(clNone);
    cl.SetFixedGradientMirrorTo(clNone);
    lookColors_.Fixed = lookColors_.FixedTo = lookColors_.FixedMirror = lookColors_.FixedMirrorTo = clNone;
    SortSettings()->SetHeaderColor(clNone);
  }
  if (Value == glVista || Value == glWin7 || Value == glOffice2007) {
    const DERIRerur style = Value == glVista ? tsWindowsVista : Value == glWin7 ? tsWindows7 : tsOffice2007Luna;
    ApplyStyleColorsDefault(style);
    // Styles that borrow a look, such as Office 2010 borrowing glOffice2007, get UIStyle changed
    // here to the look's own style. ApplyUIStyle therefore writes UIStyle once more at its end.
    UIStyle = style;
    SetSelectionLook(Value == glVista ? 1 : Value == glWin7 ? 2 : 3);
  } else if (Value != glCustom && !SettingsLoading()) {
    // While settings load, none of the colours in this branch are written. At design time the
    // grid's colours are, but the editors keep their style.
    if (!SettingsDesigning()) SetEditorsUIStyle(tsWindowsXP);
    SetSelectionLook(0);
    if (Value == glStandard || Value == glSoft || Value == glClassic) {
      SetFixedColor(clBtnFace);
      cl.SetFixedGradientFrom(clBtnFace);
      cl.SetFixedGradientTo(clNone);
    } else {
      cl.SetFixedGradientFrom(clWhite);
      cl.SetFixedGradientTo(clBtnFace);
    }
    SetGridFixedLineColor(Hex(0x808080));
    cl.SetFixedGradientMirrorFrom(clNone);
    cl.SetFixedGradientMirrorTo(clNone);
    lookColors_.FixedMirror = lookColors_.FixedMirrorTo = clNone;
    SetGridLineColor(Hex(0xC0C0C0));
    // glZUV and glXP share a pale blue selection with black text and their own hover and pressed
    // gradients. The remaining looks of this branch use the system's highlight colours.
    if (Value != glZUV && Value != glXP) {
      ActiveCellColor = Hex(0x808080);
      ActiveCellColorTo = clNone;
      SelectionColor = clHighlight;
      SelectionTextColor = clHighlightText;
      SearchFooter()->SetColor(clBtnFace);
      SearchFooter()->SetColorTo(clBtnFace);
    } else {
      ActiveCellColor = Hex(0xB6CAEA);
      ActiveCellColorTo = clNone;
      SelectionColor = Hex(0xB6CAEA);
      SelectionColorTo = clNone;
      SelectionTextColor = clBlack;
      cl.SetFixedGradientFrom(clWhite);
      // Replaces the end colour written for both further up: glXP ends in the button face, glZUV
      // in silver.
      cl.SetFixedGradientTo(Value == glXP ? clBtnFace : clSilver);
      SearchFooter()->SetColor(lookColors_.Fixed);
      SearchFooter()->SetColorTo(lookColors_.FixedTo);
      cl.SetFixedGradientHoverFrom(Hex(0xD1D0CF));
      cl.SetFixedGradientHoverTo(Hex(0xC8C6BE));
      cl.SetFixedGradientHoverMirrorFrom(Hex(0xC8C6BE));
      cl.SetFixedGradientHoverMirrorTo(Hex(0xBFBCAB));
      cl.SetFixedGradientDownFrom(Hex(0x888786));
      cl.SetFixedGradientDownTo(Hex(0x7E7C73));
      cl.SetFixedGradientDownMirrorFrom(Hex(0x7E7C73));
      cl.SetFixedGradientDownMirrorTo(Hex(0x767362));
    }
  }
  // Done for glCustom too, and it ends the metro scroll bars. ApplyMetroStyle has to choose
  // ssMetro after its call to SetLook for this reason.
  SetScrollType(ssNormal);
  if (Value != glCustom) SetBorderColor(Hex(0x7F9DB9));
  Invalidate();
}

void TQvStringGrid::ApplyStyleColorsDefault(DERIRerur Style) { ApplyStyleColors(Style, clNone); }

void TQvStringGrid::SetUIStyle(DERIRerur Style) { ApplyUIStyle(Style, clNone); }

// Applies a style to the grid and, outside design time, to its editors. AppColor matters only to
// the 2016 and 2019 styles; clNone stands for no application colour. tsCustom is just recorded and
// leaves the colours as they are.
void TQvStringGrid::ApplyUIStyle(DERIRerur Style, TColor AppColor) {
  UIStyle = Style;
  if (Style == tsCustom) return;
  ApplyStyleColors(Style, AppColor);
  if (!SettingsDesigning()) SetEditorsUIStyle(Style);
  // SetLook returns early when the look does not change, and some styles never call it, so metro
  // scroll bars left by ApplyMetroStyle are ended here as well.
  if (ScrollType == ssMetro) SetScrollType(ssNormal);
  // ApplyStyleColors may have gone through SetLook, which writes the look's own style: choosing
  // tsOffice2010Blue from another look leaves tsOffice2007Luna here. The style asked for is put
  // back.
  UIStyle = Style;
}

void TQvStringGrid::SetEditorsUIStyle(DERIRerur Style) {
  if (editing_) editing_->SetEditorsUIStyle(Style);
}

// Writes one colour style's set of colours: the named setters of the fixed cells, their hover and
// pressed looks, the sort header, the active cell, the grid lines and the selection, and one step
// per family of styles.
struct TQvStringGrid::TStyleColors {
  // References into the grid, its control look and its sort settings. ApplyStyleColors makes the
  // object for a single call, so it holds no state of its own and must not outlive the grid.
  TQvStringGrid& G;
  TControlLook& cl;
  TSortSettings& ss;

  // The fixed colours (and, unless told otherwise, the control look's From and To).
  void Fixed(Quad q, bool lookFromTo = true) {
    G.lookColors_.Fixed = q.From;
    G.lookColors_.FixedTo = q.To;
    G.lookColors_.FixedMirror = q.MirrorFrom;
    G.lookColors_.FixedMirrorTo = q.MirrorTo;
    // With lookFromTo false the control look keeps the From and To it already has, from
    // ResetColors or SetLook, while the grid's own fixed colours still change.
    if (lookFromTo) {
      cl.SetFixedGradientFrom(q.From);
      cl.SetFixedGradientTo(q.To);
    }
  }
  void Hover(Quad q, TColor border) {
    cl.SetFixedGradientHoverFrom(q.From);
    cl.SetFixedGradientHoverTo(q.To);
    cl.SetFixedGradientHoverMirrorFrom(q.MirrorFrom);
    cl.SetFixedGradientHoverMirrorTo(q.MirrorTo);
    cl.SetFixedGradientHoverBorder(border);
  }
  void Down(Quad q, TColor border) {
    cl.SetFixedGradientDownFrom(q.From);
    cl.SetFixedGradientDownTo(q.To);
    cl.SetFixedGradientDownMirrorFrom(q.MirrorFrom);
    cl.SetFixedGradientDownMirrorTo(q.MirrorTo);
    cl.SetFixedGradientDownBorder(border);
  }
  void Sort(Quad q) {
    ss.SetHeaderColor(q.From);
    ss.SetHeaderColorTo(q.To);
    ss.SetHeaderMirrorColor(q.MirrorFrom);
    ss.SetHeaderMirrorColorTo(q.MirrorTo);
  }
  void Active(TColor a, TColor b) {
    G.ActiveCellColor = a;
    G.ActiveCellColorTo = b;
  }
  void Lines(TColor l, TColor f) {
    G.SetGridLineColor(l);
    G.SetGridFixedLineColor(f);
  }
  void Selection(TColor c, TColor t) {
    G.SelectionColor = c;
    G.SelectionTextColor = t;
  }
  // A gradient whose four ends are equal, which gives a flat fill.
  static Quad Four(TColor c) { return Quad{c, c, c, c}; }
  static constexpr Quad kVistaSort{Hex(0xF2F9FC), Hex(0xF2F9FC), Hex(0xE1F1F9), Hex(0xD8ECF6)};

  void Reset();
  void Office2003(DERIRerur Style);
  void Office2003Classic();
  void Office2007Luna();
  void Office2007Obsidian();
  void WindowsXP();
  void Whidbey();
  void Office2007Silver();
  void WindowsVista();
  void Windows7();
  void Office2010(DERIRerur Style);
  void Windows8AndOffice2013(DERIRerur Style);
  void Office2016(DERIRerur Style, TColor AppColor);
  void Office2019(DERIRerur Style, TColor AppColor);
  void Office2019Active(bool White, bool Black, TColor AppColor);
};

// Every style starts from the system's colours.
void TQvStringGrid::TStyleColors::Reset() {
  // The active cell's fill, the line colours and the grid's fixed colours are not reset here, so a
  // new style has to write those itself or get them from SetLook. Otherwise the colours of the
  // style before it stay.
  G.SelectionColor = clHighlight;
  G.SelectionColorTo = G.SelectionMirrorColor = G.SelectionMirrorColorTo = clNone;
  G.SelectionTextColor = clHighlightText;
  G.SetSelectionLook(0);
  ss.SetHeaderColor(clNone);
  ss.SetHeaderColorTo(clNone);
  ss.SetHeaderMirrorColor(clNone);
  ss.SetHeaderMirrorColorTo(clNone);
  G.ActiveCellFont()->SetColor(clWindowText);
  G.FixedFont()->SetColor(clBlack);
  G.Font().SetColor(clWindowText);
  cl.ResetColors();
}

void TQvStringGrid::TStyleColors::Office2003(DERIRerur Style) {
  // The look comes first: when it changes, SetLook clears the fixed colours and writes its own
  // active cell, lines and selection, which would wipe out anything set before it. The other steps
  // that choose a look keep the same order.
  G.SetLook(glXP);
  const Quad f = Style == tsOffice2003Blue     ? Quad{Hex(0xCBE1FC), Hex(0x7DA5E0), clNone, clNone}
                 : Style == tsOffice2003Silver ? Quad{Hex(0xE1E2EC), Hex(0x9896B3), clNone, clNone}
                                               : Quad{Hex(0xEAF0CF), Hex(0xB1C08C), clNone, clNone};
  Fixed(f);
  Active(Hex(0xFBE694), Hex(0xEE9515));
  Lines(Hex(0xC0C0C0), Hex(0x808080));
  // The selection gets the same two colours as the active cell, so it is a gradient too; Reset had
  // left its end colour at clNone.
  G.SelectionColor = Hex(0xFBE694);
  G.SelectionColorTo = Hex(0xEE9515);
  G.SelectionTextColor = clBlack;
}

void TQvStringGrid::TStyleColors::Office2003Classic() {
  G.SetLook(glXP);
  Fixed({clWhite, Hex(0xD8D4CC), clNone, clNone}, false);
  Active(Hex(0xD4D5D8), Hex(0xD4D5D8));
  Lines(Hex(0xC0C0C0), Hex(0x808080));
}

void TQvStringGrid::TStyleColors::Office2007Luna() {
  G.SetLook(glOffice2007);
  Fixed({Hex(0xF6F9FB), Hex(0xD2DBE8), clNone, clNone});
  Active(Hex(0xF9D89D), Hex(0xF1C15E));
  Lines(Hex(0xEBEDF1), Hex(0xA4BBD1));
  Selection(Hex(0xF1C15E), clBlack);
  Hover({Hex(0xDFE2E4), Hex(0xCDD3DB), Hex(0xCDD3DB), Hex(0xBCC5D2)}, Hex(0x879FB7));
  Down(Four(Hex(0x9DC1E4)), Hex(0x9DC1E4));
  // SetLook does this as well, but only when the look changes. Going from another style with the
  // same look, Reset has just put 0 here.
  G.SetSelectionLook(3);
}

void TQvStringGrid::TStyleColors::Office2007Obsidian() {
  G.SetLook(glOffice2007);
  Fixed({Hex(0xF7F7F7), Hex(0xDEDEDE), clNone, clNone});
  Active(Hex(0xF9D89D), Hex(0xF1C15E));
  Lines(Hex(0xD0D7E5), Hex(0x808080));
  Selection(Hex(0xF1C15E), clBlack);
}

void TQvStringGrid::TStyleColors::WindowsXP() {
  G.SetLook(glXP);
  Fixed({clBtnFace, clBtnFace, clNone, clNone}, false);
  Active(clBtnFace, clBtnFace);
  Lines(Hex(0xC0C0C0), Hex(0x808080));
}

void TQvStringGrid::TStyleColors::Whidbey() {
  // No look is chosen, so the grid keeps the one it has and only the colours change.
  Fixed({clWhite, clBtnFace, clNone, clNone}, false);
  Active(Hex(0xFBE694), Hex(0xEE9515));
  Lines(Hex(0xC0C0C0), Hex(0x808080));
}

void TQvStringGrid::TStyleColors::Office2007Silver() {
  G.SetLook(glOffice2007);
  G.lookColors_.Fixed = Hex(0xF1F3F3);
  G.lookColors_.FixedTo = Hex(0xC8C9CA);
  cl.SetFixedGradientFrom(Hex(0xF1F3F3));
  cl.SetFixedGradientTo(Hex(0xC8C9CA));
  Active(Hex(0xFFCC99), Hex(0xFF9C69));
  Lines(Hex(0xD0D7E5), Hex(0x808080));
  Selection(Hex(0xF5C795), clBlack);
}

void TQvStringGrid::TStyleColors::WindowsVista() {
  G.SetLook(glVista);
  // The main gradient is plain white, and the shading lies in the mirror pair. The search bar
  // later takes the last of these colours as its end.
  Fixed({clWhite, clWhite, Hex(0xF7F8FA), Hex(0xF1F2F4)}, false);
  Hover({Hex(0xE3F7FF), Hex(0xE3F7FF), Hex(0xBDEDFF), Hex(0xB7E7FB)}, Hex(0x93C9E3));
  Down({Hex(0xBCE4F9), Hex(0xBCE4F9), Hex(0x8DD6F7), Hex(0x8AD1F5)}, Hex(0x4F90AE));
  Sort(kVistaSort);
  Active(Hex(0xF1F8FD), Hex(0xD5EFFC));
  Selection(Hex(0xB6CAEA), clBlack);
  // Needed when the grid already has the Vista look: SetLook then returns at once and the 0 from
  // Reset would stay.
  G.SetSelectionLook(1);
  Lines(Hex(0xF0ECEC), Hex(0xD1D2D4));
}

void TQvStringGrid::TStyleColors::Windows7() {
  G.SetLook(glWin7);
  Fixed({Hex(0xFAFCFD), Hex(0xE6F0FA), Hex(0xDCE6F4), Hex(0xDDE9F7)}, false);
  Hover({Hex(0xF8FBFE), Hex(0xEDF2FA), Hex(0xD7E4F4), Hex(0xC1D2E8)}, Hex(0xE3E8EE));
  Down({Hex(0xDDE8F1), Hex(0xD8E4F1), Hex(0xCFDBEC), Hex(0xCFDCED)}, Hex(0xAABCD5));
  Sort(kVistaSort);
  Active(Hex(0xDCEBFC), Hex(0xC1DBFC));
  Selection(Hex(0xB6CAEA), clBlack);
  G.SetSelectionLook(2);
  Lines(Hex(0xF0ECEC), Hex(0xD1D2D4));
}

void TQvStringGrid::TStyleColors::Office2010(DERIRerur Style) {
  G.SetLook(glOffice2007);
  // In order the fixed cells, the sort header and the fixed lines; the last value of each is the
  // black style's.
  const TColor f = Style == tsOffice2010Blue ? Hex(0xDAE7F5) : Style == tsOffice2010Silver ? Hex(0xDFE3E8) : Hex(0x6A6A6A);
  const TColor s = Style == tsOffice2010Blue ? Hex(0xC7CED6) : Style == tsOffice2010Silver ? Hex(0xAAAAAA) : Hex(0xBABABA);
  const TColor fl = Style == tsOffice2010Blue ? Hex(0xA0B0C7) : Style == tsOffice2010Silver ? Hex(0xB1B5BA) : Hex(0x444444);
  Fixed(Four(f), false);
  Hover({Hex(0xFFDF6B), Hex(0xFFEFAF), Hex(0xFFEFAF), Hex(0xFFFCE6)}, Hex(0xE8BF3A));
  Down({Hex(0xFFD55B), Hex(0xFFE064), Hex(0xFFE064), Hex(0xFFEF71)}, Hex(0xC28A30));
  Sort(Four(s));
  Active(Hex(0xFFD55B), Hex(0xFFEF71));
  Selection(Hex(0xB7DBFF), clBlack);
  // Changing to glOffice2007 runs the whole Luna style first, which leaves 3 here, so the plain
  // selection is set again.
  G.SetSelectionLook(0);
  Lines(Hex(0xC0C0C0), fl);
}

void TQvStringGrid::TStyleColors::Windows8AndOffice2013(DERIRerur Style) {
  G.SetLook(glOffice2007);
  // The starting values are those of Windows 8 and 10, with h and d for the hover and pressed
  // fills and hb and db for their borders. The three Office 2013 styles replace them all below.
  TColor border = Hex(0xE2E3E4), f = Hex(0xF5F6F7), h = Hex(0xE8EFF7), hb = Hex(0xA4CEF9), d = Hex(0xC9E0F7),
         db = Hex(0x62A2E4), l = Hex(0xDADBDC);
  if (Style == tsOffice2013White || Style == tsOffice2013LightGray || Style == tsOffice2013Gray) {
    h = Hex(0xE4F0FC);
    hb = Hex(0x7EB4EA);
    d = Hex(0xC8E2FC);
    db = Hex(0x569DE5);
    border = Style == tsOffice2013White ? Hex(0xD4D4D4) : Style == tsOffice2013LightGray ? Hex(0xC6C6C6) : Hex(0xABABAB);
    f = Style == tsOffice2013White ? Hex(0xEEEEEE) : Style == tsOffice2013LightGray ? Hex(0xFAFAFA) : Hex(0xF3F3F3);
    l = border;
    G.UIStyle = Style;
  }
  G.SetBorderColor(border);
  Fixed(Four(f), false);
  Hover(Four(h), hb);
  Down(Four(d), db);
  Sort(Four(f));
  // The active cell's headers get the same fill as the other fixed cells, so colour alone does not
  // mark them.
  Active(f, f);
  Selection(Hex(0x26A0DA), clWhite);
  G.SetSelectionLook(0);
  Lines(l, l);
}

void TQvStringGrid::TStyleColors::Office2016(DERIRerur Style, TColor AppColor) {
  G.SetLook(glOffice2007);
  const bool white = Style == tsOffice2016White;
  const TColor f = white ? clWhite : Style == tsOffice2016Gray ? Hex(0x6A6A6A) : Hex(0x252525);
  G.SetBorderColor(white ? Hex(0xABABAB) : Hex(0x999999));
  Fixed(Four(f), false);
  // Hover and pressed fills come from the application colour, the hover one lighter. For 0x4A78B0
  // they are 0x76C0FF and 0x5990D3.
  Hover(Four(Lighten(AppColor, 60)), Hex(0xB1B1B1));
  Down(Four(Lighten(AppColor, 20)), Hex(0xABABAB));
  Sort(Four(f));
  const TColor active = white ? Hex(0xE1E1E1) : Style == tsOffice2016Gray ? Hex(0x262626) : Hex(0x646464);
  Active(active, active);
  G.ActiveCellFont()->SetColor(white ? AppColor : clWhite);
  // Reset made this font black, which could not be read on the dark fixed cells of the gray and
  // black styles.
  if (!white) G.FixedFont()->SetColor(clWhite);
  Selection(Hex(0xC6C6C6), clBlack);
  G.SetSelectionLook(0);
  Lines(Hex(0xD4D4D4), white ? Hex(0xD5D5D5) : Style == tsOffice2016Gray ? Hex(0xD3D3D3) : Hex(0xB0B0B0));
  G.UIStyle = Style;
}

void TQvStringGrid::TStyleColors::Office2019(DERIRerur Style, TColor AppColor) {
  // glCustom brings no colours and clears none, so what Reset wrote stands until the lines below
  // replace it, and every fixed colour has to be written here.
  G.SetLook(glCustom);
  const bool black = Style == tsOffice2019Black, white = Style == tsOffice2019White;
  const TColor f = white ? clWhite : black ? Hex(0x262626) : Hex(0x666666);
  G.SetBorderColor(white ? Hex(0xABABAB) : Hex(0x999999));
  G.SetFixedColor(f);
  Fixed(Four(f), false);
  // Written after Fixed, which sets the grid's mirror colours but not the control look's. Only
  // black fills the mirror half; white and gray go without one.
  cl.SetFixedGradientMirrorFrom(black ? f : clNone);
  cl.SetFixedGradientMirrorTo(black ? f : clNone);
  Hover(Four(Lighten(AppColor, 60)), Hex(0xB1B1B1));
  Down(Four(Lighten(AppColor, 20)), Hex(0xABABAB));
  Sort(Four(f));
  Office2019Active(white, black, AppColor);
  G.ActiveCellFont()->SetColor(white ? Hex(0x484644) : clWhite);
  G.FixedFont()->SetColor(white ? Hex(0x3B3B3B) : clWhite);
  Lines(Hex(0xD4D4D4), white ? Hex(0xABABAB) : Hex(0x999999));
  G.UIStyle = Style;
}

// The 2019 styles' active cell and selection: black's own, the application colour's, or the
// style's.
void TQvStringGrid::TStyleColors::Office2019Active(bool white, bool black, TColor AppColor) {
  // Black ignores the application colour for the active cell and the selection, though its hover
  // and pressed cells still follow it.
  if (black) {
    Active(Hex(0x646464), Hex(0x646464));
    Selection(Hex(0x605E5C), clWhite);
    G.Font().SetColor(Hex(0x252423));
  } else if (AppColor != clNone) {
    Active(AppColor, AppColor);
    // The selection is a lighter shade of the active cell: 0x4A78B0 gives 0x5990D3.
    G.SelectionColor = Lighten(AppColor, 20);
  } else {
    Active(white ? Hex(0x4A78B0) : Hex(0x262626), white ? Hex(0x4A78B0) : Hex(0x262626));
    G.SelectionColor = white ? Hex(0xA5B9D1) : Hex(0x969696);
  }
  if (!black) G.SelectionTextColor = clBlack;
}

void TQvStringGrid::ApplyStyleColors(DERIRerur Style, TColor AppColor) {
  TStyleColors s{*this, *ControlLook(), *SortSettings()};
  // Reset must run before the style's step, since the steps write only what differs from the
  // system's colours.
  s.Reset();
  switch (Style) {
    case tsOffice2003Blue:
    case tsOffice2003Silver:
    case tsOffice2003Olive: s.Office2003(Style); break;
    case tsOffice2003Classic: s.Office2003Classic(); break;
    case tsOffice2007Luna: s.Office2007Luna(); break;
    case tsOffice2007Obsidian: s.Office2007Obsidian(); break;
    case tsWindowsXP: s.WindowsXP(); break;
    case tsWhidbey: s.Whidbey(); break;
    case tsCustom: return;
    case tsOffice2007Silver: s.Office2007Silver(); break;
    case tsWindowsVista: s.WindowsVista(); break;
    case tsWindows7: s.Windows7(); break;
    // This style has no step of its own: it is the system colours from Reset with the standard
    // look.
    case tsTerminal: SetLook(glStandard); break;
    case tsOffice2010Blue:
    case tsOffice2010Silver:
    case tsOffice2010Black: s.Office2010(Style); break;
    case tsWindows8:
    case tsWindows10:
    case tsOffice2013White:
    case tsOffice2013LightGray:
    case tsOffice2013Gray: s.Windows8AndOffice2013(Style); break;
    case tsOffice2016White:
    case tsOffice2016Gray:
    case tsOffice2016Black: s.Office2016(Style, AppColor); break;
    case tsOffice2019White:
    case tsOffice2019Gray:
    case tsOffice2019Black: s.Office2019(Style, AppColor); break;
  }
  // The search bar takes the first fixed colour and the fixed mirror end colour.
  SearchFooter()->SetColor(lookColors_.Fixed);
  // Styles without a mirror gradient, such as the 2003 ones, give clNone as the end colour here;
  // flat ones such as Office 2010 give the same colour twice.
  SearchFooter()->SetColorTo(lookColors_.FixedMirrorTo);
  Invalidate();
}

void TQvStringGrid::ApplyMetroStyle(const TMetroColors& M) {
  // Kept, with the flag, for MetroButtonColors, which hands the same colours to buttons later.
  metroColors_ = M;
  metroInUse_ = true;
  // Comes before the rest because a change of look rewrites the fixed colour, lines, selection,
  // border colour and scroll type, which are then replaced one by one below.
  SetLook(glClassic);
  SetFlat(true);
  SetScrollType(ssMetro);
  SetFixedColor(M[3]);
  FixedFont()->SetColor(M[5]);
  const std::string ui = GetDefaultUIFontName();
  FixedFont()->SetName(ui);
  Font().SetName(ui);
  SetColor(M[0]);
  Font().SetColor(M[2]);
  SelectionColor = M[6];
  SelectionTextColor = M[8];
  SelectionColorTo = clNone;
  SetGridLineColor(Hex(0xE6E6E6));
  SetGridFixedLineColor(ChangeColorBrightness(M[3], -20));
  BorderStyle = bsNone;
  TControlLook& cl = *ControlLook();
  cl.SetControlStyle(csGlyph);
  // The order must match the four setters below, which take the bitmaps by index: checked,
  // unchecked, radio off, radio on.
  const char* const names[4] = {"metrocheckon", "metrocheckoff", "metroradiooff", "metroradioon"};
  TBitmap glyphs[4];
  for (int i = 0; i < 4; ++i) LoadResourceBitmap(names[i], glyphs[i]);
  cl.SetCheckedGlyph(glyphs[0]);
  cl.SetUnCheckedGlyph(glyphs[1]);
  cl.SetRadioOffGlyph(glyphs[2]);
  cl.SetRadioOnGlyph(glyphs[3]);
  // The editing part may not exist yet, and at design time the editors keep their colours.
  if (!SettingsDesigning() && editing_) {
    editing_->ApplyEditorsMetroColors(M);
    editing_->ApplyDropDownsMetroColors(M);
  }
  cl.SetFlatButton(true);
  FloatingFooter()->SetColor(M[3]);
  SearchFooter()->SetColor(M[3]);
  SearchFooter()->SetColorTo(M[3]);
  CellNode()->SetNodeType(cnFlat);
  Invalidate();
}

void TQvStringGrid::FollowSystemStyle() {
  if (SettingsDesigning()) return;
  // Indexed by the number GetThemeStyleIndex returns, so the order is fixed: 0 is
  // tsOffice2003Blue, 7 is tsOffice2010Blue and 18 is tsOffice2019Black.
  static const DERIRerur kByIndex[19] = {
      tsOffice2003Blue,   tsOffice2003Silver, tsOffice2003Olive,     tsOffice2003Classic, tsOffice2007Luna,
      tsOffice2007Silver, tsOffice2007Obsidian, tsOffice2010Blue,    tsOffice2010Silver,  tsOffice2010Black,
      tsOffice2013White,  tsOffice2013LightGray, tsOffice2013Gray,   tsOffice2016White,   tsOffice2016Gray,
      tsOffice2016Black,  tsOffice2019White,  tsOffice2019Gray,      tsOffice2019Black};
  const int index = GetThemeStyleIndex();
  // Acts only when the system's style has changed since the last call, so a style the program
  // chose in between is not overwritten by repeated calls.
  if (index == lastSystemStyle_) return;
  lastSystemStyle_ = index;
  // An index outside the table leaves the grid's style alone. It has been remembered above, so
  // going back to a known style counts as a change.
  if (index >= 0 && index < 19) SetUIStyle(kByIndex[index]);
}

void TQvStringGrid::ApplyStyle(DERIRerur Style) { SetUIStyle(Style); }
void TQvStringGrid::ApplyStyleWithAppColor(DERIRerur Style, TColor AppColor) { ApplyUIStyle(Style, AppColor); }
void TQvStringGrid::SetAppColor(TColor) { SetUIStyle(UIStyle); }
void TQvStringGrid::ApplyMetroColors(const TMetroColors& Colors) { ApplyMetroStyle(Colors); }

TButtonColors TQvStringGrid::MetroButtonColors() const {
  TButtonColors colors;
  // Until ApplyMetroStyle has run, the caller gets the default button colours.
  if (metroInUse_) colors.Colors = metroColors_;
  return colors;
}
