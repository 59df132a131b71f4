// Following the desktop's look: which colour theme the user chose (DetectSystemStyle), a notifier
// that tells registered windows when that choice changes, and the small queries painters scale
// and pick fonts by.
//
// The theme choices live in the settings store as sections named like the registry keys they
// stand for ("Software\Microsoft\Office\16.0\Common" with the value "UI Theme", ...
// "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize" with "AppsUseLightTheme"), every
// value a decimal string. The system counts as Windows 10 with no XP visual style.
#pragma once

#include <string>

#include "ui/style/style_if.h"

class TCanvas;
class TControl;
class TSettingsStore;

// LOGPIXELSY / 96 of the canvas when it has a surface, else LOGPIXELSX / 96 of the screen; 1.0
// instead of 0. The control is not used.
double GetControlDPIScale(TControl* Control, TCanvas* Canvas);
