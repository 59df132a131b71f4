/*
 * Converts between QString and the program's strings, with Windows-1252 going by way of UTF-16.
 * QChar and char16_t are both 16-bit code units, and lengths are passed along, so embedded nulls
 * survive.
 */
#include "platform/kernel/qtext.h"

#include "platform/base/textconv.h"

QString ToQString(std::string_view Cp1252Text) {
  const std::u16string wide = Cp1252ToUtf16(Cp1252Text);
  // QString copies the characters, so wide may go away on return.
  return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

QString ToQString(std::u16string_view Text) {
  return QString(reinterpret_cast<const QChar*>(Text.data()), static_cast<qsizetype>(Text.size()));
}

std::string FromQString(const QString& Text) {
  return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()),
                                           static_cast<size_t>(Text.size())));
}

std::u16string FromQStringWide(const QString& Text) {
  return std::u16string(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<size_t>(Text.size()));
}
