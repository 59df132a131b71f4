// The table preview: mirrors the wall's header and table texts and measures the pixel width of
// every column, which the display layout reads back.
#pragma once

#include "platform/buttons.h"
#include "platform/comctrls.h"
#include "platform/extctrls.h"
#include "platform/forms.h"

class TFormListe : public TForm {
public:
  explicit TFormListe(TComponent* AOwner);
  ~TFormListe() override;
  TPanel* PSButton;
  TSpeedButton* SBExit;
  TStatusBar* SBar;
  void SBExitClick(TObject* Sender);
};

extern TFormListe* FormListe;
