#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"

void FadeEffect(int, const TEffectFrame& F) {
  const int w = MulDiv(256, F.Progress, 100);
  for (int y = 0; y < F.H; ++y) {
    auto* s = reinterpret_cast<std::uint8_t*>(F.Screen.ScanLine(y));
    const auto* p = reinterpret_cast<const std::uint8_t*>(F.Picture.ScanLine(y));
    for (int i = 0; i < F.W * 4; i += 4) {
      s[i] = Blend(s[i], p[i], w);
      s[i + 1] = Blend(s[i + 1], p[i + 1], w);
      s[i + 2] = Blend(s[i + 2], p[i + 2], w);
    }
  }
}
