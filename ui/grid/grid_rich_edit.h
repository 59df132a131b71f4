// The rich-text cell editor of the string grid: it remembers the size its text asks for, and,
// as the grid's cell editor with SizeWhileTyping.Height, grows itself and the current row while
// the text grows.
#pragma once

#include "platform/gui/richedit/richedit.h"

class TQvStringGrid;

class TQvRichEdit : public TRichEdit {
public:
  // The owner must be a string grid (EQvGridError otherwise).
  explicit TQvRichEdit(TComponent* AOwner);
  int ReqWidth() const { return reqWidth_; }
  int ReqHeight() const { return reqHeight_; }
  void Lock() { locked_ = true; }
  void Unlock() { locked_ = false; }
  bool Locked() const { return locked_; }
  // Set when this editor edits the grid's cells (rather than converting rich text for it).
  bool CellEditor = false;
  TQvStringGrid* Grid() const { return grid_; }

private:
  void SizeRequested(const TRect& R);
  TQvStringGrid* grid_;
  int reqWidth_ = 0;
  int reqHeight_ = 0;
  bool locked_ = false;
};
