// The desktop's wheel setting: how many lines one notch of the mouse wheel scrolls.
#pragma once

// Lines per wheel notch as the desktop's style sets them; -1 when it asks for a page per notch;
// 3 when no application is running to ask.
int SystemWheelScrollLines();
