// Hover tracking: a control that draws a hot state (a key under the pointer) hears pointer moves
// also while no button is held.
#pragma once

class TControl;

void TrackMouseMoves(TControl* Control);
