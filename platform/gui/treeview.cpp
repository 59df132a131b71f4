/*
 * Keeps a tree of nodes in step with the items of a QTreeWidget, each node pointing at its item.
 * Nodes are owned by their parent's child list or by the root list, and absolute indexes are
 * worked out afresh from a depth-first walk. A user's selection arrives through the widget's
 * signal and ItemSelected, a program's through SetSelected; both update the same selected node and
 * run OnChange only when it differs. While the code itself alters the widget, a quiet flag holds
 * that signal back.
 */
#include "platform/gui/treeview.h"

#include <QTreeWidget>

#include "platform/kernel/application.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/qtext.h"

namespace {
QTreeWidgetItem* QtItem(void* item) { return static_cast<QTreeWidgetItem*>(item); }
}  // namespace

// ---- TTreeNode

void TTreeNode::SetText(const std::string& Value) {
  text_ = Value;
  QtItem(item_)->setText(0, ToQString(Value));
}

int TTreeNode::AbsoluteIndex() const {
  std::vector<TTreeNode*> all;
  tree_->items_.Flatten(all);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == this) return static_cast<int>(i);
  return -1;
}

bool TTreeNode::Selected() const { return tree_->Selected() == this; }

// Clearing a node that is not the selected one leaves the selection alone.
void TTreeNode::SetSelected(bool Value) {
  if (Value)
    tree_->SetSelected(this);
  else if (Selected())
    tree_->SetSelected(nullptr);
}

void TTreeNode::Expand(bool Recurse) {
  QtItem(item_)->setExpanded(true);
  if (Recurse)
    for (auto& child : children_) child->Expand(true);
}

// ---- TTreeNodes

void TTreeNodes::Flatten(std::vector<TTreeNode*>& Out) const {
  // A parent comes before its children: root A with child B, followed by root C, gives A 0, B 1
  // and C 2.
  std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk =
      [&](const std::vector<std::unique_ptr<TTreeNode>>& nodes) {
        for (const auto& node : nodes) {
          Out.push_back(node.get());
          walk(node->children_);
        }
      };
  walk(roots_);
}

int TTreeNodes::Count() const {
  std::vector<TTreeNode*> all;
  Flatten(all);
  return static_cast<int>(all.size());
}

// Each call walks the whole tree, so looping over every index costs quadratic time.
TTreeNode* TTreeNodes::Item(int AbsoluteIndex) const {
  std::vector<TTreeNode*> all;
  Flatten(all);
  if (AbsoluteIndex < 0 || AbsoluteIndex >= static_cast<int>(all.size()))
    throw EComponentError("Tree view index out of bounds (" + std::to_string(AbsoluteIndex) + ")");
  return all[static_cast<std::size_t>(AbsoluteIndex)];
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& Text) {
  auto node = std::make_unique<TTreeNode>();
  node->tree_ = owner_;
  node->parent_ = Parent;
  node->text_ = Text;
  auto* tree = static_cast<QTreeWidget*>(owner_->Widget());
  // The node has no item and is not in the tree yet, so a selection signal now could not be
  // matched to it.
  owner_->quiet_ = true;
  QTreeWidgetItem* item = Parent != nullptr ? new QTreeWidgetItem(QtItem(Parent->item_))
                                            : new QTreeWidgetItem(tree);
  item->setText(0, ToQString(Text));
  owner_->quiet_ = false;
  node->item_ = item;
  // Taken before the move empties the unique_ptr; the node stays put when the list grows.
  TTreeNode* raw = node.get();
  (Parent != nullptr ? Parent->children_ : roots_).push_back(std::move(node));
  return raw;
}

void TTreeNodes::Clear() {
  owner_->quiet_ = true;
  static_cast<QTreeWidget*>(owner_->Widget())->clear();
  owner_->quiet_ = false;
  roots_.clear();
  // Nodes are already freed here, so the old pointer is only compared with null; OnChange then
  // sees an empty tree.
  if (owner_->selected_ != nullptr) {
    owner_->selected_ = nullptr;
    if (owner_->OnChange) owner_->OnChange(owner_, nullptr);
  }
}

// ---- TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QTreeWidget>()), items_(this) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  auto* tree = static_cast<QTreeWidget*>(Widget());
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (quiet_) return;
    SafeCall([this, current] { ItemSelected(current); });
  });
}

TTreeView::~TTreeView() {
  quiet_ = true;
  OnChange = nullptr;
}

// Finds the node by its item pointer; a null item matches none and reports a cleared selection.
void TTreeView::ItemSelected(void* Item) {
  std::vector<TTreeNode*> all;
  items_.Flatten(all);
  TTreeNode* node = nullptr;
  for (TTreeNode* n : all)
    if (n->item_ == Item) node = n;
  if (node == selected_) return;
  selected_ = node;
  if (OnChange) OnChange(this, node);
}

void TTreeView::SetSelected(TTreeNode* Node) {
  auto* tree = static_cast<QTreeWidget*>(Widget());
  // Held quiet so that OnChange runs once, directly from here, and not inside the widget's signal.
  quiet_ = true;
  tree->setCurrentItem(Node != nullptr ? QtItem(Node->item_) : nullptr);
  quiet_ = false;
  if (Node == selected_) return;
  selected_ = Node;
  if (OnChange) OnChange(this, Node);
}

void TTreeView::SetShowLines(bool Value) {
  showLines_ = Value;
  static_cast<QTreeWidget*>(Widget())->setRootIsDecorated(Value);
}

void TTreeView::FullExpand() {
  for (auto& root : items_.roots_) root->Expand(true);
}

void TTreeView::ColorChanged() {
  QPalette pal = Widget()->palette();
  // Item views paint their background with the Base role.
  pal.setColor(QPalette::Base, ToQColor(Color()));
  Widget()->setPalette(pal);
  TWinControl::ColorChanged();
}

void TTreeView::FontChanged() {
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Text, ToQColor(Font().Color()));
  Widget()->setPalette(pal);
  TWinControl::FontChanged();
}
