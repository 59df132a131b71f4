// Thread identity: the id of the GUI thread (the thread that started the process) and of the
// calling thread, as the kernel reports them (gettid).
#pragma once

#include <cstdint>

using TThreadID = std::uint64_t;

TThreadID MainThreadID();
TThreadID CurrentThreadID();
bool IsMainThread();
