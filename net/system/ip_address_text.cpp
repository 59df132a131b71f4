/*
 * Converts IP addresses between text and numbers and brings address text into one canonical form.
 * For IPv4, the text is gathered into a 32-bit value with the first part highest, and the
 * canonical text is written back from that value. For IPv6, CanonicalIPv6Text does the checking
 * and expands "::", so IPv6TextToWords can split its result into words without further tests. Bad
 * input gives an empty text, an error flag or, in the two-argument IPv6TextToWords, an exception.
 */
#include "net/system/ip_address_text.h"

#include "net/system/exceptions.h"

#include <vector>

// Cuts the value to the given number of bytes instead of rejecting it: 300 in one byte becomes 44.
std::uint32_t IPv4PartInRange(int bytes, std::int64_t value) {
  std::uint64_t v = static_cast<std::uint64_t>(value);
  switch (bytes) {
    case 2: return static_cast<std::uint32_t>(v & 0xFFFFu);
    case 3: return static_cast<std::uint32_t>(v & 0xFFFFFFu);
    case 4: return static_cast<std::uint32_t>(v & 0xFFFFFFFFu);
    default: return static_cast<std::uint32_t>(v & 0xFFu);
  }
}

std::uint32_t IPv4TextToUInt32(const std::string& text, bool& error) {
  // Stays true through every early exit of the loop; running out of parts is what clears it. The
  // value returned with an error is not meaningful.
  error = true;
  std::uint64_t result = 0;
  if (text.empty()) return 0;  // no part at all is no address
  std::string rest = text;
  int counter = 4;
  for (;;) {
    std::string token = FetchToken(rest, ".", true, true);
    if (token.empty()) {
      error = false;
      break;
    }
    int bytes;
    // The last part fills all bytes still open. In "10.1" the 10 is stored first, then the last
    // part finds counter at 3, shifts by 24 bits and adds 1, which gives 0x0A000001, or 10.0.0.1.
    if (rest.empty() && counter > 1) {
      result <<= 8 * counter;
      bytes = counter;
    } else {
      result <<= 8;
      bytes = 1;
    }
    std::int64_t value;
    if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
      if (!IsHexText(token, -1, 3)) break;
      value = Int64OfTextDef(token, 0);
    } else {
      if (!IsNumericText(token)) break;
      // A leading zero marks octal, so "010" counts as 8.
      if (token[0] == '0' && IsOctalText(token)) value = OctalTextToInt64(token);
      else value = Int64OfTextDef(token, 0);
    }
    result += IPv4PartInRange(bytes, value);
    --counter;
  }
  return static_cast<std::uint32_t>(result & 0xFFFFFFFFu);
}

std::string UInt32ToIPv4Text(std::uint32_t value) {
  return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
         std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

std::string CanonicalIPv4Text(const std::string& text) {
  bool error;
  std::uint32_t v = IPv4TextToUInt32(text, error);
  return error ? std::string() : UInt32ToIPv4Text(v);
}

namespace {

// A group read as hexadecimal, -1 when it is no number of 0..FFFF.
int HexGroup(const std::string& group) {
  std::int64_t v;
  std::string t = Trim(group);
  // The "$" prefix makes the conversion read the digits as hexadecimal.
  if (t.empty() || !TryTextToInt64("$" + t, v) || v < 0 || v > 0xFFFF) return -1;
  return static_cast<int>(v);
}

int DecimalByte(const std::string& part) {
  std::int64_t v;
  if (part.empty() || !TryTextToInt64(part, v) || v < 0 || v > 255) return -1;
  return static_cast<int>(v);
}

std::string HexOf(int v) { return FormatEnglish("%x", {v}); }

}  // namespace

std::string CanonicalIPv6Text(const std::string& input) {
  if (input.empty()) return {};
  std::string text = input;
  // Gives a "::" at either end a group beside it, so "::1" becomes "0::1" and the loop below needs
  // no special case.
  if (text.front() == ':') text.insert(text.begin(), '0');
  if (text.back() == ':') text.push_back('0');
  std::vector<size_t> dots, colons;  // positions from 0
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      dots.push_back(i);
      if (dots.size() > 3) return {};
    } else if (c >= '0' && c <= '9') {
    } else if (c == ':') {
      colons.push_back(i);
      if (colons.size() > 7) return {};
    } else if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) {
      // A dotted IPv4 tail must come last, so no hex letter may follow a dot.
      if (!dots.empty()) return {};
    } else {
      return {};
    }
  }
  bool tail = !dots.empty();
  if (!tail) {
    if (colons.size() < 2 || colons.size() > 7) return {};
  } else {
    if (dots.size() != 3 || colons.size() < 2 || colons.size() > 6 || colons.back() > dots.front()) return {};
  }
  std::string result;
  int first = HexGroup(text.substr(0, colons[0]));
  if (first < 0) return {};
  result = HexOf(first) + ":";
  bool doubleSeen = false;
  for (size_t k = 0; k + 1 < colons.size(); ++k) {
    if (colons[k + 1] == colons[k] + 1) {
      // With a second "::" it would be unclear how many zero groups each one stands for.
      if (doubleSeen) return {};
      doubleSeen = true;
      // Fills up to eight groups, a dotted tail counting as two. "0::1" has two colons, so 7 - 2 +
      // 1 = 6 zero groups join the 0 and the 1.
      int zeros = 7 - static_cast<int>(colons.size()) + (tail ? 0 : 1);
      for (int z = 0; z < zeros; ++z) result += "0:";
    } else {
      int g = HexGroup(text.substr(colons[k] + 1, colons[k + 1] - colons[k] - 1));
      if (g < 0) return {};
      result += HexOf(g) + ":";
    }
  }
  // Without "::" the groups must be complete: "1:2:3" is no address.
  if (!doubleSeen && colons.size() != (tail ? 6u : 7u)) return {};
  if (!tail) {
    int g = HexGroup(text.substr(colons.back() + 1));
    if (g < 0) return {};
    result += HexOf(g);
    return result;
  }
  int parts[4] = {
      DecimalByte(text.substr(colons.back() + 1, dots[0] - colons.back() - 1)),
      DecimalByte(text.substr(dots[0] + 1, dots[1] - dots[0] - 1)),
      DecimalByte(text.substr(dots[1] + 1, dots[2] - dots[1] - 1)),
      DecimalByte(text.substr(dots[2] + 1, 3)),
  };
  for (int p : parts)
    if (p < 0) return {};
  // Two bytes share one 16-bit group, so a colon stands only between the pairs.
  result += HexOfByte(static_cast<std::uint8_t>(parts[0])) + HexOfByte(static_cast<std::uint8_t>(parts[1])) + ":" +
            HexOfByte(static_cast<std::uint8_t>(parts[2])) + HexOfByte(static_cast<std::uint8_t>(parts[3]));
  return result;
}

void IPv6TextToWords(const std::string& text, TNetIPv6Address& words, bool& error) {
  std::string canonical = CanonicalIPv6Text(text);
  error = canonical.empty();
  // The words keep their earlier contents on an error.
  if (error) return;
  std::string rest = canonical;
  for (auto& w : words) {
    std::int64_t v = 0;
    TryTextToInt64("$" + FetchToken(rest, ":"), v);
    w = static_cast<std::uint16_t>(v);
  }
}

void IPv6TextToWords(const std::string& text, TNetIPv6Address& words) {
  bool error;
  IPv6TextToWords(text, words, error);
  if (error) throw ENetInvalidIPv6Address(FormatEnglish(RSInvalidIPv6Address, {text}));
}

// Writes four digits per group and does not shorten zeros, so 0xDB8 gives "0DB8" here but "DB8"
// through HexOf.
std::string IPv6WordsToText(const TNetIPv6Address& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) out += ':';
    out += FormatEnglish("%.4x", {static_cast<int>(words[i])});
  }
  return out;
}
