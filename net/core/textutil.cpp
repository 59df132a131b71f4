#include "net/core/textutil.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace netcore {

int StrToIntDef(const std::string& s, int def) {
  const std::string t = Trim(s);
  if (t.empty()) return def;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  if (i >= t.size()) return def;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return def;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno != 0 || v < INT_MIN || v > INT_MAX) return def;
  return static_cast<int>(v);
}

static char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

TNetBytes EncodeText(const std::string& text, const INetTextEncoding& wire, const INetTextEncoding& ansi) {
  TNetBytes bytes(text.begin(), text.end());
  if (bytes.empty()) return bytes;
  ConvertByteEncoding(bytes, ChooseEncoding(ansi, nullptr, EncodingOSDefault), ChooseEncoding(wire, nullptr, EncodingDefault));
  return bytes;
}

std::string DecodeBytes(const TNetBytes& bytes, const INetTextEncoding& wire, const INetTextEncoding& ansi) {
  if (bytes.empty()) return {};
  TNetBytes copy = bytes;
  ConvertByteEncoding(copy, ChooseEncoding(wire, nullptr, EncodingDefault), ChooseEncoding(ansi, nullptr, EncodingOSDefault));
  return std::string(copy.begin(), copy.end());
}

}  // namespace netcore
