/*
 * Checks which window message boxes, forms and the file-open dialog attach to and where they
 * appear on the screen. The fixture shows two forms and makes one of them the application's main
 * form; the tests then ask for boxes and dialogs, some of them on behalf of the other form, and
 * expect the main form as owner, parent or centre. Real windows are shown briefly to measure them,
 * while one test swaps in a message box handler that only records the owners.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>
#include <vector>

#include "platform/gui/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/gui/gui_runtime.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"

namespace {

// An operator's window (the main form) and a wall beside it, as the program has them.
class DialogOwner : public ::testing::Test {
protected:
  // The main form is centred on (400, 250) and the wall on (720, 380), so a dialog centred on the
  // wrong one fails Near.
  void SetUp() override {
    previousMain_ = Application->MainForm();
    operatorForm = std::make_unique<TForm>(nullptr);
    operatorForm->SetBounds(250, 150, 300, 200);
    operatorForm->Show();
    wall = std::make_unique<TForm>(nullptr);
    wall->SetBounds(400, 200, 640, 360);
    wall->Show();
    Application->SetMainForm(operatorForm.get());
  }
  // Runs before the fixture's members are destroyed, so the application has let go of operatorForm
  // by the time that form is deleted.
  void TearDown() override { Application->SetMainForm(previousMain_); }

  QRect Area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  QPoint OperatorCentre() const {
    return QPoint(operatorForm->Left() + operatorForm->Width() / 2, operatorForm->Top() + operatorForm->Height() / 2);
  }

  std::unique_ptr<TForm> operatorForm;
  std::unique_ptr<TForm> wall;

private:
  TComponent* previousMain_ = nullptr;
};

// R's centre lies on Centre (within rounding).
bool Near(const QRect& R, const QPoint& Centre) {
  // Halving an odd size drops half a pixel: a width of 241 around 400 may start at 279 or 280,
  // giving 399 or 400, and both pass.
  return std::abs(R.x() + R.width() / 2 - Centre.x()) <= 1 && std::abs(R.y() + R.height() / 2 - Centre.y()) <= 1;
}

// Shows a window, answers its bounds and hides it again.
QRect ShownBounds(QWidget& w) {
  w.show();
  PumpUntil([&] { return w.isVisible(); }, 2000);
  // The bounds are read while the window is still visible, after its placement on show.
  const QRect r(w.pos(), w.size());
  w.hide();
  return r;
}

}  // namespace

TEST_F(DialogOwner, BoxesAskedForByAnyWindowBelongToTheOperatorsWindow) {
  std::vector<HWND> owners;
  // The handler holds a reference to the local owners, so the previous one has to be put back
  // before this test returns.
  TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBoxRequest& r) {
    owners.push_back(r.Owner);
    return IDOK;
  });
  MessageBox(wall->Handle(), "Kein Bild", "Fehler", MB_OK | MB_ICONERROR);
  MessageBox(0, "Anmeldung abgelehnt", "", MB_OK);
  MessageDlg("Fehler", mtError, mbOK);
  ShowMessage("Hallo");
  SetMessageBoxHandler(previous);
  // One call names the wall, one passes no window and two have no owner argument, yet all four
  // requests carry the main form's handle.
  EXPECT_EQ(owners, std::vector<HWND>(4, operatorForm->Handle()));
}

TEST_F(DialogOwner, BoxWindowIsParentedToAndCentredOnTheOperatorsWindow) {
  TMessageBoxRequest request;
  // The wall is named as owner on purpose; the box must still get the main form's widget as its
  // parent.
  request.Owner = wall->Handle();
  request.Text = "Die Datei enth\xE4lt kein Bild.";
  request.Caption = "Quorvel Server";
  request.Flags = MB_OK | MB_ICONERROR;
  std::unique_ptr<QMessageBox> box = CreateMessageBoxWindow(request);
  EXPECT_EQ(box->parentWidget(), operatorForm->Widget());
  const QRect r = ShownBounds(*box);
  EXPECT_TRUE(Near(r, OperatorCentre())) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  EXPECT_TRUE(Area().contains(r)) << r.x() << "," << r.y();
}

TEST_F(DialogOwner, DialogsOpenOverTheOperatorsWindowInsideItsScreen) {
  struct Case {
    int left, top;
  };
  const QRect area = Area();
  // Middle of the screen, its top-left corner and beyond its bottom-right corner.
  for (const Case c : {Case{area.center().x() - 150, area.center().y() - 100}, Case{area.left(), area.top()},
                       Case{area.right() - 100, area.bottom() - 50}}) {
    // In the third case only about 100 by 50 pixels of the form remain on the screen, so its
    // centre lies outside.
    operatorForm->SetBounds(c.left, c.top, 300, 200);
    TForm dialog(nullptr);
    dialog.SetBounds(0, 0, 240, 160);
    dialog.SetPosition(poMainFormCenter);
    dialog.Show();
    const QRect r(dialog.Left(), dialog.Top(), dialog.Width(), dialog.Height());
    dialog.Hide();
    EXPECT_TRUE(area.contains(r)) << c.left << "," << c.top << " -> " << r.x() << "," << r.y();
    // Centring is only demanded when the whole form fits the area; otherwise staying on the screen
    // comes first.
    if (area.contains(QRect(c.left, c.top, 300, 200))) {
      EXPECT_TRUE(Near(r, OperatorCentre())) << c.left << "," << c.top;
    }
  }
}

TEST_F(DialogOwner, PictureDialogSpeaksGermanShowsEachFilterOnceAndStillFilters) {
  // Loaded before the dialog is built, since the button and label checks below depend on the
  // German texts.
  ASSERT_TRUE(TGuiRuntime::LoadQtTranslations("de")) << "qt6-translations-l10n is missing";
  TOpenDialog open(nullptr);
  // Descriptions and patterns alternate between the bars, so these four parts make two filters.
  open.SetFilter("JPEG-Grafikdatei (*.jpg)|*.jpg, *.jpeg|Bitmaps (*.bmp)|*.bmp");
  open.SetTitle("Bild laden ...");
  open.SetFileName("*.jpg");
  std::unique_ptr<QFileDialog> dialog = CreateOpenDialogWindow(open);
  EXPECT_EQ(dialog->parentWidget(), operatorForm->Widget());
  EXPECT_EQ(dialog->windowTitle(), "Bild laden ...");
  // This and the names below are object names inside Qt's own dialog widget; a native dialog would
  // have no such children.
  auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(0), "JPEG-Grafikdatei (*.jpg)");
  EXPECT_EQ(types->itemText(1), "Bitmaps (*.bmp)");
  // The first parentheses belong to the description; the second hold the patterns Qt filters by,
  // separated by a space instead of the comma.
  EXPECT_EQ(dialog->nameFilters().at(0), "JPEG-Grafikdatei (*.jpg) (*.jpg *.jpeg)");
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
  auto* lookIn = dialog->findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(lookIn->text(), "Look in:");
  const QRect r = ShownBounds(*dialog);
  EXPECT_TRUE(Area().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  EXPECT_TRUE(Near(r, OperatorCentre())) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
