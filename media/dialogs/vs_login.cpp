/*
 * Builds the login dialog in code and lets the user switch the password between masked and
 * readable. The constructor creates the controls with English captions and calls FormCreate last;
 * Localize can then replace the captions for a language. OK and Cancel carry modal results, and
 * the typed text stays in the public edit fields for the caller to read.
 */
#include "media/dialogs/vs_login.h"

#include "platform/gui/buttons.h"
#include "platform/gui/stdctrls.h"

TfrmVsLogin::TfrmVsLogin(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Login");
  SetBorderStyle(bsDialog);
  SetClientWidth(376);
  SetClientHeight(128);
  SetPosition(poMainFormCenter);
  Font().SetName("Tahoma");
  Font().SetSize(8);

  lblUsername = new TLabel(this);
  lblUsername->SetParent(this);
  lblUsername->SetBounds(16, 20, 90, 13);
  lblUsername->SetCaption("&Username:");
  txtUsername = new TEdit(this);
  txtUsername->SetParent(this);
  txtUsername->SetBounds(120, 16, 233, 21);

  lblPassword = new TLabel(this);
  lblPassword->SetParent(this);
  lblPassword->SetBounds(16, 52, 90, 13);
  lblPassword->SetCaption("&Password:");
  txtPassword = new TEdit(this);
  txtPassword->SetParent(this);
  txtPassword->SetBounds(120, 48, 193, 21);
  txtPassword->SetPasswordChar('*');

  btnHidePassword = new TSpeedButton(this);
  btnHidePassword->SetParent(this);
  btnHidePassword->SetBounds(320, 48, 33, 21);
  btnHidePassword->SetCaption("*");
  // A non-zero group makes the speed button stay down after a click, and AllowAllUp lets the only
  // button of the group come up again.
  btnHidePassword->SetGroupIndex(1);
  btnHidePassword->SetAllowAllUp(true);
  btnHidePassword->OnClick = [this](TObject* Sender) { btnHidePasswordClick(Sender); };

  btnOK = new TButton(this);
  btnOK->SetParent(this);
  btnOK->SetBounds(196, 88, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = new TButton(this);
  btnCancel->SetParent(this);
  btnCancel->SetBounds(278, 88, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  // Has to follow the creation of the controls, because FormCreate uses txtPassword and
  // btnHidePassword.
  FormCreate(this);
}

void TfrmVsLogin::FormCreate(TObject*) {
  // Mask and button must start out in agreement, since the click handler derives the mask from
  // Down alone.
  txtPassword->SetPasswordChar('*');
  btnHidePassword->SetDown(true);
}

// The password character '\0' turns masking off.
void TfrmVsLogin::btnHidePasswordClick(TObject*) { txtPassword->SetPasswordChar(btnHidePassword->Down() ? '*' : '\0'); }

void TfrmVsLogin::Localize(TVsMLanguage Language) {
  SetCaption(LanguageString(Language, 37));
  lblUsername->SetCaption(LanguageString(Language, 38));
  lblPassword->SetCaption(LanguageString(Language, 39));
  btnOK->SetCaption(LanguageString(Language, 12));
  btnCancel->SetCaption(LanguageString(Language, 13));
}
