// TEMPORARY: replaced by the text conversion edge once it lands.
#pragma once
#include <QString>
#include <string>
// Bytes 0x80 to 0x9F go through the table and the rest keep their value as code point: 0x80
// becomes U+20AC, while 0xE9 stays U+00E9.
inline QString AnsiToQString(const std::string& s) {
  static const char16_t high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                    0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
  QString r;
  // The unsigned type keeps bytes from 0x80 up positive, so the index stays within the table.
  for (unsigned char c : s) r += QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
  return r;
}
inline std::string QStringToAnsi(const QString& q) {
  std::string r;
  for (QChar c : q) r += c.unicode() < 0x100 ? char(c.unicode()) : '?';
  return r;
}
