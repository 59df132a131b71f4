/*
 * Takes camera URLs apart, converts and encodes texts, and picks values out of camera answers by
 * scanning the text anew on each call, so no state is kept. FindNameAt carries the name=value and
 * header lookups, while the XML ones search for whole tags with FindBlind. The typed getters build
 * on each other: a Has function tells whether the value is there, the text getter cuts it out and
 * unquotes it, and the Int and Bool forms interpret that text. An absent value comes back empty,
 * as the default or as false.
 */
#include "media/http/vs_url.h"

#include <cstdint>

#include "platform/base/codepages.h"
#include "platform/base/sysutils.h"

namespace {

bool IsSeparator(char C) {
  return C == ';' || C == '&' || C == '?' || C == ',' || C == ' ' || C == '\t' || C == '\r' ||
         C == '\n';
}

// The length test comes first so that the loop cannot read past the end of Text.
bool SameAt(std::string_view Text, std::size_t Pos, std::string_view Name) {
  if (Pos + Name.size() > Text.size()) return false;
  for (std::size_t i = 0; i < Name.size(); ++i) {
    if (AnsiUpperChar(Text[Pos + i]) != AnsiUpperChar(Name[i])) return false;
  }
  return true;
}

// An empty name is refused because it would match at every position. From may lie beyond the end:
// the loop then does not start and npos comes back, which FindNameAt relies on when it resumes at
// p + 1.
std::size_t FindBlind(std::string_view Text, std::string_view Name, std::size_t From = 0) {
  if (Name.empty()) return std::string_view::npos;
  for (std::size_t p = From; p + Name.size() <= Text.size(); ++p) {
    if (SameAt(Text, p, Name)) return p;
  }
  return std::string_view::npos;
}

std::string StripQuotePair(std::string_view Value) {
  // Both ends must carry the same quote character. The size test keeps a lone quote from counting
  // as its own partner.
  if (Value.size() > 1 && ((Value.front() == '\'' && Value.back() == '\'') ||
                           (Value.front() == '"' && Value.back() == '"'))) {
    Value = Value.substr(1, Value.size() - 2);
  }
  return std::string(Value);
}

// Trims first, because a value cut from a header line still has the blank after the colon.
bool ReadInt(std::string_view Text, int& Value) { return TryStrToInt(Trim(Text), Value); }

}  // namespace

// A hit inside a longer word is skipped and the search resumes one character later. In
// "ssid=1;id=2" the name "id=" first matches at 2, after an "s", and is rejected; the match at 7
// follows ";" and is returned.
std::size_t FindNameAt(std::string_view Text, std::string_view Name, std::size_t From) {
  for (std::size_t p = FindBlind(Text, Name, From); p != std::string_view::npos;
       p = FindBlind(Text, Name, p + 1)) {
    if (p == 0 || IsSeparator(Text[p - 1])) return p;
  }
  return std::string_view::npos;
}

void SplitUrl(std::string_view Url, std::string& Scheme, std::string& Host, std::string& Port,
              std::string& UserName, std::string& Password, std::string& Path) {
  // Cleared up front so that missing parts come back empty. Url must not be a view of one of these
  // output strings, as its text would be lost here.
  Scheme.clear();
  Host.clear();
  Port.clear();
  UserName.clear();
  Password.clear();
  Path.clear();
  std::string_view rest = Url;
  if (auto p = Url.find("://"); p != std::string_view::npos) {
    Scheme = std::string(Url.substr(0, p + 3));
    rest = Url.substr(p + 3);
  }
  std::size_t pathStart = rest.find('/');
  std::size_t back = rest.find('\\');
  if (back != std::string_view::npos && pathStart != std::string_view::npos && back < pathStart) {
    pathStart = back;
  }
  std::string_view host = rest;
  if (pathStart != std::string_view::npos) {
    host = rest.substr(0, pathStart);
    Path = std::string(rest.substr(pathStart));
  }
  if (!host.empty() && (host.back() == '/' || host.back() == '\\')) host.remove_suffix(1);
  // User information goes before the port is looked for, because its own colon would be taken for
  // the port's. "u:p@cam:81" gives u and p here and leaves "cam:81" for the port step.
  if (auto at = host.find('@'); at != std::string_view::npos) {
    std::string user = Trim(host.substr(0, at));
    host = host.substr(at + 1);
    if (auto colon = user.find(':'); colon != std::string::npos) {
      UserName = user.substr(0, colon);
      // A password longer than 99 characters is cut without notice.
      Password = Trim(user.substr(colon + 1)).substr(0, 99);
    } else {
      UserName = user;
    }
  }
  // The host ends at the colon even when no number follows; Port then stays empty. -1 counts as no
  // port.
  if (auto colon = host.find(':'); colon != std::string_view::npos) {
    std::string portText = Trim(host.substr(colon + 1)).substr(0, 99);
    host = host.substr(0, colon);
    int number = 0;
    if (TryStrToInt(portText, number) && number != -1) Port = IntToStr(number);
  }
  Host = std::string(host);
}

void SplitUrlPort(std::string_view Url, int DefaultPort, std::string& Host, std::string& Path,
                  int& Port) {
  std::string scheme, port, user, password;
  SplitUrl(Url, scheme, Host, port, user, password, Path);
  Port = DefaultPort;
  int number = 0;
  if (!port.empty() && TryStrToInt(port, number)) Port = number;
}

// Unlike SplitUrl, this needs a "://" before the "@" and takes both parts as they stand, without
// trimming; percent sequences stay encoded.
void GetUrlCredentials(std::string_view Url, std::string& UserName, std::string& Password) {
  UserName.clear();
  Password.clear();
  auto at = Url.find('@');
  if (at == std::string_view::npos) return;
  std::string_view before = Url.substr(0, at);
  auto sep = before.find("://");
  if (sep == std::string_view::npos) return;
  std::string_view user = before.substr(sep + 3).substr(0, 999);
  if (auto colon = user.find(':'); colon != std::string_view::npos) {
    UserName = std::string(user.substr(0, colon));
    Password = std::string(user.substr(colon + 1).substr(0, 999));
  } else {
    UserName = std::string(user);
  }
}

std::string RemoveUrlCredentials(std::string_view Url) {
  auto at = Url.find('@');
  if (at == std::string_view::npos) return std::string(Url);
  std::string result;
  if (auto sep = Url.find("://"); sep != std::string_view::npos && sep < at) {
    result = std::string(Url.substr(0, sep + 3));
  }
  return result + std::string(Url.substr(at + 1));
}

std::string HostWithPort(std::string_view Host, std::uint16_t Port) {
  if (Port == 0 || Port == 80) return std::string(Host);
  return std::string(Host) + ":" + IntToStr(Port);
}

// Goes through UTF-16, since each conversion call has wide text on one side; 65001 is the UTF-8
// code page.
std::string AnsiToUtf8Text(std::string_view Text) {
  std::u16string wide;
  MultiByteToWide(CP_ANSI_DEFAULT, 0, reinterpret_cast<const std::uint8_t*>(Text.data()),
                  Text.size(), wide);
  std::string out;
  WideToMultiByte(65001, 0, wide.data(), wide.size(), out);
  return out;
}

std::string Utf8ToAnsiText(std::string_view Text) {
  std::u16string wide;
  MultiByteToWide(65001, 0, reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size(), wide);
  std::string out;
  WideToMultiByte(CP_ANSI_DEFAULT, 0, wide.data(), wide.size(), out);
  return out;
}

// "/", "?", "&" and "=" pass unchanged, so a path with its query can be given whole. "%" is
// encoded, so text that is already encoded would be encoded twice. The Windows-1252 byte 0xE9
// becomes C3 A9 in UTF-8 and leaves as "%C3%A9".
std::string UrlEncode(std::string_view Text) {
  std::string utf8 = AnsiToUtf8Text(Text);
  std::string out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    // Where char is signed, a byte from 0x80 would be negative without this cast, and HexDigit
    // would answer "?" for its upper half.
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x0D || b == ' ' || b == '"' || b == '%' || b == '\'' || b == '+' || b >= 0x80) {
      out += '%';
      out += HexDigit(b >> 4);
      out += HexDigit(b & 15);
    } else {
      out += c;
    }
  }
  return out;
}

std::string UrlEncodeUserInfo(std::string_view Text) {
  std::string out;
  for (char c : AnsiToUtf8Text(Text)) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      out += HexDigit(b >> 4);
      out += HexDigit(b & 15);
    }
  }
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The bytes are converted from UTF-8 only once all are joined, because one character may span
// several sequences. Text without a valid sequence is returned as it is, since it is already in
// the program's code page. An incomplete sequence, such as a final "%4", stays literal.
std::string UrlDecodeUserInfo(std::string_view Text) {
  std::string out;
  bool decoded = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '%' && i + 2 < Text.size()) {
      const int hi = HexValue(Text[i + 1]), lo = HexValue(Text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        decoded = true;
        continue;
      }
    }
    out += Text[i];
  }
  return decoded ? Utf8ToAnsiText(out) : out;
}

char HexDigit(int Value) {
  if (Value < 0 || Value > 15) return '?';
  return "0123456789ABCDEF"[Value];
}

std::string Base64Encode(std::string_view Text) {
  static const char* kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((Text.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= Text.size(); i += 3) {
    // Three bytes form a 24-bit number that is read as four 6-bit indexes. The unsigned casts keep
    // bytes from 0x80 from spreading their sign over the neighbouring bits.
    std::uint32_t v = (std::uint8_t(Text[i]) << 16) | (std::uint8_t(Text[i + 1]) << 8) |
                      std::uint8_t(Text[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t left = Text.size() - i;
  // One or two leftover bytes are filled up with zero bits. "A" (0x41) gives v = 0x410000, the
  // indexes 16 and 16, and so "QQ==".
  if (left > 0) {
    std::uint32_t v = std::uint8_t(Text[i]) << 16;
    if (left == 2) v |= std::uint8_t(Text[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool HasLineBreak(std::string_view Text) {
  return Text.find('\r') != std::string_view::npos || Text.find('\n') != std::string_view::npos;
}

// --- name=value; lists

bool HasKeyValue(std::string_view Text, std::string_view Name) {
  // The "=" is part of the search, so "id" does not match "idx=1".
  return !Name.empty() && FindNameAt(Text, std::string(Name) + "=") != std::string_view::npos;
}

std::string GetKeyValue(std::string_view Text, std::string_view Name) {
  if (Name.empty()) return {};
  auto p = FindNameAt(Text, std::string(Name) + "=");
  if (p == std::string_view::npos) return {};
  std::string_view value = Text.substr(p + Name.size() + 1);
  auto end = value.find(';');
  if (end == std::string_view::npos) end = value.find('\n');
  if (end != std::string_view::npos) value = value.substr(0, end);
  return StripQuotePair(value);
}

std::string GetKeyValueDef(std::string_view Text, std::string_view Name, std::string_view Default) {
  return HasKeyValue(Text, Name) ? GetKeyValue(Text, Name) : std::string(Default);
}

int GetKeyInt(std::string_view Text, std::string_view Name, int Default) {
  int value = 0;
  // An absent value and one that is not a number both end at Default.
  if (HasKeyValue(Text, Name) && ReadInt(GetKeyValue(Text, Name), value)) return value;
  return Default;
}

bool GetKeyBool(std::string_view Text, std::string_view Name) {
  if (!HasKeyValue(Text, Name)) return false;
  std::string value = GetKeyValue(Text, Name);
  // The two words are compared exactly, in lower case; other text goes to the number test.
  if (value == "no") return false;
  if (value == "yes") return true;
  return GetKeyInt(Text, Name, 0) != 0;
}

// --- XML elements

bool HasXmlTag(std::string_view Text, std::string_view Name) {
  std::string name(Name);
  // The ">" belongs to the search, so an opening tag with attributes does not count.
  return FindBlind(Text, "<" + name + ">") != std::string_view::npos &&
         FindBlind(Text, "</" + name + ">") != std::string_view::npos;
}

// Takes the first opening tag. When no closing tag is found the value runs to the end of Text.
std::string GetXmlTag(std::string_view Text, std::string_view Name) {
  std::string open = "<" + std::string(Name) + ">";
  auto p = FindBlind(Text, open);
  if (p == std::string_view::npos) return {};
  std::string_view value = Text.substr(p + open.size());
  auto end = value.find("</" + std::string(Name) + ">");
  if (end != std::string_view::npos) value = value.substr(0, end);
  return StripQuotePair(value);
}

std::string GetXmlTagDef(std::string_view Text, std::string_view Name, std::string_view Default) {
  return HasXmlTag(Text, Name) ? GetXmlTag(Text, Name) : std::string(Default);
}

int GetXmlTagInt(std::string_view Text, std::string_view Name, int Default) {
  int value = 0;
  if (HasXmlTag(Text, Name) && ReadInt(GetXmlTag(Text, Name), value)) return value;
  return Default;
}

bool GetXmlTagBool(std::string_view Text, std::string_view Name) {
  if (!HasXmlTag(Text, Name)) return false;
  std::string value = GetXmlTag(Text, Name);
  if (value == "no") return false;
  if (value == "yes") return true;
  return GetXmlTagInt(Text, Name, 0) != 0;
}

// --- Name: value lines

bool HasHeaderField(std::string_view Text, std::string_view Name) {
  return !Name.empty() && FindNameAt(Text, std::string(Name) + ":") != std::string_view::npos;
}

std::string GetHeaderField(std::string_view Text, std::string_view Name) {
  if (Name.empty()) return {};
  auto p = FindNameAt(Text, std::string(Name) + ":");
  if (p == std::string_view::npos) return {};
  std::string_view value = Text.substr(p + Name.size() + 1);
  // Cutting at the line feed and then at the carriage return handles both line endings; with
  // neither, npos keeps the whole rest.
  value = value.substr(0, value.find('\n'));
  value = value.substr(0, value.find('\r'));
  return StripQuotePair(value);
}

int GetHeaderFieldInt(std::string_view Text, std::string_view Name, int Default) {
  int value = 0;
  if (HasHeaderField(Text, Name) && ReadInt(GetHeaderField(Text, Name), value)) return value;
  return Default;
}

std::string GetHeaderValue(std::string_view Text, std::string_view Name) {
  auto p = FindNameAt(Text, Name);
  // A name at the very end has no character after it to skip, and substr throws for a start beyond
  // the end.
  if (p == std::string_view::npos || p + Name.size() + 1 > Text.size()) return {};
  std::string_view value = Text.substr(p + Name.size() + 1);
  auto end = value.find("\r\n");
  // A line without its CR LF counts as absent, so a value received only in part is not returned.
  if (end == std::string_view::npos) return {};
  return Trim(value.substr(0, end));
}

std::string GetListValue(std::string_view Text, std::string_view Name) {
  auto p = FindNameAt(Text, Name);
  if (p == std::string_view::npos || p + Name.size() + 1 > Text.size()) return {};
  std::string_view value = Text.substr(p + Name.size() + 1);
  auto lineEnd = value.find("\r\n");
  if (lineEnd != std::string_view::npos) value = value.substr(0, lineEnd);
  // Commas inside double quotes belong to the value: for realm="a,b",nonce=1 the name realm gives
  // "a,b" with its quotes, which Unquote can remove.
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '"') quoted = !quoted;
    if (value[i] == ',' && !quoted) return Trim(value.substr(0, i));
  }
  return Trim(value);
}

std::string Unquote(std::string_view Text) {
  if (Text.size() > 1 && Text.front() == '"' && Text.back() == '"') {
    return std::string(Text.substr(1, Text.size() - 2));
  }
  return std::string(Text);
}
