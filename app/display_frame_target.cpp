/*
 * Carries out display commands on the program's windows. DisplayInstance turns an index into a
 * form, and Find looks up a control of a given type on it by name; the methods for labels and
 * panels build on Find, those for fixed controls on DisplayInstance. With a missing form, data
 * module or named control, queries return 0, false or an empty text and actions do nothing. The
 * class keeps no state of its own: the popup mode and the block countdown live in the Tag of
 * controls on each display.
 */
#include "app/display_frame_target.h"

#include <exception>

#include "app/components/version.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/text_fitting.h"
#include "capture/qxcap32.h"
#include "platform/base/swallow.h"

TFormDisplay* DisplayInstance(int instance) {
  if (instance == 0) return FormDisplay;
  if (instance == 1) return FormControlMonitor;
  return nullptr;
}

int BlockTextScreenSeconds() {
  if (FormCfg == nullptr) return 0;
  // dynamic_cast gives null for a missing component as well as for one of another type, so both
  // cases end in 0.
  auto* updown = dynamic_cast<TUpDown*>(FormCfg->FindComponent("UDTimeBlockTextScreen"));
  return updown ? updown->Position() : 0;
}

namespace {

template <class T>
T* Find(int instance, const std::string& name) {
  TFormDisplay* display = DisplayInstance(instance);
  return display ? dynamic_cast<T*>(display->FindComponent(name)) : nullptr;
}

}  // namespace

int TDisplayFrameTarget::InstanceCount() {
  // The control monitor is not counted without the wall, so every index below the returned count
  // has a form.
  if (FormDisplay == nullptr) return 0;
  return FormControlMonitor != nullptr ? 2 : 1;
}

std::string TDisplayFrameTarget::Caption(int instance, const std::string& label) {
  TLabel* l = Find<TLabel>(instance, label);
  return l ? l->Caption() : std::string();
}

void TDisplayFrameTarget::SetCaption(int instance, const std::string& label, const std::string& text) {
  if (TLabel* l = Find<TLabel>(instance, label)) l->SetCaption(text);
}

void TDisplayFrameTarget::SetFontColor(int instance, const std::string& label, TColor color) {
  if (TLabel* l = Find<TLabel>(instance, label)) l->Font().SetColor(color);
}

void TDisplayFrameTarget::SetPanelColor(int instance, const std::string& panel, TColor color) {
  if (TPanel* p = Find<TPanel>(instance, panel)) p->SetColor(color);
}

int TDisplayFrameTarget::RowCount(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  return display ? display->RowCount : 0;
}

void TDisplayFrameTarget::StopVideo() {
  // An error while stopping is let pass, so the command that asked for it can go on.
  Swallow("stopping the video", [&] {
    if (DM) DM->StopVideo();
  });
}

void TDisplayFrameTarget::ClearPictures(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  if (!display) return;
  // ImageJpg loses its picture but keeps its visibility. The set-and-game picture and video panel
  // are hidden, so code that uses them next must show them again.
  display->ImageJpg->Picture().Clear();
  display->ImJpgSatzUndSpiel->Picture().Clear();
  display->ImJpgSatzUndSpiel->SetVisible(false);
  display->PnVideoSatzUndSpiel->SetVisible(false);
}

int TDisplayFrameTarget::PopupMode(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  return display ? static_cast<int>(display->PnLaufzeit->Tag()) : 0;
}

void TDisplayFrameTarget::SetPopupMode(int instance, int mode) {
  // Stores the mode only; the panel appears or disappears through SetPopupVisible.
  if (TFormDisplay* display = DisplayInstance(instance)) display->PnLaufzeit->SetTag(mode);
}

void TDisplayFrameTarget::SetPopupVisible(int instance, bool visible) {
  if (TFormDisplay* display = DisplayInstance(instance)) display->PnLaufzeit->SetVisible(visible);
}

bool TDisplayFrameTarget::ClockButtonDown() {
  // TDM::TimerSecTimer tests the same two buttons before it writes the running time to the
  // displays.
  return FormMain && (FormMain->SBShowAnalogClock->Down() || FormMain->SBShowDigitalClock->Down());
}

void TDisplayFrameTarget::PressClearScreenButton() {
  if (FormMain) FormMain->SBClearScreen->SetDown(true);
}

int TDisplayFrameTarget::ActivePage(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  // 0 is also the index of the first page, so this result does not tell whether the display
  // exists.
  return display ? display->PCDisplay->ActivePageIndex() : 0;
}

void TDisplayFrameTarget::SelectPage(int instance, int page) {
  if (TFormDisplay* display = DisplayInstance(instance)) display->PCDisplay->SetActivePageIndex(page);
}

bool TDisplayFrameTarget::CaptureConnected(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  return display && display->VideoCapture->Connected();
}

void TDisplayFrameTarget::SetCaptureConnected(int instance, bool connected) {
  if (TFormDisplay* display = DisplayInstance(instance)) display->VideoCapture->SetConnected(connected);
}

void TDisplayFrameTarget::CameraAction() {
  if (FormMain) FormMain->SBMJPEGClick(FormMain);
}

int TDisplayFrameTarget::BlockSeconds() { return BlockTextScreenSeconds(); }

int TDisplayFrameTarget::BlockCountdown(int instance) {
  TFormDisplay* display = DisplayInstance(instance);
  return display ? static_cast<int>(display->TimerBlockChange->Tag()) : 0;
}

void TDisplayFrameTarget::SetBlockCountdown(int instance, int seconds) {
  // Sets the number only; the timer is neither started nor stopped here.
  if (TFormDisplay* display = DisplayInstance(instance)) display->TimerBlockChange->SetTag(seconds);
}

void TDisplayFrameTarget::SetRunningTimeText(bool large, const std::string& text) {
  // Only the strings change here. TDM::TimerSecTimer copies them to the labels on a later tick,
  // while the wall is visible and a clock button is down; a large text of "00:00:00" makes it show
  // the current time instead.
  if (!FormMain) return;
  (large ? FormMain->ServerLargeText : FormMain->ServerSmallText) = text;
}

void TDisplayFrameTarget::WriteSettings() {
  if (FormMain) FormMain->WriteToIni();
}

int TDisplayFrameTarget::CharsInLineWidth() {
  // The width is measured on the wall alone, and the call needs a label from each of the two
  // forms, so 0 means that it could not be measured.
  if (!FormDisplay || !FormDisplay->LbLqContents[2] || !FormMain) return 0;
  return FormDisplay->HowManyCharsInLabelWidth(FormDisplay->LbLqContents[2], FormMain->LbTestSize);
}

std::string TDisplayFrameTarget::VersionText() { return GetVersionText(); }

void TDisplayFrameTarget::CloseServer() {
  if (FormMain) FormMain->Close();
}

void TDisplayFrameTarget::Shutdown() {
  // ExitWin reports whether the system took the request, but that result is not passed on to the
  // caller.
  if (DM) DM->ExitWin(1);
}

void TDisplayFrameTarget::LogFrame(const std::string& line) {
  if (DM) DM->AddProtocolLine(line);
}
