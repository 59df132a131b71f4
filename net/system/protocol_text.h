// Small text and file-name routines of the protocol servers beside the global routines:
// unquoting, wrapping at a column, padding, searching from the right or for a set of
// characters, upper-casing a command word, unique file names and the temporary directory.
// Stateless; text is 8-bit and counts from 1.
#pragma once

#include <cstdint>
#include <string>

// The text between a leading double quote and the next one (the whole rest when there is no
// second quote); a text that does not start with a quote is returned unchanged.
std::string UnquoteText(const std::string& text);
// Inserts breakText where a line would pass maxColumn, breaking after one of breakChars and
// never inside a double-quoted part; breaks already in the text are kept.
std::string WrapTextAtColumn(const std::string& text, const std::string& breakText, const std::string& breakChars,
                             int maxColumn);
// The text followed by fill characters up to the length.
std::string PadText(const std::string& text, int length, char fill = ' ');
// Position of the rightmost occurrence of sub starting at or before start (-1: from the end),
// ignoring case; 0 when none.
int RPosText(const std::string& sub, const std::string& text, int start = -1);
// Position of the first character of the text, from start and within length (-1: to the end),
// that is in the set; 0 when none.
int FindFirstOf(const std::string& set, const std::string& text, int length = -1, int start = 1);
// The text with its first word (up to the first blank or tab) in upper case; the whole text when
// it has no blank or tab or starts with one.
std::string UpperCaseFirstWord(const std::string& text);
// A name no file has yet: directory (when it exists) + prefix + at least eight hexadecimal
// digits of the tick count, counted up while taken, + extension.
std::string MakeUniqueFileName(const std::string& directory, const std::string& prefix, const std::string& extension);
// The temporary directory with a trailing delimiter; empty when the system has none.
std::string TempDirectoryPath();
// Whether the byte starts a two-byte character of the ANSI code page (never, for Windows-1252).
bool IsLeadByte(char c);
std::uint32_t RotateLeft32(std::uint32_t value, int count);
