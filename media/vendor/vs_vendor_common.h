// Pieces shared by the vendor dialects: URL parts with every value encoded on its own (so that
// "&", "=", "#" or "?" in a password or text cannot cut a query, and ":", "@" or "/" cannot cut
// an authority), answer getters that leave a field as it was when its key is missing or not
// readable, and the camera's answer bracket.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/camera/vs_cam_params.h"

class TVsCamera;

// name=value pairs of a query, in order.
using TVsParams = std::vector<std::pair<std::string, std::string>>;

// The camera library's URL encoding plus "&", "=", "#" and "?".
std::string EncodeQueryValue(std::string_view Text);
// The query encoding plus ":", "@", "/", "[" and "]", for user names and passwords in an authority.
std::string EncodeUserInfo(std::string_view Text);
// "a=1&b=2" with every name and value encoded.
std::string JoinParams(const TVsParams& Params);
// "http://" + host (with the port unless 0 or 80).
std::string HttpBase(const TVsCamera& Camera);
// "user:password@" when the camera has a user name, else empty.
std::string AuthorityCredentials(const TVsCamera& Camera);
// "rtsp://" + credentials + host + ":" + RTSP port (when not 0) + Path.
std::string RtspUrl(const TVsCamera& Camera, std::string_view Path);

// Whole-text integers (blanks around allowed).
bool TryParseInt(std::string_view Text, int& Value);
bool TryParseUInt32(std::string_view Text, std::uint32_t& Value);

// Key-list answers (name=value; lines). Each returns whether the key was there and readable;
// the field is only changed then.
bool ReadKeyText(std::string_view Answer, std::string_view Name, std::string& Field);
bool ReadKeyInt(std::string_view Answer, std::string_view Name, int& Field);
// "yes"/"no" or a number (non-zero true).
bool ReadKeyBool(std::string_view Answer, std::string_view Name, bool& Field);
std::optional<std::string> KeyText(std::string_view Answer, std::string_view Name);
std::optional<int> KeyInt(std::string_view Answer, std::string_view Name);
std::optional<bool> KeyBool(std::string_view Answer, std::string_view Name);

// XML answers (<name>value</name>).
std::optional<std::string> XmlText(std::string_view Answer, std::string_view Name);
std::optional<int> XmlInt(std::string_view Answer, std::string_view Name);
std::optional<bool> XmlBool(std::string_view Answer, std::string_view Name);

template <class T, class U>
void SetIf(const std::optional<T>& Value, U& Field) {
  if (Value) Field = static_cast<U>(*Value);
}

// What the answer parsers fill: the parameter tree, the users, the picture settings and the
// values that live in the camera itself.
struct TVsAnswerTarget {
  TVsCameraParameters* Params = nullptr;
  TVsCamUserCollection* Users = nullptr;
  TVsImageSettings* Image = nullptr;
  std::optional<TVsVideoResolution> Resolution;
  std::optional<int> UserSlots;
  // The camera's current resolution, for parsers that need it.
  TVsVideoResolution CurrentResolution = vsDefault;
};

// A parameter tree of its own (no camera): what the fuzz targets and tests parse into.
struct TVsParamTree {
  TVsCameraParameters Params{nullptr};
  TVsCamUserCollection Users{nullptr};
  TVsImageSettings Image;
  TVsAnswerTarget Target() {
    TVsAnswerTarget t;
    t.Params = &Params;
    t.Users = &Users;
    t.Image = &Image;
    return t;
  }
};

using TVsAnswerParser = std::function<void(std::string_view Answer, TVsAnswerTarget& Target)>;

// Sends Url through the camera's HttpGetText; when an answer came, runs Parser on it with the
// camera counted busy (nothing the parser changes is written back) and answers true.
bool QueryAndParse(TVsCamera& Camera, const std::string& Url, const TVsAnswerParser& Parser);
// Runs a parser on a text for the camera (busy bracket included).
void ParseForCamera(TVsCamera& Camera, std::string_view Answer, const TVsAnswerParser& Parser);

// Raises the camera's busy count for its lifetime (the leave also runs after an exception).
class TVsBusyBracket {
public:
  explicit TVsBusyBracket(TVsCamera& Camera);
  ~TVsBusyBracket();
  TVsBusyBracket(const TVsBusyBracket&) = delete;
  TVsBusyBracket& operator=(const TVsBusyBracket&) = delete;

private:
  TVsCamera& camera_;
};

// Users are replaced by a parser: the collection is cleared without callbacks.
void ClearUsers(TVsCamUserCollection& Users);
// Text of a number.
inline std::string Num(long long Value) { return std::to_string(Value); }
