// What the parent shows behind a control (stands in for drawing the themed parent background):
// a control that is not rectangular paints it first so that its corners look through.
#pragma once

class TControl;
class TBitmap;

// The parent's background and drawing (without its children) under the control's bounds, as a
// picture of the control's size; false (Into unchanged) when the control has no parent.
bool GrabParentBackground(const TControl* Control, TBitmap& Into);
