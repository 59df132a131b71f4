// THexBin: text routines of the data module. Hexadecimal text of bytes (the protocol
// window's frame lines, and a form of arbitrary bytes that survives a text store), trimming
// of blanks and tabs, and the splitting of delimited tokens.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/component.h"

class THexBin : public TComponent {
public:
  explicit THexBin(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // Two upper-case hexadecimal digits per byte, pairs separated by one blank:
  // 0A FF 00. Empty input gives empty text.
  static std::string BytesToHexText(std::string_view bytes);
  // The inverse: pairs of hexadecimal digits (either case), blanks allowed between the
  // pairs. False, with bytes untouched, for anything else (an odd digit, another
  // character).
  static bool HexTextToBytes(std::string_view text, std::string& bytes);
  // Removes blanks and tabs at both ends; other white space stays.
  static std::string TrimBlanks(std::string_view text);
  // Takes the text before the first delimiter out of rest as token (the delimiter is
  // dropped; without one the whole rest is the token). Token and rest are trimmed, the
  // token upper-cased (ASCII letters) when asked. With an empty rest or delimiter the
  // token is empty and rest stays as it is.
  static void NextToken(std::string_view delimiter, bool upper, std::string& token, std::string& rest);
};
