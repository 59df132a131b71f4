// Combo boxes: a drop-down list of texts, and the colour box that lists colours by name with a
// swatch and offers a custom colour through the colour dialog. Stand in for the framework's
// TComboBox, TColorBox and TColorDialog. Setting ItemIndex or Selected from code does not run
// OnChange; a choice of the user does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/component.h"
#include "platform/gui/controls.h"
#include "platform/gui/stdctrls.h"

// csSimple: an edit above a list that is always open; csDropDown: an edit with a drop-down list;
// csDropDownList: only the list's choice shows.
enum TComboBoxStyle { csDropDown, csDropDownList, csSimple };

class QComboBox;
class QLineEdit;

// The reflected command notices of a combo box: CN_COMMAND with the notice code (CBN_DROPDOWN,
// CBN_CLOSEUP, CBN_SELCHANGE) in the high word goes through the combo's own window procedure
// before the parent gets WM_COMMAND with the same code.
constexpr UINT CN_COMMAND = 0xBC00 + WM_COMMAND;
// The user changed the text in the edit part (sent before OnChange).
constexpr UINT CBN_EDITCHANGE = 5;

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  TListBoxStrings& Items() { return items_; }
  const TListBoxStrings& Items() const { return items_; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle Value);
  // -1 when no item is chosen. An index outside the items chooses none.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value);
  // Whether the list is open; opening and closing send CBN_DROPDOWN and CBN_CLOSEUP.
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int Value);
  // The width of the drop-down list (at least the combo's width).
  int DroppedWidth() const { return droppedWidth_; }
  void SetDroppedWidth(int Value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  // Selection in the edit part (csDropDown, csSimple).
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  void SelectAll();
  // The index of the item whose text equals Text (ignoring case) from Start + 1 on, wrapping
  // round; -1 when none.
  int FindStringExact(const std::string& Text, int Start = -1) const;
  // A balloon pointing into the edit part, as an edit shows one; a list-only combo (no edit part)
  // shows none. It goes on the next key.
  void ShowBalloonTip(const std::string& Title, const std::string& Text, int Icon = 1);
  void HideBalloonTip();
  TBalloonTip* BalloonTip() const { return balloon_; }
  bool CustomPainted() const override { return false; }
  // A combo that paints over the window's own look answers true: Paint then runs instead of the
  // window system's painting and calls PaintWindow for it where it wants it.
  virtual bool PaintsOver() const { return false; }

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  // The user chose an item from the list.
  TNotifyEvent OnSelect;

  // UTF-16 forms of the texts as the window holds them: an item, the edit part's (or the chosen
  // item's) text, typing into the edit part, and the exact (case-insensitive) search.
  std::u16string WideItemText(int Index) const;
  void SetWideItemText(int Index, const std::u16string& Text);
  std::u16string WideText() const;
  void SetWideText(const std::u16string& Text);
  void InsertWideText(const std::u16string& Text);
  int FindWideStringExact(const std::u16string& Text) const;

  // --- platform internals: the user chose item Index (as the drop-down list does).
  void UserSelect(int Index);
  QComboBox* ComboWidget() const;
  // The edit part, null for csDropDownList.
  QLineEdit* EditWidget() const;
  void DispatchDropDown();
  void DispatchCloseUp();

protected:
  void WndProc(TMessage& Message) override;
  // Paints the combo as the window system draws it (frame, text, drop-down button) on the
  // control's canvas; a derived combo that paints itself calls it for the window's own look.
  void PaintWindow();
  // Sends a command notice: CN_COMMAND to the combo itself, then WM_COMMAND to the parent.
  void Notify(unsigned Code);
  void ColorChanged() override;
  void FontChanged() override;
  // Item Index was chosen by the user; the colour box hooks in here.
  virtual void Select(int Index);
  void SetIndexQuietly(int Index);

private:
  TListBoxStrings items_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int itemHeight_ = 16;
  int droppedWidth_ = 0;
  int maxLength_ = 0;
  bool quiet_ = false;
  bool dropped_ = false;
  TBalloonTip* balloon_ = nullptr;
};

// The width of the system's vertical scroll bar.
int VerticalScrollBarWidth();

class TColorDialog : public TComponent {
public:
  explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  // Shows the dialog (through the handler); true with Color set when the user chose one.
  virtual bool Execute();

private:
  TColor color_ = clBlack;
};

// Shows the colour dialog; true when a colour was chosen. On a headless display the default
// answers false.
using TColorDialogHandler = std::function<bool(TColorDialog& Dialog)>;
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler);

enum TColorBoxStyleFlag : unsigned {
  cbStandardColors = 1,  // the 16 basic colours
  cbExtendedColors = 2,  // money green, sky blue, cream, medium gray
  cbSystemColors = 4,
  cbIncludeNone = 8,
  cbIncludeDefault = 16,
  cbCustomColor = 32,  // a first item "Custom..." that opens the colour dialog
  cbPrettyNames = 64,
};
using TColorBoxStyle = unsigned;

class TColorBox : public TComboBox {
public:
  explicit TColorBox(TComponent* AOwner);
  TColorBoxStyle ColorStyle() const { return colorStyle_; }
  void SetColorStyle(TColorBoxStyle Value);
  // The chosen colour. Setting a colour the list lacks makes it the custom item's colour (with
  // cbCustomColor) or chooses no item.
  TColor Selected() const;
  void SetSelected(TColor Value);
  int ColorCount() const { return static_cast<int>(colors_.size()); }
  TColor Colors(int Index) const { return colors_.at(static_cast<std::size_t>(Index)); }
  const std::string& ColorNames(int Index) const { return Items().Strings(Index); }
  // The colour to show when no item is chosen.
  TColor NoneColor() const { return noneColor_; }
  void SetNoneColor(TColor Value) { noneColor_ = Value; }

protected:
  void Select(int Index) override;

private:
  void Populate();
  void SetItemColor(int Index, TColor Color);
  TColorBoxStyle colorStyle_ = cbStandardColors | cbExtendedColors | cbSystemColors;
  std::vector<TColor> colors_;
  TColor noneColor_ = clBlack;
  int lastIndex_ = -1;
};
