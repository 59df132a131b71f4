// The protocol window: a list that other parts write log lines into (received byte frames, the
// duration of each layout pass).
#pragma once

#include <string>

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

class TFormPrt : public TForm {
public:
  // The protocol keeps this many of the newest lines.
  static constexpr int MaxLines = 500;

  explicit TFormPrt(TComponent* AOwner);
  ~TFormPrt() override;
  TListBox* HSLBPrt;

  // Adds a line at the end, drops the oldest beyond MaxLines and selects the new line.
  void AddLine(const std::string& Text);
  // Drops the oldest lines until at most Count remain.
  void KeepNewestLines(int Count);
};

extern TFormPrt* FormPrt;
