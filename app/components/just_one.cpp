/*
 * Finds out through a lock whether another instance runs, and if so passes control to it. The
 * window title is the message between the two: the later instance sends its own, and the holder
 * reacts only if it equals the title it remembers.
 */
#include "app/components/just_one.h"

#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/os/single_instance.h"

namespace {

std::string FileNameOf(const std::string& Path) {
  const auto slash = Path.find_last_of('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

}  // namespace

std::string InstanceWindowTitle(const std::string& ExeFileName) {
  // The match is case-sensitive: "APP.EXE" gives "APP", "app.exe" stays whole.
  if (ExeFileName.find(".EXE") != std::string::npos && ExeFileName.size() >= 4)
    return ExeFileName.substr(0, ExeFileName.size() - 4);
  return ExeFileName;
}

// The name member is declared before the lock, so the lock is built from the finished name and not
// from the moved parameter.
TPreviousInstance::TPreviousInstance(std::string ExeFileName, std::string LockDir)
    : exeFileName_(ExeFileName.empty() ? FileNameOf(TApplication::ExeName()) : std::move(ExeFileName)),
      lock_(std::make_unique<TInstanceLock>(exeFileName_, LockDir)) {}

// Defined here because the header only declares TInstanceLock, and deleting it needs the full
// type.
TPreviousInstance::~TPreviousInstance() = default;

void TPreviousInstance::CheckPrevious() {
  if (checked_) return;
  checked_ = true;
  SetWindowTitle(InstanceWindowTitle(exeFileName_));
  prevInstance_ = lock_->HeldElsewhere() ? 1 : 0;
}

TPreviousInstance& PreviousInstance() {
  static TPreviousInstance instance;
  return instance;
}

TJustOne32::TJustOne32(TComponent* AOwner, TPreviousInstance* Instance)
    : TComponent(AOwner), instance_(Instance != nullptr ? Instance : &PreviousInstance()) {
  instance_->CheckPrevious();
  if (instance_->PrevInstance() != 0) {
    const std::string title = instance_->GetWindowTitle();
    if (!title.empty()) instance_->Lock().SendToHolder(title);
    Application->Terminate();
    return;
  }
  // The callback holds the instance, not this component, so the instance must outlive the
  // listening.
  TPreviousInstance* instance = instance_;
  instance_->Lock().Listen([instance](const std::string& Title) { RaiseThisInstance(*instance, Title); });
}

void TJustOne32::RaiseThisInstance(const TPreviousInstance& Instance, const std::string& Title) {
  if (Title != Instance.GetWindowTitle()) return;
  auto* form = dynamic_cast<TCustomForm*>(Application->MainForm());
  // Also reached when there is no main form yet; the message is then dropped.
  if (form == nullptr) return;
  if (form->WindowState() == wsMinimized)
    form->SetWindowState(wsNormal);
  else
    form->BringToFront();
}
