// The camera login dialog: user name and password for a camera that asks for authentication.
// The password is hidden while the "*" button is down; one click shows it, the next hides it.
#pragma once

#include "media/core/vs_localize.h"
#include "platform/gui/forms.h"

class TLabel;
class TEdit;
class TSpeedButton;
class TButton;

class TfrmVsLogin : public TForm {
public:
  explicit TfrmVsLogin(TComponent* AOwner);

  // Caption, labels and buttons in the language, and the language's font character set.
  void Localize(TVsMLanguage Language);

  TLabel* lblUsername;
  TEdit* txtUsername;
  TLabel* lblPassword;
  TEdit* txtPassword;
  TSpeedButton* btnHidePassword;
  TButton* btnOK;
  TButton* btnCancel;

  void FormCreate(TObject* Sender);
  void btnHidePasswordClick(TObject* Sender);
};
