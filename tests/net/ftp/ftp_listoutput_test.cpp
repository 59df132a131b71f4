// Listing lines written from one fixture directory in every format and with the ls switches
// that change order, layout and columns.
#include <gtest/gtest.h>

#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_listoutput.h"
#include "net/ftp/ftp_rtl.h"
#include "platform/base/textconv.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Today at 09:05 local time: within six months, shown with its time.
TDateTime Recent() { return TodayLocal() + EncodeTime(9, 5, 0, 0); }
// Long ago: shown with its year.
TDateTime Old() { return EncodeDateTime(2020, 3, 5, 14, 7, 0, 0); }

// The month counts from 1 and the name table from 0, hence the subtraction. The 09:05 is written
// out and must stay equal to the time set in Recent().
std::string RecentText() {
  const TNetDateTimeParts t = DecodeDateTime(Recent());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %02d 09:05", FTPShortMonthNames[t.Month - 1].c_str(), t.Day);
  return buf;
}

// Returns the new item so that a caller can set one more field in the same statement. Fields left
// alone show their defaults in the expected lines: owner and group root, one link, and rw-rw-r--
// for a plain file.
TNetFTPListOutputItem* AddItem(TNetFTPListOutput& out, const std::u16string& name, TNetDirItemType type,
                               std::int64_t size, TDateTime modified) {
  TNetFTPListOutputItem* item = out.Add();
  item->FileName = name;
  item->ItemType = type;
  item->Size = size;
  item->ModifiedDate = modified;
  return item;
}

// A file, a directory, a link, a name with spaces, a non-ASCII name, an old file and a 5 GB file.
void FillFixture(TNetFTPListOutput& out) {
  TNetFTPListOutputItem* readme = AddItem(out, u"readme.txt", ditFile, 1234, Recent());
  readme->OwnerName = "alice";
  readme->GroupName = "staff";
  readme->OwnerPermissions = "rw-";
  readme->GroupPermissions = "r--";
  readme->OtherPermissions = "r--";
  // The only block count set in the fixture, and so the 8 in the expected "total 8" line.
  readme->NumberBlocks = 8;
  // The 4096 is there to be ignored: the Unix lines show 512 for a directory, and sorting by size
  // uses 512 as well.
  AddItem(out, u"docs", ditDirectory, 4096, Recent())->LinkCount = 2;
  AddItem(out, u"link", ditSymbolicLink, 10, Recent())->LinkedItemName = u"readme.txt";
  AddItem(out, u"my file.txt", ditFile, 0, Recent());
  AddItem(out, u"gr\u00fc\u00dfe.txt", ditFile, 42, Recent());
  AddItem(out, u"old.log", ditFile, 7, Old());
  // The size is 5 * 1024^3, too large for 32 bits. Only the owner's permissions are set, so the
  // line reads -rwxrw-r-- and the execute right brings the "*" suffix.
  AddItem(out, u"big.iso", ditFile, 5368709120LL, Old())->OwnerPermissions = "rwx";
}

Lines Utf8(const std::vector<std::u16string>& lines) {
  Lines r;
  for (const auto& l : lines) r.push_back(Utf16ToUtf8(l));
  return r;
}

// Builds a new listing for each call, so neither the order nor the switches of one case can carry
// over into the next. The details flag picks the LIST writer, otherwise the NLST writer runs.
Lines Write(TNetListFormat style, const std::string& switches, bool details, bool total = false) {
  TNetFTPListOutput out;
  out.OutputStyle = style;
  out.Switches = switches;
  out.ExportTotalLine = total;
  FillFixture(out);
  std::vector<std::u16string> lines;
  if (details)
    out.WriteListOutput(lines);
  else
    out.WriteNlstOutput(lines);
  return Utf8(lines);
}

TEST(FtpListOutput, FormatsOfTheFixtureDirectory) {
  const std::string r = RecentText();
  const TNetDateTimeParts today = DecodeDateTime(Recent());
  char dos[16];
  // The DOS format has the month first and a two-digit year, so 5 March 2020 is 03-05-20.
  std::snprintf(dos, sizeof dos, "%02d-%02d-%02d", today.Month, today.Day, today.Year % 100);
  const std::string d = dos;
  struct Case {
    const char* name;
    TNetListFormat style;
    // When layout letters conflict, the last one counts: "lx" gives columns, "xl" gives long
    // lines. Sort letters combine with r, which turns the whole order round, ties by name
    // included.
    std::string switches;
    // Neither flag settles the output alone. With details off, the switch l still produces long
    // lines, and the DOS case asks for a total but expects none.
    bool details, total;
    Lines expected;
  };
  // Column width is the longest name plus two: "my file.txt" has 11 characters, so 13. Six columns
  // take 78 characters and a seventh would make 91, so x puts six names in the first row. C fills
  // downwards: seven names need two rows, which makes four columns. Padding counts characters, not
  // UTF-8 bytes. By size the order is 1234, 512, 42, 10, 7, 0 after the 5 GB file. By time the
  // five entries of today tie and fall back to names, then the two from 2020 follow.
  const Case cases[] = {
      {"unix long with total",
       flfUnix,
       "l",
       true,
       true,
       {"total 8",
        "-rwxrw-r--   1 root     root     5368709120 Mar 05  2020 big.iso",
        "drw-rw-r--   2 root     root          512 " + r + " docs",
        "-rw-rw-r--   1 root     root           42 " + r + " gr\u00fc\u00dfe.txt",
        "lrwxrwxr-x   1 root     root           10 " + r + " link -> readme.txt",
        "-rw-rw-r--   1 root     root            0 " + r + " my file.txt",
        "-rw-rw-r--   1 root     root            7 Mar 05  2020 old.log",
        "-rw-r--r--   1 alice    staff        1234 " + r + " readme.txt"}},
      {"owner and group columns left out, suffixes, quotes",
       flfUnix,
       "lgoFQ",
       true,
       false,
       {"-rwxrw-r--   1 5368709120 Mar 05  2020 \"big.iso\"*",
        "drw-rw-r--   2      512 " + r + " \"docs\"/",
        "-rw-rw-r--   1       42 " + r + " \"gr\u00fc\u00dfe.txt\"",
        "lrwxrwxr-x   1       10 " + r + " \"link\" -> \"readme.txt\"",
        "-rw-rw-r--   1        0 " + r + " \"my file.txt\"",
        "-rw-rw-r--   1        7 Mar 05  2020 \"old.log\"",
        "-rw-r--r--   1     1234 " + r + " \"readme.txt\""}},
      {"ms-dos",
       flfDos,
       "",
       true,
       true,
       {"03-05-20  02:07PM           5368709120 big.iso",
        d + "  09:05AM       <DIR>          docs",
        d + "  09:05AM                   42 gr\u00fc\u00dfe.txt",
        d + "  09:05AM                   10 link",
        d + "  09:05AM                    0 my file.txt",
        "03-05-20  02:07PM                    7 old.log",
        d + "  09:05AM                 1234 readme.txt"}},
      {"names, reversed, with type suffixes",
       flfUnix,
       "rp",
       false,
       false,
       {"readme.txt", "old.log", "my file.txt", "link@", "gr\u00fc\u00dfe.txt", "docs/", "big.iso*"}},
      {"by size, largest first (directories count 512)",
       flfUnix,
       "S1",
       false,
       false,
       {"big.iso", "readme.txt", "docs", "gr\u00fc\u00dfe.txt", "link", "old.log", "my file.txt"}},
      {"by time, newest first, ties by name",
       flfUnix,
       "t",
       false,
       false,
       {"docs", "gr\u00fc\u00dfe.txt", "link", "my file.txt", "readme.txt", "big.iso", "old.log"}},
      {"columns across (the last layout letter wins)",
       flfUnix,
       "lx",
       false,
       false,
       {"big.iso      docs         gr\u00fc\u00dfe.txt    link         my file.txt  old.log",
        "readme.txt"}},
      {"columns down",
       flfUnix,
       "C",
       false,
       false,
       {"big.iso      gr\u00fc\u00dfe.txt    my file.txt  readme.txt",
        "docs         link         old.log"}},
      {"long after columns",
       flfUnix,
       "xl",
       false,
       false,
       {"-rwxrw-r--   1 root     root     5368709120 Mar 05  2020 big.iso",
        "drw-rw-r--   2 root     root          512 " + r + " docs",
        "-rw-rw-r--   1 root     root           42 " + r + " gr\u00fc\u00dfe.txt",
        "lrwxrwxr-x   1 root     root           10 " + r + " link -> readme.txt",
        "-rw-rw-r--   1 root     root            0 " + r + " my file.txt",
        "-rw-rw-r--   1 root     root            7 Mar 05  2020 old.log",
        "-rw-r--r--   1 alice    staff        1234 " + r + " readme.txt"}},
      {"comma list", flfUnix, "m", false, false,
       {"big.iso, docs, gr\u00fc\u00dfe.txt, link, my file.txt, old.log, readme.txt"}},
      {"directory names only", flfUnix, "f", false, false, {"docs"}},
      {"by extension, then by name",
       flfUnix,
       "X1",
       false,
       false,
       {"docs", "link", "big.iso", "old.log", "gr\u00fc\u00dfe.txt", "my file.txt", "readme.txt"}},
      {"by extension reversed", flfUnix, "Xr1", false, false,
       {"readme.txt", "my file.txt", "gr\u00fc\u00dfe.txt", "old.log", "big.iso", "link", "docs"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.style, c.switches, c.details, c.total), c.expected) << c.name;
}

TEST(FtpListOutput, EplfLinesAlwaysStartWithPlus) {
  TNetFTPListOutput out;
  out.OutputStyle = flfEPLF;
  // This moment is 1000000000 seconds after the start of 1970, which is the m fact expected below.
  // The local date stays 0, so the fact has to come from the GMT field.
  AddItem(out, u"a.txt", ditFile, 5, 0)->ModifiedDateGMT = EncodeDateTime(2001, 9, 9, 1, 46, 40, 0);
  // With neither date set, the line has no m fact at all. The "/" marks a directory where a file
  // has "r".
  AddItem(out, u"b", ditDirectory, 0, 0);
  std::vector<std::u16string> lines;
  out.WriteListOutput(lines);
  EXPECT_EQ(Utf8(lines), (Lines{"+m1000000000,r,s5\ta.txt", "+/,s0\tb"}));
}

TEST(FtpListOutput, NavigationEntriesOnlyWithAllButNotAlmostAll) {
  // The entries are added out of order, so each result also shows that the names get sorted.
  const auto names = [](const std::string& switches) {
    TNetFTPListOutput out;
    out.Switches = switches;
    AddItem(out, u"..", ditDirectory, 0, Recent());
    AddItem(out, u"b", ditFile, 0, Recent());
    AddItem(out, u".", ditDirectory, 0, Recent());
    AddItem(out, u".hidden", ditFile, 0, Recent());
    std::vector<std::u16string> lines;
    out.WriteNlstOutput(lines);
    return Utf8(lines);
  };
  EXPECT_EQ(names("a"), (Lines{".", "..", ".hidden", "b"}));
  // A overrides a: the entries "." and ".." go, while .hidden stays. Without any switch the result
  // is the same, so dot files are listed by default.
  EXPECT_EQ(names("aA"), (Lines{".hidden", "b"}));
  EXPECT_EQ(names(""), (Lines{".hidden", "b"}));
}

TEST(FtpListOutput, LongNamesTurnColumnsIntoOnePerLine) {
  TNetFTPListOutput out;
  out.Switches = "x";
  // A name of 40 characters makes columns 42 wide. Two of them would need 84 characters, so the
  // layout falls back to one name per line, without padding.
  AddItem(out, std::u16string(40, u'n'), ditFile, 0, Recent());
  AddItem(out, u"short", ditFile, 0, Recent());
  std::vector<std::u16string> lines;
  out.WriteNlstOutput(lines);
  EXPECT_EQ(Utf8(lines), (Lines{std::string(40, 'n'), "short"}));
}

TEST(FtpListOutput, RecursiveListingWithHeadingsAndDeniedDirectory) {
  TNetFTPListOutput out;
  out.Switches = "R1";
  AddItem(out, u"sub", ditDirectory, 0, Recent());
  // The name still appears in its parent's list; only its own block is replaced by the error line
  // in the wording of ls.
  AddItem(out, u"locked", ditDirectory, 0, Recent())->PermissionDenied = true;
  // The path in the name assigns the entry to a directory. It is printed under the heading
  // "./sub:" with the "sub/" taken off.
  AddItem(out, u"sub/inner.txt", ditFile, 0, Recent());
  AddItem(out, u"top.txt", ditFile, 0, Recent());
  AddItem(out, u"missing/lost.txt", ditFile, 0, Recent());  // its directory is not listed
  std::vector<std::u16string> lines;
  out.WriteNlstOutput(lines);
  // The blocks follow the sorted directory names, each after an empty line, so the error for
  // locked comes before sub.
  EXPECT_EQ(Utf8(lines), (Lines{".:", "locked", "sub", "top.txt", "", "/bin/ls: locked: Permission denied", "",
                                "./sub:", "inner.txt"}));
}

TEST(FtpListOutput, MlsxFactLines) {
  TNetFTPListOutput out;
  TNetFTPListOutputItem* file = AddItem(out, u"dir/a b.txt", ditFile, 12, 0);
  file->ModifiedDateGMT = EncodeDateTime(2024, 2, 29, 23, 59, 58, 0);
  file->OwnerPermissions = "rwx";
  file->GroupPermissions = "r-x";
  file->OtherPermissions = "---";
  file->UniqueID = "u1";
  // Without an available time the modify fact is left out instead of being written as zero. The
  // name ".." turns the type into pdir.
  AddItem(out, u"..", ditDirectory, 0, 0)->ModifiedAvail = false;
  std::vector<std::u16string> lines;
  out.WriteMlsxOutput(lines, 0x0004 | 0x0001 | 0x0002);
  // The file comes before "..", so entries keep the order in which they were added, and the path
  // stays in the name.
  EXPECT_EQ(Utf8(lines), (Lines{"size=12;type=file;modify=20240229235958; dir/a b.txt", "size=0;type=pdir; .."}));
  // The same vector is passed again and its first line is checked, so the writer has to replace
  // old lines, not append to them. The mode 0750 comes from rwx = 4+2+1, r-x = 4+1 and --- = 0.
  out.WriteMlsxOutput(lines, 0x0020 | 0x0040 | 0x0080 | 0x0010 | 0x0400);
  EXPECT_EQ(Utf8(lines)[0], "UNIX.mode=0750;UNIX.owner=root;UNIX.group=root;unique=u1;win32.ea=0x00000000; dir/a b.txt");
  out.WriteMlsxOutput(lines, 0);
  // With no facts selected, the name stands alone, without the space that otherwise separates it
  // from the facts.
  EXPECT_EQ(Utf8(lines)[0], "dir/a b.txt");
}

// A name listed twice (ignoring case) keeps its first entry, directories before files; the same
// name below another directory is another entry. The sub-directory holds enough entries to grow
// the table that finds the duplicates.
TEST(FtpListOutput, NamesRepeatedIgnoringCaseKeepTheFirstEntry) {
  TNetFTPListOutput out;
  out.Switches = "R1";
  AddItem(out, u"Notes.txt", ditFile, 1, Recent());
  AddItem(out, u"NOTES.TXT", ditFile, 2, Recent());
  AddItem(out, u"notes", ditFile, 0, Recent());
  // Added after the file "notes", yet this is the one kept, because directories win over files.
  // The file must not take the name away, or the block for "./Notes:" would be missing.
  AddItem(out, u"Notes", ditDirectory, 0, Recent());
  Lines inner;
  for (int i = 0; i < 100; ++i) {
    // Starting at 100 keeps all numbers at three digits, so the sorted order f100 to f199 equals
    // the order of insertion and inner can serve as the expected list.
    const std::string name = "f" + std::to_string(100 + i) + ".txt";
    AddItem(out, Cp1252ToUtf16("Notes/" + name), ditFile, i, Recent());
    inner.push_back(name);
  }
  // Repeats f150.txt in other letters and must vanish. The notes.txt added next stays, although
  // the parent directory has a Notes.txt, and sorts behind the names with f.
  AddItem(out, u"Notes/F150.TXT", ditFile, 0, Recent());
  AddItem(out, u"Notes/notes.txt", ditFile, 0, Recent());
  inner.push_back("notes.txt");
  std::vector<std::u16string> lines;
  out.WriteNlstOutput(lines);
  Lines expected = {".:", "Notes", "Notes.txt", "", "./Notes:"};
  expected.insert(expected.end(), inner.begin(), inner.end());
  EXPECT_EQ(Utf8(lines), expected);
}

// LIST and NLST go out as text written straight from the listing: the same lines as the list of
// texts, each encoded (UTF-8, or "?" for what is not ASCII) and ended with CR LF, after what the
// text held before.
TEST(FtpListOutput, TextForTheWireHoldsTheLinesEncoded) {
  struct Case {
    TNetListFormat style;
    std::string switches;
    bool details, total;
  };
  const Case cases[] = {{flfUnix, "l", true, true},     {flfUnix, "lgoFQTis", true, false}, {flfUnix, "", false, false},
                        {flfUnix, "lR", false, true},   {flfUnix, "xR", false, false},      {flfUnix, "mpt", false, false},
                        {flfUnix, "laS", true, false},  {flfDos, "", true, true},           {flfEPLF, "", true, false},
                        {flfDos, "R", false, false}};
  for (const Case& c : cases) {
    for (const bool utf8 : {false, true}) {
      TNetFTPListOutput out;
      out.OutputStyle = c.style;
      out.Switches = c.switches;
      out.ExportTotalLine = c.total;
      FillFixture(out);
      // The euro sign and the owner's o-umlaut, given as a single byte, test the encoding in a
      // name and in a column. The path gives the recursive cases a second block.
      AddItem(out, u"docs/inner \u20ac.txt", ditFile, 3, Old())->OwnerName = "j\xf6rg";
      // Collides with the directory docs when case is ignored, so both ways of writing have to
      // drop it.
      AddItem(out, u"DOCS", ditFile, 0, Old());
      std::vector<std::u16string> lines;
      if (c.details)
        out.WriteListOutput(lines);
      else
        out.WriteNlstOutput(lines);
      // Both strings start with the same text, so a writer that cleared its target instead of
      // appending would fail the comparison.
      std::string expected = "213-before\r\n";
      for (const std::u16string& line : lines) AppendListingLine(expected, line, utf8);
      std::string text = "213-before\r\n";
      out.WriteListingText(text, c.details, utf8);
      EXPECT_EQ(text, expected) << c.switches << " style " << c.style << " utf8 " << utf8;
    }
  }
  std::string text;
  AppendListingLine(text, u"gr\u00fc\u00dfe \U0001F600", false);
  AppendListingLine(text, u"gr\u00fc\u00dfe \U0001F600", true);
  // Without UTF-8 each UTF-16 unit becomes one "?", so the emoji, a surrogate pair, gives two. The
  // literal is split before the "e" because the hex escape would otherwise take it in as a further
  // digit.
  EXPECT_EQ(text, "gr??e ??\r\ngr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80\r\n");
}

}  // namespace

// Items are cut from shared blocks: listings of thousands of entries made one after the other
// and freed in another order, one of them on another thread, keep every item intact.
TEST(FtpListOutput, ItemsOfManyListingsLiveAndDieInAnyOrder) {
  // The tag is part of each name, so an item overwritten by another listing shows up as a wrong
  // name, not just as a wrong size.
  auto fill = [](TNetFTPListOutput& out, int tag) {
    for (int i = 0; i < 3000; ++i)
      AddItem(out, Cp1252ToUtf16("file" + std::to_string(tag) + "_" + std::to_string(i) + ".txt"), ditFile, i, Old());
  };
  auto intact = [](const TNetFTPListOutput& out, int tag) {
    if (out.Count() != 3000) return false;
    for (int i = 0; i < 3000; ++i)
      if (out.Items(i)->FileName != Cp1252ToUtf16("file" + std::to_string(tag) + "_" + std::to_string(i) + ".txt") ||
          out.Items(i)->Size != i)
        return false;
    return true;
  };
  std::vector<std::unique_ptr<TNetFTPListOutput>> listings;
  for (int tag = 0; tag < 4; ++tag) {
    listings.push_back(std::make_unique<TNetFTPListOutput>());
    fill(*listings.back(), tag);
  }
  // Frees the second and third listings while the first and the last live on. The thread is joined
  // at once, so this tests freeing on another thread, not freeing at the same time.
  listings[1].reset();
  std::thread([&] { listings[2].reset(); }).join();
  // Filled after the two were freed, when their room may be in use again. The emptied slots remain
  // in the vector, so this listing has index 4.
  listings.push_back(std::make_unique<TNetFTPListOutput>());
  fill(*listings.back(), 4);
  EXPECT_TRUE(intact(*listings[0], 0));
  EXPECT_TRUE(intact(*listings[3], 3));
  EXPECT_TRUE(intact(*listings[4], 4));
  std::vector<std::u16string> lines;
  listings[3]->WriteNlstOutput(lines);
  // Stops the test on a wrong count, since front() on an empty vector is undefined.
  ASSERT_EQ(lines.size(), 3000u);
  EXPECT_EQ(lines.front(), u"file3_0.txt");
}
