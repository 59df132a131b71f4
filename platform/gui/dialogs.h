// Message boxes and the file-open dialog. Stand in for the Windows message box and the
// framework's MessageDlg, ShowMessage and TOpenDialog. Every box and dialog goes through a
// replaceable handler: tests record the requests instead of blocking, and on a headless display
// (the offscreen platform) the default handler writes the message to stderr and answers with the
// box's first button instead of waiting for a user who is not there. Every box and dialog belongs
// to the operator's window (the main form) and opens centred on it, inside its screen, whatever
// window asked for it: the program's other windows are output surfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/messages.h"

class QFileDialog;
class QMessageBox;
class TWinControl;

// Buttons and icons of MessageBox.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
                   MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
                   MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0,
                   MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000;
// Results of MessageBox.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
  mbAll = 128
};
using TMsgDlgButtons = unsigned;

// What a message box asks: texts are Windows-1252. Flags are MB_ values for MessageBox; for
// MessageDlg the type and buttons are filled and Flags holds the matching MB_ value.
struct TMessageBoxRequest {
  HWND Owner = 0;
  std::string Text;
  std::string Caption;
  unsigned Flags = 0;
  bool FromMessageDlg = false;
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons = mbOK;
};

// The window a box is shown in (not shown yet): its parent is the operator's window, and it
// centres itself on that window when shown.
std::unique_ptr<QMessageBox> CreateMessageBoxWindow(const TMessageBoxRequest& Request);

// Answers a box with an ID value (IDOK, IDYES, ...).
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest& Request)>;
// Replaces the handler (an empty one restores the default) and returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

int MessageBox(HWND Owner, const std::string& Text, const std::string& Caption, unsigned Flags);
// Answers with a modal result (mrOk, mrYes, ...).
int MessageDlg(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpContext = 0);
void ShowMessage(const std::string& Text);

// True on a platform without a screen (offscreen or minimal).
bool IsHeadlessDisplay();

enum TOpenOption : unsigned {
  ofReadOnly = 1,
  ofOverwritePrompt = 2,
  ofHideReadOnly = 4,
  ofAllowMultiSelect = 8,
  ofPathMustExist = 16,
  ofFileMustExist = 32,
  ofEnableSizing = 64
};
using TOpenOptions = unsigned;

class TOpenDialog;
// Shows the dialog; returns true with FileName set when a file was chosen.
using TOpenDialogHandler = std::function<bool(TOpenDialog& Dialog)>;
TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler);

#include "platform/base/component.h"

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& Value) { fileName_ = Value; }
  // Pairs of description and patterns: "JPEG (*.jpg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp".
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& Value) { filter_ = Value; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int Value) { filterIndex_ = Value; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& Value) { defaultExt_ = Value; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions Value) { options_ = Value; }
  // Shows the dialog (through the handler); true when the user chose a file.
  virtual bool Execute();

private:
  std::string fileName_;
  std::string filter_;
  int filterIndex_ = 1;
  std::string initialDir_;
  std::string title_;
  std::string defaultExt_;
  TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};

// The window the dialog is shown in (not shown yet): Qt's own dialog in the program's language,
// parented to the operator's window and centred on it when shown; each filter's description is
// shown as written while its patterns filter.
std::unique_ptr<QFileDialog> CreateOpenDialogWindow(const TOpenDialog& Dialog);
