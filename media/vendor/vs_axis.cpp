/*
 * Builds the request URLs of the Axis CGI dialect from a camera's settings and turns the key=value
 * answers into the camera's parameter objects. The HTTP requests take their address from Url,
 * while the H.264 stream has an RTSP address. ReadHandler picks a function that sends one group's
 * query and hands the answer to a Parse operation; the device and PTZ readers first check that the
 * answer holds what was asked for. The Parse operations work on an answer text and a target alone,
 * so they need no connection. ChangeUser sends its requests itself and returns their outcome.
 */
#include <algorithm>
#include <cctype>

#include "media/camera/vs_camera.h"
#include "media/http/vs_url.h"
#include "media/vendor/vs_dialects.h"
#include "platform/base/sysutils.h"

namespace {

// The answer text decides success, not the result of the request: a text without "properties" in
// any letter case returns false before parsing, so the camera's fields stay as they were. The
// search runs on a lowered copy because the parser needs the values in their own case.
bool ReadDevice(TVsCamera& Camera) {
  std::string answer;
  Camera.HttpGetText(TVsAxisAPI::Url(Camera, TVsAxisAPI::ParamScript(Camera), {{"action", "list"}}), answer);
  if (LowerCase(answer).find("properties") == std::string::npos) return false;
  ParseForCamera(Camera, answer, [](std::string_view A, TVsAnswerTarget& T) { TVsAxisAPI::ParseDevice(A, T); });
  return true;
}

// An answer without a brightness key counts as a failed read and is not parsed.
bool ReadPtzInfo(TVsCamera& Camera) {
  std::string answer;
  Camera.HttpGetText(TVsAxisAPI::Url(Camera, "com/ptz", {{"info", "1"}}), answer);
  if (!HasKeyValue(answer, "brightness")) return false;
  ParseForCamera(Camera, answer, [](std::string_view A, TVsAnswerTarget& T) { TVsAxisAPI::ParsePtzInfo(A, T); });
  return true;
}

bool ReadUsers(TVsCamera& Camera) {
  return QueryAndParse(Camera, TVsAxisAPI::Url(Camera, "pwdgrp", {{"action", "get"}}),
                       [](std::string_view A, TVsAnswerTarget& T) { TVsAxisAPI::ParseUsers(A, T); });
}

// Each level includes the groups of the one below it, so an administrator is a member of all four.
// ParseUsers depends on this nesting when it maps memberships back to one level.
std::string GroupsOf(TVsUserAccess Access) {
  switch (Access) {
    case uaVisitor: return "viewer";
    case uaOperator: return "viewer:operator:ptz";
    case uaAdmin: return "viewer:operator:ptz:admin";
    default: return "anonymous";
  }
}

// Indexed by the move number. Entries 1 and 2 are empty because those moves are sent as rpan and
// rtilt instead of a named direction.
const char* const kDirections[11] = {"home", "", "", "left", "up", "right", "down", "upleft", "upright", "downleft", "downright"};

// "2024-05-06" or "2024/05/06" and "12:34:56".
bool ParseDateTimeText(const std::string& Date, const std::string& Time, double& Value) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Reads Count numbers split at any of the separators and fails when the text runs out early:
  // "12:34" yields two numbers, not three. Whatever follows the last separator after Count numbers
  // is ignored, so "12:34:56.789" still gives 12, 34, 56.
  auto numbers = [](const std::string& Text, int* Out, int Count) {
    int n = 0;
    std::size_t at = 0;
    const std::string t = Trim(Text);
    while (n < Count) {
      const std::size_t end = t.find_first_of("-/:.", at);
      if (!TryParseInt(std::string_view(t).substr(at, end == std::string::npos ? std::string::npos : end - at), Out[n]))
        return false;
      ++n;
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return n == Count;
  };
  int date[3] = {}, time[3] = {};
  if (!numbers(Date, date, 3) || !numbers(Time, time, 3)) return false;
  y = date[0], mo = date[1], d = date[2], h = time[0], mi = time[1], s = time[2];
  return VsTryEncodeDateTime(y, mo, d, h, mi, s, Value);
}

}  // namespace

std::string TVsAxisAPI::Url(const TVsCamera& Camera, const std::string& Script, const TVsParams& Params) {
  std::string url = "http://" + AuthorityCredentials(Camera) +
                    UrlEncode(HostWithPort(Camera.CameraHost(), Camera.CameraPort())) + "/axis-cgi/" +
                    UrlEncode(Script) + ".cgi";
  const std::string query = JoinParams(Params);
  return query.empty() ? url : url + "?" + query;
}

std::string TVsAxisAPI::ParamScript(const TVsCamera& Camera) {
  return Camera.ParamScript().empty() ? std::string("param") : Camera.ParamScript();
}

// The ranges include both ends. Kinds 81 and 89, the two that SetPropertyUrl can write, lie in
// groups 12 and 13. An unknown group gives an empty set.
TVsParamKindSet TVsAxisAPI::KindSet(std::uint8_t Group) {
  switch (Group) {
    case 2: return KindRanges({{0, 5}});
    case 3: return KindRanges({{6, 11}});
    case 6: return KindRanges({{28, 28}, {30, 37}});
    case 7: return KindRanges({{38, 46}});
    case 10:
    case 11: return KindRanges({{67, 68}});
    case 12: return KindRanges({{79, 81}});
    case 13: return KindRanges({{89, 89}});
    case 14: return KindRanges({{83, 83}});
    default: return {};
  }
}

std::uint16_t TVsAxisAPI::CapabilityWord(std::uint8_t Group) { return Group == 0 ? 0x0800 : 0; }

// Groups without a query here give null even where KindSet lists kinds for them, as for 2 or 3, so
// the result has to be tested before it is called.
TVsReadHandler TVsAxisAPI::ReadHandler(std::uint8_t Group) {
  switch (Group) {
    case 12: return &ReadDevice;
    case 13: return &ReadPtzInfo;
    case 14: return &ReadUsers;
    default: return nullptr;
  }
}

// An empty text means that the kind cannot be written in this dialect.
std::string TVsAxisAPI::SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
  switch (Kind) {
    case 81: return Url(Camera, ParamScript(Camera), {{"action", "update"}, {"Brand.ProdFullName", Value}});
    case 89: return Url(Camera, "com/ptz", {{"brightness", Value}});
    default: return {};
  }
}

std::string TVsAxisAPI::MJPEGUrl(TVsCamera& Camera) {
  static const char* const kSizes[] = {"", "160x120", "320x240", "640x480", "1024x768", "1280x720", "1900x1280"};
  // The clamp keeps the index inside the seven sizes; a resolution beyond the table uses the last
  // one. Index 0 sends no resolution at all, which leaves the choice to the camera.
  const int r = std::clamp(static_cast<int>(Camera.VideoResolution()), 0, 6);
  const std::uint8_t quality = Camera.ImageSettings().Quality;
  TVsParams q;
  if (r != 0) q.emplace_back("resolution", kSizes[r]);
  q.emplace_back("compression", quality == 1 ? "100" : quality == 2 ? "30" : "50");
  q.emplace_back("fps", Num(Camera.GetIntFramePerSec()));
  return Url(Camera, "mjpg/video", q);
}

std::string TVsAxisAPI::H264Url(TVsCamera& Camera) { return RtspUrl(Camera, "/onvif-media/media.amp"); }

bool TVsAxisAPI::PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2) {
  Url1.clear();
  Url2.clear();
  // This check also guards the index into kDirections, which has 11 entries. One request is enough
  // for each move, so Url2 stays empty.
  if (Move < 0 || Move > 10) return false;
  if (Move == 1)
    Url1 = Url(Camera, "com/ptz", {{"rpan", "360"}});
  else if (Move == 2)
    Url1 = Url(Camera, "com/ptz", {{"rtilt", "360"}});
  else
    Url1 = Url(Camera, "com/ptz", {{"move", kDirections[Move]}});
  return true;
}

// A stop has to match the kind of move: 1 and 2 were started with rpan and rtilt and are ended by
// setting the same parameter to 0, the others by move=stop.
std::string TVsAxisAPI::PTZStopUrl(TVsCamera& Camera, int Move) {
  if (Move < 0 || Move > 10) return {};
  if (Move == 1) return Url(Camera, "com/ptz", {{"rpan", "0"}});
  if (Move == 2) return Url(Camera, "com/ptz", {{"rtilt", "0"}});
  return Url(Camera, "com/ptz", {{"move", "stop"}});
}

// Operation 0 adds, 1 removes and 2 changes the user; any other value returns false without a
// request. Index must name an existing entry, since the item is dereferenced at once.
bool TVsAxisAPI::ChangeUser(TVsCamera& Camera, int Operation, int Index) {
  const TVsCamUser& u = *Camera.Users()->Items(Index);
  auto add = [&] {
    return Camera.HttpCheck(Url(Camera, "pwdgrp",
                                {{"action", "add"}, {"user", u.UserName()}, {"pwd", u.Password()}, {"grp", "users"},
                                 {"sgrp", GroupsOf(u.Access())}}));
  };
  auto remove = [&] { return Camera.HttpCheck(Url(Camera, "pwdgrp", {{"action", "remove"}, {"user", u.UserName()}})); };
  switch (Operation) {
    case 0: return add();
    case 1: return remove();
    case 2:
      if (u.UserName() != u.OldUserName() && !u.Password().empty()) return remove() && add();
      return Camera.HttpCheck(Url(Camera, "pwdgrp",
                                  {{"action", "update"}, {"user", u.UserName()}, {"pwd", u.Password()},
                                   {"sgrp", GroupsOf(u.Access())}}));
    default: return false;
  }
}

// ---- answers

void TVsAxisAPI::ParseDevice(std::string_view A, TVsAnswerTarget& T) {
  ReadKeyText(A, "System.SerialNumber", T.Params->CameraId);
  ReadKeyText(A, "Firmware.Version", T.Params->SystemVersion);
  ReadKeyText(A, "Brand.ProdFullName", T.Params->Alias);
}

void TVsAxisAPI::ParseNetwork(std::string_view A, TVsAnswerTarget& T) {
  TVsCamNetworkProperties& n = *T.Params->Network;
  ReadKeyText(A, "Network.SubnetMask", n.SubnetMask);
  ReadKeyText(A, "Network.DefaultRouter", n.Gateway);
  ReadKeyText(A, "Network.DNSServer1", n.DnsServer);
  ReadKeyText(A, "Network.IPAddress", n.IpAddress);
  // Any value other than "dhcp" turns the flag off; a missing key leaves it alone.
  if (auto boot = KeyText(A, "Network.BootProto")) n.Dhcp = LowerCase(*boot) == "dhcp";
  if (HasKeyValue(A, "Network.IPAddress")) n.HttpPort = "80";
}

void TVsAxisAPI::ParseMail(std::string_view A, TVsAnswerTarget& T) {
  TVsMailService& m = *T.Params->Mail;
  // The port has two key spellings; the second is tried when the first is missing or empty.
  auto port = KeyText(A, "SMTP.MailServer1Port");
  if (!port || port->empty()) port = KeyText(A, "SMTP.MailServerPort1");
  SetIf(port, m.Port);
  if (auto on = KeyText(A, "SMTP.Enabled")) m.Flag = LowerCase(*on) == "yes";
  ReadKeyText(A, "SMTP.MailServer1", m.Server);
  ReadKeyText(A, "SMTP.FromEmail", m.Sender);
  ReadKeyText(A, "SMTP.Authentication.A1.Password", m.Authentication.Password);
  ReadKeyText(A, "SMTP.Authentication.A1.UserName", m.Authentication.UserName);
  if (auto on = KeyText(A, "SMTP.Authentication.A1.Enabled")) m.Authentication.Enabled = LowerCase(*on) == "yes";
  // A present key replaces the whole receiver list, and an empty value clears it. Without the key
  // the list is kept.
  if (auto to = KeyText(A, "SMTP.ToEmail")) {
    m.Receivers.Clear();
    if (!to->empty()) m.AddReceiver(*to);
  }
}

void TVsAxisAPI::ParseFtp(std::string_view A, TVsAnswerTarget& T) {
  TVsFtpService& f = *T.Params->Ftp;
  // Without this return, an answer on another subject would reset Mode, which is written below
  // even when the Passive key is missing.
  if (!HasKeyValue(A, "EventServers.FTP.F0.Address") && !HasKeyValue(A, "EventServers.FTP.F0.Name")) return;
  auto passive = KeyText(A, "EventServers.FTP.F0.Passive");
  // Only an explicit "no" gives mode 1; a missing key counts as passive.
  f.Mode = passive && LowerCase(*passive) == "no" ? 1 : 0;
  ReadKeyText(A, "EventServers.FTP.F0.Login", f.UserName);
  ReadKeyText(A, "EventServers.FTP.F0.Password", f.Password);
  ReadKeyText(A, "EventServers.FTP.F0.UploadPath", f.Directory);
  if (auto name = KeyText(A, "EventServers.FTP.F0.Name")) f.UploadEnabled = !name->empty();
  ReadKeyText(A, "EventServers.FTP.F0.Port", f.Port);
  ReadKeyText(A, "EventServers.FTP.F0.Address", f.Server);
}

bool TVsAxisAPI::PosixZoneSeconds(std::string_view Zone, int& Seconds) {
  std::size_t i = 0;
  const std::string z = Trim(Zone);
  // A name in angle brackets may hold digits and signs, so it is skipped as a whole.
  // "<+0530>-5:30" continues at "-5:30" and gives -19800.
  if (i < z.size() && z[i] == '<') {
    const std::size_t close = z.find('>');
    if (close == std::string::npos) return false;
    i = close + 1;
  } else {
    while (i < z.size() && std::isalpha(static_cast<unsigned char>(z[i]))) ++i;
  }
  int sign = 1;
  if (i < z.size() && (z[i] == '-' || z[i] == '+')) {
    sign = z[i] == '-' ? -1 : 1;
    ++i;
  }
  int hours = 0, digits = 0;
  while (i < z.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(z[i]))) {
    hours = hours * 10 + (z[i] - '0');
    ++i, ++digits;
  }
  // "UTC" has no digits and fails, while "UTC0" is a valid offset of 0.
  if (digits == 0 || hours > 24) return false;
  int minutes = 0;
  // Minutes count only as a colon and two digits; otherwise the hours stand alone, so "EST5:3"
  // gives 18000. Text after the offset, such as a daylight-saving name, is ignored.
  if (i + 2 < z.size() + 0 && z[i] == ':' && std::isdigit(static_cast<unsigned char>(z[i + 1])) &&
      std::isdigit(static_cast<unsigned char>(z[i + 2])))
    minutes = (z[i + 1] - '0') * 10 + (z[i + 2] - '0');
  Seconds = sign * (hours * 3600 + minutes * 60);
  return true;
}

void TVsAxisAPI::ParseDateTime(std::string_view A, TVsAnswerTarget& T) {
  TVsDateTimeParameter& d = *T.Params->DateTime;
  if (auto time = KeyText(A, "Time.ServerTime")) {
    double value = 0;
    // A missing date becomes an empty text, which fails to parse, so a time alone never sets the
    // clock values. The local time is passed along with the camera's.
    if (ParseDateTimeText(KeyText(A, "Time.ServerDate").value_or(""), *time, value)) d.SetTimes(value, VsNow());
  }
  if (auto zone = KeyText(A, "Time.POSIXTimeZone")) {
    int seconds = 0;
    if (PosixZoneSeconds(*zone, seconds)) d.TimeZone = seconds;
  }
  if (auto server = KeyText(A, "Time.NTP.Server")) {
    d.NtpServer = *server;
    d.NtpEnabled = Trim(*server) != "0.0.0.0";
  }
}

void TVsAxisAPI::ParseLed(std::string_view A, TVsAnswerTarget& T) {
  TVsPTZSettings& z = *T.Params->PTZ;
  // Only the presence of the key matters, and both fields are written either way, so an answer
  // without it also changes them.
  if (HasKeyValue(A, "StatusLED.Usage")) {
    z.LedMode = 0;
    z.LedFlag = 1;
  } else {
    z.LedMode = 2;
    z.LedFlag = 0;
  }
}

void TVsAxisAPI::ParsePtzInfo(std::string_view A, TVsAnswerTarget& T) { ReadKeyInt(A, "brightness", T.Image->Brightness); }

void TVsAxisAPI::ParseUsers(std::string_view A, TVsAnswerTarget& T) {
  if (T.Users == nullptr) return;
  // The order matters: a user listed in several groups keeps the access of the first one here, so
  // the strongest groups come first.
  static const std::pair<const char*, TVsUserAccess> kGroups[] = {
      {"admin", uaAdmin}, {"operator", uaOperator}, {"ptz", uaOperator}, {"viewer", uaVisitor}, {"anonymous", uaPresent}};
  bool any = false;
  for (const auto& [key, access] : kGroups) any = any || HasKeyValue(A, key);
  // An answer with none of the group keys, such as an error page, must not wipe the existing
  // users.
  if (!any) return;
  TVsCamUserCollection& users = *T.Users;
  users.BeginUpdate();
  users.Clear();
  for (const auto& [key, access] : kGroups) {
    auto list = KeyText(A, key);
    if (!list) continue;
    std::size_t at = 0;
    // Running up to and including the list's size handles the last name, which has no comma after
    // it; at then becomes size + 1 and ends the loop.
    while (at <= list->size()) {
      std::size_t comma = list->find(',', at);
      if (comma == std::string::npos) comma = list->size();
      const std::string name = Trim(std::string_view(*list).substr(at, comma - at));
      // Skips empty pieces and names already added from a stronger group. The password is left
      // empty because the lists hold names only.
      if (!name.empty() && users.IndexOfUser(name) < 0) users.AddUser(name, "", access);
      at = comma + 1;
    }
  }
  users.EndUpdate();
  T.UserSlots = users.Count();
}
