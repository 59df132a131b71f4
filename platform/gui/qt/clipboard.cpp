/*
 * Converts between the Qt clipboard and the forms the program uses: packed DIBs, Windows-1252 or
 * UTF-8 text, rich text and registered formats. Pictures pass through QImage, with a file header
 * added on the way in and rows flipped on the way out. A transaction only gathers data until
 * Commit puts it all into one mime object, since each setMimeData call replaces the clipboard's
 * whole content.
 */
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/qt/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "platform/graphics/dib_header.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "platform/kernel/qtext.h"

bool SetClipboardDib(const std::vector<std::uint8_t>& PackedDib) {
  if (PackedDib.size() < sizeof(BITMAPINFOHEADER) || !QGuiApplication::clipboard()) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, PackedDib.data(), sizeof h);
  // Longer header variants are accepted as long as the stated size fits in the block; a shorter
  // one would leave the fields read below undefined.
  if (h.biSize < sizeof h || h.biSize > PackedDib.size()) return false;
  // The picture reader wants a file: a 14-byte file header in front; the reader finds the
  // pixels after the header and its colour table itself.
  std::vector<std::uint8_t> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  const std::uint32_t size = std::uint32_t(14 + PackedDib.size());
  std::memcpy(file.data() + 2, &size, 4);
  std::uint32_t tableBytes = 0;
  // A zero biClrUsed means a full table. With a 40-byte header, 8 bits per pixel give 4 * 256 =
  // 1024 table bytes and a pixel offset of 14 + 40 + 1024 = 1078; 24 bits have no table and give
  // 54.
  if (h.biBitCount <= 8) tableBytes = 4 * (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount));
  else if (h.biCompression == BI_BITFIELDS) tableBytes = 12;
  const std::uint32_t offset = 14 + h.biSize + tableBytes;
  std::memcpy(file.data() + 10, &offset, 4);
  file.insert(file.end(), PackedDib.begin(), PackedDib.end());
  QImage image;
  if (!image.loadFromData(file.data(), int(file.size()), "BMP") || image.isNull()) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

std::vector<std::uint8_t> GetClipboardDib() {
  if (!QGuiApplication::clipboard()) return {};
  const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888);
  // An empty clipboard yields a null image, which stays null through the conversion, so one test
  // here is enough.
  if (image.isNull()) return {};
  const int w = image.width(), h = image.height();
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. The
  // buffer starts zeroed, so the padding is zero.
  const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  BITMAPINFOHEADER header;
  header.biWidth = w;
  header.biHeight = h;
  header.biBitCount = 24;
  header.biSizeImage = std::uint32_t(stride * h);
  std::vector<std::uint8_t> dib(sizeof header + stride * h, 0);
  std::memcpy(dib.data(), &header, sizeof header);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = image.constScanLine(h - 1 - y);  // bottom row first
    std::uint8_t* dst = dib.data() + sizeof header + stride * y;
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];  // R G B -> B G R
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return dib;
}

std::string GetClipboardText() {
  if (!QGuiApplication::clipboard()) return {};
  // The mark is dropped while the text is still Unicode, because Windows-1252 has no character for
  // it.
  return FromQString(WithoutByteOrderMark(QGuiApplication::clipboard()->text()));
}

std::string GetClipboardTextUtf8() {
  if (!QGuiApplication::clipboard()) return {};
  return WithoutByteOrderMark(QGuiApplication::clipboard()->text()).toStdString();
}

bool ClipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && clipboard->mimeData() && clipboard->mimeData()->hasText();
}

void SetClipboardText(const std::string& Text) {
  if (!QGuiApplication::clipboard()) return;
  auto* md = new QMimeData;
  SetMimeText(*md, ToQString(Text));
  // The clipboard takes ownership of the mime object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(md);
}

QString WithoutByteOrderMark(QString Text) {
  // One leading mark is removed; any further ones are kept as text.
  if (Text.startsWith(QChar(0xFEFF))) Text.remove(0, 1);
  return Text;
}

// Sets the text twice, as Qt's plain text and under the type that names its charset, for programs
// that ask for that exact type.
void SetMimeText(QMimeData& Mime, const QString& Text) {
  Mime.setText(Text);
  Mime.setData(QStringLiteral("text/plain;charset=utf-8"), Text.toUtf8());
}

// --- transactions of several formats

namespace {
const char* const kRtfMime = "text/rtf";

// The name becomes "application/x-qv-rich-text-format". Registering on each call ensures the name
// is known before its type is asked for.
std::string RtfFormatMime() { return ClipboardFormatMimeType(RegisterClipboardFormat("Rich Text Format")); }
}  // namespace

// Shares its storage with SetTextUtf8, so the later of the two calls wins; the flag tells Commit
// how to decode the bytes.
void TClipboardTransaction::SetText(const std::string& Text) {
  hasText_ = true;
  utf8_ = false;
  text_ = Text;
}

void TClipboardTransaction::SetTextUtf8(const std::string& Text) {
  hasText_ = true;
  utf8_ = true;
  text_ = Text;
}

void TClipboardTransaction::SetRichText(const std::string& Rtf) {
  std::vector<std::uint8_t> bytes(Rtf.begin(), Rtf.end());
  // The first entry already holds its own copy of the bytes, so the NUL added now reaches the
  // second format alone.
  formats_.emplace_back(kRtfMime, bytes);
  // The registered format holds the text as its global block would: with a terminating NUL.
  bytes.push_back(0);
  formats_.emplace_back(RtfFormatMime(), bytes);
}

void TClipboardTransaction::SetFormatData(UINT Format, const std::vector<std::uint8_t>& Data) {
  const std::string mime = ClipboardFormatMimeType(Format);
  // A format number that was not registered here has no mime type and is dropped silently.
  if (!mime.empty()) formats_.emplace_back(mime, Data);
}

bool TClipboardTransaction::Commit() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* md = new QMimeData;
  if (hasText_) SetMimeText(*md, utf8_ ? QString::fromUtf8(text_.data(), qsizetype(text_.size())) : ToQString(text_));
  // Entries are applied in the order they were added, so a later one with the same mime type
  // replaces the earlier. The gathered data stays in the transaction after the commit.
  for (const auto& [mime, data] : formats_)
    md->setData(QString::fromStdString(mime),
                QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  clipboard->setMimeData(md);
  return true;
}

std::string GetClipboardRichText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* md = clipboard ? clipboard->mimeData() : nullptr;
  if (!md) return {};
  // The first type present decides, even when its data is empty. The text is cut at its first NUL,
  // which removes the terminator of the registered format.
  for (const std::string& mime : {std::string(kRtfMime), RtfFormatMime()}) {
    const QString type = QString::fromStdString(mime);
    if (!md->hasFormat(type)) continue;
    const QByteArray bytes = md->data(type);
    std::string text(bytes.constData(), std::size_t(bytes.size()));
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
  }
  return {};
}

bool ClipboardHasRichText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* md = clipboard ? clipboard->mimeData() : nullptr;
  return md && (md->hasFormat(kRtfMime) || md->hasFormat(QString::fromStdString(RtfFormatMime())));
}
