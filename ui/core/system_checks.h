// Operating-system checks several controls make before they choose how to draw themselves.
#pragma once

#include <string_view>

// Major version above 5, or 5 with a minor version above 0.
bool IsWindowsXPOrLater();
// A new enough system, visual styles switched on and a common-controls library of version 6 or
// later.
bool AreVisualStylesActive();
// The most significant 32 bits of the file's version (major version in the high word), -1 when
// the file has no version data.
int GetFileVersionMS(std::string_view FileName);
