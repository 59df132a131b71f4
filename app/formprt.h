// The protocol window: a list that other parts write log lines into (received byte frames, the
// duration of each layout pass).
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"

class TFormPrt : public TForm {
public:
  explicit TFormPrt(TComponent* AOwner);
  ~TFormPrt() override;
  TListBox* HSLBPrt;
};

extern TFormPrt* FormPrt;
