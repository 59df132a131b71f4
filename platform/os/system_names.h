// Stands in for the system calls that name the logged-on user and the computer. Both give
// Windows-1252 text, empty when the system cannot tell.
#pragma once

#include <string>

std::string GetLogonUserName();
std::string GetLocalComputerName();
