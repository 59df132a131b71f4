/*
 * Composes the text of a launch pipeline from the settings: source, decoder, videoconvert, scaler,
 * caps filter, optional queue2 and an appsink. GstLaunchText joins the parts and must ask for the
 * source first, since GstSourcePart may correct SourceKind, which GstDecoderPart then reads.
 * Values that cannot stand in quotes are percent-encoded in addresses; for logins and proxies they
 * go to the Deferred list instead of the text.
 */
#include "media/gstreamer/vs_gst_launch.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "media/http/vs_url.h"
#include "platform/base/sysutils.h"

namespace {

bool Differs(double A, double B) { return std::fabs(A - B) >= 0.00001; }

}  // namespace

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b", and ends at a NUL
// character as a C string would.
std::string GstQuote(const std::string& Value) {
  std::string out = "\"";
  for (char c : Value) {
    if (c == '\0') break;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool GstQuotable(const std::string& Value) {
  for (char c : Value)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

namespace {

// The address with the characters that cannot stand in quotes percent-encoded.
std::string QuotableUrl(const std::string& Url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : Url) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) break;
    // A quote (0x22) becomes %22, its high and low four bits each picking a hex digit. Existing
    // percent signs pass unchanged, so an address that is already encoded is not encoded twice.
    if (c == '"' || c == '\\' || b < 0x20 || b == 0x7F) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string GstFloatText(double Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  std::string text = buffer;
  // snprintf follows the program's locale, which may write 1,5; the launch text needs 1.5.
  if (auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  return text;
}

// Changes S.SourceKind when the address has a known scheme and leaves it alone otherwise.
// Properties that equal the element's default are left out.
std::string GstSourcePart(TVsGstSettings& S, TVsGstDeferred* Deferred) {
  std::string scheme, host, port, user, password, path;
  SplitUrl(S.Location, scheme, host, port, user, password, path);
  // Only a port number goes into the text (an address's "-4" or "99999" is not one).
  if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 ||
      (!port.empty() && std::stoi(port) > 65535))
    port.clear();
  if (port.empty() && S.Port != 0) port = std::to_string(S.Port);
  // Name and password are taken as a pair: when the address has a user, the password from the
  // settings is not mixed in, even if the address has none.
  if (user.empty()) {
    user = S.UserName;
    password = S.Password;
  }
  const std::string lowScheme = LowerCase(scheme);
  if (lowScheme == "rtsp://")
    S.SourceKind = 1;
  else if (lowScheme == "udp://")
    S.SourceKind = 5;
  else if (lowScheme == "http://")
    S.SourceKind = 4;
  // The login is kept out of the address and passed as user-id and user-pw below.
  const std::string location = QuotableUrl(scheme + host + (port.empty() ? std::string() : ":" + port) + path);

  std::string text;
  if (S.SourceKind == 1) {
    text = "rtspsrc location=" + GstQuote(location);
    if (S.BufferSize != 524288) text += " udp-buffer-size=" + std::to_string(S.BufferSize);
    if (S.Latency != 2000) text += " latency=" + std::to_string(S.Latency);
  } else if (S.SourceKind == 5) {
    const std::string encoding = S.InputCaps.Kind == 3 ? "JPEG" : "H264,payload=96";
    const std::string middle = LowerCase(location) == "udp://:" + port ? "port=" + port : "uri=" + GstQuote(location);
    return "udpsrc " + middle + " caps=application/x-rtp,encoding-name=" + encoding;
  } else {
    text = "souphttpsrc location=" + GstQuote(location);
  }
  bool named = false;
  auto add = [&](const char* Property, const std::string& Value) {
    if (GstQuotable(Value)) {
      text += std::string(" ") + Property + "=" + GstQuote(Value);
      return;
    }
    if (!Deferred) return;
    // The caller has to set these pairs on the finished element, which it finds by the name added
    // here. The name is written once, however many values are deferred; without a Deferred list
    // such a value is left out.
    Deferred->emplace_back(Property, Value.substr(0, Value.find('\0')));
    if (!named) text += std::string(" name=") + kGstSourceName;
    named = true;
  };
  if (!user.empty()) add("user-id", user);
  if (!password.empty()) add("user-pw", password);
  if (S.ProxyUsed && !S.ProxyHost.empty()) {
    add("proxy", S.ProxyHost + (S.ProxyPort != 0 ? ":" + std::to_string(S.ProxyPort) : ""));
    if (!S.ProxyUser.empty()) add("proxy-id", S.ProxyUser);
    if (!S.ProxyPassword.empty()) add("proxy-pw", S.ProxyPassword);
  }
  return text;
}

// RTP sources need a depayloader first, while JPEG over HTTP comes as a multipart stream that is
// split into pictures.
std::string GstDecoderPart(const TVsGstSettings& S) {
  const bool network = S.SourceKind == 1 || S.SourceKind == 5;
  switch (S.InputCaps.Kind) {
    case 3: return network ? "rtpjpegdepay ! jpegparse ! jpegdec" : "multipartdemux ! jpegparse ! jpegdec";
    case 4: return network ? "rtph264depay ! h264parse ! avdec_h264" : "h264parse ! avdec_h264";
    case 5: return "avidemux ! h264parse ! avdec_h264";
    case 6: return "avidemux ! avdec_mpeg4";
    case 7: return "qtdemux ! avdec_mpeg4";
    case 8: return "qtdemux ! h264parse ! avdec_h264";
    default: return {};
  }
}

std::string GstScalePart(const TVsGstSettings& S) {
  std::string text = "videoscale ";
  if (!S.UseVideoScale) return text;
  std::string words;
  auto add = [&words](const std::string& Word) {
    if (!words.empty()) words += ' ';
    words += Word;
  };
  if (!S.AddBorders) add("add-borders=0");
  if (S.Dither && S.Method == vsgvfLanzos) add("dither=1");
  if (Differs(S.Sharpen, 0)) add("sharpen=" + GstFloatText(S.Sharpen));
  if (Differs(S.Sharpness, 1)) add("sharpness=" + GstFloatText(S.Sharpness));
  if (S.Method != vsgvfBilinear) add("method=" + std::to_string(static_cast<int>(S.Method)));
  if (Differs(S.Envelope, 2)) add("envelope=" + GstFloatText(S.Envelope));
  return text + words;
}

// Always asks for 24-bit BGR. The size is added only with scaling on and both sides positive, so
// 320 by 0 adds neither.
std::string GstCapsPart(const TVsGstSettings& S) {
  std::string text =
      "capsfilter caps=video/x-raw,format=BGR,depth=24,bpp=24,red_mask=16711680,green_mask=65280,blue_mask=255";
  if (S.UseVideoScale && S.InputCaps.Width > 0 && S.InputCaps.Height > 0)
    text += ",width=" + std::to_string(S.InputCaps.Width) + ",height=" + std::to_string(S.InputCaps.Height);
  return text;
}

std::string GstLaunchText(TVsGstSettings& S, TVsGstDeferred* Deferred) {
  std::string head;
  // A launch string from the settings replaces source and decoder, so SourceKind and Deferred stay
  // untouched.
  if (!S.LaunchString.empty())
    head = S.LaunchString;
  else {
    head = GstSourcePart(S, Deferred);  // first: the address may change the source kind
    head += " ! " + GstDecoderPart(S);
  }
  if (!S.LaunchStringMiddle.empty()) {
    // A middle part is always set off by a space unless the whole text already starts with one.
    if (S.LaunchString.empty() || S.LaunchString[0] != ' ') head += ' ';
    // No "!" is put in between, so a middle part that adds elements must bring its own.
    head += S.LaunchStringMiddle;
  }
  return head + " ! videoconvert ! " + GstScalePart(S) + " ! " + GstCapsPart(S) + (S.UseQueue ? " ! queue2" : "") +
         " ! appsink name=mysink";
}

// Numbers start at 1: 1 is I420, 15 is BGR and 44 the last. Others, 0 included, give an empty
// text.
std::string GstFormatName(int Format) {
  static const char* const names[] = {
      "I420", "YV12", "YUY2", "UYVY", "AYUV", "RGBx", "BGRx", "xRGB", "xBGR", "RGBA", "BGRA",
      "ARGB", "ABGR", "RGB", "BGR", "Y41B", "Y42B", "YVYU", "Y444", "v210", "v216", "NV12",
      "NV21", "GRAY8", "GRAY16_BE", "GRAY16_LE", "v308", "RGB16", "BGR16", "RGB15", "BGR15", "UYVP",
      "A420", "RGB8P", "YUV9", "YVU9", "IYU1", "ARGB64", "AYUV64", "r210", "I420_10LE", "I420_10BE",
      "I422_10LE", "I422_10BE"};
  if (Format < 1 || Format > 44) return {};
  return names[Format - 1];
}
