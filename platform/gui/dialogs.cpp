#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

#include "platform/gui/forms.h"
#include "platform/kernel/qtext.h"
#include "platform/base/textconv.h"

namespace {

TMessageBoxHandler gMessageBoxHandler;
TOpenDialogHandler gOpenDialogHandler;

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

int DefaultMessageBox(const TMessageBoxRequest& r) {
  if (IsHeadlessDisplay() || QApplication::instance() == nullptr) {
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(r.Caption).c_str(), Cp1252ToUtf8(r.Text).c_str());
    return FirstButton(r.Flags);
  }
  QMessageBox box;
  box.setWindowTitle(ToQString(r.Caption));
  box.setText(ToQString(r.Text));
  switch (r.Flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  if (r.Flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  struct B {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<B> buttons;
  switch (r.Flags & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const B& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  const std::size_t def = (r.Flags & MB_DEFBUTTON3) ? 2 : (r.Flags & MB_DEFBUTTON2) ? 1 : 0;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].button);
  const int answer = box.exec();
  for (const B& b : buttons)
    if (answer == b.button) return b.id;
  return buttons.size() == 1 ? IDOK : IDCANCEL;
}

}  // namespace

bool IsHeadlessDisplay() {
  if (QGuiApplication::instance() == nullptr) return true;
  const QString name = QGuiApplication::platformName();
  return name == "offscreen" || name == "minimal";
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler) {
  TMessageBoxHandler previous = std::move(gMessageBoxHandler);
  gMessageBoxHandler = std::move(Handler);
  return previous;
}

int MessageBox(HWND Owner, const std::string& Text, const std::string& Caption, unsigned Flags) {
  TMessageBoxRequest r;
  r.Owner = Owner;
  r.Text = Text;
  r.Caption = Caption;
  r.Flags = Flags;
  return gMessageBoxHandler ? gMessageBoxHandler(r) : DefaultMessageBox(r);
}

int MessageDlg(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  TMessageBoxRequest r;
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
  if (IsHeadlessDisplay()) return false;
  // "Text|*.a;*.b|..." becomes Qt's "Text (*.a *.b);;...".
  QStringList parts = ToQString(filter_).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ').replace(',', ' ');
    filters << parts[i] + " (" + patterns.simplified() + ")";
  }
  QString selected = (filterIndex_ >= 1 && filterIndex_ <= filters.size()) ? filters[filterIndex_ - 1] : QString();
  QString dir = ToQString(initialDir_);
  const QString name = ToQString(fileName_);
  if (!name.isEmpty() && !name.contains('*')) dir = dir.isEmpty() ? name : dir + "/" + name;
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), ToQString(title_), dir,
                                                      filters.join(";;"), &selected);
  if (chosen.isEmpty()) return false;
  fileName_ = FromQString(chosen);
  const int index = static_cast<int>(filters.indexOf(selected));
  if (index >= 0) filterIndex_ = index + 1;
  return true;
}
