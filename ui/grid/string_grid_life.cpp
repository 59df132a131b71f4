// The string grid's lifecycle: construction with its defaults and owned objects, destruction,
// copying from another grid, the steps after loading and after the window exists, integral
// height and the wheel's line count.
#include <algorithm>

#include "platform/base/streams.h"
#include "platform/base/strings.h"
#include "platform/base/swallow.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/visual_styles.h"
#include "platform/gui/wheel_lines.h"
#include "platform/kernel/messages.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_balloon_window.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/output_settings.h"
#include "ui/grid/search_panel.h"
#include "platform/gui/hint_windows.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"
#include "ui/html/html_picture.h"
#include "ui/style/app_styler.h"
#include "ui/style/hint_info.h"
#include "ui/style/theme.h"

namespace {
// A grid placed anew on a form in the designer: its owner is designing and neither loading nor
// reading.
bool DroppedInDesigner(TComponent* AOwner) {
  // A null owner gives false, so a grid created in code without an owner never counts as dropped.
  return AOwner && AOwner->HasState(csDesigning) && !AOwner->HasState(csLoading);
}
}  // namespace

// The settings objects are built in the initialiser list because the body depends on them:
// WireSettings hangs handlers on them, and MakeFooterPanel needs data_. Several of them receive
// this while the grid is still under construction. No window exists yet; work that needs one waits
// for CreateWnd, and work that needs streamed properties waits for Loaded.
TQvStringGrid::TQvStringGrid(TComponent* AOwner)
    : TBaseGrid(AOwner),
      autoColor_(std::make_unique<TAutoColor>()),
      focusHelper_(std::make_unique<TFocusHelper>()),
      searchFooter_(std::make_unique<TSearchFooter>(DroppedInDesigner(AOwner))),
      floatingFooter_(std::make_unique<TFloatingFooter>(this)),
      printSettings_(std::make_unique<TPrintSettings>()),
      htmlSettings_(std::make_unique<THTMLSettings>()),
      sortSettings_(std::make_unique<TSortSettings>(this)),
      dragDropSettings_(std::make_unique<TDragDropSettings>(this)),
      dragScrollOptions_(std::make_unique<TDragScrollOptions>()),
      controlLook_(std::make_unique<TControlLook>(this)),
      navigation_(std::make_unique<TNavigation>()),
      columnSize_(std::make_unique<TColumnSize>(this)),
      cellNode_(std::make_unique<TCellNode>(this)),
      bands_(std::make_unique<TBands>()),
      sizeWhileTyping_(std::make_unique<TSizeWhileTyping>()),
      mouseActions_(std::make_unique<TMouseActions>()),
      grouping_(std::make_unique<TGrouping>()),
      backGround_(std::make_unique<TBackGround>(this)),
      progressAppearance_(std::make_unique<TGridProgressAppearance>()),
      syncGrid_(std::make_unique<TSyncGrid>(this)),
      balloon_(std::make_unique<TBalloonSettings>()),
      showModified_(std::make_unique<TShowModified>()),
      officeHint_(std::make_unique<TQvHintInfo>()),
      filterDropDown_(std::make_unique<TFilterDropDown>(DroppedInDesigner(AOwner))),
      filterEdit_(std::make_unique<TFilterEdit>(this)),
      hoverButtons_(std::make_unique<THoverButtons>(this)),
      fixedFont_(std::make_unique<TFont>()),
      rowIndicator_(std::make_unique<TBitmap>()),
      activeCellFont_(std::make_unique<TFont>()),
      columnHeaders_(std::make_unique<TStringList>()),
      rowHeaders_(std::make_unique<TStringList>()),
      lookupItems_(std::make_unique<TStringList>()),
      filterValues_(std::make_unique<TStringList>()),
      selectedCells_(std::make_unique<TCellList>()),
      selectedRows_(std::make_unique<TIntList>(0, 0)),
      mergedColumns_(std::make_unique<TIntList>(0, 0)),
      columnOrder_(std::make_unique<TIntList>(0, 0)),
      columnProportions_(std::make_unique<TIntList>(0, 0)),
      ignoredColumns_(std::make_unique<TIntList>(0, 0)),
      initialRowOrder_(std::make_unique<TIntList>(0, 0)),
      sortIndexes_(std::make_unique<TSortIndexList>(0, 0)),
      filter_(std::make_unique<TFilter>(this)),
      hiddenRows_(std::make_unique<TGridItems>()),
      cellControls_(std::make_unique<TQvControlList>()) {
  DroppedAtDesignTime = DroppedInDesigner(AOwner);
  // The data features first: the footer panel they make is the first object the grid keeps.
  data_ = MakeGridDataServices(*this);
  // Needs data_, which creates the panel.
  MakeFooterPanel();
  htmlPictureCache_ = std::make_unique<THTMLPictureCache>();
  // The grids' shared state is set up with the first grid and stays for the process.
  static const bool initialized = (InitializeGrids(), true);
  (void)initialized;
  fixedFont_->SetName("MS Sans Serif");
  fixedFont_->SetHeight(-11);
  fixedFont_->SetStyle(fsBold);
  activeCellFont_->SetStyle(fsBold);
  filterValues_->SetSorted(true);  // duplicates ignored
  // The handlers are attached after the fonts and the filter list have their defaults, so setting
  // those defaults calls nothing back into the half-built grid.
  WireSettings();

  SetRowCount(10);
  SetBounds(Left(), Top(), 400, 250);
  SetScrollBars(ssBoth);
  SetDefaultWordWrap(true);
  SetColCount(TBaseGrid::ColCount());
  SetDefaultRowHeight(22);
  // Read after the default height is set, so fixed rows start from the new default and not from
  // the engine's former one.
  fixedRowHeight_ = DefaultRowHeight();
  // Both counts are read past this class, from the engine. Loaded takes them again, since
  // streaming may have changed them.
  fixedRowsAsked_ = TBaseGrid::FixedRows();
  fixedColsAsked_ = TBaseGrid::FixedCols();
  borderColor_ = static_cast<TColor>(0xB99D7F);  // RGB (127, 157, 185)
  ScrollWidth = 17;
  // Comes last, so the editing part is given a grid whose settings, handlers and sizes are already
  // in place.
  editing_ = MakeGridEditing(*this);
}

// Routes changes in the owned settings back to the grid. The lambdas hold a bare this, so none of
// them may be called once the grid is gone; the destructor sets destroying_ and detaches those of
// the lists and fonts it names.
void TQvStringGrid::WireSettings() {
  // Shared by the settings whose change needs no more than a full repaint. The members outlive the
  // destructor's body, hence the test of destroying_.
  auto repaint = [this](TObject*) {
    if (!destroying_) Invalidate();
  };
  // A font's handler takes a TFont& where the other settings pass a TObject*, so the shared lambda
  // above does not fit.
  fixedFont_->OnChange = [this](TFont&) {
    if (!destroying_) Invalidate();
  };
  // This is a copy: clearing one font's handler leaves the other's in place, so the destructor
  // clears both.
  activeCellFont_->OnChange = fixedFont_->OnChange;
  bands_->OnChange = repaint;
  progressAppearance_->OnChange = repaint;
  filterDropDown_->OnChange = repaint;
  // Repaints column 0 alone, not the whole grid.
  showModified_->OnChange = [this](TObject*) { RepaintCol(0); };
  // Changes made while loading are skipped here; Loaded calls UpdateSearchFooter once when all
  // properties are in.
  searchFooter_->OnChange = [this](TObject*) {
    if (!destroying_ && !HasState(csLoading)) UpdateSearchFooter();
  };
  columnHeaders_->OnChange = [this](TObject*) { ColumnHeadersChanged(); };
  mouseActions_->OnWheelChange = [this](TObject*) { WheelActionChanged(); };
  navigation_->OnChange = [this](TObject*) { NavigationChanged(); };
  rowHeaders_->OnChange = [this](TObject*) { RowHeadersChanged(); };
  balloon_->OnEnableChange = [this](TObject* Sender) { BalloonEnableChanged(Sender); };
  mouseActions_->OnSelectionStyleChange = repaint;
  // Asks for the state at each call, so the answer follows the grid when csDesigning is set after
  // construction.
  mouseActions_->IsDesigning = [this] { return (ComponentState() & csDesigning) != 0; };
  mergedColumns_->OnChange = [this](TIntList*, int, int) { MergeColumnsChanged(); };
  // MoveSortIndexColumn and ShiftColumnState take this handler off while they rewrite the list and
  // put it back afterwards, so their clearing and refilling cause no repaints.
  sortIndexes_->OnChange = [this](TIntList*, int, int) { SortIndexChanged(); };
  CreateSmallControls();
}

// Makes the panel without showing it: it gets its parent and its visibility in CreateWnd, once the
// grid has a window.
void TQvStringGrid::MakeFooterPanel() {
  footerPanel_ = data_->CreateFooterPanel();
  // The data services may supply no panel, so later uses test footerPanel_ for null.
  if (!footerPanel_) return;
  // A panel made without an owner is freed with the grid all the same.
  if (!footerPanel_->Owner()) InsertComponent(footerPanel_);
  footerPanel_->SetAlign(alBottom);
  // Height 0 keeps the bottom-aligned panel from taking room until something gives it a height.
  footerPanel_->SetBounds(footerPanel_->Left(), footerPanel_->Top(), footerPanel_->Width(), 0);
  // The panel may be a control of another class, which has no border width to clear.
  if (auto* panel = dynamic_cast<TCustomPanel*>(footerPanel_)) panel->SetBorderWidth(0);
}

bool TQvStringGrid::HasNodes() { return data_->HasNodes(); }
bool TQvStringGrid::IsNodeContracted(int ARow) { return data_->IsNodeContracted(ARow); }
int TQvStringGrid::GetParentNodeRow(int ARow) { return data_->GetParentNodeRow(ARow); }
bool TQvStringGrid::IsGrouped() { return data_->IsGrouped(); }
bool TQvStringGrid::IsNodeGlyphHit(int ARow, int X) { return data_->IsNodeGlyphHit(ARow, X); }
// This query and the next one answer false while there are no data services; the other forwards
// here need data_ to be set.
bool TQvStringGrid::IsNodeRow(int ARow) { return data_ && data_->IsNodeRow(ARow); }
bool TQvStringGrid::IsSummaryRow(int ARow) { return data_ && data_->IsSummaryRow(ARow); }
int TQvStringGrid::GetNodeSpan(int ARow) { return data_->GetNodeSpan(ARow); }
int TQvStringGrid::GetNodeAddedRowCount(int ARow, int ACol) { return data_->GetNodeAddedRowCount(ARow, ACol); }

void TQvStringGrid::RepaintFooterPanel() {
  if (footerPanel_) footerPanel_->Invalidate();
}

void TQvStringGrid::LastRowChanged() {
  TBaseGrid::LastRowChanged();
  RepaintFooterPanel();
}

void TQvStringGrid::Invalidate() {
  // The flag swallows exactly one request: with it set, the first of two calls clears it and
  // returns, and the second repaints.
  if (SkipNextInvalidate) {
    SkipNextInvalidate = false;
    return;
  }
  if (HasState(csDestroying)) return;
  TBaseGrid::Invalidate();
  // floatingFooter_ is tested for null because a repaint can be asked for before that object
  // exists.
  if (!HasState(csLoading) && floatingFooter_ && floatingFooter_->Visible()) RepaintFooterPanel();
}

// While loading, only the value is kept, and Loaded sizes the columns later, passing 4 where this
// passes 10. Assign writes autoSize_ directly and so does not resize.
void TQvStringGrid::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (Value && !HasState(csLoading)) data_->AutoSizeColumns(false, 10);
}

// Brings everything folded, filtered or hidden back into the grid, then clears it in one sweep. It
// runs while destroying_ is still false but csDestroying is already set, so Invalidate does no
// painting. If a step throws, the later steps here are skipped, while the rest of the destructor
// still runs.
void TQvStringGrid::ReleaseForDestruction() {
  // Rows of contracted nodes may sit in the hidden-row store, where the final ClearRect would not
  // reach them.
  if (HasNodes()) data_->ExpandAllNodes();
  data_->RemoveAllFilters();
  DoneBalloon();
  // A hint of this grid's cells may show its images: it goes first.
  if (HintCell != Point(-2, -2) && ShowingHintWindow()) CancelHint();
  // Saved before UnHideAllColumns, so that what is stored is the layout in use and not the one
  // made for clearing.
  if (columnSize_->Save()) data_->SaveColumnSizes();
  // Hidden columns and rows come back so that the cells kept under them are cleared and freed
  // with the others. The engine has already freed the objects of cells cut off by a smaller
  // count, so the grid is cleared at the size it has.
  UnHideAllColumns();
  data_->UnhideHiddenRowRuns();
  // The bounds are inclusive, hence the tests for empty counts: with no columns the right edge
  // would be -1. Without property objects there is nothing to release cell by cell.
  if (ColCount() > 0 && RowCount() > 0 && HasPropertyObjects())
    data_->ClearRect(0, 0, ColCount() - 1, RowCount() - 1);
}

TQvStringGrid::~TQvStringGrid() {
  // Marked first: what the release below clears is not reported to handlers that may already
  // be gone with the grid's owner.
  TComponent::Destroying();
  // An exception that leaves a destructor ends the program, so the release runs inside Swallow.
  Swallow("TQvStringGrid::~TQvStringGrid", [this] { ReleaseForDestruction(); });
  // Set only after the release, whose calls may reach methods that do nothing once it is true,
  // such as MergeColumnsChanged and UpdateCellControls.
  destroying_ = true;
  // This pointer is shared by all grids of the process and would dangle if it still named this
  // one.
  if (FocusHelperGrid() == this) SetFocusHelperGrid(nullptr);
  // The lists and fonts are freed after this body ends; with their handlers gone, a change made
  // while they are torn down cannot call into the grid.
  sortIndexes_->OnChange = nullptr;
  fixedFont_->OnChange = nullptr;
  activeCellFont_->OnChange = nullptr;
  columnHeaders_->OnChange = nullptr;
  rowHeaders_->OnChange = nullptr;
  UnregisterFromThemeNotifier();
  // CreateWnd started this timer; a grid that has no window has none to stop.
  if (Handle()) KillTimer(Handle(), kTickTimer);
  if (dragDropSettings_->DropTargetRegistered()) RevokeDropTarget();
  // Puts back the cursor that Loaded noted, calling the base setter directly.
  TControl::SetCursor(loadedCursor_);
}

// ColumnHeadersChanging runs before the texts are applied. Loaded applies the headers without that
// step.
void TQvStringGrid::ColumnHeadersChanged() {
  ColumnHeadersChanging();
  ApplyColumnHeaders();
}

void TQvStringGrid::RowHeadersChanged() { ApplyRowHeaders(); }

// All merges are split first, because MergeColumnCells passes over cells already merged and a
// column taken off the list would otherwise keep its merges. Merges made by other means go too.
// Then equal neighbours join again: texts A, A, B in rows 1 to 3 give one cell over rows 1 and 2.
void TQvStringGrid::MergeColumnsChanged() {
  if (destroying_) return;
  SplitAllCells();
  AutoMergeColumns();
}

void TQvStringGrid::SortIndexChanged() {
  if (!destroying_ && Parent()) Invalidate();
}

// Copies into the grid's own list, so the caller keeps its object; null leaves the present items
// as they are.
void TQvStringGrid::SetLookupItems(const TStrings* Value) {
  if (Value) lookupItems_->Assign(Value);
}

void TQvStringGrid::SetRowIndicator(const TBitmap& Value) {
  rowIndicator_->Assign(Value);
  // The indicator shows in column 0 of the current row, so that one cell is repainted.
  if (Parent()) RepaintCell(0, Row());
}

void TQvStringGrid::SetBorderColor(TColor Value) {
  if (borderColor_ == Value) return;
  borderColor_ = Value;
  if (Parent()) Invalidate();
}

// --- copying

void TQvStringGrid::Assign(const TObject* Source) {
  // A source of another class, null or the grid itself is ignored without an error.
  const auto* src = dynamic_cast<const TQvStringGrid*>(Source);
  if (!src || src == this) return;
  Font().Assign(src->Font());
  ActiveCellColor = src->ActiveCellColor;
  ActiveCellColorTo = src->ActiveCellColorTo;
  activeCellFont_->Assign(*src->activeCellFont_);
  ActiveCellShow = src->ActiveCellShow;
  autoColor_->Assign(src->autoColor_.get());
  SetActiveRowShow(src->ActiveRowShow());
  SetAlign(src->Align());
  filterDropDown_->Assign(src->filterDropDown_.get());
  AnchorHint = src->AnchorHint;
  // Written directly, bypassing SetAutoSize: the column widths come from the source further down
  // and must not be computed here.
  autoSize_ = src->autoSize_;
  mouseActions_->Assign(src->mouseActions_.get());
  navigation_->Assign(src->navigation_.get());
  grouping_->Assign(src->grouping_.get());
  searchFooter_->Assign(src->searchFooter_.get());
  printSettings_->Assign(src->printSettings_.get());
  filter_->Assign(src->filter_.get());
  htmlSettings_->Assign(src->htmlSettings_.get());
  bands_->Assign(src->bands_.get());
  backGround_->Assign(src->backGround_.get());
  cellNode_->Assign(src->cellNode_.get());
  sortSettings_->Assign(src->sortSettings_.get());
  dragScrollOptions_->Assign(src->dragScrollOptions_.get());
  dragDropSettings_->Assign(src->dragDropSettings_.get());
  progressAppearance_->Assign(src->progressAppearance_.get());
  columnSize_->Assign(src->columnSize_.get());
  syncGrid_->Assign(src->syncGrid_.get());
  focusHelper_->Assign(src->focusHelper_.get());
  filterEdit_->Assign(src->filterEdit_.get());
  hoverButtons_->Assign(src->hoverButtons_.get());
  showModified_->Assign(src->showModified_.get());
  controlLook_->Assign(src->controlLook_.get());
  balloon_->Assign(src->balloon_.get());
  officeHint_->Assign(src->officeHint_.get());
  FixedRowAlways = src->FixedRowAlways;

  // Counts come first, since the fixed counts, widths, heights and headers below refer to columns
  // and rows that must already exist.
  SetColCount(src->ColCount());
  SetRowCount(src->RowCount());
  SetFixedRows(src->FixedRows());
  SetFixedCols(src->FixedCols());
  // The defaults are set before the single widths and heights, so the single values have the last
  // word.
  SetDefaultColWidth(src->DefaultColWidth());
  SetDefaultRowHeight(src->DefaultRowHeight());
  SetFixedRowHeight(src->FixedRowHeight());
  SetFixedColWidth(src->FixedColWidth());
  InvalidEntryTitle = src->InvalidEntryTitle;
  InvalidEntryIcon = src->InvalidEntryIcon;
  InvalidEntryText = src->InvalidEntryText;
  SetOptions(src->Options());
  // Bounded by both counts, so that no index falls outside either grid should the two differ after
  // the setters.
  for (int c = 0; c < ColCount() && c < src->ColCount(); ++c) SetColWidths(c, src->ColWidths(c));
  SetColumnHeaders(*src->columnHeaders_);
  for (int r = 0; r < RowCount() && r < src->RowCount(); ++r) SetRowHeights(r, src->RowHeights(r));
  ScrollProportional = src->ScrollProportional;
  ScrollSynch = src->ScrollSynch;
  ScrollHints = src->ScrollHints;
  ScrollBarAlways = src->ScrollBarAlways;
  SetScrollBars(src->ScrollBars());
  SetScrollColor(src->ScrollColor);
  SetScrollType(src->ScrollType);
  SetScrollWidth(src->ScrollWidth);
  SetLook(src->Look);
  SetBorderColor(src->BorderColor());
  SelectionColor = src->SelectionColor;
  SelectionColorTo = src->SelectionColorTo;
  SelectionMirrorColor = src->SelectionMirrorColor;
  SelectionMirrorColorTo = src->SelectionMirrorColorTo;
  SelectionTextColor = src->SelectionTextColor;
  SelectionRTFKeep = src->SelectionRTFKeep;
  SelectionResizer = src->SelectionResizer;
  AutoFilterUpdate = src->AutoFilterUpdate;
  AutoHideSelection = src->AutoHideSelection;
  AutoNumAlign = src->AutoNumAlign;
  AutoThemeAdapt = src->AutoThemeAdapt;
  DefaultEditor = src->DefaultEditor;
  DisabledFontColor = src->DisabledFontColor;
  EditWithTags = src->EditWithTags;
  EnableHTML = src->EnableHTML;
  EnableBlink = src->EnableBlink;
  EnhRowColMove = src->EnhRowColMove;
  EnhTextSize = src->EnhTextSize;
  ExcelStyleDecimalSeparator = src->ExcelStyleDecimalSeparator;
  SetFilterDropDownAuto(src->FilterDropDownAuto());
  FilterDropDownCheck = src->FilterDropDownCheck;
  FilterDropDownCheckUnCheckAll = src->FilterDropDownCheckUnCheckAll;
  FilterDropDownClear = src->FilterDropDownClear;
  FilterDropDownColumns = src->FilterDropDownColumns;
  FilterDropDownMultiCol = src->FilterDropDownMultiCol;
  FilterDropDownRow = src->FilterDropDownRow;
  FixedAsButtons = src->FixedAsButtons;
  SetFixedFooters(src->FixedFooters());
  SetFixedRightCols(src->FixedRightCols());
  SetGridLineColor(src->GridLineColor());
  SetGridLineWidth(src->GridLineWidth());
  HighlightColor = src->HighlightColor;
  HighlightTextColor = src->HighlightTextColor;
  HintColor = src->HintColor;
  HintShowCells = src->HintShowCells;
  HintShowLargeText = src->HintShowLargeText;
  HintShowLargeTextPos = src->HintShowLargeTextPos;
  Hovering = src->Hovering;
  SetHoverRow(src->HoverRow());
  SetHoverRowColor(src->HoverRowColor());
  SetHoverRowColorTo(src->HoverRowColorTo());
  IntelliZoom = src->IntelliZoom;
  IntelliPan = src->IntelliPan;
  IntegralHeight = src->IntegralHeight;
  HTMLHint = src->HTMLHint;
  HTMLKeepLineBreak = src->HTMLKeepLineBreak;
  LookupHistory = src->LookupHistory;
  Lookup = src->Lookup;
  SetLookupItems(src->lookupItems_.get());
  LookupCaseSensitive = src->LookupCaseSensitive;
  MaxComboLength = src->MaxComboLength;
  SetMaxEditLength(src->MaxEditLength());
  Multilinecells = src->Multilinecells;
  // The cast is needed because CopyCellsFrom takes a non-const grid; it uses the source to write a
  // stream. The cells come last, when the layout is in place.
  CopyCellsFrom(const_cast<TQvStringGrid*>(src));
}

void TQvStringGrid::CopyCellsFrom(TStringGrid* Grid) {
  auto* src = dynamic_cast<TQvStringGrid*>(Grid);
  if (!src || src == this) return;
  // Through the text stream of the data features: sizes, column widths and texts.
  TMemoryStream stream;
  src->DataServices().SaveToTextStream(stream);
  // Writing left the position at the end of the stream; loading has to start at the beginning.
  stream.SetPosition(0);
  data_->LoadFromTextStream(stream);
  Invalidate();
}

// --- loading and the window

void TQvStringGrid::Loaded() {
  TBaseGrid::Loaded();
  // The destructor sets this cursor again.
  loadedCursor_ = Cursor();
  ApplyColumnHeaders();
  ApplyRowHeaders();
  // A target made before loading finished may hold earlier values, so it is given the loaded ones.
  if (dropTarget_) {
    dropTarget_->SetAcceptText(dragDropSettings_->OleAcceptText());
    dropTarget_->SetAcceptFiles(dragDropSettings_->OleAcceptFiles());
    dropTarget_->SetAcceptURLs(dragDropSettings_->OleAcceptURLs());
  }
  // Look already holds glZUV from streaming. Moving it to glCustom first lets SetLook find a
  // different old value and apply the look in full.
  if (Look == glZUV) {
    Look = glCustom;
    SetLook(glZUV);
  }
  // Sizing to content stays within these limits from now on (0: no upper limit).
  MinColWidth = 10;
  MaxColWidth = 0;
  // Taken from the loaded default height, so sizing rows to their content does not go below it.
  MinRowHeight = DefaultRowHeight();
  MaxRowHeight = 0;
  if (autoSize_) data_->AutoSizeColumns(false, 4);
  // Stored widths are loaded after the automatic sizing and so override it; the proportions noted
  // next are those of the final widths.
  if (columnSize_->Save()) data_->LoadColumnSizes();
  SaveColumnProportions();
  fixedRowsAsked_ = TBaseGrid::FixedRows();
  fixedColsAsked_ = TBaseGrid::FixedCols();
  maxColCount_ = ColCount();
  maxRowCount_ = RowCount();
  // The option becomes a navigation setting, and its bit alone is cleared from the options; the
  // other bits stay.
  if (Options() & goAlwaysShowEditor) {
    navigation_->SetAlwaysEdit(true);
    SetOptions(Options() & ~goAlwaysShowEditor);
  }
  searchFooter_->SetAutoThemeAdapt(AutoThemeAdapt);
  UpdateSearchFooter();
  UpdateScrollBarVisibility(false);
  // In the designer the grid keeps the look it was given and does not follow the system.
  if (AutoThemeAdapt && !HasState(csDesigning)) {
    FollowSystemStyle();
    RegisterWithThemeNotifier();
  }
  // No real selection has edges of -1, so the first one compared with this counts as a change.
  lastSelection_ = TGridRect{-1, -1, -1, -1};
  // Restarts the order at 0, 1, 2 and so on, and notes the loaded widths as the kept ones.
  ResetGridColumnOrder(*this);
  // CreateWnd makes the same call, so InitBalloon can run more than once for a grid.
  if (balloon_->Enable()) InitBalloon();
  if (searchFooter_->Visible() && HandleCreated() && searchPanel_) searchPanel_->Show();
  ResetStateFlags();
}

// themePending_ stays true after registering, so CreateWnd comes back here for each new window.
// Without a window the call only leaves that mark; with the same handle as before it does nothing
// more.
void TQvStringGrid::RegisterWithThemeNotifier() {
  themePending_ = true;
  if (!HandleCreated() || (themeNotifier_ && themeHandle_ == Handle())) return;
  UnregisterFromThemeNotifier();
  themeNotifier_ = GetThemeNotifier(this);
  if (!themeNotifier_) return;
  // Asks to be told when the notifier is freed; UnregisterFromThemeNotifier withdraws the request.
  FreeNotification(themeNotifier_);
  themeNotifier_->RegisterWindow(Handle());
  // Kept because Handle() may name a newer window by the time the old one has to be unregistered.
  themeHandle_ = Handle();
}

void TQvStringGrid::UnregisterFromThemeNotifier() {
  if (!themeNotifier_) return;
  themeNotifier_->UnregisterWindow(themeHandle_);
  RemoveFreeNotification(themeNotifier_);
  themeNotifier_ = nullptr;
  themeHandle_ = 0;
}

// A grid dropped in the designer that is named before its window exists is marked here; CreateWnd
// applies the style and clears the mark.
void TQvStringGrid::SetName(const std::string& NewName) {
  TBaseGrid::SetName(NewName);
  if (DroppedAtDesignTime && !HandleCreated()) StylePending = true;
}

void TQvStringGrid::ResetStateFlags() {
  SelectionFilling = false;
  WheelTurning = false;
}

// Can run several times in a grid's life, as windows are recreated, so each step must bear
// repeating. The base call comes first because the timer, theme registration, panels and scroll
// bars need the handle.
void TQvStringGrid::CreateWnd() {
  if (destroying_) return;
  // One reading of the state serves the whole method.
  const bool loading = HasState(csLoading);
  TBaseGrid::CreateWnd();
  if (!Parent()) return;
  if (!HasState(csDesigning) && !loading) ResetStateFlags();
  if (HasState(csDesigning) || ScrollHints != shNone) CreateScrollHintWindow();
  if (!HasState(csDesigning) && ScrollType == ssMetro) data_->CreateMetroScrollBars();
  SetUpCellScrollBars();
  ScaleFactor = GetControlDPIScale(this, &Canvas());
  if (balloon_->Enable() && !HasState(csDesigning)) InitBalloon();
  // The panel could not be given its parent in the constructor, before the grid had a window.
  if (footerPanel_) {
    footerPanel_->SetParent(this);
    footerPanel_->SetVisible(floatingFooter_->Visible());
  }
  ShowSearchPanelForWindow();
  if (columnSize_->Save()) data_->LoadColumnSizes();
  // The timer belongs to the window, so each new window starts its own.
  if (Handle()) SetTimer(Handle(), kTickTimer, kTickTimerPeriod);
  if (!IsThemeActive()) IsWinXP = false;
  UpdateWheelScrollLines(true);
  // Flat bars, when the platform offers them, take the scroll type set before the window.
  if (ScrollType != ssNormal && !loading) {
    // The bars must be initialised before they can be updated.
    InitFlatScrollBars();
    UpdateFlatScrollBars();
  }
  // A grid that follows the system's style and got no window while loading registers now.
  if (themePending_) RegisterWithThemeNotifier();
  // A grid newly placed in the designer takes the style of its form's styler.
  if (DroppedAtDesignTime && StylePending) {
    const DERIRerur style = FindFormStylerStyle(this, tsOffice2019White);
    SetUIStyle(style);
    if (IsLightStyle(style)) SetParentFont(true);
    // Set after SetUIStyle, so the grid carries the style's look while UIStyle reads tsCustom.
    // Clearing StylePending keeps a recreated window from styling the grid again.
    UIStyle = tsCustom;
    StylePending = false;
  }
  // The drop target is registered anew with each window.
  dragDropSettings_->RegisterAgain();
}

// Lays the panel over the bottom of the grid, above a horizontal scroll bar. For a grid 250 high
// and a footer of 30 the top is 220, or 203 with a bar 17 high.
void TQvStringGrid::PlaceSearchFooter() {
  if (!HandleCreated() || !searchPanel_ || !searchPanel_->Visible()) return;
  const int height = GetSearchFooterHeight();
  const TRect client = ClientRect();
  int columns = 0;
  for (int c = 0; c < ColCount(); ++c) columns += ColWidths(c);
  int top = Height() - height;
  const bool wider = columns > client.Right - client.Left && !ColumnsFittedByOwner();
  if (wider || ScrollBarAlways == saHorz || ScrollBarAlways == saBoth)
    top -= ScrollWidth;
  // Read before SetBounds, for the comparison that follows it.
  const int oldWidth = searchPanel_->Width();
  searchPanel_->SetBounds(client.Left, top, client.Right - client.Left, height);
  // Right to left the parts hang from the panel's right edge, which moved with the width.
  if (UseRightToLeftAlignment() && searchPanel_->Width() != oldWidth) LayOutSearchFooterParts();
}

void TQvStringGrid::Resize() {
  // Stretching a column can bring about another resize; that inner call stops here.
  if (stretching_) return;
  ++sizeDepth_;
  // The destructor lowers the depth on every way out, exceptions included.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{sizeDepth_};
  PlaceSearchFooter();
  if (columnSize_->SynchWithGrid() && columnProportions_->Count() > 0) {
    // The editor lies on a cell whose width is about to change, so it is closed first.
    CloseCellEditor();
    SynchColumnWidths(Width());
  }
  if (columnSize_->Stretch() && ScrollBarAlways != saHorz && ScrollBarAlways != saBoth) {
    // The stretch column takes up the room the other columns leave; OnResize tells of a new
    // size only when no column was stretched.
    const int col = columnSize_->StretchColumn() == -1 ? ColCount() - 1 : columnSize_->StretchColumn();
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
      if (c != col) others += ColWidths(c);
    const TRect client = GridClientRect();
    // Strictly less: with 300 for the other columns, a client width of 380 leaves 80 to stretch
    // into, while 300 leaves nothing. The range test covers a grid without columns, where col is
    // -1, and a stretch column past the end.
    const bool stretch = col >= 0 && col < ColCount() && others < client.Right - client.Left;
    if (stretch) StretchColumn(col, -1);
    // The handler is set aside while the base resizes, so the base cannot fire it; it is called
    // below if no column was stretched.
    TNotifyEvent resized = std::move(OnResize);
    // A moved-from handler need not be empty, so it is cleared explicitly.
    OnResize = nullptr;
    TBaseGrid::Resize();
    OnResize = std::move(resized);
    if (!stretch && ScrollBarAlways == saNone && OnResize) OnResize(this);
  } else {
    TBaseGrid::Resize();
  }
  if ((backGround_->Display() == bdGradientHorz || backGround_->Display() == bdGradientVert) &&
      backGround_->ColorTo() != clNone)
    Invalidate();
  UpdateScrollBarVisibility(false);
  // The proportional thumbs and the flat bars follow the new size (a size set from inside this
  // one leaves the flat bars to the outer one).
  if (ScrollProportional && ScrollType != ssMetro) {
    UpdateProportionalHScroll();
    UpdateProportionalVScroll();
  }
  if (sizeDepth_ == 1 && FlatScrollBarsInitialised()) {
    // With 10 rows, 1 of them fixed, 8 in view make 9 < 10 and the bar shows; 9 in view make 10
    // and it hides.
    const bool rows = VisibleRowCount() + FixedRows() < RowCount();
    const bool cols = VisibleColCount() + FixedCols() < ColCount();
    FlatShowScrollBar(SB_VERT, rows);
    if (rows) SyncFlatVScroll();
    FlatShowScrollBar(SB_HORZ, cols);
    if (cols) SyncFlatHScroll();
  }
  // Comes last because a page per notch is counted in visible rows, which the new size changes.
  UpdateWheelScrollLines(false);
}

void TQvStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The rounding rests inside an update block, and the test of the row height guards the division
  // below.
  if (IntegralHeight && UpdateCount == 0 && DefaultRowHeight() > 0) {
    const int s = VisibleColCount() + TBaseGrid::FixedCols() < ColCount() ? ScrollWidth : 0;
    const int b = BorderStyle == bsSingle ? 2 : 0;
    // Integer division drops the partial row. With rows of 22, a single border and a bar of 17, a
    // height of 250 gives 231 / 22 = 10 rows, so 17 + 4 + 220 = 241.
    AHeight = s + 2 * b + DefaultRowHeight() * ((AHeight - s - b) / DefaultRowHeight());
  }
  TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The unnamed argument has no effect; both bars follow ScrollBarAlways, so a change of that field
// shows after the next call.
void TQvStringGrid::UpdateScrollBarVisibility(bool) {
  // The engine shows a bar while its direction has something to scroll and hides it otherwise
  // (what a forced update asks for); ScrollBarAlways keeps a bar shown, disabled, without.
  SetKeepScrollBar(SB_VERT, ScrollBarAlways == saVert || ScrollBarAlways == saBoth);
  SetKeepScrollBar(SB_HORZ, ScrollBarAlways == saHorz || ScrollBarAlways == saBoth);
}

// A setting of 3 stays 3; -1 with 9 rows in view becomes 9. Since that number depends on the size,
// Resize calls this again.
void TQvStringGrid::UpdateWheelScrollLines(bool) {
  wheelScrollLines_ = SystemWheelScrollLines();
  // A desktop that scrolls a page per notch: the rows in view.
  if (wheelScrollLines_ == -1) wheelScrollLines_ = VisibleRowCount();
}

// The handler edits a copy, so a mask given for one cell leaves EditMask as it was.
std::string TQvStringGrid::GetEditMask(int ACol, int ARow) {
  std::string s = EditMask;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, s);
  return s;
}

// The search begins with the control itself, so a form is its own answer; otherwise the nearest
// form up the parents wins. Null, or a chain without a form, gives null.
TCustomForm* TQvStringGrid::FindParentForm(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
  return nullptr;
}

// Reports the current cell, so the button's cell must be current before this is called.
void TQvStringGrid::FireButtonClick() {
  if (OnButtonClick) OnButtonClick(this, Col(), Row());
}
