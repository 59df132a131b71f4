// Stands in for the file-system queries of the runtime (FileExists): file names are
// Windows-1252 texts.
#pragma once

#include <string_view>

// True for an existing file (not a directory).
bool FileExists(std::string_view FileName);
