// Stands in for the visual-style switch of the theme library (IsThemeActive): controls are
// always drawn by the widget style, so visual styles are always on.
#pragma once

bool IsThemeActive();
