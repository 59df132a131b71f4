// Placement of the drop-down editors.
#include "ui/grid/edit/placement_dropdown.h"

#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/image_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Steps 2 to 4 and the look: header and footer looks, style, button routing, the editor
// properties event and the cell's place (size set after the border is switched off).
void Prepare(TQvStringGrid& G, TQvCustomDropDown& D, const TDropDownCell& C, bool EditorProp) {
  // A grid without a header or footer look returns null here, and the drop-down then keeps the
  // look it already has.
  if (TPersistent* h = G.ControlLook()->DropDownHeader()) D.DropDownHeader().Assign(h);
  if (TPersistent* f = G.ControlLook()->DropDownFooter()) D.DropDownFooter().Assign(f);
  D.SetComponentStyle(G.UIStyle);
  // The handler reads the grid's column and row when the button is clicked, so the event names the
  // cell that is current then. It holds the grid by reference, so the grid must outlive it.
  D.OnDropDownHeaderButtonClick = [&G](TObject*, int Index) {
    if (G.OnDropDownHeaderButtonClick) G.OnDropDownHeaderButtonClick(&G, G.Col(), G.Row(), Index);
  };
  D.OnDropDownFooterButtonClick = [&G](TObject*, int Index) {
    if (G.OnDropDownFooterButtonClick) G.OnDropDownFooterButtonClick(&G, G.Col(), G.Row(), Index);
  };
  // The event runs before the size is set and before the caller loads the value, so what is set
  // afterwards wins over a handler's change to the same property.
  if (EditorProp) G.DoGetEditorProp(C.RealCol, C.Row, nullptr);
  D.SetBounds(C.Left, C.Top, 0, 0);
  D.SetEnabled(true);
  D.SetBorderStyle(bsNone);
  D.SetBounds(C.Left, C.Top, C.Width, C.Height);
}

void ShowAndFocus(TQvCustomDropDown& D) {
  D.SetVisible(true);
  if (D.CanFocus()) D.SetFocus();
}

void PostTypedChar(TQvCustomDropDown& D, char Typed) {
  // The key is posted rather than sent, so it waits in the message queue. Zero means that no key
  // started the edit. The cast keeps a code above 127 from being sign-extended: where char is
  // signed, 0xE9 is -23, but 233 goes out.
  if (Typed != 0) PostMessage(D.Handle(), WM_CHAR, static_cast<unsigned char>(Typed), 0);
}

void DirectDrop(TQvStringGrid& G, TQvCustomDropDown& D) {
  if (G.MouseActions()->DirectComboDrop()) D.DoDropDown();
}

// The common order: value, colour, shown and focused, the typed key, the direct drop.
void Finish(TQvStringGrid& G, TQvCustomDropDown& D, const TDropDownCell& C, bool Colour) {
  // The colour picker and the image picker pass false, which leaves the editor's own colour alone.
  if (Colour) D.SetColor(C.Color);
  ShowAndFocus(D);
  PostTypedChar(D, C.TypedChar);
  DirectDrop(G, D);
}

}  // namespace

// CommitDropDownEditor hands this number to TGridEditors::DropDownMade, so the numbering here and
// there must stay the same. IsDropDownEditorType relies on -1 being the sole negative result.
int DropDownKindIndex(TEditorType Type) {
  switch (Type) {
    case edTrackbarDropDown: return 0;
    case edMemoDropDown: return 1;
    case edCalculatorDropDown: return 2;
    case edTimePickerDropDown: return 3;
    case edDetailDropDown: return 4;
    case edGridDropDown: return 5;
    case edColorPickerDropDown: return 6;
    case edImagePickerDropDown: return 7;
    case edQvGridDropDown: return 8;
    case edControlDropDown: return 9;
    default: return -1;
  }
}

bool IsDropDownEditorType(TEditorType Type) { return DropDownKindIndex(Type) >= 0; }

TWinControl* ShowDropDownCellEditor(TGridEditors& E, TEditorType Type, const TDropDownCell& C) {
  TQvStringGrid& g = E.Grid();
  switch (Type) {
    case edTrackbarDropDown: {
      TGridTrackbarDropDown* d = E.GetTrackbarDropDownEditor();
      Prepare(g, *d, C, true);
      // Blanks round the number are dropped first: " 42 " gives 42, while an empty or non-numeric
      // text gives 0.
      d->SetPosition(StrToIntDef(Trim(C.EditText), 0));
      Finish(g, *d, C, true);
      return d;
    }
    case edMemoDropDown: {
      TGridMemoDropDown* d = E.GetMemoDropDownEditor();
      Prepare(g, *d, C, true);
      d->Lines().SetText(C.EditText);
      Finish(g, *d, C, true);
      // Runs after Finish, so the caret is put at the start with nothing selected, whatever taking
      // the focus did to the selection.
      d->SetSel(0, 0);
      return d;
    }
    case edCalculatorDropDown:
    case edTimePickerDropDown:
    case edDetailDropDown: {
      TQvCustomDropDown* d = Type == edCalculatorDropDown ? static_cast<TQvCustomDropDown*>(E.GetCalculatorDropDownEditor())
                             : Type == edTimePickerDropDown ? static_cast<TQvCustomDropDown*>(E.GetTimePickerDropDownEditor())
                                                             : static_cast<TQvCustomDropDown*>(E.GetDetailDropDownEditor());
      Prepare(g, *d, C, true);
      d->SetText(C.EditText);
      d->SetColor(C.Color);
      if (Type != edCalculatorDropDown) d->SetEditorEnabled(true);
      ShowAndFocus(*d);
      if (Type == edDetailDropDown) {
        auto* detail = static_cast<TGridDetailPickerDropDown*>(d);
        // The text is matched to an item before the typed key is queued. A negative index means no
        // match and leaves the selection alone.
        const int i = detail->IndexOfCaption(detail->GetText());
        if (i >= 0) detail->SetItemIndex(i);
      }
      PostTypedChar(*d, C.TypedChar);
      DirectDrop(g, *d);
      return d;
    }
    case edGridDropDown: {
      TGridGridDropDown* d = E.GetGridDropDownEditor();
      // Colour and editor state are set ahead of Prepare, because Prepare raises the editor
      // properties event and would otherwise have a handler's changes to them overwritten.
      d->SetColor(C.Color);
      d->SetEditorEnabled(true);
      Prepare(g, *d, C, true);
      d->RefreshLookupList();
      // The lookup needs the refreshed list. An empty cell starts at the first item. The text is
      // set afterwards, so the field takes the cell's text whatever the lookup picked.
      d->SetItemIndex(C.EditText.empty() ? 0 : d->IndexOfLookupText(C.EditText));
      d->SetText(C.EditText);
      ShowAndFocus(*d);
      // The multi-column drop-down opens before the typed key arrives.
      DirectDrop(g, *d);
      PostTypedChar(*d, C.TypedChar);
      return d;
    }
    case edQvGridDropDown: {
      TGridQvGridDropDown* d = E.GetQvGridDropDownEditor();
      d->SetColor(C.Color);
      d->SetEditorEnabled(true);
      if (TQvStringGrid* inner = d->GetDropDownGrid()) inner->FixedRowAlways = true;
      Prepare(g, *d, C, true);
      d->RefreshLookupList();
      // With an empty text, found stays false and item 0 is chosen; without a match the item index
      // is not touched. When UseItems is off, just the text is taken over.
      if (d->UseItems) {
        bool found = false;
        int i = -1;
        if (C.EditText.empty()) d->SetItemIndex(0);
        else d->FindLookupMatch(C.EditText, found, i);
        if (found) d->SetItemIndex(i);
      }
      d->SetText(C.EditText);
      ShowAndFocus(*d);
      PostTypedChar(*d, C.TypedChar);
      DirectDrop(g, *d);
      return d;
    }
    case edColorPickerDropDown: {
      TGridColorDropDown* d = E.GetColorDropDownEditor();
      d->BeginUpdate();
      d->EndUpdate();
      // The editor properties event is held back here and raised further down, once font and width
      // are set, so that a handler's changes to those last.
      Prepare(g, *d, C, false);
      // Font height and column width are divided by the grid's scale, and a factor of zero or less
      // counts as 1. At 1.5 a height of -18 becomes -12 and a column 120 wide gives 80.
      const double scale = g.ScaleFactor > 0 ? g.ScaleFactor : 1.0;
      d->ItemFont().Assign(g.Font());
      d->ItemFont().SetHeight(static_cast<int>(std::nearbyint(g.Font().Height() / scale)));
      d->SetDropDownWidth(static_cast<int>(std::nearbyint(g.ColWidths(C.Col) / scale)));
      g.DoGetEditorProp(C.RealCol, C.Row, nullptr);
      TColor colour;
      // A shape cell keeps its colour in the graphic's CellIndex, where CommitDropDownEditor
      // writes it back. A missing shape, or a cell colour of clNone, falls back to the grid's
      // colour.
      if (g.GetCellType(C.RealCol, C.Row) == ctShape) {
        const TCellGraphic* shape = g.GetCellGraphicObject(C.RealCol, C.Row);
        colour = shape ? static_cast<TColor>(shape->CellIndex()) : g.Color();
      } else {
        colour = g.GetCellColor(C.RealCol, C.Row);
        if (colour == clNone) colour = g.Color();
      }
      d->SetSelectedColor(colour);
      Finish(g, *d, C, false);
      return d;
    }
    case edImagePickerDropDown: {
      TGridImageDropDown* d = E.GetImageDropDownEditor();
      Prepare(g, *d, C, true);
      const TCellType kind = g.GetCellType(C.RealCol, C.Row);
      if (kind == ctImageList || kind == ctDataImage) {
        d->SetImages(g.GridImages());
        // Filled only while there are no items; filling on each showing would add the images
        // again.
        if (d->Items().Count() == 0) d->AddImagesFromList();
        int index = -1;
        if (kind == ctImageList) g.GetImageIdx(C.RealCol, C.Row, index);
        else index = g.GetCellInt(C.RealCol, C.Row);
        d->SelectImageIndex(index);
      }
      const int selected = d->GetSelectedImageIndex();
      // The range check covers both -1 and an index past the last item; either one shows an empty
      // text.
      d->SetPlainText(selected >= 0 && selected < d->Items().Count() ? d->Items().GetItem(selected)->Caption : "");
      Finish(g, *d, C, false);
      return d;
    }
    case edControlDropDown: {
      TGridControlDropDown* d = E.GetControlDropDownEditor();
      d->SetColor(C.Color);
      d->SetEditorEnabled(true);
      Prepare(g, *d, C, true);
      d->SetText(C.EditText);
      ShowAndFocus(*d);
      PostTypedChar(*d, C.TypedChar);
      DirectDrop(g, *d);
      return d;
    }
    default: return nullptr;
  }
}

// The cell setters take the real column, while the selection events get the display column and run
// before the cell is written. The closed editor is left disabled; Prepare enables it again for the
// next cell.
bool CommitDropDownEditor(TGridEditors& E, TEditorType Type, int ACol, int ARow, const std::string& RestoreText) {
  if (!IsDropDownEditorType(Type)) return false;
  TQvStringGrid& g = E.Grid();
  TQvCustomDropDown* d = nullptr;
  switch (Type) {
    case edMemoDropDown: {
      TGridMemoDropDown* m = E.GetMemoDropDownEditor();
      g.SetCells(ACol, ARow, m->EditorText());
      d = m;
      break;
    }
    case edColorPickerDropDown: {
      TGridColorDropDown* c = E.GetColorDropDownEditor();
      TColor colour = c->SelectedColor();
      std::string value = c->GetColorValueText();
      if (g.OnColorSelected) g.OnColorSelected(&g, g.RealToDisplCol(ACol), ARow, colour, value);
      if (g.GetCellType(ACol, ARow) == ctShape) {
        if (TCellGraphic* shape = g.GetCellGraphicObject(ACol, ARow)) shape->SetCellIndex(static_cast<int>(colour));
        // A cell that was blank before the edit is written blank; one that had text keeps it,
        // since the colour went into the graphic.
        if (RestoreText.empty()) g.SetCells(ACol, ARow, "");
      } else {
        g.SetCells(ACol, ARow, value);
        g.SetCellColor(ACol, ARow, colour);
      }
      d = c;
      break;
    }
    case edImagePickerDropDown: {
      TGridImageDropDown* i = E.GetImageDropDownEditor();
      int index = i->GetSelectedImageIndex();
      if (g.OnImageSelected) g.OnImageSelected(&g, g.RealToDisplCol(ACol), ARow, index);
      const TCellType kind = g.GetCellType(ACol, ARow);
      if (kind == ctImageList) g.SetImageIdx(ACol, ARow, index);
      else if (kind == ctDataImage) g.SetCells(ACol, ARow, std::to_string(index));
      d = i;
      break;
    }
    default: {
      d = E.DropDownMade(DropDownKindIndex(Type));
      // When DropDownMade yields null, nothing is written or closed, yet the result is still true
      // because the type is a drop-down type.
      if (d) g.SetCells(ACol, ARow, d->GetText());
      break;
    }
  }
  if (d) {
    d->SetVisible(false);
    d->SetEnabled(false);
  }
  return true;
}
