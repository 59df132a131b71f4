/*
 * Turns bytes into spaced hexadecimal text and back, and cuts delimited text into trimmed tokens,
 * using no state between calls.
 */
#include "app/components/hex_bin.h"

#include "platform/base/sysutils.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string THexBin::BytesToHexText(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  // Unsigned, so that b >> 4 stays within 0 to 15; a negative char would index outside the digits.
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

bool THexBin::HexTextToBytes(std::string_view text, std::string& bytes) {
  std::string out;
  out.reserve(text.size() / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A single digit is left at the end, as in "0A F".
    if (i + 1 >= text.size()) return false;
    int high = HexValue(text[i]);
    int low = HexValue(text[i + 1]);
    // Also refuses a blank inside a pair: "0 A" fails at its second character.
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Assigned only after the whole text has passed, which leaves the caller's bytes alone on
  // failure.
  bytes = std::move(out);
  return true;
}

std::string THexBin::TrimBlanks(std::string_view text) { return Trim(text, " \t"); }

void THexBin::NextToken(std::string_view delimiter, bool upper, std::string& token, std::string& rest) {
  token.clear();
  if (rest.empty() || delimiter.empty()) return;
  std::size_t at = rest.find(delimiter);
  if (at == std::string::npos) {
    token = rest;
    rest.clear();
  } else {
    token = rest.substr(0, at);
    rest.erase(0, at + delimiter.size());
  }
  // With ";" as delimiter, " a ;b; c" gives "a" and leaves "b; c".
  token = TrimBlanks(token);
  rest = TrimBlanks(rest);
  if (upper)
    for (auto& c : token)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
