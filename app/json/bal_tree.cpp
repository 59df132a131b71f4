/*
 * Keeps a balanced search tree in an array and links nodes by position, so a growing array breaks
 * no link. AddName descends through Insert, which appends the new node at the bottom and lets Skew
 * and Split restore the levels on the way back up. Find walks by the same comparison and changes
 * nothing.
 */
#include "app/json/bal_tree.h"

void TlkBalTree::Reserve(std::size_t names, std::size_t units) {
  nodes_.reserve(nodes_.size() + names + (nodes_.empty() ? 1 : 0));
  names_.reserve(names_.size() + units);
}

// Left child on the same level: rotate right.
std::uint32_t TlkBalTree::Skew(std::uint32_t node) {
  if (node == 0) return node;
  Node& n = nodes_[node];
  // A missing left child is the sentinel, whose level 0 differs from every real node's level.
  if (nodes_[n.left].level != n.level) return node;
  std::uint32_t left = n.left;
  n.left = nodes_[left].right;
  nodes_[left].right = node;
  return left;
}

// Two right links on the same level: rotate left and raise the new subtree root.
std::uint32_t TlkBalTree::Split(std::uint32_t node) {
  if (node == 0) return node;
  Node& n = nodes_[node];
  if (nodes_[nodes_[n.right].right].level != n.level) return node;
  std::uint32_t right = n.right;
  n.right = nodes_[right].left;
  nodes_[right].left = node;
  ++nodes_[right].level;
  return right;
}

std::uint32_t TlkBalTree::Insert(std::uint32_t node, std::u16string_view name, int index, bool& added) {
  if (node == 0) {
    Node fresh;
    fresh.name_start = static_cast<std::uint32_t>(names_.size());
    fresh.name_length = static_cast<std::uint32_t>(name.size());
    fresh.index = index;
    fresh.level = 1;
    names_.append(name);
    nodes_.push_back(fresh);
    added = true;
    return static_cast<std::uint32_t>(nodes_.size() - 1);
  }
  int order = name.compare(NameOf(nodes_[node]));
  if (order < 0) {
    // The call may grow nodes_ and move its elements, so no reference to the node is held across
    // it; the result is stored by position afterwards.
    std::uint32_t left = Insert(nodes_[node].left, name, index, added);
    nodes_[node].left = left;
  } else if (order > 0) {
    std::uint32_t right = Insert(nodes_[node].right, name, index, added);
    nodes_[node].right = right;
  } else {
    return node;
  }
  return Split(Skew(node));
}

bool TlkBalTree::AddName(std::u16string_view name, int index) {
  if (nodes_.empty()) nodes_.emplace_back();  // the sentinel
  bool added = false;
  root_ = Insert(root_, name, index, added);
  return added;
}

int TlkBalTree::Find(std::u16string_view name) const {
  if (name.empty()) return -1;
  std::uint32_t node = root_;
  while (node != 0) {
    const Node& n = nodes_[node];
    int order = name.compare(NameOf(n));
    if (order == 0) return n.index;
    node = order < 0 ? n.left : n.right;
  }
  return -1;
}

void TlkBalTree::FreeAllNodes() {
  // The sentinel goes too; AddName makes it again with the next name.
  nodes_.clear();
  names_.clear();
  root_ = 0;
}
