// The video-capture panel: a panel that connects to a capture driver of the system (a Video4Linux
// device, /dev/video<Driver>) and shows its live picture. Connecting looks for the first installed
// driver; without one it raises EqxCap32 ("No Driver Found"), which callers that only try to
// connect swallow.
//
// The live preview of the connected driver is not part of this build yet: a connected panel holds
// the device open and shows its colour.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/core/vs_errors.h"
#include "platform/gui/extctrls.h"

class TVideoCaptureDevice;

class EqxCap32 : public EVsMediaError {
public:
  using EVsMediaError::EVsMediaError;
};

enum TqxCap32CapTechnique { ctStreamIntoFile, ctStreamIntoMem, ctManualIntoMem, ctManualIntoFile };

// Capture parameters as the panel's form sets them.
struct TqxCap32Parameter {
  int PreviewRate_mspf = 66;
  TqxCap32CapTechnique CapTechnique = ctStreamIntoFile;
  bool TimeLimitEnabled = false;
  int TimeLimit = 0;
  bool DlgVideoSource = false;
  bool DlgVideoFormat = false;
  bool DlgVideoDisplay = false;
  bool DlgVideoCompression = false;
  bool Preview = true;
  bool Overlay = false;
};

class TqxCap32 : public TCustomPanel {
public:
  explicit TqxCap32(TComponent* AOwner);
  ~TqxCap32() override;

  bool Connected() const { return connected_; }
  // True connects (see above; failures raise EqxCap32), false disconnects.
  void SetConnected(bool Value);
  int Driver() const { return driver_; }
  void SetDriver(int Value) { driver_ = Value; }
  bool Logo() const { return logo_; }
  void SetLogo(bool Value);
  bool CopyToClipBoard() const { return false; }
  void SetCopyToClipBoard(bool) {}
  const std::string& Error() const { return error_; }
  TqxCap32Parameter& Parameter() { return parameter_; }
  // The name of the connected driver's card, empty while disconnected.
  std::string CardName() const;

  std::function<void(TObject* Sender, bool Status)> OnConnected;
  TNotifyEvent OnError;

protected:
  void ReportError(const std::string& Text, bool Raise);
  int FindDriver();

private:
  bool connected_ = false;
  int driver_ = 0;
  bool logo_ = true;
  std::string error_ = "No Error";
  TqxCap32Parameter parameter_;
  std::unique_ptr<TVideoCaptureDevice> device_;
};
