/*
 * Checks small text helpers for protocol lines: unquoting, padding, searching, upper-casing a
 * command word and wrapping, as well as unique file names and bit rotation. The search functions
 * return positions counted from 1, with 0 for not found. The file name test works in a real
 * directory below the temporary path and removes it at the end.
 */
#include "net/system/protocol_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(ProtocolText, UnquotePadAndSearch) {
  // The text ends at the closing quote and the rest is dropped. Without a quote as first character
  // the text stays as it is.
  EXPECT_EQ(UnquoteText("\"my file.txt\",\"other\""), "my file.txt");
  EXPECT_EQ(UnquoteText("\"open only"), "open only");
  EXPECT_EQ(UnquoteText("plain \"x\""), "plain \"x\"");
  EXPECT_EQ(UnquoteText(""), "");

  std::string result = "stale value";
  result = PadText("abc", 5);
  EXPECT_EQ(result, "abc  ");
  EXPECT_EQ(PadText("abcdefg", 5), "abcdefg");
  EXPECT_EQ(PadText("7", 3, '0'), "700");

  EXPECT_EQ(RPosText(":", "user:host:21"), 10);
  // The backward search starts at 9, so the colon at 10 is passed over and the one at 5 is found.
  EXPECT_EQ(RPosText(":", "user:host:21", 9), 5);
  // Upper and lower case count as equal in this search.
  EXPECT_EQ(RPosText("AB", "xabyab"), 5);
  EXPECT_EQ(RPosText("ab", "xabyab", 100), 5);  // moved back to the last possible place
  EXPECT_EQ(RPosText(":", "none"), 0);
  EXPECT_EQ(RPosText("long", "ab"), 0);

  EXPECT_EQ(FindFirstOf("@.", "guest@example"), 6);
  // Only the first five characters are searched, and the "@" is the sixth.
  EXPECT_EQ(FindFirstOf("@.", "guest@example", 5), 0);
  // Starting at 3 skips the "." at position 2; the length -1 searches to the end.
  EXPECT_EQ(FindFirstOf("@.", "a.b@c", -1, 3), 4);
  EXPECT_EQ(FindFirstOf("@.", "nothing"), 0);
}

TEST(ProtocolText, UpperCaseFirstWord) {
  EXPECT_EQ(UpperCaseFirstWord("stor my file.txt"), "STOR my file.txt");
  EXPECT_EQ(UpperCaseFirstWord("site\tchmod"), "SITE\tchmod");
  EXPECT_EQ(UpperCaseFirstWord("noop"), "NOOP");
  // The first word ends at a blank or tab, but a leading blank does not end it, and the whole text
  // is raised.
  EXPECT_EQ(UpperCaseFirstWord(" lead blank"), " LEAD BLANK");
}

TEST(ProtocolText, WrapTextAtColumn) {
  // The break comes after the blank, which stays at the end of the first line.
  EXPECT_EQ(WrapTextAtColumn("aaaa bbbb cccc", "\n", " ", 10), "aaaa bbbb \ncccc");
  EXPECT_EQ(WrapTextAtColumn("short", "\n", " ", 10), "short");

  // The comma list of the directory listing: continuation lines begin with one blank.
  std::string list;
  for (int i = 0; i < 20; ++i) list += (i ? ", " : "") + std::string("file") + std::to_string(i) + ".txt";
  std::string wrapped = WrapTextAtColumn(list, "\r\n ", "\t ,", 79);
  size_t start = 0;
  int lines = 0;
  for (;;) {
    size_t end = wrapped.find("\r\n", start);
    std::string line = wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The limit is 79 plus the blank that the break string puts in front of continuation lines.
    EXPECT_LE(line.size(), 80u) << line;
    ++lines;
    if (end == std::string::npos) break;
    EXPECT_EQ(wrapped[end + 2], ' ');
    // Skips only the two line-end characters, so the leading blank counts towards the next line's
    // length.
    start = end + 2;
  }
  EXPECT_GT(lines, 1);
  std::string joined;
  for (char c : wrapped)
    if (c != '\r' && c != '\n') joined += c;
  EXPECT_EQ(joined.find("file19.txt") != std::string::npos, true);

  // Never inside a quoted part, even beyond the column.
  std::string quoted = "x \"aaaa bbbb cccc dddd\" yy zz";
  // The quoted part alone is far longer than 6 columns and must still come out in one piece.
  std::string q = WrapTextAtColumn(quoted, "\n", " ", 6);
  EXPECT_NE(q.find("\"aaaa bbbb cccc dddd\""), std::string::npos) << q;

  // A break already in the text is kept and starts a new line count.
  EXPECT_EQ(WrapTextAtColumn("ab\ncd ef", "\n", " ", 4), "ab\ncd ef");
}

TEST(ProtocolText, UniqueFileNameAndTempDirectory) {
  std::string temp = TempDirectoryPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');

  std::string dir = temp + "unique_names";
  std::filesystem::create_directories(dir);
  std::string first = MakeUniqueFileName(dir, "Temp", "tmp");
  std::string name = std::filesystem::path(first).filename().string();
  // Prefix 4, at least 8 hex digits, extension 4. Fatal on failure, because the substr calls below
  // rely on this length.
  ASSERT_GE(name.size(), 4u + 8u + 4u);
  EXPECT_EQ(name.substr(0, 4), "Temp");
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  for (char c : name.substr(4, name.size() - 8)) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c));
  // Only a name is returned; no file has been created under it.
  EXPECT_FALSE(std::filesystem::exists(first));

  // Take the next 3 numbers too: the name moves on past every taken one.
  std::string hex = name.substr(4, name.size() - 8);
  unsigned long long n = std::stoull(hex, nullptr, 16);
  // Takes n to n + 3, the first name included, so the next free number is n + 4 or higher.
  for (unsigned long long k = n; k < n + 4; ++k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08llX", k);
    // The temporary stream closes at the end of the statement, which leaves the file on disk.
    std::ofstream(dir + "/Temp" + buf + ".tmp") << "x";
  }
  // The extension may be given with or without its dot.
  std::string next = MakeUniqueFileName(dir, "Temp", ".tmp");
  EXPECT_NE(next, first);
  EXPECT_FALSE(std::filesystem::exists(next));
  EXPECT_GE(std::stoull(std::filesystem::path(next).filename().string().substr(4, 8), nullptr, 16), n + 4);
  std::filesystem::remove_all(dir);

  // Without an existing directory the name is relative.
  EXPECT_EQ(MakeUniqueFileName("/no/such/dir", "Temp", "").substr(0, 4), "Temp");
}

TEST(ProtocolText, RotateLeft32) {
  // The top bit leaves on the left and returns as bit 0: 2 + 1 = 3.
  EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
  // Zero is an edge case: a plain right shift by 32 - 0 would be undefined for a 32-bit value.
  EXPECT_EQ(RotateLeft32(0x12345678u, 0), 0x12345678u);
  EXPECT_EQ(RotateLeft32(0x12345678u, 8), 0x34567812u);
  EXPECT_FALSE(IsLeadByte('\xE4'));
}
