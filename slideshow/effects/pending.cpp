// Families still to come draw nothing: their styles show the old picture until the end.
#include "slideshow/effects/families.h"

void SlideEffect(int, const TEffectFrame&) {}
void BarEffect(int, const TEffectFrame&) {}
void PolygonEffect(int, const TEffectFrame&) {}
void ShapeEffect(int, const TEffectFrame&) {}
void PixelEffect(int, const TEffectFrame&) {}
