// Stands in for the system's warning sound (MessageBeep): the sound goes to the window system,
// and every call is counted with its sound type so that tests can see which input was refused.
#pragma once

#include <cstdint>
#include <vector>

void MessageBeep(std::uint32_t Type);
// The sound types of the calls so far, oldest first.
std::vector<std::uint32_t> MessageBeepLog();
void ClearMessageBeepLog();
