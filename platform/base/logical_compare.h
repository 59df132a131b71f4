// Stands in for the shell's logical string compare (StrCmpLogicalW): runs of digits compare as
// numbers (leading zeros do not count), everything else character by character without regard to
// case (ASCII and Latin-1 letters).
#pragma once

#include <string_view>

// <0, 0 or >0 (always -1, 0 or 1).
int StrCmpLogicalW(std::u16string_view A, std::u16string_view B);
