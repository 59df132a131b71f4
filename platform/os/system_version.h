// Stands in for the operating-system version query (GetVersionEx): the program runs with the
// capabilities of a current system, which reports version 10.0.
#pragma once

struct TSystemVersion {
  int Major = 10;
  int Minor = 0;
  int Build = 19041;
};

TSystemVersion GetSystemVersion();
