// TlkBalTree: the name index of a JSON object. A level-balanced binary search tree
// (Andersson tree) that maps each member name to the index of the first member entered
// under it. Names are ordered by their 16-bit code units. Empty links lead to one sentinel
// node (node 0, level 0, linked to itself). Nodes are kept in one array and linked by their
// positions, the names in one buffer of the tree's own, so a tree costs two allocations, and
// none while empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TlkBalTree {
public:
  TlkBalTree() = default;
  TlkBalTree(const TlkBalTree&) = delete;
  TlkBalTree& operator=(const TlkBalTree&) = delete;

  // Room for that many names of that many code units in all, so entering them allocates nothing.
  void Reserve(std::size_t names, std::size_t units);
  // Enters the name with the member index; false when the name is already present
  // (the stored index then stays).
  bool AddName(std::u16string_view name, int index);
  // The index stored for the name, -1 when absent or when the name is empty.
  int Find(std::u16string_view name) const;
  // Frees every node but the sentinel; the tree is empty afterwards.
  void FreeAllNodes();

  bool Empty() const { return root_ == 0; }

private:
  struct Node {
    std::uint32_t name_start = 0;
    std::uint32_t name_length = 0;
    int index = -1;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint8_t level = 0;
  };

  std::u16string_view NameOf(const Node& node) const {
    return std::u16string_view(names_).substr(node.name_start, node.name_length);
  }
  std::uint32_t Skew(std::uint32_t node);
  std::uint32_t Split(std::uint32_t node);
  std::uint32_t Insert(std::uint32_t node, std::u16string_view name, int index, bool& added);

  std::vector<Node> nodes_;  // [0] is the sentinel once a name was entered
  std::u16string names_;
  std::uint32_t root_ = 0;
};
