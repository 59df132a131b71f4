// Stands in for the system calls that name the logged-on user, the computer and the operating
// system's version. All give Windows-1252 text; the names are empty when the system cannot tell.
#pragma once

#include <string>

std::string GetLogonUserName();
std::string GetLocalComputerName();
// The operating system's name and release ("Linux 6.1.0-18-amd64").
std::string GetOSVersionText();
// The user's locale as the environment names it (LC_ALL, else LANG: "de_DE.UTF-8"); "C" when
// neither is set.
std::string GetUserLocaleName();
