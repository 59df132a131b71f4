/*
 * Turns the text arguments of FTP commands into paths, lists, date-times, permission bits and
 * login text, and formats date-times and modes back for replies. The path helpers share one search
 * for the last delimiter. Time stamps are cut into fixed-width fields by one reader, and the
 * public functions add the empty-text case and the zone shift around it. Permission text becomes
 * mode bits first and decimal digits second. XAUT decoding needs the same session value that was
 * drawn for that login.
 */
#include "net/ftp/ftp_common.h"

#include "net/ftp/ftp_rtl.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

// Every occurrence, left to right, not overlapping and not rescanned.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // The search text must not be empty: an empty one is found at pos again and again, so the loop
  // would never end.
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

bool AllDigits(const std::string& text) {
  // Rejecting empty text makes a sign or point with nothing after it invalid in
  // FTPIsValidTimeStamp.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number of the characters from..from+count-1 (1-based), 0 when they are none.
int FieldAt(const std::string& text, int from, int count) {
  // substr throws when its start lies beyond the end, so a field past a short text is answered
  // here. A field that is only partly there is read from the characters it has.
  if (from - 1 >= static_cast<int>(text.size())) return 0;
  const std::string part = text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
  std::int64_t v = 0;
  return TryTextToInt64(part, v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
}

// Reads the fields of a fact time stamp, with the text after the first "." as milliseconds.
TDateTime DateTimeOfFields(const std::string& text) {
  std::string digits = text;
  int ms = 0;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    digits = text.substr(0, dot);
    std::int64_t v = 0;
    ms = TryTextToInt64(text.substr(dot + 1), v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
  }
  // Fields missing from a short text arrive as 0. A month or day of 0 is impossible and ends in
  // the conversion error, whereas a missing hour, minute or second means midnight or a full
  // minute.
  const TDateTime date = EncodeDate(FieldAt(digits, 1, 4), FieldAt(digits, 5, 2), FieldAt(digits, 7, 2));
  const TDateTime time = EncodeTime(FieldAt(digits, 9, 2), FieldAt(digits, 11, 2), FieldAt(digits, 13, 2), ms);
  return date + time;
}

// The runtime's general floating-point text: up to 15 significant digits, "." as separator.
std::string GeneralFloatText(double value) {
  char buffer[64];
  // Fifteen digits with sign, point and exponent stay far below 64 characters, so the result needs
  // no overflow check. to_chars ignores the locale, which keeps the separator fixed.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

}  // namespace

// ---- paths ----

int FTPLastDelimiterPos(const std::string& text) {
  // The index runs one ahead of the character it tests, so the unsigned counter stops at 0 without
  // wrapping and is itself the 1-based position: "a/b\c" gives 4.
  for (size_t i = text.size(); i > 0; --i)
    if (IsDelimiter(text[i - 1])) return static_cast<int>(i);
  return 0;
}

// The delimiter itself is dropped: "/a/b" gives "/a". Both "/b" and a text without a delimiter
// give an empty path.
std::string FTPExtractPath(const std::string& text) {
  const int pos = FTPLastDelimiterPos(text);
  return pos > 0 ? text.substr(0, static_cast<size_t>(pos - 1)) : std::string();
}

// A text ending in a delimiter has an empty name; one without a delimiter is all name.
std::string FTPExtractName(const std::string& text) {
  const int pos = FTPLastDelimiterPos(text);
  return pos > 0 ? text.substr(static_cast<size_t>(pos)) : text;
}

std::string FTPStripLeadingDelimiter(const std::string& text) {
  return !text.empty() && IsDelimiter(text[0]) ? text.substr(1) : text;
}

bool FTPIsNavigationEntry(const std::string& text) {
  const std::string name = FTPExtractName(FTPStripLeadingDelimiter(text));
  return name == "." || name == "..";
}

// Equal pairs are reduced before mixed ones, so that a mixed run shrinks to one "/": a\\/b becomes
// a\/b and then a/b.
std::string FTPCollapseDelimiters(const std::string& text) {
  std::string s = ReplaceAll(text, "//", "/");
  s = ReplaceAll(s, "\\\\", "\\");
  s = ReplaceAll(s, "/\\", "/");
  return ReplaceAll(s, "\\/", "/");
}

std::string FTPSlashesToBackslashes(const std::string& text) { return ReplaceAll(text, "/", "\\"); }

std::string FTPBackslashesToSlashes(const std::string& text) { return ReplaceAll(text, "\\", "/"); }

std::string FTPProcessPath(const std::string& basePath, const std::string& path, const std::string& delimiter) {
  // An empty delimiter would count as a prefix of every path, and the absolute-path test below
  // would then drop the base.
  if (delimiter.empty()) return basePath + path;
  const auto endsWith = [](const std::string& s, const std::string& d) {
    return s.size() >= d.size() && SameTextIgnoringCase(s.substr(s.size() - d.size()), d);
  };
  if (path.size() >= delimiter.size() && SameTextIgnoringCase(path.substr(0, delimiter.size()), delimiter))
    return path;
  // Decided from the client's path before joining, because afterwards the origin of a trailing
  // delimiter can't be told. With an empty path the base keeps its own ending.
  const bool keepTrailing = path.empty() || endsWith(path, delimiter);
  std::string work = basePath;
  if (!work.empty() && !endsWith(work, delimiter)) work += delimiter;
  work += path;

  const char d = delimiter[0];
  // Collapsing and ".." work only with a one-character delimiter; with a longer one the joined
  // text is copied unchanged.
  const bool single = delimiter.size() == 1;
  std::string r;
  for (size_t i = 0; i < work.size(); ++i) {
    const char c = work[i];
    if (single && c == d) {
      if (r.empty() || r.back() != d) r += d;
    } else if (c == '.' && single && !r.empty() && r.back() == d && i + 1 < work.size() && work[i + 1] == '.') {
      // Drops the delimiter, then the component before it. For base "/a/b" and path "../c", r goes
      // from "/a/b/" to "/a/"; the next "/" is skipped as a repeat and the result is "/a/c". From
      // "/" alone, r becomes empty.
      r.pop_back();
      while (!r.empty() && r.back() != d) r.pop_back();
      ++i;
    } else {
      r += c;
    }
  }
  // Going up leaves a delimiter that the client did not write: "/a/b" with ".." yields "/a/",
  // trimmed here to "/a". A result that is just the delimiter is the root and stays.
  if (r != delimiter && endsWith(r, delimiter) && !keepTrailing) r.resize(r.size() - delimiter.size());
  return r;
}

// ---- parameter lists ----

void FTPParseQuotedList(const std::string& text, std::vector<std::string>& list) {
  list.clear();
  std::string rest = text;
  // Each round removes at least one character, so the loop ends. After a quoted name its comma is
  // still there and yields an empty item in the next round, which is not stored: "a,b", c gives
  // "a,b" with its quotes, then c without the blank.
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    if (comma == std::string::npos) comma = rest.size();
    const size_t quote = rest.find('"');
    std::string item;
    // A quote before the next comma starts a quoted name, whose own commas don't split it. Text in
    // front of the quote is discarded.
    if (quote != std::string::npos && quote <= comma) {
      rest.erase(0, quote + 1);
      const size_t close = rest.find('"');
      if (close == std::string::npos) {
        // Without a closing quote the name takes all remaining text, and the missing quote is
        // added below.
        item = rest;
        rest.clear();
      } else {
        item = rest.substr(0, close);
        rest.erase(0, close + 1);
      }
      item = "\"" + item + "\"";
    } else {
      item = rest.substr(0, comma);
      rest.erase(0, comma < rest.size() ? comma + 1 : comma);
      const size_t first = item.find_first_not_of(' ');
      item = first == std::string::npos ? std::string() : item.substr(first);
    }
    if (!item.empty()) list.push_back(item);
  }
}

void FTPSplitFactList(const std::string& text, std::vector<std::string>& list, const std::string& itemDelimiter,
                      std::string& rest, const std::string& delimiter) {
  list.clear();
  std::string facts = text;
  rest.clear();
  // Searching for an empty delimiter would succeed at position 0 and leave no facts, so it counts
  // as not found.
  const size_t at = delimiter.empty() ? std::string::npos : text.find(delimiter);
  if (at != std::string::npos) {
    facts = text.substr(0, at);
    rest = text.substr(at + delimiter.size());
  }
  // An empty item delimiter would match without advancing pos and loop forever.
  if (itemDelimiter.empty()) {
    list.push_back(facts);
    return;
  }
  size_t pos = 0;
  for (;;) {
    const size_t hit = facts.find(itemDelimiter, pos);
    if (hit == std::string::npos) {
      // The tail is stored even when empty: "Type=file;Size=5; name", split at ";" and " ", gives
      // "Type=file", "Size=5" and "", with "name" as the rest.
      list.push_back(facts.substr(pos));
      break;
    }
    list.push_back(facts.substr(pos, hit - pos));
    pos = hit + itemDelimiter.size();
  }
}

// ---- time stamps ----

std::string FTPDateTimeToFactTime(TDateTime value, bool withMilliseconds) {
  const TNetDateTimeParts p = DecodeDateTime(value);
  std::string s = FormatEnglish("%4d%2d%2d%2d%2d%2d", {p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second});
  if (withMilliseconds && p.MilliSecond != 0) s += FormatEnglish(".%3d", {p.MilliSecond});
  // The widths above pad with blanks, which become zeros here: 5 March 2024, 07:08:09 is first
  // "2024 3 5 7 8 9" and then "20240305070809". Milliseconds of 7 end as ".007".
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string FTPLocalToFactTimeGMT(TDateTime value, bool withMilliseconds) {
  return FTPDateTimeToFactTime(LocalToUTC(value), withMilliseconds);
}

TDateTime FTPFactTimeToDateTime(const std::string& text) {
  if (text.empty()) return 0;
  return DateTimeOfFields(text);
}

TDateTime FTPFactTimeToLocal(const std::string& text) {
  // Tested before the conversion so that the 0 for "no time" is not moved by the zone offset.
  if (text.empty()) return 0;
  return UTCToLocal(FTPFactTimeToDateTime(text));
}

// Only ranges are tested, and a day of 31 passes in every month. FieldAt turns unreadable text
// into 0, which is a valid hour, minute or second, so the caller has to check for digits first, as
// FTPIsValidTimeStamp does.
bool FTPTimeStampFieldsValid(const std::string& text) {
  if (text.size() < 14) return false;
  const int month = FieldAt(text, 5, 2), day = FieldAt(text, 7, 2), hour = FieldAt(text, 9, 2);
  const int minute = FieldAt(text, 11, 2), second = FieldAt(text, 13, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 24 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

// Parts are cut from the right, zone before fraction, since the zone would otherwise be taken as
// part of the fraction. "20240305070809.123-60" loses "60", then "123", and leaves the fourteen
// digits.
bool FTPIsValidTimeStamp(const std::string& text) {
  std::string rest = text;
  size_t at = rest.find('-');
  if (at != std::string::npos) {
    if (!AllDigits(rest.substr(at + 1))) return false;
    rest.resize(at);
  }
  at = rest.find('+');
  if (at != std::string::npos) {
    if (!AllDigits(rest.substr(at + 1))) return false;
    rest.resize(at);
  }
  bool hasFraction = false;
  std::string fraction;
  at = rest.find('.');
  if (at != std::string::npos) {
    hasFraction = true;
    fraction = rest.substr(at + 1);
    rest.resize(at);
  }
  return rest.size() == 14 && AllDigits(rest) && (!hasFraction || AllDigits(fraction)) &&
         FTPTimeStampFieldsValid(rest);
}

TDateTime FTPTimeStampToDateTime(const std::string& text) {
  if (text.empty()) return 0;
  std::string rest = text;
  std::string offset;
  size_t at = rest.find('-');
  if (at != std::string::npos) {
    offset = rest.substr(at + 1);
    // The sign was cut off with the search position and has to be restored; a plus needs no sign
    // to read as positive.
    offset.insert(offset.begin(), '-');
    rest.resize(at);
  }
  at = rest.find('+');
  if (at != std::string::npos) {
    offset = rest.substr(at + 1);
    rest.resize(at);
  }
  const TDateTime value = DateTimeOfFields(rest);
  // A zone in the text replaces the local one. The offset has the opposite sign of the minutes and
  // is subtracted, so "-300" takes five hours off and "+60" adds one. Without a zone the fields
  // count as local time.
  if (!offset.empty()) return value - FTPZoneMinutesToOffset(offset);
  return LocalToUTC(value);
}

// Gives a fraction of a day with the sign reversed: "-90" is 1/24 + 30/1440 = 0.0625, and "90" is
// -0.0625.
TDateTime FTPZoneMinutesToOffset(const std::string& text) {
  const int minutes = StrToIntTrimmedDef(text, 0);
  const int a = minutes < 0 ? -minutes : minutes;
  const TDateTime offset = static_cast<double>(a / 60) / 24.0 + static_cast<double>(a % 60) / 1440.0;
  return minutes > 0 ? -offset : offset;
}

// A day fraction such as 330/1440 has no exact binary form; rounding keeps the product from being
// truncated to 329.
int FTPMinutesFromGMT() { return static_cast<int>(std::lround(UTCOffsetOfLocalTime() * 1440.0)); }

// 25569 is the day number of 1 January 1970, so 25570 gives "86400". The limit of 15 digits rounds
// away the small error of the day fraction.
std::string FTPDateTimeToUnixText(TDateTime value) { return GeneralFloatText((value - 25569.0) * 24 * 60 * 60); }

std::string FTPDateTimeToUnixTextGMT(TDateTime value) { return FTPDateTimeToUnixText(LocalToUTC(value)); }

bool FTPWithinSixMonths(TDateTime value) { return FTPWithinSixMonths(value, TodayLocal()); }

// The limit is the same day of the month six months back, and that day still counts: for 15 March
// 2024 it is 15 September 2023. Comparing year, month and day separately avoids building a date
// that may not exist, such as 31 February. Future dates pass.
bool FTPWithinSixMonths(TDateTime value, TDateTime day) {
  const TNetDateTimeParts today = DecodeDateTime(day);
  int limitYear = today.Year, limitMonth = today.Month - 6;
  if (today.Month <= 6) {
    limitYear = today.Year - 1;
    limitMonth = today.Month + 6;
  }
  const TNetDateTimeParts v = DecodeDateTime(value);
  if (v.Year != limitYear) return v.Year > limitYear;
  if (v.Month != limitMonth) return v.Month > limitMonth;
  return v.Day >= today.Day;
}

// ---- Unix permissions ----

std::uint32_t UnixPermissionsToMode(const std::string& text) {
  std::uint32_t mode = 0;
  // Expects the nine permission characters without a file type letter in front. Positions past the
  // end read as a null character and set no bit, as do letters that don't belong at their place.
  const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  if (at(0) == 'r') mode |= 0400;
  if (at(1) == 'w') mode |= 0200;
  // A lower-case letter means the special bit together with execute, an upper-case one the special
  // bit alone. "rwsr-xr-T" gives octal 5754.
  switch (at(2)) {
    case 'x': mode |= 0100; break;
    case 's': mode |= 04100; break;
    case 'S': mode |= 04000; break;
    default: break;
  }
  if (at(3) == 'r') mode |= 040;
  if (at(4) == 'w') mode |= 020;
  switch (at(5)) {
    case 'x': mode |= 010; break;
    case 's': mode |= 02010; break;
    case 'S': mode |= 02000; break;
    default: break;
  }
  if (at(6) == 'r') mode |= 04;
  if (at(7) == 'w') mode |= 02;
  switch (at(8)) {
    case 'x': mode |= 01; break;
    case 't': mode |= 01001; break;
    case 'T': mode |= 01000; break;
    default: break;
  }
  return mode;
}

// Writes the octal digits as a decimal number: mode 0755, which is 493, becomes 755. Bits above
// the lowest twelve are dropped.
std::uint32_t ModeToOctalDigits(std::uint32_t mode) {
  return ((mode >> 9) & 7) * 1000 + ((mode >> 6) & 7) * 100 + ((mode >> 3) & 7) * 10 + (mode & 7);
}

std::uint32_t UnixPermissionsToOctal(const std::string& owner, const std::string& group, const std::string& other) {
  // Each part needs its full three characters, because a shorter one shifts the following parts to
  // wrong positions.
  return ModeToOctalDigits(UnixPermissionsToMode(owner + group + other));
}

bool UnixPermissionsExecutable(const std::string& owner, const std::string& group, const std::string& other) {
  // Protects the indexing below; one short part makes the answer false whatever the others hold.
  if (owner.size() <= 2 || group.size() <= 2 || other.size() <= 2) return false;
  const auto exec = [](char c) { return c == 'x' || c == 'S' || c == 's'; };
  return exec(owner[2]) || exec(group[2]) || exec(other[2]);
}

// ---- XAUT ----

std::uint32_t XAUTNewSessionValue() {
  std::mt19937 random(static_cast<std::uint32_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count() ^ std::random_device{}()));
  // The limits keep the top bit clear and every byte below 255, so the value also fits a positive
  // signed 32-bit number.
  std::uniform_int_distribution<std::uint32_t> high(0, 126), low(0, 254);
  std::uint32_t value = 0;
  // A key of 0 would leave the text unchanged by the XOR, and a key equal to the constant would
  // cancel out in scheme 2.
  do {
    value = (high(random) << 24) | (low(random) << 16) | (low(random) << 8) | low(random);
  } while (value == 0 || value == XAUTConstant);
  return value;
}

std::string XAUTDecode(const std::string& parameter, std::uint32_t sessionValue) {
  // Without a blank the whole parameter is the scheme, and the empty payload decodes to an empty
  // text.
  std::string scheme = parameter, payload;
  const size_t blank = parameter.find(' ');
  if (blank != std::string::npos) {
    scheme = parameter.substr(0, blank);
    payload = parameter.substr(blank + 1);
  }
  const std::int64_t schemeNumber = Int64OfTextDef(scheme, 0);

  const TNetBytes chars = TextToBytes(payload);
  TNetBytes bytes;
  // Two characters make one byte; an odd last character is ignored.
  for (size_t i = 0; i + 1 < chars.size(); i += 2) {
    // The first character counts sixteens from "5", the second counts ones from "1": "92" is 4 *
    // 16 + 1 = 65.
    const int value = (static_cast<int>(chars[i]) - 0x35) * 16 + (static_cast<int>(chars[i + 1]) - 0x31);
    if (value < 0 || value > 255) throw ERangeError();
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Key bytes are used lowest first and repeat every four: with key 0x01020304, bytes 0 and 4
    // are both combined with 0x04. Any scheme other than 2 uses the session key alone.
    bytes[i] ^= static_cast<std::uint8_t>(sessionValue >> (8 * (i % 4)));
    if (schemeNumber == 2) bytes[i] ^= static_cast<std::uint8_t>(XAUTConstant >> (8 * (i % 4)));
  }
  return BytesToText(bytes);
}
