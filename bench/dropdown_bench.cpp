// The drop-down edit against Qt's own widgets, both in one process on the same input:
// - 1,000 open and close cycles of a drop-down with header, footer and a hosted list of 200
//   items, each until the pop-up has painted, next to QComboBox::showPopup / hidePopup with 200
//   items;
// - 100,000 keys typed into a currency drop-down (digits, the decimal separator and Backspace,
//   thousand separators regrouped after every key) next to a QLineEdit with a QDoubleValidator
//   and a handler that regroups the thousands after every edit. Each cycle types the value and
//   then as many Backspaces as its grouped text has characters, so that both edits are empty
//   again (the drop-down keeps a separator that Backspace left; the handler regroups it away).
// Rounds alternate between the two sides; the medians per cycle and per key and their ratios are
// printed (goal: at most 1.5 times Qt's time for each).
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/dropdown.h"
#include "ui/dropdown/dropdown_form.h"
#include "bench_stats.h"

namespace {

constexpr int Items = 200, Cycles = 1000, Keys = 100000, Rounds = 5;
// One typed value: eight digits, the separator, two decimals, then Backspace over all of its
// grouped text.
const char kValue[] = "12345678.90";
const char kGrouped[] = "12,345,678.90";

void Press(QWidget* Target, int Key, const QString& Text) {
  QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(Target, &press);
  QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(Target, &release);
}

// Types Count keys: the value's characters, then a Backspace for each character of its grouped
// text, again and again. Step is where the cycle stands; the next call goes on from there.
void TypeKeys(QWidget* Target, int Count, int& Step) {
  const int n = static_cast<int>(sizeof kValue - 1), back = static_cast<int>(sizeof kGrouped - 1);
  for (int i = 0; i < Count; ++i) {
    const int step = Step;
    Step = (Step + 1) % (n + back);
    if (step < n) {
      const char c = kValue[step];
      Press(Target, c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0'), QString(QChar(c)));
    } else {
      Press(Target, Qt::Key_Backspace, QString(QChar(8)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  FormatSettings.DecimalSeparator = '.';
  FormatSettings.ThousandSeparator = ',';
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* drop = new TQvCustomDropDown(&form);
  drop->SetParent(&form);
  drop->SetBounds(10, 10, 200, 24);
  drop->DropDownHeader().Caption = "<b>Pick</b> one";
  drop->DropDownFooter().Buttons().Add()->SetCaption("OK");
  auto* list = new TListBox(&form);
  list->SetBounds(0, 0, 200, 200);
  for (int i = 0; i < Items; ++i) list->Items().Add("Item " + std::to_string(i));
  drop->SetControl(list);
  auto* money = new TQvCustomDropDown(&form);
  money->SetParent(&form);
  money->SetBounds(10, 50, 200, 24);
  money->SetEditKind(ekCurrency);
  money->SetPrecision(2);
  form.Show();
  Application->ProcessMessages();

  QComboBox combo;
  for (int i = 0; i < Items; ++i) combo.addItem(QString("Item %1").arg(i));
  combo.resize(200, 24);
  QLineEdit line;
  line.setValidator(new QDoubleValidator(&line));
  QObject::connect(&line, &QLineEdit::textEdited, [&line](const QString& text) {
    QString plain = text;
    plain.remove(',');
    const int dot = plain.indexOf('.');
    const QString whole = dot < 0 ? plain : plain.left(dot), fraction = dot < 0 ? QString() : plain.mid(dot);
    bool ok = false;
    const qlonglong v = whole.toLongLong(&ok);
    if (!ok) return;
    const QString grouped = QLocale().toString(v) + fraction;
    if (grouped != text) {
      const int fromEnd = text.size() - line.cursorPosition();
      line.setText(grouped);
      line.setCursorPosition(grouped.size() - fromEnd);
    }
  });
  combo.show();
  line.show();
  QApplication::processEvents();

  const int perRound = Cycles / Rounds, keysPerRound = Keys / Rounds;
  auto oursOpen = [&] {
    for (int i = 0; i < perRound; ++i) {
      drop->DoDropDown();
      drop->DropDownForm()->Repaint();
      drop->CloseDropDown(false);
    }
    Application->ProcessMessages();
  };
  auto theirsOpen = [&] {
    for (int i = 0; i < perRound; ++i) {
      combo.showPopup();
      combo.view()->window()->repaint();
      combo.hidePopup();
    }
    QApplication::processEvents();
  };
  // Both start empty.
  money->SetPlainText("");
  int oursStep = 0, theirsStep = 0;
  auto oursKeys = [&] {
    money->SetFocus();
    TypeKeys(money->Widget()->focusProxy() ? money->Widget()->focusProxy() : money->Widget(), keysPerRound, oursStep);
  };
  auto theirsKeys = [&] { TypeKeys(&line, keysPerRound, theirsStep); };

  oursOpen();
  theirsOpen();
  oursKeys();
  theirsKeys();
  std::vector<double> oOpen, tOpen, oKeys, tKeys;
  for (int round = 0; round < Rounds; ++round) {
    oOpen.push_back(Millis(oursOpen) * 1000.0 / perRound);
    tOpen.push_back(Millis(theirsOpen) * 1000.0 / perRound);
    oKeys.push_back(Millis(oursKeys) * 1000.0 / keysPerRound);
    tKeys.push_back(Millis(theirsKeys) * 1000.0 / keysPerRound);
  }
  // Both edits stand at the same step of the same cycle: they show the same text.
  const std::string oursShown = money->Text(), theirsShown = line.text().toStdString();
  const double a = Median(oOpen), b = Median(tOpen), c = Median(oKeys), d = Median(tKeys);
  std::printf("open/close cycles: %d with %d items; currency keys: %d (shown at the end: %s and %s)\n", Cycles, Items,
              Keys, oursShown.c_str(), theirsShown.c_str());
  std::printf("open+close  drop-down %8.1f us  QComboBox %8.1f us  ratio %.2f (goal <= 1.5)\n", a, b, a / b);
  std::printf("key         currency  %8.2f us  QLineEdit %8.2f us  ratio %.2f (goal <= 1.5)\n", c, d, c / d);
  return 0;
}
