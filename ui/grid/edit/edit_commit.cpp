// Closing an edit: the editor's value stored into its cell by editor type, validation of the
// edited text (cell checker, validation events, undo record, change notices), refusal with the
// invalid-entry balloon.
#include <algorithm>
#include <vector>

#include "platform/base/date_values.h"
#include "platform/base/swallow.h"
#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "ui/controls/date_texts.h"
#include "ui/core/cell_text.h"
#include "ui/core/cell_checker.h"
#include "ui/core/undo_recorder.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/date_wrappers.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/placement_dropdown.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_rich_edit.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Sets a flag for a scope and puts the value it had back at the end, also when a handler raises.
class FlagScope {
public:
  FlagScope(bool& Flag, bool Value) : flag_(Flag), old_(Flag) { flag_ = Value; }
  // Locals are destroyed in reverse order, so nested scopes on one flag unwind to its first value.
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  // A reference, so the flag must outlive the scope.
  bool& flag_;
  bool old_;
};

}  // namespace

// Takes the real column: the edit-text notice gets it converted to the displayed one, while the
// cell is written under the real one. The notice comes before the write.
void TGridEditCycle::StoreEditValue(int ACol, int ARow, const std::string& Value) {
  GridSetEditText(grid_.RealToDisplCol(ACol), ARow, Value);
  grid_.SetCells(ACol, ARow, Value);
}

// Ends an edit given by its displayed column. A password editor turns back into a plain one, a
// special editor stores its value through CommitSpecialEditor, and the other text editors store
// nothing here, since ValidateEditText writes their cell. The editing-done step comes last, so its
// listeners find the special editor's value in the cell.
void TGridEditCycle::CommitCellEditor(int ACol, int ARow) {
  if (grid_.IsDestroying()) return;
  specialShown_ = false;
  committing_ = true;
  activeEditor_ = nullptr;
  if (grid_.FocusHelper()->Enabled()) grid_.HideFocusHelper();
  const int real = grid_.DisplToRealCol(ACol);
  typedChar_ = 0;
  Swallow("TGridEditCycle::CommitCellEditor", [&] {
    if (editorType_ == edPassword) {
      // The type changes before the mask is removed, which also makes the editing-done test below
      // skip password cells.
      editorType_ = edNormal;
      if (TQvInplaceEdit* editor = TextEditor()) editor->SetPasswordChar('\0');
    } else if (!IsTextEditorType(editorType_) && editorType_ != edNone) {
      CommitSpecialEditor(real, ARow);
    }
    // The editing-done step of the special editors.
    if (editorType_ != edNormal && editorType_ != edCapital && editorType_ != edValidChars &&
        editingDonePending_) {
      FlagScope running(editingDoneRunning_, true);
      EditorDone(ACol, ARow);
    }
  });
  committing_ = false;
  // Cleared even when the step was skipped, so a pending notice does not carry over to the next
  // edit.
  editingDonePending_ = false;
}

namespace {

// Hides an editor between edits.
void Close(TControl* Editor) {
  if (!Editor) return;
  Editor->SetEnabled(false);
  Editor->SetVisible(false);
}

}  // namespace

// Expects the real column. Each branch reads its editor before closing it, because the cell must
// receive the value the user left there. Combos, button edits and the drop-downs of the default
// branch store only while editorActive_ is set, so a second call does not write them again.
void TGridEditCycle::CommitSpecialEditor(int ACol, int ARow) {
  TGridEditors& editors = *editors_;
  switch (editorType_) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit: {
      TGridSpin& spin = *editors.GetSpinEditor();
      const std::string text = spin.Text();
      // Blanks count as empty only where the spin allows it: two spaces then store an empty text.
      // Otherwise the typed value of the spin is stored.
      if (spin.AllowEmptyValue() && text.find_first_not_of(' ') == std::string::npos)
        StoreEditValue(ACol, ARow, "");
      else if (editorType_ == edSpinEdit)
        grid_.SetCellInt(ACol, ARow, spin.Value());
      else if (editorType_ == edFloatSpinEdit)
        grid_.SetCellFloat(ACol, ARow, spin.FloatValue());
      else if (editorType_ == edDateSpinEdit)
        grid_.SetCells(ACol, ARow, FormatDateValue(FormatSettings.ShortDateFormat, spin.DateValue()));
      else
        StoreEditValue(ACol, ARow, text);
      Close(&spin);
      break;
    }
    case edComboEdit:
    case edComboList:
      if (editorActive_) StoreEditValue(ACol, ARow, editors.Combo()->Text());
      Close(editors.Combo());
      break;
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edMaskEditBtn:
      if (editorActive_) StoreEditValue(ACol, ARow, editors.EditBtn()->Text());
      Close(editors.EditBtn());
      break;
    case edCheckBox:
    case edDataCheckBox: {
      std::string text;
      // The grid supplies the checked and unchecked texts for this very cell, so columns can use
      // different words.
      if (editors.CheckBox()->Checked())
        grid_.GetCheckTrue(ACol, ARow, text);
      else
        grid_.GetCheckFalse(ACol, ARow, text);
      StoreEditValue(ACol, ARow, text);
      Close(editors.CheckBox());
      break;
    }
    case edButton:
      Close(editors.Button());
      break;
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn:
      // Number and unit are joined without a blank: "12" and "kg" are stored as "12kg".
      StoreEditValue(ACol, ARow, editors.UnitEditBtn()->Text() + editors.UnitEditBtn()->UnitID());
      Close(editors.UnitEditBtn());
      break;
    case edUniEdit:
    case edUniMemo:
    case edUniEditBtn:
    case edUniComboEdit:
    case edUniComboList: {
      std::u16string text;
      TControl* editor = nullptr;
      switch (editorType_) {
        case edUniEdit: text = editors.UniEdit()->Text(); editor = editors.UniEdit(); break;
        case edUniMemo: text = editors.UniMemo()->Text(); editor = editors.UniMemo(); break;
        case edUniEditBtn: text = editors.UniEditBtn()->Text(); editor = editors.UniEditBtn(); break;
        default: text = editors.UniCombo()->Text(); editor = editors.UniCombo(); break;
      }
      if (grid_.OnSetEditWideText) grid_.OnSetEditWideText(&grid_, ACol, ARow, text);
      SetWideCellText(ACol, ARow, text);
      Close(editor);
      break;
    }
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit: {
      if (!editors.DatePickerMade()) break;
      TGridDatePicker& picker = *editors.GetDatePickerEditor();
      if (editorType_ == edTimeEdit) {
        // The text is stored under the picker's own time format.
        const std::string longTime = FormatSettings.LongTimeFormat;
        if (!picker.Format().empty()) FormatSettings.LongTimeFormat = picker.Format();
        // The format is global and must stay switched until StoreEditValue returns, so that
        // whatever reads the time during the store uses the picker's format. The guard refers to
        // longTime, which therefore has to be declared before it.
        struct Restore {
          const std::string& kept;
          ~Restore() { FormatSettings.LongTimeFormat = kept; }
        } restore{longTime};
        StoreEditValue(ACol, ARow, picker.Text());
      } else if (!picker.Checked()) {
        // An unchecked picker means no date, so the cell is emptied.
        StoreEditValue(ACol, ARow, "");
      } else {
        int y = 0, m = 0, d = 0;
        DecodeDate(picker.Date(), y, m, d);
        // A date with a zero part is not written; the cell keeps its text.
        if (y != 0 && m != 0 && d != 0)
          StoreEditValue(ACol, ARow, FormatDateValue(FormatSettings.ShortDateFormat, picker.Date()));
      }
      picker.CloseUp();
      Close(&picker);
      break;
    }
    case edCustom:
      // The switch has already chosen this branch, so a new type matters only to later readers,
      // such as the editing-done test in CommitCellEditor.
      if (grid_.ControlLook()->DropDownAlwaysVisible()) grid_.GetEditorType(ACol, ARow, editorType_);
      if (editLink_) {
        std::string text;
        // The link is read before it is hidden. A pop-up link skips SetEditorVisible and is only
        // told to hide.
        editLink_->ReadEditorText(text);
        StoreEditValue(ACol, ARow, text);
        if (editLink_->EditStyle != esPopup) editLink_->SetEditorVisible(false);
        editLink_->HideEditor();
      }
      break;
    case edRichEdit: {
      TQvRichEdit& rich = *editors.GetRichEditEditor();
      StoreEditValue(ACol, ARow, grid_.RichEditToString(&rich));
      Close(&rich);
      break;
    }
    case edDateTimeEdit: {
      if (!editors.DateTimePickerMade()) break;
      TGridDateTimePicker& picker = *editors.GetDateTimePickerEditor();
      const double v = picker.GetDateTime();
      // Checked, the cell gets the short date, a blank and the short time; unchecked, an empty
      // text.
      StoreEditValue(ACol, ARow,
                     picker.Checked() ? FormatDateValue(FormatSettings.ShortDateFormat, v) + " " +
                                          FormatDateValue(FormatSettings.ShortTimeFormat, v)
                                    : std::string());
      Close(&picker);
      break;
    }
    default:
      if (editorActive_) CommitDropDownEditor(editors, editorType_, ACol, ARow, restoreText_);
      break;
  }
  // The type stays set while the editor turns inactive; ReopensShowingRefused recognises a special
  // editor that has already committed by this pair.
  editorActive_ = false;
}

void TGridEditCycle::DoCellsChanged(const TRect& R) { grid_.CellsChanged(R); }

bool TGridEditCycle::ReopensShowingRefused() const {
  return !editorActive_ && editorType_ != edNone && !IsTextEditorType(editorType_);
}

// Returns whether the text was accepted; a call without a started edit, or from inside a running
// validation, returns true and checks nothing. A changed or forced text goes through the checker's
// correction, the validation event and the error marking, each working on the result of the one
// before. An accepted value is stored and announced, a refused one takes the edit back to its
// cell.
bool TGridEditCycle::ValidateEditText(const std::string& Value) {
  if (!editStarted_ || validating_) return true;
  editStarted_ = false;
  validating_ = true;
  bool valid = true;
  // Copied first, because handlers and the move back can change the edit position while this runs.
  const int col = editCol_, row = editRow_;
  validatedValue_ = Value;
  Swallow("TGridEditCycle::ValidateEditText", [&] {
    std::string value = Value;
    if (value != startText_ || forceValidation_) {
      // Compares the typed text, before the checker or a handler rewrites it.
      const bool changed = value != startText_;
      TNavigation* nav = grid_.Navigation();
      const bool advance = nav->AdvanceOnEnter();
      // Advancing on Enter is off while the checker and handlers run, and the setting read above
      // is put back afterwards.
      nav->SetAdvanceOnEnter(false);
      TQvStringGridCheck* checker = grid_.CellChecker;
      if (checker && checker->AutoCorrect()) value = checker->Correct(col, row, value);
      if (grid_.OnCellValidate) grid_.OnCellValidate(&grid_, col, row, value, valid);
      if (checker && checker->AutoMarkError()) value = checker->MarkError(col, row, value);
      if (value != startText_) {
        modified_ = true;
        // The mark is painted in column 0, so it needs a fixed column.
        if (grid_.FixedCols() > 0) {
          grid_.SetRowModified(grid_.DisplToRealRow(grid_.Row()), true);
          if (grid_.ShowModified()->Enabled()) grid_.RepaintCell(0, grid_.Row());
        }
      }
      if (checker && checker->AutoMarkError()) value = checker->MarkError(col, row, value);
      // The record names the real row, as the check boxes' records do.
      if (valid && grid_.UndoRedo()) grid_.UndoRedo()->AddChange(col, grid_.DisplToRealRow(row), startText_, value);
      if (valid) {
        // The cell holds the value before the footer is calculated and the listeners hear of the
        // change: the editor writes nothing into the cell while it types.
        grid_.SetCells(col, row, value);
        const TPoint base = grid_.GetBaseCell(col, row);
        // When GetBaseCell names another cell, that one gets the value too, so both hold the same
        // text.
        if (base.X != col || base.Y != row) grid_.SetCells(base.X, base.Y, value);
        grid_.ColumnChanged(col);
      }
      // Listeners hear only of an accepted change, after the cell holds it; the rectangle covers
      // this one cell.
      if (valid && changed) DoCellsChanged(TRect{col, row, col, row});
      nav->SetAdvanceOnEnter(advance);
      validatedValue_ = value;
      if (!valid) {
        ++refusals_;
        enterHandling_ = false;
        dblClickOnlyMemory_ = grid_.MouseActions()->EditOnDblClickOnly();
        dblClickOnlyPending_ = true;
        // With double-click-only editing off, the refused cell can open again without a double
        // click.
        grid_.MouseActions()->SetEditOnDblClickOnly(false);
        // Must come before ReopensShowingRefused is asked, since closing a special editor is what
        // clears editorActive_.
        grid_.HideEditor();
        // A special editor committed its value as it closed: it opens again on the refused value.
        const bool showRefused = value == Value && ReopensShowingRefused();
        if (value != Value) {
          grid_.SetCells(col, row, value);
        } else {
          if (editorActive_) validating_ = false;
          // Say the cell held "10" and "abc" is refused unaltered. A text editor's cell gets "10"
          // back at once; a special editor's cell holds "abc" for the moment, so that it opens on
          // the refused text. A text rewritten by the handler is shown instead in either case.
          grid_.SetCells(col, row, showRefused ? Value : startText_);
        }
        MoveBackToEditCell();
        if (showRefused) {
          // The editor has its refused text by now, so the cell returns to the old one, which is
          // also kept in restoreText_.
          grid_.SetCells(col, row, startText_);
          restoreText_ = startText_;
        }
        if (value == Value && grid_.Col() != grid_.RealToDisplCol(col)) grid_.InvalidateEditor();
        if (!grid_.InvalidEntryText.empty() || !grid_.InvalidEntryTitle.empty()) ShowInvalidEntryBalloon();
      }
      // Read back from the cell, so the next comparison uses the text as stored.
      startText_ = grid_.GetPlainCell(col, row);
    } else if (dblClickOnlyPending_) {
      // Only a refusal switched the setting off; a grid never refused keeps the user's.
      grid_.MouseActions()->SetEditOnDblClickOnly(dblClickOnlyMemory_);
      dblClickOnlyPending_ = false;
    }
  });
  // The grid may stand on another cell by now, so the next edit is measured from its current
  // position.
  RememberEditStart(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  validating_ = false;
  if (valid && grid_.FocusHelper()->Enabled()) grid_.HideFocusHelper();
  return valid;
}

// The wide-text counterpart of ValidateEditText, with the same guards and result. It compares
// against wideStartText_, asks only the wide validation event and uses no cell checker.
bool TGridEditCycle::ValidateEditWideText(const std::u16string& Value) {
  if (!editStarted_ || validating_) return true;
  editStarted_ = false;
  validating_ = true;
  bool valid = true;
  const int col = editCol_, row = editRow_;
  Swallow("TGridEditCycle::ValidateEditWideText", [&] {
    if (Value != wideStartText_ || forceValidation_) {
      const bool changed = Value != wideStartText_;
      grid_.ColumnChanged(col);
      std::u16string text = Value;
      if (grid_.OnCellValidateWide) grid_.OnCellValidateWide(&grid_, col, row, text, valid);
      // The record holds the stored texts and names the real row, as a plain text's does.
      if (valid && grid_.UndoRedo())
        grid_.UndoRedo()->AddChange(col, grid_.DisplToRealRow(row), startText_, EncodeWideCellText(text));
      if (valid) {
        SetWideCellText(col, row, text);
      } else {
        grid_.HideEditor();
        const bool showRefused = text == Value && ReopensShowingRefused();
        // If u"a" was edited to u"b" and refused, the cell gets u"a" back, or u"b" while a special
        // editor reopens. A handler's own u"c" is written as it is.
        SetWideCellText(col, row, text != Value || showRefused ? text : wideStartText_);
        MoveBackToEditCell();
        if (showRefused) {
          SetWideCellText(col, row, wideStartText_);
          // Read from the cell after the old text is back, which gives its stored form rather than
          // the wide one.
          restoreText_ = grid_.GetPlainCell(col, row);
        }
        if (text == Value && grid_.Col() != grid_.RealToDisplCol(col)) grid_.InvalidateEditor();
      }
      if (changed) {
        modified_ = true;
        // The mark follows its row whether the marks are shown or not.
        if (grid_.FixedCols() > 0) grid_.SetRowModified(grid_.DisplToRealRow(row), true);
      }
      if (valid && changed) DoCellsChanged(TRect{col, row, col, row});
      wideStartText_ = WideCellText(col, row);
    }
  });
  RememberEditStart(grid_.DisplToRealCol(grid_.Col()), grid_.Row());
  validating_ = false;
  return valid;
}

// Called on a refusal when a balloon title or text is set. It picks the editor on show and does
// nothing when that is neither a combo nor an edit, or when there is none.
void TGridEditCycle::ShowInvalidEntryBalloon() {
  const int icon = static_cast<int>(grid_.InvalidEntryIcon);
  TCustomForm* form = TQvStringGrid::FindParentForm(&grid_);
  // Climbs from a form embedded in another to the outermost one, whose active state is then
  // tested.
  while (form && form->Parent()) {
    TCustomForm* outer = TQvStringGrid::FindParentForm(form->Parent());
    if (!outer) break;
    form = outer;
  }
  // A grid without a form counts as active.
  const bool formActive = !form || form->Active();
  TControl* target = nullptr;
  if (!specialShown_ && editorActive_ && formActive)
    target = TextEditor();
  else
    target = activeEditor_;
  // A combo shows it in its edit part (a list-only combo has none).
  if (auto* combo = dynamic_cast<TComboBox*>(target))
    combo->ShowBalloonTip(grid_.InvalidEntryTitle, grid_.InvalidEntryText, icon);
  else if (auto* edit = dynamic_cast<TCustomEdit*>(target))
    edit->ShowBalloonTip(grid_.InvalidEntryTitle, grid_.InvalidEntryText, icon);
}
