// The directory listing of the FTP server: a collection that the listing event (or a linked
// file system) fills with the entries of a directory and that then writes them as the lines of
// a LIST, NLST, MLSD or MLST answer: Unix long lines as "ls -l" writes them (with the ls
// switches for recursion, sorting, columns, comma lists and type suffixes), MS-DOS lines, EPLF
// lines, bare names and MLSx fact lines.
//
// Names are wide texts and so are the written lines; the server encodes them for the wire.
// Times are date-time values (days since 30 December 1899), 0 meaning unknown.
#pragma once

#include "net/core/collection.h"
#include "net/system/routines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a listing's lines go (the list of texts, or the bytes that go out).
class TNetFTPListingSink;

enum TNetDirItemType { ditDirectory = 0, ditFile = 1, ditSymbolicLink = 2, ditSymbolicLinkDir = 3 };
enum TNetListFormat { flfUnix = 0, flfDos = 1, flfEPLF = 2 };

class TNetFTPListItem : public TNetCollectionItem {
public:
  explicit TNetFTPListItem(TNetCollection* collection) : TNetCollectionItem(collection) {}

  std::int64_t Size = 0;
  std::string Data;
  // The entry's name, possibly with a relative path ("sub/name"); "." and ".." navigate.
  std::u16string FileName;
  std::u16string LocalFileName;
  bool SizeAvail = true;
  bool ModifiedAvail = true;
  TDateTime ModifiedDate = 0;     // local time
  TDateTime ModifiedDateGMT = 0;  // GMT
  TNetDirItemType ItemType = ditFile;
  bool DirError = false;
  std::string PermissionDisplay;

  // Copies every field of the source.
  virtual void Assign(const TNetFTPListItem& source);
};

class TNetFTPListOutputItem : public TNetFTPListItem {
public:
  explicit TNetFTPListOutputItem(TNetCollection* collection) : TNetFTPListItem(collection) {}

  // A listing makes thousands of items at once: they are cut from large blocks (a block goes
  // back when its last item is freed) instead of growing the thread's heap a page at a time.
  static void* operator new(std::size_t size);
  static void operator delete(void* item) noexcept;

  int LinkCount = 0;       // 0 is shown as 1
  std::string GroupName;   // empty: the owner name
  std::string OwnerName;   // empty: "root"
  std::u16string LinkedItemName;
  int NumberBlocks = 0;
  std::uint32_t Inode = 0;
  TDateTime CreationDate = 0;
  TDateTime CreationDateGMT = 0;
  std::string UniqueID;
  std::string MLSxPermissions;
  std::string GroupPermissions;  // "rwx"-style; empty: the default of the item's type
  std::string OwnerPermissions;
  std::string OtherPermissions;
  std::uint32_t WinAttributes = 0;
  // A directory of a recursive listing whose contents could not be read.
  bool PermissionDenied = false;
  int WinDriveType = -1;
  std::string WinDriveLabel;

  void Assign(const TNetFTPListItem& source) override;
};

class TNetFTPListOutput : public TNetCollectionOf<TNetFTPListOutputItem> {
public:
  TNetFTPListOutput() = default;

  // The ls switch letters in effect; a letter counts wherever it stands.
  std::string Switches;
  TNetListFormat OutputStyle = flfUnix;
  // Write "total %d" before a Unix long listing.
  bool ExportTotalLine = false;

  // The lines of LIST (with details) and NLST (names).
  virtual void WriteListOutput(std::vector<std::u16string>& lines);
  virtual void WriteNlstOutput(std::vector<std::u16string>& lines);
  // The lines of LIST (details) or NLST as the bytes that go out, appended: each line encoded
  // as AppendListingLine does. Unix long lines are written in this class's own format straight
  // into the bytes, without a text per line.
  void WriteListingText(std::string& bytes, bool details, bool utf8);
  // The fact line of every item in collection order (MLSD; MLST passes one item).
  virtual void WriteMlsxOutput(std::vector<std::u16string>& lines, std::uint16_t facts);

  // The item's modification time in local time.
  virtual TDateTime LocalModTime(const TNetFTPListOutputItem& item) const;
  virtual std::u16string FormatUnixLine(const TNetFTPListOutputItem& item) const;
  // Appends the text of this class's Unix long line of the item to the line.
  void AppendUnixLine(const TNetFTPListOutputItem& item, std::u16string& line) const;
  virtual std::u16string FormatDosLine(const TNetFTPListOutputItem& item) const;
  virtual std::u16string FormatEplfLine(const TNetFTPListOutputItem& item) const;
  virtual std::u16string FormatNlstLine(const TNetFTPListOutputItem& item) const;
  virtual std::u16string FormatMlsxFacts(const TNetFTPListOutputItem& item, std::uint16_t facts) const;

protected:
  std::unique_ptr<TNetCollectionItem> NewItem() override;
  virtual void WriteDirectory(std::vector<std::u16string>& lines, bool details);

  bool HasSwitch(char c) const { return Switches.find(c) != std::string::npos; }
  // The six-months rule of Unix lines against today (local time).
  bool WithinSixMonths(TDateTime local) const;

  // While a listing is written, the time-zone offset and today are taken once for all its lines
  // (asking the system for each line costs a file-system check of the zone every time).
  class HeldClock {
  public:
    explicit HeldClock(const TNetFTPListOutput& owner);
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

  private:
    const TNetFTPListOutput& owner_;
  };

private:
  void WriteDirectoryTo(TNetFTPListingSink& sink, bool details);

  struct Clock {
    bool held = false;
    TDateTime utcOffset = 0;
    TDateTime today = 0;
  };
  mutable Clock clock_;
};

// Appends one listing line as it goes out, ended with CR LF: in UTF-8, or else each character
// outside ASCII as "?".
void AppendListingLine(std::string& bytes, std::u16string_view line, bool utf8);
