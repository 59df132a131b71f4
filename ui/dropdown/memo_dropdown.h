// The memo drop-down: a multi-line text edited in a memo in the pop-up while the edit shows its
// first line. Esc in the memo discards what was typed there; a click outside keeps it.
#pragma once

#include "ui/dropdown/dropdown.h"

class TMemo;
class TPopupMenu;

class TQvMemoDropDown : public TQvCustomDropDown {
public:
  explicit TQvMemoDropDown(TComponent* AOwner);
  ~TQvMemoDropDown() override;
  // The memo's lines while the pop-up memo exists, else the kept lines.
  virtual std::string GetMemoText() const;
  // Into the kept lines and, when it exists, into the memo.
  void SetMemoText(const std::string& Value);
  std::string MemoText() const { return GetMemoText(); }
  // The kept lines: the text while the pop-up is closed; a change rewrites the edit text.
  TStringList& Lines() { return lines_; }
  bool MemoReadOnly() const { return memoReadOnly_; }
  // Applied at once while the memo shows.
  void SetMemoReadOnly(bool Value);
  TScrollStyle MemoScrollBars() const { return memoScrollBars_; }
  void SetMemoScrollBars(TScrollStyle Value) { memoScrollBars_ = Value; }
  TPopupMenu* MemoPopup() const { return memoPopup_; }
  void SetMemoPopup(TPopupMenu* Value) { memoPopup_ = Value; }
  // Entering the edit opens the pop-up.
  bool AutoDrop = false;
  TMemo* Memo() const { return memo_; }
  TNotifyEvent OnMemoChange;
  void DoDropUp(bool Cancel) override;
  void DropDownHidden() override;

protected:
  void CreateDropDownForm() override;
  void BeforeDropDown() override;
  void TextChanged() override;
  void Change() override;
  void DoEnter() override;
  void ControlKeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void ControlKeyPress(char& Key) override;

private:
  void MemoChanged();
  // The edit shows the first kept line ("..." after it when more follow, shortened with an
  // ellipsis when it does not fit a non-editable edit).
  void UpdateEditText();
  std::string FirstLineForEdit() const;
  // Tab leaves the memo: the pop-up closes accepting and the edit's value is selected.
  void LeaveMemo();

  TStringList lines_;
  std::string openedLines_;
  TMemo* memo_ = nullptr;
  TPopupMenu* memoPopup_ = nullptr;
  TScrollStyle memoScrollBars_ = ssNone;
  bool memoReadOnly_ = false;
  bool updating_ = false;
};
