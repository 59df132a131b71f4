// The camera's own settings: creating the parameter objects, the user callbacks and the
// parameter threads (read everything, write one group).
#include "media/camera/vs_camera.h"

#include "platform/kernel/application.h"

void TVsCamera::CreateParameterObjects() {
  users_ = std::make_unique<TVsCamUserCollection>(this);
  // Builds one handler for each operation code: 0 add, 1 delete, 2 change. The inner lambda copies
  // Operation, so it stays valid after this method returns.
  auto change = [this](int Operation) {
    return [this, Operation](TObject*, TVsCamUser* Item) {
      if (deviceType_ != vsdtIPCamera || CameraVendor() == nullptr || Item == nullptr) return;
      CameraVendor()->ChangeUser(*this, Operation, Item->Index());
    };
  };
  users_->OnUserAdded = change(0);
  users_->OnUserDeleted = change(1);
  users_->OnUserChanged = change(2);
  parameters_ = std::make_unique<TVsCameraParameters>(this);
}

void TVsCamera::ReadParameters() {
  if (IsBusy() || deviceType_ != vsdtIPCamera || prepareThread_ != nullptr) return;
  std::uint16_t kind = modelFlags_;
  // Reduces the flags to a single kind, the first match winning: 0x0081 gives 1, and 0x00C0 gives
  // 128 because 0x0080 is tested before 0x0040. Flags with none of these four bits go to the
  // vendor unchanged.
  if (modelFlags_ & 0x0001)
    kind = 1;
  else if (modelFlags_ & 0x0002)
    kind = 2;
  else if (modelFlags_ & 0x0080)
    kind = 128;
  else if (modelFlags_ & 0x0040)
    kind = 64;
  TVsCameraVendor* vendor = CameraVendor();
  TVsBaseCamThread* thread = vendor != nullptr ? vendor->CreatePrepareThread(*this, apiVariant_, kind) : nullptr;
  if (thread == nullptr) {
    // No dialect can read anything: the read ends at once without result.
    lastStatus_ = false;
    if (OnPrepared) OnPrepared(this, 1);
    return;
  }
  // The pointer and the end handler are set before the thread is resumed, because a short read may
  // end at once and ReadParametersDone compares against the pointer.
  prepareThread_ = thread;
  thread->OnTerminate = [this](TObject* Sender) { ReadParametersDone(Sender); };
  if (commandMode_ == vssmNoWait) {
    // The thread frees itself from here on, so it must not be touched after Resume.
    thread->SetFreeOnTerminate(true);
    thread->Resume();
    return;
  }
  StopAndWait(thread, prepareThread_, 500, false);
  // Runs main-thread calls still queued, the end handler possibly among them, while the thread
  // object they refer to still exists.
  CheckSynchronize();
  delete thread;
  prepareThread_ = nullptr;
}

void TVsCamera::ReadParametersDone(TObject* Thread) {
  if (destroying_) {
    prepareThread_ = nullptr;
    return;
  }
  auto* thread = static_cast<TVsBaseCamThread*>(Thread);
  lastStatus_ = thread->Result();
  // In the waiting mode ReadParameters still needs the pointer; it deletes the thread and clears
  // the pointer itself.
  if (commandMode_ == vssmNoWait && Thread == prepareThread_) prepareThread_ = nullptr;
  if (OnPrepared) OnPrepared(this, lastStatus_ ? 0 : 1);
}

void TVsCamera::WriteParameter(std::uint8_t GroupCode, const std::string& Url) {
  if (IsBusy() || deviceType_ != vsdtIPCamera || modelFlags_ == 0 || Url.empty()) return;
  TVsCameraVendor* vendor = CameraVendor();
  if (vendor == nullptr) return;
  // One property thread at a time: a write that follows a running one waits for it, so that
  // a group written in several requests loses none of them.
  while (propertyThread_ != nullptr) SleepWithSync(20);
  TVsBaseCamThread* thread = vendor->CreateSetPropertyThread(*this, Url, GroupCode);
  if (thread == nullptr) return;
  propertyThread_ = thread;
  thread->OnTerminate = [this](TObject* Sender) { WriteParameterDone(Sender); };
  if (commandMode_ == vssmNoWait) {
    thread->SetFreeOnTerminate(true);
    thread->Resume();
    return;
  }
  StopAndWait(thread, propertyThread_, 500, false);
  CheckSynchronize();
  delete thread;
  propertyThread_ = nullptr;
}

void TVsCamera::WriteParameterDone(TObject* Thread) {
  if (destroying_) {
    propertyThread_ = nullptr;
    return;
  }
  auto* thread = static_cast<TVsBaseCamThread*>(Thread);
  lastStatus_ = thread->Result();
  // Cleared before the refresh below, so that a write started from there does not wait for this
  // finished thread.
  if (commandMode_ == vssmNoWait && Thread == propertyThread_) propertyThread_ = nullptr;
  if (lastStatus_) {
    TVsCameraParameters& p = *parameters_;
    // Reads back what was just written, group by group: 1 reads everything through the vendor, 10
    // and 11 share the PTZ group, and 12 refreshes the whole parameter object. Unknown groups
    // refresh nothing but are still reported.
    switch (thread->ParameterGroup()) {
      case 1:
        if (deviceType_ == vsdtIPCamera) ReadParameters();
        break;
      case 2: p.DateTime->Refresh(); break;
      case 3: p.Network->Refresh(); break;
      case 4: p.WirelessLan->Refresh(); break;
      case 5: p.ADSL->Refresh(); break;
      case 6: p.Mail->Refresh(); break;
      case 7: p.Ftp->Refresh(); break;
      case 8: p.Alarm->Refresh(); break;
      case 9: p.Decoder->Refresh(); break;
      case 10:
      case 11: p.PTZ->Refresh(); break;
      case 12: p.Refresh(); break;
      default: break;
    }
  }
  ReportSetProperty(lastStatus_);
}
