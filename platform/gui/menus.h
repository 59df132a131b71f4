// Menus: items with captions ("&" marks the accelerator letter, "-" makes a separator), short-cut
// keys, sub-menus, check marks and click events; the main menu of a form and popup menus. Stands
// in for the framework's TMenuItem, TMainMenu and TPopupMenu on Qt menus. Short-cuts are matched
// by the form's key routing before any control sees the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/component.h"
#include "platform/gui/controls.h"

class QMenu;
class QWidget;
class TCustomImageList;
class TMenu;

using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(std::uint16_t Key, TShiftState Shift);
// "F3", "Ctrl+S", "Shift+Del", ...
std::string ShortCutToText(TShortCut Value);

// Whether a menu gives its items keyboard accelerators itself: maAutomatic marks, in each caption
// that has none, the first letter or digit no other item of its level uses; maManual shows the
// captions as they are.
enum TMenuAutoFlag { maAutomatic, maManual };
// The captions of one menu level as maAutomatic shows them: lines ("-"), captions with an
// accelerator ("&S") and captions without a free letter or digit stay as they are.
std::vector<std::string> WithAutoHotKeys(const std::vector<std::string>& Captions);

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool IsLine() const { return caption_ == "-"; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool Value) { radioItem_ = Value; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value) { hint_ = Value; }
  // The id a popup menu with a command window sends as WM_COMMAND when the item is chosen
  // (0: the item runs OnClick).
  int Command() const { return command_; }
  void SetCommand(int Value) { command_ = Value; }
  // The picture of the item in its menu's Images; -1 for none.
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value) { imageIndex_ = Value; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  int IndexOf(const TMenuItem* Item) const;
  // The item (this or below) whose short-cut is the value, or null.
  TMenuItem* FindShortCut(TShortCut Value);

  // Runs OnClick when the item is enabled.
  virtual void Click();
  TNotifyEvent OnClick;

  // --- platform internals
  void SetMenu(TMenu* Menu) { menu_ = Menu; }
  // Adds the item and its sub-items to a Qt menu.
  void FillQMenu(QMenu* Menu);

private:
  void Changed();
  TMenu* RootMenu() const;

  std::string caption_;
  TShortCut shortCut_ = scNone;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool radioItem_ = false;
  std::string hint_;
  int command_ = 0;
  int imageIndex_ = -1;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;
};

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  // The invisible root whose sub-items are the menu's entries.
  TMenuItem* Items() const { return items_; }
  // Runs the item that has the key's short-cut (enabled and visible, in enabled and visible
  // sub-menus); true when one was found.
  bool IsShortCut(std::uint16_t Key, TShiftState Shift);
  // Called when an item changed.
  virtual void MenuChanged() {}
  // The pictures the items show by their ImageIndex; forgotten when the list goes.
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
  void SetAutoHotkeys(TMenuAutoFlag Value) { autoHotkeys_ = Value; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TMenuItem* items_;
  TCustomImageList* images_ = nullptr;
  TMenuAutoFlag autoHotkeys_ = maManual;
};

class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  void MenuChanged() override;
  // --- platform internals
  void FillMenuBar(QWidget* MenuBar);
};

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
  ~TPopupMenu() override;
  // Shows the menu at a screen position; returns at once, the chosen item runs later.
  virtual void Popup(int X, int Y);
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool Value) { autoPopup_ = Value; }
  // The window that receives WM_COMMAND (WParam: the item's Command id, notice code 0) when an
  // item with a command id is chosen; the menu forgets it when that control goes.
  TControl* CommandWindow() const { return commandWindow_; }
  void SetCommandWindow(TControl* Value);
  // Closes the menu if it is shown.
  void CloseUp();
  TNotifyEvent OnPopup;

  // --- platform internals: the menu on the screen, null when none is shown.
  QMenu* ShownMenu() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool autoPopup_ = true;
  QMenu* shown_ = nullptr;
  TControl* commandWindow_ = nullptr;
};
