// The data module's video playback on the wall, the last uploaded file and the text-table
// background taken from an upload.
//
// Two names are kept apart on purpose: the current video (what the start timers play; a remote
// "VIDEO" key may name any file) and the last upload (the file the FTP server itself created in
// the temporary directory). Only the last upload is ever deleted, and only when it is one of
// the server's own files and is not the video on the screen.
#include "app/dm.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/components/zolt_tools.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "app/json_keys.h"
#include "platform/kernel/application.h"
#include "platform/media/mediaplayer.h"
#include "platform/base/swallow.h"
#include "platform/base/textconv.h"
#include "ui/controls/smooth_label.h"
#include "platform/base/sysutils.h"
#include "platform/os/files.h"

namespace {

const char* const UploadPrefix = "QuorvelServer_";

std::filesystem::path NativePath(const std::string& fileName) {
  return std::filesystem::path(Cp1252ToUtf8(fileName));
}

std::string ProgramDirectory() {
  std::string dir = std::filesystem::path(Application->ExeName()).parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

void TDM::CreateVideoTimers() {
  auto oneShot = [this](const char* name, std::uint32_t interval) {
    auto* t = new TTimer(this);
    t->SetName(name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    return t;
  };
  TimerStartVideo = oneShot("TimerStartVideo", 10);
  TimerStartVideo->OnTimer = [this](TObject* s) { TimerStartVideoTimer(s); };
  TimerSSStartVideo = oneShot("TimerSSStartVideo", 10);
  TimerSSStartVideo->OnTimer = [this](TObject* s) { TimerSSStartVideoTimer(s); };
  SEROffDelay = oneShot("SEROffDelay", 10000);
  SEROffDelay->OnTimer = [this](TObject* s) { SEROffDelayTimer(s); };
}

void TDM::LoadVideo(const std::string& FileName, TWinControl* Panel) {
  if (MediaPlayer::MediaStreamPlayed()) MediaPlayer::stopMediaStream();
  // The player takes a path of any length: a name cut short would play another file or none.
  std::string answer;
  MediaPlayer::loadMediaFile(answer, FileName, Panel);
  Application->ProcessMessages();
  MediaPlayer::getVideoWidth();
}

void TDM::PlayVideo(TWinControl*, TControl* SizingPanel) {
  Swallow("video: play", [&] {
    if (!MediaPlayer::MediaStreamAvailable()) return;
    if (MediaPlayer::VideoAvailable() && SizingPanel != nullptr)
      MediaPlayer::setVideoPos(0, 0, SizingPanel->Width(), SizingPanel->Height());
    Application->ProcessMessages();
    MediaPlayer::playMediaStream();
  });
}

void TDM::StopVideo(TObject*) {
  if (MediaPlayer::MediaStreamPlayed()) MediaPlayer::stopMediaStream();
  MediaPlayer::freeMediaStream();
}

void TDM::StartVideoFile(const std::string& FileName, bool SetAndGame) {
  CurrentVideoFileName = FileName;
  TTimer* timer = SetAndGame ? TimerSSStartVideo : TimerStartVideo;
  timer->SetEnabled(false);
  timer->SetEnabled(true);
}

void TDM::TimerStartVideoTimer(TObject*) {
  TimerStartVideo->SetEnabled(false);
  TimerSSStartVideo->SetEnabled(false);
  if (FormDisplay == nullptr) return;
  LoadVideo(CurrentVideoFileName, FormDisplay->PnVideo);
  PlayVideo(FormDisplay->PnVideo, FormDisplay->PnVideo);
}

void TDM::TimerSSStartVideoTimer(TObject*) {
  TimerStartVideo->SetEnabled(false);
  TimerSSStartVideo->SetEnabled(false);
  if (FormDisplay == nullptr) return;
  LoadVideo(CurrentVideoFileName, FormDisplay->PnVideoSatzUndSpiel);
  PlayVideo(FormDisplay->PnVideoSatzUndSpiel, FormDisplay->PnVideoSatzUndSpiel);
}

void TDM::SEROffDelayTimer(TObject*) {
  if (FormDisplay == nullptr) return;
  const auto mode = FormDisplay->PnLaufzeit->Tag();
  if (mode != 0 && mode != 2) return;
  FormDisplay->PnLaufzeit->SetVisible(false);
  if (FormLaufzeit != nullptr) FormLaufzeit->SetVisible(false);
}

void TDM::ShowListBackgroundFile() {
  if (FormDisplay == nullptr) return;
  // The dimming overlay of both displays, so that the control monitor's table page is as dark
  // as the wall's (the background picture itself is the wall's alone).
  const int opacity = std::clamp(DisplayKeyConfig().ListOpacity, 0, 255);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    if (d == nullptr) continue;
    TGDIPFill& fill = d->QvSmooLb->Fill();
    fill.SetColor(clBlack);
    fill.SetColorTo(fill.Color());
    fill.SetOpacity(static_cast<std::uint8_t>(opacity));
    fill.SetOpacityTo(fill.Opacity());
  }

  const std::string background = ProgramDirectory() + "Background.jpg";
  const std::string upload = LastUploadFileName();
  auto showDefault = [&] {
    if (!Swallow("list background", [&] { FormDisplay->BackgroundPicture(FormDisplay->ImTextliste, background); }))
      FormDisplay->ImTextliste->SetVisible(false);
  };
  listBackgroundUpload_.clear();
  if (UpperCase(ExtractFileExt(upload)) == ".JPG" && FileExists(upload) && upload.find("LIF 20") != std::string::npos) {
    listBackgroundUpload_ = upload;
    if (!Swallow("list background from the upload",
                 [&] { FormDisplay->BackgroundPicture(FormDisplay->ImTextliste, upload); }))
      showDefault();
  } else {
    showDefault();
  }
}

void TDM::ClearFtpFileAndFileName() {
  const std::string background = std::exchange(listBackgroundUpload_, std::string());
  // A store handler that runs meanwhile on a connection's thread must not see its new upload
  // deleted in place of the background.
  std::lock_guard<std::mutex> ftp(ftpLock_);
  const std::string name = LastUploadFileName();
  if (background.empty() || name != background) return;
  if (name.size() <= 1 || !FileExists(name)) return;
  // The upload that is on the screen as a video stays until it is replaced.
  if (name == CurrentVideoFileName && MediaPlayer::MediaStreamAvailable()) return;
  if (!DeleteLastUploadFile()) return;
  std::lock_guard<std::mutex> lock(uploadLock_);
  if (lastUploadFileName_ == name) lastUploadFileName_.clear();
}

std::string TDM::LastUploadFileName() const {
  std::lock_guard<std::mutex> lock(uploadLock_);
  return lastUploadFileName_;
}

void TDM::SetLastUploadFileName(const std::string& FileName) {
  std::lock_guard<std::mutex> lock(uploadLock_);
  lastUploadFileName_ = FileName;
}

std::string TDM::UploadPath(const std::string& UploadedName) {
  std::string name;
  for (char c : UploadedName)
    if (c != '/') name += c;
  return TZOLTTools::GetTempDir() + UploadPrefix + name;
}

bool TDM::IsUploadPath(const std::string& FileName) {
  const std::string stem = TZOLTTools::GetTempDir() + UploadPrefix;
  if (FileName.size() <= stem.size() || FileName.compare(0, stem.size(), stem) != 0) return false;
  const std::string rest = FileName.substr(stem.size());
  return rest.find('/') == std::string::npos && rest.find('\0') == std::string::npos;
}

bool TDM::DeleteLastUploadFile() {
  const std::string name = LastUploadFileName();
  if (!IsUploadPath(name)) return false;
  std::error_code ec;
  const std::filesystem::path path = NativePath(name);
  // A link or directory planted under an upload's name is not the server's file.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  return std::filesystem::remove(path, ec) && !ec;
}
