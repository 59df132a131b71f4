/*
 * Turns message box and file-open requests into Qt dialogs, or hands them to an installed handler,
 * and translates the outcome back. MessageBox, which ShowMessage uses too, and MessageDlg fill a
 * TMessageBoxRequest that goes to gMessageBoxHandler when one is set and otherwise to
 * DefaultMessageBox, which shows the box or, without a display, prints it. TOpenDialog::Execute
 * chooses in the same way with gOpenDialogHandler and writes the chosen file and filter into the
 * object. The two handlers are shared state, so replacing one affects later calls throughout the
 * program.
 */
#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

#include "platform/gui/dialog_place.h"
#include "platform/gui/forms.h"
#include "platform/kernel/qtext.h"
#include "platform/base/textconv.h"

namespace {

// Empty at start: an empty std::function tests false, and the callers then take the built-in path.
TMessageBoxHandler gMessageBoxHandler;
TOpenDialogHandler gOpenDialogHandler;

// Picks the answer given without a user. The low four bits name the button set, so MB_YESNO |
// MB_ICONQUESTION, 0x24, masks to 4 and yields IDYES.
int FirstButton(unsigned flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

struct BoxButton {
  QMessageBox::StandardButton button;
  int id;
};

// The order counts: CreateMessageBoxWindow finds the default button by its position in this list.
// A set with no case of its own becomes a lone OK.
std::vector<BoxButton> ButtonsOf(unsigned flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

// Boxes and dialogs open over the operator's window: Qt's own placement (over the parent, or
// where the window system puts it) is replaced once the window has its size.
template <class Base>
class OverOperatorWindow : public Base {
public:
  using Base::Base;

protected:
  void showEvent(QShowEvent* event) override {
    // The base goes first because the window may still settle its size while being shown, and the
    // centring works from size().
    Base::showEvent(event);
    this->move(CentredOnOperatorWindow(this->size()));
  }
};

int DefaultMessageBox(const TMessageBoxRequest& r) {
  if (IsHeadlessDisplay() || QApplication::instance() == nullptr) {
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(r.Caption).c_str(), Cp1252ToUtf8(r.Text).c_str());
    return FirstButton(r.Flags);
  }
  std::unique_ptr<QMessageBox> box = CreateMessageBoxWindow(r);
  const int answer = box->exec();
  // exec() returns a Qt button value, so the same list that filled the box translates it to an ID.
  // An answer matching none counts as OK for a one-button box and as cancel otherwise.
  const std::vector<BoxButton> buttons = ButtonsOf(r.Flags);
  for (const BoxButton& b : buttons)
    if (answer == b.button) return b.id;
  return buttons.size() == 1 ? IDOK : IDCANCEL;
}

// "Text|*.a;*.b|..." becomes Qt's "Text (*.a *.b);;...". The dialog hides the pattern part Qt
// needs, so the description shows as it was written.
QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split('|');
  QStringList filters;
  // Parts go in pairs, so a description left without patterns at the end is dropped. "Pics|*.a;
  // *.b" becomes "Pics (*.a *.b)", where simplified() folds the double blank left by the replaced
  // semicolon.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ').replace(',', ' ');
    filters << parts[i] + " (" + patterns.simplified() + ")";
  }
  return filters;
}

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageBoxWindow(const TMessageBoxRequest& r) {
  auto box = std::make_unique<OverOperatorWindow<QMessageBox>>(OperatorWindow());
  box->setWindowTitle(ToQString(r.Caption));
  box->setText(ToQString(r.Text));
  switch (r.Flags & 0xF0) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
  }
  if (r.Flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const std::vector<BoxButton> buttons = ButtonsOf(r.Flags);
  QMessageBox::StandardButtons set;
  for (const BoxButton& b : buttons) set |= b.button;
  box->setStandardButtons(set);
  // The flags become list positions. MB_YESNO | MB_DEFBUTTON2 gives 1, the No button; MB_YESNO |
  // MB_DEFBUTTON3 gives 2, past the two buttons, and the choice stays with Qt.
  const std::size_t def = (r.Flags & MB_DEFBUTTON3) ? 2 : (r.Flags & MB_DEFBUTTON2) ? 1 : 0;
  if (def < buttons.size()) box->setDefaultButton(buttons[def].button);
  return box;
}

std::unique_ptr<QFileDialog> CreateOpenDialogWindow(const TOpenDialog& d) {
  const QStringList filters = QtNameFilters(d.Filter());
  QString dir = ToQString(d.InitialDir());
  const QString name = ToQString(d.FileName());
  if (!name.isEmpty() && !name.contains('*')) dir = dir.isEmpty() ? name : dir + "/" + name;
  auto dialog = std::make_unique<OverOperatorWindow<QFileDialog>>(OperatorWindow(), ToQString(d.Title()), dir);
  // Qt's own dialog, so it speaks the program's language and opens where the program puts it.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters(filters);
  // FilterIndex counts from 1, so 2 selects filters[1]; a value outside the list leaves the
  // dialog's initial choice.
  if (d.FilterIndex() >= 1 && d.FilterIndex() <= filters.size()) dialog->selectNameFilter(filters[d.FilterIndex() - 1]);
  return dialog;
}

bool IsHeadlessDisplay() {
  if (QGuiApplication::instance() == nullptr) return true;
  const QString name = QGuiApplication::platformName();
  return name == "offscreen" || name == "minimal";
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler) {
  // The old handler is moved out before the new one goes in, so a caller can put it back later.
  TMessageBoxHandler previous = std::move(gMessageBoxHandler);
  gMessageBoxHandler = std::move(Handler);
  return previous;
}

int MessageBox(HWND Owner, const std::string& Text, const std::string& Caption, unsigned Flags) {
  TMessageBoxRequest r;
  r.Owner = OperatorWindowHandle(Owner);
  r.Text = Text;
  r.Caption = Caption;
  r.Flags = Flags;
  return gMessageBoxHandler ? gMessageBoxHandler(r) : DefaultMessageBox(r);
}

int MessageDlg(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  TMessageBoxRequest r;
  r.Owner = OperatorWindowHandle(0);
  r.Text = Text;
  r.FromMessageDlg = true;
  r.DlgType = DlgType;
  r.Buttons = Buttons;
  switch (DlgType) {
    case mtWarning: r.Caption = "Warnung"; r.Flags = MB_ICONWARNING; break;
    case mtError: r.Caption = "Fehler"; r.Flags = MB_ICONERROR; break;
    case mtInformation: r.Caption = "Information"; r.Flags = MB_ICONINFORMATION; break;
    case mtConfirmation: r.Caption = "Bestätigen"; r.Flags = MB_ICONQUESTION; break;
    default: r.Caption = Application != nullptr ? Application->Title() : ""; break;
  }
  // The larger set is tested before its subset: Yes, No and Cancel together are 1 | 2 | 8 = 11,
  // which would also pass the Yes/No test and lose Cancel. A set that matches no test keeps button
  // bits of 0, which is MB_OK.
  if ((Buttons & (mbYes | mbNo | mbCancel)) == (mbYes | mbNo | mbCancel))
    r.Flags |= MB_YESNOCANCEL;
  else if ((Buttons & (mbYes | mbNo)) == (mbYes | mbNo))
    r.Flags |= MB_YESNO;
  else if ((Buttons & (mbAbort | mbRetry | mbIgnore)) == (mbAbort | mbRetry | mbIgnore))
    r.Flags |= MB_ABORTRETRYIGNORE;
  else if ((Buttons & (mbRetry | mbCancel)) == (mbRetry | mbCancel))
    r.Flags |= MB_RETRYCANCEL;
  else if ((Buttons & (mbOK | mbCancel)) == (mbOK | mbCancel))
    r.Flags |= MB_OKCANCEL;
  const int id = gMessageBoxHandler ? gMessageBoxHandler(r) : DefaultMessageBox(r);
  switch (id) {
    case IDOK: return mrOk;
    case IDCANCEL: return mrCancel;
    case IDABORT: return mrAbort;
    case IDRETRY: return mrRetry;
    case IDIGNORE: return mrIgnore;
    case IDYES: return mrYes;
    case IDNO: return mrNo;
    default: return mrNone;
  }
}

void ShowMessage(const std::string& Text) {
  MessageBox(0, Text, Application != nullptr ? Application->Title() : "", MB_OK);
}

TOpenDialogHandler SetOpenDialogHandler(TOpenDialogHandler Handler) {
  TOpenDialogHandler previous = std::move(gOpenDialogHandler);
  gOpenDialogHandler = std::move(Handler);
  return previous;
}

bool TOpenDialog::Execute() {
  if (gOpenDialogHandler) return gOpenDialogHandler(*this);
  // Nobody could close the dialog here, so it counts as cancelled and FileName stays as it was.
  if (IsHeadlessDisplay()) return false;
  std::unique_ptr<QFileDialog> dialog = CreateOpenDialogWindow(*this);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  const QString chosen = dialog->selectedFiles().first();
  if (chosen.isEmpty()) return false;
  fileName_ = FromQString(chosen);
  // Back to an index counted from 1: the filter at position 0 is stored as 1. If the selection is
  // not in the list, filterIndex_ keeps its value.
  const int index = static_cast<int>(dialog->nameFilters().indexOf(dialog->selectedNameFilter()));
  if (index >= 0) filterIndex_ = index + 1;
  return true;
}
