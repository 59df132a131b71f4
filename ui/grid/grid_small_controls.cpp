// The small controls a string grid owns besides its settings: the search panel, the filter value
// list, the filter-type glyphs, and outside design time the focus frame's window, the drop
// arrows, the in-cell control editors and the hover buttons' form.
#include <algorithm>
#include <cmath>

#include "platform/graphics/image_list.h"
#include "platform/graphics/resources.h"
#include "platform/gui/no_activate_window.h"
#include "platform/gui/scrollbar.h"
#include "ui/controls/grid_focus_window.h"
#include "ui/core/arrow_window.h"
#include "ui/core/drag_drop.h"
#include "ui/grid/drop_lists.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_resources.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/no_active_form.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

// The grid owns the controls made here, and the handlers capture the grid itself and ask
// DataServices() anew on each event, so no service pointer is kept. The panel and the two lists
// start hidden with empty bounds; other code gives them a place when they are needed.
void TQvStringGrid::CreateSmallControls() {
  searchPanel_ = new TSearchPanel(this);
  searchPanel_->SetDoubleBuffered(true);
  searchPanel_->SetParent(this);
  searchPanel_->SetBounds(0, 0, 0, 0);
  searchPanel_->Hide();
  searchPanel_->OnForwardClick = [this](TObject* Sender) { DataServices().SearchFooterFindNext(Sender); };
  searchPanel_->OnBackwardClick = [this](TObject* Sender) { DataServices().SearchFooterFindPrevious(Sender); };
  searchPanel_->OnEditChange = [this](TObject* Sender) { DataServices().SearchFooterEditChange(Sender); };
  searchPanel_->OnExitClick = [this](TObject* Sender) { DataServices().SearchFooterClose(Sender); };
  searchPanel_->OnHighlightClick = [this](TObject* Sender) { DataServices().SearchFooterHighlight(Sender); };
  searchPanel_->OnMatchCaseClick = [this](TObject* Sender) { DataServices().SearchFooterMatchCaseClick(Sender); };
  filterList_ = new TDropList(this);
  filterList_->SetParent(this);
  filterList_->SetBounds(0, 0, 0, 0);
  filterList_->Hide();
  filterList_->OnClose = [this](TObject* Sender) { FocusGrid(Sender); };
  filterList_->OnSelect = [this](TObject* Sender, int ItemIndex) {
    DataServices().FilterListSelect(Sender, ItemIndex);
  };
  filterCheckList_ = new TDropCheckList(this);
  filterCheckList_->SetParent(this);
  filterCheckList_->SetBounds(0, 0, 0, 0);
  filterCheckList_->Hide();
  // The check list takes a copy of the plain list's close handler, so it must be assigned after
  // that one is set. Closing either list gives the focus back to the grid.
  filterCheckList_->OnClose = filterList_->OnClose;
  filterCheckList_->OnSelect = [this](TObject* Sender, int ItemIndex) {
    DataServices().FilterCheckListClick(Sender, ItemIndex);
  };
  // The glyphs of the filter types, in the order of TFilterType; white is transparent.
  RegisterGridResourceBitmaps();
  sortIndicatorGlyphs_ = new TImageList(this);
  // An image's index in the list is the position of its resource name, so glyph k serves filter
  // type k. A change in the order or number of the types has to be matched in the name table and
  // in this bound.
  for (int k = 0; k < 9; ++k) {
    TBitmap glyph;
    LoadResourceBitmap(GridFilterTypeResourceNames()[k], glyph);
    sortIndicatorGlyphs_->AddMasked(glyph, clWhite);
  }
  // What follows exists only in a running program. Code that uses these members must allow for
  // null, as EndFilterEdit and SetUpCellScrollBars do.
  if (HasState(csDesigning)) return;
  focusWindow_ = new TGridFocusWindow(this);
  for (std::uint8_t direction = 0; direction < 4; ++direction)
    arrowWindows_[direction] = new TArrowWindow(this, direction);
  headerDragButton_ = new THeaderDragButton(this);
  headerDragButton_->SetGrid(this);
  headerDragButton_->Hide();
  controlEdit_ = new TControlEdit(this);
  controlEdit_->SetParent(this);
  controlEdit_->Hide();
  // Hidden and disabled, the editor can neither show nor take input until a cell puts it to use;
  // the combo below starts the same way.
  controlEdit_->SetEnabled(false);
  controlCombo_ = new TControlCombo(this);
  controlCombo_->SetParent(this);
  controlCombo_->Hide();
  controlCombo_->SetEnabled(false);
  filterRowEdit_ = new TGridTransEdit(this);
  filterRowEdit_->SetParent(this);
  filterRowEdit_->SetBorderStyle(bsNone);
  filterRowEdit_->Hide();
  filterRowCombo_ = new TGridTransCombo(this);
  filterRowCombo_->SetParent(this);
  filterRowCombo_->Hide();
  cellPaintBar_ = new TScrollBar(this);
  cellHoverBar_ = new TScrollBar(this);
  cellHoverBar_->OnScroll = [this](TObject*, TScrollCode Code, int& Pos) { CellHoverBarScroll(Code, Pos); };
  hoverForm_ = new TNoActiveForm(this);
  hoverForm_->SetBorderStyle(bsNone);
  MakeNoActivatePopup(hoverForm_);  // the border style set the window's flags anew
  hoverForm_->SetBounds(0, 0, 200, 22);
}

void TQvStringGrid::HideHoverButtons() {
  if (HoverButtons()->Enabled()) data_->HideHoverButtonsForm();
}

// Commits whichever filter row editor is showing. If the text editor refuses to commit, the method
// stops there and leaves the combo as it is. Both pointers are null at design time, and then
// nothing happens.
void TQvStringGrid::EndFilterEdit() {
  const bool editShown = filterRowEdit_ && filterRowEdit_->Visible();
  if (editShown && !filterRowEdit_->CommitEdit()) return;
  if (filterRowCombo_ && filterRowCombo_->Visible()) filterRowCombo_->CommitEdit();
}

// Gives both bars the same vertical look. They are hidden before they get the grid as parent, so
// neither appears at a stale position, and they are kept out of the Tab order. Only the width is
// fixed, at 17; left, top and height stay as they were.
void TQvStringGrid::SetUpCellScrollBars() {
  for (TScrollBar* bar : {cellPaintBar_, cellHoverBar_}) {
    if (!bar) continue;  // none at design time
    bar->SetVisible(false);
    bar->SetParent(this);
    bar->SetTabStop(false);
    bar->SetKind(sbVertical);
    bar->SetBounds(bar->Left(), bar->Top(), 17, bar->Height());
  }
}

void TQvStringGrid::SetRichTextDrop(bool Value) { SetAllowRTFDrop(Value); }

// Fits the signature of a close handler, which is why it takes a sender it does not use. A grid
// that cannot take the focus is left alone.
void TQvStringGrid::FocusGrid(TObject*) {
  if (CanFocus()) SetFocus();
}

// Brings the panel in line with the footer settings: colours first, then bounds, visibility and
// layout. OnCreatedSearchFooter fires at the end of every call that finds a panel, even when the
// footer is hidden.
void TQvStringGrid::ShowSearchPanelForWindow() {
  if (!searchPanel_) return;
  const bool shown = searchFooter_->Visible();
  searchPanel_->SetParent(this);
  if (TRetEdit* edit = searchPanel_->EditControl()) {
    edit->SetColor(searchFooter_->SearchColor());
    edit->Font().SetColor(searchFooter_->SearchTextColor());
  }
  // A hidden footer takes no height. With a client height of 400 and a footer of 30 the panel lies
  // at top 370; when hidden it lies at top 400 with height 0.
  const int height = shown ? GetSearchFooterHeight() : 0;
  searchPanel_->SetBounds(0, ClientHeight() - height, ClientWidth(), height);
  searchPanel_->SetVisible(shown);
  // Arrange comes after the bounds are set, so that it lays out the panel's contents for the new
  // size.
  searchPanel_->Arrange();
  UpdateSearchFooter();
  if (OnCreatedSearchFooter) OnCreatedSearchFooter(this);
}
