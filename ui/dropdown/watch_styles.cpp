// The watch's twelve built-in looks and the colours of the named component looks.
#include <cmath>

#include "ui/dropdown/watch.h"
#include "ui/dropdown/style_rows.h"

namespace {
// The defaults mean "leave as it is": a null name, size 0, clNone and Bold -1 change nothing. This
// matters because ResetToCreation keeps the fonts' colours and styles, so whatever a look does not
// pass here carries over from before.
void SetFont(TFont& F, const char* Name, int Size = 0, TColor Color = clNone, int Bold = -1) {
  if (Name != nullptr) F.SetName(Name);
  if (Size > 0) F.SetSize(Size);
  if (Color != clNone) F.SetColor(Color);
  // Only the bold bit is changed; italic and underline stay as they were.
  if (Bold == 1) F.SetStyle(F.Style() | fsBold);
  if (Bold == 0) F.SetStyle(F.Style() & ~unsigned(fsBold));
}

// "MS Sans Serif" is set in the regular style.
void SansSerif(TFont& F, int Size = 0, TColor Color = clNone) { SetFont(F, "MS Sans Serif", Size, Color, 0); }

// clNone as To gives a plain face in From, since DrawBackground then uses From for both ends of
// the gradient.
void Background(TWatchAppearance& A, TColor From, TColor To) {
  A.SetBackgroundColor(From);
  A.SetBackgroundColorTo(To);
}

// Outer is the wider ring on the edge of the point, and Border the ring drawn just inside it.
// clNone leaves out the part concerned.
void CenterPoint(TWatchAppearance& A, TColor Fill, TColor Border, TColor Outer) {
  A.SetCenterPointColor(Fill);
  A.SetCenterPointBorderColor(Border);
  A.SetCenterPointOuterBorderColor(Outer);
}

// Like the other looks, this sets only what differs from the values after creation, so it relies
// on ApplyPreset having reset the appearance first. The fixed mark lengths replace the
// proportional ones that a length of 0 would give.
void Classic(TWatchAppearance& A) {
  SansSerif(A.AMPMFont());
  SetFont(A.HourFont(), "Comic Sans MS", 10, clNone, 1);
  A.SetHourMarkLength(8);
  A.SetHourPointerSize(5);
  A.SetMinuteMarkLength(4);
}

// The AM/PM box is filled with the colour the background gradient starts from. With tmHours the
// minute marks are left out.
void Tower(TWatchAppearance& A) {
  SansSerif(A.AMPMFont());
  A.SetBorderWidth(1);
  Background(A, 0xB1F0FE, 0x5BCCE8);
  A.SetBackgroundGradient(wgDiagonalForward);
  A.SetCenterPointColor(0x002BD5);
  A.SetCenterPointSize(6);
  SetFont(A.HourFont(), "Century", 0, clWindowText, 1);
  A.SetHourPointerSize(5);
  A.SetSecondPointer(0x002BD5);
  A.SetShape(wsRect);
  A.SetPointerStyle(psPointer);
  A.SetAMPMColor(0xB1F0FE);
  A.SetTickMarks(tmHours);
}

// Common base of Fluorescent and Fuchsia: a black face with border, marks and hands in one line
// colour. Both call it first and then set their own centre point, shape and tick marks, so a value
// set here can be overridden by them.
void DarkLines(TWatchAppearance& A, TColor Line) {
  SansSerif(A.AMPMFont(), 10, clWindowText);
  A.SetAMPMFrame(apRoundRect);
  A.SetBorderColor(Line);
  // Two equal colours make the face plain black whichever gradient direction is set.
  Background(A, 0x000000, 0x000000);
  A.SetCenterPointSize(20);
  SansSerif(A.HourFont(), 8, clWindowText);
  A.SetHourColor(Line);
  A.SetHourPointer(Line);
  A.SetMinuteColor(Line);
  A.SetMinutePointer(Line);
  A.SetHourMarkLength(10);
  A.SetHourMarkWidth(2);
  A.SetHourMarkStyle(hmsQuartDblLine);
  A.SetHourPointerSize(2);
  A.SetMinutePointerSize(2);
}

void Fluorescent(TWatchAppearance& A) {
  // Colours are written blue, green, red: 0xFF3E3E has blue 0xFF with green and red 0x3E, which is
  // a light blue.
  DarkLines(A, 0xFF3E3E);
  CenterPoint(A, 0xFF3E3E, 0x000000, 0x000000);
  A.SetShape(wsRoundRect);
  A.SetTickMarks(tmHours);
}

void Fuchsia(TWatchAppearance& A) {
  DarkLines(A, 0xFFD0FF);
  // The fill of the centre point is not set here and keeps its black from creation, so only the
  // inner ring stands out from the face.
  A.SetCenterPointBorderColor(0xDD68DD);
  A.SetCenterPointOuterBorderColor(0x000000);
  A.SetShape(wsRect);
  A.SetSecondPointer(0xDD68DD);
  A.SetTickMarks(tmQuartHours);
}

void Emerald(TWatchAppearance& A) {
  SansSerif(A.AMPMFont(), 0, 0xA00000);
  A.SetAMPMFrame(apRoundRect);
  A.SetBorderColor(0x3AE800);
  Background(A, 0x3AE800, 0x000000);
  A.SetBackgroundGradient(wgDiagonalForward);
  CenterPoint(A, 0x38E100, 0x40FF00, 0x000000);
  A.SetCenterPointSize(16);
  SansSerif(A.HourFont(), 0, 0x3AE800);
  A.SetHourPointer(0x40FF00);
  A.SetHourPointerSize(5);
  A.SetMinutePointer(0x40FF00);
  A.SetShape(wsRect);
  A.SetPointerStyle(psPointer);
  // This removes only the fill of the box. The border colour stays at its black from creation, so
  // the rounded frame is still drawn, over the gradient.
  A.SetAMPMColor(clNone);
  A.SetHourMarkStyle(hmsQuartDblLine);
  A.SetHourColor(0x3AE800);
  A.SetSecondPointer(0x00FFFF);
  A.SetTickMarks(tmHours);
}

void BlueStar(TWatchAppearance& A) {
  SansSerif(A.AMPMFont(), 10, 0xA00000);
  // Together with the clNone fill further down this removes the whole box, and DrawAMPMBox writes
  // just the text.
  A.SetAMPMBorderColor(clNone);
  A.SetAMPMFrame(apRoundRect);
  A.SetBorderColor(0xFFD5D5);
  Background(A, 0xFFD5D5, 0xA00000);
  // A radial gradient runs from the first background colour in the centre to the second at the
  // outline, here from pale to dark.
  A.SetBackgroundGradient(wgRadial);
  SansSerif(A.HourFont(), 8, 0xFFD5D5);
  A.SetHourPointer(0xA00000);
  A.SetHourPointerSize(5);
  A.SetMinutePointer(0xA00000);
  A.SetShape(wsRoundRect);
  A.SetPointerStyle(psPointer);
  A.SetAMPMColor(clNone);
}

void Black(TWatchAppearance& A) {
  SansSerif(A.AMPMFont());
  Background(A, 0x202020, clNone);
  A.SetBorderColor(0x000000);
  // Fill and both rings share one colour, so the point appears as a single disc, slightly larger
  // than its size because half of the outer ring lies outside.
  CenterPoint(A, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
  A.SetHourColor(0x585858);
  A.SetMinuteColor(0x585858);
  // No weight is passed, so the hour font keeps the bold setting it had before this look.
  SetFont(A.HourFont(), "Century Gothic", 11, 0xFFFFFF);
  A.SetHourPointer(0xFFFFFF);
  A.SetHourPointerSize(5);
  A.SetMinutePointer(0xFFFFFF);
  A.SetMinuteMarkLength(4);
}

void BlackWhite(TWatchAppearance& A) {
  Background(A, 0xFFFFFF, clNone);
  A.SetBorderColor(0x000000);
  // Half of this width lies inside the outline, so DrawMarks and DrawNumbers work with a radius 4
  // pixels smaller than the face's.
  A.SetBorderWidth(8);
  CenterPoint(A, 0x000000, 0x000000, 0x000000);
  A.SetCenterPointSize(8);
  A.SetHourColor(0x585858);
  SetFont(A.HourFont(), "Century Gothic", 14, 0x000000, 1);
  A.SetHourPointer(0x000000);
  A.SetHourPointerSize(5);
  A.SetMinutePointer(0x000000);
  A.SetMinuteMarkLength(4);
  A.SetSecondPointer(0x000080);
  A.SetPointerStyle(psPointer);
  A.SetTickMarks(tmQuartHours);
}

void Gray(TWatchAppearance& A) {
  SansSerif(A.AMPMFont(), 10);
  Background(A, 0xD1D1D1, 0x6C6C6C);
  A.SetBackgroundGradient(wgRadial);
  A.SetBorderColor(0x454545);
  CenterPoint(A, 0x000000, 0x454545, clNone);
  A.SetHourColor(0x000000);
  SetFont(A.HourFont(), "Comic Sans MS", 8, clNone, 0);
  A.SetHourPointer(0x4E4E4E);
  // clNone makes DrawHands skip the shadow, here and for the minute hand below.
  A.SetHourPointerShadow(clNone);
  A.SetHourPointerSize(1);
  A.SetMinuteColor(0x808080);
  A.SetMinutePointer(0x4E4E4E);
  A.SetMinutePointerShadow(clNone);
  A.SetMinutePointerSize(1);
  A.SetSecondPointer(0x0000FF);
}

// Side is the smaller of the control's height and width at the moment the look is applied. The
// mark lengths become fixed numbers then; a later change of size does not compute them again here.
void SuperNova(TWatchAppearance& A, int Side) {
  A.SetBackgroundColorTo(0xD1D3D3);
  A.SetBorderColor(clNone);
  A.SetCenterPointOuterBorderColor(0x000000);
  A.SetCenterPointSize(10);
  // Values computed from the size keep their low 8 bits.
  A.SetHourMarkLength(static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(Side / 4.5))));
  A.SetHourPointer(0x000000);
  A.SetMinuteColor(0x808080);
  // An integer division: a side of 120 gives 40, next to hour marks of RoundEven-like 26.7, that
  // is 27. Only the low 8 bits are kept, so a side of 900 gives 300 - 256 = 44, and a side of 768
  // gives 0, which DrawMarks takes as its proportional length.
  A.SetMinuteMarkLength(static_cast<std::uint8_t>(Side / 3));
  A.SetMinutePointer(0x000000);
}

// wsSports and wsSmooth share their shape; the colours differ.
void SportsOrSmooth(TWatchAppearance& A, bool Sports, int Side) {
  if (Sports) {
    Background(A, 0x000000, clNone);
    A.SetBorderColor(0x000000);
    CenterPoint(A, 0x191919, 0xFF0000, 0x000000);
    // The point grows with the control: a side of 120 gives 33. Since it is drawn after the hands,
    // it hides their inner ends. A side of 990 gives 275, of which 19 remains in 8 bits.
    A.SetCenterPointSize(static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(Side / 3.6))));
  } else {
    Background(A, 0xFFFFFF, 0xABB0B1);
    A.SetBorderColor(0x585858);
    CenterPoint(A, 0xFFFFFF, 0x000000, 0x4A4A4A);
    A.SetCenterPointSize(6);
  }
  A.SetBorderWidth(1);
  A.SetHourColor(0xABB0B1);
  SetFont(A.HourFont(), "Times New Roman", 9, 0x797979);
  A.SetHourPointer(Sports ? 0x0000FF : 0x4A4A4A);
  A.SetHourPointerSize(2);
  A.SetMinuteColor(0x808080);
  A.SetMinutePointer(Sports ? 0x00FFFF : 0x4A4A4A);
  A.SetMinutePointerSize(2);
  // The sports look has no shadows; the smooth one gives both hands the same grey.
  A.SetHourPointerShadow(Sports ? clNone : 0xB2B2B2);
  A.SetMinutePointerShadow(Sports ? clNone : 0xB2B2B2);
  A.SetMinuteMarkLength(1);
  A.SetSecondPointer(Sports ? 0x188BFE : 0x4A4A4A);
  // This also limits the numbers, which ApplyPreset turns on for both looks, to 3, 6, 9 and 12.
  A.SetTickMarks(tmQuartHours);
}

// The rows fill these fields by position, and all but the first have the same type, so a changed
// order would still compile and put colours in the wrong places. The marks, hands and shadow
// colours each serve both the hours and the minutes.
struct StyleRow {
  DERIRerur style;
  TColor back, backTo, ampm, ampmBorder, border, center, centerBorder, marks, hands, second, shadow;
};

// Equal back and backTo make a plain face; only tsWindowsVista and tsWindows7 have two different
// ones. tsOffice2010Silver alone has a grey shadow, as its face is white and a white shadow would
// not show on it.
constexpr StyleRow kStyleRows[] = {
    {tsOffice2003Blue, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0x962D00, 0xD68759, 0xD68759, 0xD68759, 0xD68759, 0xD68759, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Silver, 0xE6D8D8, 0xE6D8D8, 0xBDA4A5, 0x962D00, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Olive, 0xB9EAE1, 0xB9EAE1, 0x82C0AF, 0x962D00, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Classic, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x962D00, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF},
    {tsOffice2007Luna, 0xFFEFE3, 0xFFEFE3, 0xF0DED0, 0xF0DED0, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0x723708, 0x723708, 0x723708, 0xFFFFFF},
    {tsOffice2007Obsidian, 0x5C534C, 0x5C534C, 0x5C534C, 0xF2F1F0, 0xF2F1F0, 0xFFEFE3, 0xFFEFE3, 0xF2F1F0, 0xF2F1F0, 0xF2F1F0, 0xFFFFFF},
    {tsWindowsXP, clBtnFace, clBtnFace, clBtnFace, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF},
    {tsWhidbey, 0xF5F9FA, 0xF5F9FA, 0xF5F9FA, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, 0xFFFFFF},
    {tsOffice2007Silver, 0xF8F4F1, 0xF8F4F1, 0xF8F4F1, 0xE8E0DB, 0xE8E0DB, 0x74706F, 0xE8E0DB, 0x74706F, 0x74706F, 0x74706F, 0xFFFFFF},
    {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFFFDF9, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFFFFFF},
    {tsWindows7, 0xFDFBFA, 0xFDF3EB, 0xFDFBFA, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFFFFFF},
    {tsTerminal, clBtnFace, clBtnFace, clBtnFace, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF},
    {tsOffice2010Blue, 0xFDF6EF, 0xFDF6EF, 0xF0DAC7, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xFFFFFF},
    {tsOffice2010Silver, 0xFFFFFF, 0xFFFFFF, 0xEDE5E0, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xC0C0C0},
    {tsOffice2010Black, 0xBFBFBF, 0xBFBFBF, 0x919191, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0xFFFFFF},
};
}  // namespace

// Changes colours only: shape, sizes, gradient direction, mark style and font names stay as they
// are, so a component look can be laid over any of the built-in looks.
void ApplyWatchComponentStyle(TWatchAppearance& A, DERIRerur Style) {
  if (Style == tsCustom) return;
  // These three are set for every style but tsCustom, before the row is looked up. A style without
  // a row in the table gets just these and keeps its other colours.
  A.SetCenterPointOuterBorderColor(0x000000);
  A.HourFont().SetColor(0x000000);
  A.AMPMFont().SetColor(0x000000);
  if (const StyleRow* r = StyleRowOf(kStyleRows, Style)) {
    Background(A, r->back, r->backTo);
    A.SetAMPMColor(r->ampm);
    A.SetAMPMBorderColor(r->ampmBorder);
    A.SetBorderColor(r->border);
    A.SetCenterPointColor(r->center);
    A.SetCenterPointBorderColor(r->centerBorder);
    A.SetHourColor(r->marks);
    A.SetMinuteColor(r->marks);
    A.SetHourPointer(r->hands);
    A.SetMinutePointer(r->hands);
    A.SetSecondPointer(r->second);
    A.SetHourPointerShadow(r->shadow);
    A.SetMinutePointerShadow(r->shadow);
  }
  // The face of this style is dark, so the black text set above is replaced by a light colour. It
  // has to come after those calls, or they would turn the text black again.
  if (Style == tsOffice2007Obsidian) {
    A.AMPMFont().SetColor(0xF2F1F0);
    A.HourFont().SetColor(0xF2F1F0);
  }
}

void TQvWatch::SetComponentStyle(DERIRerur Style) { ApplyWatchComponentStyle(*appearance_, Style); }

void TQvWatch::SetStyle(TWatchStyle Value) {
  // Setting the current style again does nothing, so changes made to the appearance since then are
  // not overwritten.
  if (Value == style_) return;
  style_ = Value;
  // wsCustom is only recorded; the appearance stays as the last look or the caller left it.
  if (Value == wsCustom) return;
  ApplyPreset(Value);
}

void TQvWatch::ApplyPreset(TWatchStyle Style) {
  TWatchAppearance& a = *appearance_;
  // Starting from the values after creation keeps settings of the previous look from showing
  // through, for example its shape or pointer style. It has to come before the look's own setters,
  // which it would otherwise undo.
  a.ResetToCreation();
  const int side = std::min(Height(), Width());
  // ampm and numbers say what to show, and the two sets flags whether to touch that setting at
  // all. wsTower clears setsAmpm, so the AM/PM box stays as it was while the numbers are switched
  // off.
  bool ampm = false, numbers = false, setsAmpm = true, setsNumbers = true;
  switch (Style) {
    case wsClassic: Classic(a); ampm = numbers = true; break;
    case wsTower: Tower(a); setsAmpm = false; break;
    case wsFluorescent: Fluorescent(a); break;
    case wsEmerald: Emerald(a); break;
    case wsBlueStar: BlueStar(a); ampm = numbers = true; break;
    case wsFuchsia: Fuchsia(a); break;
    case wsBlack: Black(a); numbers = true; break;
    case wsBlackWhite: BlackWhite(a); numbers = true; break;
    case wsGray: Gray(a); ampm = numbers = true; break;
    case wsSuperNova: SuperNova(a, side); break;
    case wsSports: SportsOrSmooth(a, true, side); numbers = true; break;
    case wsSmooth: SportsOrSmooth(a, false, side); numbers = true; break;
    case wsCustom: return;
  }
  // Only the classic look resets the animation as well; the others leave both values as they are.
  if (Style == wsClassic) {
    animation_ = true;
    animationFactor_ = 10;
  }
  if (setsAmpm) SetShowAMPM(ampm);
  if (setsNumbers) SetShowNumbers(numbers);
  // ResetToCreation changes values without reporting them, so the repaint is requested here
  // explicitly.
  Invalidate();
}
