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

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* AOwner);
  TListBoxStrings& Items() { return items_; }
  const TListBoxStrings& Items() const { return items_; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle Value);
  // -1 when no item is chosen. An index outside the items chooses none.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value);
  bool CustomPainted() const override { return false; }

  TNotifyEvent OnChange;

  // --- platform internals: the user chose item Index (as the drop-down list does).
  void UserSelect(int Index);

protected:
  void ColorChanged() override;
  void FontChanged() override;
  // Item Index was chosen by the user; the colour box hooks in here.
  virtual void Select(int Index);
  void SetIndexQuietly(int Index);

private:
  TListBoxStrings items_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  bool quiet_ = false;
};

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
