// Mouse and keyboard input over a string grid with the mouse handling and the data features:
// random settings and cell kinds (links, "CELL://" references, HTML controls, nodes, check boxes,
// ratings, buttons), then random presses, moves, releases, wheel turns and keys delivered as the
// window system delivers them. Drags run a scripted session that drops into the grid itself;
// links never leave the process. Nothing crashes; after the last release the grid is back in
// gsNormal and its current cell lies inside its counts.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "platform/kernel/application.h"
#include "platform/os/shell.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Each input is read by position: bytes 0 to 2 switch settings, byte 3 sets the fixed counts, a
// node and the drop effect, bytes 4 to 9 fill cells, and every full group of four from byte 10 on
// is one event. One form and grid serve the whole process, so an accepted input first sets options
// and contents anew and then plays its events. The held-button state in the stage ties the events
// together, and whatever is still held at the end is released before the final checks.
constexpr int kCols = 6, kRows = 9;

const char* const kTexts[] = {
    "plain",
    "<A href=\"http://example.invalid/\">web</A> and <A href=\"other\">other</A>",
    "CELL://R5C2",
    "<A href=\"CELL://R3C4\">jump</A>",
    ("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"20\"> <CONTROL TYPE=\"RADIO\" ID=\"r1\" "
     "VALUE=\"TRUE\" WIDTH=\"20\"> <CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"FALSE\" WIDTH=\"20\">"),
    "<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"a\" WIDTH=\"40\"> <CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\">",
    "<CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"x\" WIDTH=\"50\"><CONTROL TYPE=\"PASSWORD\" ID=\"p1\" WIDTH=\"30\">",
    "<CONTROL TYPE=\"MASK\" ID=\"m1\" VALUE=\"\" PROP=\"99:99\" WIDTH=\"40\" MAXLEN=\"3\">",
    "",
    "12,5",
};

const TCellType kKinds[] = {ctCheckBox, ctRating, ctRadioButton, ctButton, ctExpand, ctRadio};

const std::uint16_t kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN,   VK_HOME, VK_END,
                               VK_PRIOR, VK_NEXT, VK_TAB,  VK_RETURN, VK_ESCAPE, VK_F2,
                               VK_SPACE, VK_DELETE, 'A', '1'};

struct Stage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  // Kept here after it is handed to the drag code, so that each input can set the effect its drops
  // end with.
  std::shared_ptr<TScriptedDragSession> drag = std::make_shared<TScriptedDragSession>();
  // The buttons held once the current event has taken effect, as Qt reports them. Callers update
  // it before Mouse, so a press already includes its button and a release no longer does.
  Qt::MouseButtons buttons = Qt::NoButton;

  Stage() {
    RegisterGridInteractionWithGrid();
    RegisterGridDataWithGrid();
    // Returning true reports the link as opened although nothing was started.
    SetShellOpenHandler([](const std::string&) { return true; });
    SetDragSession(drag);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 460, 300);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 440, 240);
    grid->SetScrollBars(ssNone);
    form->Show();
    Application->ProcessMessages();
  }

  // Delivered to the grid's window as the window system delivers (the application's button and
  // modifier state follow the event).
  void Deliver(QEvent& E) {
    QSpontaneKeyEvent::setSpontaneous(&E);
    qApp->notify(grid->Widget(), &E);
    // Runs queued work now, so that it is done before the next event arrives.
    Application->ProcessMessages();
  }
  // P is in the grid widget's own coordinates; the global position Qt also asks for is mapped from
  // it.
  void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::KeyboardModifiers Mods) {
    QWidget* w = grid->Widget();
    QMouseEvent e(Type, QPointF(P), QPointF(w->mapToGlobal(P)), Button, buttons, Mods);
    Deliver(e);
  }
};

Qt::KeyboardModifiers Mods(std::uint8_t B) {
  Qt::KeyboardModifiers m = Qt::NoModifier;
  if (B & 1) m |= Qt::ShiftModifier;
  if (B & 2) m |= Qt::ControlModifier;
  return m;
}

// The options are rebuilt from the bits instead of added to the current ones, so nothing an
// earlier input switched on stays on. D[0] = 0x05, for example, adds editing and the sizing of
// columns and rows to the four line options.
void Configure(TQvStringGrid& G, const std::uint8_t* D) {
  int options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  if (D[0] & 1) options |= goEditing;
  if (D[0] & 2) options |= goRowSelect;
  if (D[0] & 4) options |= goColSizing | goRowSizing;
  if (D[0] & 8) options |= goRangeSelect;
  if (D[0] & 16) options |= goColMoving | goRowMoving;
  G.SetOptions(options);
  TMouseActions& ma = *G.MouseActions();
  ma.SetRowSelect(D[0] & 32);
  ma.SetColSelect(D[0] & 64);
  ma.SetDisjunctRowSelect(D[0] & 128);
  ma.SetRangeSelectAndEdit(D[1] & 1);
  ma.SetDirectEdit(D[1] & 2);
  // Two bits make one value from 0 to 3: D[1] = 0x0C gives 12 >> 2 = 3.
  ma.SetFixedRowsEdit(static_cast<TGridFixedCellEdit>((D[1] >> 2) & 3));
  ma.SetSizeFixedCol(D[1] & 16);
  ma.SetAllSelect(D[1] & 32);
  G.DragDropSettings()->SetOleDropSource(D[1] & 64);
  G.DragDropSettings()->SetShowCells(D[1] & 128);
  G.EnhRowColMove = D[2] & 1;
  G.HoverFixedCells = D[2] & 2 ? hfAll : hfNone;
  G.ControlLook()->SetFixedDropDownButton(D[2] & 4);
  G.SetFilterDropDownAuto(D[2] & 8);
  G.Grouping()->SetAutoSelectGroup(D[2] & 16);
  G.URLShow = D[2] & 32;
  G.HoverButtons()->SetEnabled(D[2] & 64);
  G.SelectionRectangle = D[2] & 128;
}

void Fill(TQvStringGrid& G, TGridDataFeatures& F, const std::uint8_t* D) {
  F.ClearGrid();
  G.SetColCount(kCols);
  G.SetRowCount(kRows);
  G.SetFixedCols(D[3] & 1);
  // The shift binds tighter than the &, so bit 1 adds a second fixed row: D[3] = 2 gives two fixed
  // rows, D[3] = 1 gives one and a fixed column.
  G.SetFixedRows(1 + (D[3] >> 1 & 1));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) G.SetCells(c, r, "");
  for (int i = 0; i < 6; ++i) {
    // One byte picks everything about a cell. With b = 0x85 (133) the column is 133 % 6 = 1, the
    // row 16 % 9 = 7, the text 33 % 10 = 3 (the jump link), and the top bit adds kKinds[1], a
    // rating. When two bytes hit the same cell, the later text wins.
    const std::uint8_t b = D[4 + i];
    const int col = b % kCols, row = (b >> 3) % kRows;
    G.SetCells(col, row, kTexts[(b >> 2) % std::size(kTexts)]);
    // One graphic per cell: a second would replace the first.
    if ((b & 0x80) && !G.GetCellGraphic(col, row)) {
      auto* graphic = new TCellGraphic;
      graphic->SetCellType(kKinds[b % std::size(kKinds)]);
      G.SetCellGraphic(col, row, graphic);
    }
  }
  // Bit 2 asks for the node and bit 3 moves it from row 2 to row 3; both lie below the one or two
  // fixed rows.
  if (D[3] & 4) F.AddNode(2 + (D[3] >> 3 & 1), 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: at exit the thread's caches the grid paints with are gone already.
  static Stage& stage = *new Stage;
  // Ten bytes are what Configure and Fill read without checking the size. The upper bound allows
  // at most 97 events; 10 to 13 bytes set up the grid and play none.
  if (size < 10 || size > 400) return 0;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  // The stage outlives an input, so a popup opened by an earlier one may still be up.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  g.SetFocus();
  Configure(g, data);
  Fill(g, f, data);
  stage.drag->EndEffect = data[3] & 0x40 ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  for (std::size_t i = 10; i + 3 < size; i += 4) {
    const std::uint8_t op = data[i];
    // The points reach past the grid on every side: x runs from -10 to 448 against a width of 440,
    // y from -10 to 248 against a height of 240.
    const QPoint at(data[i + 1] * 460 / 256 - 10, data[i + 2] * 260 / 256 - 10);
    const Qt::KeyboardModifiers mods = Mods(data[i + 3]);
    switch (op % 6) {
      case 0:
        stage.buttons = Qt::LeftButton;
        stage.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
        break;
      case 1:
        stage.Mouse(QEvent::MouseMove, at, Qt::NoButton, mods);
        break;
      case 2:
        stage.buttons = Qt::NoButton;
        stage.Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, mods);
        break;
      case 3: {
        QWidget* w = g.Widget();
        // Bit 3 of op gives the direction, and 120 is one wheel notch in Qt's units: op 9 turns
        // up, op 3 down.
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, op & 8 ? 120 : -120),
                      stage.buttons, mods, Qt::NoScrollPhase, false);
        stage.Deliver(e);
        break;
      }
      case 4: {
        // The bits above the lowest three choose the key: op 10 lands here as 10 % 6 = 4 and gives
        // 10 >> 3 = 1, VK_RIGHT.
        const std::uint16_t key = kKeys[(op >> 3) % std::size(kKeys)];
        SendKey(&g, key, (data[i + 3] & 1 ? ssShift : 0) | (data[i + 3] & 2 ? ssCtrl : 0));
        Application->ProcessMessages();
        break;
      }
      default: {
        // The right button: a press and its release (a held left button stays held).
        const Qt::MouseButtons held = stage.buttons & Qt::LeftButton;
        stage.buttons = held | Qt::RightButton;
        stage.Mouse(QEvent::MouseButtonPress, at, Qt::RightButton, mods);
        stage.buttons = held;
        stage.Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, mods);
        break;
      }
    }
  }
  // Only the left button can still be held, since a right press is paired with its release within
  // one step. The state is cleared first so that the release reports no button as held.
  if (stage.buttons != Qt::NoButton) {
    stage.buttons = Qt::NoButton;
    stage.Mouse(QEvent::MouseButtonRelease, QPoint(100, 60), Qt::LeftButton, Qt::NoModifier);
  }
  // Checked only after the last release, because a drag or a sizing may rightly be under way while
  // a button is down. The trap ends the process, which makes the fuzzer report the input.
  if (g.GridState() != gsNormal) __builtin_trap();
  if (g.Col() < 0 || g.Col() >= g.ColCount() || g.Row() < 0 || g.Row() >= g.RowCount()) __builtin_trap();
  // Leave nothing open for the next input.
  g.DoneCellControlEditor();
  return 0;
}
