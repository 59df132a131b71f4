#include "capture/qxcap32.h"

#include "platform/kernel/application.h"
#include "platform/media/video_device.h"

TqxCap32::TqxCap32(TComponent* AOwner) : TCustomPanel(AOwner), device_(std::make_unique<TVideoCaptureDevice>()) {
  SetBounds(0, 0, 370, 280);
  SetColor(clBlack);
  Font().SetName("Arial");
  Font().SetSize(7);
  Font().SetColor(7902526);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
}

TqxCap32::~TqxCap32() {
  if (connected_) SafeCall([this] { SetConnected(false); });
}

void TqxCap32::SetLogo(bool Value) {
  logo_ = Value;
  Invalidate();
}

std::string TqxCap32::CardName() const { return device_->CardName(); }

void TqxCap32::ReportError(const std::string& Text, bool Raise) {
  error_ = Text;
  if (OnError) OnError(this);
  if (Raise) throw EqxCap32(Text);
}

int TqxCap32::FindDriver() {
  for (int index = 0; index <= 9; ++index) {
    TVideoCaptureDevice probe;
    std::string reason;
    if (probe.Open(index, reason)) return index;
  }
  ReportError("No Driver Found", true);
  return -1;
}

void TqxCap32::SetConnected(bool Value) {
  if (Value) {
    if (connected_) return;
    driver_ = FindDriver();
    std::string reason;
    if (!device_->Open(driver_, reason))
      ReportError("connect-message was not processed by the capture driver (" + reason + ")", true);
    connected_ = true;
    if (OnConnected) OnConnected(this, true);
    Invalidate();
    return;
  }
  if (!connected_) return;
  connected_ = false;
  device_->Close();
  if (OnConnected) OnConnected(this, false);
  Invalidate();
}
