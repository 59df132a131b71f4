// The grid drop-down against Qt's own widgets, both in one process on the same texts:
// - five keys typed into a grid drop-down of 100,000 items with its pop-up open, each key with
//   the pop-up's repaint, in lmLookup and in lmNarrowDown, next to a QLineEdit whose QCompleter
//   (popup completion over a QStringListModel of the same texts) filters and repaints its pop-up
//   after every key;
// - opening (until painted) and closing a grid drop-down of 10,000 items next to a QComboBox
//   whose view is a QTableView over the same texts.
// Rounds alternate between the two sides; medians per key and per opening and their ratios are
// printed (goals: at most 1.0 times the completer per key, at most 2 times the combo box per
// opening). Narrowing down filters through the grid's data features; without filtering among
// them it measures the lookup path alone, and says so. The drop-down is an editable one
// (dsDropDown): after each narrowing step the edit completes from the first row left and the
// typed characters start again, so every key narrows all rows by that key's character alone and
// the rows left after the fifth key are those holding a v.
// Keys: each side gets the key as a Qt key event where a user's key goes (the focused grid of
// our open pop-up, the completer's line edit), and after each key the pending events are
// processed, so each side's shown windows repaint what the key changed on them, as on a screen;
// the keys after which each pop-up received paint events are counted and printed. Openings:
// each pop-up is painted whole into a pixmap (it has just been shown, and an offscreen window is
// not exposed before events are processed); the cycles whose pop-up was shown are printed.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTableView>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/dropdown_form.h"
#include "ui/dropdown/grid_dropdown.h"
#include "ui/grid/data/grid_data.h"
#include "bench_stats.h"

namespace {

constexpr int LookupItems = 100000, OpenItems = 10000, Rounds = 15, OpenCycles = 10;
// The typed key: five letters of a text near the end of the list.
const char kTyped[] = "zyxwv";

// Texts of three letters and a number, in a scrambled order; the last few start with the typed
// key's letters so that each key still has matches.
std::vector<std::string> Texts(int Count) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(Count));
  unsigned seed = 12345;
  for (int i = 0; i < Count; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string t;
    for (int k = 0; k < 3; ++k) t.push_back(static_cast<char>('a' + (seed >> (8 + 5 * k)) % 24));
    t += " " + std::to_string(i);
    texts.push_back(t);
  }
  for (int k = 1; k <= 5; ++k) texts[static_cast<std::size_t>(Count - k)] = std::string(kTyped, 5) + std::to_string(k);
  return texts;
}

// Paints the widget and its children into a pixmap, as a repaint of the shown pop-up would: an
// offscreen window is not exposed until events are processed, and an unexposed window's repaint
// paints nothing.
int Paint(QWidget* Widget) { return Widget->grab().width(); }

// Counts the paint events of a widget and its children.
struct PaintCounter : QObject {
  int count = 0;
  void Watch(QWidget* Widget) {
    Widget->installEventFilter(this);
    for (QWidget* child : Widget->findChildren<QWidget*>()) child->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++count;
    return false;
  }
};

void Press(QWidget* Target, char C) {
  const QString text(QChar(static_cast<unsigned char>(C)));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (C - 'a'), Qt::NoModifier, text);
  QApplication::sendEvent(Target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (C - 'a'), Qt::NoModifier, text);
  QApplication::sendEvent(Target, &release);
}

TCustomQvGridDropDown* MakeDropDown(TForm& Form, const std::vector<std::string>& Texts, int Top) {
  auto* d = new TCustomQvGridDropDown(&Form);
  d->SetParent(&Form);
  d->SetBounds(10, Top, 200, 24);
  d->Columns().Add()->Header = "Name";
  d->AutoSizeColumns = false;
  d->Items().BeginUpdate();
  for (const std::string& t : Texts) d->Items().AddRow({t});
  d->Items().EndUpdate();
  d->RefreshLookupList();
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterGridDataWithGrid();
  const std::vector<std::string> lookupTexts = Texts(LookupItems), openTexts = Texts(OpenItems);
  QStringList lookupList, openList;
  for (const std::string& t : lookupTexts) lookupList << QString::fromStdString(t);
  for (const std::string& t : openTexts) openList << QString::fromStdString(t);

  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  TCustomQvGridDropDown* typed = MakeDropDown(form, lookupTexts, 10);
  TCustomQvGridDropDown* opened = MakeDropDown(form, openTexts, 50);
  form.Show();
  Application->ProcessMessages();

  QLineEdit line;
  QStringListModel completions(lookupList);
  QCompleter completer(&completions);
  completer.setCompletionMode(QCompleter::PopupCompletion);
  completer.setCaseSensitivity(Qt::CaseInsensitive);
  line.setCompleter(&completer);
  line.show();
  QComboBox combo;
  QStringListModel comboModel(openList);
  combo.setModel(&comboModel);
  combo.setView(new QTableView);
  combo.resize(200, 24);
  combo.show();
  QApplication::processEvents();

  int rowsNarrowed = 0, completerShown = 0;
  // Each side's pop-up with its children, and the keys after which it received paint events.
  PaintCounter oursPaints, theirsPaints;
  QWidget* ourGrid = typed->GetGrid()->Widget();
  oursPaints.Watch(ourGrid);
  theirsPaints.Watch(completer.popup());
  int lookupPainted = 0, narrowPainted = 0, completerPainted = 0, oursFocused = 0;
  auto oursKeys = [&](TLookupMethod Method) {
    typed->LookupMethod = Method;
    // Home clears the characters typed in the round before, as re-entering the edit would:
    // otherwise each round would go on from the last round's key and find nothing.
    typed->Perform(WM_KEYDOWN, VK_HOME, 0);
    typed->SetPlainText("");
    typed->DoDropDown();
    QApplication::processEvents();
    // The pop-up's window is the active one and its grid the focused widget, as for a user's
    // keys: an offscreen window is not activated by being shown, and keys sent to a grid without
    // the focus would also reach the drop-down through the pop-up form's key preview (which
    // passes on the keys of controls that are not focused), so each key would narrow twice.
    QApplication::setActiveWindow(ourGrid->window());
    ourGrid->setFocus();
    if (ourGrid->hasFocus()) ++oursFocused;
    int& keysPainted = Method == lmLookup ? lookupPainted : narrowPainted;
    const double ms = Millis([&] {
      for (int k = 0; k < 5; ++k) {
        const int before = oursPaints.count;
        // The open pop-up's grid has the focus: the keys go to it.
        Press(ourGrid, kTyped[k]);
        QApplication::processEvents();
        if (oursPaints.count > before) ++keysPainted;
      }
    });
    if (Method == lmNarrowDown) rowsNarrowed = typed->GetGrid()->RowCount();
    typed->CloseDropDown(true);
    return ms / 5;
  };
  auto theirsKeys = [&] {
    line.clear();
    QApplication::processEvents();
    const double ms = Millis([&] {
      for (int k = 0; k < 5; ++k) {
        const int before = theirsPaints.count;
        Press(&line, kTyped[k]);
        if (completer.popup()->isVisible()) ++completerShown;
        QApplication::processEvents();
        if (theirsPaints.count > before) ++completerPainted;
      }
    });
    completer.popup()->hide();
    return ms / 5;
  };
  long painted = 0;
  // Cycles in which the pop-up was really shown (open and visible) before it was painted.
  int oursShown = 0, theirsShown = 0, cycles = 0;
  auto oursOpen = [&] {
    return Millis([&] {
             for (int i = 0; i < OpenCycles; ++i) {
               opened->DoDropDown();
               if (opened->DroppedDown() && opened->DropDownForm()->Visible()) ++oursShown;
               painted += Paint(opened->DropDownForm()->Widget());
               opened->CloseDropDown(false);
             }
             Application->ProcessMessages();
           }) /
           OpenCycles;
  };
  auto theirsOpen = [&] {
    return Millis([&] {
             for (int i = 0; i < OpenCycles; ++i) {
               combo.showPopup();
               if (combo.view()->isVisible()) ++theirsShown;
               painted += Paint(combo.view()->window());
               combo.hidePopup();
             }
             QApplication::processEvents();
           }) /
           OpenCycles;
  };

  std::vector<double> oLookup, oNarrow, tKeys, oOpen, tOpen;
  for (int round = 0; round < Rounds; ++round) {
    oLookup.push_back(oursKeys(lmLookup));
    oNarrow.push_back(oursKeys(lmNarrowDown));
    tKeys.push_back(theirsKeys());
    oOpen.push_back(oursOpen());
    tOpen.push_back(theirsOpen());
    cycles += OpenCycles;
  }
  const double a = Median(oLookup), b = Median(oNarrow), c = Median(tKeys), d = Median(oOpen), e = Median(tOpen);
  std::printf("keys into %d items (5 keys per round, %d rounds, pop-up repainted after each key)\n", LookupItems, Rounds);
  std::printf("key   lmLookup     %9.3f ms  QCompleter %9.3f ms  ratio %.2f (goal <= 1.0)\n", a, c, a / c);
  std::printf("key   lmNarrowDown %9.3f ms  QCompleter %9.3f ms  ratio %.2f (goal <= 1.0)%s\n", b, c, b / c,
              rowsNarrowed > LookupItems ? " - the grid kept all rows: no filtering among its data features" : "");
  std::printf("rows left after the last narrowing key (header included): %d\n", rowsNarrowed);
  std::printf("keys followed by paints of the pop-up: lmLookup %d, lmNarrowDown %d, completer %d (of %d each)\n",
              lookupPainted, narrowPainted, completerPainted, 5 * Rounds);
  std::printf("open+close %d items  drop-down %9.3f ms  QComboBox+QTableView %9.3f ms  ratio %.2f (goal <= 2)\n",
              OpenItems, d, e, d / e);
  std::printf("pixels wide painted in all: %ld\n", painted);
  std::printf("completer pop-up shown after %d of %d keys\n", completerShown, 5 * Rounds);
  std::printf("drop-down grid focused for %d of %d key rounds\n", oursFocused, 2 * Rounds);
  std::printf("pop-up shown in %d of %d cycles (drop-down), %d of %d (combo box)\n", oursShown, cycles, theirsShown,
              cycles);
  return 0;
}
