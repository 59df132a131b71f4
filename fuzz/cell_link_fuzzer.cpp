// Cell links and in-cell controls on random texts: "CELL://" references read, every control of the
// text rewritten with a new value and all radio controls unchecked (the count of controls stays,
// the value reads back, no radio stays checked), then the text put into a grid cell with links
// and controls active and clicked at random points (the jump lands inside the grid; a click keeps
// the cell's controls).
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/offscreen_app.h"
#include "platform/base/sysutils.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "platform/os/shell.h"
#include "ui/core/text_utils.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interact/grid_interaction.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

namespace {

// The attributes of every CONTROL tag of the text, in order: each from "<CONTROL" and a blank to
// the first ">" after it ("<CONTROLS", or a tab after the name, start none); the next is looked for
// after that ">".
std::vector<TControlAttributes> Controls(const std::string& Text) {
  std::vector<TControlAttributes> found;
  const std::string upper = AnsiUpperCase(Text);
  std::size_t at = 0;
  while ((at = upper.find("<CONTROL", at)) != std::string::npos) {
    if (at + 8 >= Text.size() || Text[at + 8] != ' ') {
      at += 8;
      continue;
    }
    const std::size_t end = Text.find('>', at);
    if (end == std::string::npos) break;
    found.push_back(ReadControlAttributes(std::string_view(Text).substr(at + 1, end - at - 1)));
    at = end;
  }
  return found;
}

void CheckRewrites(const std::string& Text) {
  TPoint cell;
  if (ParseRowColRef(Text, cell) && Text.size() <= 3) __builtin_trap();
  const std::vector<TControlAttributes> before = Controls(Text);
  for (const TControlAttributes& c : before) {
    // IDs as cells write them: letters and digits.
    bool plain = !c.Id.empty();
    for (char ch : c.Id) plain = plain && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'));
    if (!plain) continue;
    std::string edited = Text;
    if (!SetControlValue(edited, c.Id, "v a&l\"ue")) continue;
    const std::vector<TControlAttributes> after = Controls(edited);
    if (after.size() != before.size()) __builtin_trap();
    bool readBack = false;
    for (const TControlAttributes& a : after) readBack = readBack || (a.Id == c.Id && a.Value == "v a&l\"ue");
    if (!readBack) __builtin_trap();
  }
  const std::string unchecked = UncheckRadioControls(Text);
  for (const TControlAttributes& c : Controls(unchecked))
    if (c.Type == "RADIO" && AnsiUpperCase(c.Value) == "TRUE") __builtin_trap();
}

struct Stage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  Stage() {
    RegisterGridInteractionWithGrid();
    RegisterGridDataWithGrid();
    SetShellOpenHandler([](const std::string&) { return true; });
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 460, 300);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 440, 240);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(5);
    grid->SetRowCount(8);
    grid->SetColWidths(2, 240);
    grid->SetRowHeights(2, 60);
    grid->URLShow = true;
    form->Show();
    Application->ProcessMessages();
  }
  void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButtons Buttons) {
    QWidget* w = grid->Widget();
    QMouseEvent e(Type, QPointF(P), QPointF(w->mapToGlobal(P)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    Application->ProcessMessages();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 2048) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  CheckRewrites(text);

  // Never destroyed: at exit the thread's caches the grid paints with are gone already.
  static Stage& stage = *new Stage;
  TQvStringGrid& g = *stage.grid;
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  g.SetOptions(data[0] & 1 ? g.Options() | goEditing : g.Options() & ~goEditing);
  g.SetCells(2, 2, text);
  const std::size_t controls = Controls(text).size();
  const TRect cell = g.CellRect(2, 2);
  const QPoint at(cell.Left + data[1] % (cell.Right - cell.Left), cell.Top + (data[0] >> 1) % (cell.Bottom - cell.Top));
  stage.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  stage.Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  g.DoneCellControlEditor();
  if (g.Col() < 0 || g.Col() >= g.ColCount() || g.Row() < 0 || g.Row() >= g.RowCount()) __builtin_trap();
  if (Controls(g.Cells(2, 2)).size() != controls) __builtin_trap();
  g.SetCurrentCol(1);
  g.SetCurrentRow(1);
  return 0;
}
