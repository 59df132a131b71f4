/*
 * Answers the struct's default version numbers without asking the running system.
 */
#include "platform/os/system_version.h"

TSystemVersion GetSystemVersion() { return TSystemVersion{}; }
