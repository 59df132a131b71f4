/*
 * Blends the whole frame by progress: 50 gives weight 128, halfway.
 */
#include "slideshow/effects/blocks.h"
#include "slideshow/effects/families.h"

void FadeEffect(int, const TEffectFrame& F) {
  const int w = MulDiv(256, F.Progress, 100);
  BlendBytes(F, Rect(0, 0, F.W, F.H), {w, w, w, 0});
}
