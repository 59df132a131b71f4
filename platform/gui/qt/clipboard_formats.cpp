/*
 * Gives registered clipboard formats a private mime type so that their bytes can travel over Qt's
 * clipboard. Registration stores the name under its number, and the reading, writing and lookup
 * calls derive the mime type from that name. A number not registered here therefore counts as
 * unknown. One mutex guards the table.
 */
#include "platform/gui/qt/clipboard_formats.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <map>
#include <mutex>

namespace {
std::mutex& NamesMutex() {
  static std::mutex m;
  return m;
}
std::map<UINT, std::string>& Names() {
  static std::map<UINT, std::string> names;
  return names;
}
}  // namespace

UINT RegisterClipboardFormat(const std::string& Name) {
  const UINT id = RegisterWindowMessage(Name);
  // Zero means that registration failed; it is not stored, so it stays usable as the "no format"
  // answer.
  if (id == 0) return 0;
  std::lock_guard<std::mutex> lock(NamesMutex());
  Names().emplace(id, Name);
  return id;
}

std::string ClipboardFormatName(UINT Format) {
  std::lock_guard<std::mutex> lock(NamesMutex());
  auto it = Names().find(Format);
  return it == Names().end() ? std::string() : it->second;
}

std::string ClipboardFormatMimeType(UINT Format) {
  std::string name = ClipboardFormatName(Format);
  if (name.empty()) return {};
  // Capitals become lower case and everything but letters and digits becomes a hyphen: "My Format
  // 2" ends in "my-format-2". Different names can thus share a type, as "A.B" and "A-B" do.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
    else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      c = '-';
  }
  return "application/x-qv-" + name;
}

UINT ClipboardFormatOfMimeType(const std::string& MimeType) {
  static const std::string prefix = "application/x-qv-";
  if (MimeType.compare(0, prefix.size(), prefix) != 0) return 0;
  std::vector<UINT> ids;
  {
    // The numbers are copied and the lock released first, because ClipboardFormatMimeType takes
    // the same non-recursive mutex and would deadlock.
    std::lock_guard<std::mutex> lock(NamesMutex());
    for (const auto& entry : Names()) ids.push_back(entry.first);
  }
  // The numbers come in ascending order, so the lowest wins when several names share the type.
  for (UINT id : ids)
    if (ClipboardFormatMimeType(id) == MimeType) return id;
  return 0;
}

bool SetClipboardFormatData(UINT Format, const std::vector<std::uint8_t>& Data) {
  const std::string mime = ClipboardFormatMimeType(Format);
  if (mime.empty()) return false;
  auto* md = new QMimeData;
  md->setData(QString::fromStdString(mime),
              QByteArray(reinterpret_cast<const char*>(Data.data()), static_cast<qsizetype>(Data.size())));
  // Replaces the clipboard's whole content; to put several formats there together, use
  // TClipboardTransaction.
  QApplication::clipboard()->setMimeData(md);
  return true;
}

std::vector<std::uint8_t> GetClipboardFormatData(UINT Format) {
  const std::string mime = ClipboardFormatMimeType(Format);
  if (mime.empty()) return {};
  const QMimeData* md = QApplication::clipboard()->mimeData();
  // An absent format and one with no bytes both give an empty result; ClipboardHasFormat tells
  // them apart.
  if (!md || !md->hasFormat(QString::fromStdString(mime))) return {};
  const QByteArray bytes = md->data(QString::fromStdString(mime));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool ClipboardHasFormat(UINT Format) {
  const std::string mime = ClipboardFormatMimeType(Format);
  if (mime.empty()) return false;
  const QMimeData* md = QApplication::clipboard()->mimeData();
  return md && md->hasFormat(QString::fromStdString(mime));
}
