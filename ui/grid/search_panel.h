// The search panel's text box: Enter searches forwards and Ctrl+Enter backwards, neither
// inserting a line nor sounding a warning.
#pragma once

#include "platform/gui/extctrls.h"
#include "platform/gui/stdctrls.h"

class TQvGridButton;
class TQvCheckBox;

class TRetEdit : public TEdit {
public:
  explicit TRetEdit(TComponent* AOwner) : TEdit(AOwner) {}
  TNotifyEvent OnReturn;
  TNotifyEvent OnCtrlReturn;

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
};

// The search bar along the grid's bottom edge: the text box, find-next, find-previous, close and
// highlight buttons, a match-case check box and a result label; captions and hints come from the
// grid's SearchFooter settings. Its owner is the grid.
class TSearchPanel : public TPanel {
public:
  explicit TSearchPanel(TComponent* AOwner);

  TColor ColorTo() const { return colorTo_; }
  void SetColorTo(TColor Value);

  TNotifyEvent OnForwardClick;
  TNotifyEvent OnBackwardClick;
  TNotifyEvent OnEditChange;
  TNotifyEvent OnExitClick;
  TNotifyEvent OnHighlightClick;
  TNotifyEvent OnMatchCaseClick;

  TRetEdit* EditControl() const { return edit_; }
  TQvGridButton* FindNextButton() const { return findNext_; }
  TQvGridButton* FindPrevButton() const { return findPrev_; }
  TQvGridButton* CloseButton() const { return close_; }
  TQvGridButton* HighlightButton() const { return highlight_; }
  TQvCheckBox* MatchCaseCheck() const { return matchCase_; }
  TLabel* ResultLabel() const { return result_; }

  // Places the children by the grid's scale factor (mirrored for a right-to-left grid) and takes
  // the captions and hints of the grid's SearchFooter.
  void Arrange();

protected:
  void Paint() override;

private:
  void EditChanged();
  TColor colorTo_ = clNone;
  TRetEdit* edit_ = nullptr;
  TQvGridButton* findNext_ = nullptr;
  TQvGridButton* findPrev_ = nullptr;
  TQvGridButton* close_ = nullptr;
  TQvGridButton* highlight_ = nullptr;
  TQvCheckBox* matchCase_ = nullptr;
  TLabel* result_ = nullptr;
};
