/*
 * Compares text byte by byte without regard to case, and converts strings between the ANSI and
 * wire encodings in a byte copy, so the caller's input stays unchanged.
 */
#include "net/core/textutil.h"

#include "platform/base/sysutils.h"

namespace netcore {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LoCase(a[i]) != LoCase(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  // Refused first, or the loop would read past the end of a shorter text. An empty prefix matches.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LoCase(text[i]) != LoCase(prefix[i])) return false;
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
  // The same two encodings as in EncodeText, with source and target swapped.
  ConvertByteEncoding(copy, ChooseEncoding(wire, nullptr, EncodingDefault), ChooseEncoding(ansi, nullptr, EncodingOSDefault));
  return std::string(copy.begin(), copy.end());
}

}  // namespace netcore
