// The separate running-time window: a borderless stay-on-top window with the time panel, shown
// instead of the wall's popup when the settings say so.
#pragma once

#include <cstdint>

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/kernel/timer.h"

class TFormLaufzeit : public TForm {
public:
  explicit TFormLaufzeit(TComponent* AOwner);
  ~TFormLaufzeit() override;
  TPanel* PnLaufzeit;
  TImage* ImLaufzeit;
  TPanel* PnLaufzeitWert;
  TTimer* TimerResize;

  void FormCreate(TObject* Sender);
  // Placed and sized as the configuration dialog says.
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  // A moved or resized window writes its place and height back into the dialog, so that the
  // settings keep them.
  void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  // 33 ms after a resize: the window three times as wide as high, the value panel filling it with
  // the largest font that fits; the value shows "00:00:00,00" until the next time arrives.
  void TimerResizeTimer(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDblClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
};

extern TFormLaufzeit* FormLaufzeit;
