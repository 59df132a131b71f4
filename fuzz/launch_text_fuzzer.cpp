// The launch-text builder of the GStreamer player on arbitrary addresses, user names, passwords
// and proxy values: every value must stay inside its own quoted property (no extra element, no
// extra property), and no deferred value may carry a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "media/gstreamer/vs_gst_launch.h"

namespace {

std::vector<std::string> Split(const std::string& Text, char Separator, std::size_t Parts) {
  std::vector<std::string> out(Parts);
  std::size_t i = 0;
  for (char c : Text) {
    if (c == Separator && i + 1 < Parts)
      ++i;
    else
      out[i] += c;
  }
  return out;
}

// Words of the source part outside quotes, each "key=" or "key=value"; false when a quoted value
// holds a backslash or a quote is left open.
bool Words(const std::string& Part, std::vector<std::string>& Keys, std::vector<std::string>& Quoted) {
  std::string word;
  bool inQuote = false;
  std::string value;
  for (char c : Part) {
    if (inQuote) {
      if (c == '\\') return false;
      if (c == '"') {
        inQuote = false;
        Quoted.push_back(value);
        value.clear();
      } else {
        value += c;
      }
      continue;
    }
    if (c == '"') {
      inQuote = true;
      continue;
    }
    if (c == ' ') {
      if (!word.empty()) Keys.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) Keys.push_back(word);
  return !inQuote;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  const std::vector<std::string> f = Split(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), '\x01', 5);
  TVsGstSettings s;
  s.SourceKind = static_cast<std::uint8_t>(data[0] % 9);
  s.InputCaps.Kind = static_cast<std::uint8_t>(data[1] % 10);
  s.Port = static_cast<std::uint16_t>(data[1] * 31);
  s.Location = f[0];
  s.UserName = f[1];
  s.Password = f[2];
  s.ProxyUsed = (data[0] & 0x80) != 0;
  s.ProxyHost = f[3];
  s.ProxyUser = f[4];
  s.ProxyPassword = f[2];
  TVsGstDeferred deferred;
  TVsGstSettings copy = s;
  const std::string part = GstSourcePart(copy, &deferred);
  std::vector<std::string> keys, quoted;
  if (!Words(part, keys, quoted)) std::abort();
  static const std::set<std::string> allowed = {"souphttpsrc", "rtspsrc", "udpsrc", "location=", "user-id=",
                                                "user-pw=", "proxy=", "proxy-id=", "proxy-pw=", "name=vssource",
                                                "uri="};
  for (const std::string& k : keys) {
    if (allowed.count(k)) continue;
    if (k.rfind("latency=", 0) == 0 || k.rfind("udp-buffer-size=", 0) == 0) continue;
    if (k.rfind("caps=application/x-rtp,encoding-name=", 0) == 0) continue;
    if (k.rfind("port=", 0) == 0 && k.find_first_not_of("0123456789", 5) == std::string::npos) continue;
    if (k.rfind("payload=", 0) == 0) continue;
    std::abort();  // a value escaped its property
  }
  // Deferred values end at a NUL, as a property value does.
  for (const auto& [property, value] : deferred)
    if (value.find('\0') != std::string::npos) std::abort();
  // The whole text has exactly the bars of the fixed chain.
  TVsGstSettings real = s;
  TVsGstDeferred more;
  const std::string text = GstLaunchText(real, &more);
  std::size_t bars = 0;
  bool inQuote = false;
  for (char c : text) {
    if (c == '"') inQuote = !inQuote;
    if (!inQuote && c == '!') ++bars;
  }
  TVsGstSettings reference = s;
  reference.SourceKind = real.SourceKind;
  reference.Location = "h/p";
  reference.UserName = reference.Password = reference.ProxyHost = reference.ProxyUser = "v";
  reference.ProxyPassword = "v";
  std::size_t expected = 0;
  for (char c : GstLaunchText(reference)) expected += c == '!';
  if (bars != expected) std::abort();
  return 0;
}
