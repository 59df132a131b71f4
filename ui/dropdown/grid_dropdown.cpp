/*
 * Puts a column grid into the pop-up of a drop-down edit, sets it up again at each opening and
 * passes its events on to the drop-down's own. The constructor makes the items, the settings
 * objects and the grid; the settings are copied into the grid later, by ConfigureInnerGrid. An
 * opening runs through BeforeDropDown, which configures the grid, fills or searches it, places the
 * row and sorts, and then DoDropDown, which sizes the columns, scrolls to the row, takes the focus
 * and fires the after event. With UseItems the rows come from items_, otherwise the grid's own
 * rows count. The grid can be freed before the drop-down, so most methods test grid_ first.
 */
#include "ui/dropdown/grid_dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/image_list.h"
#include "platform/gui/grid/grid_scrollbars.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/style_rows.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"

using grid_dropdown::TQvColGrid;

namespace {

constexpr TColor C(unsigned V) { return static_cast<TColor>(V); }

// A handler that fires the drop-down's event with the grid's arguments, when it is assigned.
template <class Event>
auto Relay(Event& Target) {
  // Holds a reference to the event member, not a copy, so a handler assigned after the connection
  // is still found. Arguments given by reference stay references, so a handler can change values
  // such as an Allow flag for the grid. The grid sees its event as assigned even when Target is
  // empty.
  return [&Target](auto&&... Args) {
    if (Target) Target(Args...);
  };
}

}  // namespace

// ---- creation

TCustomQvGridDropDown::TCustomQvGridDropDown(TComponent* AOwner) : TQvCustomDropDown(AOwner), columns_(this) {
  // Within the constructor this runs this class's own CreateItems, even if a derived class has
  // another one.
  items_ = CreateItems();
  SetDropDownColor(clWhite);
  SetDropDownHeight(200);
  SetAutoSelect(true);
  SetSelectionColorStyle(1);
  // Records the style but leaves the colours alone: the base returns early for tsCustom, and
  // kGridLooks has no row for it. The line colours from SetSelectionColorStyle(1) therefore stay.
  SetComponentStyle(tsCustom);
  searchFooter_ = std::make_unique<TSearchFooter>(false);
  bands_ = std::make_unique<TBands>();
  navigation_ = std::make_unique<TNavigation>();
  mouseActions_ = std::make_unique<TMouseActions>();
  navigation_->SetHomeEndKey(heFirstLastRow);
  // Comes last because it hands DropDownColor to the new grid, and so needs the colour set above.
  CreateDropDownForm();
}

TCustomQvGridDropDown::~TCustomQvGridDropDown() {
  // The drop-down owns the grid as a component, so the grid is freed by the base destructor, after
  // this class's members are gone. The selection handlers capture this and the grid points back to
  // its drop-down; both ties are cut while the members still exist.
  if (grid_ != nullptr) {
    grid_->OnSelect = nullptr;
    grid_->OnSelectCell = nullptr;
    grid_->SetOwnerDropDown(nullptr);
  }
}

std::unique_ptr<TCustomQvGridDropDown::TDropDownItems> TCustomQvGridDropDown::CreateItems() {
  return std::make_unique<TDropDownItems>(this);
}

void TCustomQvGridDropDown::SetDropDownRowHeight(int Value) {
  // Zero and negative values are ignored, because AdjustDropDownHeight divides by the row height.
  if (Value > 0) dropDownRowHeight_ = Value;
}

void TCustomQvGridDropDown::SetStyle(TDropDownStyle Value) {
  style_ = Value;
  // Typing is possible in dsDropDown alone; any other style switches the editor off.
  SetEditorEnabled(Value == dsDropDown);
}

void TCustomQvGridDropDown::SetGridImages(TCustomImageList* Value) {
  // The image list belongs to someone else. The old list is told to stop reporting and the new one
  // to report when it is freed, so that Notification can clear the pointer in time.
  if (gridImages_ != nullptr) gridImages_->RemoveFreeNotification(this);
  gridImages_ = Value;
  if (gridImages_ != nullptr) gridImages_->FreeNotification(this);
  if (grid_ != nullptr) grid_->SetGridImages(Value);
}

void TCustomQvGridDropDown::Notification(TComponent* AComponent, TOperation Operation) {
  TQvCustomDropDown::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // The list is about to go, so both pointers to it have to be dropped, the drop-down's own and
  // the grid's.
  if (AComponent == gridImages_) {
    gridImages_ = nullptr;
    if (grid_ != nullptr) grid_->SetGridImages(nullptr);
  }
  // The grid may be freed before the drop-down. Without this line the null tests in the other
  // methods, the destructor's among them, would let a dangling pointer through.
  if (AComponent == grid_) grid_ = nullptr;
}

void TCustomQvGridDropDown::Loaded() {
  TQvCustomDropDown::Loaded();
  // The items are complete only when the component has been loaded, so the lookup list and the
  // grid rows are built here.
  BuildLookupList();
  if (grid_ != nullptr) grid_->FillFromItems();
}

int TCustomQvGridDropDown::ItemCount() const {
  if (UseItems) return items_->Count();
  // Header rows are not items: a grid of 11 rows with 1 fixed row counts 10. Without a grid the
  // count is 0.
  return grid_ != nullptr ? grid_->RowCount() - grid_->FixedRows() : 0;
}

// ---- the pop-up

void TCustomQvGridDropDown::CreateDropDownForm() {
  TQvCustomDropDown::CreateDropDownForm();
  // A second call keeps the existing grid and only sets its properties again.
  if (grid_ == nullptr) {
    grid_ = new TQvColGrid(this);
    grid_->SetParent(DropDownForm());
  }
  grid_->SetOwnerDropDown(this);
  grid_->SetBounds(0, 0, grid_->Width(), 180);
  grid_->SetColor(DropDownColor);
  grid_->SetDoubleBuffered(true);
  grid_->Navigation()->SetHomeEndKey(heFirstLastRow);
  grid_->MouseActions()->SetNoAutoRangeScroll(true);
  // Connected here as well as in ConfigureInnerGrid, so that cell selection is already handled
  // before the first opening.
  grid_->OnSelectCell = [this](TObject*, int ACol, int ARow, bool& CanSelect) { GridSelectCell(ACol, ARow, CanSelect); };
  SetControl(grid_);
}

void TCustomQvGridDropDown::BeforeDropDown() {
  DropDownForm()->CancelOnDeactivate = false;
  if (grid_ != nullptr) {
    // The flag covers the configuration only; it is down again before the row is placed and the
    // rows are sorted.
    settingUp_ = true;
    ConfigureInnerGrid();
    settingUp_ = false;
    if (UseItems) PlaceRowOfItems();
    else PlaceRowOfLookup();
    // Sorting waits until the rows are filled, since it needs the final contents. A negative
    // column means that no sort column is set.
    TSortSettings* sort = grid_->SortSettings();
    if (sort->Column() >= 0 && sort->Show()) grid_->DataServices().SortByColumn(sort->Column());
  }
  savedIndex_ = itemIndex_;
  // The inherited step runs at a different moment for each source: with items PlaceRowOfItems has
  // already called it, before filling the grid; without items it comes here, after the row is
  // placed.
  if (!UseItems) TQvCustomDropDown::BeforeDropDown();
}

// Columns, look, options and events of the inner grid, anew at every opening.
void TCustomQvGridDropDown::ConfigureInnerGrid() {
  // The general copy comes first, so the settings made below have the last word over it.
  grid_->CopyFromDropDown(this);
  grid_->SetColor(DropDownColor);
  TSortSettings* sort = grid_->SortSettings();
  sort->SetShow(Sorting != gsNone);
  sort->SetIndexShow(Sorting == gsMultiColumn);
  // Lets the first mouse move after this opening restart the balloon; see OnMouseMove in
  // ConnectGridEvents.
  balloonRefreshed_ = false;
  grid_->OnSelect = [this](TObject*) { GridRowChosen(); };
  ConnectGridEvents();
  grid_->SearchFooter()->Assign(searchFooter_.get());
  // Copying sends no change notice: the grid's search panel takes the settings here.
  grid_->UpdateSearchFooter();
  grid_->MouseActions()->Assign(mouseActions_.get());
  grid_->Navigation()->Assign(navigation_.get());
  grid_->Bands()->Assign(bands_.get());
  TControlLook* look = grid_->ControlLook();
  look->SetNoDisabledCheckRadioLook(true);
  look->SetNoDisabledButtonLook(true);
  look->SetCheckAlwaysActive(true);
  look->SetRadioAlwaysActive(true);
  TGridOptions options = grid_->Options() | goThumbTracking;
  // The options start from what the grid already has, and the grid lives on between openings. Each
  // flag must therefore be cleared as well as set, or RowSelect turned off after one opening would
  // still be on at the next.
  options = RowSelect ? options | goRowSelect : options & ~goRowSelect;
  options = GridEditable ? options | goEditing : options & ~goEditing;
  grid_->SetOptions(options);
  grid_->SetGridImages(gridImages_);
  grid_->OnCanSort = [this](TObject*, int ACol, bool& DoSort) { GridSortStart(ACol, DoSort); };
  grid_->OnClickSort = [this](TObject*, int ACol) { GridSortDone(ACol); };
  grid_->OnSelectCell = [this](TObject*, int ACol, int ARow, bool& CanSelect) { GridSelectCell(ACol, ARow, CanSelect); };
  // The style goes before the selection colours, so that the drop-down's own colours win over
  // those of the style.
  grid_->SetUIStyle(UIStyle());
  grid_->SelectionColor = SelectionColor();
  grid_->SelectionColorTo = SelectionColorTo();
  grid_->SelectionTextColor = SelectionTextColor;
}

void TCustomQvGridDropDown::PlaceRowOfItems() {
  TQvCustomDropDown::BeforeDropDown();
  // Read after the inherited call, so a change of the index made there counts.
  const int index = itemIndex_;
  // Rows narrowed away at the last opening would come back beside the refilled ones.
  if (grid_->FilterActive || grid_->NarrowDownActive) grid_->DataServices().RemoveAllFilters();
  // One row more than there are items, for the header: 3 items give 4 rows, the first of them
  // fixed.
  grid_->SetRowCount(items_->Count() + 1);
  grid_->SetFixedRows(1);
  grid_->FillFromItems();
  int row = RowOfFilledItem(index);
  // The current item's row is taken only when it lies among the data rows and no lookup hit is
  // pending. Otherwise the hit decides, raised to the first data row if it has none. With no items
  // there is 1 row and it is fixed, so row 1 fails the last test and the current row is left
  // alone.
  if (row >= grid_->FixedRows() && row < grid_->RowCount() && lookupHitIndex_ == -1) {
    grid_->SetCurrentRow(row);
    return;
  }
  row = std::max(grid_->FixedRows(), RowOfFilledItem(lookupHitIndex_));
  if (row < grid_->RowCount()) grid_->SetCurrentRow(row);
}

void TCustomQvGridDropDown::PlaceRowOfLookup() {
  std::string match;
  int index = -1;
  // The index goes to SetRow as it stands, with nothing added for the header. A match clears the
  // typed text; without one the text is kept and the first row below the header is taken.
  if (FindLookupMatch(GetText(), match, index)) {
    grid_->SetRow(index);
    typedText_.clear();
  } else {
    grid_->SetRow(grid_->FixedRows());
  }
}

void TCustomQvGridDropDown::ConnectGridEvents() {
  TQvColGrid& g = *grid_;
  // Like Relay, but the form's KeepOpen is set while the handler runs. It serves the events for
  // anchor, button and ellipsis clicks. The inner lambda refers to the event member itself, so it
  // stays valid after this method returns.
  auto keepOpen = [this](auto& Target) {
    return [this, &Target](auto&&... Args) {
      if (!Target) return;
      if (DropDownForm() != nullptr) DropDownForm()->KeepOpen = true;
      Target(Args...);
      // Asked for again because the handler may have done away with the form.
      if (DropDownForm() != nullptr) DropDownForm()->KeepOpen = false;
    };
  };
  g.OnAnchorClick = keepOpen(OnGridAnchorClick);
  g.OnAnchorEnter = Relay(OnGridAnchorEnter);
  g.OnAnchorExit = Relay(OnGridAnchorExit);
  g.OnAnchorHint = Relay(OnGridAnchorHint);
  g.OnButtonClick = keepOpen(OnGridButtonClick);
  g.OnColumnSize = Relay(OnGridColumnSize);
  g.OnColumnSizing = Relay(OnGridColumnSizing);
  g.OnEndColumnSize = Relay(OnGridEndColumnSize);
  g.OnRowSize = Relay(OnGridRowSize);
  g.OnRowSizing = Relay(OnGridRowSizing);
  g.OnEndRowSize = Relay(OnGridEndRowSize);
  g.OnRowMove = Relay(OnGridRowMove);
  g.OnRowMoving = Relay(OnGridRowMoving);
  g.OnRowMoved = Relay(OnGridRowMoved);
  g.OnColumnMove = Relay(OnGridColumnMove);
  g.OnColumnMoving = Relay(OnGridColumnMoving);
  g.OnColumnMoved = Relay(OnGridColumnMoved);
  // Here the grid gets an empty event when the drop-down has no handler, because a Relay would
  // look assigned to it. The price is that a handler assigned later is connected only at the next
  // opening.
  g.OnCustomCellDraw = OnGridCustomCellDraw ? decltype(g.OnCustomCellDraw)(Relay(OnGridCustomCellDraw)) : nullptr;
  g.OnCustomCellBkgDraw =
      OnGridCustomCellBkgDraw ? decltype(g.OnCustomCellBkgDraw)(Relay(OnGridCustomCellBkgDraw)) : nullptr;
  g.OnCellBalloon = Relay(OnGridCellBalloon);
  g.OnGetAlignment = [this](TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    // The column's alignment is set first, so the drop-down's event can still override it. Grid
    // columns without an entry in columns_ keep the grid's value.
    if (ACol >= 0 && ACol < columns_.Count()) HAlign = columns_.Items(ACol)->Alignment;
    if (OnGridGetAlignment) OnGridGetAlignment(Sender, ARow, ACol, HAlign, VAlign);
  };
  g.OnGetCellColor = [this](TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush& ABrush, TFont& AFont) {
    if (ACol >= 0 && ACol < columns_.Count()) {
      const grid_dropdown::TDropDownColumn* c = columns_.Items(ACol);
      ABrush.SetColor(c->Color);
      AFont.Assign(c->Font());
      // Assign copies the unscaled height, so scaling has to follow it. The product is rounded to
      // the nearest whole number, by default with halves going to the even one: a height of -11 at
      // a factor of 1.5 gives -16.5 and becomes -16.
      AFont.SetHeight(static_cast<int>(std::nearbyint(c->Font().Height() * grid_->GridScaleFactor())));
    }
    if (OnGridGetCellColor) OnGridGetCellColor(Sender, ARow, ACol, AState, ABrush, AFont);
  };
  g.OnGetCellGradient = Relay(OnGridGetCellGradient);
  g.OnGetFloatFormat = [this](TObject* Sender, int ACol, int ARow, bool& IsFloat, std::string& FloatFormat) {
    // Without a handler the format ends up empty, whatever the grid passed in; IsFloat is left as
    // it came.
    FloatFormat.clear();
    if (OnGridGetFloatFormat) OnGridGetFloatFormat(Sender, ACol, ARow, IsFloat, FloatFormat);
  };
  g.OnGetEditorType = Relay(OnGridGetEditorType);
  g.EditorPropHook = [this](int ACol, int ARow) {
    if (OnGridGetEditorProp) OnGridGetEditorProp(grid_, ACol, ARow);
  };
  g.OnCanEditCell = Relay(OnGridCanEditCell);
  g.OnEllipsClick = keepOpen(OnGridEllipsClick);
  g.OnGetDisplText = Relay(OnGridGetDiplText);
  g.OnGetFormat = Relay(OnGridGetFormat);
  g.OnGridHint = Relay(OnGridHint);
  g.OnOfficeHint = Relay(OnGridOfficeHint);
  g.OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
    // Done once per opening: if the balloon is enabled, it is switched off and on again at the
    // first mouse move. Later moves go straight to the event.
    if (!balloonRefreshed_) {
      balloonRefreshed_ = true;
      if (grid_->Balloon()->Enable()) {
        grid_->Balloon()->SetEnable(false);
        grid_->Balloon()->SetEnable(true);
      }
    }
    if (OnGridMouseMove) OnGridMouseMove(Sender, Shift, X, Y);
  };
  g.OnMouseDown = Relay(OnGridMouseDown);
  g.OnMouseUp = Relay(OnGridMouseUp);
  g.OnRightClickCell = Relay(OnGridRightClickCell);
  g.OnScrollHint = Relay(OnGridScrollHint);
  g.OnTopLeftChanged = [this](TObject*) {
    // The sender is the drop-down, not the grid as in the relayed events.
    if (OnGridTopLeftChanged) OnGridTopLeftChanged(this);
  };
  g.OnSearchEditChange = Relay(OnGridSearchEditChange);
  g.OnAutoAddRow = Relay(OnGridAutoAddRow);
  g.OnAutoInsertRow = Relay(OnGridInsertRow);
  g.OnAutoInsertCol = Relay(OnGridInsertCol);
  g.OnAutoDeleteRow = Relay(OnGridDeleteRow);
  g.OnCanAddRow = Relay(OnGridCanAddRow);
  g.OnCanInsertRow = Relay(OnGridCanInsertRow);
  g.OnCanDeleteRow = Relay(OnGridCanDeleteRow);
  g.OnCheckBoxClick = Relay(OnGridCheckBoxClick);
}

void TCustomQvGridDropDown::DoDropDown() {
  // The event is taken away so that the inherited call can't fire it too early; it fires at the
  // end, when the columns are sized and the grid has the focus. A moved-from handler need not be
  // empty, hence the explicit nullptr. It is put back before the first return, so it isn't lost
  // when there is no grid.
  TNotifyEvent after = std::move(OnAfterDropDown);
  OnAfterDropDown = nullptr;
  TQvCustomDropDown::DoDropDown();
  OnAfterDropDown = std::move(after);
  if (grid_ == nullptr) return;
  // Without items the grid sets the number of columns, so columns_ is extended until each grid
  // column has an entry for the width, colour and alignment code.
  if (!UseItems)
    while (columns_.Count() < grid_->GetAllColCount()) columns_.Add();
  if (DroppedDown()) SizeColumnsToDropDown();
  // Scrolling matters only when the rows don't all fit. With top row 1 and 8 visible rows, a
  // current row of 12 becomes the top row. The search footer counts as covering the last two rows:
  // for current row 8, 1 + 8 - 2 is 7, so the top row moves from 1 to 3.
  if (grid_->VisibleRowCount() + grid_->FixedRows() < grid_->RowCount()) {
    if (grid_->TopRow() + grid_->VisibleRowCount() < grid_->Row()) grid_->SetTopRow(grid_->Row());
    if (grid_->Row() < grid_->TopRow()) grid_->SetTopRow(grid_->Row());
    if (grid_->SearchFooter()->Visible() && grid_->TopRow() + grid_->VisibleRowCount() - 2 < grid_->Row())
      grid_->SetTopRow(grid_->TopRow() + 2);
  }
  lastGridRow_ = std::max(lastGridRow_, grid_->FixedRows());
  grid_->SetTabStop(true);
  // A control that can't take the focus must not be given it. DroppedDown is asked again before
  // the event, as the pop-up may have closed in the meantime.
  if (DroppedDown() && grid_->CanFocus()) grid_->SetFocus();
  if (DroppedDown() && OnAfterDropDown) OnAfterDropDown(this);
}

// Whole rows: the bars, the header row, 2 + 4 pixels of frame and as many rows as fit.
void TCustomQvGridDropDown::AdjustDropDownHeight(int& Height) {
  int bars = 0;
  if (DropDownHeader().Visible) bars += DropDownHeader().Height;
  if (DropDownFooter().Visible) bars += DropDownFooter().Height;
  // The whole-number division drops a partial row. With no bars, a header of 20 and rows of 20, a
  // height of 200 leaves 178, which is 8 rows, and the result is 20 + 2 + 160 + 4 = 186. When the
  // rows fit exactly, the result is 4 more than the height asked for.
  const int rows = (Height - bars - HeaderHeight - 2) / dropDownRowHeight_;
  Height = bars + HeaderHeight + 2 + rows * dropDownRowHeight_ + 4;
}

void TCustomQvGridDropDown::UpdateDropDownSize() {
  TQvCustomDropDown::UpdateDropDownSize();
  if (!DropDownAutoWidth || DropDownForm() == nullptr || grid_ == nullptr) return;
  const int width = grid_->GetContentWidth();
  // A grid aligned to its parent would take its width from the form, so the alignment is lifted
  // while the content sets the width. The form then follows: a content width of 300 with a border
  // of 1 makes it 302. Only after that does the grid fill the form again.
  grid_->SetAlign(alNone);
  grid_->SetWidth(width);
  DropDownForm()->SetWidth(grid_->Width() + 2 * DropDownBorderWidth);
  grid_->SetAlign(alClient);
}

void TCustomQvGridDropDown::PlaceDropDownControl() {
  if (grid_ != nullptr) SetControl(grid_);
  TQvCustomDropDown::PlaceDropDownControl();
}

void TCustomQvGridDropDown::SizeColumnsToDropDown() {
  if (!ColumnSizeWithDropDown || grid_ == nullptr || DropDownForm() == nullptr) return;
  grid_->SetScrollBars(ssVertical);
  if (columns_.Count() == 0) return;
  // The shown columns share the pop-up's width, each scaled from its own entry.
  std::vector<int> widths, shown;
  for (int i = 0; i < columns_.Count(); ++i) {
    // An entry beyond the grid's columns can't be asked whether it is hidden, so it counts as
    // shown. widths and shown grow together: widths[k] belongs to column shown[k].
    if (i < grid_->GetAllColCount() && grid_->IsHiddenColumn(i)) continue;
    widths.push_back(columns_.Items(i)->Width);
    shown.push_back(i);
  }
  int avail = DropDownForm()->Width();
  // When some data rows are out of view, the vertical scroll bar takes its share of the width.
  // With 20 rows, 1 of them fixed, and 8 visible, 8 is less than 19 and the bar is subtracted.
  if (grid_->VisibleRowCount() < grid_->RowCount() - grid_->FixedRows()) avail -= ScrollBarExtent();
  const std::vector<int> scaled = ScaleColumnWidths(widths, avail);
  // The indexes in shown ascend, so the loop can stop at the first one the grid doesn't have.
  // Hidden columns shift the display positions: with column 1 hidden, column 2 is displayed at
  // position 1, hence the conversion.
  for (std::size_t k = 0; k < shown.size() && shown[k] < grid_->GetAllColCount(); ++k)
    grid_->SetColWidths(grid_->RealToDisplCol(shown[k]), scaled[k]);
}

void TCustomQvGridDropDown::DropDownResized() { SizeColumnsToDropDown(); }

// ---- looks

namespace {

// Rows are found by their style field, so their order is free. The two flags say whether the
// colour after them applies: a 0 after false is ignored, while a 0 after true is black. The line
// and selection text colours have no flag and are always set.
struct GridLook {
  DERIRerur style;
  TColor header, headerTo;
  int selectionStyle;
  bool selectionGiven;
  TColor selection;
  bool headerFontGiven;
  TColor headerFont, line, fixedLine, selectionText;
};

const GridLook kGridLooks[] = {
    {tsOffice2003Blue, C(0xD68759), C(0x933803), 1, false, 0, true, C(0xFFFFFF), C(0x962D00), C(0x962D00), 0},
    {tsOffice2003Silver, C(0xBDA4A5), C(0x957475), 1, false, 0, false, 0, C(0x947C7C), C(0x947C7C), 0},
    {tsOffice2003Olive, C(0x82C0AF), C(0x447A63), 1, false, 0, false, 0, C(0x588060), C(0x588060), 0},
    {tsOffice2003Classic, C(0x808080), C(0x808080), 1, false, 0, false, 0, C(0x808080), C(0x808080), 0},
    {tsOffice2007Luna, C(0xFFEFE3), C(0xFFD2AF), 1, false, 0, true, C(0x723708), C(0xFFD2AF), C(0xFFD2AF), 0},
    {tsOffice2007Obsidian, C(0xF2F1F0), C(0xC9C2BD), 1, false, 0, true, C(0x433C37), C(0x5C534C), C(0x5C534C), 0},
    {tsWindowsXP, clBtnFace, clBtnFace, 0, true, clHighlight, true, 0, C(0xC0C0C0), 0, clHighlightText},
    {tsTerminal, clBtnFace, clBtnFace, 0, true, clHighlight, true, 0, C(0x808080), C(0x808080), clHighlightText},
    {tsWhidbey, C(0xEBEEEF), C(0x7E9898), 1, false, 0, true, C(0xFFFFFF), C(0x962D00), C(0x962D00), 0},
    {tsOffice2007Silver, C(0xF8F7F6), C(0xE8E0DB), 1, false, 0, true, C(0x8B4215), C(0x74706F), C(0x74706F), 0},
    {tsWindowsVista, C(0xFFFDF9), C(0xFFFAF0), 2, false, 0, true, 0, C(0xFCF2DA), C(0xFCF2DA), 0},
    {tsWindows7, C(0xFDFBFA), C(0xFDF3EB), 3, false, 0, true, 0, C(0xFBD6B8), C(0xFBD6B8), 0},
    {tsOffice2010Blue, C(0xEDDBCD), clNone, 0, true, C(0x6CD0FF), true, C(0x5B391E), C(0xEEDDCF), C(0xEEDDCF), 0},
    {tsOffice2010Silver, C(0xEDE9E5), clNone, 0, true, C(0x6CD0FF), true, C(0x5B391E), C(0xEEDDCF), C(0xEEDDCF), 0},
    {tsOffice2010Black, C(0x828282), clNone, 0, true, C(0x6CD0FF), true, C(0xD7D7D6), C(0xEEDDCF), C(0xEEDDCF), 0},
    {tsWindows8, C(0xF7F6F5), clNone, 0, true, C(0xF7E0C9), true, 0, C(0xE4E3E2), C(0xE4E3E2), 0},
    {tsWindows10, C(0xF7F6F5), clNone, 0, true, C(0xF7E0C9), true, 0, C(0xE4E3E2), C(0xE4E3E2), 0},
    {tsOffice2013White, C(0xFFFFFF), clNone, 0, true, C(0xFCE2C8), true, 0, C(0xD4D4D4), C(0xD4D4D4), 0},
    {tsOffice2013LightGray, C(0xF6F6F6), clNone, 0, true, C(0xFCE2C8), true, 0, C(0xC6C6C6), C(0xC6C6C6), 0},
    {tsOffice2013Gray, C(0xE5E5E5), clNone, 0, true, C(0xFCE2C8), true, 0, C(0xABABAB), C(0xABABAB), 0},
    {tsOffice2016White, C(0xFFFFFF), clNone, 0, true, C(0xE3BDA3), true, 0, C(0xD4D4D4), C(0xD4D4D4), 0},
    {tsOffice2016Gray, C(0x444444), clNone, 0, true, C(0xB2B2B2), true, C(0xF0F0F0), C(0x444444), C(0x444444), 0},
    {tsOffice2016Black, C(0x444444), clNone, 0, true, C(0x444444), true, C(0xFFFFFF), C(0x6A6A6A), C(0x6A6A6A),
     C(0xFFFFFF)},
    {tsOffice2019White, C(0xFFFFFF), clNone, 0, true, C(0xF9ECDE), true, C(0x444444), C(0xD4D4D4), C(0xABABAB),
     C(0x393A3B)},
    {tsOffice2019Gray, C(0x666666), clNone, 0, true, C(0x86888A), true, C(0xFFFFFF), C(0xD4D4D4), C(0x999999), 0},
    {tsOffice2019Black, C(0x262626), clNone, 0, true, C(0xB1B1B1), true, C(0xDADADA), C(0xD4D4D4), C(0x999999),
     C(0xFFFFFF)},
};

}  // namespace

void TCustomQvGridDropDown::SetSelectionColorStyle(int Style) {
  // Styles 1 to 3 bring line colours of their own; any other number, such as the 0 of the flat
  // looks, leaves the lines as they are.
  if (Style == 1) {
    LineColor = C(0xF1EDEB);
    FixedLineColor = C(0xD1BBA4);
  } else if (Style == 2 || Style == 3) {
    LineColor = C(0xECECF0);
    FixedLineColor = C(0xD4D2D1);
  }
  TQvCustomDropDown::SetSelectionColorStyle(Style);
}

void TCustomQvGridDropDown::SetComponentStyle(DERIRerur Style) {
  TQvCustomDropDown::SetComponentStyle(Style);
  appliedStyle_ = Style;
  const GridLook* look = StyleRowOf(kGridLooks, Style);
  // A style without a row, such as tsCustom, keeps the grid colours it finds.
  if (!look) return;
  HeaderColor = look->header;
  HeaderColorTo = look->headerTo;
  // Has to come before the line colours below, because it may write them too. For 2007 Luna, style
  // 1 sets LineColor to 0xF1EDEB, and the row then replaces it with 0xFFD2AF.
  SetSelectionColorStyle(look->selectionStyle);
  // The rows with selection style 0 give one colour, used for both ends to make a plain fill. The
  // rows with styles 1 to 3 leave the selection to SetSelectionColorStyle.
  if (look->selectionGiven) {
    SetSelectionColor(look->selection);
    SetSelectionColorTo(look->selection);
  }
  if (look->headerFontGiven) headerFont_.SetColor(look->headerFont);
  LineColor = look->line;
  FixedLineColor = look->fixedLine;
  SelectionTextColor = look->selectionText;
}
