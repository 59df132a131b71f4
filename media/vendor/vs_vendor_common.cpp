/*
 * Supplies what the dialects share: encoding and joining URL parts, strict number parsing, lookups
 * in key-list and XML answers, and the path from a request to the camera's fields. QueryAndParse
 * sends a URL and passes a non-empty answer to ParseForCamera, which runs the parser inside a busy
 * bracket on pointers into the camera. The lookups return nullopt for a missing or unreadable
 * value, so the Read functions and SetIf can leave a field untouched.
 */
#include "media/vendor/vs_vendor_common.h"

#include <cctype>
#include <limits>

#include "media/camera/vs_camera.h"
#include "media/http/vs_url.h"
#include "platform/base/sysutils.h"

namespace {

// The characters in Extra are escaped after UrlEncode has run. "%" must not be in Extra, or the
// escapes already written would be encoded twice. For "&" (0x26) the high half gives 2 and the low
// half 6, so "%26" is written.
std::string EncodeExtra(std::string_view Text, std::string_view Extra) {
  const std::string base = UrlEncode(Text);
  std::string out;
  out.reserve(base.size());
  for (char c : base) {
    if (Extra.find(c) != std::string_view::npos) {
      out += '%';
      out += HexDigit(static_cast<unsigned char>(c) >> 4);
      out += HexDigit(static_cast<unsigned char>(c) & 15);
    } else {
      out += c;
    }
  }
  return out;
}

bool TryParseWide(std::string_view Text, long long Min, long long Max, long long& Value) {
  const std::string t = Trim(Text);
  if (t.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    v = v * 10 + (t[i] - '0');
    // Checking after every digit keeps v near Max, so a long run of digits cannot overflow it. One
    // above Max is let through because the lowest int, -2147483648, has a magnitude one larger
    // than the highest; the final range check refuses it when positive.
    if (v > Max + 1) return false;
  }
  if (negative) v = -v;
  if (v < Min || v > Max) return false;
  Value = v;
  return true;
}

}  // namespace

std::string EncodeQueryValue(std::string_view Text) { return EncodeExtra(Text, "&=#?"); }

std::string EncodeUserInfo(std::string_view Text) { return EncodeExtra(Text, "&=#?:@/[]"); }

std::string JoinParams(const TVsParams& Params) {
  std::string out;
  for (const auto& [name, value] : Params) {
    // After the first pair, out holds at least "=", so the separator is right even if that name
    // was empty. An empty value is still written, as "name=".
    if (!out.empty()) out += '&';
    out += EncodeQueryValue(name);
    out += '=';
    out += EncodeQueryValue(value);
  }
  return out;
}

std::string HttpBase(const TVsCamera& Camera) {
  return "http://" + UrlEncode(HostWithPort(Camera.CameraHost(), Camera.CameraPort()));
}

std::string AuthorityCredentials(const TVsCamera& Camera) {
  // A password without a user name is not sent.
  if (Camera.UserName().empty()) return {};
  return EncodeUserInfo(Camera.UserName()) + ":" + EncodeUserInfo(Camera.UserPassword()) + "@";
}

std::string RtspUrl(const TVsCamera& Camera, std::string_view Path) {
  // The host goes in without the HTTP port, since the RTSP port is added on its own. Path is
  // appended as it stands and must already be fit for a URL.
  std::string url = "rtsp://" + AuthorityCredentials(Camera) + UrlEncode(Camera.CameraHost());
  if (Camera.RTSPPort() != 0) url += ":" + std::to_string(Camera.RTSPPort());
  return url + std::string(Path);
}

bool TryParseInt(std::string_view Text, int& Value) {
  long long v = 0;
  if (!TryParseWide(Text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
  Value = static_cast<int>(v);
  return true;
}

bool TryParseUInt32(std::string_view Text, std::uint32_t& Value) {
  long long v = 0;
  if (!TryParseWide(Text, 0, 0xFFFFFFFFll, v)) return false;
  Value = static_cast<std::uint32_t>(v);
  return true;
}

std::optional<std::string> KeyText(std::string_view Answer, std::string_view Name) {
  // A key that is present but empty gives an empty string, while a missing key gives nullopt;
  // ReadKeyText therefore clears its field in the first case and keeps it in the second.
  if (!HasKeyValue(Answer, Name)) return std::nullopt;
  std::string value = GetKeyValue(Answer, Name);
  // Lines that end in CR LF: the CR is no part of the value, nor are quotes around it.
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  // The size check keeps a lone quote from counting as both the opening and the closing one. One
  // matching pair is removed: '"cam"' becomes cam.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

std::optional<int> KeyInt(std::string_view Answer, std::string_view Name) {
  auto text = KeyText(Answer, Name);
  int v = 0;
  if (!text || !TryParseInt(*text, v)) return std::nullopt;
  return v;
}

namespace {
std::optional<bool> BoolOf(const std::optional<std::string>& Text) {
  if (!Text) return std::nullopt;
  const std::string t = Trim(*Text);
  // The words must be in lower case. Numbers follow the non-zero rule, so "2" is true, while other
  // text such as "on" is unreadable and gives nullopt.
  if (t == "yes") return true;
  if (t == "no") return false;
  int v = 0;
  if (!TryParseInt(t, v)) return std::nullopt;
  return v != 0;
}
}  // namespace

std::optional<bool> KeyBool(std::string_view Answer, std::string_view Name) { return BoolOf(KeyText(Answer, Name)); }

bool ReadKeyText(std::string_view Answer, std::string_view Name, std::string& Field) {
  auto v = KeyText(Answer, Name);
  if (v) Field = *v;
  return v.has_value();
}

bool ReadKeyInt(std::string_view Answer, std::string_view Name, int& Field) {
  auto v = KeyInt(Answer, Name);
  if (v) Field = *v;
  return v.has_value();
}

bool ReadKeyBool(std::string_view Answer, std::string_view Name, bool& Field) {
  auto v = KeyBool(Answer, Name);
  if (v) Field = *v;
  return v.has_value();
}

std::optional<std::string> XmlText(std::string_view Answer, std::string_view Name) {
  if (!HasXmlTag(Answer, Name)) return std::nullopt;
  return GetXmlTag(Answer, Name);
}

std::optional<int> XmlInt(std::string_view Answer, std::string_view Name) {
  // The tag text is not trimmed here, but TryParseInt accepts blanks around the number.
  auto text = XmlText(Answer, Name);
  int v = 0;
  if (!text || !TryParseInt(*text, v)) return std::nullopt;
  return v;
}

std::optional<bool> XmlBool(std::string_view Answer, std::string_view Name) { return BoolOf(XmlText(Answer, Name)); }

TVsBusyBracket::TVsBusyBracket(TVsCamera& Camera) : camera_(Camera) { camera_.EnterBusy(); }
TVsBusyBracket::~TVsBusyBracket() { camera_.LeaveBusy(); }

void ParseForCamera(TVsCamera& Camera, std::string_view Answer, const TVsAnswerParser& Parser) {
  // Declared first, the bracket is released last, so the two stores after the parser also happen
  // while the camera counts as busy.
  TVsBusyBracket busy(Camera);
  TVsAnswerTarget target;
  target.Params = Camera.Parameters();
  target.Users = Camera.Users();
  target.Image = &Camera.ImageSettings();
  target.CurrentResolution = Camera.VideoResolution();
  Parser(Answer, target);
  // Resolution and slot count go through the camera's setters and are stored only if the parser
  // set them. Everything else was written directly through the pointers.
  if (target.Resolution) Camera.StoreVideoResolution(*target.Resolution);
  if (target.UserSlots) Camera.SetUserSlotCount(*target.UserSlots);
}

bool QueryAndParse(TVsCamera& Camera, const std::string& Url, const TVsAnswerParser& Parser) {
  if (Url.empty()) return false;
  std::string answer;
  // The request itself runs outside the busy bracket. True means that text came back, not that the
  // parser found any field in it.
  Camera.HttpGetText(Url, answer);
  if (answer.empty()) return false;
  ParseForCamera(Camera, answer, Parser);
  return true;
}

void ClearUsers(TVsCamUserCollection& Users) {
  // The update pair encloses the clearing, so it is treated as one change of the list.
  Users.BeginUpdate();
  Users.Clear();
  Users.EndUpdate();
}
