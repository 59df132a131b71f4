// Typed dates and times are user input: random keys and characters into the date-time picker of
// every kind under several formats (with auto-tab, a null date and time limits), and random keys
// and texts into the time picker drop-down. Nothing may crash or hang; the values stay numbers.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/offscreen_app.h"
#include "platform/base/date_values.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/datetime_picker.h"
#include "ui/dropdown/timepicker_dropdown.h"

namespace {

constexpr const char* kFormats[] = {"", "dd.MM.yyyy", "yyyy-MM-dd", "d/M/yy", "HH:mm:ss", "dd MMM yyyy", "'-'"};
constexpr TQvDateTimeKind kKinds[] = {dkDate, dkTime, dkDateTime};
constexpr std::uint16_t kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE, VK_BACK,
                                   VK_TAB, VK_PRIOR, VK_NEXT};

struct Stage {
  std::unique_ptr<TForm> form;
  TQvDateTimePicker* picker = nullptr;
  TQvTimePickerDropDown* time = nullptr;
  Stage() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 120);
    picker = new TQvDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(10, 10, 220, 24);
    picker->SetAutoTab(true);
    time = new TQvTimePickerDropDown(form.get());
    time->SetParent(form.get());
    time->SetBounds(10, 50, 120, 24);
    form->Show();
  }
};

// Sends to whichever widget holds the focus in Target's window, so Target names the window more
// than the receiver; its own widget is used only when nothing there has the focus.
void Type(TWinControl* Target, std::uint8_t C) {
  QWidget* w = Target->Widget()->window()->focusWidget();
  if (w == nullptr) w = Target->Widget();
  // Control codes become digits, for example 13 gives '3', which spends more of the input on
  // characters a date can hold. The key code stays 0, so the character travels only as the event's
  // text.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(C < 0x20 ? '0' + C % 10 : C)));
  QApplication::sendEvent(w, &press);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept for the whole run (the pop-up windows must not outlive the window registry at exit).
  static Stage* stage = new Stage;
  // Three bytes go to the settings below, which are all set again because the controls keep their
  // state from the previous input.
  if (size < 3) return 0;
  TQvDateTimePicker* p = stage->picker;
  TQvTimePickerDropDown* t = stage->time;
  // One byte picks both kind and format: 10 gives 10 % 3 = 1, dkTime, and 10 / 3 = 3, "d/M/yy".
  p->SetKind(kKinds[data[0] % 3]);
  p->SetFormat(kFormats[(data[0] / 3) % 7]);
  p->SetTimeFormat(data[1] & 1 ? "HH:mm" : "");
  p->SetNullDateFormat(data[1] & 2 ? "'-'" : "");
  p->SetMinTime(data[1] & 4 ? EncodeTime(8, 0, 0, 0) : 0);
  p->SetMaxTime(data[1] & 4 ? EncodeTime(17, 0, 0, 0) : 0);
  // The day stops at 28 so that it exists in every month; 61 gives 6 February 2011.
  p->SetDateTime(EncodeDate(2000 + data[2] % 50, 1 + data[2] % 12, 1 + data[2] % 28));
  t->SetShowSeconds(data[1] & 8);
  t->SetResolution(data[1] >> 4);
  // Operations are pairs of bytes; an odd last byte is ignored, and the cap allows at most 149
  // steps.
  for (std::size_t i = 3; i + 1 < size && i < 300; i += 2) {
    const std::uint8_t op = data[i], arg = data[i + 1];
    switch (op % 8) {
      case 0: p->SetFocus(); break;
      case 1: Type(p, arg); break;
      case 2: SendKey(p, kKeys[arg % 11], (arg & 0x80) ? ssCtrl : 0); break;
      case 3: t->SetFocus(); Type(t, arg); break;
      case 4: t->SetFocus(); SendKey(t, kKeys[arg % 11]); t->SetSel(arg % 9, arg % 9); break;
      // The text starts at the operation byte itself and its bytes are not skipped, so later steps
      // read them again as operations. The minimum keeps it inside the input.
      case 5: t->SetText(std::string(reinterpret_cast<const char*>(data + i), std::min<std::size_t>(size - i, arg % 12))); break;
      case 6:
        if (t->DroppedDown()) {
          std::uint16_t key = kKeys[arg % 11];
          t->PopupKeyDown(key, 0);
          if (arg & 1) t->CloseDropDown((arg & 2) != 0);
        } else {
          t->DoDropDown();
        }
        break;
      case 7:
        if (p->TimePart() != nullptr) {
          p->TimePart()->SetFocus();
          Type(p->TimePart(), arg);
        }
        break;
    }
    // Queued messages run before the check, so their effects count towards this step.
    Application->ProcessMessages();
    if (!std::isfinite(p->GetDateTime()) || !std::isfinite(t->Time())) std::abort();
  }
  // The stage outlives this call, so the next input must not find the pop-up open.
  if (t->DroppedDown()) t->CloseDropDown(true);
  return 0;
}
