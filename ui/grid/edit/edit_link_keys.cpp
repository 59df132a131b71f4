// The keys an edit link hands to the grid: the edited text is validated before the cell is left,
// Tab may move on by itself, Esc brings the start text back, a pop-up closes, and the grid takes
// the key and the focus.
#include "platform/kernel/messages.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"

bool TGridEditCycle::EditLinkKey(TEditLink& Link, std::uint16_t& Key, TShiftState Shift) {
  const bool backward = (Shift & ssShift) != 0;
  const auto currentIsControlCell = [this] {
    return grid_.IsControlCell(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  };
  std::string text;
  if (Key == VK_TAB || Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
    Link.ReadEditorText(text);
    GridSetEditText(grid_.Col(), grid_.Row(), text);
    if (!ValidateEditText(text)) {
      // Refused: the editor stays on the cell with the text the validation left.
      Link.WriteEditorText(GridGetEditText(grid_.Col(), grid_.Row()));
      Key = 0;
      editors_->ValidationFailed = true;
      return true;
    }
    Link.WriteEditorText(GridGetEditText(grid_.Col(), grid_.Row()));
  }
  if (Key == VK_TAB && grid_.Navigation()->TabToNextAtEnd()) {
    Link.StoreValue(text);
    const TPoint before{grid_.Col(), grid_.Row()};
    TabAdvance(backward);
    if ((grid_.Col() != before.X || grid_.Row() != before.Y) && !currentIsControlCell() && grid_.HandleCreated())
      PostMessage(grid_.Handle(), GridMessages().EditShow, static_cast<WPARAM>(grid_.Col()),
                  static_cast<LPARAM>(grid_.Row()));
    Key = 0;
  }
  if (Key == VK_ESCAPE) Link.WriteEditorText(Link.StartText);
  // A key that skipped the validation leaves the editor's text in the cell.
  if (editStarted_) {
    Link.ReadEditorText(text);
    Link.StoreValue(text);
  }
  if (Link.EditStyle == esPopup) Link.ClosePopup();
  editorActive_ = false;
  SelectCell(grid_.Col(), grid_.Row());

  // The editor goes and the grid takes the key and the focus.
  Link.SetEditorVisible(false);
  Link.HideEditor();
  if (Key == VK_RETURN) {
    Link.FocusGrid();
    AdvanceAfterEnter(grid_.Col(), grid_.Row(), false, false, !backward, false, false);
    Key = 0;
    return true;
  }
  if (Key == VK_ESCAPE) Key = 0;
  const std::uint16_t key = Key;
  if (Key == VK_TAB || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
    std::uint16_t handed = Key;
    KeyDown(handed, Shift);
  }
  Link.FocusGrid();
  // With goTabs the edit goes on in the cell Tab moved to.
  if (key == VK_TAB && (grid_.Options() & goTabs) && !currentIsControlCell() && grid_.HandleCreated())
    PostMessage(grid_.Handle(), WM_KEYDOWN, VK_F2, 0);
  Key = 0;
  return true;
}
