// Tree view: nodes with captions under one another, one selected node. Stands in for the
// framework's TTreeView with its TTreeNodes and TTreeNode. Choosing a node, by the user or from
// code, runs OnChange.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"

class TTreeView;

class TTreeNode {
public:
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int Index) const { return children_.at(static_cast<std::size_t>(Index)).get(); }
  // Position in the whole tree, counting every node above it (parents before their children).
  int AbsoluteIndex() const;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value) { imageIndex_ = Value; }
  bool Selected() const;
  void SetSelected(bool Value);
  void Expand(bool Recurse);

private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeView* tree_ = nullptr;
  TTreeNode* parent_ = nullptr;
  std::string text_;
  int imageIndex_ = -1;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  void* item_ = nullptr;  // the Qt item
};

class TTreeNodes {
public:
  explicit TTreeNodes(TTreeView* Owner) : owner_(Owner) {}
  // Every node, parents before their children.
  int Count() const;
  TTreeNode* Item(int AbsoluteIndex) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  // A new last child of Parent (a new last root without one).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& Text);
  // A new last root node.
  TTreeNode* Add(const std::string& Text) { return AddChild(nullptr, Text); }
  void Clear();

private:
  friend class TTreeNode;
  friend class TTreeView;
  void Flatten(std::vector<TTreeNode*>& Out) const;
  TTreeView* owner_;
  std::vector<std::unique_ptr<TTreeNode>> roots_;
};

class TTreeView : public TWinControl {
public:
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;
  TTreeNodes& Items() { return items_; }
  TTreeNode* Selected() const { return selected_; }
  void SetSelected(TTreeNode* Node);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool Value);
  void FullExpand();
  bool CustomPainted() const override { return false; }

  std::function<void(TObject* Sender, TTreeNode* Node)> OnChange;

  // --- platform internals
  void ItemSelected(void* Item);

protected:
  void ColorChanged() override;
  void FontChanged() override;

private:
  friend class TTreeNodes;
  friend class TTreeNode;
  TTreeNodes items_;
  TTreeNode* selected_ = nullptr;
  bool readOnly_ = false;
  bool showLines_ = true;
  bool quiet_ = false;
};
