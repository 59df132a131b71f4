/*
 * Fits list column widths to the available space and measures cell texts. Both measuring functions
 * only calculate a layout, on a one-pixel scratch bitmap that carries the font, so no control's
 * canvas is needed.
 */
#include "ui/dropdown/dropdown_columns.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/draw_text.h"

std::vector<int> ScaleColumnWidths(const std::vector<int>& Widths, int Avail) {
  // Starting at 1 keeps the division defined for an empty list or all-zero widths.
  double total = 1;
  for (int w : Widths) total += w;
  const double factor = Avail / total;
  double carry = 0;
  std::vector<int> scaled;
  scaled.reserve(Widths.size());
  for (int w : Widths) {
    const double exact = w * factor + carry;
    const int r = static_cast<int>(std::nearbyint(w * factor));
    carry = exact - r;
    // With fractions of 0.4 the carry runs 0.4, 0.8, 1.2: the third column gets the extra pixel
    // and 0.2 moves on.
    if (carry > 1.0) {
      scaled.push_back(r + 1);
      carry -= 1.0;
    } else {
      scaled.push_back(r);
    }
  }
  return scaled;
}

int DropDownTextWidth(const TFont& Font, const std::string& Text) {
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(Font);
  TRect r{0, 0, 1000, 500};
  DrawTextEx(scratch.Canvas(), Text, r, DT_CALCRECT | DT_SINGLELINE);
  return r.Right;
}

int DropDownWrappedHeight(const TFont& Font, const std::string& Text, int Width) {
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(Font);
  TRect r{0, 0, Width, 500};
  DrawTextEx(scratch.Canvas(), Text, r, DT_CALCRECT | DT_WORDBREAK);
  return r.Bottom;
}
