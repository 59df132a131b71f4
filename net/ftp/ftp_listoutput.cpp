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

void TNetFTPListOutput::WriteDirectory(std::vector<std::u16string>& lines, bool details) {
  const HeldClock clock(*this);
  const bool includeNavigation = OutputStyle == flfUnix && HasSwitch('a') && !HasSwitch('A');

  // 1. The tree: directories first, then files, each in collection order.
  DirNode top;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < Count(); ++i) {
      const TNetFTPListOutputItem* item = Items(i);
      const bool isDir = item->ItemType == ditDirectory || item->ItemType == ditSymbolicLinkDir;
      if (isDir != (pass == 0)) continue;
      const std::u16string_view path = StripLeadingDelimiter(item->FileName);
      const std::u16string_view name = NameView(path);
      const bool navigation = name == u"." || name == u"..";
      if (navigation && !includeNavigation) continue;
      DirNode* parent = top.NodeFor(path);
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

  // 2. Sorting as ls does: by name ("." and ".." first), by time newest first ("t", "u"), by
  //    extension ("X") or by size largest first ("S"); "r" reverses.
  const bool reverse = HasSwitch('r');
  const bool byTime = HasSwitch('t') || HasSwitch('u');
  const bool byExt = HasSwitch('X');
  const bool bySize = HasSwitch('S');
  // Names are compared in place, without copies.
  const auto rank = [](std::u16string_view n) { return n == u"." ? 0 : n == u".." ? 1 : 2; };
  const auto nameLess = [&](const TNetFTPListOutputItem* a, const TNetFTPListOutputItem* b) {
    const std::u16string_view na = NameView(a->FileName), nb = NameView(b->FileName);
    if (rank(na) != rank(nb)) return rank(na) < rank(nb);
    return na < nb;
  };
  const auto sizeOf = [this](const TNetFTPListOutputItem* i) -> std::int64_t {
    return OutputStyle == flfUnix && i->ItemType == ditDirectory ? 512 : i->Size;
  };
  const auto less = [&](const TNetFTPListOutputItem* a, const TNetFTPListOutputItem* b) {
    if (byTime) {
      const TDateTime ta = LocalModTime(*a), tb = LocalModTime(*b);
      if (ta != tb) return ta > tb;
    } else if (byExt) {
      const std::u16string ea = Extension(a->FileName), eb = Extension(b->FileName);
      if (ea != eb) return ea < eb;
    } else if (bySize) {
      if (sizeOf(a) != sizeOf(b)) return sizeOf(a) > sizeOf(b);
    }
    return nameLess(a, b);
  };
  const auto ordered = [&](const TNetFTPListOutputItem* a, const TNetFTPListOutputItem* b) {
    return reverse ? less(b, a) : less(a, b);
  };
  std::function<void(DirNode&)> sortNode = [&](DirNode& node) {
    std::stable_sort(node.files.begin(), node.files.end(),
                     [&](const auto* a, const auto* b) { return ordered(a, b); });
    std::stable_sort(node.subDirs.begin(), node.subDirs.end(),
                     [&](const auto& a, const auto& b) { return ordered(a->item, b->item); });
    for (auto& sub : node.subDirs) sortNode(*sub);
  };
  sortNode(top);

  // 3. The layout: the last layout letter wins; long for LIST and one per line for NLST otherwise.
  char layout = details ? 'l' : '1';
  if (OutputStyle == flfUnix) {
    for (size_t i = Switches.size(); i > 0; --i) {
      const char c = Switches[i - 1];
      if (c == 'x' || c == 'C' || c == '1' || c == 'f' || c == 'm' || c == 'l') {
        layout = c;
        break;
      }
    }
  }
  const bool recursive = HasSwitch('R');

  // Widest name form of a node (and, recursing, of its sub-directories).
  std::function<size_t(const DirNode&)> widest = [&](const DirNode& node) {
    size_t w = 0;
    for (const auto& f : node.files) w = std::max(w, FormatNlstLine(*f).size());
    if (recursive)
      for (const auto& sub : node.subDirs) w = std::max(w, widest(*sub));
    return w;
  };

  const auto heading = [&](const DirNode& node, bool isTop) -> std::u16string {
    if (OutputStyle == flfDos) return u".\\" + Replaced(node.path, u'/', u'\\') + u":";
    if (layout == 'l' && !HasSwitch('r') && !HasSwitch('t')) return Replaced(node.path, u'\\', u'/') + u":";
    return isTop ? std::u16string(u".:") : u"./" + Replaced(node.path, u'\\', u'/') + u":";
  };

  const auto writeEntries = [&](const DirNode& node) {
    switch (layout) {
      case '1':
        for (const auto& f : node.files) lines.push_back(FormatNlstLine(*f));
        break;
      case 'x':
      case 'C': {
        const size_t w = widest(node);
        if (w >= 40) {
          for (const auto& f : node.files) lines.push_back(FormatNlstLine(*f));
          break;
        }
        const size_t perLine = 79 / (w + 2);
        const size_t count = node.files.size();
        const auto cell = [&](size_t index) {
          std::u16string s = FormatNlstLine(*node.files[index]);
          s.resize(w, u' ');
          return s + u"  ";
        };
        const auto push = [&lines](std::u16string line) {
          while (!line.empty() && line.back() == u' ') line.pop_back();
          lines.push_back(std::move(line));
        };
        if (layout == 'x') {
          for (size_t start = 0; start < count; start += perLine) {
            std::u16string line;
            for (size_t i = start; i < std::min(count, start + perLine); ++i) line += cell(i);
            push(line);
          }
        } else {
          const size_t rows = (count + perLine - 1) / perLine;
          for (size_t r = 0; r < rows; ++r) {
            std::u16string line;
            for (size_t i = r; i < count; i += rows) line += cell(i);
            push(line);
          }
        }
        break;
      }
      case 'm': {
        std::u16string line;
        for (size_t i = 0; i < node.files.size(); ++i) {
          std::u16string part = FormatNlstLine(*node.files[i]);
          if (i + 1 < node.files.size()) part += u",";
          if (!line.empty() && line.size() + 1 + part.size() > 79) {
            lines.push_back(line);
            line = u" " + part;
          } else {
            line += (line.empty() ? u"" : u" ") + part;
          }
        }
        if (!line.empty()) lines.push_back(line);
        break;
      }
      case 'f':
        for (const auto& f : node.files)
          if (f->ItemType == ditDirectory) lines.push_back(NamePart(f->FileName));
        break;
      default: {
        if (OutputStyle == flfUnix && ExportTotalLine) {
          long long total = 0;
          for (const auto& f : node.files) total += f->NumberBlocks;
          lines.push_back(W(FormatEnglish("total %d", {total})));
        }
        for (const auto& f : node.files)
          lines.push_back(OutputStyle == flfDos    ? FormatDosLine(*f)
                          : OutputStyle == flfEPLF ? FormatEplfLine(*f)
                                                   : FormatUnixLine(*f));
      }
    }
  };

  std::function<void(const DirNode&)> writeSubDirs = [&](const DirNode& node) {
    bool first = true;
    for (const auto& sub : node.subDirs) {
      const bool denied = sub->item->PermissionDenied && (layout != 'l' || OutputStyle == flfUnix);
      if (denied) {
        if (first) lines.emplace_back();
        lines.push_back(u"/bin/ls: " + sub->item->FileName + u": Permission denied");
        first = false;
        if (layout != 'l') continue;
      }
      first = false;
      lines.emplace_back();
      lines.push_back(heading(*sub, false));
      writeEntries(*sub);
      writeSubDirs(*sub);
    }
  };

  lines.clear();
  if (recursive && !(layout == 'l' && !HasSwitch('r') && !HasSwitch('t'))) lines.push_back(heading(top, true));
  writeEntries(top);
  if (recursive && layout != 'f') writeSubDirs(top);
}
