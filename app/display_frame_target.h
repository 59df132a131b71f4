// What the byte-frame commands act on in the running program: the wall display and the control
// monitor (when it exists), the main window's buttons and running-time texts, the settings, the
// protocol window and the system.
#pragma once

#include <string>

#include "app/byte_frame.h"

class TFormDisplay;
class TLabel;

// The display instance of the index (0 the wall, 1 the control monitor), null when it does not
// exist.
TFormDisplay* DisplayInstance(int instance);
// The seconds of page block after a text page (the configuration dialog's up-down; 0 while the
// dialog has none).
int BlockTextScreenSeconds();

class TDisplayFrameTarget : public TByteFrameTarget {
public:
  int InstanceCount() override;
  std::string Caption(int instance, const std::string& label) override;
  void SetCaption(int instance, const std::string& label, const std::string& text) override;
  void SetFontColor(int instance, const std::string& label, TColor color) override;
  void SetPanelColor(int instance, const std::string& panel, TColor color) override;
  int RowCount(int instance) override;
  void StopVideo() override;
  void ClearPictures(int instance) override;
  int PopupMode(int instance) override;
  void SetPopupMode(int instance, int mode) override;
  void SetPopupVisible(int instance, bool visible) override;
  bool ClockButtonDown() override;
  void PressClearScreenButton() override;
  int ActivePage(int instance) override;
  void SelectPage(int instance, int page) override;
  bool CaptureConnected(int instance) override;
  void SetCaptureConnected(int instance, bool connected) override;
  void CameraAction() override;
  int BlockSeconds() override;
  int BlockCountdown(int instance) override;
  void SetBlockCountdown(int instance, int seconds) override;
  void SetRunningTimeText(bool large, const std::string& text) override;
  void WriteSettings() override;
  int CharsInLineWidth() override;
  std::string VersionText() override;
  void CloseServer() override;
  void Shutdown() override;
  void LogFrame(const std::string& line) override;
};
