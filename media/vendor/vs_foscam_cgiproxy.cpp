/*
 * Translates between the program's camera parameters and the CGI commands and XML answers of
 * Foscam cameras served by CGIProxy.fcgi. Settings are handled by group number: a read handler
 * sends one or more get commands, and the matching parsers copy the tags they find into a
 * TVsAnswerTarget. A write handler turns the current Camera.Parameters() into a set command
 * through WriteUrl. Single properties, video streams, pan and tilt moves and user accounts have
 * their own entry points. Url adds command and login to nearly every address built here, and some
 * builders contact the camera before they return, because a stream command needs the stream type
 * currently in use.
 */
#include <algorithm>
#include <cmath>

#include "media/camera/vs_camera.h"
#include "media/http/vs_url.h"
#include "media/vendor/vs_dialects.h"
#include "platform/base/sysutils.h"

namespace {

using Api = TVsFoscamAPI_Ver1_2;

std::string B(bool Value) { return Value ? "1" : "0"; }

// Makes a TVsAnswerParser from a plain parse function. The function is a template argument, so the
// lambda captures nothing and stays valid wherever it is stored.
template <void (*Parse)(std::string_view, TVsAnswerTarget&)>
TVsAnswerParser P() {
  return [](std::string_view Answer, TVsAnswerTarget& Target) { Parse(Answer, Target); };
}

// Sends the commands one after another; stops at the first that brings no answer.
bool Steps(TVsCamera& Camera, std::initializer_list<std::pair<const char*, TVsAnswerParser>> List) {
  // The order of the list is the order of the requests, and commands after a failed one are not
  // sent. An empty list counts as success.
  for (const auto& [command, parser] : List)
    if (!QueryAndParse(Camera, Api::Url(Camera, command), parser)) return false;
  return true;
}

// Turns a group that needs just one command into a plain function, so that ReadHandler can return
// its address. Command and parser are fixed at compile time because a read handler receives
// nothing but the camera.
template <const char* Command, void (*Parse)(std::string_view, TVsAnswerTarget&)>
bool ReadOne(TVsCamera& Camera) {
  return Steps(Camera, {{Command, P<Parse>()}});
}

// These names are arrays at namespace scope because a string literal cannot be a template
// argument, and ReadOne takes its command as one.
constexpr char kSystemTime[] = "getSystemTime";
constexpr char kIPInfo[] = "getIPInfo";
constexpr char kWifi[] = "getWifiConfig";
constexpr char kSmtp[] = "getSMTPConfig";
constexpr char kFtp[] = "getFtpConfig";
constexpr char kSpeed[] = "getPTZSpeed";
constexpr char kLed[] = "getInfraLedConfig";

// Four separate commands fill the one alarm object; each parser touches its own fields of it.
bool ReadAlarm(TVsCamera& Camera) {
  return Steps(Camera, {{"getLocalAlarmRecordConfig", P<&Api::ParseLocalRecord>()},
                        {"getSnapConfig", P<&Api::ParseSnap>()},
                        {"getIOAlarmConfig", P<&Api::ParseIOAlarm>()},
                        {"getMotionDetectConfig", P<&Api::ParseMotion>()}});
}

bool ReadDevice(TVsCamera& Camera) {
  return Steps(Camera, {{"getDevInfo", P<&Api::ParseDevInfo>()}, {"getUPnPConfig", P<&Api::ParseUPnP>()}});
}

// Shared by the decoder group (Picture false, bit rate only) and the picture group (Picture true,
// which adds resolution, image values and orientation). The stream type has to be known first,
// since the tags of the second answer end in it.
bool ReadStream(TVsCamera& Camera, bool Picture) {
  std::string answer;
  Camera.HttpGetText(Api::Url(Camera, Api::MainStreamWanted(Camera) ? "getMainVideoStreamType" : "getSubVideoStreamType"),
                     answer);
  // An empty answer fails the whole read here. QueryStreamType gives its callers no sign of that
  // case, which is why the request is made directly.
  if (answer.empty()) return false;
  const std::string type = XmlText(answer, "streamType").value_or("0");
  // The lambda holds type and Picture by reference, so it may run only while this call is active.
  // With type "1" it looks for the tag bitRate1.
  const bool ok = QueryAndParse(Camera, Api::Url(Camera, "getVideoStreamParam"),
                                [&](std::string_view A, TVsAnswerTarget& T) {
                                  if (Picture) {
                                    Api::ParseStreamParam(A, type, T);
                                  } else if (auto rate = XmlInt(A, "bitRate" + type)) {
                                    T.Params->Decoder->BaudRate = *rate;
                                  }
                                });
  // The decoder group is finished at this point; the image and mirror commands are sent for the
  // picture group only.
  if (!ok || !Picture) return ok;
  return Steps(Camera, {{"getImageSetting", P<&Api::ParseImage>()},
                        {"getMirrorAndFlipSetting", P<&Api::ParseMirrorFlip>()}});
}

bool ReadDecoder(TVsCamera& Camera) { return ReadStream(Camera, false); }
bool ReadPicture(TVsCamera& Camera) { return ReadStream(Camera, true); }

// Fixes the group number in the function's type, because a write handler is called with just the
// camera and Number. WriteHandler hands out one instance per writable group.
template <std::uint8_t Group>
std::string Write(TVsCamera& Camera, int Number) {
  return Api::WriteUrl(Camera, Group, Number);
}

// Hour entries of the 48-bit schedule: bit 2h gives 1, bit 2h+1 gives 4.
std::uint64_t PackSchedule(const TVsAlarmService& A, int Day) {
  std::uint64_t v = 0;
  // Two bits per hour: an entry of 4 at hour 3 sets bit 7 and so adds 128, an entry of 1 there
  // sets bit 6 and adds 64. The highest bit used is 47. ParseMotion unpacks the same layout.
  for (int h = 0; h < 24; ++h) {
    if (A.Schedule[h][Day] & 1u) v |= std::uint64_t(1) << (2 * h);
    if (A.Schedule[h][Day] & 4u) v |= std::uint64_t(1) << (2 * h + 1);
  }
  return v;
}

// Maps the internal scale to the camera's codes, which do not rise in step with it. Values 4 to 7,
// and those outside 0 to 10, become "1".
std::string SensitivityCode(int Value) {
  if (Value == 0 || Value == 1) return "4";
  if (Value == 2) return "3";
  if (Value == 3) return "0";
  if (Value >= 8 && Value <= 10) return "2";
  return "1";
}

// Picks one value for each code, so a round trip can shift a setting within its band: 6 is written
// as "1" and read as 5, 8 is written as "2" and read as 10. An unknown code gives 0.
int SensitivityOf(const std::string& Code) {
  const std::string c = Trim(Code);
  if (c == "4") return 1;
  if (c == "3") return 2;
  if (c == "0") return 3;
  if (c == "1") return 5;
  if (c == "2") return 10;
  return 0;
}

// Codes 1 and 4 both become 1, and unknown codes become 0. ParseWireless stores the result, and
// WriteUrl uses it to choose between WEP keys and a pre-shared key.
int EncryptionOfCode(int Code) { return Code == 1 || Code == 4 ? 1 : Code == 2 ? 2 : Code == 3 ? 5 : 0; }
// Several internal values share a code, so 3 is sent as 2 and read back as 2, while 4 is sent as 3
// and read back as 5.
int CodeOfEncryption(int Value) { return Value == 1 ? 1 : Value == 2 || Value == 3 ? 2 : Value == 4 || Value == 5 ? 3 : 0; }

// Builds the full stream command, so a caller changing one value must also supply the current ones
// for the rest. Q is overwritten; the login is added only to the copy that Url receives.
std::string StreamParams(TVsCamera& Camera, const std::string& Type, const std::string& Resolution,
                         const std::string& BitRate, TVsParams& Q) {
  Q = {{"streamType", Type},
       {"resolution", Resolution},
       {"bitRate", BitRate},
       {"frameRate", Num(Camera.GetIntFramePerSec())},
       {"GOP", "30"},
       {"isVBR", "0"}};
  return Api::Url(Camera, "setVideoStreamParam", Q);
}

// Indexed by the move number, 0 to 10. Entries 1 and 2 are empty and make PTZMoveUrls refuse the
// move. The range checks in PTZMoveUrls and PTZStopUrl rely on the length of 11.
const char* const kMoves[11] = {"ptzReset",        "",
                                "",                "ptzMoveLeft",
                                "ptzMoveUp",       "ptzMoveRight",
                                "ptzMoveDown",     "ptzMoveUpLeft",
                                "ptzMoveUpRight",  "ptzMoveDownLeft",
                                "ptzMoveDownRight"};

// Reverse of the mapping in ParseUserList; any access other than operator or admin is sent as "0".
std::string PrivilegeOf(TVsUserAccess Access) { return Access == uaOperator ? "1" : Access == uaAdmin ? "2" : "0"; }

}  // namespace

// Gives the parameter kinds that belong to a group, as inclusive ranges. Groups 10 and 11 share
// one set, and unknown groups get an empty one. The numbers are the same ones SetPropertyUrl
// switches on, so both must change together.
TVsParamKindSet Api::KindSet(std::uint8_t Group) {
  switch (Group) {
    case 0: return KindRanges({{84, 84}, {94, 96}, {98, 98}});
    case 2: return KindRanges({{0, 5}});
    case 3: return KindRanges({{6, 12}});
    case 4: return KindRanges({{13, 15}, {17, 24}});
    case 6: return KindRanges({{28, 37}});
    case 7: return KindRanges({{38, 44}});
    case 8: return KindRanges({{47, 57}, {61, 63}});
    case 9: return KindRanges({{64, 65}});
    case 10:
    case 11: return KindRanges({{66, 66}, {68, 68}, {74, 78}});
    case 12: return KindRanges({{79, 82}});
    case 13: return KindRanges({{85, 87}, {89, 90}, {92, 93}});
    case 14: return KindRanges({{83, 83}});
    default: return {};
  }
}

// A result of 0 does not mean that the group is unsupported: group 3 has no word here but has both
// a read and a write handler.
std::uint16_t Api::CapabilityWord(std::uint8_t Group) {
  switch (Group) {
    case 0: return 0x3800;
    case 2: return 0x0001;
    case 4: return 0x0006;
    case 12: return 0x01D8;
    case 13: return 0xC000;
    default: return 0;
  }
}

// Returns nullptr for a group that cannot be read, so callers must test the result before calling
// it.
TVsReadHandler Api::ReadHandler(std::uint8_t Group) {
  switch (Group) {
    case 2: return &ReadOne<kSystemTime, &ParseDateTime>;
    case 3: return &ReadOne<kIPInfo, &ParseNetwork>;
    case 4: return &ReadOne<kWifi, &ParseWireless>;
    case 6: return &ReadOne<kSmtp, &ParseMail>;
    case 7: return &ReadOne<kFtp, &ParseFtp>;
    case 8: return &ReadAlarm;
    case 9: return &ReadDecoder;
    case 10: return &ReadOne<kSpeed, &ParsePTZSpeed>;
    case 11: return &ReadOne<kLed, &ParseInfraLed>;
    case 12: return &ReadDevice;
    case 13: return &ReadPicture;
    case 14: return &ReadUsers;
    default: return nullptr;
  }
}

// Groups 12, 13 and 14 can be read but have no handler here. Properties of 12 and 13 are written
// one at a time through SetPropertyUrl, and users through ChangeUser.
TVsWriteHandler Api::WriteHandler(std::uint8_t Group) {
  switch (Group) {
    case 2: return &Write<2>;
    case 3: return &Write<3>;
    case 4: return &Write<4>;
    case 6: return &Write<6>;
    case 7: return &Write<7>;
    case 8: return &Write<8>;
    case 9: return &Write<9>;
    case 10: return &Write<10>;
    case 11: return &Write<11>;
    default: return nullptr;
  }
}

// Params is taken by value, so adding the login does not alter the caller's list. An empty command
// gives an empty URL.
std::string Api::Url(const TVsCamera& Camera, const std::string& Command, TVsParams Params) {
  if (Command.empty()) return {};
  std::string url = HttpBase(Camera) + "/cgi-bin/CGIProxy.fcgi?cmd=" + EncodeQueryValue(Command);
  // Without a user name neither login parameter is sent, even if a password is set.
  if (!Camera.UserName().empty()) {
    Params.emplace_back("usr", Camera.UserName());
    Params.emplace_back("pwd", Camera.UserPassword());
  }
  const std::string query = JoinParams(Params);
  return query.empty() ? url : url + "&" + query;
}

// The main stream is used only for channel 1 and never for MJPEG, which MJPEGUrl requests from the
// sub stream.
bool Api::MainStreamWanted(const TVsCamera& Camera) {
  return Camera.VideoFormat() != vsvfMJPEG && Camera.CameraChannel() == 1;
}

// Sends a request and waits for its answer, so each URL builder that calls this also causes
// network traffic. If the tag is missing, type "0" is assumed.
std::string Api::QueryStreamType(TVsCamera& Camera, bool Main) {
  std::string answer;
  Camera.HttpGetText(Url(Camera, Main ? "getMainVideoStreamType" : "getSubVideoStreamType"), answer);
  return XmlText(answer, "streamType").value_or("0");
}

// The default resolution has no code and gives an empty string. Sizes not listed are sent as "32",
// which ResolutionOfCode turns into vs640_480.
std::string Api::ResolutionCode(TVsVideoResolution R) {
  switch (R) {
    case vsDefault: return {};
    case vs160_120: return "2";
    case vs320_240: return "8";
    case vs1024_768: return "64";
    case vs1280_720: return "128";
    case vs1900_1280: return "256";
    default: return "32";
  }
}

// Reverse of ResolutionCode for the listed sizes. Any unknown code is taken as vs640_480, so a
// result of that size may also stand for an unrecognised answer.
TVsVideoResolution Api::ResolutionOfCode(int Code) {
  switch (Code) {
    case 2: return vs160_120;
    case 8: return vs320_240;
    case 64: return vs1024_768;
    case 128: return vs1280_720;
    case 256: return vs1900_1280;
    default: return vs640_480;
  }
}

// Builds the set command for one group from the stored parameters. Number selects among the
// commands of group 8 and is ignored by the other groups. An empty result means that there is
// nothing to send.
std::string Api::WriteUrl(TVsCamera& Camera, std::uint8_t Group, int Number) {
  TVsCameraParameters& p = *Camera.Parameters();
  TVsParams q;
  switch (Group) {
    case 2: {
      const TVsDateTimeParameter& d = *p.DateTime;
      int y = 0, mo = 0, day = 0, h = 0, mi = 0, s = 0;
      // The time sent is either this computer's clock or the camera's own running time, so writing
      // other date settings without SyncWithPC does not move the camera to PC time.
      VsDecodeDateTime(d.SyncWithPC ? VsNow() : d.CameraNow(), y, mo, day, h, mi, s);
      q = {{"timeSource", B(d.NtpEnabled)}, {"ntpServer", d.NtpServer}, {"dateFormat", "0"}, {"timeFormat", "1"},
           {"timeZone", Num(d.TimeZone)},   {"isDst", "0"},             {"dst", "0"},        {"year", Num(y)},
           {"mon", Num(mo)},                {"day", Num(day)},          {"hour", Num(h)},    {"minute", Num(mi)},
           {"sec", Num(s)}};
      return Url(Camera, "setSystemTime", q);
    }
    case 3: {
      const TVsCamNetworkProperties& n = *p.Network;
      q = {{"isDHCP", B(n.Dhcp)}, {"ip", n.IpAddress}, {"gate", n.Gateway}, {"mask", n.SubnetMask}, {"dns1", n.DnsServer}};
      return Url(Camera, "setIpInfo", q);
    }
    case 4: {
      const TVsWirelessLan& w = *p.WirelessLan;
      const TVsWirelessNetworkItem* item = w.Selected();
      // A selected network is required even for switching Wi-Fi off, as this test comes before the
      // look at Enabled.
      if (item == nullptr) return {};
      if (!w.Enabled) {
        // When Wi-Fi is off, every field is still sent with a blank or zero value, including four
        // blank keys with a length of 64.
        q = {{"isEnable", "0"}, {"isUseWifi", "0"}, {"ssid", ""},    {"netType", "0"},     {"encryptType", "0"},
             {"psk", ""},       {"authMode", "0"},  {"keyFormat", "0"}, {"defaultKey", "0"}};
        for (int n = 1; n <= 4; ++n) q.emplace_back("key" + Num(n), "");
        for (int n = 1; n <= 4; ++n) q.emplace_back("key" + Num(n) + "Len", "64");
      } else {
        q = {{"isEnable", "1"}, {"isUseWifi", "1"}, {"ssid", item->Ssid}, {"netType", Num(item->Mode)},
             {"encryptType", Num(CodeOfEncryption(item->Encryption))}};
        // The encryption value decides which secrets are sent: above 1 the pre-shared key, exactly
        // 1 the WEP fields, and 0 neither of them.
        if (item->Encryption > 1) q.emplace_back("psk", item->WPA.PreSharedKey);
        if (item->Encryption == 1) {
          const TVsWEP& wep = item->WEP;
          q.emplace_back("authMode", Num(wep.AuthType));
          q.emplace_back("keyFormat", Num(wep.KeyFormat));
          // DefaultKey counts from 1 here and from 0 on the camera, so 3 is sent as 2. The lower
          // limit keeps an unset 0 from becoming -1. ParseWireless adds the 1 back.
          q.emplace_back("defaultKey", Num(std::max(wep.DefaultKey - 1, 0)));
          // Four keys are sent whatever the collection holds. Parameter names count from 1 and
          // items from 0, and the test against Count prevents access past the end; absent keys go
          // out blank with length 64.
          for (int n = 1; n <= 4; ++n)
            q.emplace_back("key" + Num(n), n <= wep.Keys.Count() ? wep.Keys.Items(n - 1)->Key() : "");
          for (int n = 1; n <= 4; ++n)
            q.emplace_back("key" + Num(n) + "Len",
                           n <= wep.Keys.Count() && wep.Keys.Items(n - 1)->KeyBits() == vseb128bits ? "128" : "64");
        }
      }
      return Url(Camera, "setWifiSetting", q);
    }
    case 6: {
      const TVsMailService& m = *p.Mail;
      q = {{"isEnable", B(m.Flag)}, {"server", m.Server}, {"port", m.Port}};
      if (m.Authentication.Enabled) {
        q.insert(q.end(), {{"isNeedAuth", "1"},
                           {"tls", Num(m.Authentication.TlsMode)},
                           {"user", m.Authentication.UserName},
                           {"password", m.Authentication.Password}});
      } else {
        q.insert(q.end(), {{"isNeedAuth", "0"}, {"tls", "0"}, {"user", ""}, {"pwd", ""}});
      }
      std::string receivers;
      // Joins the addresses with commas and puts none before the first, so an empty collection
      // gives an empty string.
      for (int i = 0; i < m.Receivers.Count(); ++i) receivers += (i ? "," : "") + m.Receivers.Items(i)->Receiver();
      q.emplace_back("sender", m.Sender);
      q.emplace_back("receiver", receivers);
      return Url(Camera, "setSMTPConfig", q);
    }
    case 7: {
      const TVsFtpService& f = *p.Ftp;
      // Server and directory travel as one address, which ParseFtp splits again at the first slash
      // after the scheme. Any mode other than 0 is sent as 1.
      q = {{"ftpAddr", "ftp://" + f.Server + "/" + f.Directory}, {"ftpPort", f.Port}, {"mode", f.Mode == 0 ? "0" : "1"},
           {"userName", f.UserName}, {"password", f.Password}};
      return Url(Camera, "setFtpConfig", q);
    }
    case 8: {
      const TVsAlarmService& a = *p.Alarm;
      // Group 8 needs three commands: Number 0 gives motion detection, 1 local recording and 2
      // snapshots. Any other number gives an empty URL.
      if (Number == 1)
        return Url(Camera, "setLocalAlarmRecordConfig",
                   {{"isEnableLocalAlarmRecord", Num(a.RecordOnAlarm)}, {"localAlarmRecordSecs", Num(a.RecordSeconds)}});
      if (Number == 2)
        return Url(Camera, "setSnapConfig", {{"snapPicQuality", Num(a.SnapQuality)}, {"saveLocation", Num(a.SnapLocation)}});
      if (Number != 0) return {};
      q = {{"isEnable", B(a.MotionArmed)}};
      // The detailed values are sent if either motion or an input is armed, while isEnable above
      // follows motion alone.
      if (a.MotionArmed || a.InputArmed != 0) {
        // Snapshots count as wanted only with an upload interval of at least 1; otherwise both the
        // linkage bit and the interval are sent as 0.
        const bool snaps = a.UploadOnAlarm != 0 && a.UploadInterval >= 1;
        // One bit per reaction, in the order ParseMotion reads them back. Mail together with
        // snapshots, for example, gives 2 | 4 = 6.
        int linkage = (a.Option ? 1 : 0) | (a.MailOnAlarm ? 2 : 0) | (snaps ? 4 : 0) | (a.IoLinkage ? 8 : 0);
        q.insert(q.end(), {{"linkage", Num(linkage)},
                           {"snapInterval", Num(snaps ? a.UploadInterval : 0)},
                           {"sensitivity", SensitivityCode(a.MotionSensitivity)},
                           {"triggerInterval", Num(std::max(0, a.TriggerInterval - 5))}});
      } else {
        q.insert(q.end(), {{"linkage", "0"}, {"snapInterval", "0"}, {"sensitivity", "Low"}, {"triggerInterval", "0"}});
      }
      // All seven days are sent each time; with the schedule switched off their values are blank,
      // not 0.
      for (int d = 0; d < 7; ++d) q.emplace_back("schedule" + Num(d), a.ScheduleEnabled ? Num(PackSchedule(a, d)) : "");
      for (int r = 0; r < 10; ++r) {
        // Each row of the 10 by 10 grid becomes one number with column c in bit c, so cells 0 and
        // 2 give 1 + 4 = 5. Only cells equal to 1 count as set.
        int mask = 0;
        for (int c = 0; c < 10; ++c)
          if (a.MotionArea[r][c] == 1) mask |= 1 << c;
        q.emplace_back("area" + Num(r), Num(mask));
      }
      return Url(Camera, "setMotionDetectConfig", q);
    }
    case 9: {
      // Asks the camera for its current stream type first, so that the bit rate is written to the
      // stream in use.
      const std::string type = QueryStreamType(Camera, MainStreamWanted(Camera));
      return Url(Camera, "setVideoStreamParam", {{"streamType", type}, {"bitRate", Num(p.Decoder->BaudRate)}});
    }
    case 10: {
      const TVsPTZSettings& z = *p.PTZ;
      // The command takes a single speed, so the four directions are averaged with integer
      // division: 10, 10, 10 and 13 give 43 / 4 = 10.
      return Url(Camera, "setPTZSpeed", {{"speed", Num((z.UpRate + z.DownRate + z.LeftRate + z.RightRate) / 4)}});
    }
    case 11:
      return Url(Camera, "setInfraLedConfig", {{"mode", Num(p.PTZ->LedFlag ^ 1)}});
    default:
      return {};
  }
}

// ---- answers

void Api::ParseDevInfo(std::string_view A, TVsAnswerTarget& T) {
  SetIf(XmlText(A, "productName"), T.Params->CameraId);
  SetIf(XmlText(A, "firmwareVer"), T.Params->SystemVersion);
  SetIf(XmlText(A, "devName"), T.Params->Alias);
}

void Api::ParseUPnP(std::string_view A, TVsAnswerTarget& T) { SetIf(XmlBool(A, "isEnable"), T.Params->UPnPEnabled); }

void Api::ParseDateTime(std::string_view A, TVsAnswerTarget& T) {
  TVsDateTimeParameter& d = *T.Params->DateTime;
  auto y = XmlInt(A, "year"), mo = XmlInt(A, "mon"), day = XmlInt(A, "day");
  // The clock is changed only when year, month and day are all present and form a valid date;
  // missing time parts count as 0. SetTimes receives the camera's time together with the PC time
  // of the same moment.
  if (y && mo && day) {
    double value = 0;
    if (VsTryEncodeDateTime(*y, *mo, *day, XmlInt(A, "hour").value_or(0), XmlInt(A, "minute").value_or(0),
                            XmlInt(A, "sec").value_or(0), value))
      d.SetTimes(value, VsNow());
  }
  SetIf(XmlInt(A, "timeZone"), d.TimeZone);
  SetIf(XmlBool(A, "timeSource"), d.NtpEnabled);
  SetIf(XmlText(A, "ntpServer"), d.NtpServer);
}

void Api::ParseNetwork(std::string_view A, TVsAnswerTarget& T) {
  TVsCamNetworkProperties& n = *T.Params->Network;
  SetIf(XmlText(A, "mask"), n.SubnetMask);
  SetIf(XmlText(A, "gate"), n.Gateway);
  SetIf(XmlText(A, "dns1"), n.DnsServer);
  SetIf(XmlText(A, "port"), n.HttpPort);
  auto ip = XmlText(A, "ip");
  SetIf(ip, n.IpAddress);
  // DHCP is on if the flag is "1" or if the address tag is present but empty. Without the flag the
  // address alone decides, and with neither tag the old value stays.
  if (auto dhcp = XmlText(A, "isDHCP")) n.Dhcp = Trim(*dhcp) == "1" || (ip && ip->empty());
  else if (ip) n.Dhcp = ip->empty();
}

// Stores the camera's one active network as item 0 of the list and selects it. The Wi-Fi switch is
// updated even when no ssid tag follows; everything else then stays as it was.
void Api::ParseWireless(std::string_view A, TVsAnswerTarget& T) {
  TVsWirelessLan& w = *T.Params->WirelessLan;
  if (auto use = XmlText(A, "isUseWifi")) w.Enabled = Trim(*use) == "1";
  auto ssid = XmlText(A, "ssid");
  if (!ssid) return;
  // Item 0 is reused if it exists, so repeated reads do not make the list grow.
  if (w.Networks.Count() == 0) w.Networks.Add();
  w.SelectedIndex = 0;
  TVsWirelessNetworkItem& item = *w.Networks.Items(0);
  item.Ssid = *ssid;
  if (auto e = XmlInt(A, "encryptType")) item.Encryption = static_cast<std::uint8_t>(EncryptionOfCode(*e));
  SetIf(XmlText(A, "psk"), item.WPA.PreSharedKey);
  if (auto k = XmlInt(A, "defaultKey")) item.WEP.DefaultKey = *k + 1;
  SetIf(XmlInt(A, "keyFormat"), item.WEP.KeyFormat);
  SetIf(XmlInt(A, "authMode"), item.WEP.AuthType);
  // The stored WEP keys are replaced only if the answer contains at least one key tag. Clearing
  // without this test would lose them on an answer that says nothing about keys.
  bool any = false;
  for (int n = 1; n <= 4; ++n) any = any || HasXmlTag(A, "key" + Num(n));
  if (!any) return;
  item.WEP.Keys.Clear();
  for (int n = 1; n <= 4; ++n) {
    auto key = XmlText(A, "key" + Num(n));
    if (!key || key->empty()) continue;
    TVsWEPKey* k = item.WEP.Keys.Add();
    k->SetKey(*key);
    // A missing length counts as 64, and any number other than 64 selects the 128-bit size.
    k->SetKeyBits(XmlInt(A, "key" + Num(n) + "Len").value_or(64) == 64 ? vseb64bits : vseb128bits);
  }
}

void Api::ParseMail(std::string_view A, TVsAnswerTarget& T) {
  TVsMailService& m = *T.Params->Mail;
  SetIf(XmlText(A, "port"), m.Port);
  SetIf(XmlBool(A, "isEnable"), m.Flag);
  SetIf(XmlText(A, "server"), m.Server);
  SetIf(XmlText(A, "sender"), m.Sender);
  SetIf(XmlText(A, "password"), m.Authentication.Password);
  SetIf(XmlInt(A, "tls"), m.Authentication.TlsMode);
  SetIf(XmlText(A, "user"), m.Authentication.UserName);
  if (auto auth = XmlText(A, "isNeedAuth")) m.Authentication.Enabled = Trim(*auth) == "1";
  if (auto list = XmlText(A, "reciever")) {
    // The old receivers are dropped only once a new list has been found, so an answer without the
    // tag keeps them.
    m.Receivers.Clear();
    std::size_t at = 0;
    // Each pass takes the text up to the next comma, or up to the end. After the last part, at
    // becomes size + 1 and ends the loop. Blank parts, such as one after a trailing comma, are
    // skipped.
    while (at <= list->size()) {
      std::size_t comma = list->find(',', at);
      if (comma == std::string::npos) comma = list->size();
      const std::string address = Trim(std::string_view(*list).substr(at, comma - at));
      if (!address.empty()) m.AddReceiver(address);
      at = comma + 1;
    }
  }
}

void Api::ParseFtp(std::string_view A, TVsAnswerTarget& T) {
  TVsFtpService& f = *T.Params->Ftp;
  if (auto mode = XmlInt(A, "mode")) f.Mode = *mode == 0 ? 0 : 1;
  SetIf(XmlText(A, "userName"), f.UserName);
  SetIf(XmlText(A, "password"), f.Password);
  SetIf(XmlText(A, "ftpPort"), f.Port);
  if (auto addr = XmlText(A, "ftpAddr")) {
    std::string_view rest = *addr;
    // The scheme must be removed first, since its own slashes would otherwise be taken for the
    // start of the directory.
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    // Only the first slash separates: host/a/b gives the server "host" and the directory "a/b".
    // Without a slash the whole text is the server and the directory becomes empty.
    const std::size_t slash = rest.find('/');
    f.Server = std::string(rest.substr(0, slash));
    f.Directory = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash + 1));
  }
}

void Api::ParseLocalRecord(std::string_view A, TVsAnswerTarget& T) {
  SetIf(XmlBool(A, "isEnableLocalAlarmRecord"), T.Params->Alarm->RecordOnAlarm);
  SetIf(XmlInt(A, "localAlarmRecordSecs"), T.Params->Alarm->RecordSeconds);
}

void Api::ParseSnap(std::string_view A, TVsAnswerTarget& T) {
  SetIf(XmlInt(A, "snapPicQuality"), T.Params->Alarm->SnapQuality);
  SetIf(XmlInt(A, "saveLocation"), T.Params->Alarm->SnapLocation);
}

void Api::ParseIOAlarm(std::string_view A, TVsAnswerTarget& T) { SetIf(XmlInt(A, "alarmLevel"), T.Params->Alarm->InputLevel); }

// Reads the layout that WriteUrl produces for group 8, Number 0. Days and rows missing from the
// answer keep their stored cells.
void Api::ParseMotion(std::string_view A, TVsAnswerTarget& T) {
  TVsAlarmService& a = *T.Params->Alarm;
  SetIf(XmlBool(A, "isEnable"), a.MotionArmed);
  if (auto linkage = XmlInt(A, "linkage")) {
    // The shift binds tighter than the mask, so each line isolates one bit. A linkage of 6 sets
    // mail and upload and clears the other two.
    a.Option = *linkage & 1;
    a.MailOnAlarm = *linkage >> 1 & 1;
    a.UploadOnAlarm = *linkage >> 2 & 1;
    a.IoLinkage = *linkage >> 3 & 1;
  }
  SetIf(XmlInt(A, "snapInterval"), a.UploadInterval);
  if (auto s = XmlText(A, "sensitivity")) a.MotionSensitivity = SensitivityOf(*s);
  SetIf(XmlInt(A, "triggerInterval"), a.TriggerInterval);
  bool anySchedule = false;
  for (int d = 0; d < 7; ++d) {
    auto text = XmlText(A, "schedule" + Num(d));
    if (!text) continue;
    const std::string t = Trim(*text);
    // Only plain digits reach stoull, which would throw on other text or on overflow. Fifteen
    // digits are enough, as the largest 48-bit value is 281474976710655. A rejected day keeps its
    // stored hours.
    if (t.empty() || t.size() > 15 || t.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::uint64_t v = std::stoull(t);
    anySchedule = anySchedule || v != 0;
    for (int h = 0; h < 24; ++h) {
      // Undoes PackSchedule: 128 has bit 7 set, which is the high bit of hour 3, so that entry
      // becomes 4. If both bits of an hour are set, the high one wins.
      const bool low = v >> (2 * h) & 1, high = v >> (2 * h + 1) & 1;
      a.Schedule[h][d] = high ? 4u : low ? 1u : 0u;
    }
  }
  // A schedule with at least one marked hour switches the flag on. An answer with only zero or
  // missing days leaves the flag as it was.
  if (anySchedule) a.ScheduleEnabled = 1;
  for (int r = 0; r < 10; ++r) {
    auto mask = XmlInt(A, "area" + Num(r));
    if (!mask) continue;
    for (int c = 0; c < 10; ++c) a.MotionArea[r][c] = (*mask >> c) & 1;
  }
}

void Api::ParsePTZSpeed(std::string_view A, TVsAnswerTarget& T) {
  auto speed = XmlInt(A, "speed");
  // The limits keep the scaled result, at most 25000000 either way, well within int. A missing or
  // out-of-range speed changes nothing.
  if (!speed || *speed < -1000000 || *speed > 1000000) return;
  // The speed is multiplied by 25, so 2 becomes 50, and all four directions receive the same rate.
  const int rate = static_cast<int>(std::lround(*speed * 100.0 / 4.0));
  TVsPTZSettings& z = *T.Params->PTZ;
  z.UpRate = z.DownRate = z.LeftRate = z.RightRate = rate;
}

void Api::ParseInfraLed(std::string_view A, TVsAnswerTarget& T) {
  // The camera's mode is written back with its lowest bit inverted; reading inverts it too.
  if (auto mode = XmlInt(A, "mode")) T.Params->PTZ->LedFlag = static_cast<std::uint8_t>(*mode ^ 1);
}

void Api::ParseImage(std::string_view A, TVsAnswerTarget& T) {
  TVsImageSettings& i = *T.Image;
  SetIf(XmlInt(A, "brightness"), i.Brightness);
  SetIf(XmlInt(A, "contrast"), i.Contrast);
  SetIf(XmlInt(A, "hue"), i.Hue);
  SetIf(XmlInt(A, "saturation"), i.Saturation);
  SetIf(XmlInt(A, "sharpness"), i.Sharpness);
}

void Api::ParseMirrorFlip(std::string_view A, TVsAnswerTarget& T) {
  auto flip = XmlBool(A, "isFlip"), mirror = XmlBool(A, "isMirror");
  if (!flip && !mirror) return;
  // Starts from the stored value so that a missing tag keeps its bit. Bit 0 is flip and bit 1 is
  // mirror: with 3 stored, an answer of only isFlip = 0 leaves 2.
  int bits = T.Image->Orientation;
  if (flip) bits = *flip ? bits | 1 : bits & ~1;
  if (mirror) bits = *mirror ? bits | 2 : bits & ~2;
  T.Image->Orientation = bits;
}

// Type is the suffix of the tags, so "0" reads resolution0 and bitRate0. Here the resolution is
// one of the codes known to ResolutionOfCode.
void Api::ParseStreamParam(std::string_view A, const std::string& Type, TVsAnswerTarget& T) {
  if (auto r = XmlInt(A, "resolution" + Type)) T.Resolution = ResolutionOfCode(*r);
  if (auto rate = XmlInt(A, "bitRate" + Type)) T.Params->Decoder->BaudRate = *rate;
}

// Like ParseStreamParam, but the resolution is a position in a list instead of a code: 3 means
// vs1024_768. Numbers outside 0 to 4 become vs1900_1280.
void Api::ParseStreamParamIndex(std::string_view A, const std::string& Type, TVsAnswerTarget& T) {
  static const TVsVideoResolution kIndex[] = {vs160_120, vs320_240, vs640_480, vs1024_768, vs1280_720};
  if (auto r = XmlInt(A, "resolution" + Type)) T.Resolution = *r >= 0 && *r <= 4 ? kIndex[*r] : vs1900_1280;
  if (auto rate = XmlInt(A, "bitRate" + Type)) T.Params->Decoder->BaudRate = *rate;
}

// Rebuilds the user list from numbered entries of the form name+privilege. Without a count or a
// target list nothing is changed. Passwords are left blank here; ReadUsers requests them
// afterwards.
void Api::ParseUserList(std::string_view A, TVsAnswerTarget& T) {
  auto count = XmlInt(A, "usrCnt");
  if (!count || T.Users == nullptr) return;
  TVsCamUserCollection& users = *T.Users;
  users.BeginUpdate();
  users.Clear();
  // Entries count from 1, and at most 64 are read, whatever count the camera reports. A gap in the
  // numbering is skipped.
  for (int n = 1; n <= std::min(*count, 64); ++n) {
    auto entry = XmlText(A, "usr" + Num(n));
    if (!entry) continue;
    std::string name = *entry;
    TVsUserAccess access = uaVisitor;
    // The last plus sign is the separator, because a name may contain one itself: "a+b+2" gives
    // the name "a+b" with admin access. An entry without a plus is a visitor.
    const std::size_t plus = name.rfind('+');
    if (plus != std::string::npos) {
      const std::string pri = name.substr(plus + 1);
      access = pri == "1" ? uaOperator : pri == "2" ? uaAdmin : uaVisitor;
      name.erase(plus);
    }
    // Blank and repeated names are dropped, so UserSlots, taken from the finished list, can be
    // lower than the reported count.
    if (Trim(name).empty() || users.IndexOfUser(name) >= 0) continue;
    users.AddUser(name, "", access);
  }
  users.EndUpdate();
  T.UserSlots = users.Count();
}

// Runs the parsers over a single text that may hold the tags of many commands. The loop takes only
// functions with this exact signature, so the two that need a stream type are called separately.
// T.Image must be set, as ParseImage dereferences it.
void Api::ParseAll(std::string_view A, TVsAnswerTarget& T) {
  for (auto parse : {&ParseDevInfo, &ParseUPnP, &ParseDateTime, &ParseNetwork, &ParseWireless, &ParseMail, &ParseFtp,
                     &ParseLocalRecord, &ParseSnap, &ParseIOAlarm, &ParseMotion, &ParsePTZSpeed, &ParseInfraLed,
                     &ParseImage, &ParseMirrorFlip, &ParseUserList})
    parse(A, T);
  // The order matters: both calls write the same resolution and bit rate, so values for stream "1"
  // replace those for stream "0" when both are present.
  ParseStreamParam(A, "0", T);
  ParseStreamParamIndex(A, "1", T);
}

// The list must be fetched first, because the names found there drive the password requests that
// follow, one per user. The first request that fails ends the read with false.
bool Api::ReadUsers(TVsCamera& Camera) {
  if (!QueryAndParse(Camera, Url(Camera, "getUserList"), P<&ParseUserList>())) return false;
  TVsCamUserCollection& users = *Camera.Users();
  for (int i = 1; i < users.Count(); ++i) {
    const std::string name = users.Items(i)->UserName();
    const bool ok = QueryAndParse(Camera, Url(Camera, "getPassword", {{"usrName", name}}),
                                  [name](std::string_view A, TVsAnswerTarget& T) {
                                    // The user is looked up by name in the target's own list
                                    // instead of by loop position, and the answer is dropped if
                                    // the name is no longer there. The lambda keeps its own copy
                                    // of the name.
                                    const int at = T.Users->IndexOfUser(name);
                                    auto password = XmlText(A, "password");
                                    if (at < 0 || !password) return;
                                    T.Users->BeginUpdate();
                                    T.Users->Items(at)->SetPassword(*password);
                                    T.Users->EndUpdate();
                                  });
    if (!ok) return false;
  }
  return true;
}

// ---- URLs of single settings, streams and moves

std::string Api::SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
  TVsParams q;
  // Kinds without a command here give an empty URL, as do values that fail the checks of kinds 87
  // and 88.
  switch (Kind) {
    case 81: return Url(Camera, "setDevName", {{"devName", Value}});
    case 82: return Url(Camera, "setUPnPConfig", {{"isEnable", Value}});
    case 87: {
      int r = 0;
      // Value is the number of a TVsVideoResolution. The default is refused because it has no code
      // to send.
      if (!TryParseInt(Value, r) || r <= vsDefault || r > vs1900_1280) return {};
      const std::string type = QueryStreamType(Camera, MainStreamWanted(Camera));
      // The command carries the whole stream setup, so the stored bit rate goes along with the new
      // resolution. Kind 94 does the opposite and keeps the current resolution.
      return StreamParams(Camera, type, ResolutionCode(TVsVideoResolution(r)),
                          Num(Camera.Parameters()->Decoder->BaudRate), q);
    }
    case 88: {
      int f = 0;
      if (!TryParseInt(Value, f) || f < 0 || f > 2) return {};
      // The camera numbers the first two choices the other way round: 0 is sent as 1, 1 as 0, and
      // 2 unchanged.
      return Url(Camera, "setPwrFreq", {{"freq", Num(f == 0 ? 1 : f == 1 ? 0 : 2)}});
    }
    case 89: return Url(Camera, "setBrightness", {{"brightness", Value}});
    case 90: return Url(Camera, "setContrast", {{"constrast", Value}});
    case 91: return Url(Camera, "setHue", {{"hue", Value}});
    case 92: return Url(Camera, "setSaturation", {{"saturation", Value}});
    case 93: return Url(Camera, "setSharpness", {{"sharpness", Value}});
    case 94: {
      const std::string type = QueryStreamType(Camera, MainStreamWanted(Camera));
      return StreamParams(Camera, type, ResolutionCode(Camera.VideoResolution()), Value, q);
    }
    default: return {};
  }
}

// Not a pure URL builder: it first sets up the sub stream and switches it to format 1, and only
// then returns the address to open. The answer to the format request is not examined.
std::string Api::MJPEGUrl(TVsCamera& Camera) {
  TVsParams q;
  const std::string type = QueryStreamType(Camera, false);
  Camera.SendCommand(StreamParams(Camera, type, ResolutionCode(Camera.VideoResolution()),
                                  Num(Camera.Parameters()->Decoder->BaudRate), q),
                     0);
  std::string ignored;
  Camera.HttpGetText(Url(Camera, "setSubStreamFormat", {{"format", "1"}}), ignored);
  return Url(Camera, "GetMJStream");
}

// Channel 1 plays the main stream and every other channel the sub stream. The stream parameters
// are sent before the RTSP address is returned.
std::string Api::H264Url(TVsCamera& Camera) {
  TVsParams q;
  const bool main = Camera.CameraChannel() == 1;
  const std::string type = QueryStreamType(Camera, main);
  Camera.SendCommand(StreamParams(Camera, type, ResolutionCode(Camera.VideoResolution()),
                                  Num(Camera.Parameters()->Decoder->BaudRate), q),
                     0);
  const std::string url = RtspUrl(Camera, main ? "/videoMain" : "/videoSub");
  // MJPEGUrl may have left the sub stream in format 1, so it is set to 0 here. The main stream is
  // not touched by that switch and needs no such request.
  if (!main) {
    std::string ignored;
    Camera.HttpGetText(Url(Camera, "setSubStreamFormat", {{"format", "0"}}), ignored);
  }
  return url;
}

// Each move takes one request, so Url2 is always returned empty. On false both strings are empty,
// with nothing left from an earlier call.
bool Api::PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2) {
  Url1.clear();
  Url2.clear();
  if (Move < 0 || Move > 10 || kMoves[Move][0] == '\0') return false;
  Url1 = Url(Camera, kMoves[Move]);
  return true;
}

// One command stops every movement; Move is only checked for its range.
std::string Api::PTZStopUrl(TVsCamera& Camera, int Move) {
  if (Move < 0 || Move > 10) return {};
  return Url(Camera, "ptzStopRun");
}

// Operation 0 adds, 1 deletes and 2 edits the user at Index, which must be a valid position. Edits
// are found by comparing the current values with the old ones kept in the user object.
bool Api::ChangeUser(TVsCamera& Camera, int Operation, int Index) {
  const TVsCamUser& u = *Camera.Users()->Items(Index);
  auto add = [&] {
    return Camera.HttpCheck(
        Url(Camera, "addAccount", {{"usrName", u.UserName()}, {"usrPwd", u.Password()}, {"privilege", PrivilegeOf(u.Access())}}));
  };
  auto remove = [&](const std::string& Name) { return Camera.HttpCheck(Url(Camera, "delAccount", {{"usrName", Name}})); };
  switch (Operation) {
    case 0: return add();
    case 1: return remove(u.UserName());
    case 2:
      // The rename command carries no privilege, so a changed access level is applied by deleting
      // the account under its old name and adding it again. Adding needs a password, hence the
      // test, and it is tried only after the deletion succeeded.
      if (u.Access() != u.OldAccess() && !u.Password().empty()) return remove(u.OldUserName()) && add();
      // The camera knows the account by its old name and password, so both are sent along with the
      // new ones. If neither differs, no request is made and the result is true.
      if (u.UserName() != u.OldUserName() || u.Password() != u.OldPassword())
        return Camera.HttpCheck(Url(Camera, "changeUserNameAndPwdTogether", {{"usrName", u.OldUserName()},
                                                                             {"newUsrName", u.UserName()},
                                                                             {"oldPwd", u.OldPassword()},
                                                                             {"newPwd", u.Password()}}));
      return true;
    default: return false;
  }
}
