// Writing of directory listings: the entries are first arranged into a tree of directories
// (names with a path go below the directory that holds them), each directory's entries are
// sorted as ls sorts them, and the tree is written in the chosen layout.
#include "net/ftp/ftp_listoutput.h"

#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_rtl.h"
#include "net/system/format.h"
#include "platform/base/textconv.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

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

std::u16string Extension(const std::u16string& s) {
  const std::u16string name = NamePart(s);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

std::u16string Replaced(std::u16string s, char16_t from, char16_t to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

std::u16string CaseFolded(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

bool IsLinkType(TNetDirItemType t) { return t == ditSymbolicLink || t == ditSymbolicLinkDir; }

std::string OwnerPerms(const TNetFTPListOutputItem& item) {
  if (!item.OwnerPermissions.empty()) return item.OwnerPermissions;
  return IsLinkType(item.ItemType) ? "rwx" : "rw-";
}
std::string GroupPerms(const TNetFTPListOutputItem& item) {
  if (!item.GroupPermissions.empty()) return item.GroupPermissions;
  return IsLinkType(item.ItemType) ? "rwx" : "rw-";
}
std::string OtherPerms(const TNetFTPListOutputItem& item) {
  if (!item.OtherPermissions.empty()) return item.OtherPermissions;
  return IsLinkType(item.ItemType) ? "r-x" : "r--";
}
std::string OwnerName(const TNetFTPListOutputItem& item) { return item.OwnerName.empty() ? "root" : item.OwnerName; }
std::string GroupName(const TNetFTPListOutputItem& item) {
  return item.GroupName.empty() ? OwnerName(item) : item.GroupName;
}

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

// "%Ns" and "%-Ns": blanks before (right-aligned) or after (left-aligned) up to the width.
void AppendRight(std::string& out, const std::string& s, size_t width) {
  if (s.size() < width) out.append(width - s.size(), ' ');
  out += s;
}
void AppendLeft(std::string& out, const std::string& s, size_t width) {
  out += s;
  if (s.size() < width) out.append(width - s.size(), ' ');
}

// The GMT of an item's time pair: the GMT value when known, else the local one converted.
TDateTime GMTOf(TDateTime gmt, TDateTime local) {
  if (gmt != 0) return gmt;
  return local != 0 ? LocalToUTC(local) : 0;
}

// One directory of the listing tree.
struct DirNode {
  std::u16string path;                         // without leading delimiter; empty for the top
  const TNetFTPListOutputItem* item = nullptr;  // null for the top
  std::vector<std::unique_ptr<DirNode>> subDirs;
  std::vector<const TNetFTPListOutputItem*> files;
  std::unordered_set<std::u16string> foldedPaths;  // the file paths, case-folded

  // Adds the entry unless its path (ignoring case) is already listed.
  void AddFile(std::u16string_view p, const TNetFTPListOutputItem* item) {
    if (foldedPaths.insert(CaseFolded(p)).second) files.push_back(item);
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
std::mutex gItemBlockLock;
ItemBlock* gCurrentItemBlock = nullptr;

void ReleaseItemBlock(ItemBlock* block) {
  block->~ItemBlock();
  ::operator delete(block);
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
    constexpr std::size_t head = (sizeof(ItemBlock) + 15) & ~std::size_t{15};
    char* raw = static_cast<char*>(::operator new(kBlockBytes));
    ItemBlock* fresh = ::new (raw) ItemBlock;
    fresh->cut = raw + head;
    fresh->end = raw + kBlockBytes;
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
  std::string head;
  head.reserve(80);
  if (HasSwitch('i')) {
    AppendRight(head, std::to_string(item.Inode).substr(0, 10), 10);
    head += ' ';
  }
  if (HasSwitch('s')) {
    AppendRight(head, std::to_string(item.NumberBlocks), 4);
    head += ' ';
  }
  const std::int64_t size = item.ItemType == ditDirectory ? 512 : item.Size;
  head += item.ItemType == ditDirectory ? 'd' : item.ItemType == ditSymbolicLink ? 'l' : '-';
  AppendRight(head, OwnerPerms(item), 3);
  AppendRight(head, GroupPerms(item), 3);
  AppendRight(head, OtherPerms(item), 3);
  head += ' ';
  AppendRight(head, std::to_string(item.LinkCount == 0 ? 1 : item.LinkCount), 3);
  head += ' ';
  if (!HasSwitch('g')) {
    AppendLeft(head, OwnerName(item), 8);
    head += ' ';
  }
  if (!HasSwitch('o')) {
    AppendLeft(head, GroupName(item), 8);
    head += ' ';
  }
  AppendRight(head, std::to_string(static_cast<long long>(size)), 8);
  const TDateTime local = LocalModTime(item);
  const TNetDateTimeParts t = DecodeDateTime(local);
  head += ' ';
  head += FTPShortMonthNames[(t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0];
  head += ' ';
  head += TwoDigits(t.Day);
  if (HasSwitch('T')) {
    head += " " + TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second) + " " + Digits(t.Year, 4);
  } else if (WithinSixMonths(local)) {
    head += " " + TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
  } else {
    head += "  " + Digits(t.Year, 4);
  }
  const bool quote = HasSwitch('Q');
  head += ' ';
  std::u16string line;
  line.reserve(head.size() + item.FileName.size() + item.LinkedItemName.size() + 10);
  AppendWidened(line, head);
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
  return line;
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
  std::string facts;
  if (item.ModifiedDateGMT > epoch)
    facts = "m" + FTPDateTimeToUnixText(item.ModifiedDateGMT);
  else if (item.ModifiedDate > epoch)
    facts = "m" + FTPDateTimeToUnixTextGMT(item.ModifiedDate);
  if (!facts.empty()) facts += ",";
  facts += item.ItemType == ditFile ? "r" : "/";
  facts += ",s" + std::to_string(item.Size);
  return W("+" + facts + "\t") + NamePart(item.FileName);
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
// extension ("X") or by size largest first ("S"); "r" reverses.
class DirectorySorter {
public:
  explicit DirectorySorter(const TNetFTPListOutput& Out)
      : out_(Out),
        reverse_(HasSwitchIn(Out, 'r')),
        byTime_(HasSwitchIn(Out, 't') || HasSwitchIn(Out, 'u')),
        byExt_(HasSwitchIn(Out, 'X')),
        bySize_(HasSwitchIn(Out, 'S')) {}

  void Sort(DirNode& Node) const {
    std::stable_sort(Node.files.begin(), Node.files.end(), [this](const auto* a, const auto* b) { return Ordered(a, b); });
    std::stable_sort(Node.subDirs.begin(), Node.subDirs.end(),
                     [this](const auto& a, const auto& b) { return Ordered(a->item, b->item); });
    for (auto& sub : Node.subDirs) Sort(*sub);
  }

private:
  static int Rank(std::u16string_view N) { return N == u"." ? 0 : N == u".." ? 1 : 2; }
  // Names are compared in place, without copies.
  static bool NameLess(const TNetFTPListOutputItem* A, const TNetFTPListOutputItem* B) {
    const std::u16string_view na = NameView(A->FileName), nb = NameView(B->FileName);
    if (Rank(na) != Rank(nb)) return Rank(na) < Rank(nb);
    return na < nb;
  }
  std::int64_t SizeOf(const TNetFTPListOutputItem* I) const {
    return out_.OutputStyle == flfUnix && I->ItemType == ditDirectory ? 512 : I->Size;
  }
  bool Less(const TNetFTPListOutputItem* A, const TNetFTPListOutputItem* B) const {
    if (byTime_) {
      const TDateTime ta = out_.LocalModTime(*A), tb = out_.LocalModTime(*B);
      if (ta != tb) return ta > tb;
    } else if (byExt_) {
      const std::u16string ea = Extension(A->FileName), eb = Extension(B->FileName);
      if (ea != eb) return ea < eb;
    } else if (bySize_) {
      if (SizeOf(A) != SizeOf(B)) return SizeOf(A) > SizeOf(B);
    }
    return NameLess(A, B);
  }
  bool Ordered(const TNetFTPListOutputItem* A, const TNetFTPListOutputItem* B) const {
    return reverse_ ? Less(B, A) : Less(A, B);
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
  DirectoryWriter(const TNetFTPListOutput& Out, std::vector<std::u16string>& Lines, char Layout)
      : out_(Out), lines_(Lines), layout_(Layout), recursive_(HasSwitchIn(Out, 'R')) {}

  void Write(const DirNode& Top) {
    lines_.clear();
    if (recursive_ && !LongHeadings()) lines_.push_back(Heading(Top, true));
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
          if (f->ItemType == ditDirectory) lines_.push_back(NamePart(f->FileName));
        break;
      default: WriteLong(Node);
    }
  }

  void WriteNames(const DirNode& Node) {
    for (const auto& f : Node.files) lines_.push_back(out_.FormatNlstLine(*f));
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
      lines_.push_back(std::move(line));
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
        lines_.push_back(line);
        line = u" " + part;
      } else {
        line += (line.empty() ? u"" : u" ") + part;
      }
    }
    if (!line.empty()) lines_.push_back(line);
  }

  void WriteLong(const DirNode& Node) {
    if (out_.OutputStyle == flfUnix && out_.ExportTotalLine) {
      long long total = 0;
      for (const auto& f : Node.files) total += f->NumberBlocks;
      lines_.push_back(W(FormatEnglish("total %d", {total})));
    }
    for (const auto& f : Node.files)
      lines_.push_back(out_.OutputStyle == flfDos    ? out_.FormatDosLine(*f)
                       : out_.OutputStyle == flfEPLF ? out_.FormatEplfLine(*f)
                                                     : out_.FormatUnixLine(*f));
  }

  void WriteSubDirs(const DirNode& Node) {
    bool first = true;
    for (const auto& sub : Node.subDirs) {
      const bool denied = sub->item->PermissionDenied && (layout_ != 'l' || out_.OutputStyle == flfUnix);
      if (denied) {
        if (first) lines_.emplace_back();
        lines_.push_back(u"/bin/ls: " + sub->item->FileName + u": Permission denied");
        first = false;
        if (layout_ != 'l') continue;
      }
      first = false;
      lines_.emplace_back();
      lines_.push_back(Heading(*sub, false));
      WriteEntries(*sub);
      WriteSubDirs(*sub);
    }
  }

  const TNetFTPListOutput& out_;
  std::vector<std::u16string>& lines_;
  const char layout_;
  const bool recursive_;
};

}  // namespace

void TNetFTPListOutput::WriteDirectory(std::vector<std::u16string>& lines, bool details) {
  const HeldClock clock(*this);
  DirNode top;
  BuildDirectoryTree(*this, top);
  DirectorySorter(*this).Sort(top);
  DirectoryWriter(*this, lines, ListingLayout(*this, details)).Write(top);
}
