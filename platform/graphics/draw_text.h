// Formatted text in a rectangle: stands in for the GDI call DrawTextEx (and DrawText) with its
// format flags, on our canvas. Lines break at CR, LF or CR LF (and with DT_WORDBREAK at blanks),
// "&" marks the next character as the underlined prefix unless DT_NOPREFIX, tabs expand to
// eight average character widths with DT_EXPANDTABS. Text is Windows-1252; the wide variants
// take UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/canvas.h"

constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                   DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                   DT_EDITCONTROL = 0x2000, DT_END_ELLIPSIS = 0x8000, DT_RTLREADING = 0x20000,
                   DT_HIDEPREFIX = 0x100000;

// Draws (or with DT_CALCRECT only measures) the text in R with the canvas font, in the font
// colour, its background filled with the brush when the canvas is OPAQUE and the brush is not
// clear. DT_CALCRECT sets R's right edge to the widest line's end (single line: the text's end)
// and its bottom to the last line's. DT_VCENTER and DT_BOTTOM place a single line. The answer is
// the text's height; with DT_VCENTER or DT_BOTTOM the distance from R's top to the text's bottom.
// A font with an orientation draws a single line turned about its start.
int DrawTextEx(TCanvas& Canvas, std::string_view Text, TRect& R, unsigned Format);
int DrawTextExW(TCanvas& Canvas, std::u16string_view Text, TRect& R, unsigned Format);

// One line of text as DrawTextEx draws it with DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP, its cell's
// bottom at Bottom and its left edge at X, without measuring it first (no prefix, no tabs).
void DrawTextLineAt(TCanvas& Canvas, int X, int Bottom, std::string_view Text, bool ExternalLeading);

// The size of a UTF-16 text in the canvas font.
TSize TextExtentW(TCanvas& Canvas, std::u16string_view Text);
// The line height of the canvas font, with the font's external leading when asked.
int TextLineHeight(TCanvas& Canvas, bool ExternalLeading);
