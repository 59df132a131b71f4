#include "app/formliste.h"

TFormListe* FormListe = nullptr;

TFormListe::TFormListe(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Listen- Anzeige zur Formatierung des Displays");
  SetPosition(poDefaultPosOnly);
  Font().SetName("Arial");
  Font().SetHeight(-11);
  SetClientWidth(584);
  SetClientHeight(442);
  PSButton = new TPanel(this);
  PSButton->SetName("PSButton");
  PSButton->SetParent(this);
  PSButton->SetHeight(33);
  PSButton->SetAlign(alTop);
  PSButton->SetCaption("");
  SBExit = new TSpeedButton(this);
  SBExit->SetName("SBExit");
  SBExit->SetParent(PSButton);
  SBExit->SetBounds(PSButton->ClientWidth() - 35, 4, 25, 25);
  SBExit->SetAnchors(akTop | akRight);
  SBExit->SetHint("Beenden");
  SBExit->SetShowHint(true);
  SBExit->OnClick = [this](TObject* s) { SBExitClick(s); };
  SBar = new TStatusBar(this);
  SBar->SetName("SBar");
  SBar->SetParent(this);
  SBar->Panels().Add()->SetWidth(200);
  SBar->Panels().Add()->SetWidth(50);
}

TFormListe::~TFormListe() {
  if (FormListe == this) FormListe = nullptr;
}

void TFormListe::SBExitClick(TObject*) { Close(); }
