// Calculator keys and typed characters are user input: random sequences of panel key clicks,
// typed characters, Delete and Back, with random precision and thousand separators. Nothing may
// crash or hang, and the display always shows a number (possibly one being typed) or "Error".
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/base/datetime.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "ui/dropdown/calculator_dropdown.h"

namespace {

struct Stage {
  std::unique_ptr<TForm> form;
  TQvCalculatorDropdown* calc = nullptr;
  Stage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 100);
    calc = new TQvCalculatorDropdown(form.get());
    calc->SetParent(form.get());
    form->Show();
  }
};

// A number as the display shows it, or one on its way: an optional sign, digits, at most one
// decimal separator, and thousand separators anywhere after the sign. A decimal separator typed
// into a grouped number is not regrouped, and the value is read without the thousand separators.
bool ShowsNumber(const std::string& Text) {
  if (Text == "Error") return true;
  std::size_t i = 0;
  if (i < Text.size() && Text[i] == '-') ++i;
  bool decimal = false;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == FormatSettings.DecimalSeparator && !decimal) {
      decimal = true;
      continue;
    }
    if (c == FormatSettings.ThousandSeparator) continue;
    // Very large values print with an exponent, very odd ones as inf or nan.
    if (c == 'e' || c == 'E' || c == '+' || c == '-' || c == 'i' || c == 'n' || c == 'f' || c == 'a') continue;
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole run (the pop-up windows must not outlive the window registry at exit).
  static Stage* stage = new Stage;
  TQvCalculatorDropdown* c = stage->calc;
  if (size < 1) return 0;
  FormatSettings.DecimalSeparator = (data[0] & 1) ? ',' : '.';
  FormatSettings.ThousandSeparator = (data[0] & 1) ? '.' : ',';
  c->SetPrecision(static_cast<int>(data[0] >> 1) % 6 - 1);
  c->SetShowThousandSeparator((data[0] & 0x80) != 0);
  c->SetMaxLength((data[0] & 0x40) ? 12 : 0);
  c->SetText("0");
  c->CloseDropDown(false);
  c->DoDropDown();
  c->SetFocus();
  for (std::size_t i = 1; i + 1 < size && i < 400; i += 2) {
    const std::uint8_t op = data[i], arg = data[i + 1];
    switch (op % 6) {
      case 0:
      case 1: c->ButtonClick(c->KeyPanel(), arg % 30); break;  // some indexes lie outside the keys
      case 2: {
        // Typed as the keyboard types it: the handlers first, then the edit inserts it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(arg < 0x20 ? '0' + arg % 10 : arg)));
        QApplication::sendEvent(c->Widget(), &press);
        break;
      }
      case 3: SendKey(c, (arg & 1) ? VK_DELETE : VK_BACK); break;
      case 4: c->SetSel(arg % 8, arg % 8 + (arg >> 5)); break;
      case 5:
        if (arg & 1) c->CalcResult();
        else c->CloseDropDown((arg & 2) != 0), c->DoDropDown();
        break;
    }
    if (!ShowsNumber(c->Text())) std::abort();
  }
  return 0;
}
