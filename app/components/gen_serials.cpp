/*
 * Builds ids from a local time: the stamp is split into a day number and a count within that day,
 * and both are written in hexadecimal between prefix and suffix. MakeSerial only reads the clock
 * and passes its local time on to MakeSerialFromStamp, which gives the same id for the same
 * arguments.
 */
#include "app/components/gen_serials.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

std::string TGenSerials::MakeSerialFromStamp(TTimeStamp stamp, std::string_view prefix,
                                             std::string_view suffix) {
  using namespace std::chrono;
  auto day = floor<days>(stamp);
  std::int64_t day_number = (day - local_days{year{1999} / September / 3}).count();
  // Milliseconds since midnight over 2000, rounded down. Noon on 1 January 2000 is day 120 and
  // count 21600, so the digits are "00785460".
  std::int64_t two_seconds = (stamp - day).count() / 2000;
  // Room for the longest case, two numbers of sixteen digits and the closing zero.
  char digits[40];
  std::snprintf(digits, sizeof digits, "%4.4" PRIX64 "%4.4" PRIX64, static_cast<std::uint64_t>(day_number),
                static_cast<std::uint64_t>(two_seconds));
  std::string id(prefix);
  id += digits;
  id += suffix;
  return id;
}

std::string TGenSerials::MakeSerial(std::string_view prefix, std::string_view suffix) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t now_seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&now_seconds, &local);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  // tm counts years from 1900 and months from 0, hence the two corrections.
  local_days date{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                  day{static_cast<unsigned>(local.tm_mday)}};
  TTimeStamp stamp = date + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec} +
                     milliseconds{ms};
  return MakeSerialFromStamp(stamp, prefix, suffix);
}
