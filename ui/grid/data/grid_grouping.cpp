// Grouping: the rows sorted by one column get a header row before each run of equal values, made
// a node spanning the run, optional summary rows after the groups, and the column leaves the
// grid (its width and header and footer texts kept for ungrouping). Sub-groups split the groups
// further by another column. Grouping runs without giving pending messages a turn, so no handler
// can sort, edit or free the grid while the rows are being rearranged.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Set while the grouped column leaves the grid or comes back, whatever the step throws.
struct GroupedColumnMoving {
  explicit GroupedColumnMoving(bool& Flag) : flag(Flag) { flag = true; }
  ~GroupedColumnMoving() { flag = false; }
  GroupedColumnMoving(const GroupedColumnMoving&) = delete;
  GroupedColumnMoving& operator=(const GroupedColumnMoving&) = delete;
  bool& flag;
};

const std::string kSentinel = "\xff\xfe";

TColor AsRGB(TColor C, bool Convert) {
  return Convert && C != clNone ? static_cast<TColor>(ColorToRGB(C)) : C;
}

// The real column of a group header's text, counted with the grouped column in the grid (ColCount
// counts the real columns, hidden ones too): the first one that is left once the grouped column is
// out (column 1 after the removal); in a grid of two columns grouped by the last, column 0 is all
// that is left.
int HeaderTextColumn(int GroupCol, int ColCount) {
  const int col = GroupCol == 1 ? 2 : 1;
  return col < ColCount ? col : 0;
}

// Moves the node marks (node graphics and levels, with Nodes) and the summary marks (with
// Summaries) of every row from column From to column To, so that they stay in their column
// while a grouped column at From leaves the grid or comes back before them.
void MoveGroupMarks(TQvStringGrid& G, int From, int To, bool Nodes, bool Summaries) {
  if (From < 0 || To < 0 || From >= G.GetAllColCount() || To >= G.GetAllColCount()) return;
  for (int r = 0; r < G.RowCount(); ++r) {
    TCellProperties* p = G.GetExistingCellProperties(From, r);
    if (!p) continue;
    const auto* graphic = dynamic_cast<const TCellGraphic*>(p->Graphic);
    const bool mark = graphic && ((Nodes && graphic->CellType() == ctNode) ||
                                  (Summaries && graphic->CellType() == ctSummary));
    if (!mark && !(Nodes && p->NodeLevel != 0)) continue;
    TCellProperties* q = G.GetCellProperties(To, r);
    if (!q) continue;
    if (mark) std::swap(p->Graphic, q->Graphic);
    if (Nodes) std::swap(p->NodeLevel, q->NodeLevel);
  }
}

}  // namespace

// The update lock and the busy flag for one grouping operation, released also on failure.
class TGridDataFeatures::TGroupingRun {
public:
  explicit TGroupingRun(TGridDataFeatures& F) : f_(F) {
    f_.g_.BeginUpdate();
    f_.groupingBusy_ = true;
  }
  ~TGroupingRun() {
    f_.groupingBusy_ = false;
    f_.g_.EndUpdate();
    f_.NudgeSearchFooter();
  }
  TGroupingRun(const TGroupingRun&) = delete;
  TGroupingRun& operator=(const TGroupingRun&) = delete;

private:
  TGridDataFeatures& f_;
};

void TGridDataFeatures::ColourGroupRow(int ARow, bool Header, bool Convert, int MergedCol) {
  const TGrouping& gr = *g_.Grouping();
  const TColor color = AsRGB(Header ? gr.HeaderColor() : gr.SummaryColor(), Convert);
  const TColor colorTo = AsRGB(Header ? gr.HeaderColorTo() : gr.SummaryColorTo(), Convert);
  const TColor text = AsRGB(Header ? gr.HeaderTextColor() : gr.SummaryTextColor(), Convert);
  const bool merged = Header ? gr.MergeHeader() : gr.MergeSummary();
  if (merged) {
    const int col = MergedCol >= 0 ? MergedCol : std::max(1, g_.FixedCols());
    if (color != clNone) g_.SetCellColor(col, ARow, color);
    if (colorTo != clNone) g_.SetCellColorTo(col, ARow, colorTo);
    if (text != clNone) g_.SetCellFontColor(col, ARow, text);
    return;
  }
  if (color != clNone) g_.SetRowColor(ARow, color);
  if (colorTo != clNone) g_.SetRowColorTo(ARow, colorTo);
  if (text != clNone) g_.SetRowFontColor(ARow, text);
}

void TGridDataFeatures::ResetGroupRowColours(int ARow, bool Header, int MergedCol) {
  const TGrouping& gr = *g_.Grouping();
  const bool merged = Header ? gr.MergeHeader() : gr.MergeSummary();
  if (merged) {
    g_.SplitCells(MergedCol >= 0 ? MergedCol : std::max(1, g_.FixedCols()), ARow);
    return;
  }
  if ((Header ? gr.HeaderColor() : gr.SummaryColor()) != clNone) g_.SetRowColor(ARow, clNone);
  if ((Header ? gr.HeaderColorTo() : gr.SummaryColorTo()) != clNone) g_.SetRowColorTo(ARow, clNone);
}

void TGridDataFeatures::InsertSummaryRow(int ARow, bool Convert) {
  InsertRows(ARow, 1, true);
  MakeSummaryRow(g_.DisplToRealRow(ARow));
  ColourGroupRow(ARow, false, Convert);
}

void TGridDataFeatures::Group(int ACol) {
  // The group headers need a column that stays. ACol is a real column, hidden columns counted.
  if (ACol < g_.FixedCols() || ACol >= g_.GetAllColCount() || g_.ColCount() < 2) return;
  if (groupColumn_ >= 0) UnGroup();
  if (g_.RowCount() - g_.FixedFooters() <= g_.FixedRows()) return;
  if (ACol < g_.ColumnSize()->StretchColumn()) g_.ColumnSize()->SetStretchColumn(g_.ColumnSize()->StretchColumn() - 1);
  const int footerOffset = g_.FloatingFooter()->Visible() && g_.FloatingFooter()->FooterStyle() == fsFixedLastRow ? 2 : 1;
  std::vector<int> levels;
  {
    TGroupingRun run(*this);
    // Rows out of the grid are grouped with the others, each by its own value: they come back
    // first, and each filter level takes its rows out again once the groups stand.
    levels = BringBackRowsForUngroup();
    groupColumn_ = ACol;
    keptWidth_ = g_.RealColWidth(ACol);
    keptHeader_ = g_.FixedRows() > 0 ? g_.GetPlainCell(ACol, 0) : std::string();
    keptFooter_ = g_.FixedFooters() > 0 ? g_.GetPlainCell(ACol, g_.RowCount() - 1) : std::string();
    const int headerCol = HeaderTextColumn(ACol, g_.GetAllColCount());
    const std::vector<int> from = SortForGrouping(ACol, !levels.empty());
    BuildGroups(ACol, headerCol);
    if (!levels.empty()) levels = LevelsOfGroupedRows(levels, from);
    MoveMarksOutOfGroupColumn(ACol);
    keptFixedCols_ = g_.TBaseGrid::FixedCols();
    {
      GroupedColumnMoving moving(groupedColumnOutOrBack_);
      RemoveCols(ACol, 1);
    }
    ConditionsFollowGroupedColumn(ACol, false);
    groupedFixedCols_ = g_.TBaseGrid::FixedCols();
    MergeGroupHeaders(footerOffset);
  }
  HideLevelsAgain(levels);
  if (g_.CellNode()->ExpandOne())
    for (int r = g_.FixedRows(); r < g_.RowCount(); ++r)
      if (IsNodeRow(r)) {
        ExpandNode(g_.DisplToRealRow(r));
        break;
      }
  if (g_.Row() >= g_.RowCount() || g_.Col() >= g_.ColCount()) g_.SelectSingleCell(g_.FixedCols(), g_.FixedRows());
  g_.SetCurrentRow(g_.FixedRows());
}

std::vector<int> TGridDataFeatures::SortForGrouping(int ACol, bool Track) {
  // The initial row order moves with the rows through every sort: set to the rows' numbers, it
  // names where each row stood, and then takes the order the sort would have given it.
  TIntList& order = *g_.InitialRowOrder();
  std::vector<int> kept;
  if (Track) {
    if (order.Count() == g_.RowCount())
      for (int i = 0; i < order.Count(); ++i) kept.push_back(order.Items(i));
    ResetRowOrder();
  }
  if (g_.SortSettings()->AutoSortForGrouping()) {
    g_.SortSettings()->SetColumn(ACol);
    SortAllRowsByColumn(ACol);
  }
  std::vector<int> from;
  if (!Track) return from;
  for (int i = 0; i < order.Count(); ++i) from.push_back(order.Items(i));
  if (kept.size() == from.size())
    for (int i = 0; i < order.Count(); ++i) order.SetItem(i, kept[static_cast<std::size_t>(from[static_cast<std::size_t>(i)])]);
  return from;
}

std::vector<int> TGridDataFeatures::LevelsOfGroupedRows(const std::vector<int>& Levels, const std::vector<int>& From) {
  // The data rows keep their order among the header and summary rows put in between.
  std::vector<int> levels(static_cast<std::size_t>(g_.RowCount()), 0);
  int sorted = g_.FixedRows();
  for (int r = g_.FixedRows(); r <= g_.RowCount() - g_.FixedFooters() - 1; ++r) {
    if (IsNodeRow(r) || IsSummaryRow(r)) continue;
    const int was = sorted < static_cast<int>(From.size()) ? From[static_cast<std::size_t>(sorted)] : sorted;
    ++sorted;
    if (was >= 0 && was < static_cast<int>(Levels.size())) levels[static_cast<std::size_t>(r)] = Levels[static_cast<std::size_t>(was)];
  }
  return levels;
}

void TGridDataFeatures::BuildGroups(int ACol, int HeaderCol) {
  const bool summary = g_.Grouping()->Summary();
  const int fixed = g_.FixedRows();
  std::string last = kSentinel;
  int header = -1;
  int b = fixed;
  for (; b <= g_.RowCount() - g_.FixedFooters() - 1; ++b) {
    const std::string value = g_.GetPlainCell(ACol, b);
    if (value != last) {
      if (header != -1) {
        if (header > fixed && summary) {
          InsertSummaryRow(header, true);
          AddNode(g_.DisplToRealRow(header + 1), b - header);
          ++b;
        } else {
          AddNode(g_.DisplToRealRow(header), b - header);
        }
      }
      InsertRows(b, 1, true);
      g_.SetCells(HeaderCol, b, value);
      ColourGroupRow(b, true, true);
      header = b;
      ++b;
    }
    if (b < g_.RowCount() - 1) last = g_.GetPlainCell(ACol, b);
  }
  if (header == -1) {
    AddNode(g_.DisplToRealRow(fixed), b - 1);
  } else {
    if (header > fixed && summary) {
      InsertSummaryRow(header, true);
      ++header;
      ++b;
    }
    AddNode(g_.DisplToRealRow(header), b - header);
    ColourGroupRow(header, true, false);
  }
  if (summary) InsertSummaryRow(std::min(b, g_.RowCount()), false);
}

void TGridDataFeatures::MergeGroupHeaders(int FooterOffset) {
  const TGrouping& gr = *g_.Grouping();
  const bool mergeSummary = gr.MergeSummary() && gr.Summary();
  if (!gr.MergeHeader() && !mergeSummary) return;
  const int last = g_.ColCount() - 1;
  for (int r = g_.FixedRows(); r < g_.RowCount(); ++r) {
    if (gr.MergeHeader() && IsNodeRow(r) && last >= 1) {
      g_.MergeCells(1, r, last, 1);
      ColourGroupRow(r, true, true);
    } else if (mergeSummary && last >= 1 &&
               ((r + 1 < g_.RowCount() && IsNodeRow(r + 1)) || r == g_.RowCount() - FooterOffset)) {
      g_.MergeCells(1, r, last, 1);
      ColourGroupRow(r, false, false);
    }
  }
}

// The nodes and summary marks keep their place while the grouped column is out. Nodes in a
// column right of it go left with their column, the node column with them. When the grouped
// column holds the marks, they step into the column that takes its place, the next one; the
// grouped column being the last, the nodes step into the column before it, which becomes the node
// column, so the group headers' glyphs stay at the grid's right end where the user put them.
// While grouped, the node column follows its column through column moves.
void TGridDataFeatures::MoveMarksOutOfGroupColumn(int ACol) {
  TCellNode& node = *g_.CellNode();
  const int nodeCol = node.NodeColumn();
  const bool lentLeft = nodeCol == ACol && ACol == g_.GetAllColCount() - 1 && ACol > 0;
  groupedNodeColumn_ = nodeCol == ACol ? ACol : -1;
  if (lentLeft) MoveGroupMarks(g_, ACol, ACol - 1, true, false);
  if (nodeCol > ACol || lentLeft) node.fNodeColumn = nodeCol - 1;
  const bool nodesOut = nodeCol == ACol && !lentLeft;
  if (nodesOut || ACol == 0) MoveGroupMarks(g_, ACol, ACol + 1, nodesOut, ACol == 0);
}

// ACol is back. The nodes are in the column the node column names, counted without ACol: wherever
// column moves took it, that column is the node column again, unless the grouped column was the
// node column: then the nodes come back to the grouped column's place.
void TGridDataFeatures::MoveMarksBackToGroupColumn(int ACol) {
  TCellNode& node = *g_.CellNode();
  const int grouped = std::exchange(groupedNodeColumn_, -1);
  const int holder = node.NodeColumn() >= ACol ? node.NodeColumn() + 1 : node.NodeColumn();
  const int target = grouped >= 0 ? grouped : holder;
  if (ACol == 0) MoveGroupMarks(g_, 1, 0, false, true);
  if (holder != target) MoveGroupMarks(g_, holder, target, true, false);
  node.fNodeColumn = target;
}

int TGridDataFeatures::GroupHeaderColumn() const {
  // Grouping wrote them into HeaderTextColumn of the grid that still had the grouped column.
  const int header = HeaderTextColumn(groupColumn_, g_.GetAllColCount() + 1);
  return header > groupColumn_ ? header - 1 : header;
}

void TGridDataFeatures::GroupFollowsColumnShift(int At, int Count) {
  if (groupColumn_ < 0 || groupedColumnOutOrBack_ || Count == 0) return;
  const int headerBefore = GroupHeaderColumn();
  // The columns are numbered as in the grouped grid; one inserted at the grouped column's place
  // goes after it.
  if (Count > 0 && At < groupColumn_) groupColumn_ += Count;
  if (Count < 0) groupColumn_ -= std::max(0, std::min(At - Count, groupColumn_) - At);
  if (groupedNodeColumn_ >= 0) groupedNodeColumn_ = groupColumn_;
  const int headerAfter = GroupHeaderColumn();
  if (Count > 0) {
    // The columns moved already: the texts stand where their column went.
    g_.ExchangeNodeRowTexts(headerBefore >= At ? headerBefore + Count : headerBefore, headerAfter);
    return;
  }
  // The column that will stand at the header column once the removed ones are gone takes the
  // texts before they go.
  const int removed = -Count;
  g_.ExchangeNodeRowTexts(headerBefore, headerAfter < At ? headerAfter : headerAfter + removed);
}

void TGridDataFeatures::ConditionsFollowGroupedColumn(int ACol, bool Back) {
  auto follow = [ACol, Back](int Column) {
    if (Back) return Column == kGroupedOutColumn ? ACol : Column >= ACol ? Column + 1 : Column;
    return Column == ACol ? kGroupedOutColumn : Column > ACol ? Column - 1 : Column;
  };
  TFilter& filter = *g_.Filter();
  for (int i = 0; i < filter.Count(); ++i) {
    TFilterData* item = filter.Items(i);
    if (const int column = follow(item->Column()); column != item->Column()) item->SetColumn(column);
  }
  for (std::vector<TConditionCopy>& level : levelConditions_)
    for (TConditionCopy& condition : level) condition.Column = follow(condition.Column);
  SearchColumnFollowsGroupedColumn(ACol, Back);
}

// The search footer's column keeps naming its data column too. The grouped column itself cannot
// be searched while it is out: the footer searches every column then, and names it again once the
// column is back.
void TGridDataFeatures::SearchColumnFollowsGroupedColumn(int ACol, bool Back) {
  TSearchFooter& footer = *g_.SearchFooter();
  const int column = footer.SearchColumn();
  if (Back) {
    if (std::exchange(searchColumnGroupedOut_, false) && column == -1)
      footer.SetSearchColumn(ACol);
    else if (column >= ACol)
      footer.SetSearchColumn(column + 1);
    return;
  }
  searchColumnGroupedOut_ = column == ACol;
  if (column == ACol)
    footer.SetSearchColumn(-1);
  else if (column > ACol)
    footer.SetSearchColumn(column - 1);
}

std::vector<int> TGridDataFeatures::BringBackRowsForUngroup() {
  // Empty while no filter level holds a row: nothing goes out again then.
  std::vector<int> levels;
  TGridItems& store = *g_.HiddenRowItems();
  if (store.Count() == 0) return levels;
  for (int i = 0; i < store.Count(); ++i) {
    const TGridItem* item = store.Items(i);
    if (item->Level() <= 0 || item->Idx() < 0 || item->Idx() >= g_.GetRowCountWithHidden()) continue;
    if (levels.empty()) levels.assign(static_cast<std::size_t>(g_.GetRowCountWithHidden()), 0);
    levels[static_cast<std::size_t>(item->Idx())] = item->Level();
  }
  const int count = filterLevels_;
  UnHideAllRows();
  filterLevels_ = count;
  return levels;
}

void TGridDataFeatures::HideLevelsAgain(const std::vector<int>& Levels) {
  if (Levels.empty()) return;
  const int count = filterLevels_;
  for (int level = 1; level <= count; ++level) {
    // HideRowsAsLevel puts its rows on the level above the count.
    filterLevels_ = level - 1;
    std::vector<int> rows, reals;
    for (std::size_t r = 0; r < Levels.size(); ++r)
      if (Levels[r] == level) reals.push_back(static_cast<int>(r));
    for (const int real : reals) rows.push_back(g_.RealToDisplRow(real));
    if (!rows.empty()) HideRowsAsLevel(rows, reals);
  }
  filterLevels_ = count;
}

void TGridDataFeatures::UnGroup() {
  if (groupColumn_ < 0) return;
  // The walk below gives every data row its group's value and takes every header and summary
  // row out, those a filter level or HideRows took out too: every row comes back for it, and
  // each filter level takes its rows out again afterwards (Levels: each real row's level).
  std::vector<int> levels = BringBackRowsForUngroup();
  const bool expandOne = g_.CellNode()->ExpandOne();
  g_.CellNode()->SetExpandOne(false);
  ExpandAllNodes();
  const int col = groupColumn_;
  {
    GroupedColumnMoving moving(groupedColumnOutOrBack_);
    InsertCols(col, 1);
  }
  ConditionsFollowGroupedColumn(col, true);
  // Fixed columns the grid gave up while no other column was left come back with the column.
  if (g_.TBaseGrid::FixedCols() == groupedFixedCols_ && keptFixedCols_ > groupedFixedCols_ && keptFixedCols_ < g_.ColCount())
    g_.SetFixedCols(keptFixedCols_);
  g_.SetColWidths(g_.RealToDisplCol(col), keptWidth_);
  if (col < g_.ColumnSize()->StretchColumn()) g_.ColumnSize()->SetStretchColumn(g_.ColumnSize()->StretchColumn() + 1);
  if (g_.FixedRows() > 0) g_.SetCells(col, 0, keptHeader_);
  if (g_.FixedFooters() > 0) g_.SetCells(col, g_.RowCount() - 1, keptFooter_);
  MoveMarksBackToGroupColumn(col);
  const int headerCol = HeaderTextColumn(col, g_.GetAllColCount());
  {
    TGroupingRun run(*this);
    // The header and summary rows go as they stand: a filter that is on judges no row again in
    // the middle of the walk.
    struct RemovingAsTheyStand {
      bool& flag;
      bool was;
      ~RemovingAsTheyStand() { flag = was; }
    } asTheyStand{removingFiltered_, removingFiltered_};
    removingFiltered_ = true;
    std::string value;
    const bool summary = g_.Grouping()->Summary();
    for (int b = g_.FixedRows(); b <= g_.RowCount() - g_.FixedFooters() - 1;) {
      if (!IsNodeRow(b)) {
        if (!IsSummaryRow(b)) g_.SetCells(col, b, value);
        else if (summary) {
          // A summary row without a header before it (the grid's last one) goes too.
          ResetGroupRowColours(b, false);
          RemoveRows(b, 1);
          if (!levels.empty()) levels.erase(levels.begin() + b);
          continue;
        }
        ++b;
        continue;
      }
      const int span = GetNodeSpan(b);
      if (summary && b + span < g_.RowCount() && IsSummaryRow(b + span)) {
        ResetGroupRowColours(b + span, false);
        RemoveRows(b + span, 1);
        if (!levels.empty()) levels.erase(levels.begin() + b + span);
      }
      value = g_.GetPlainCell(headerCol, b);
      RemoveNode(g_.DisplToRealRow(b));
      ResetGroupRowColours(b, true);
      RemoveRows(b, 1);
      if (!levels.empty()) levels.erase(levels.begin() + b);
    }
  }
  HideLevelsAgain(levels);
  groupColumn_ = -1;
  g_.CellNode()->SetExpandOne(expandOne);
  g_.Invalidate();
}

void TGridDataFeatures::SubGroupByColumn(int ACol) {
  if (ACol < g_.FixedCols() || ACol >= g_.GetAllColCount()) return;
  {
    TGroupingRun run(*this);
    groupColumn_ = ACol;
    keptWidth_ = g_.RealColWidth(ACol);
    keptHeader_ = g_.FixedRows() > 0 ? g_.GetCells(ACol, 0) : std::string();
    keptFooter_ = g_.FixedFooters() > 0 ? g_.GetCells(ACol, g_.RowCount() - 1) : std::string();
    BuildSubGroups(ACol, ACol + 1);
  }
  g_.SetCurrentRow(g_.FixedRows());
}

void TGridDataFeatures::BuildSubGroups(int ACol, int HeaderCol) {
  auto special = [this](int R) { return IsNodeRow(R) || IsSummaryRow(R); };
  std::string last = kSentinel;
  int sub = -1;
  int b = g_.FixedRows() + 1;
  while (b < g_.RowCount() - g_.FixedFooters()) {
    const std::string value = g_.GetCells(ACol, b);
    if (value != last || special(b)) {
      if (sub != -1 && !special(sub)) MakeSubGroupNode(sub, b - sub);
      // A group header or summary row closes the open sub-group and is passed by untouched.
      if (!special(b)) StartSubGroup(b, HeaderCol, value);
      sub = b;
      ++b;
    }
    if (b >= g_.RowCount() || special(b - 1)) {
      last = kSentinel;
    } else {
      last = g_.GetCells(ACol, b);
      g_.SetCells(ACol, b, "");
      ++b;
    }
  }
  if (sub == -1 || IsSummaryRow(sub)) return;
  if (!IsNodeRow(sub)) {
    MakeSubGroupNode(sub, b - sub);
    ColourGroupRow(sub, true, false, HeaderCol);
  }
  if (g_.Grouping()->Summary()) InsertSummaryRow(std::min(b, g_.RowCount()), false);
}

void TGridDataFeatures::StartSubGroup(int ARow, int HeaderCol, const std::string& Value) {
  InsertRowInNode(g_.DisplToRealRow(ARow), 0);
  g_.SetCells(HeaderCol, ARow, Value);
  const int last = g_.ColCount() - 1;
  if (g_.Grouping()->MergeHeader() && last > HeaderCol) g_.MergeCells(HeaderCol, ARow, last - HeaderCol + 1, 1);
  ColourGroupRow(ARow, true, true, HeaderCol);
}

void TGridDataFeatures::MakeSubGroupNode(int ARow, int Span) {
  AddNode(g_.DisplToRealRow(ARow), Span);
  if (TCellGraphic* graphic = NodeGraphic(ARow)) graphic->SetCellValue(groupColumn_);
}

bool TGridDataFeatures::HasGroupLevel(int ACol) const {
  for (int r = g_.FixedRows(); r < g_.RowCount() - g_.FixedFooters(); ++r)
    if (const TCellGraphic* graphic = NodeGraphic(r); graphic && static_cast<int>(graphic->CellValue()) == ACol)
      return true;
  return false;
}

void TGridDataFeatures::RemoveGroupLevel(int ACol) {
  ExpandAllNodes();
  // Without a level for the column there are no values to give back: its cells stay as they are.
  if (ACol < g_.FixedCols() || ACol >= g_.ColCount() || !HasGroupLevel(ACol)) return;
  TGroupingRun run(*this);
  std::string value;
  for (int b = g_.FixedRows(); b <= g_.RowCount() - g_.FixedFooters() - 1;) {
    TCellGraphic* graphic = NodeGraphic(b);
    if (graphic && static_cast<int>(graphic->CellValue()) == ACol) {
      value = g_.GetCells(ACol + 1, b);
      RemoveNode(g_.DisplToRealRow(b));
      // A sub-header is merged from the column after the sub-grouped one.
      ResetGroupRowColours(b, true, ACol + 1);
      RemoveRowInNode(g_.DisplToRealRow(b));
      continue;
    }
    if (!graphic && !IsSummaryRow(b)) g_.SetCells(ACol, b, value);
    ++b;
  }
}

void TGridDataFeatures::MergeGroupRows() {
  const TGrouping& gr = *g_.Grouping();
  const int last = g_.ColCount() - 1;
  for (int r = g_.FixedRows(); r < g_.RowCount(); ++r)
    if (((gr.MergeHeader() && IsNodeRow(r)) || (gr.MergeSummary() && IsSummaryRow(r))) && last > g_.FixedCols())
      g_.MergeCells(g_.FixedCols(), r, last - g_.FixedCols() + 1, 1);
}

void TGridDataFeatures::UnmergeGroupRows() {
  const TGrouping& gr = *g_.Grouping();
  for (int r = g_.FixedRows(); r < g_.RowCount(); ++r)
    if ((gr.MergeHeader() && IsNodeRow(r)) || (gr.MergeSummary() && IsSummaryRow(r)))
      for (int c = 0; c < g_.ColCount(); ++c) g_.SplitCells(c, r);
}
