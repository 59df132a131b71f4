// The separate running-time window: a borderless stay-on-top window with the time panel, shown
// instead of the wall's popup when the settings say so.
#pragma once

#include <cstdint>

#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/timer.h"

class TFormLaufzeit : public TForm {
public:
  explicit TFormLaufzeit(TComponent* AOwner);
  ~TFormLaufzeit() override;
  TPanel* PnLaufzeit;
  TImage* ImLaufzeit;
  TPanel* PnLaufzeitWert;
  TTimer* TimerResize;

  void FormCreate(TObject* Sender);
  void FormDblClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
};

extern TFormLaufzeit* FormLaufzeit;
