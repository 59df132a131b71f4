// Colour-keyed transparency of a top-level window: every pixel of the window in the key colour is
// left out, so only the rest shows over what lies below. Stands in for the layered-window colour
// key. The window's shape is taken from what it shows, after it is shown or resized and whenever
// UpdateColorKey is called (after its content moved); on a desktop without window shapes the
// window simply shows whole.
#pragma once

#include "platform/gui/forms.h"

// Switches the colour key of the form on (with the key colour) or off.
void SetColorKey(TCustomForm* Form, bool Enabled, TColor Key);
bool ColorKeyEnabled(TCustomForm* Form);
// Takes the form's shape from its present content now.
void UpdateColorKey(TCustomForm* Form);
// Whether the point of the form (form coordinates) shows: always true without a colour key.
bool ColorKeyShows(TCustomForm* Form, int X, int Y);
// The opacity of the whole window (the layered window's constant alpha), 255 opaque.
void SetFormOpacity(TCustomForm* Form, std::uint8_t Alpha);
