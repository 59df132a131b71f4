// TlkBalTree: the name index of a JSON object. A level-balanced binary search tree
// (Andersson tree) that maps each member name to the index of the first member entered
// under it. Names are ordered by their 16-bit code units. Empty links point to one
// sentinel node per tree, whose links point to itself and whose level is 0. The sentinel is
// part of the tree and the nodes are kept in blocks of the tree's own, so a tree costs a few
// allocations rather than one per name.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class TlkBalTree {
public:
  TlkBalTree();
  ~TlkBalTree();
  TlkBalTree(const TlkBalTree&) = delete;
  TlkBalTree& operator=(const TlkBalTree&) = delete;

  // Enters the name with the member index; false when the name is already present
  // (the stored index then stays).
  bool AddName(std::u16string_view name, int index);
  // The index stored for the name, -1 when absent or when the name is empty.
  int Find(std::u16string_view name) const;
  // Frees every node but the sentinel; the tree is empty afterwards.
  void FreeAllNodes();

  bool Empty() const { return root_ == nil_; }

private:
  struct Node {
    std::u16string name;
    int index = -1;
    std::uint8_t level = 0;
    Node* left = nullptr;
    Node* right = nullptr;
  };

  Node* Skew(Node* node);
  Node* Split(Node* node);
  Node* Insert(Node* node, std::u16string_view name, int index, bool& added);

  Node sentinel_;
  Node* nil_;
  Node* root_;
  std::deque<Node> nodes_;  // every node but the sentinel; addresses stay put as it grows
};
