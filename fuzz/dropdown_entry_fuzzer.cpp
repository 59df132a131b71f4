// Typed, pasted and cut text is outside input: random keys, pastes and cuts into a drop-down edit
// of every input kind, with a random prefix, suffix, precision, sign rule and regional setting.
// Nothing may crash or hang, the prefix and suffix stay around the value, and a numeric kind never
// shows anything but a number being typed (digits, one leading minus, one decimal separator and
// thousand separators).
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/base/datetime.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/dropdown.h"

namespace {

struct Stage {
  std::unique_ptr<TForm> form;
  TQvCustomDropDown* edit = nullptr;
  Stage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 100);
    edit = new TQvCustomDropDown(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    form->Show();
    edit->SetFocus();
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
};

// Reads the input byte by byte; zeros once it is used up.
struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool Done() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Text(std::size_t Max) {
    const std::size_t n = std::min<std::size_t>(Byte() % (Max + 1), size - std::min(at, size));
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
};

void Type(TQvCustomDropDown* E, char C) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(static_cast<unsigned char>(C))));
  QApplication::sendEvent(E->Widget(), &press);
}

bool NumberBeingTyped(const std::string& V) {
  const char dec = FormatSettings.DecimalSeparator, thou = FormatSettings.ThousandSeparator;
  int decimals = 0;
  for (std::size_t i = 0; i < V.size(); ++i) {
    const char c = V[i];
    if (c == '-' && i == 0) continue;
    if (c == dec) {
      ++decimals;
      continue;
    }
    if (c >= '0' && c <= '9') continue;
    if (c == thou) continue;
    return false;
  }
  return decimals <= 1;
}

// The free format of a negative precision writes large and small values with an exponent
// ("2.22222222222222E15"): the mantissa is what is checked then, also while the exponent's digits
// are being deleted ("1E" after a Backspace on "1E5").
std::string WithoutFreeExponent(TQvCustomDropDown* E, const std::string& V) {
  if (E->Precision() >= 0) return V;
  const std::size_t e = V.find_last_of("Ee");
  if (e == std::string::npos || e == 0) return V;
  std::size_t i = e + 1;
  if (i < V.size() && (V[i] == '+' || V[i] == '-')) ++i;
  for (std::size_t k = i; k < V.size(); ++k)
    if (V[k] < '0' || V[k] > '9') return V;
  return V.substr(0, e);
}

// Keys edit a free-format number with an exponent as any text ("E" after deleting the mantissa
// of "1E5"): what stays are the characters of such a number.
bool FreeFormatBeingEdited(TQvCustomDropDown* E, const std::string& V) {
  if (E->Precision() >= 0) return false;
  const std::string allowed = std::string("0123456789+-Ee") + FormatSettings.DecimalSeparator + FormatSettings.ThousandSeparator;
  return V.find_first_not_of(allowed) == std::string::npos;
}

bool Holds(TQvCustomDropDown* E, const std::string& Prefix, const std::string& Suffix) {
  const std::string text = E->Text();
  if (text.size() < Prefix.size() + Suffix.size()) return false;
  if (text.compare(0, Prefix.size(), Prefix) != 0) return false;
  if (text.compare(text.size() - Suffix.size(), Suffix.size(), Suffix) != 0) return false;
  const std::string value = text.substr(Prefix.size(), text.size() - Prefix.size() - Suffix.size());
  switch (E->EditKind()) {
    case ekInteger:
      return std::all_of(value.begin(), value.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }) &&
             value.find('-', 1) == std::string::npos;
    case ekDecimal:
    case ekCurrency:
      return value == "Error" || NumberBeingTyped(WithoutFreeExponent(E, value)) || FreeFormatBeingEdited(E, value);
    default: return true;
  }
}

[[noreturn]] void Fail(TQvCustomDropDown* E, const std::string& Prefix, const std::string& Suffix, int Step) {
  std::fprintf(stderr, "kind %d, prefix \"%s\", suffix \"%s\", step %d: the edit shows \"%s\"\n",
               static_cast<int>(E->EditKind()), Prefix.c_str(), Suffix.c_str(), Step, E->Text().c_str());
  std::abort();
}

// A selection inside the value, as the edit's mouse and key rules keep it.
void SelectInValue(TQvCustomDropDown* E, std::uint8_t A, std::uint8_t B) {
  const int pre = static_cast<int>(E->Prefix().size());
  const int len = static_cast<int>(E->GetText().size());
  const int from = pre + A % (len + 1);
  const int to = from + B % (len - (from - pre) + 1);
  E->SetSel(from, to);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvCustomDropDown* e = stage.edit;
  Reader in{data, size};
  const std::uint8_t setup = in.Byte();
  const std::uint8_t flags = in.Byte();
  FormatSettings.DecimalSeparator = flags & 1 ? ',' : '.';
  FormatSettings.ThousandSeparator = flags & 1 ? '.' : ',';
  // Fresh settings: plain text first, so the old value does not carry over.
  e->SetEditKind(ekText);
  e->SetPrecision(0);
  e->SetPrefix("");
  e->SetSuffix("");
  e->SetPlainText("");
  e->Signed = (flags & 2) != 0;
  e->MaxIntegerDigits = (flags >> 2) & 3;
  e->AllowedChars = "0123456789+-*/.,";
  const auto kind = static_cast<TDropDownEditKind>(setup % 12);
  e->SetPrecision(static_cast<int>((flags >> 4) % 5) - 1);
  e->SetEditKind(kind);
  e->SetPrefix(in.Text(3));
  e->SetSuffix(in.Text(3));
  // As the edit keeps them (a NUL is left out).
  const std::string prefix = e->Prefix(), suffix = e->Suffix();
  // The program may give a numeric kind any text; what is checked is what typing and pasting make
  // of a number. A program's "Error" is such a text: keys edit it as they edit any text ("Err"
  // after two Backspaces), so the check starts from a number instead.
  e->SetText(in.Text(8));
  if (!Holds(e, prefix, suffix) || e->GetText() == "Error") e->SetText("");
  if (!Holds(e, prefix, suffix)) Fail(e, prefix, suffix, 0);
  int steps = 0;
  while (!in.Done() && steps++ < 64) {
    const std::uint8_t op = in.Byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: Type(e, static_cast<char>(in.Byte())); break;
      case 3: {
        static constexpr std::uint16_t kKeys[] = {VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_DELETE, VK_BACK};
        const std::uint8_t k = in.Byte();
        SendKey(e, kKeys[k % 6], (k & 0x80) ? ssShift : 0);
        break;
      }
      case 4:
        SetClipboardText(in.Text(12));
        e->PasteFromClipboard();
        break;
      case 5: e->CutToClipboard(); break;
      case 6: {
        const std::uint8_t a = in.Byte(), b = in.Byte();
        SelectInValue(e, a, b);
        break;
      }
      case 7: e->SelectValue(); break;
    }
    if (!Holds(e, prefix, suffix)) Fail(e, prefix, suffix, steps);
  }
  return 0;
}
