/*
 * Builds the CGI requests of one camera dialect and turns its text answers back into the camera's
 * parameter objects. A read fetches get_params, get_misc or get_camera_params and hands the answer
 * to the parser for the wanted group. A write goes the other way: WriteUrl packs the stored
 * objects of a group into one set_ command and returns its URL without sending it. ChangeUser is
 * the exception, as it sends its own request. Several values have a different form on the wire, so
 * a parser and its WriteUrl case must be changed together.
 */
#include <algorithm>

#include "media/camera/vs_camera.h"
#include "media/http/vs_url.h"
#include "media/vendor/vs_dialects.h"
#include "platform/base/sysutils.h"

namespace {

// Day parts of the schedule key names, in the order of the second index of Schedule. Reading and
// writing both index this table, so reordering it would move alarm times to other days.
const char* const kDays[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
// Pairs of wire code and baud rate. The rows must stay sorted by rate, because CodeOfBaud keeps
// the last row that fits.
const int kBaudCodes[][2] = {{9, 1200},    {11, 2400},   {12, 4800},     {13, 9600},
                             {14, 19200},  {15, 38400},  {4097, 57600},  {4098, 115200}};

std::string B(bool Value) { return Value ? "1" : "0"; }

// Gives the wire code of a picture size. vsDefault gives an empty string, which MJPEGUrl takes as
// a sign to leave the parameter out; sizes without a case of their own share code 32, which
// ParsePicture reads back as vs640_480.
std::string ResolutionCodeV1(TVsVideoResolution R) {
  switch (R) {
    case vsDefault: return {};
    case vs160_120: return "2";
    case vs320_240: return "8";
    default: return "32";
  }
}

// Wraps a parser known at compile time in a captureless lambda, so the callback carries no state
// and needs nothing kept alive during the query.
template <void (*Parse)(std::string_view, TVsAnswerTarget&)>
TVsAnswerParser P() {
  return [](std::string_view Answer, TVsAnswerTarget& Target) { Parse(Answer, Target); };
}

// Read handler for the groups that share the get_params answer. The request is the same for each
// of them; only the parser differs, and it picks out the keys of its own group.
template <void (*Parse)(std::string_view, TVsAnswerTarget&)>
bool ReadParams(TVsCamera& Camera) {
  return QueryAndParse(Camera, TVsFoscamAPI_Ver1::Url(Camera, "get_params"), P<Parse>());
}

bool ReadMisc(TVsCamera& Camera) {
  return QueryAndParse(Camera, TVsFoscamAPI_Ver1::Url(Camera, "get_misc"), P<&TVsFoscamAPI_Ver1::ParseMisc>());
}

bool ReadPicture(TVsCamera& Camera) {
  return QueryAndParse(Camera, TVsFoscamAPI_Ver1::Url(Camera, "get_camera_params"),
                       P<&TVsFoscamAPI_Ver1::ParsePicture>());
}

// Binds the group number at compile time so that WriteUrl fits the handler signature, which has no
// room for a group. The int argument is ignored in this dialect.
template <std::uint8_t Group>
std::string Write(TVsCamera& Camera, int) {
  return TVsFoscamAPI_Ver1::WriteUrl(Camera, Group);
}

// One row per move 0 to 10: the command that starts it, then the command that stops it. A -1 means
// the move has no stop command. Move 1, for example, starts with 28 and stops with 29.
const int kPtz[11][2] = {{25, -1}, {28, 29}, {26, 27}, {4, 5}, {0, 1}, {6, 7},
                         {2, 3},   {90, -1}, {91, -1}, {92, -1}, {93, -1}};

}  // namespace

// Lists the parameter kinds this dialect supports in a group; both ends of a range are included.
// Numbers left out, such as 29 or 48 to 50, are not offered by any group here. Groups 10 and 11
// return the same set because both are served by one command pair, get_misc and set_misc.
TVsParamKindSet TVsFoscamAPI_Ver1::KindSet(std::uint8_t Group) {
  switch (Group) {
    case 0: return KindRanges({{84, 84}, {98, 98}});
    case 2: return KindRanges({{0, 5}});
    case 3: return KindRanges({{6, 12}});
    case 4: return KindRanges({{13, 24}});
    case 5: return KindRanges({{25, 27}});
    case 6: return KindRanges({{28, 28}, {30, 37}});
    case 7: return KindRanges({{38, 46}});
    case 8: return KindRanges({{47, 47}, {51, 53}, {57, 63}});
    case 9: return KindRanges({{64, 65}});
    case 10:
    case 11: return KindRanges({{66, 67}, {69, 78}});
    case 12: return KindRanges({{79, 82}});
    case 13: return KindRanges({{85, 90}});
    case 14: return KindRanges({{83, 83}});
    default: return {};
  }
}

std::uint16_t TVsFoscamAPI_Ver1::CapabilityWord(std::uint8_t Group) {
  switch (Group) {
    case 0: return 0x3800;
    case 2: return 0x0001;
    case 4: return 0x0006;
    case 12: return 0x01D8;
    case 13: return 0x4000;
    default: return 0;
  }
}

// Chooses the reader for a group. Groups without one, such as 0, give null, which the dispatcher
// reports as a failed read.
TVsReadHandler TVsFoscamAPI_Ver1::ReadHandler(std::uint8_t Group) {
  switch (Group) {
    case 2: return &ReadParams<&ParseDateTime>;
    case 3: return &ReadParams<&ParseNetwork>;
    case 4: return &ReadParams<&ParseWireless>;
    case 5: return &ReadParams<&ParsePPPoE>;
    case 6: return &ReadParams<&ParseMail>;
    case 7: return &ReadParams<&ParseFtp>;
    case 8: return &ReadParams<&ParseAlarm>;
    case 9: return &ReadParams<&ParseDecoder>;
    case 10:
    case 11: return &ReadMisc;
    case 12: return &ReadParams<&ParseDevice>;
    case 13: return &ReadPicture;
    case 14: return &ReadParams<&ParseUsers>;
    default: return nullptr;
  }
}

// Covers groups 2 to 11 only. Kinds 81 and 82 of group 12 and 87 to 90 of group 13 are changed one
// at a time through SetPropertyUrl, and the user list of group 14 through ChangeUser.
TVsWriteHandler TVsFoscamAPI_Ver1::WriteHandler(std::uint8_t Group) {
  switch (Group) {
    case 2: return &Write<2>;
    case 3: return &Write<3>;
    case 4: return &Write<4>;
    case 5: return &Write<5>;
    case 6: return &Write<6>;
    case 7: return &Write<7>;
    case 8: return &Write<8>;
    case 9: return &Write<9>;
    case 10: return &Write<10>;
    case 11: return &Write<11>;
    default: return nullptr;
  }
}

// Joins base address, command and query. Params is taken by value because the login is appended to
// it, after the command's own parameters; a camera without a user name gets no login at all.
std::string TVsFoscamAPI_Ver1::Url(const TVsCamera& Camera, const std::string& Command, TVsParams Params) {
  std::string url = HttpBase(Camera) + "/" + UrlEncode(Command) + ".cgi";
  if (!Camera.UserName().empty()) {
    // These commands carry user and pwd of their own.
    const bool prefixed = Command == "set_pppoe" || Command == "set_mail" || Command == "set_ftp";
    // Without the cam_ names, the login would clash with the user and pwd that these three
    // commands use for the account being stored.
    Params.emplace_back(prefixed ? "cam_user" : "user", Camera.UserName());
    Params.emplace_back(prefixed ? "cam_pwd" : "pwd", Camera.UserPassword());
  }
  const std::string query = JoinParams(Params);
  return query.empty() ? url : url + "?" + query;
}

// Returns an empty string when there is nothing to send: an unknown group, or wireless settings
// with no network selected. Camera.Parameters() and the block for the group must exist before the
// call, since they are dereferenced directly.
std::string TVsFoscamAPI_Ver1::WriteUrl(TVsCamera& Camera, std::uint8_t Group) {
  TVsCameraParameters& p = *Camera.Parameters();
  TVsParams q;
  switch (Group) {
    case 2: {
      const TVsDateTimeParameter& d = *p.DateTime;
      // The clock is sent only when it should follow this computer. EpochOffset is subtracted here
      // and added back in ParseDateTime, so the two must keep opposite signs.
      if (d.SyncWithPC) q.emplace_back("now", Num(DateTimeToSeconds(VsNow()) - d.EpochOffset));
      q.emplace_back("tz", Num(d.TimeZone));
      q.emplace_back("ntp_enable", B(d.NtpEnabled));
      q.emplace_back("ntp_server", d.NtpServer);
      return Url(Camera, "set_datetime", q);
    }
    case 3: {
      const TVsCamNetworkProperties& n = *p.Network;
      // With DHCP on, the address is left out. ParseNetwork uses the matching rule and takes an
      // empty ip as DHCP.
      if (!n.Dhcp) q.emplace_back("ip", n.IpAddress);
      q.emplace_back("mask", n.SubnetMask);
      q.emplace_back("gateway", n.Gateway);
      q.emplace_back("dns", n.DnsServer);
      q.emplace_back("port", n.HttpPort);
      return Url(Camera, "set_network", q);
    }
    case 4: {
      const TVsWirelessLan& w = *p.WirelessLan;
      const TVsWirelessNetworkItem* item = w.Selected();
      if (item == nullptr) return {};
      q.emplace_back("channel", "5");
      // Switching wireless off still sends the full set of keys, blank or zero, so no earlier name
      // or key is passed along with the request.
      if (!w.Enabled) {
        for (const char* k : {"enable", "ssid", "mode", "encrypt", "authtype", "keyformat", "defkey"})
          q.emplace_back(k, std::string(k) == "ssid" ? "" : "0");
        for (int n = 1; n <= 4; ++n) q.emplace_back("key" + Num(n), "");
        for (int n = 1; n <= 4; ++n) q.emplace_back("key" + Num(n) + "_bits", "0");
        q.emplace_back("wpa_psk", "");
      } else {
        q.emplace_back("enable", "1");
        q.emplace_back("ssid", item->Ssid);
        q.emplace_back("mode", Num(item->Mode));
        q.emplace_back("encrypt", Num(item->Encryption));
        // Encryption 1 sends the WEP fields and higher values send only the WPA key. With 0
        // neither branch runs and no key material is sent.
        if (item->Encryption == 1) {
          const TVsWEP& wep = item->WEP;
          q.emplace_back("authtype", Num(wep.AuthType));
          q.emplace_back("keyformat", Num(wep.KeyFormat));
          // DefaultKey counts from 1 here but from 0 on the wire, so 3 is sent as 2. The max keeps
          // an unset 0 from becoming -1.
          q.emplace_back("defkey", Num(std::max(wep.DefaultKey - 1, 0)));
          // The command gets four key slots however many are stored. With two keys, key3 and key4
          // go out empty with a bit code of 0.
          for (int n = 1; n <= 4; ++n)
            q.emplace_back("key" + Num(n), n <= wep.Keys.Count() ? wep.Keys.Items(n - 1)->Key() : "");
          for (int n = 1; n <= 4; ++n)
            q.emplace_back("key" + Num(n) + "_bits", n <= wep.Keys.Count() ? Num(wep.Keys.Items(n - 1)->KeyBits()) : "0");
        } else if (item->Encryption > 1) {
          q.emplace_back("wpa_psk", item->WPA.PreSharedKey);
        }
      }
      return Url(Camera, "set_wifi", q);
    }
    case 5: {
      const TVsADSL& a = *p.ADSL;
      q = {{"enable", B(a.Enabled)}, {"user", a.UserName}, {"pwd", a.Password}};
      return Url(Camera, "set_pppoe", q);
    }
    case 6: {
      const TVsMailService& m = *p.Mail;
      q = {{"svr", m.Server}, {"port", m.Port}};
      // Without authentication the login is sent blank rather than left out. ParseMail relies on
      // that, as it derives Enabled from whether the user name is empty.
      if (m.Authentication.Enabled) {
        q.emplace_back("user", m.Authentication.UserName);
        q.emplace_back("pwd", m.Authentication.Password);
      } else {
        q.emplace_back("user", "");
        q.emplace_back("pwd", "");
      }
      // All four receiver slots are sent, with the unused ones blank, so a shortened list also
      // overwrites the later slots.
      for (int n = 1; n <= 4; ++n)
        q.emplace_back("receiver" + Num(n), n <= m.Receivers.Count() ? m.Receivers.Items(n - 1)->Receiver() : "");
      q.emplace_back("sender", m.Sender);
      q.emplace_back("mail_inet_ip", B(m.Flag));
      return Url(Camera, "set_mail", q);
    }
    case 7: {
      const TVsFtpService& f = *p.Ftp;
      // There is no separate switch for uploads: an interval of 0 means off, and ParseFtp decodes
      // it the same way.
      q = {{"svr", f.Server},       {"port", f.Port},         {"user", f.UserName},
           {"pwd", f.Password},     {"dir", f.Directory},     {"mode", Num(f.Mode)},
           {"upload_interval", Num(f.UploadEnabled ? f.UploadInterval : 0)}};
      return Url(Camera, "set_ftp", q);
    }
    case 8: {
      const TVsAlarmService& a = *p.Alarm;
      // Sensitivity runs the opposite way on the wire: 3 here is sent as 7, and ParseAlarm applies
      // the same subtraction to get 3 back.
      q = {{"motion_armed", B(a.MotionArmed)},
           {"motion_sensitivity", Num(10 - a.MotionSensitivity)},
           {"input_armed", Num(a.InputArmed)}};
      // The schedule flag stays 0 unless motion or input is armed, so a stored schedule is not
      // activated while the alarm itself is off.
      int flag = 0;
      if (a.MotionArmed || a.InputArmed != 0) {
        q.emplace_back("iolinkage", Num(a.IoLinkage));
        q.emplace_back("mail", Num(a.MailOnAlarm));
        q.emplace_back("upload_interval", Num(a.UploadOnAlarm != 0 ? a.UploadInterval : 0));
        q.emplace_back("ioin_level", Num(a.InputLevel));
        q.emplace_back("ioout_level", Num(a.OutputLevel));
        flag = a.ScheduleEnabled;
      } else {
        q.emplace_back("iolinkage", "0");
        q.emplace_back("mail", "0");
        q.emplace_back("upload_interval", "0");
      }
      q.emplace_back("schedule_enable", Num(flag));
      // Each day has 24 rows of 4 bits, sent as three numbers of eight rows each. Row k * 8 + i
      // takes bits 4 * i and up: if row 0 holds 15, row 1 holds 1 and the rest hold 0,
      // schedule_sun_0 is 15 + 16 = 31. The mask keeps a larger value from spilling into the next
      // row. With the flag at 0 the 21 keys are still sent, but empty.
      for (int day = 0; day < 7; ++day)
        for (int k = 0; k < 3; ++k) {
          std::uint32_t packed = 0;
          for (int i = 0; i < 8; ++i) packed |= (a.Schedule[k * 8 + i][day] & 15u) << (4 * i);
          q.emplace_back(std::string("schedule_") + kDays[day] + "_" + Num(k), flag != 0 ? Num(packed) : "");
        }
      return Url(Camera, "set_alarm", q);
    }
    case 9:
      return Url(Camera, "set_decoder", {{"baud", CodeOfBaud(p.Decoder->BaudRate)}});
    case 10:
    case 11: {
      const TVsPTZSettings& z = *p.PTZ;
      // The patrol rate is inverted on the wire, so 70 is sent as 30; the four direction rates are
      // sent unchanged. ParseMisc must mirror both.
      q = {{"led_mode", Num(z.LedMode)},
           {"ptz_center_onstart", B(z.CenterOnStart)},
           {"ptz_auto_patrol_interval", Num(z.PatrolInterval)},
           {"ptz_auto_patrol_type", Num(z.PatrolType)},
           {"ptz_patrol_h_rounds", Num(z.PatrolHRounds)},
           {"ptz_patrol_v_rounds", Num(z.PatrolVRounds)},
           {"ptz_patrol_rate", Num(100 - z.PatrolRate)},
           {"ptz_patrol_up_rate", Num(z.UpRate)},
           {"ptz_patrol_down_rate", Num(z.DownRate)},
           {"ptz_patrol_left_rate", Num(z.LeftRate)},
           {"ptz_patrol_right_rate", Num(z.RightRate)}};
      return Url(Camera, "set_misc", q);
    }
    default:
      return {};
  }
}

// An unknown code gives a number above every rate in the table, so CodeOfBaud would turn it into
// the code of the fastest row, 4098.
int TVsFoscamAPI_Ver1::BaudOfCode(int Code) {
  for (const auto& row : kBaudCodes)
    if (row[0] == Code) return row[1];
  return 2097152;
}

// Rounds down to the nearest listed rate: 10000 passes the rows up to 9600 and gives 13. Anything
// below 1200 gives an empty string.
std::string TVsFoscamAPI_Ver1::CodeOfBaud(int Baud) {
  std::string code;
  for (const auto& row : kBaudCodes)
    if (row[1] <= Baud) code = Num(row[0]);
  return code;
}

// ---- answers

void TVsFoscamAPI_Ver1::ParseDevice(std::string_view A, TVsAnswerTarget& T) {
  TVsCameraParameters& p = *T.Params;
  ReadKeyText(A, "id", p.CameraId);
  ReadKeyText(A, "sys_ver", p.SystemVersion);
  ReadKeyText(A, "alias", p.Alias);
  ReadKeyBool(A, "upnp_enable", p.UPnPEnabled);
}

// The clock is updated only if the now value parses as an unsigned 32-bit number; the other fields
// are read regardless.
void TVsFoscamAPI_Ver1::ParseDateTime(std::string_view A, TVsAnswerTarget& T) {
  TVsDateTimeParameter& d = *T.Params->DateTime;
  std::uint32_t now = 0;
  if (auto text = KeyText(A, "now"); text && TryParseUInt32(*text, now))
    d.SetTimes(SecondsToDateTime(std::int64_t(now) + d.EpochOffset), VsNow());
  ReadKeyInt(A, "tz", d.TimeZone);
  ReadKeyBool(A, "ntp_enable", d.NtpEnabled);
  ReadKeyText(A, "ntp_svr", d.NtpServer);
}

void TVsFoscamAPI_Ver1::ParseNetwork(std::string_view A, TVsAnswerTarget& T) {
  TVsCamNetworkProperties& n = *T.Params->Network;
  ReadKeyText(A, "mask", n.SubnetMask);
  ReadKeyText(A, "gateway", n.Gateway);
  ReadKeyText(A, "dns", n.DnsServer);
  ReadKeyText(A, "port", n.HttpPort);
  // A missing ip key changes neither field. An empty one is an answer in itself and turns Dhcp on.
  if (auto ip = KeyText(A, "ip")) {
    n.IpAddress = *ip;
    n.Dhcp = ip->empty();
  }
}

// The enabled flag is read first, since it counts even when the answer has no network name;
// without a name the network entry is left as it was.
void TVsFoscamAPI_Ver1::ParseWireless(std::string_view A, TVsAnswerTarget& T) {
  TVsWirelessLan& w = *T.Params->WirelessLan;
  ReadKeyBool(A, "wifi_enable", w.Enabled);
  auto ssid = KeyText(A, "wifi_ssid");
  if (!ssid) return;
  // The answer describes a single network. It is stored in entry 0, which is added if the list is
  // empty, and that entry becomes the selected one.
  if (w.Networks.Count() == 0) w.Networks.Add();
  w.SelectedIndex = 0;
  TVsWirelessNetworkItem& item = *w.Networks.Items(0);
  item.Ssid = *ssid;
  SetIf(KeyInt(A, "wifi_mode"), item.Mode);
  SetIf(KeyInt(A, "wifi_encrypt"), item.Encryption);
  ReadKeyText(A, "wifi_wpa_psk", item.WPA.PreSharedKey);
  // Back to counting from 1: a wire value of 0 is key 1.
  if (auto v = KeyInt(A, "wifi_defkey")) item.WEP.DefaultKey = *v + 1;
  SetIf(KeyInt(A, "wifi_keyformat"), item.WEP.KeyFormat);
  SetIf(KeyInt(A, "wifi_authtype"), item.WEP.AuthType);
  // The stored keys are cleared only after at least one key has been found, so an answer without
  // keys does not wipe them.
  bool anyKey = false;
  for (int n = 1; n <= 4; ++n) anyKey = anyKey || HasKeyValue(A, "wifi_key" + Num(n));
  if (!anyKey) return;
  item.WEP.Keys.Clear();
  for (int n = 1; n <= 4; ++n) {
    auto key = KeyText(A, "wifi_key" + Num(n));
    if (!key || key->empty()) continue;
    TVsWEPKey* k = item.WEP.Keys.Add();
    k->SetKey(*key);
    auto bits = KeyInt(A, "wifi_key" + Num(n) + "_bits");
    // Bits come as a code, not a length: a missing or zero value means 64-bit and anything else
    // 128-bit.
    k->SetKeyBits(bits && *bits != 0 ? vseb128bits : vseb64bits);
  }
}

void TVsFoscamAPI_Ver1::ParsePPPoE(std::string_view A, TVsAnswerTarget& T) {
  TVsADSL& a = *T.Params->ADSL;
  ReadKeyBool(A, "pppoe_enable", a.Enabled);
  ReadKeyText(A, "pppoe_user", a.UserName);
  ReadKeyText(A, "pppoe_pwd", a.Password);
}

void TVsFoscamAPI_Ver1::ParseMail(std::string_view A, TVsAnswerTarget& T) {
  TVsMailService& m = *T.Params->Mail;
  ReadKeyText(A, "mail_sender", m.Sender);
  ReadKeyText(A, "mail_svr", m.Server);
  ReadKeyBool(A, "mail_inet_ip", m.Flag);
  ReadKeyText(A, "mail_port", m.Port);
  // The answer has no flag for authentication, so it follows from the user name. If the key is not
  // read, Enabled keeps its value.
  if (ReadKeyText(A, "mail_user", m.Authentication.UserName))
    m.Authentication.Enabled = !m.Authentication.UserName.empty();
  ReadKeyText(A, "mail_pwd", m.Authentication.Password);
  // As with the wireless keys, the receiver list is rebuilt only if the answer holds one. Blank
  // slots are dropped, so the list can be shorter than four.
  bool any = false;
  for (int n = 1; n <= 4; ++n) any = any || HasKeyValue(A, "mail_receiver" + Num(n));
  if (!any) return;
  m.Receivers.Clear();
  for (int n = 1; n <= 4; ++n)
    if (auto r = KeyText(A, "mail_receiver" + Num(n)); r && !r->empty()) m.AddReceiver(*r);
}

void TVsFoscamAPI_Ver1::ParseFtp(std::string_view A, TVsAnswerTarget& T) {
  TVsFtpService& f = *T.Params->Ftp;
  ReadKeyText(A, "ftp_user", f.UserName);
  ReadKeyText(A, "ftp_pwd", f.Password);
  ReadKeyText(A, "ftp_dir", f.Directory);
  SetIf(KeyInt(A, "ftp_mode"), f.Mode);
  if (auto v = KeyInt(A, "ftp_upload_interval")) {
    f.UploadInterval = *v;
    f.UploadEnabled = *v > 0;
  }
  ReadKeyText(A, "ftp_port", f.Port);
  ReadKeyText(A, "ftp_svr", f.Server);
}

void TVsFoscamAPI_Ver1::ParseAlarm(std::string_view A, TVsAnswerTarget& T) {
  TVsAlarmService& a = *T.Params->Alarm;
  ReadKeyBool(A, "alarm_motion_armed", a.MotionArmed);
  if (auto v = KeyInt(A, "alarm_motion_sensitivity")) a.MotionSensitivity = 10 - *v;
  SetIf(KeyBool(A, "alarm_input_armed"), a.InputArmed);
  SetIf(KeyInt(A, "alarm_ioin_level"), a.InputLevel);
  SetIf(KeyInt(A, "alarm_ioout_level"), a.OutputLevel);
  SetIf(KeyBool(A, "alarm_iolinkage"), a.IoLinkage);
  SetIf(KeyBool(A, "alarm_mail"), a.MailOnAlarm);
  // One number carries both settings: 0 stores an interval of 0 and switches uploading off, while
  // 30 stores 30 and switches it on.
  if (auto v = KeyInt(A, "alarm_upload_interval")) {
    a.UploadInterval = *v;
    a.UploadOnAlarm = *v > 0;
  }
  SetIf(KeyBool(A, "alarm_schedule_enable"), a.ScheduleEnabled);
  // Undoes the packing of WriteUrl. A key that is missing or not a number leaves its eight rows
  // alone. The shift binds tighter than the mask, so 31 gives 15 for row 0 and 1 for row 1.
  for (int day = 0; day < 7; ++day)
    for (int k = 0; k < 3; ++k) {
      std::uint32_t packed = 0;
      auto text = KeyText(A, std::string("alarm_schedule_") + kDays[day] + "_" + Num(k));
      if (!text || !TryParseUInt32(*text, packed)) continue;
      for (int i = 0; i < 8; ++i) a.Schedule[k * 8 + i][day] = packed >> (4 * i) & 15u;
    }
}

void TVsFoscamAPI_Ver1::ParseDecoder(std::string_view A, TVsAnswerTarget& T) {
  if (auto v = KeyInt(A, "decoder_baud")) T.Params->Decoder->BaudRate = BaudOfCode(*v);
}

// Replaces the whole user list from numbered keys. It does nothing when the caller supplied no
// list or the answer has no first user, so an unrelated answer cannot empty the list.
void TVsFoscamAPI_Ver1::ParseUsers(std::string_view A, TVsAnswerTarget& T) {
  if (T.Users == nullptr || !HasKeyValue(A, "user1_name")) return;
  TVsCamUserCollection& users = *T.Users;
  users.BeginUpdate();
  users.Clear();
  int n = 1;
  // The first missing name ends the scan, while a blank name is an unused slot and is only
  // skipped. If eight names are present and three are filled, n stops at 9, giving three users and
  // UserSlots 8.
  for (; n < 1000; ++n) {
    auto name = KeyText(A, "user" + Num(n) + "_name");
    if (!name) break;
    if (Trim(*name).empty()) continue;
    const std::string password = KeyText(A, "user" + Num(n) + "_pwd").value_or("");
    const auto pri = KeyInt(A, "user" + Num(n) + "_pri");
    TVsUserAccess access = uaNone;
    // A level that is missing or outside 0 to 2 becomes uaNone.
    if (pri) access = *pri == 0 ? uaVisitor : *pri == 1 ? uaOperator : *pri == 2 ? uaAdmin : uaNone;
    users.AddUser(*name, password, access);
  }
  users.EndUpdate();
  T.UserSlots = n - 1;
}

void TVsFoscamAPI_Ver1::ParseMisc(std::string_view A, TVsAnswerTarget& T) {
  TVsPTZSettings& z = *T.Params->PTZ;
  SetIf(KeyInt(A, "led_mode"), z.LedMode);
  SetIf(KeyInt(A, "ptz_auto_patrol_type"), z.PatrolType);
  ReadKeyInt(A, "ptz_patrol_h_rounds", z.PatrolHRounds);
  ReadKeyInt(A, "ptz_patrol_v_rounds", z.PatrolVRounds);
  if (auto v = KeyInt(A, "ptz_patrol_rate")) z.PatrolRate = 100 - *v;
  ReadKeyInt(A, "ptz_patrol_up_rate", z.UpRate);
  ReadKeyInt(A, "ptz_patrol_down_rate", z.DownRate);
  ReadKeyInt(A, "ptz_patrol_left_rate", z.LeftRate);
  ReadKeyInt(A, "ptz_patrol_right_rate", z.RightRate);
  ReadKeyInt(A, "ptz_auto_patrol_interval", z.PatrolInterval);
  ReadKeyBool(A, "ptz_center_onstart", z.CenterOnStart);
}

void TVsFoscamAPI_Ver1::ParsePicture(std::string_view A, TVsAnswerTarget& T) {
  if (auto v = KeyInt(A, "resolution"))
    T.Resolution = *v == 2 ? vs160_120 : *v == 8 ? vs320_240 : *v == 32 ? vs640_480 : vsDefault;
  TVsImageSettings& i = *T.Image;
  ReadKeyInt(A, "brightness", i.Brightness);
  ReadKeyInt(A, "contrast", i.Contrast);
  SetIf(KeyInt(A, "mode"), i.Mode);
  ReadKeyInt(A, "flip", i.Orientation);
}

// Offers one answer to all the parsers, each picking out the keys it knows. Params and Image must
// be set in the target, as they are dereferenced unconditionally; Users may be null.
void TVsFoscamAPI_Ver1::ParseAll(std::string_view A, TVsAnswerTarget& T) {
  for (auto parse : {&ParseDevice, &ParseDateTime, &ParseNetwork, &ParseWireless, &ParsePPPoE, &ParseMail,
                     &ParseFtp, &ParseAlarm, &ParseDecoder, &ParseUsers, &ParseMisc, &ParsePicture})
    parse(A, T);
}

// ---- URLs of single settings, streams and moves

std::string TVsFoscamAPI_Ver1::SetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
  switch (Kind) {
    case 81: return Url(Camera, "set_alias", {{"alias", Value}});
    case 82: return Url(Camera, "set_upnp", {{"enable", Value}});
    case 87: {
      int r = 0;
      // vsDefault is refused because it has no wire code and would leave the value empty.
      if (!TryParseInt(Value, r) || r <= vsDefault || r > vs1900_1280) return {};
      return Url(Camera, "camera_control", {{"param", "0"}, {"value", ResolutionCodeV1(TVsVideoResolution(r))}});
    }
    case 88: {
      int m = 0;
      if (!TryParseInt(Value, m) || m < 0 || m > 2) return {};
      return Url(Camera, "camera_control", {{"param", "3"}, {"value", Num(m)}});
    }
    case 89: return Url(Camera, "camera_control", {{"param", "1"}, {"value", Value}});
    case 90: return Url(Camera, "camera_control", {{"param", "2"}, {"value", Value}});
    default: return {};
  }
}

std::string TVsFoscamAPI_Ver1::MJPEGUrl(TVsCamera& Camera) {
  const std::string code = ResolutionCodeV1(Camera.VideoResolution());
  if (code.empty()) return Url(Camera, "videostream");
  return Url(Camera, "videostream", {{"resolution", code}});
}

std::string TVsFoscamAPI_Ver1::H264Url(TVsCamera& Camera) { return RtspUrl(Camera, "/videoMain"); }

// This dialect needs one request per move, so Url2 stays empty even on success.
bool TVsFoscamAPI_Ver1::PTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2) {
  Url1.clear();
  Url2.clear();
  if (Move < 0 || Move > 10) return false;
  Url1 = Url(Camera, "decoder_control", {{"command", Num(kPtz[Move][0])}});
  return true;
}

// An empty result is normal for moves 0 and 7 to 10, which have no stop command.
std::string TVsFoscamAPI_Ver1::PTZStopUrl(TVsCamera& Camera, int Move) {
  if (Move < 0 || Move > 10 || kPtz[Move][1] < 0) return {};
  return Url(Camera, "decoder_control", {{"command", Num(kPtz[Move][1])}});
}

// Sends the complete user table in one request. Operation 1 leaves out the entry at Index; 0 and 2
// send the list as it stands and do not use Index. The local collection is not changed here.
bool TVsFoscamAPI_Ver1::ChangeUser(TVsCamera& Camera, int Operation, int Index) {
  if (Operation < 0 || Operation > 2) return false;
  TVsCamUserCollection& users = *Camera.Users();
  TVsParams q;
  int k = 0;
  for (int i = 0; i < users.Count(); ++i) {
    if (Operation == 1 && i == Index) continue;
    const TVsCamUser& u = *users.Items(i);
    // k numbers the entries actually sent, so a removal leaves no gap. Removing index 1 of three
    // sends the old entries 0 and 2 as user1 and user2.
    ++k;
    q.emplace_back("user" + Num(k), u.UserName());
    q.emplace_back("pwd" + Num(k), u.Password());
    // Levels other than operator and admin are sent as 0, so uaNone comes back from ParseUsers as
    // uaVisitor.
    q.emplace_back("pri" + Num(k), u.Access() == uaOperator ? "1" : u.Access() == uaAdmin ? "2" : "0");
  }
  // The remaining slots are sent blank, which overwrites entries that moved up or were removed.
  // With two users left and eight slots, user3 to user8 go out empty.
  const int slots = std::max(Camera.UserSlotCount(), users.Count());
  while (k < slots) {
    ++k;
    q.emplace_back("user" + Num(k), "");
    q.emplace_back("pwd" + Num(k), "");
    q.emplace_back("pri" + Num(k), "0");
  }
  return Camera.HttpCheck(Url(Camera, "set_users", q));
}
