#include "app/formcfg.h"

TFormCfg* FormCfg = nullptr;

namespace {

template <class T>
T* Make(TFormCfg* form, TWinControl* parent, const char* name) {
  T* control = new T(form);
  control->SetName(name);
  control->SetParent(parent);
  return control;
}

}  // namespace

TFormCfg::TFormCfg(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Konfiguration");
  SetBorderStyle(bsDialog);
  Constraints().SetMinWidth(490);
  Constraints().SetMinHeight(340);
  SetBounds(0, 0, 490, 499);

  PnAbortOk = Make<TPanel>(this, this, "PnAbortOk");
  PnAbortOk->SetHeight(41);
  PnAbortOk->SetAlign(alBottom);
  PnAbortOk->SetCaption("");
  BBAbort = Make<TButton>(this, PnAbortOk, "BBAbort");
  BBAbort->SetBounds(10, 8, 90, 25);
  BBAbort->SetCaption("Abbrechen");
  BBAbort->SetCancel(true);
  BBAbort->SetModalResult(mrCancel);
  BBOk = Make<TButton>(this, PnAbortOk, "BBOk");
  BBOk->SetBounds(PnAbortOk->ClientWidth() - 90 - 15, 8, 90, 25);
  BBOk->SetCaption("OK");
  BBOk->SetDefault(true);
  BBOk->SetModalResult(mrOk);

  PCConfig = Make<TPageControl>(this, this, "PCConfig");
  PCConfig->SetAlign(alClient);
  PCConfig->SetStyle(tsFlatButtons);
  TTabSheet** sheets[] = {&TS0, &TS1, &TS2, &TS3, &TS4, &TS5, &TS6};
  const char* names[] = {"TS0", "TS1", "TS2", "TS3", "TS4", "TS5", "TS6"};
  for (int i = 0; i < 7; ++i) {
    *sheets[i] = new TTabSheet(this);
    (*sheets[i])->SetName(names[i]);
    (*sheets[i])->SetPageControl(PCConfig);
    (*sheets[i])->SetTabVisible(false);
  }

  auto edit = [this](TWinControl* parent, const char* name, int left, int top, int width) {
    TEdit* e = Make<TEdit>(this, parent, name);
    e->SetBounds(left, top, width, 21);
    return e;
  };
  auto updown = [this](TWinControl* parent, const char* name, TEdit* buddy, int min, int max) {
    TUpDown* u = Make<TUpDown>(this, parent, name);
    u->SetMin(min);
    u->SetMax(max);
    u->SetAssociate(buddy);
    u->SetPosition(0);
    return u;
  };
  auto check = [this](TWinControl* parent, const char* name, const char* caption, int left, int top) {
    TCheckBox* c = Make<TCheckBox>(this, parent, name);
    c->SetBounds(left, top, 300, 17);
    c->SetCaption(caption);
    return c;
  };

  LbImageSize = Make<TLabel>(this, TS0, "LbImageSize");
  LbImageSize->SetBounds(16, 8, 100, 13);
  LbImageSize->SetCaption("256 x 160 Pixel");
  EdX0 = edit(TS0, "EdX0", 40, 40, 60);
  UDX0 = updown(TS0, "UDX0", EdX0, -6000, 6000);
  EdY0 = edit(TS0, "EdY0", 140, 40, 60);
  UDY0 = updown(TS0, "UDY0", EdY0, -200, 700);
  EdX = edit(TS0, "EdX", 40, 72, 60);
  UDX = updown(TS0, "UDX", EdX, 0, 2048);
  EdY = edit(TS0, "EdY", 140, 72, 60);
  UDY = updown(TS0, "UDY", EdY, 0, 2000);
  CBShowFrame = check(TS0, "CBShowFrame", "Display- Rahmen (Form) anzeigen", 16, 104);
  CBDistributeTextLines =
      check(TS0, "CBDistributeTextLines", "Textzeilen je nach Gr\xF6\xDF" "e des Fensters verteilen", 16, 280);
  CBDistributeTextLines->SetChecked(true);
  CBDistributeTextLines->SetEnabled(false);

  CBAllowBinaryRx = check(TS2, "CBAllowBinaryRx", "Rx erlauben", 16, 60);
  CBAllowJsonRx = check(TS2, "CBAllowJsonRx", "Rx erlauben", 16, 160);
  EdJsonIdPrefix = edit(TS2, "EdJsonIdPrefix", 100, 130, 80);
  EdJsonIdPrefix->SetMaxLength(5);
  EdJsonIdPrefix->Font().SetStyle(fsBold);
  EdJsonIdPrefix->Font().SetColor(clNavy);
  EdJsonIdPrefix->SetHint("Ist der Prefix gesetzt, dann werden nur Messages mit korrektem Prefix angenommen.");
  CBReceiveFromCosa = check(TS3, "CBReceiveFromCosa", "COSA Win Empfang freigeschaltet (CKTU- Format)", 16, 60);

  EdIPCamURL = edit(TS6, "EdIPCamURL", 16, 40, 400);
  EdIPCamUser = edit(TS6, "EdIPCamUser", 16, 90, 150);
  EdIPCamPasswd = edit(TS6, "EdIPCamPasswd", 200, 90, 150);
  EdIPCamPasswd->SetPasswordChar('*');
}

TFormCfg::~TFormCfg() {
  if (FormCfg == this) FormCfg = nullptr;
}
