// The base of cell checkers: components a string grid refers to (its CellChecker) to correct or
// mark the text of a cell when an edit is committed. The base changes nothing; spell and format
// checkers derive from it.
#pragma once

#include "platform/base/component.h"

#include <string>

class TQvStringGridCheck : public TComponent {
public:
  explicit TQvStringGridCheck(TComponent* AOwner = nullptr);
  ~TQvStringGridCheck() override;

  // The text with its errors marked; the base returns it unchanged.
  virtual std::string MarkError(int ACol, int ARow, const std::string& Value);
  // The corrected text; the base returns it unchanged.
  virtual std::string Correct(int ACol, int ARow, const std::string& Value);
  // Whole-grid checking steps of descendants; the base does nothing.
  virtual void StartCheck() {}
  virtual void StopCheck() {}

  bool GotoCell() const { return gotoCell_; }
  void SetGotoCell(bool V) { gotoCell_ = V; }
  // The grid calls Correct on each committed text.
  bool AutoCorrect() const { return autoCorrect_; }
  void SetAutoCorrect(bool V) { autoCorrect_ = V; }
  // The grid calls MarkError on each committed text.
  bool AutoMarkError() const { return autoMarkError_; }
  void SetAutoMarkError(bool V) { autoMarkError_ = V; }
  bool UseCorrect() const { return useCorrect_; }
  void SetUseCorrect(bool V) { useCorrect_ = V; }
  bool UseMarkError() const { return useMarkError_; }
  void SetUseMarkError(bool V) { useMarkError_ = V; }

  // The grid it serves (set by the grid; cleared when the grid goes away).
  TComponent* Grid() const { return grid_; }
  void SetGrid(TComponent* Value);
  // The result of the last check.
  bool LastResult() const { return lastResult_; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetLastResult(bool V) { lastResult_ = V; }

private:
  bool gotoCell_ = false, autoCorrect_ = false, autoMarkError_ = false, useCorrect_ = false,
       useMarkError_ = false;
  TComponent* grid_ = nullptr;
  bool lastResult_ = true;
};
