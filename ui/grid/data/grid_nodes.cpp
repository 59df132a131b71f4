// Nodes: a row made the head of a block of the rows below it, shown with a glyph and tree lines
// in the node column. Contracting takes the block's rows into the hidden-row store (or gives them
// height 0 when filtering suppresses), expanding brings them back; nodes nest.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/gui/combobox.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"

namespace {

// Keeps the update lock for a scope, released also when a step fails.
class NodeUpdate {
public:
  explicit NodeUpdate(TQvStringGrid& G) : g_(G) { g_.BeginUpdate(); }
  ~NodeUpdate() { g_.EndUpdate(); }
  NodeUpdate(const NodeUpdate&) = delete;
  NodeUpdate& operator=(const NodeUpdate&) = delete;

private:
  TQvStringGrid& g_;
};

// Row selection (disjunct or whole rows) stays out of the way while rows come back, and returns
// afterwards, also when a step fails.
class RowSelectPause {
public:
  explicit RowSelectPause(TQvStringGrid& G)
      : g_(G), disjunct_(G.MouseActions()->DisjunctRowSelect()), rowSelect_((G.Options() & goRowSelect) != 0) {
    g_.MouseActions()->SetDisjunctRowSelect(false);
    if (rowSelect_) g_.SetOptions(g_.Options() & ~goRowSelect);
  }
  ~RowSelectPause() {
    if (rowSelect_) g_.SetOptions(g_.Options() | goRowSelect);
    g_.MouseActions()->SetDisjunctRowSelect(disjunct_);
  }
  RowSelectPause(const RowSelectPause&) = delete;
  RowSelectPause& operator=(const RowSelectPause&) = delete;
  bool RowSelect() const { return rowSelect_; }

private:
  TQvStringGrid& g_;
  bool disjunct_, rowSelect_;
};

}  // namespace

TCellGraphic* TGridDataFeatures::NodeGraphic(int ARow) const {
  if (ARow < 0 || ARow >= g_.RowCount()) return nullptr;
  const int col = g_.CellNode()->NodeColumn();
  if (col < 0 || col >= g_.GetAllColCount()) return nullptr;
  return CellGraphicOfType(g_.GetExistingCellProperties(col, ARow), ctNode);
}

bool TGridDataFeatures::IsNodeRow(int ARow) { return nodeCount_ > 0 && NodeGraphic(ARow) != nullptr; }

bool TGridDataFeatures::IsSummaryRow(int ARow) {
  // While no summary graphic exists the row's cell need not be looked at.
  if (TBaseCellGraphic::SummaryCount() == 0) return false;
  if (ARow < 0 || ARow >= g_.RowCount() || g_.GetAllColCount() == 0) return false;
  return CellGraphicOfType(g_.GetExistingCellProperties(0, ARow), ctSummary) != nullptr;
}

bool TGridDataFeatures::HasNodes() { return nodeCount_ > 0; }

bool TGridDataFeatures::IsNodeContracted(int ARow) {
  const TCellGraphic* g = NodeGraphic(ARow);
  return g && g->CellBoolean();
}

int TGridDataFeatures::FoldedBlockEnd(int ARow) {
  const TCellGraphic* node = NodeGraphic(ARow);
  if (!node || !node->CellBoolean()) return -1;
  const int real = g_.DisplToRealRow(ARow);
  return NodeBlockRealEnd(real, node->CellIndex()) - 1;
}

int TGridDataFeatures::GetNodeLevel(int ARow) {
  if (!NodeGraphic(ARow)) return -1;
  const TCellProperties* p = g_.GetExistingCellProperties(g_.CellNode()->NodeColumn(), ARow);
  return p ? p->NodeLevel : 0;
}

int TGridDataFeatures::RowNodeLevel(int ARow) const {
  const int col = g_.CellNode()->NodeColumn();
  if (ARow < 0 || ARow >= g_.RowCount() || col < 0 || col >= g_.GetAllColCount()) return 0;
  const TCellProperties* p = g_.GetExistingCellProperties(col, ARow);
  return p ? p->NodeLevel : 0;
}

namespace {

// The node glyph's width and the margin left of it, per node look.
struct NodeGlyphExtent {
  int Width;
  int Margin;
};

NodeGlyphExtent GlyphExtentOf(TCellNode& Node) {
  switch (Node.NodeType()) {
    case cn3D:
      return {6, 0};
    case cnGlyph: {
      const bool has = !Node.ExpandGlyph().Empty();
      return {has ? Node.ExpandGlyph().Width() / 2 : 0, has ? 2 : 0};
    }
    case cnLeaf:
      return {8, 2};
    case cnFlat:
    case cnXP:
      break;
  }
  return {4, 4};
}

}  // namespace

bool TGridDataFeatures::IsNodeGlyphHit(int ARow, int X) {
  if (!g_.MouseActions()->PreciseNodeClick()) return true;
  TCellNode& node = *g_.CellNode();
  const int x0 = g_.CellRect(g_.RealToDisplCol(node.NodeColumn()), ARow).Left;  // where the real column shows
  const int level = std::max(0, GetNodeLevel(ARow));
  const int indent = node.NodeIndent();
  const NodeGlyphExtent glyph = GlyphExtentOf(node);
  int offset = X - x0;
  if (!g_.UseRightToLeftAlignment()) {
    return glyph.Margin + (level - 1) * indent < offset && offset < glyph.Width + level * indent;
  }
  if (g_.VisibleRowCount() < g_.RowCount() - g_.FixedRows()) offset += VerticalScrollBarWidth();
  const int width = g_.Width();
  return width - level * indent - glyph.Width - 2 <= offset && offset < width - (level - 1) * indent;
}

int TGridDataFeatures::GetNodeSpan(int ARow) {
  const TCellGraphic* g = NodeGraphic(ARow);
  return g ? g->CellIndex() : -1;
}

int TGridDataFeatures::GetNodeAddedRowCount(int ARow, int) {
  const TCellGraphic* g = NodeGraphic(ARow);
  return g ? g->CellErrFrom() : 0;
}

void TGridDataFeatures::ChangeNodeAddedRowCount(int ARow, int Delta) {
  if (TCellGraphic* g = NodeGraphic(ARow)) g->SetCellErrFrom(g->CellErrFrom() + Delta);
}

void TGridDataFeatures::ChangeNodeSpan(int ARow, int Delta) {
  if (TCellGraphic* g = NodeGraphic(ARow)) g->SetCellIndex(g->CellIndex() + Delta);
}

void TGridDataFeatures::SetRowMergesCollapsed(int ARow, bool Collapsed) {
  for (int c = 0; c < g_.GetAllColCount(); ++c)
    if (TCellProperties* p = g_.GetExistingCellProperties(c, ARow)) p->SpanCollapsed = Collapsed;
}

void TGridDataFeatures::AddNode(int ARealRow, int Span) {
  if (Span <= 0) return;
  const int r = g_.RealToDisplRow(ARealRow);
  const int col = g_.CellNode()->NodeColumn();
  if (r < 0 || r >= g_.RowCount() || col < 0 || col >= g_.GetAllColCount()) return;
  TCellGraphic* graphic = g_.NewCellGraphic(col, r);
  if (!graphic) return;
  graphic->SetCellType(ctNode);
  graphic->SetCellIndex(Span);
  graphic->SetCellBoolean(false);
  graphic->SetCellErrFrom(0);
  graphic->SetCellAngle(ARealRow);
  graphic->SetCellHAlign(haBeforeText);
  graphic->SetCellVAlign(vaCenter);
  graphic->SetCellValue(-1);
  RaiseBlockLevels(ARealRow, r, Span, col);
  ++nodeCount_;
  if (nodeCount_ == 1) g_.Invalidate();
  if (g_.Col() == 0 && g_.ColCount() > 1) g_.SetCurrentCol(1);
}

// The span counts real rows, as every block does (RemoveNode lowers the same rows): the levels
// rise over the block's shown rows and over its rows in the hidden-row store, and no row below
// the block rises.
void TGridDataFeatures::RaiseBlockLevels(int ARealRow, int R, int Span, int Col) {
  if (g_.HiddenRowCount() == 0) {
    for (int k = R; k < R + Span && k < g_.RowCount(); ++k) g_.GetCellProperties(Col, k)->NodeLevel += 1;
    return;
  }
  const int endReal = ARealRow + Span;
  for (int k = R; k < g_.RowCount() && g_.DisplToRealRow(k) < endReal; ++k)
    g_.GetCellProperties(Col, k)->NodeLevel += 1;
  for (TGridItem* item : HiddenItemsIn(ARealRow + 1, endReal - 1, false))
    if (TCellProperties* p = StoredCellProperties(*item, Col)) p->NodeLevel += 1;
}

// A stored row's cell's property object; an empty cell gets a new one, as a shown cell does, so
// the row comes back at the level its block gave it. A caller's object there stays (null).
TCellProperties* TGridDataFeatures::StoredCellProperties(TGridItem& Item, int Col) {
  TObject* object = Item.CellObject(Col);
  if (object) return AsCellProperties(object);
  TStrings& cells = Item.Items();
  while (cells.Count() <= Col) cells.Add(std::string());
  auto* p = new TCellProperties(&g_, Col, Item.Idx());
  p->Alignment = g_.GetDefaultAlignment();
  cells.PutObject(Col, p);
  return p;
}

void TGridDataFeatures::MakeSummaryRow(int ARealRow) {
  const int r = g_.RealToDisplRow(ARealRow);
  if (TCellGraphic* graphic = g_.NewCellGraphic(0, r)) graphic->SetCellType(ctSummary);
}

void TGridDataFeatures::RemoveNode(int ARealRow) {
  int r = g_.RealToDisplRow(ARealRow);
  if (!NodeGraphic(r)) return;
  ExpandNode(ARealRow);
  r = g_.RealToDisplRow(ARealRow);
  const int span = std::max(1, GetNodeSpan(r));
  const int col = g_.CellNode()->NodeColumn();
  // The span counts the block's rows however they are hidden: the levels drop over its real
  // rows, the shown ones and those kept in the hidden-row store, and no row below it.
  const int endReal = ARealRow + span;
  for (int k = r; k < g_.RowCount() && g_.DisplToRealRow(k) < endReal; ++k)
    if (TCellProperties* p = g_.GetExistingCellProperties(col, k)) p->NodeLevel = std::max(0, p->NodeLevel - 1);
  for (const TGridItem* item : HiddenItemsIn(ARealRow + 1, endReal - 1, false))
    if (auto* p = AsCellProperties(item->CellObject(col))) p->NodeLevel = std::max(0, p->NodeLevel - 1);
  g_.RemoveCellGraphic(col, r);
  nodeCount_ = std::max(0, nodeCount_ - 1);
  g_.Invalidate();
}

void TGridDataFeatures::RemoveAllNodes() {
  // Every row a contraction hid comes back first, also one no node holds any more.
  if (nodeCount_ > 0) ExpandAllNodes();
  for (int r = 0; r < g_.RowCount(); ++r)
    if (IsNodeRow(r)) RemoveNode(g_.DisplToRealRow(r));
}

int TGridDataFeatures::NodeBlockEnd(int R) {
  const int span = GetNodeSpan(R);
  if (span >= 1) return R + span;
  for (int k = R + 1; k < g_.RowCount(); ++k)
    if (IsNodeRow(k)) return k;
  return g_.RowCount();
}

TCellGraphic* TGridDataFeatures::ItemNodeGraphic(const TGridItem& Item) const {
  const int col = g_.CellNode()->NodeColumn();
  return CellGraphicOfType(Item.CellObject(col), ctNode);
}

int TGridDataFeatures::NodeBlockRealEnd(int ARealRow, int Span) {
  // Footer rows never belong to a node.
  const int limit = g_.GetRowCountWithHidden() - g_.FixedFooters();
  if (Span >= 1) return std::min(ARealRow + Span, limit);
  int end = limit;
  for (int k = g_.RealToDisplRow(ARealRow + 1); k < g_.RowCount(); ++k)
    if (IsNodeRow(k)) {
      end = std::min(end, g_.DisplToRealRow(k));
      break;
    }
  // A node row may itself be hidden (by a filter level).
  for (const TGridItem* item : HiddenItemsIn(ARealRow + 1, end - 1, false))
    if (ItemNodeGraphic(*item)) end = std::min(end, item->Idx());
  return end;
}

std::vector<std::pair<int, int>> TGridDataFeatures::ContractedBlocks(const std::vector<TGridItem*>& Items) {
  std::vector<std::pair<int, int>> blocks;
  if (nodeCount_ == 0 || g_.FilterType == ftSuppress) return blocks;
  for (int k = 0; k < g_.RowCount(); ++k)
    if (const TCellGraphic* node = NodeGraphic(k); node && node->CellBoolean()) {
      const int real = g_.DisplToRealRow(k);
      blocks.emplace_back(real + 1, NodeBlockRealEnd(real, node->CellIndex()));
    }
  for (const TGridItem* item : Items)
    if (const TCellGraphic* node = ItemNodeGraphic(*item); node && node->CellBoolean())
      blocks.emplace_back(item->Idx() + 1, NodeBlockRealEnd(item->Idx(), node->CellIndex()));
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

void TGridDataFeatures::MarkInnerNodesExpanded(int ARealRow, int EndReal) {
  const int endDispl = g_.RealToDisplRow(EndReal);
  for (int k = g_.RealToDisplRow(ARealRow) + 1; k < endDispl && k < g_.RowCount(); ++k)
    if (TCellGraphic* child = NodeGraphic(k); child && child->CellBoolean()) {
      child->SetCellBoolean(false);
      SetRowMergesCollapsed(k, false);
    }
  for (TGridItem* item : HiddenItemsIn(ARealRow + 1, EndReal - 1, false)) {
    TCellGraphic* child = ItemNodeGraphic(*item);
    if (!child || !child->CellBoolean()) continue;
    child->SetCellBoolean(false);
    for (int c = 0; c < item->CellCount(); ++c)
      if (auto* p = AsCellProperties(item->CellObject(c))) p->SpanCollapsed = false;
  }
}

void TGridDataFeatures::ContractNode(int ARealRow) {
  if (IsHiddenRowCached(ARealRow)) return;
  const int r = g_.RealToDisplRow(ARealRow);
  TCellGraphic* graphic = NodeGraphic(r);
  if (!graphic || graphic->CellBoolean()) return;
  bool allow = true;
  if (g_.OnBeforeContractNode) g_.OnBeforeContractNode(&g_, r, ARealRow, allow);
  if (!allow) return;
  if (g_.EditorMode()) g_.HideEditor();
  graphic->SetCellBoolean(true);
  SetRowMergesCollapsed(r, true);
  if (g_.FilterType == ftSuppress) {
    // The span counts real rows here too: a row HideRows took out of the block shortens the
    // shown block, and no row below the node folds into it.
    g_.SuppressRows(r + 1, g_.RealToDisplRow(NodeBlockRealEnd(ARealRow, GetNodeSpan(r))) - 1);
  } else {
    // The block's real rows: what a filter level hid inside it stays that level's, contracted
    // nodes inside are hidden already and come back with this one (marked expanded).
    NodeUpdate lock(g_);
    const int endReal = NodeBlockRealEnd(ARealRow, GetNodeSpan(r));
    // A contracted node inside the block whose own block ends below it opens first: marked
    // expanded with its rows still hidden, the rows past the block would have no node left to
    // bring them back.
    for (int k = r + 1; k < g_.RowCount() && g_.DisplToRealRow(k) < endReal; ++k)
      if (const TCellGraphic* child = NodeGraphic(k);
          child && child->CellBoolean() && NodeBlockRealEnd(g_.DisplToRealRow(k), child->CellIndex()) > endReal)
        ExpandNodeRows(g_.DisplToRealRow(k));
    MarkInnerNodesExpanded(ARealRow, endReal);
    HideRows(ARealRow + 1, endReal - 1);
  }
  g_.CalcFooter(-1);
  if (g_.OnContractNode) g_.OnContractNode(&g_, g_.RealToDisplRow(ARealRow), ARealRow);
}

void TGridDataFeatures::ExpandNodeRows(int ARealRow) {
  if (IsHiddenRowCached(ARealRow)) return;
  const int r = g_.RealToDisplRow(ARealRow);
  TCellGraphic* graphic = NodeGraphic(r);
  if (!graphic || !graphic->CellBoolean()) return;
  graphic->SetCellBoolean(false);
  SetRowMergesCollapsed(r, false);
  const int top = g_.TopRow(), current = g_.Row();
  {
    RowSelectPause pause(g_);
    NodeUpdate lock(g_);
    if (g_.FilterType == ftSuppress) {
      // The block in real rows, as the contraction took it.
      const int endReal = NodeBlockRealEnd(ARealRow, graphic->CellIndex());
      const int end = g_.RealToDisplRow(endReal);
      g_.UnSuppressRows(r + 1, end - 1);
      UnfoldHiddenItems(ARealRow + 1, endReal - 1);
      for (int k = r + 1; k < end && k < g_.RowCount(); ++k)
        if (TCellGraphic* child = NodeGraphic(k)) child->SetCellBoolean(false);
    } else {
      // The rows the contraction hid; a filter level's rows inside stay with their level.
      RestoreItems(HiddenItemsIn(ARealRow + 1, NodeBlockRealEnd(ARealRow, graphic->CellIndex()) - 1, true));
    }
    if (pause.RowSelect()) {
      g_.SetOptions(g_.Options() | goRowSelect);
      g_.SetCurrentRow(std::min(current, g_.RowCount() - 1));
      SetTopRowInRange(top);
    }
  }
  g_.CalcFooter(-1);
}

void TGridDataFeatures::UnfoldHiddenItems(int FirstReal, int LastReal) {
  // A row HideRows took out while folded left with height 0; the opening reaches it as it reaches
  // the shown rows of the block, so it comes back with the height the grid kept for it.
  for (TGridItem* item : HiddenItemsIn(FirstReal, LastReal, false))
    if (item->Height() == 0 && g_.KeptRowHeight(item->Idx()) > 0) item->SetHeight(g_.KeptRowHeight(item->Idx()));
}

void TGridDataFeatures::ExpandNode(int ARealRow) {
  if (IsHiddenRowCached(ARealRow)) return;
  const int r = g_.RealToDisplRow(ARealRow);
  TCellGraphic* graphic = NodeGraphic(r);
  if (!graphic || !graphic->CellBoolean()) return;
  bool allow = true;
  if (g_.OnBeforeExpandNode) g_.OnBeforeExpandNode(&g_, r, ARealRow, allow);
  if (!allow) return;
  if (g_.CellNode()->ExpandOne()) {
    // Bottom up, so that the rows above keep their places.
    for (int k = g_.RowCount() - 1; k >= g_.FixedRows(); --k)
      if (k != r && IsNodeRow(k) && !IsNodeContracted(k)) ContractNode(g_.DisplToRealRow(k));
  }
  ExpandNodeRows(ARealRow);
  if (g_.OnExpandNode) g_.OnExpandNode(&g_, g_.RealToDisplRow(ARealRow), ARealRow);
}

void TGridDataFeatures::ToggleNode(int ARealRow) {
  if (IsHiddenRowCached(ARealRow)) return;
  const int r = g_.RealToDisplRow(ARealRow);
  if (!NodeGraphic(r)) return;
  if (IsNodeContracted(r)) ExpandNode(ARealRow);
  else ContractNode(ARealRow);
}

void TGridDataFeatures::ExpandAllNodes() {
  if (g_.FilterType == ftSuppress) {
    for (int k = g_.FixedRows(); k < g_.RowCount(); ++k)
      if (IsNodeContracted(k)) ExpandNode(g_.DisplToRealRow(k));
    return;
  }
  // Every row a contraction hid comes back; filter levels keep theirs.
  RestoreItems(HiddenItemsIn(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true));
  {
    NodeUpdate lock(g_);
    MarkInnerNodesExpanded(g_.FixedRows() - 1, g_.GetRowCountWithHidden());
  }
  NudgeSearchFooter();
  g_.CalcFooter(-1);
}

void TGridDataFeatures::ContractAllNodes() {
  if (g_.FilterType == ftSuppress) {
    for (int k = g_.FixedRows(); k < g_.RowCount(); ++k)
      if (IsNodeRow(k) && !IsNodeContracted(k)) ContractNode(g_.DisplToRealRow(k));
    return;
  }
  bool anyExpanded = false;
  for (int k = g_.FixedRows(); k < g_.RowCount() && !anyExpanded; ++k)
    anyExpanded = IsNodeRow(k) && !IsNodeContracted(k);
  if (!anyExpanded) return;
  {
    NodeUpdate lock(g_);
    ExpandAllNodes();
    for (int k = g_.RowCount() - 1; k >= g_.FixedRows(); --k)
      if (IsNodeRow(k)) ContractNode(g_.DisplToRealRow(k));
  }
  g_.UpdateCellControls(false);
  NudgeSearchFooter();
  g_.CalcFooter(-1);
}

void TGridDataFeatures::NudgeSearchFooter() {
  // The footer is placed anew when the grid's width changes.
  if (!g_.SearchFooter()->Visible()) return;
  g_.SetWidth(g_.Width() + 1);
  g_.SetWidth(g_.Width() - 1);
}

int TGridDataFeatures::GetParentNodeRow(int ARow) {
  if (nodeCount_ == 0) return -1;
  int result = -1, level = 65535;
  if (IsNodeRow(ARow)) {
    result = ARow;
    level = GetNodeLevel(ARow);
  }
  // A node's span counts its rows however they are hidden (by its own or an inner node's
  // contraction, or as hidden rows), so the block is compared in real rows. Walking up, each
  // shown row's real row follows from the one below it and the sorted hidden rows.
  const int first = std::min(ARow, g_.RowCount() - 1);
  if (first < g_.FixedRows()) return result;
  static const std::vector<int> none;
  const std::vector<int>& hidden = g_.HiddenRowCount() > 0 ? g_.HiddenRowCache() : none;
  const int realRow = g_.DisplToRealRow(ARow);
  int real = g_.DisplToRealRow(first);
  auto below = std::lower_bound(hidden.begin(), hidden.end(), real);
  for (int i = first; i >= g_.FixedRows(); --i) {
    if (i < first) {
      --real;
      while (below != hidden.begin() && *(below - 1) == real) {
        --below;
        --real;
      }
    }
    if (!IsNodeRow(i) || GetNodeLevel(i) >= level) continue;
    if (realRow < real + GetNodeSpan(i)) return i;
  }
  return result;
}

int TGridDataFeatures::GetTreeLineKind(int ARow) {
  if (IsNodeRow(ARow)) return 0;
  const int lastData = g_.RowCount() - g_.FixedFooters() - 1;
  if (ARow < lastData && RowNodeLevel(ARow + 1) >= RowNodeLevel(ARow)) return 2;
  return 1;
}

void TGridDataFeatures::InsertRowInNode(int ARealRow, int AtRow) {
  const int r = g_.RealToDisplRow(ARealRow);
  const int parent = IsNodeRow(r) ? r : GetParentNodeRow(r);
  int level = 1;
  if (parent >= 0) {
    ChangeNodeSpan(parent, 1);
    ChangeNodeAddedRowCount(parent, 1);
    ExpandNode(g_.DisplToRealRow(parent));
    level = GetNodeLevel(parent);
    int current = parent, currentLevel = level;
    while (currentLevel > 1 && current > g_.FixedRows()) {
      const int up = GetParentNodeRow(current - 1);
      if (up < 0) break;
      current = up;
      if (GetNodeLevel(up) >= currentLevel) continue;
      ChangeNodeSpan(up, 1);
      ChangeNodeAddedRowCount(up, 1);
      ExpandNode(g_.DisplToRealRow(up));
      currentLevel = GetNodeLevel(up);
    }
  }
  const int nodeRow = g_.RealToDisplRow(ARealRow);
  int at = nodeRow + AtRow;
  if (IsNodeRow(nodeRow) && AtRow == 0) {
    at = nodeRow + 1;
    InsertRows(at, 1, true);
    // The node row's texts and, from column 1 on, its cell objects move into the new row.
    for (int c = 0; c < g_.GetAllColCount(); ++c) {
      g_.SetPlainCell(c, at, g_.GetPlainCell(c, nodeRow));
      g_.SetPlainCell(c, nodeRow, "");
      if (c >= 1 && c != g_.CellNode()->NodeColumn()) {
        g_.SetObjects(c, at, g_.Objects(c, nodeRow));
        g_.SetObjects(c, nodeRow, nullptr);
        if (TCellProperties* p = g_.GetExistingCellProperties(c, at)) p->OwnerRow = at;
      }
    }
  } else {
    InsertRows(std::min(at, g_.RowCount()), 1, true);
  }
  if (parent >= 0) g_.GetCellProperties(g_.CellNode()->NodeColumn(), std::min(at, g_.RowCount() - 1))->NodeLevel = level;
}

void TGridDataFeatures::RemoveRowInNode(int ARealRow) {
  // A node row's node goes first: the rows it held (folded ones too) stay, in the nodes around it.
  if (IsNodeRow(g_.RealToDisplRow(ARealRow))) RemoveNode(ARealRow);
  const int r = g_.RealToDisplRow(ARealRow);
  int parent = GetParentNodeRow(r);
  if (parent >= 0 && parent != r) {
    const int depth = GetNodeLevel(parent);
    if (GetNodeSpan(parent) > 1) {
      ChangeNodeSpan(parent, -1);
      ChangeNodeAddedRowCount(parent, -1);
    }
    for (;;) {
      ExpandNode(g_.DisplToRealRow(parent));
      if (GetNodeLevel(parent) <= 1 || parent <= g_.FixedRows()) break;
      // The node around this one (a nested node row's parent), not the one of the row above,
      // which may be a sibling's.
      parent = GetParentNodeRow(parent);
      if (parent < 0 || GetNodeLevel(parent) >= depth) break;
      if (GetNodeSpan(parent) > 1) {
        ChangeNodeSpan(parent, -1);
        ChangeNodeAddedRowCount(parent, -1);
      }
    }
  }
  RemoveRowsWithControls(g_.RealToDisplRow(ARealRow), 1);
  g_.SetMaxRowCount(std::max(0, g_.MaxRowCount() - 1));
  FreeHiddenRowCache();
}

void TGridDataFeatures::InsertRowOutsideNodes(int ARealRow) {
  // The hidden rows after it move one real row down with the insertion.
  InsertRows(std::min(g_.RealToDisplRow(ARealRow), g_.RowCount()), 1, true);
}

void TGridDataFeatures::RemoveRowOutsideNodes(int ARow) {
  RemoveRows(ARow, 1);
  g_.SetMaxRowCount(std::max(0, g_.MaxRowCount() - 1));
}
