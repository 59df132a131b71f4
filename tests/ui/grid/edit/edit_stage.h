// A string grid with the full in-place editing on a shown form: 5 columns, 6 rows (one fixed
// each), columns 64 wide, rows 22 high, no scroll bars; keys and characters as a keyboard sends
// them, and a log of the editing events in the order they fire.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/string_grid.h"

struct EditStage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  TEdit* other = nullptr;
  std::vector<std::string> events;

  // Make builds the grid (a descendant with hooks); by default a plain string grid.
  explicit EditStage(int Cols = 5, int Rows = 6, TQvStringGrid* (*Make)(TComponent*) = nullptr) {
    RegisterGridEditingWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 420, 300);
    grid = Make ? Make(form.get()) : new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 240);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(22);
    grid->SetOptions(grid->Options() | goEditing);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 250, 100, 22);
  }
  void Show() {
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  TGridEditCycle& Cycle() const { return static_cast<TGridEditCycle&>(*grid->Editing()); }
  TQvInplaceEdit* Editor() const { return dynamic_cast<TQvInplaceEdit*>(grid->InplaceEditor()); }
  bool EditorShown() const { return Editor() && Editor()->Visible() && grid->EditorMode(); }

  // A key as the keyboard sends it to the focused control: Enter, Esc, Tab and Backspace carry
  // their characters.
  void Key(std::uint16_t Vk, TShiftState Shift = 0) {
    QString text;
    switch (Vk) {
      case VK_RETURN: text = "\r"; break;
      case VK_ESCAPE: text = QString(QChar(27)); break;
      case VK_TAB: text = "\t"; break;
      case VK_BACK: text = QString(QChar(8)); break;
      default: break;
    }
    if (text.isEmpty()) {
      SendKey(grid, Vk, Shift);
    } else {
      QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
      Qt::KeyboardModifiers mods = Qt::NoModifier;
      if (Shift & ssShift) mods |= Qt::ShiftModifier;
      if (Shift & ssCtrl) mods |= Qt::ControlModifier;
      const int qtKey = Vk == VK_RETURN ? Qt::Key_Return
                        : Vk == VK_ESCAPE ? Qt::Key_Escape
                        : Vk == VK_TAB ? (Shift & ssShift ? Qt::Key_Backtab : Qt::Key_Tab)
                                       : Qt::Key_Backspace;
      QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
      QApplication::sendEvent(w, &press);
      QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
      QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
      QApplication::sendEvent(after, &release);
    }
    Application->ProcessMessages();
  }
  // Each character pressed and released on the focused control.
  void Type(const std::string& Text) {
    for (const char c : Text) {
      const QString text(QChar(static_cast<unsigned char>(c)));
      const int qtKey = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : QChar(static_cast<unsigned char>(c)).toUpper().unicode();
      QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
      QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
      QApplication::sendEvent(w, &press);
      QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : grid->Widget();
      QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
      QApplication::sendEvent(after, &release);
    }
    Application->ProcessMessages();
  }
  // Records the editing events under short names.
  void Record() {
    grid->OnBeforeEdit = [this](TObject*, int, int, bool&) { events.push_back("BeforeEdit"); };
    grid->OnCellValidate = [this](TObject*, int ACol, int ARow, std::string& Value, bool&) {
      events.push_back("Validate " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + Value);
    };
    grid->OnCellsChanged = [this](TObject*, TRect) { events.push_back("CellsChanged"); };
    grid->OnEditingDone = [this](TObject*) { events.push_back("EditingDone"); };
    grid->OnEditCellDone = [this](TObject*, int ACol, int ARow) {
      events.push_back("EditCellDone " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
  }
};
