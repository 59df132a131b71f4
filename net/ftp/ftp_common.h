// Stateless routines shared by the FTP server and its listing writer: path splitting and
// normalising, the fact time stamps of MDTM, MFMT, MLSx and EPLF, Unix permission texts, the
// TLS mechanism names of AUTH, the parameter lists of MMD5 and MFF, and the decoding of the
// scrambled XAUT login. Every routine may run in several connection threads at once.
//
// Texts are 8-bit; positions count from 1. Date-time values are days since 30 December 1899.
#pragma once

#include "net/system/routines.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Mechanism names that AUTH accepts, in the order AUTH acts on their position.
inline const std::array<std::string, 4> TLSAuthNames = {"TLS", "SSL", "TLS-C", "TLS-P"};
// Month names of listings, index 0 being January.
inline const std::array<std::string, 12> FTPShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The extra key of the second XAUT scheme.
inline constexpr std::uint32_t XAUTConstant = 0x3A6F1C58;

// ---- paths (a delimiter is "/" or "\") ----

int FTPLastDelimiterPos(const std::string& text);
std::string FTPExtractPath(const std::string& text);
std::string FTPExtractName(const std::string& text);
std::string FTPStripLeadingDelimiter(const std::string& text);
bool FTPIsNavigationEntry(const std::string& text);
std::string FTPCollapseDelimiters(const std::string& text);
std::string FTPSlashesToBackslashes(const std::string& text);
std::string FTPBackslashesToSlashes(const std::string& text);
// Resolves a client path against the base (current) directory: an absolute path stays as it
// is; otherwise the two are joined, repeated delimiters collapse and ".." removes the last
// component (above the root the result is empty). A trailing delimiter is kept only when the
// path had one (or was empty).
std::string FTPProcessPath(const std::string& basePath, const std::string& path, const std::string& delimiter = "/");

// ---- parameter lists ----

// The names of an MMD5 parameter: comma-separated, quoted names keep their quotes.
void FTPParseQuotedList(const std::string& text, std::vector<std::string>& list);
// The facts before the first delimiter, split at every item delimiter (empty items kept, at
// least one item), and the text after the first delimiter as the rest.
void FTPSplitFactList(const std::string& text, std::vector<std::string>& list, const std::string& itemDelimiter,
                      std::string& rest, const std::string& delimiter);

// ---- time stamps ----

// Fourteen digits yyyymmddhhnnss, with the flag followed by "." and three digits of
// milliseconds when those are not 0. No zone conversion.
std::string FTPDateTimeToFactTime(TDateTime value, bool withMilliseconds = true);
std::string FTPLocalToFactTimeGMT(TDateTime value, bool withMilliseconds = true);
// An empty text gives 0; impossible fields raise EConvertError.
TDateTime FTPFactTimeToDateTime(const std::string& text);
TDateTime FTPFactTimeToLocal(const std::string& text);
bool FTPIsValidTimeStamp(const std::string& text);
bool FTPTimeStampFieldsValid(const std::string& text);
TDateTime FTPTimeStampToDateTime(const std::string& text);
TDateTime FTPZoneMinutesToOffset(const std::string& text);
int FTPMinutesFromGMT();
std::string FTPDateTimeToUnixText(TDateTime value);
std::string FTPDateTimeToUnixTextGMT(TDateTime value);
bool FTPWithinSixMonths(TDateTime value);
// The same against the given day (local time) instead of today.
bool FTPWithinSixMonths(TDateTime value, TDateTime today);

// ---- Unix permissions ----

std::uint32_t UnixPermissionsToMode(const std::string& text);
std::uint32_t ModeToOctalDigits(std::uint32_t mode);
std::uint32_t UnixPermissionsToOctal(const std::string& owner, const std::string& group, const std::string& other);
bool UnixPermissionsExecutable(const std::string& owner, const std::string& group, const std::string& other);

// ---- XAUT ----

// A random session key: never 0, never the scheme constant.
std::uint32_t XAUTNewSessionValue();
// "scheme payload" unscrambled with the session key (and, for scheme 2, the constant). A
// character pair outside the byte range raises ERangeError.
std::string XAUTDecode(const std::string& parameter, std::uint32_t sessionValue);
