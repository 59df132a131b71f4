/*
 * Keeps trees of menu items and builds Qt menus from them on demand. Each TMenu owns an invisible
 * root item; an item finds its menu by climbing to that root, and reports its changes to
 * MenuChanged the same way. FillQMenu walks down the tree and creates the Qt entries of the
 * visible items, whose triggered signals lead back to Click. Short-cuts bypass Qt: IsShortCut
 * searches the tree and clicks the item it finds. Links to image lists, command windows and popup
 * menus are plain pointers that Notification clears when the target goes.
 */
#include "platform/gui/menus.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/kernel/application.h"
#include "platform/kernel/qtext.h"
#include "platform/base/sysutils.h"

// The low byte holds the key and the high bits the modifiers: Ctrl with 'S' (0x53) gives 0x4000 +
// 0x53 = 0x4053.
TShortCut ShortCut(std::uint16_t Key, TShiftState Shift) {
  TShortCut s = Key & 0xFF;
  if (Shift & ssShift) s |= scShift;
  if (Shift & ssCtrl) s |= scCtrl;
  if (Shift & ssAlt) s |= scAlt;
  return s;
}

// A key without a name here gives empty text, even when modifiers are set.
std::string ShortCutToText(TShortCut Value) {
  if (Value == scNone) return "";
  const int key = Value & 0xFF;
  std::string name;
  // Covers F1 to F24: VK_F1 + 2 gives 2 + 1, "F3".
  if (key >= VK_F1 && key <= VK_F1 + 23)
    name = "F" + std::to_string(key - VK_F1 + 1);
  else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    name = std::string(1, static_cast<char>(key));
  else {
    switch (key) {
      case VK_BACK: name = "BkSp"; break;
      case VK_TAB: name = "Tab"; break;
      case VK_RETURN: name = "Enter"; break;
      case VK_ESCAPE: name = "Esc"; break;
      case VK_SPACE: name = "Space"; break;
      case VK_PRIOR: name = "PgUp"; break;
      case VK_NEXT: name = "PgDn"; break;
      case VK_END: name = "End"; break;
      case VK_HOME: name = "Home"; break;
      case VK_LEFT: name = "Left"; break;
      case VK_UP: name = "Up"; break;
      case VK_RIGHT: name = "Right"; break;
      case VK_DOWN: name = "Down"; break;
      case VK_INSERT: name = "Ins"; break;
      case VK_DELETE: name = "Del"; break;
      default: return "";
    }
  }
  // The order of the prefixes is fixed, so Ctrl and Shift with S always reads "Shift+Ctrl+S".
  std::string text;
  if (Value & scShift) text += "Shift+";
  if (Value & scCtrl) text += "Ctrl+";
  if (Value & scAlt) text += "Alt+";
  return text + name;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// An item owns its sub-items. Each is taken off the list and loses its parent_ before it is
// deleted, so that its own destructor does not call Remove on the list being emptied here.
TMenuItem::~TMenuItem() {
  while (!items_.empty()) {
    TMenuItem* child = items_.back();
    items_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
  // An item deleted on its own leaves its parent's list, which would otherwise keep a dangling
  // pointer.
  if (parent_ != nullptr) parent_->Remove(this);
}

// Only the topmost item's menu_ counts; the result is null for a tree that belongs to no menu.
TMenu* TMenuItem::RootMenu() const {
  const TMenuItem* item = this;
  while (item->parent_ != nullptr) item = item->parent_;
  return item->menu_;
}

void TMenuItem::Changed() {
  if (TMenu* menu = RootMenu()) menu->MenuChanged();
}

void TMenuItem::SetCaption(const std::string& Value) {
  // Setting an equal value reports nothing, which spares the menu a needless MenuChanged.
  if (Value == caption_) return;
  caption_ = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (Value == shortCut_) return;
  shortCut_ = Value;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  Changed();
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item == nullptr || Item == this) return;
  // An item has one parent at a time, since the parent deletes it; to move it, call Remove first.
  if (Item->parent_ != nullptr) throw EComponentError("Menu item is already in a menu");
  // With 3 items, an Index of 10 appends and one of -1 inserts at the front.
  Index = std::clamp(Index, 0, Count());
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  Changed();
}

// Unlinks the item without deleting it, so its former parent no longer frees it. An item that is
// not in the list is ignored.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  Item->parent_ = nullptr;
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Searches depth first among the items below this one; of several with the same short-cut, the
// first in menu order wins.
TMenuItem* TMenuItem::FindShortCut(TShortCut Value) {
  if (Value == scNone) return nullptr;
  for (TMenuItem* item : items_) {
    // A hidden or disabled item closes off its whole sub-menu, not just itself.
    if (!item->visible_ || !item->enabled_) continue;
    if (item->shortCut_ == Value && !item->IsLine()) return item;
    if (TMenuItem* found = item->FindShortCut(Value)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // The command id takes precedence over OnClick only in a popup menu that has a command window;
  // in other menus an item with an id still runs OnClick.
  if (command_ != 0)
    if (auto* popup = dynamic_cast<TPopupMenu*>(RootMenu()); popup != nullptr && popup->CommandWindow() != nullptr) {
      popup->CommandWindow()->Perform(WM_COMMAND, MakeWParam(static_cast<unsigned>(command_), 0), 0);
      return;
    }
  if (OnClick) OnClick(this);
}

namespace {
// The accelerator character of a caption ("&S" marks S; "&&" is a plain ampersand), or 0.
char HotKeyOf(const std::string& Caption) {
  // Stops one short of the end, so a trailing "&" marks nothing. In "A && &B" the pair is stepped
  // over and B is found.
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] != '&') return Caption[i + 1];
    ++i;
  }
  return 0;
}

bool IsAsciiAlnum(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'); }
}  // namespace

// Gives each caption its first free letter or digit, ignoring case. For "Save", "Search" and
// "&Edit", E is taken at the start; "Save" becomes "&Save", and "Search" finds S and E in use and
// becomes "Se&arch".
std::vector<std::string> WithAutoHotKeys(const std::vector<std::string>& Captions) {
  std::vector<std::string> out = Captions;
  std::string used;
  // Accelerators already set are collected from the whole level first, so that an earlier caption
  // cannot take a letter that a later one has marked.
  for (const std::string& c : Captions)
    if (const char k = HotKeyOf(c)) used += UpCase(k);
  for (std::string& c : out) {
    if (c == "-" || HotKeyOf(c) != 0) continue;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (c[i] == '&') {  // a plain "&&" is skipped whole
        ++i;
        continue;
      }
      if (!IsAsciiAlnum(c[i]) || used.find(UpCase(c[i])) != std::string::npos) continue;
      used += UpCase(c[i]);
      c.insert(i, 1, '&');
      break;
    }
  }
  return out;
}

void TMenuItem::FillQMenu(QMenu* Menu) {
  std::vector<std::string> captions;
  // The list holds visible items only, and shown below advances only for those. Both loops must
  // filter alike, or captions would land on the wrong items.
  for (TMenuItem* item : items_)
    if (item->visible_) captions.push_back(item->caption_);
  const TMenu* root = RootMenu();
  if (root != nullptr && root->AutoHotkeys() == maAutomatic) captions = WithAutoHotKeys(captions);
  std::size_t shown = 0;
  for (TMenuItem* item : items_) {
    if (!item->visible_) continue;
    const std::string& caption = captions[shown++];
    if (item->IsLine()) {
      Menu->addSeparator();
      continue;
    }
    QString text = ToQString(caption);
    // Qt shows the part after the tab as the short-cut column. It is only text: the action gets no
    // short-cut of its own, so a key does not run the item twice.
    if (item->shortCut_ != scNone) text += "\t" + QString::fromStdString(ShortCutToText(item->shortCut_));
    // An item with sub-items becomes a sub-menu; its own click, picture and check mark are not
    // used.
    if (!item->items_.empty()) {
      QMenu* sub = Menu->addMenu(text);
      sub->setEnabled(item->enabled_);
      item->FillQMenu(sub);
      continue;
    }
    QAction* action = Menu->addAction(text);
    TMenu* root = item->RootMenu();
    // An index beyond the image list simply leaves the item without a picture.
    if (root != nullptr && root->Images() != nullptr && item->imageIndex_ >= 0 &&
        item->imageIndex_ < root->Images()->Count()) {
      TBitmap picture;
      root->Images()->GetBitmap(item->imageIndex_, picture);
      action->setIcon(QIcon(QPixmap::fromImage(picture.Image())));
    }
    action->setEnabled(item->enabled_);
    // Qt ignores setChecked on an action that is not checkable, so this has to come first.
    action->setCheckable(item->checked_ || item->radioItem_);
    action->setChecked(item->checked_);
    QPointer<QAction> guard(action);
    TMenuItem* target = item;
    // The connection keeps a plain pointer, so an item must outlive any Qt menu that can still
    // trigger it.
    QObject::connect(action, &QAction::triggered, [target] { SafeCall([target] { target->Click(); }); });
  }
}

// ---- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {
  // Only the root is told its menu; the items below reach it through RootMenu.
  items_->SetMenu(this);
}

TMenu::~TMenu() {
  // Cut off first, so that no item destructor can report a change to a menu that is being
  // destroyed.
  items_->SetMenu(nullptr);
  delete items_;
}

void TMenu::SetImages(TCustomImageList* Value) {
  if (Value == images_) return;
  // The notification moves along with the pointer: the old list no longer reports to this menu,
  // and the new one does when it goes.
  if (images_ != nullptr) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_ != nullptr) images_->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == images_) images_ = nullptr;
}

bool TMenu::IsShortCut(std::uint16_t Key, TShiftState Shift) {
  TMenuItem* item = items_->FindShortCut(::ShortCut(Key, Shift));
  if (item == nullptr) return false;
  item->Click();
  // True means that an item took the key, even if it has no OnClick to run.
  return true;
}

// ---- TMainMenu

void TMainMenu::FillMenuBar(QWidget* MenuBar) {
  auto* bar = static_cast<QMenuBar*>(MenuBar);
  // Menus being replaced may be running an action right now: free them later.
  for (QAction* a : bar->actions()) {
    // The loop runs over the copy that actions() returned, so taking entries off the bar does not
    // disturb it.
    bar->removeAction(a);
    if (QMenu* m = a->menu()) m->deleteLater();
    a->deleteLater();
  }
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* item = Items()->Items(i);
    // Separators are left out on the bar itself, and its captions are shown as they are;
    // WithAutoHotKeys works only inside the menus below.
    if (!item->Visible() || item->IsLine()) continue;
    const QString text = ToQString(item->Caption());
    if (item->Count() > 0) {
      QMenu* menu = new QMenu(text, bar);
      menu->setEnabled(item->Enabled());
      item->FillQMenu(menu);
      bar->addMenu(menu);
    } else {
      QAction* action = new QAction(text, bar);
      action->setEnabled(item->Enabled());
      QObject::connect(action, &QAction::triggered, [item] { SafeCall([item] { item->Click(); }); });
      bar->addAction(action);
    }
  }
}

// ---- TPopupMenu

TPopupMenu::~TPopupMenu() {
  // The QMenu was created without a parent, so this object has to free it.
  if (shown_ != nullptr) shown_->deleteLater();
}

void TPopupMenu::SetCommandWindow(TControl* Value) {
  if (Value == commandWindow_) return;
  if (commandWindow_ != nullptr) commandWindow_->RemoveFreeNotification(this);
  commandWindow_ = Value;
  if (commandWindow_ != nullptr) commandWindow_->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == commandWindow_) commandWindow_ = nullptr;
}

// A closed menu stays in shown_ until the next Popup, so the pointer alone does not say that it is
// on the screen.
QMenu* TPopupMenu::ShownMenu() const { return shown_ != nullptr && shown_->isVisible() ? shown_ : nullptr; }

void TPopupMenu::CloseUp() {
  if (shown_ != nullptr) shown_->hide();
}

void TPopupMenu::Popup(int X, int Y) {
  // Runs before the items are read, so a handler can still add, hide or disable entries for this
  // showing.
  if (OnPopup) OnPopup(this);
  // The previous menu may still be delivering its click, so it is freed only once control is back
  // in the event loop.
  if (shown_ != nullptr) shown_->deleteLater();
  shown_ = new QMenu();
  Items()->FillQMenu(shown_);
  shown_->popup(QPoint(X, Y));
}

// ---- the popup-menu link of a control (here, so that the control base needs no menus)

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_ != nullptr) popupMenu_->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TControl::DispatchContextPopup(int ScreenX, int ScreenY) {
  // Without a popup menu of its own the control shows nothing here.
  if (popupMenu_ != nullptr) SafeCall([&] { popupMenu_->Popup(ScreenX, ScreenY); });
}
