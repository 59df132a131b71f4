/*
 * Runs the slow camera requests on threads of their own: one thread sends a single write URL, the
 * other reads all settings a camera offers. TPrepareThread::Run picks one dialect by model bit,
 * and that dialect's method sends its queries in sequence and has the answers parsed straight into
 * the camera's parameters, users and picture settings. Values a dialect cannot read are set to
 * fixed ones, inside a busy bracket. Stop requests are looked at between requests, not during one,
 * and a stopped preparation reports false.
 */
#include "media/vendor/vs_param_threads.h"

#include <algorithm>
#include <cctype>

#include "media/camera/vs_camera.h"
#include "media/vendor/vs_dialects.h"
#include "platform/base/sysutils.h"

namespace {

// The values a camera without readable picture settings is shown with.
void SetFixedImage(TVsCamera& Camera, TVsVideoResolution Resolution, bool KeepBrightness) {
  // Callers hold a TVsBusyBracket around this, as the settings are changed outside ParseForCamera,
  // which would otherwise provide it.
  TVsImageSettings& i = Camera.ImageSettings();
  Camera.StoreVideoResolution(Resolution);
  i.Quality = 0;
  i.Option1 = 0;
  i.Option2 = 1;
  if (!KeepBrightness) i.Brightness = 8;
  i.Contrast = 4;
  i.Hue = i.Saturation = i.Sharpness = 50;
  i.Mode = 0;
  i.Orientation = 0;
}

}  // namespace

TSetPropertyThread::TSetPropertyThread(TVsCamera* Camera, const std::string& Url)
    : TVsBaseCamThread(Camera, true), url_(Url) {
  // The thread object frees itself when it ends, so a pointer to it must not be used after that.
  SetFreeOnTerminate(true);
}

void TSetPropertyThread::Run() {
  NameThreadForDebugging();
  // The stop check comes first, so a thread stopped before it got going sends nothing and reports
  // false.
  SetResult(!Stopping() && Camera()->HttpCheck(url_));
}

TPrepareThread::TPrepareThread(TVsCamera* Camera, bool CreateSuspended, std::uint8_t ApiVariant, std::uint16_t ModelKind)
    : TVsBaseCamThread(Camera, true), apiVariant_(ApiVariant), modelKind_(ModelKind) {
  SetFreeOnTerminate(true);
  // The base is always constructed suspended, and Resume comes last: Run reads apiVariant_ and
  // modelKind_, which must be set before it can start.
  if (!CreateSuspended) Resume();
}

void TPrepareThread::Run() {
  NameThreadForDebugging();
  bool ok = false;
  // The first matching bit wins, so a kind of 0x0003 is handled as Foscam. A Foscam variant other
  // than 0 or 1, or a kind with none of these bits, sends no request and reports false.
  if (modelKind_ & 0x0001) {
    if (apiVariant_ == 0)
      ok = PrepareFoscamV1();
    else if (apiVariant_ == 1)
      ok = PrepareFoscamV1_2();
  } else if (modelKind_ & 0x0002) {
    ok = PreparePanasonic();
  } else if (modelKind_ & 0x0080) {
    ok = PrepareDLink();
  } else if (modelKind_ & 0x0040) {
    ok = PrepareAxis();
  }
  // A stop turns the result to false even if some answers were already stored in the camera.
  SetResult(ok && !Stopping());
}

bool TPrepareThread::CanRun() const { return !Stopping() && Camera()->AccessLevel() != uaNone; }

bool TPrepareThread::PrepareFoscamV1() {
  if (!CanRun()) return false;
  using Api = TVsFoscamAPI_Ver1;
  TVsCamera& c = *Camera();
  // Results are joined with |=, which does not short-circuit: the later queries are sent even when
  // an earlier one failed. The single get_params answer feeds ten parsers, which saves nine
  // requests.
  bool any = QueryAndParse(c, Api::Url(c, "get_camera_params"), [](std::string_view A, TVsAnswerTarget& T) {
    Api::ParsePicture(A, T);
  });
  any |= QueryAndParse(c, Api::Url(c, "get_params"), [](std::string_view A, TVsAnswerTarget& T) {
    for (auto parse : {&Api::ParseDevice, &Api::ParseUsers, &Api::ParseNetwork, &Api::ParseDateTime,
                       &Api::ParseWireless, &Api::ParsePPPoE, &Api::ParseMail, &Api::ParseFtp, &Api::ParseAlarm,
                       &Api::ParseDecoder})
      parse(A, T);
  });
  any |= QueryAndParse(c, Api::Url(c, "get_misc"), [](std::string_view A, TVsAnswerTarget& T) { Api::ParseMisc(A, T); });
  return any;
}

bool TPrepareThread::PrepareFoscamV1_2() {
  using Api = TVsFoscamAPI_Ver1_2;
  TVsCamera& c = *Camera();
  bool any = false;
  // A stop request ends the preparation after the request under way.
  auto step = [&](const char* Command, TVsAnswerParser Parser, TVsParams Params = {}) {
    // Once CanRun fails, every further step returns false at once, so the long list below runs out
    // without sending anything. The any flag remembers whether at least one step had an answer.
    if (!CanRun()) return false;
    const bool ok = QueryAndParse(c, Api::Url(c, Command, std::move(Params)), Parser);
    any |= ok;
    return ok;
  };
  auto p = [](void (*Parse)(std::string_view, TVsAnswerTarget&)) {
    return [Parse](std::string_view A, TVsAnswerTarget& T) { Parse(A, T); };
  };
  step("getDevInfo", p(&Api::ParseDevInfo));
  step("getUPnPConfig", p(&Api::ParseUPnP));
  // QueryStreamType does not go through step, so the stop check has to be made here.
  if (!CanRun()) return any;
  const std::string type = Api::QueryStreamType(c, Api::MainStreamWanted(c));
  // The stream type is part of the tag name: with a type of "1" the tag read is bitRate1. It is
  // captured by value, so the parser has its own copy.
  step("getVideoStreamParam", [type](std::string_view A, TVsAnswerTarget& T) {
    if (auto rate = XmlInt(A, "bitRate" + type)) T.Params->Decoder->BaudRate = *rate;
  });
  step("getVideoStreamParam",
       [type](std::string_view A, TVsAnswerTarget& T) { Api::ParseStreamParamIndex(A, type, T); });
  step("getImageSetting", p(&Api::ParseImage));
  step("getMirrorAndFlipSetting", p(&Api::ParseMirrorFlip));
  if (!CanRun()) return any;
  {
    // This write happens outside a parser and needs its own bracket. The inner block ends it
    // before the next request goes out.
    TVsBusyBracket busy(c);
    c.Parameters()->ADSL->SetValues(false, "", "");
  }
  if (step("getUserList", p(&Api::ParseUserList))) {
    TVsCamUserCollection& users = *c.Users();
    // User 0 is skipped. Count is asked again on each pass, and CanRun ends the loop early on a
    // stop.
    for (int i = 1; i < users.Count() && CanRun(); ++i) {
      const std::string name = users.Items(i)->UserName();
      step("getPassword",
           [name](std::string_view A, TVsAnswerTarget& T) {
             // The user is looked up again by name rather than by the loop index, because the list
             // may have changed while the request was under way. A user no longer found, or an
             // answer without a password tag, changes nothing.
             const int at = T.Users->IndexOfUser(name);
             auto password = XmlText(A, "password");
             if (at < 0 || !password) return;
             T.Users->BeginUpdate();
             T.Users->Items(at)->SetPassword(*password);
             T.Users->EndUpdate();
           },
           {{"usrName", name}});
    }
  }
  step("getIPInfo", p(&Api::ParseNetwork));
  step("getSystemTime", p(&Api::ParseDateTime));
  step("getWifiConfig", p(&Api::ParseWireless));
  step("getFtpConfig", p(&Api::ParseFtp));
  step("getSMTPConfig", p(&Api::ParseMail));
  step("getLocalAlarmRecordConfig", p(&Api::ParseLocalRecord));
  step("getSnapConfig", p(&Api::ParseSnap));
  step("getIOAlarmConfig", p(&Api::ParseIOAlarm));
  step("getMotionDetectConfig", p(&Api::ParseMotion));
  step("getInfraLedConfig", p(&Api::ParseInfraLed));
  step("getPTZSpeed", p(&Api::ParsePTZSpeed));
  return any;
}

bool TPrepareThread::PreparePanasonic() {
  if (!CanRun()) return false;
  TVsCamera& c = *Camera();
  // The handler is called without a null check, which holds because ReadHandler has one for group
  // 13. It must run before SetFixedImage, whose KeepBrightness depends on its result.
  const bool read = TVsPanasonicAPI::ReadHandler(13)(c);
  TVsBusyBracket busy(c);
  TVsCameraParameters& p = *c.Parameters();
  p.CameraId.clear();
  p.SystemVersion.clear();
  p.Alias = "Panasonic Camera";
  p.WirelessLan->Clear();
  // The brightness just read stays; only a camera that gave none shows the fixed value.
  SetFixedImage(c, vs640_480, read);
  ClearUsers(*c.Users());
  return read;
}

bool TPrepareThread::PrepareDLink() {
  if (!CanRun()) return false;
  TVsCamera& c = *Camera();
  // Model, firmware version and name read here stay in place; unlike the Panasonic case, only the
  // wireless, picture and user data are reset below.
  const bool read = TVsDLinkAPI::ReadHandler(12)(c);
  TVsBusyBracket busy(c);
  c.Parameters()->WirelessLan->Clear();
  SetFixedImage(c, vs640_480, false);
  ClearUsers(*c.Users());
  return read;
}

bool TPrepareThread::PrepareAxis() {
  if (!CanRun()) return false;
  TVsCamera& c = *Camera();
  // The script path is tried in two places. If the first answer does not contain "properties" in
  // any letter case, which includes an empty answer, the second path is asked and kept as the
  // camera's script.
  c.SetParamScript("param");
  std::string answer;
  c.HttpGetText(TVsAxisAPI::Url(c, "param", {{"action", "list"}}), answer);
  if (LowerCase(answer).find("properties") == std::string::npos) {
    answer.clear();
    c.HttpGetText(TVsAxisAPI::Url(c, "view/param", {{"action", "list"}}), answer);
    c.SetParamScript("view/param");
  }
  const bool any = !answer.empty();
  // The parser runs on an empty answer too, so wireless and ADSL data are reset even when the
  // camera said nothing.
  ParseForCamera(c, answer, [](std::string_view A, TVsAnswerTarget& T) {
    TVsAxisAPI::ParseDevice(A, T);
    TVsAxisAPI::ParseNetwork(A, T);
    TVsAxisAPI::ParseDateTime(A, T);
    TVsAxisAPI::ParseMail(A, T);
    TVsAxisAPI::ParseFtp(A, T);
    TVsAxisAPI::ParseLed(A, T);
    TVsCameraParameters& p = *T.Params;
    p.WirelessLan->Clear();
    p.ADSL->SetValues(false, "", "");
    SetIf(KeyBool(A, "Network.UPnP.Enabled"), p.UPnPEnabled);
  });
  {
    TVsBusyBracket busy(c);
    TVsImageSettings& i = c.ImageSettings();
    // Contrast, hue, saturation and sharpness are left alone here, which is why SetFixedImage is
    // not used.
    c.StoreVideoResolution(vsDefault);
    i.Quality = 0;
    i.Option1 = 0;
    i.Option2 = 1;
    i.Brightness = 8;
    i.Mode = 0;
    i.Orientation = 0;
  }
  if (Stopping()) return any;
  // The user list is a separate request, and its answer alone is enough for success.
  const bool users = TVsAxisAPI::ReadHandler(14)(c);
  return any || users;
}
