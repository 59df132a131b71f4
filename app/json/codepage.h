// Conversion between the program's 8-bit text (Windows-1252, the system code page) and
// wide strings (UTF-16), as the JSON library needs it for its 8-bit builders and getters.
#pragma once

#include <string>
#include <string_view>

namespace qjson {

// Every byte maps to one 16-bit unit; the five bytes that Windows-1252 leaves undefined
// map to the control characters of the same number.
std::u16string AnsiToWide(std::string_view text);

// Characters that Windows-1252 cannot hold become '?'; a surrogate pair counts as one
// character.
std::string WideToAnsi(std::u16string_view text);

}  // namespace qjson
