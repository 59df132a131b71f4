// Stands in for the system's OEM-to-ANSI conversion (OemToCharA): text of the OEM code page 850
// becomes Windows-1252; a character that Windows-1252 cannot hold becomes "?".
#pragma once

#include <string>
#include <string_view>

std::string OemToAnsi(std::string_view Text);
