// The table preview: mirrors the wall's header and table texts and measures the pixel width of
// every column, which the display layout reads back.
#pragma once

#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/listview.h"
#include "platform/gui/stdctrls.h"

class TFormListe : public TForm {
public:
  explicit TFormListe(TComponent* AOwner);
  ~TFormListe() override;
  TPanel* PSButton;
  TSpeedButton* SBExit;
  TStatusBar* SBar;
  TGroupBox* GBHeaders;  // "Überschriften"
  TListView* LVHeaders;
  TGroupBox* GBContents;  // "Inhalte"
  TListView* LVContents;
  void SBExitClick(TObject* Sender);
  // Refills both lists from the wall display's header and table labels and measures every
  // column: each column's width, and its caption as decimal text, become 3 more than its widest
  // text (at least 5) in the list's font.
  void CalculateColumnWidths();
};

extern TFormListe* FormListe;
