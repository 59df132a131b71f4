// Shutting the machine down: stands in for the system's shut-down request (the shut-down
// privilege and the exit-windows call). On Linux the request goes to the system's service
// manager, which asks logind to power the machine off ("systemctl poweroff"); an unprivileged
// user gets what logind's policy allows. Replaceable, so tests record the request and nothing
// happens.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Asks the system to power off; true when the request was accepted.
bool RequestSystemShutdown();

using TShutdownHandler = std::function<bool()>;
// Replaces the request (an empty handler restores the system's) and returns the previous one.
TShutdownHandler SetShutdownHandler(TShutdownHandler Handler);

// The command the system's request runs.
std::vector<std::string> SystemShutdownCommand();
