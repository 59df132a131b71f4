// Stands in for the debugger's thread-naming convention of Windows: gives the calling thread a
// name that debuggers, top and ps show (Linux keeps the first 15 bytes).
#pragma once

#include <string>

void SetCurrentThreadName(const std::string& name);
