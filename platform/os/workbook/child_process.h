// Runs a reader that is not trusted with its input in a child process of its own: the child does
// the work and sends its bytes back over a pipe. A crash, a hang or an oversized answer of the
// child stays in the child and becomes an EWorkbookError here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/workbook/workbook_reader.h"

// Work runs in the child; what it returns is the answer. An EWorkbookError (or any other
// exception of the program) it raises is raised again here with its message. The child is killed
// when it has not finished after TimeoutMs or answers more than MaxBytes.
std::string RunInChildProcess(const std::function<std::string()>& Work, int TimeoutMs, std::uint64_t MaxBytes);
