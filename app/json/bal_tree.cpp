#include "app/json/bal_tree.h"

TlkBalTree::TlkBalTree() : nil_(&sentinel_) {
  nil_->left = nil_;
  nil_->right = nil_;
  nil_->level = 0;
  root_ = nil_;
}

TlkBalTree::~TlkBalTree() = default;

// Left child on the same level: rotate right.
TlkBalTree::Node* TlkBalTree::Skew(Node* node) {
  if (node == nil_ || node->left->level != node->level) return node;
  Node* left = node->left;
  node->left = left->right;
  left->right = node;
  return left;
}

// Two right links on the same level: rotate left and raise the new subtree root.
TlkBalTree::Node* TlkBalTree::Split(Node* node) {
  if (node == nil_ || node->right->right->level != node->level) return node;
  Node* right = node->right;
  node->right = right->left;
  right->left = node;
  ++right->level;
  return right;
}

TlkBalTree::Node* TlkBalTree::Insert(Node* node, std::u16string_view name, int index,
                                     bool& added) {
  if (node == nil_) {
    Node* fresh = &nodes_.emplace_back();
    fresh->name.assign(name);
    fresh->index = index;
    fresh->level = 1;
    fresh->left = nil_;
    fresh->right = nil_;
    added = true;
    return fresh;
  }
  int order = name.compare(node->name);
  if (order < 0)
    node->left = Insert(node->left, name, index, added);
  else if (order > 0)
    node->right = Insert(node->right, name, index, added);
  else
    return node;
  return Split(Skew(node));
}

bool TlkBalTree::AddName(std::u16string_view name, int index) {
  bool added = false;
  root_ = Insert(root_, name, index, added);
  return added;
}

int TlkBalTree::Find(std::u16string_view name) const {
  if (name.empty()) return -1;
  const Node* node = root_;
  while (node != nil_) {
    int order = name.compare(node->name);
    if (order == 0) return node->index;
    node = order < 0 ? node->left : node->right;
  }
  return -1;
}

void TlkBalTree::FreeAllNodes() {
  nodes_.clear();
  root_ = nil_;
}
