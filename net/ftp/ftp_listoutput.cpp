// Writing of directory listings: the entries are first arranged into a tree of directories
// (names with a path go below the directory that holds them), each directory's entries are
// sorted as ls sorts them, and the tree is written in the chosen layout.
#include "net/ftp/ftp_listoutput.h"

#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_rtl.h"
#include "net/system/format.h"
#include "platform/base/textconv.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

namespace {

std::u16string W(const std::string& ascii) { return Cp1252ToUtf16(ascii); }

// Appends Windows-1252 text widened; ASCII, all that a listing's columns hold, unit by unit.
void AppendWidened(std::u16string& out, const std::string& text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    out += Cp1252ToUtf16(text);
    return;
  }
  out.append(text.begin(), text.end());
}

bool IsDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

// The text without its leading delimiters, as a view into it.
std::u16string_view StripLeadingDelimiter(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsDelimiter(s[i])) ++i;
  return s.substr(i);
}

// The part after the last delimiter, as a view into the text.
std::u16string_view NameView(std::u16string_view s) {
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelimiter(s[i - 1])) return s.substr(i);
  return s;
}

// The part before the last delimiter (empty when there is none), as a view into the text.
std::u16string_view ParentView(std::u16string_view s) {
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelimiter(s[i - 1])) return s.substr(0, i - 1);
  return {};
}

// The part after the last delimiter.
std::u16string NamePart(const std::u16string& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelimiter(s[i - 1])) return s.substr(i);
  return s;
}

std::u16string Replaced(std::u16string s, char16_t from, char16_t to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

bool IsLinkType(TNetDirItemType t) { return t == ditSymbolicLink || t == ditSymbolicLinkDir; }

// An item's permissions and names, or the defaults of a listing without them.
const std::string& OrDefault(const std::string& value, const std::string& fallback) {
  return value.empty() ? fallback : value;
}
const std::string kRwx = "rwx", kRw = "rw-", kRx = "r-x", kR = "r--", kRoot = "root";
const std::string& OwnerPerms(const TNetFTPListOutputItem& item) {
  return OrDefault(item.OwnerPermissions, IsLinkType(item.ItemType) ? kRwx : kRw);
}
const std::string& GroupPerms(const TNetFTPListOutputItem& item) {
  return OrDefault(item.GroupPermissions, IsLinkType(item.ItemType) ? kRwx : kRw);
}
const std::string& OtherPerms(const TNetFTPListOutputItem& item) {
  return OrDefault(item.OtherPermissions, IsLinkType(item.ItemType) ? kRx : kR);
}
const std::string& OwnerName(const TNetFTPListOutputItem& item) { return OrDefault(item.OwnerName, kRoot); }
const std::string& GroupName(const TNetFTPListOutputItem& item) { return OrDefault(item.GroupName, OwnerName(item)); }

bool Executable(const TNetFTPListOutputItem& item) {
  return UnixPermissionsExecutable(OwnerPerms(item), GroupPerms(item), OtherPerms(item));
}

// "%.Nd": at least the digits given, zeros in front.
std::string Digits(long long v, size_t digits) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return v < 0 ? "-" + s : s;
}
std::string TwoDigits(int v) { return Digits(v, 2); }

// The GMT of an item's time pair: the GMT value when known, else the local one converted.
TDateTime GMTOf(TDateTime gmt, TDateTime local) {
  if (gmt != 0) return gmt;
  return local != 0 ? LocalToUTC(local) : 0;
}

// Paths compared ignoring the case of ASCII letters: a set with open addressing of the entries'
// positions and hashes, so adding an entry copies nothing of its path; the path of an entry
// already in the set is asked of the caller when a hash matches.
class FoldedPathSet {
public:
  void Reserve(std::size_t count) {
    if (count * 2 > slots_.size()) Rehash(count * 2);
  }

  // False when the path (ignoring case) is already in the set; else it is added as entry Index.
  template <typename PathOf>
  bool Insert(std::u16string_view p, std::uint32_t Index, PathOf pathOf) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    const std::uint32_t hash = Hash(p);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.entry == 0) {
        slot = {hash, Index + 1};
        ++used_;
        return true;
      }
      if (slot.hash == hash && SameFolded(pathOf(slot.entry - 1), p)) return false;
    }
  }

private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;  // the entry's position + 1; 0 marks a free slot
  };

  static char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
  static std::uint32_t Hash(std::u16string_view p) {
    std::uint64_t h = 1469598103934665603ull;
    for (char16_t c : p) h = (h ^ Folded(c)) * 1099511628211ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
  static bool SameFolded(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
  }
  void Rehash(std::size_t atLeast) {
    std::size_t size = 16;
    while (size < atLeast) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// One directory of the listing tree.
struct DirNode {
  std::u16string path;                         // without leading delimiter; empty for the top
  const TNetFTPListOutputItem* item = nullptr;  // null for the top
  std::vector<std::unique_ptr<DirNode>> subDirs;
  std::vector<const TNetFTPListOutputItem*> files;
  FoldedPathSet foldedPaths;  // the file paths, compared ignoring case

  // Adds the entry unless its path (ignoring case) is already listed.
  void AddFile(std::u16string_view p, const TNetFTPListOutputItem* item) {
    const auto pathOf = [this](std::uint32_t i) { return StripLeadingDelimiter(files[i]->FileName); };
    if (foldedPaths.Insert(p, static_cast<std::uint32_t>(files.size()), pathOf)) files.push_back(item);
  }

  // The node that holds the path's parent directory, or null.
  DirNode* NodeFor(std::u16string_view p) {
    const std::u16string_view parent = ParentView(p);
    if (parent == path) return this;
    for (auto& sub : subDirs)
      if (parent.size() >= sub->path.size() && parent.compare(0, sub->path.size(), sub->path) == 0 &&
          (parent.size() == sub->path.size() || IsDelimiter(parent[sub->path.size()])))
        if (DirNode* found = sub->NodeFor(p)) return found;
    return nullptr;
  }
};

}  // namespace

namespace {

// The blocks list items are cut from. Each item has its block in front of it (null for a large
// item taken from the general allocator); the block in use holds one count of its own, so it
// stays while items are still cut from it.
struct ItemBlock {
  std::size_t live = 1;
  char* cut = nullptr;
  char* end = nullptr;
};
constexpr std::size_t kItemHeader = 16;
constexpr std::size_t kBlockBytes = 192 * 1024;
constexpr std::size_t kLargestItem = 4096;
// Blocks whose items are all gone are kept for the next listing, up to a few megabytes, so a
// server listing large directories again and again does not map and fault in fresh memory for
// every listing.
constexpr std::size_t kKeptBlocks = 32;
std::mutex gItemBlockLock;
ItemBlock* gCurrentItemBlock = nullptr;
ItemBlock* gKeptBlocks[kKeptBlocks];  // the first gKeptCount; guarded by gItemBlockLock
std::size_t gKeptCount = 0;

void ReleaseItemBlock(ItemBlock* block) {
  if (gKeptCount < kKeptBlocks) {
    gKeptBlocks[gKeptCount++] = block;
    return;
  }
  block->~ItemBlock();
  ::operator delete(block);
}

// A block to cut items from: a kept one, or a new one.
ItemBlock* TakeItemBlock() {
  constexpr std::size_t head = (sizeof(ItemBlock) + 15) & ~std::size_t{15};
  char* raw;
  if (gKeptCount > 0) {
    ItemBlock* kept = gKeptBlocks[--gKeptCount];
    kept->~ItemBlock();
    raw = reinterpret_cast<char*>(kept);
  } else {
    raw = static_cast<char*>(::operator new(kBlockBytes));
  }
  ItemBlock* fresh = ::new (raw) ItemBlock;
  fresh->cut = raw + head;
  fresh->end = raw + kBlockBytes;
  return fresh;
}

}  // namespace

void* TNetFTPListOutputItem::operator new(std::size_t size) {
  const std::size_t slot = kItemHeader + ((size + 15) & ~std::size_t{15});
  if (slot > kLargestItem) {
    char* raw = static_cast<char*>(::operator new(slot));
    *reinterpret_cast<ItemBlock**>(raw) = nullptr;
    return raw + kItemHeader;
  }
  std::lock_guard<std::mutex> lock(gItemBlockLock);
  ItemBlock* block = gCurrentItemBlock;
  if (block == nullptr || slot > static_cast<std::size_t>(block->end - block->cut)) {
    ItemBlock* fresh = TakeItemBlock();
    if (block != nullptr && --block->live == 0) ReleaseItemBlock(block);
    gCurrentItemBlock = block = fresh;
  }
  char* raw = block->cut;
  block->cut += slot;
  ++block->live;
  *reinterpret_cast<ItemBlock**>(raw) = block;
  return raw + kItemHeader;
}

void TNetFTPListOutputItem::operator delete(void* item) noexcept {
  if (item == nullptr) return;
  char* raw = static_cast<char*>(item) - kItemHeader;
  ItemBlock* block = *reinterpret_cast<ItemBlock**>(raw);
  if (block == nullptr) {
    ::operator delete(raw);
    return;
  }
  std::lock_guard<std::mutex> lock(gItemBlockLock);
  if (--block->live == 0) ReleaseItemBlock(block);
}

void TNetFTPListItem::Assign(const TNetFTPListItem& s) {
  Size = s.Size;
  Data = s.Data;
  FileName = s.FileName;
  LocalFileName = s.LocalFileName;
  SizeAvail = s.SizeAvail;
  ModifiedAvail = s.ModifiedAvail;
  ModifiedDate = s.ModifiedDate;
  ModifiedDateGMT = s.ModifiedDateGMT;
  ItemType = s.ItemType;
  DirError = s.DirError;
  PermissionDisplay = s.PermissionDisplay;
}

void TNetFTPListOutputItem::Assign(const TNetFTPListItem& source) {
  TNetFTPListItem::Assign(source);
  const auto* s = dynamic_cast<const TNetFTPListOutputItem*>(&source);
  if (s == nullptr) return;
  LinkCount = s->LinkCount;
  GroupName = s->GroupName;
  OwnerName = s->OwnerName;
  LinkedItemName = s->LinkedItemName;
  NumberBlocks = s->NumberBlocks;
  Inode = s->Inode;
  CreationDate = s->CreationDate;
  CreationDateGMT = s->CreationDateGMT;
  UniqueID = s->UniqueID;
  MLSxPermissions = s->MLSxPermissions;
  GroupPermissions = s->GroupPermissions;
  OwnerPermissions = s->OwnerPermissions;
  OtherPermissions = s->OtherPermissions;
  WinAttributes = s->WinAttributes;
  PermissionDenied = s->PermissionDenied;
  WinDriveType = s->WinDriveType;
  WinDriveLabel = s->WinDriveLabel;
}

std::unique_ptr<TNetCollectionItem> TNetFTPListOutput::NewItem() {
  return std::make_unique<TNetFTPListOutputItem>(this);
}

TDateTime TNetFTPListOutput::LocalModTime(const TNetFTPListOutputItem& item) const {
  if (item.ModifiedDateGMT == 0) return item.ModifiedDate;
  return item.ModifiedDateGMT + (clock_.held ? clock_.utcOffset : UTCOffsetOfLocalTime());
}

bool TNetFTPListOutput::WithinSixMonths(TDateTime local) const {
  return clock_.held ? FTPWithinSixMonths(local, clock_.today) : FTPWithinSixMonths(local);
}

TNetFTPListOutput::HeldClock::HeldClock(const TNetFTPListOutput& owner) : owner_(owner) {
  owner_.clock_.utcOffset = UTCOffsetOfLocalTime();
  owner_.clock_.today = TodayLocal();
  owner_.clock_.held = true;
}

TNetFTPListOutput::HeldClock::~HeldClock() { owner_.clock_.held = false; }

std::u16string TNetFTPListOutput::FormatUnixLine(const TNetFTPListOutputItem& item) const {
  std::u16string line;
  AppendUnixLine(item, line);
  return line;
}

namespace {

// Appends ASCII text unit by unit.
void AppendAscii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

// The decimal digits of a value (with "-" in front when negative) into the buffer; their count.
std::size_t DecimalText(long long v, char (&buffer)[24]) {
  return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer);
}

// "%Nd": a number right-aligned to the width.
void AppendNumberRight(std::u16string& out, long long v, std::size_t width) {
  char digits[24];
  const std::size_t n = DecimalText(v, digits);
  if (n < width) out.append(width - n, u' ');
  AppendAscii(out, std::string_view(digits, n));
}

// "%.Nd": at least the digits given, zeros in front (after the sign).
void AppendDigits(std::u16string& out, long long v, std::size_t width) {
  char digits[24];
  std::size_t n = DecimalText(v, digits);
  std::string_view text(digits, n);
  if (v < 0) {
    out += u'-';
    text.remove_prefix(1);
  }
  if (text.size() < width) out.append(width - text.size(), u'0');
  AppendAscii(out, text);
}

// Windows-1252 text (a name or permissions) padded to the width: blanks before it or after it.
void AppendPadded(std::u16string& out, const std::string& text, std::size_t width, bool right) {
  const std::size_t pad = text.size() < width ? width - text.size() : 0;
  if (right) out.append(pad, u' ');
  AppendWidened(out, text);
  if (!right) out.append(pad, u' ');
}

}  // namespace

void TNetFTPListOutput::AppendUnixLine(const TNetFTPListOutputItem& item, std::u16string& line) const {
  if (HasSwitch('i')) {
    char digits[24];
    const std::size_t n = std::min<std::size_t>(DecimalText(item.Inode, digits), 10);
    if (n < 10) line.append(10 - n, u' ');
    AppendAscii(line, std::string_view(digits, n));
    line += u' ';
  }
  if (HasSwitch('s')) {
    AppendNumberRight(line, item.NumberBlocks, 4);
    line += u' ';
  }
  const std::int64_t size = item.ItemType == ditDirectory ? 512 : item.Size;
  line += item.ItemType == ditDirectory ? u'd' : item.ItemType == ditSymbolicLink ? u'l' : u'-';
  AppendPadded(line, OwnerPerms(item), 3, true);
  AppendPadded(line, GroupPerms(item), 3, true);
  AppendPadded(line, OtherPerms(item), 3, true);
  line += u' ';
  AppendNumberRight(line, item.LinkCount == 0 ? 1 : item.LinkCount, 3);
  line += u' ';
  if (!HasSwitch('g')) {
    AppendPadded(line, OwnerName(item), 8, false);
    line += u' ';
  }
  if (!HasSwitch('o')) {
    AppendPadded(line, GroupName(item), 8, false);
    line += u' ';
  }
  AppendNumberRight(line, static_cast<long long>(size), 8);
  const TDateTime local = LocalModTime(item);
  const TNetDateTimeParts t = DecodeDateTime(local);
  line += u' ';
  AppendWidened(line, FTPShortMonthNames[(t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0]);
  line += u' ';
  AppendDigits(line, t.Day, 2);
  if (HasSwitch('T')) {
    line += u' ';
    AppendDigits(line, t.Hour, 2);
    line += u':';
    AppendDigits(line, t.Minute, 2);
    line += u':';
    AppendDigits(line, t.Second, 2);
    line += u' ';
    AppendDigits(line, t.Year, 4);
  } else if (WithinSixMonths(local)) {
    line += u' ';
    AppendDigits(line, t.Hour, 2);
    line += u':';
    AppendDigits(line, t.Minute, 2);
  } else {
    line += u"  ";
    AppendDigits(line, t.Year, 4);
  }
  const bool quote = HasSwitch('Q');
  line += u' ';
  const std::u16string_view name = NameView(item.FileName);
  if (quote) line += u'"';
  line += name;
  if (quote) line += u'"';
  if (IsLinkType(item.ItemType)) {
    line += u" -> ";
    if (quote) line += u'"';
    line += item.LinkedItemName;
    if (quote) line += u'"';
  }
  if ((HasSwitch('F') || HasSwitch('p')) && (item.ItemType == ditDirectory || item.ItemType == ditSymbolicLinkDir))
    line += u"/";
  if (HasSwitch('F') && item.ItemType == ditFile && Executable(item)) line += u"*";
}

std::u16string TNetFTPListOutput::FormatDosLine(const TNetFTPListOutputItem& item) const {
  const TNetDateTimeParts t = DecodeDateTime(LocalModTime(item));
  int hour12 = t.Hour % 12;
  if (hour12 == 0) hour12 = 12;
  std::string line = TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + "-" + TwoDigits(((t.Year % 100) + 100) % 100) +
                     "  " + TwoDigits(hour12) + ":" + TwoDigits(t.Minute) + (t.Hour < 12 ? "AM" : "PM") + " ";
  if (item.ItemType == ditDirectory)
    line += "      <DIR>         ";
  else
    line += FormatEnglish("%20d", {static_cast<long long>(item.Size)});
  return W(line + " ") + NamePart(item.FileName);
}

std::u16string TNetFTPListOutput::FormatEplfLine(const TNetFTPListOutputItem& item) const {
  // Every EPLF line starts with "+" and its facts are separated by commas.
  const TDateTime epoch = EncodeDate(1970, 1, 1);
  std::string time;
  if (item.ModifiedDateGMT > epoch)
    time = FTPDateTimeToUnixText(item.ModifiedDateGMT);
  else if (item.ModifiedDate > epoch)
    time = FTPDateTimeToUnixTextGMT(item.ModifiedDate);
  std::string facts;
  if (!time.empty()) {
    facts += 'm';
    facts += time;
    facts += ',';
  }
  facts += item.ItemType == ditFile ? "r" : "/";
  facts += ",s" + std::to_string(item.Size);
  std::string text = "+";
  text += facts;
  text += '\t';
  return W(text) + NamePart(item.FileName);
}

std::u16string TNetFTPListOutput::FormatNlstLine(const TNetFTPListOutputItem& item) const {
  std::u16string name = NamePart(item.FileName);
  if (OutputStyle != flfUnix) return name;
  if (HasSwitch('Q')) name = u"\"" + name + u"\"";
  if (HasSwitch('F') || HasSwitch('p')) {
    if (item.ItemType == ditDirectory)
      name += u"/";
    else if (IsLinkType(item.ItemType))
      name += u"@";
    else if (Executable(item))
      name += u"*";
  }
  std::string head;
  if (HasSwitch('i')) head += FormatEnglish("%10s ", {std::to_string(item.Inode).substr(0, 10)});
  if (HasSwitch('s')) head += FormatEnglish("%4d ", {item.NumberBlocks});
  return W(head) + name;
}

std::u16string TNetFTPListOutput::FormatMlsxFacts(const TNetFTPListOutputItem& item, std::uint16_t facts) const {
  if (facts == 0) return item.FileName;
  std::u16string out;
  const auto add = [&out](const std::string& name, const std::u16string& value) { out += W(name) + value + u";"; };
  const auto add8 = [&](const std::string& name, const std::string& value) { add(name, W(value)); };
  if ((facts & 0x0004) && item.SizeAvail) add8("size=", std::to_string(item.Size));
  if (facts & 0x0001) {
    switch (item.ItemType) {
      case ditFile: add8("type=", "file"); break;
      case ditSymbolicLink: add("type=", u"OS.unix=slink:" + item.FileName); break;
      case ditDirectory: {
        const std::u16string n = NamePart(item.FileName);
        add8("type=", n == u".." ? "pdir" : n == u"." ? "cdir" : "dir");
        break;
      }
      case ditSymbolicLinkDir: break;
    }
  }
  if (facts & 0x0008) add8("perm=", item.MLSxPermissions);
  if ((facts & 0x0800) && item.WinDriveType != -1) add8("win32.dt=", std::to_string(item.WinDriveType));
  if (facts & 0x0100) {
    const TDateTime c = GMTOf(item.CreationDateGMT, item.CreationDate);
    if (c != 0) add8("create=", FTPDateTimeToFactTime(c, true));
  }
  const TDateTime modified = GMTOf(item.ModifiedDateGMT, item.ModifiedDate);
  if ((facts & 0x0002) && item.ModifiedAvail && modified != 0) add8("modify=", FTPDateTimeToFactTime(modified, true));
  if (facts & 0x0020)
    add8("UNIX.mode=",
         FormatEnglish("%.4d", {UnixPermissionsToOctal(OwnerPerms(item), GroupPerms(item), OtherPerms(item))}));
  if (facts & 0x0040) add8("UNIX.owner=", OwnerName(item));
  if (facts & 0x0080) add8("UNIX.group=", GroupName(item));
  if ((facts & 0x0010) && !item.UniqueID.empty()) add8("unique=", item.UniqueID);
  if ((facts & 0x0200) && modified != 0) add8("windows.lastaccesstime=", FTPDateTimeToFactTime(modified, true));
  if (facts & 0x0400) add8("win32.ea=0x", FormatEnglish("%.8x", {item.WinAttributes}));
  if ((facts & 0x0800) && item.WinDriveType >= 0) add8("Win32.dt=", std::to_string(item.WinDriveType));
  if ((facts & 0x1000) && !item.WinDriveLabel.empty()) add8("Win32.dl=", item.WinDriveLabel);
  return out + u" " + item.FileName;
}

void TNetFTPListOutput::WriteListOutput(std::vector<std::u16string>& lines) { WriteDirectory(lines, true); }

void TNetFTPListOutput::WriteNlstOutput(std::vector<std::u16string>& lines) { WriteDirectory(lines, false); }

void TNetFTPListOutput::WriteMlsxOutput(std::vector<std::u16string>& lines, std::uint16_t facts) {
  const HeldClock clock(*this);
  lines.clear();
  for (int i = 0; i < Count(); ++i) lines.push_back(FormatMlsxFacts(*Items(i), facts));
}

// Where a listing's lines go: a list of texts, or the bytes that go out (encoded as they come).
class TNetFTPListingSink {
public:
  explicit TNetFTPListingSink(std::vector<std::u16string>& lines) : lines_(&lines) {}
  TNetFTPListingSink(std::string& bytes, bool utf8) : bytes_(&bytes), utf8_(utf8) {}

  bool ToBytes() const { return bytes_ != nullptr; }
  void Clear() {
    if (lines_ != nullptr) lines_->clear();
  }
  void Reserve(std::size_t count) {
    if (lines_ != nullptr) lines_->reserve(lines_->size() + count);
  }
  void Add(std::u16string line) {
    if (lines_ != nullptr)
      lines_->push_back(std::move(line));
    else
      AppendListingLine(*bytes_, line, utf8_);
  }
  // A line built in place of the sink's own buffer (bytes only): Line() empties and returns it.
  std::u16string& Line() {
    line_.clear();
    return line_;
  }
  void AddLine() { AppendListingLine(*bytes_, line_, utf8_); }

private:
  std::vector<std::u16string>* lines_ = nullptr;
  std::string* bytes_ = nullptr;
  bool utf8_ = false;
  std::u16string line_;
};

void AppendListingLine(std::string& bytes, std::u16string_view line, bool utf8) {
  const std::size_t at = bytes.size();
  bytes.resize(at + line.size());
  char* out = bytes.data() + at;
  for (char16_t c : line) {
    if (c >= 0x80) {
      if (utf8) {
        bytes.resize(at);
        bytes += Utf16ToUtf8(line);
        bytes += "\r\n";
        return;
      }
      c = u'?';
    }
    *out++ = static_cast<char>(c);
  }
  bytes += "\r\n";
}

namespace {

bool HasSwitchIn(const TNetFTPListOutput& Out, char C) { return Out.Switches.find(C) != std::string::npos; }

// The tree of a listing: directories first, then files, each in collection order.
void BuildDirectoryTree(const TNetFTPListOutput& Out, DirNode& Top) {
  const bool includeNavigation = Out.OutputStyle == flfUnix && HasSwitchIn(Out, 'a') && !HasSwitchIn(Out, 'A');
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < Out.Count(); ++i) {
      const TNetFTPListOutputItem* item = Out.Items(i);
      const bool isDir = item->ItemType == ditDirectory || item->ItemType == ditSymbolicLinkDir;
      if (isDir != (pass == 0)) continue;
      const std::u16string_view path = StripLeadingDelimiter(item->FileName);
      const std::u16string_view name = NameView(path);
      const bool navigation = name == u"." || name == u"..";
      if (navigation && !includeNavigation) continue;
      DirNode* parent = Top.NodeFor(path);
      if (parent == nullptr) continue;  // its directory is not listed
      if (isDir && !navigation) {
        auto node = std::make_unique<DirNode>();
        node->path.assign(path);
        node->item = item;
        parent->subDirs.push_back(std::move(node));
      }
      parent->AddFile(path, item);
    }
  }
}

// Sorting as ls does: by name ("." and ".." first), by time newest first ("t", "u"), by
// extension ("X") or by size largest first ("S"); "r" reverses. Each entry's sort facts are
// taken once before the sort.
class DirectorySorter {
public:
  explicit DirectorySorter(const TNetFTPListOutput& Out)
      : out_(Out),
        reverse_(HasSwitchIn(Out, 'r')),
        byTime_(HasSwitchIn(Out, 't') || HasSwitchIn(Out, 'u')),
        byExt_(HasSwitchIn(Out, 'X')),
        bySize_(HasSwitchIn(Out, 'S')) {}

  void Sort(DirNode& Node) const {
    SortBy(Node.files, [](const TNetFTPListOutputItem* f) { return f; });
    SortBy(Node.subDirs, [](const std::unique_ptr<DirNode>& d) { return d->item; });
    for (auto& sub : Node.subDirs) Sort(*sub);
  }

private:
  // An entry's name (the part after the last delimiter) and its position before the sort.
  struct Key {
    const char16_t* name;
    std::uint32_t length;
    std::uint32_t index;
    std::u16string_view Name() const { return {name, length}; }
  };
  // "." 0, ".." 1, any other name 2.
  static int Rank(const Key& K) {
    if (K.length == 0 || K.length > 2 || K.name[0] != u'.') return 2;
    return K.length == 1 ? 0 : K.name[1] == u'.' ? 1 : 2;
  }
  static bool NameLess(const Key& A, const Key& B) {
    const int ra = Rank(A), rb = Rank(B);
    if (ra != rb) return ra < rb;
    return A.Name() < B.Name();
  }

  // A stable sort of the entries through their keys (and the facts of the sort order, taken
  // once per entry), then the entries put in that order.
  template <typename T, typename ItemOf>
  void SortBy(std::vector<T>& Entries, ItemOf itemOf) const {
    const std::size_t n = Entries.size();
    if (n < 2) return;
    std::vector<Key> keys;
    keys.reserve(n);
    std::vector<TDateTime> times;         // "t", "u": local modification time
    std::vector<std::u16string_view> exts;  // "X": from the name's last dot, empty without one
    std::vector<std::int64_t> sizes;      // "S"
    for (std::size_t i = 0; i < n; ++i) {
      const TNetFTPListOutputItem* item = itemOf(Entries[i]);
      const std::u16string_view name = NameView(item->FileName);
      keys.push_back({name.data(), static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(i)});
      if (byTime_) {
        times.push_back(out_.LocalModTime(*item));
      } else if (byExt_) {
        const std::size_t dot = name.rfind(u'.');
        exts.push_back(dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot));
      } else if (bySize_) {
        sizes.push_back(out_.OutputStyle == flfUnix && item->ItemType == ditDirectory ? 512 : item->Size);
      }
    }
    const auto less = [&](const Key& a, const Key& b) {
      if (byTime_) {
        if (times[a.index] != times[b.index]) return times[a.index] > times[b.index];
      } else if (byExt_) {
        if (exts[a.index] != exts[b.index]) return exts[a.index] < exts[b.index];
      } else if (bySize_) {
        if (sizes[a.index] != sizes[b.index]) return sizes[a.index] > sizes[b.index];
      }
      return NameLess(a, b);
    };
    if (reverse_)
      std::stable_sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) { return less(b, a); });
    else
      std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<T> sorted;
    sorted.reserve(n);
    for (const Key& k : keys) sorted.push_back(std::move(Entries[k.index]));
    Entries = std::move(sorted);
  }

  const TNetFTPListOutput& out_;
  const bool reverse_, byTime_, byExt_, bySize_;
};

// The layout: the last layout letter wins; long for LIST and one per line for NLST otherwise.
char ListingLayout(const TNetFTPListOutput& Out, bool Details) {
  if (Out.OutputStyle != flfUnix) return Details ? 'l' : '1';
  for (std::size_t i = Out.Switches.size(); i > 0; --i) {
    const char c = Out.Switches[i - 1];
    if (c == 'x' || c == 'C' || c == '1' || c == 'f' || c == 'm' || c == 'l') return c;
  }
  return Details ? 'l' : '1';
}

// Writes the sorted tree's lines in one layout, recursing into sub-directories with "R".
class DirectoryWriter {
public:
  DirectoryWriter(const TNetFTPListOutput& Out, TNetFTPListingSink& Lines, char Layout)
      : out_(Out), lines_(Lines), layout_(Layout), recursive_(HasSwitchIn(Out, 'R')) {}

  void Write(const DirNode& Top) {
    lines_.Clear();
    lines_.Reserve(Top.files.size() + 2);
    if (recursive_ && !LongHeadings()) lines_.Add(Heading(Top, true));
    WriteEntries(Top);
    if (recursive_ && layout_ != 'f') WriteSubDirs(Top);
  }

private:
  bool LongHeadings() const { return layout_ == 'l' && !HasSwitchIn(out_, 'r') && !HasSwitchIn(out_, 't'); }

  // Widest name form of a node (and, recursing, of its sub-directories).
  std::size_t Widest(const DirNode& Node) const {
    std::size_t w = 0;
    for (const auto& f : Node.files) w = std::max(w, out_.FormatNlstLine(*f).size());
    if (recursive_)
      for (const auto& sub : Node.subDirs) w = std::max(w, Widest(*sub));
    return w;
  }

  std::u16string Heading(const DirNode& Node, bool IsTop) const {
    if (out_.OutputStyle == flfDos) return u".\\" + Replaced(Node.path, u'/', u'\\') + u":";
    if (LongHeadings()) return Replaced(Node.path, u'\\', u'/') + u":";
    return IsTop ? std::u16string(u".:") : u"./" + Replaced(Node.path, u'\\', u'/') + u":";
  }

  void WriteEntries(const DirNode& Node) {
    switch (layout_) {
      case '1': WriteNames(Node); break;
      case 'x':
      case 'C': WriteColumns(Node); break;
      case 'm': WriteCommaSeparated(Node); break;
      case 'f':
        for (const auto& f : Node.files)
          if (f->ItemType == ditDirectory) lines_.Add(NamePart(f->FileName));
        break;
      default: WriteLong(Node);
    }
  }

  void WriteNames(const DirNode& Node) {
    for (const auto& f : Node.files) lines_.Add(out_.FormatNlstLine(*f));
  }

  // Names in columns of the widest name's width across 79 characters: "x" fills the lines one
  // after the other, "C" the columns.
  void WriteColumns(const DirNode& Node) {
    const std::size_t w = Widest(Node);
    if (w >= 40) {
      WriteNames(Node);
      return;
    }
    const std::size_t perLine = 79 / (w + 2);
    const std::size_t count = Node.files.size();
    const auto cell = [&](std::size_t index) {
      std::u16string s = out_.FormatNlstLine(*Node.files[index]);
      s.resize(w, u' ');
      return s + u"  ";
    };
    const auto push = [this](std::u16string line) {
      while (!line.empty() && line.back() == u' ') line.pop_back();
      lines_.Add(std::move(line));
    };
    if (layout_ == 'x') {
      for (std::size_t start = 0; start < count; start += perLine) {
        std::u16string line;
        for (std::size_t i = start; i < std::min(count, start + perLine); ++i) line += cell(i);
        push(line);
      }
      return;
    }
    const std::size_t rows = (count + perLine - 1) / perLine;
    for (std::size_t r = 0; r < rows; ++r) {
      std::u16string line;
      for (std::size_t i = r; i < count; i += rows) line += cell(i);
      push(line);
    }
  }

  void WriteCommaSeparated(const DirNode& Node) {
    std::u16string line;
    for (std::size_t i = 0; i < Node.files.size(); ++i) {
      std::u16string part = out_.FormatNlstLine(*Node.files[i]);
      if (i + 1 < Node.files.size()) part += u",";
      if (!line.empty() && line.size() + 1 + part.size() > 79) {
        lines_.Add(line);
        line = u" " + part;
      } else {
        line += (line.empty() ? u"" : u" ") + part;
      }
    }
    if (!line.empty()) lines_.Add(line);
  }

  void WriteLong(const DirNode& Node) {
    if (out_.OutputStyle == flfUnix && out_.ExportTotalLine) {
      long long total = 0;
      for (const auto& f : Node.files) total += f->NumberBlocks;
      lines_.Add(W(FormatEnglish("total %d", {total})));
    }
    if (out_.OutputStyle == flfUnix && lines_.ToBytes()) {
      // Straight into the bytes through one line buffer.
      for (const auto& f : Node.files) {
        out_.AppendUnixLine(*f, lines_.Line());
        lines_.AddLine();
      }
      return;
    }
    for (const auto& f : Node.files)
      lines_.Add(out_.OutputStyle == flfDos    ? out_.FormatDosLine(*f)
                 : out_.OutputStyle == flfEPLF ? out_.FormatEplfLine(*f)
                                               : out_.FormatUnixLine(*f));
  }

  void WriteSubDirs(const DirNode& Node) {
    bool first = true;
    for (const auto& sub : Node.subDirs) {
      const bool denied = sub->item->PermissionDenied && (layout_ != 'l' || out_.OutputStyle == flfUnix);
      if (denied) {
        if (first) lines_.Add({});
        lines_.Add(u"/bin/ls: " + sub->item->FileName + u": Permission denied");
        first = false;
        if (layout_ != 'l') continue;
      }
      first = false;
      lines_.Add({});
      lines_.Add(Heading(*sub, false));
      WriteEntries(*sub);
      WriteSubDirs(*sub);
    }
  }

  const TNetFTPListOutput& out_;
  TNetFTPListingSink& lines_;
  const char layout_;
  const bool recursive_;
};

}  // namespace

void TNetFTPListOutput::WriteDirectory(std::vector<std::u16string>& lines, bool details) {
  TNetFTPListingSink sink(lines);
  WriteDirectoryTo(sink, details);
}

void TNetFTPListOutput::WriteListingText(std::string& bytes, bool details, bool utf8) {
  // Room for lines of a usual length, so the text is not moved while it grows.
  bytes.reserve(bytes.size() + static_cast<std::size_t>(Count()) * 96);
  TNetFTPListingSink sink(bytes, utf8);
  WriteDirectoryTo(sink, details);
}

void TNetFTPListOutput::WriteDirectoryTo(TNetFTPListingSink& sink, bool details) {
  const HeldClock clock(*this);
  DirNode top;
  top.files.reserve(static_cast<std::size_t>(Count()));
  top.foldedPaths.Reserve(static_cast<std::size_t>(Count()));
  BuildDirectoryTree(*this, top);
  DirectorySorter(*this).Sort(top);
  DirectoryWriter(*this, sink, ListingLayout(*this, details)).Write(top);
}
