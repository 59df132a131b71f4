// The About box: the component TAboutBoxDlg (placed on the main window as "About") holds the texts,
// and its Execute shows them in a modal TAboutBox together with the logged-on user, the computer's
// name and the program icon.
#pragma once

#include <string>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

class TAboutBox : public TForm {
public:
  explicit TAboutBox(TComponent* AOwner);

  TPanel* Panel1;
  TImage* ProgramIcon;
  TLabel* ProductName;
  TLabel* Version;
  TLabel* Copyright;
  TLabel* Comments;
  TLabel* LbUser;
  TLabel* UserName;
  TLabel* LbComputer;
  TLabel* ComputerName;
  TButton* Button1;

  // Closes the box (the modal result is then "cancel").
  void Button1Click(TObject* Sender);
};

class TAboutBoxDlg : public TComponent {
public:
  explicit TAboutBoxDlg(TComponent* AOwner = nullptr);

  const std::string& ProductName() const { return productName_; }
  void SetProductName(const std::string& Value) { productName_ = Value; }
  const std::string& Version() const { return version_; }
  void SetVersion(const std::string& Value) { version_ = Value; }
  const std::string& Copyright() const { return copyright_; }
  void SetCopyright(const std::string& Value) { copyright_ = Value; }
  const std::string& Comments() const { return comments_; }
  void SetComments(const std::string& Value) { comments_ = Value; }

  // Shows the About box modally; true when it was closed with the OK result.
  bool Execute();

private:
  std::string productName_;
  std::string version_;
  std::string copyright_;
  std::string comments_;
};

// The program's icon, 32 x 32 pixels.
void DrawProgramIcon(TBitmap& Bitmap);
