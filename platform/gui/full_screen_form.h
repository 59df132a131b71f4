// A borderless window that stays above the others and covers the whole screen (stands in for a
// form made with bsNone, fsStayOnTop and wsMaximized over the bounds of another form): what a
// picture shown full screen sits on. Escape does not close it by itself; its content decides.
#pragma once

#include "platform/gui/forms.h"

// Made on the bounds of Over (the screen's work area without it) and shown maximized by Show;
// owned by Owner (null: by the caller).
TForm* CreateFullScreenForm(TComponent* Owner, const TCustomForm* Over);
