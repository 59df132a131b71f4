/*
 * Carries out changes to the sort, filter, grouping and node settings and passes on those that
 * others must hear of. Sort, filter-row and node settings hold a plain pointer to the grid and ask
 * it to repaint, while the filter drop-down reports through OnChange and the grouping settings
 * hold neither link. Each Assign casts its source first and does nothing when that is null or of
 * another class. Glyphs, the font and the name list are copied into objects the target already
 * owns, so no ownership passes between two settings objects.
 */
#include "ui/grid/data_settings.h"

#include "ui/grid/base_grid.h"
#include "ui/grid/grid_settings_host.h"

// --- sorting

TSortSettings::TSortSettings(TBaseGrid* AGrid)
    : grid_(AGrid), upGlyph_(std::make_unique<TBitmap>()), downGlyph_(std::make_unique<TBitmap>()),
      indexUpGlyph_(std::make_unique<TBitmap>()), indexDownGlyph_(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

void TSortSettings::SetColumn(int Value) {
  if (fColumn == Value) return;
  fColumn = Value;
  // One row is enough here, where SetShow repaints the whole grid. SetRow lets negative numbers
  // through, so the test keeps a row such as -1 from reaching InvalidateRow.
  if (fRow >= 0 && grid_) grid_->InvalidateRow(fRow);
}

void TSortSettings::SetShow(bool Value) {
  if (fShow == Value) return;
  fShow = Value;
  if (grid_) grid_->Invalidate();
}

void TSortSettings::SetRow(int Value) {
  // Without a grid there is no fixed row count to compare with, so every value is refused. With
  // two fixed rows, 0 and 1 pass and 2 throws, before fRow has changed.
  if (!grid_ || Value >= grid_->FixedRows())
    throw EQvGridError("Sort row should be smaller than number of fixed rows");
  fRow = Value;
}

void TSortSettings::SetHeader(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  // Only the last fixed row is repainted: row 1 when there are two. With no fixed rows the
  // subtraction would give -1, hence the test.
  if (grid_ && grid_->FixedRows() > 0) grid_->InvalidateRow(grid_->FixedRows() - 1);
}

TSortStyle TSortSettings::StartFormat() const {
  // The order decides: AutoFormat wins over IgnoreCase, and IgnoreCase over DefaultFormat. A
  // DefaultFormat of ssNumeric therefore takes effect only once both flags are off.
  if (fAutoFormat) return ssAutomatic;
  if (fIgnoreCase) return ssAlphaNoCase;
  return fDefaultFormat;
}

void TSortSettings::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TSortSettings*>(Source);
  if (!src) return;
  QV_COPY(AutoSortForGrouping);
  QV_COPY(AutoColumnMerge);
  QV_COPY(DefaultFormat);
  QV_COPY(Column);
  QV_COPY(Show);
  QV_COPY(IndexShow);
  QV_COPY(IndexColor);
  QV_COPY(IndexSortKey);
  QV_COPY(Full);
  QV_COPY(SingleColumn);
  QV_COPY(IgnoreBlanks);
  QV_COPY(BlankPos);
  QV_COPY(AutoFormat);
  QV_COPY(Direction);
  // Copying into the existing bitmaps keeps references handed out earlier by UpGlyph() and its
  // siblings valid.
  upGlyph_->Assign(*src->upGlyph_);
  downGlyph_->Assign(*src->downGlyph_);
  indexUpGlyph_->Assign(*src->indexUpGlyph_);
  indexDownGlyph_->Assign(*src->indexDownGlyph_);
  QV_COPY(InitSortDirection);
  QV_COPY(FixedCols);
  QV_COPY(NormalCellsOnly);
  QV_COPY(Row);
  QV_COPY(UndoSort);
  QV_COPY(HeaderColor);
  QV_COPY(HeaderColorTo);
  QV_COPY(HeaderMirrorColor);
  QV_COPY(HeaderMirrorColorTo);
}

// --- filter drop-down

TFilterDropDown::TFilterDropDown(bool PlacedInDesigner)
    : font_(std::make_unique<TFont>()), glyph_(std::make_unique<TBitmap>()),
      glyphActive_(std::make_unique<TBitmap>()) {
  // Only a newly placed grid gets these captions; otherwise both texts keep the defaults declared
  // in the header.
  if (PlacedInDesigner) {
    fTextChecked = "Checked";
    fTextUnChecked = "Unchecked";
  }
}

TFilterDropDown::~TFilterDropDown() = default;

void TFilterDropDown::SetGlyph(const TBitmap& Value) {
  glyph_->Assign(Value);
  // Raised after the copy, so a handler already sees the new glyph. There is no test for an equal
  // bitmap: each call notifies.
  if (OnChange) OnChange(this);
}

void TFilterDropDown::SetGlyphActive(const TBitmap& Value) {
  glyphActive_->Assign(Value);
  if (OnChange) OnChange(this);
}

void TFilterDropDown::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFilterDropDown*>(Source);
  if (!src) return;
  QV_COPY(CaseSensitive);
  QV_COPY(Color);
  QV_COPY(ColumnWidth);
  font_->Assign(*src->font_);
  QV_COPY(Height);
  QV_COPY(Width);
  // Going straight to the bitmaps, past SetGlyph and SetGlyphActive, means these two copies do not
  // raise OnChange.
  glyph_->Assign(*src->glyph_);
  glyphActive_->Assign(*src->glyphActive_);
  QV_COPY(TextChecked);
  QV_COPY(TextUnChecked);
  QV_COPY(IgnoreHTML);
  QV_COPY(Method);
}

// --- filter row

TFilterEdit::TFilterEdit(TBaseGrid* AGrid) : grid_(AGrid), typeNames_(std::make_unique<TStringList>()) {
  // The names are added in this order, from "Starts with" at index 0 to "Clear" at index 8.
  for (const char* name : {"Starts with", "Ends with", "Contains", "Not contains", "Equal",
                           "Not equal", "Larger than", "Smaller than", "Clear"})
    typeNames_->Add(name);
}

TFilterEdit::~TFilterEdit() = default;

void TFilterEdit::Changed() {
  if (grid_) grid_->Invalidate();
}

void TFilterEdit::SetEnabled(bool Value) {
  if (fEnabled == Value) return;
  // The flag changes before the grid is touched, so calls made from here on already read the new
  // state. Without a grid the flag is all that changes.
  fEnabled = Value;
  if (!grid_) return;
  grid_->Invalidate();
  // Switching on and switching off both empty the filter row, fixed columns included, in the row
  // fRow holds at this moment.
  for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetCells(c, fRow, "");
  // The host is told last, when the filter cells are already empty. A grid that does not implement
  // the interface is passed over.
  if (auto* host = dynamic_cast<IGridSettingsHost*>(grid_)) host->FilterEditSwitched(Value);
}

void TFilterEdit::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFilterEdit*>(Source);
  if (!src) return;
  QV_COPY(Enabled);
  QV_COPY(Row);
  QV_COPY(Color);
  QV_COPY(Columns);
  typeNames_->Assign(src->typeNames_.get());
  QV_COPY(CaseSensitive);
  QV_COPY(AutoHotKey);
}

// --- grouping

void TGrouping::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TGrouping*>(Source);
  if (!src) return;
  QV_COPY(MergeHeader);
  QV_COPY(MergeSummary);
  QV_COPY(HeaderColor);
  QV_COPY(HeaderColorTo);
  QV_COPY(SummaryColor);
  QV_COPY(SummaryColorTo);
  QV_COPY(HeaderTextColor);
  QV_COPY(SummaryTextColor);
  QV_COPY(HeaderUnderline);
  QV_COPY(SummaryLine);
  QV_COPY(ShowGroupCount);
  QV_COPY(GroupCountFormat);
  QV_COPY(AutoSelectGroup);
  QV_COPY(AutoCheckGroup);
}

// --- nodes

TCellNode::TCellNode(TBaseGrid* AGrid)
    : grid_(AGrid), expandGlyph_(std::make_unique<TBitmap>()), contractGlyph_(std::make_unique<TBitmap>()) {}

TCellNode::~TCellNode() = default;

void TCellNode::Changed() {
  if (grid_) grid_->Invalidate();
}

void TCellNode::SetNodeColumn(int Value) {
  if (fNodeColumn == Value) return;
  // The equal-value test comes first, so setting the current column again is accepted even while
  // nodes exist.
  if (grid_ && grid_->HasNodes()) throw EQvGridError("Cannot change node column when grid has nodes");
  fNodeColumn = Value;
}

void TCellNode::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TCellNode*>(Source);
  if (!src) return;
  QV_COPY(Color);
  QV_COPY(ExpandOne);
  QV_COPY(NodeType);
  QV_COPY(NodeColor);
  QV_COPY(NodeColumn);
  QV_COPY(NodeIndent);
  expandGlyph_->Assign(*src->expandGlyph_);
  contractGlyph_->Assign(*src->contractGlyph_);
  QV_COPY(ShowTree);
  QV_COPY(ShowTreeFull);
  QV_COPY(TreeColor);
}
