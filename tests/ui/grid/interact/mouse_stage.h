// A string grid with the mouse handling, the editing and the data features on a shown form:
// 6 columns, 8 rows (one fixed each), columns 64 wide, rows 22 high, no scroll bars. Presses,
// moves and releases arrive as the window system delivers them (the modifier and button state
// follow them), and a log keeps the grid's mouse events in the order they fire.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"

struct MouseStage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  std::vector<std::string> events;

  explicit MouseStage(int Cols = 6, int Rows = 8) {
    RegisterGridInteractionWithGrid();
    RegisterGridDataWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 460, 300);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 440, 240);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(22);
    grid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    grid->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    grid->OnClickCell = [this](TObject*, int R, int C) {
      events.push_back("click " + std::to_string(C) + "," + std::to_string(R));
    };
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  ~MouseStage() { ReleaseAll(); }

  TGridInteraction& Mouse() const { return static_cast<TGridInteraction&>(*grid->Editing()); }
  // The middle of a shown cell, as client coordinates.
  TPoint Middle(int ACol, int ARow) const {
    const TRect r = grid->CellRect(ACol, ARow);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  TPoint Corner(int ACol, int ARow) const {
    const TRect r = grid->CellRect(ACol, ARow);
    return {r.Left, r.Top};
  }

  void Press(TPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier, Qt::MouseButton Button = Qt::LeftButton) {
    buttons_ = Button;
    Send(QEvent::MouseButtonPress, P, Button, Mods);
  }
  void Release(TPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier, Qt::MouseButton Button = Qt::LeftButton) {
    buttons_ = Qt::NoButton;
    Send(QEvent::MouseButtonRelease, P, Button, Mods);
  }
  void Move(TPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) { Send(QEvent::MouseMove, P, Qt::NoButton, Mods); }
  void Click(TPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    Press(P, Mods);
    Release(P, Mods);
  }
  void ReleaseAll() {
    if (buttons_ != Qt::NoButton && grid) Release(Middle(grid->Col(), grid->Row()));
  }

private:
  void Send(QEvent::Type Type, TPoint P, Qt::MouseButton Button, Qt::KeyboardModifiers Mods) {
    QWidget* w = grid->Widget();
    const QPointF local(P.X, P.Y);
    QMouseEvent e(Type, local, w->mapToGlobal(local), Button, buttons_, Mods);
    // Delivered as the window system delivers: the application's button and modifier state
    // follow the event.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    Application->ProcessMessages();
  }
  Qt::MouseButtons buttons_ = Qt::NoButton;
};
