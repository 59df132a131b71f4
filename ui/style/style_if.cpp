/*
 * Builds fifteen-colour metro records, either from system colours or from one accent colour whose
 * channels are scaled down for the darker entries.
 */
#include "ui/style/style_if.h"

#include <algorithm>
#include <cmath>

TColor LimitColorChannels(TColor Color, int Percent) {
  const std::uint32_t rgb = ColorToRGB(Color);
  auto channel = [Percent](int c) {
    // At 20 percent a channel of 200 becomes lround(200 * 80.0 / 100.0) = 160; the cap at 255
    // matters only for a negative percentage.
    return static_cast<std::uint8_t>(std::min<long>(std::lround(c * (100.0 - Percent) / 100.0), 255));
  };
  return RGB(channel(GetRValue(rgb)), channel(GetGValue(rgb)), channel(GetBValue(rgb)));
}

TMetroColors InitMetroColors() {
  return {clWindow, clHighlight, clWindowText, clSilver, clSilver, clBlack, clHighlight, clHighlight,
          clHighlightText, clGray, clGray, clWhite, clWindow, clSilver, clSilver};
}

TMetroColors MakeMetroColors(bool Light, TColor Accent) {
  const TColor dark = LimitColorChannels(Accent, 20);
  return {Light ? clWhite : clBlack, Accent, Light ? clBlack : clWhite, clSilver, clSilver, clBlack, Accent, Accent,
          clWhite, dark, dark, clWhite, clSilver, clGray, clGray};
}
